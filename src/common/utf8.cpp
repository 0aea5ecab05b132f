/*
 * Reads UTF-8 forward through Next and writes it through EncodeInto, so both directions keep one
 * set of rules. Next takes at least one byte even where the text is invalid, so the forward loops
 * end. CompleteLength alone starts from the end of the text.
 */
#include "common/utf8.h"

namespace vantrel::utf8 {

bool IsValid(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const TCodePoint cp = Next(text, at);
    if (!cp.Valid) return false;
    at += cp.Length;
  }
  return true;
}

std::size_t CompleteLength(std::string_view text) {
  const std::size_t size = text.size();
  // Three bytes back are enough: an unfinished sequence of the longest form, four bytes, has at
  // most three present.
  for (std::size_t back = 1; back <= 3 && back <= size; ++back) {
    const auto byte = static_cast<unsigned char>(text[size - back]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: its lead is further back
    const std::size_t length = byte >= 0xF0 && byte <= 0xF4   ? 4
                               : byte >= 0xE0 && byte <= 0xEF ? 3
                               : byte >= 0xC2 && byte <= 0xDF ? 2
                                                              : 1;
    // A lead that needs more bytes than follow is held back: "ab" and then E4 BD has its lead at
    // back = 2 with length 3, so the result is 2.
    return length > back ? size - back : size;
  }
  return size;
}

std::size_t Length(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t at = 0; at < text.size(); at += Next(text, at).Length) ++count;
  return count;
}

std::size_t Offset(std::string_view text, std::size_t count) {
  std::size_t at = 0;
  for (std::size_t i = 0; i < count && at < text.size(); ++i) at += Next(text, at).Length;
  return at;
}

std::u32string Decode(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const TCodePoint cp = Next(text, at);
    out.push_back(cp.Value);
    at += cp.Length;
  }
  return out;
}

std::string Encode(char32_t value) {
  char bytes[4];
  return std::string(bytes, EncodeInto(value, bytes));
}

std::string Encode(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  char bytes[4];
  for (const char32_t value : text) out.append(bytes, EncodeInto(value, bytes));
  return out;
}

}  // namespace vantrel::utf8
