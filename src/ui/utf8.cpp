/*
 * Counts, locates and converts code points in UTF-8 text. Length, Offset and Decode all step
 * through SequenceLength, so they agree on positions even in malformed text, and each scans from
 * the start. Encode goes the other way, but bytes that Decode replaced by U+FFFD don't come back
 * as they were.
 */
#include "ui/utf8.h"

namespace vantrel::utf8 {

namespace {

// Length of the sequence starting with `lead`, 1 for a byte that starts none.
std::size_t SequenceLength(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t n = 1;
  if (lead >= 0xF0 && lead <= 0xF4) {
    n = 4;
  } else if (lead >= 0xE0) {
    n = lead <= 0xEF ? 3 : 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    n = 2;
  }
  // A sequence cut off by the end, or one with a wrong continuation byte, counts as single bytes,
  // so callers move on by at least one and never past the end.
  if (at + n > text.size()) return 1;
  for (std::size_t i = 1; i < n; ++i) {
    if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return 1;
  }
  return n;
}

}  // namespace

int Length(std::string_view text) {
  int count = 0;
  for (std::size_t at = 0; at < text.size(); at += SequenceLength(text, at)) ++count;
  return count;
}

// A negative index gives 0.
std::size_t Offset(std::string_view text, int index) {
  std::size_t at = 0;
  for (int i = 0; i < index && at < text.size(); ++i) at += SequenceLength(text, at);
  return at;
}

std::u32string Decode(std::string_view text) {
  std::u32string out;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t n = SequenceLength(text, at);
    const auto lead = static_cast<unsigned char>(text[at]);
    char32_t cp = 0xFFFD;
    if (n == 1) {
      if (lead < 0x80) cp = lead;
    } else {
      // The mask keeps the lead's payload bits, and each later byte adds six: E2 82 AC starts as
      // 2, becomes 0x82, then 0x20AC.
      cp = lead & (0x7F >> n);
      for (std::size_t i = 1; i < n; ++i) cp = (cp << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
    }
    out.push_back(cp);
    at += n;
  }
  return out;
}

std::string Encode(char32_t ch) {
  std::string out;
  if (ch < 0x80) {
    out.push_back(static_cast<char>(ch));
  } else if (ch < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (ch >> 6)));
    out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
  } else if (ch < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (ch >> 12)));
    out.push_back(static_cast<char>(0x80 | ((ch >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
  } else if (ch < 0x110000) {
    out.push_back(static_cast<char>(0xF0 | (ch >> 18)));
    out.push_back(static_cast<char>(0x80 | ((ch >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((ch >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
  } else {
    // Values above 0x10FFFF become the three bytes of U+FFFD.
    out = "\xEF\xBF\xBD";
  }
  return out;
}

std::string Encode(std::u32string_view text) {
  std::string out;
  for (char32_t ch : text) out += Encode(ch);
  return out;
}

}  // namespace vantrel::utf8
