#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/errors.h"
#include "common/file_lock.h"
#include "common/file_system.h"

namespace vantrel {

// The folder, not the file: the file is replaced by a rename on every save, so a lock
// on it would be a lock on a file that is gone; a lock file would be left behind. Each
// open takes a lock of its own, so threads of one process exclude each other too.
TFileEditLock::TFileEditLock(const std::string& path) {
  const std::string dir = DirectoryOf(path);
  const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) throw FileError("cannot lock " + path + ": " + std::strerror(errno));
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    const int err = errno;
    ::close(fd);
    throw FileError("cannot lock " + path + ": " + std::strerror(err));
  }
  handle_ = fd;
}

TFileEditLock::~TFileEditLock() { ::close(static_cast<int>(handle_)); }

}  // namespace vantrel
