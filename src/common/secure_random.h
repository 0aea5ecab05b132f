#pragma once

// Random numbers from the operating system's cryptographic source, for choices that an
// observer must not be able to predict or replay (the on-screen keyboard's layout). A
// clock-seeded generator would let a program that logs mouse clicks rebuild the layout
// from the time the keyboard opened.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace vantrel {

// Fills `out` from the system's cryptographic random source (getrandom on Linux,
// RtlGenRandom on Windows). Throws std::runtime_error when the source fails.
void FillSecureRandom(std::span<std::uint8_t> out);

// `byteCount` bytes from FillSecureRandom as lower-case hexadecimal digits (two per
// byte): a part of a file name that nobody can guess ahead.
std::string SecureRandomHex(std::size_t byteCount);

// Uniform integers over FillSecureRandom, read ahead in small blocks so that many draws
// (a shuffle takes thousands) cost few system calls. One object per user; not shared
// between threads.
class TSecureRandom {
 public:
  // Uniform in 0 .. bound - 1 without modulo bias; bound must be > 0.
  std::uint32_t Below(std::uint32_t bound);
  // Uniform in low .. high, both included; low must not exceed high.
  int Range(int low, int high);

 private:
  std::uint32_t Next32();

  std::array<std::uint8_t, 512> block_{};
  std::size_t used_ = block_.size();
};

}  // namespace vantrel
