#pragma once

// Helpers shared by the unit tests.

#include <atomic>
#include <filesystem>
#include <random>
#include <string>

#include "common/paths.h"

namespace vantrel {

// A fresh directory under the system temp folder, removed with everything in it.
class TempDir {
 public:
  TempDir() {
    static std::atomic<int> counter{0};
    const auto base = std::filesystem::temp_directory_path();
    for (;;) {
      auto candidate =
          base / ("vantrel-test-" + std::to_string(std::random_device{}()) + "-" + std::to_string(counter++));
      if (std::filesystem::create_directory(candidate)) {
        path_ = candidate;
        break;
      }
    }
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }

  // With a trailing delimiter, in the form the library's paths use.
  std::string Path() const { return path_.string() + PathDelimiter; }

 private:
  std::filesystem::path path_;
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
