#pragma once

// Helpers shared by the unit tests.

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "common/paths.h"

namespace vantrel {

// Where the tests keep the files they and the module wrote, for the secret scan that runs
// after them: VANTREL_TEST_ARTIFACTS, which CTest sets on every test; empty otherwise.
inline std::filesystem::path TestArtifactsRoot() {
  const char* root = std::getenv("VANTREL_TEST_ARTIFACTS");
  return root != nullptr && *root != '\0' ? std::filesystem::path(root) : std::filesystem::path();
}

// A fresh directory, named after the running test: under the artifacts root and kept
// when there is one, else under the system temp folder and removed with everything in it.
class TempDir {
 public:
  TempDir() {
    static std::atomic<int> counter{0};
    const std::filesystem::path artifacts = TestArtifactsRoot();
    keep_ = !artifacts.empty();
    const auto base = keep_ ? artifacts / "tmp" : std::filesystem::temp_directory_path();
    std::filesystem::create_directories(base);
    std::string name = "vantrel-test";
    if (const auto* test = ::testing::UnitTest::GetInstance()->current_test_info()) {
      // Short enough for the Windows path limit below a deep build tree.
      name = (std::string(test->test_suite_name()) + "." + test->name()).substr(0, 60);
      for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-') c = '_';
    }
    for (;;) {
      auto candidate = base / (name + "-" + std::to_string(std::random_device{}() % 100000) + "-" +
                               std::to_string(counter++));
      if (std::filesystem::create_directory(candidate)) {
        path_ = candidate;
        break;
      }
    }
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir() {
    if (keep_) return;
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }

  // With a trailing delimiter, in the form the library's paths use.
  std::string Path() const { return path_.string() + PathDelimiter; }

 private:
  std::filesystem::path path_;
  bool keep_ = false;
};

// Points the library's paths at a test's folders for the life of the scope: AppPath,
// and HostExePath when one is given. The paths before come back when it ends.
class TPathsScope {
 public:
  explicit TPathsScope(const std::string& appPath, const std::string& hostPath = "")
      : oldApp_(AppPath()), oldHost_(HostExePath()) {
    SetAppPath(appPath);
    if (!hostPath.empty()) SetHostExePath(hostPath);
  }
  TPathsScope(const TPathsScope&) = delete;
  TPathsScope& operator=(const TPathsScope&) = delete;
  ~TPathsScope() {
    SetAppPath(oldApp_);
    SetHostExePath(oldHost_);
  }

 private:
  std::string oldApp_;
  std::string oldHost_;
};

}  // namespace vantrel
