#include <unistd.h>

#include <cerrno>

#include "common/console_text.h"

// UTF-8 is what terminals, files and pipes take here: the bytes go out unchanged.
namespace vantrel::console_platform {

bool Write(TStdStream stream, std::string_view utf8) {
  const int fd = stream == TStdStream::Out ? STDOUT_FILENO : STDERR_FILENO;
  while (!utf8.empty()) {
    const ssize_t n = ::write(fd, utf8.data(), utf8.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    utf8.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace vantrel::console_platform
