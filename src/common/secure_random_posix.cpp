/*
 * Fills the caller's span from getrandom, looping until it is full and throwing on any error
 * except an interrupted call.
 */
#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#include "common/secure_random.h"

namespace vantrel {

void FillSecureRandom(std::span<std::uint8_t> out) {
  std::size_t done = 0;
  while (done < out.size()) {
    const ssize_t got = getrandom(out.data() + done, out.size() - done, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error(std::string("getrandom: ") + std::strerror(errno));
    }
    // A call may deliver fewer bytes than asked for; the next one continues after them.
    done += static_cast<std::size_t>(got);
  }
}

}  // namespace vantrel
