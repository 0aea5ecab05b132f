/*
 * Creates a uniquely named file, writes all the data and closes it before handing back the path; a
 * failed write or close removes the file and throws.
 */
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/errors.h"
#include "common/temp_file.h"

namespace vantrel {
namespace {

std::string TempFolder() {
  const char* dir = std::getenv("TMPDIR");
  // An unset or empty TMPDIR gives "/tmp", so the folder is never empty and back() is valid.
  std::string folder = dir && *dir ? dir : "/tmp";
  if (folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace

std::string CreateTempFileWith(std::string_view prefix, std::string_view suffix, std::string_view data) {
  // mkostemps fills the X's from the system's random source and creates the file
  // with O_EXCL and mode 0600.
  std::string pattern = TempFolder();
  pattern += prefix;
  pattern += "XXXXXX";
  pattern += suffix;
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  // The suffix length tells mkostemps where the X's end: 5 for ".html". It writes the chosen name
  // into the buffer, hence the mutable copy.
  const int fd = ::mkostemps(name.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
  if (fd < 0) throw FileError("cannot create a file like " + pattern + ": " + std::strerror(errno));
  const std::string path(name.data());
  bool ok = true;
  while (ok && !data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) data.remove_prefix(static_cast<size_t>(n));
  }
  // Saved now because close and unlink may overwrite errno.
  int err = ok ? 0 : errno;
  // Close can report a write error that was delayed until now.
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    ::unlink(path.c_str());
    throw FileError("cannot write " + path + ": " + std::strerror(err));
  }
  return path;
}

}  // namespace vantrel
