#pragma once

// UTF-8 as the whole program reads it. A sequence is well formed as Unicode defines it:
// the shortest form, no surrogate (U+D800-U+DFFF), nothing above U+10FFFF, and all of its
// bytes present. Any byte that does not start a well-formed sequence (a stray
// continuation byte, C0, C1, F5-FF, the lead of an overlong, surrogate, too large or cut
// short sequence) is invalid on its own: Next reports it as one invalid byte and reading
// goes on with the byte after it. Each caller decides what an invalid byte becomes.

#include <cstddef>
#include <string>
#include <string_view>

namespace vantrel::utf8 {

inline constexpr char32_t kReplacement = 0xFFFD;

struct TCodePoint {
  char32_t Value;      // the code point; kReplacement when not Valid
  std::size_t Length;  // bytes taken, 1 to 4; 1 when not Valid
  bool Valid;
};

// The sequence that starts at text[at]; at < text.size().
constexpr TCodePoint Next(std::string_view text, std::size_t at) noexcept {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[at + k]); };
  const unsigned lead = byte(0);
  if (lead < 0x80) return {lead, 1, true};
  constexpr TCodePoint invalid{kReplacement, 1, false};
  std::size_t length = 0;
  char32_t value = 0;
  // The lead byte decides the range of the second byte: that is where overlong forms,
  // surrogates and values past U+10FFFF are told apart.
  unsigned low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return invalid;
  }
  if (text.size() - at < length || byte(1) < low || byte(1) > high) return invalid;
  value = value << 6 | (byte(1) & 0x3F);
  for (std::size_t k = 2; k < length; ++k) {
    if ((byte(k) & 0xC0) != 0x80) return invalid;
    value = value << 6 | (byte(k) & 0x3F);
  }
  return {value, length, true};
}

// Writes the code point's 1 to 4 bytes at out and returns how many; a surrogate or a
// value past U+10FFFF, which UTF-8 cannot hold, is written as kReplacement.
constexpr std::size_t EncodeInto(char32_t value, char* out) noexcept {
  if ((value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) value = kReplacement;
  if (value < 0x80) {
    out[0] = static_cast<char>(value);
    return 1;
  }
  if (value < 0x800) {
    out[0] = static_cast<char>(0xC0 | (value >> 6));
    out[1] = static_cast<char>(0x80 | (value & 0x3F));
    return 2;
  }
  if (value < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (value >> 12));
    out[1] = static_cast<char>(0x80 | ((value >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (value & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (value >> 18));
  out[1] = static_cast<char>(0x80 | ((value >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((value >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (value & 0x3F));
  return 4;
}

// True when every byte belongs to a well-formed sequence.
bool IsValid(std::string_view text);
// Bytes of the text before a last sequence that is cut short but may be completed by the
// bytes that follow (a text written in pieces); the whole text when there is none.
std::size_t CompleteLength(std::string_view text);
// Code points in the text, an invalid byte counting as one.
std::size_t Length(std::string_view text);
// Bytes taken by the first `count` code points (the whole text when it has fewer).
std::size_t Offset(std::string_view text, std::size_t count);
// The code points of the text, an invalid byte as kReplacement.
std::u32string Decode(std::string_view text);
std::string Encode(char32_t value);
std::string Encode(std::u32string_view text);

}  // namespace vantrel::utf8
