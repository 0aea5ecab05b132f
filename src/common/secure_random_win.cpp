#include <windows.h>
// (needs the types of windows.h)
#include <ntsecapi.h>

#include <algorithm>
#include <stdexcept>

#include "common/secure_random.h"

namespace vantrel {

// RtlGenRandom lives in advapi32, which every Windows link already has.
void FillSecureRandom(std::span<std::uint8_t> out) {
  std::size_t done = 0;
  while (done < out.size()) {
    const ULONG chunk = static_cast<ULONG>(std::min<std::size_t>(out.size() - done, 0x10000));
    if (!RtlGenRandom(out.data() + done, chunk)) throw std::runtime_error("RtlGenRandom failed");
    done += chunk;
  }
}

}  // namespace vantrel
