#pragma once

// Helpers shared by the unit tests.

#include <atomic>
#include <random>
#include <filesystem>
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
      auto candidate = base / ("vantrel-test-" + std::to_string(std::random_device{}()) + "-" +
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
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }

  // With a trailing delimiter, in the form the library's paths use.
  std::string Path() const { return path_.string() + PathDelimiter; }

 private:
  std::filesystem::path path_;
};

}  // namespace vantrel
