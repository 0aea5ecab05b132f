// Copying the few bytes of a typical value: overlapping pieces of fixed size, which
// compile to plain moves, beat a call of memcpy for each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vantrel {

// Copies n bytes (the ranges must not overlap); returns dst + n.
inline char* CopyShort(char* dst, const char* src, std::size_t n) {
  if (n > 128) {
    std::memcpy(dst, src, n);
  } else if (n >= 16) {
    char last[16];
    std::memcpy(last, src + n - 16, 16);
    for (std::size_t i = 0; i + 16 < n; i += 16) std::memcpy(dst + i, src + i, 16);
    std::memcpy(dst + n - 16, last, 16);
  } else if (n >= 8) {
    std::uint64_t a, b;
    std::memcpy(&a, src, 8);
    std::memcpy(&b, src + n - 8, 8);
    std::memcpy(dst, &a, 8);
    std::memcpy(dst + n - 8, &b, 8);
  } else if (n >= 4) {
    std::uint32_t a, b;
    std::memcpy(&a, src, 4);
    std::memcpy(&b, src + n - 4, 4);
    std::memcpy(dst, &a, 4);
    std::memcpy(dst + n - 4, &b, 4);
  } else if (n > 0) {
    dst[0] = src[0];
    dst[n / 2] = src[n / 2];
    dst[n - 1] = src[n - 1];
  }
  return dst + n;
}

}  // namespace vantrel
