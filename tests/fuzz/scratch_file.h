#pragma once

// A folder of the fuzz process for targets that read their input from disk: in memory
// where the system has /dev/shm, since the writes under test sync every file they
// replace; removed with what it holds when the process ends.

#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace vantrel::fuzz {

class TScratchDir {
 public:
  TScratchDir() {
    std::error_code ec;
    const std::filesystem::path shm = "/dev/shm";
    const std::filesystem::path base =
        std::filesystem::is_directory(shm, ec) ? shm : std::filesystem::temp_directory_path();
    path_ = (base / ("vantrel-fuzz-" + std::to_string(::getpid()))).string() + "/";
    std::filesystem::create_directories(path_, ec);
  }
  ~TScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TScratchDir(const TScratchDir&) = delete;
  TScratchDir& operator=(const TScratchDir&) = delete;
  // With a trailing "/".
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace vantrel::fuzz
