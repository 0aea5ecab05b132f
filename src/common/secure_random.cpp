#include "common/secure_random.h"

#include <stdexcept>
#include <vector>

namespace vantrel {

std::string SecureRandomHex(std::size_t byteCount) {
  std::vector<std::uint8_t> bytes(byteCount);
  FillSecureRandom(bytes);
  static constexpr char hex[] = "0123456789abcdef";
  std::string text;
  text.reserve(byteCount * 2);
  for (const std::uint8_t b : bytes) {
    text += hex[b >> 4];
    text += hex[b & 0x0F];
  }
  return text;
}

std::uint32_t TSecureRandom::Next32() {
  if (used_ + 4 > block_.size()) {
    FillSecureRandom(block_);
    used_ = 0;
  }
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v = (v << 8) | block_[used_ + static_cast<std::size_t>(i)];
  used_ += 4;
  return v;
}

std::uint32_t TSecureRandom::Below(std::uint32_t bound) {
  if (bound == 0) throw std::invalid_argument("TSecureRandom::Below: empty range");
  // Values at or above the largest multiple of bound would favour the small results;
  // they are drawn again (fewer than half of all draws in the worst case).
  const std::uint32_t limit = static_cast<std::uint32_t>(0x100000000ULL - (0x100000000ULL % bound));
  for (;;) {
    const std::uint32_t v = Next32();
    if (limit == 0 || v < limit) return v % bound;
  }
}

int TSecureRandom::Range(int low, int high) {
  if (low > high) throw std::invalid_argument("TSecureRandom::Range: low above high");
  const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(high) - low) + 1;
  const std::uint32_t offset = span > 0xFFFFFFFFULL ? Next32() : Below(static_cast<std::uint32_t>(span));
  return static_cast<int>(static_cast<std::int64_t>(low) + offset);
}

}  // namespace vantrel
