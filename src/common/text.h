#pragma once

// Text inside the program is UTF-8. GBK (code page 936 exactly as Windows maps it,
// not the system's ANSI page) is used only at the edges: the wire, files, exports.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

// Both directions are safe to call from several threads at once; the code page tables are
// built once, on first use.

// GBK bytes -> UTF-8. Never fails: a byte sequence that is not valid GBK becomes
// U+FFFD and decoding goes on with the rest of the text. The rule, the same on every
// platform: a lead byte (0x81-0xFE) followed by a trail byte (0x40-0xFE except 0x7F)
// is one code; a lead byte without one (at the end, or before any other byte) becomes
// U+FFFD and the byte after it is read on its own. A code without a character becomes
// U+FFFD too (its trail byte, if ASCII, is read on its own).
std::string GbkToUtf8(std::string_view gbk);
// The same, appended to `out` (for decoding many values into one reused buffer).
void AppendGbkAsUtf8(std::string& out, std::string_view gbk);
// The same, written at `out`, which has room for kMaxUtf8PerGbkByte bytes per byte of
// `gbk` (every byte may become a three-byte character: U+FFFD, U+20AC ...); returns the
// end of what was written.
inline constexpr std::size_t kMaxUtf8PerGbkByte = 3;
char* GbkToUtf8Into(char* out, std::string_view gbk) noexcept;

// The value of a hexadecimal digit of either case; -1 for any other character.
constexpr int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Every byte below 0x80: the same text in GBK and in UTF-8. Inline, since decoding asks
// it of every short value of a reply.
inline bool IsAscii(std::string_view text) {
  const char* p = text.data();
  const size_t n = text.size();
  uint64_t bits = 0;
  if (n >= 8) {
    for (size_t i = 0; i + 8 <= n; i += 8) {
      uint64_t word;
      std::memcpy(&word, p + i, 8);
      bits |= word;
    }
    uint64_t last;  // the last eight bytes, overlapping what was read
    std::memcpy(&last, p + n - 8, 8);
    bits |= last;
  } else if (n >= 4) {
    uint32_t first, last;
    std::memcpy(&first, p, 4);
    std::memcpy(&last, p + n - 4, 4);
    bits = first | last;
  } else {
    for (size_t i = 0; i < n; ++i) bits |= static_cast<unsigned char>(p[i]);
  }
  return (bits & 0x8080808080808080ULL) == 0;
}

// UTF-8 -> GBK. Throws TextError naming the first character that has no GBK form
// (or the first invalid UTF-8 byte); never substitutes "?" and never writes a
// "best fit" look-alike.
std::string Utf8ToGbk(std::string_view utf8);

// The same appended to `out`, which keeps what it had when this throws.
void AppendUtf8AsGbk(std::string& out, std::string_view utf8);

// As Utf8ToGbk, but nothing instead of an error.
std::optional<std::string> TryUtf8ToGbk(std::string_view utf8);

// For logs and console output: as Utf8ToGbk, but a character without a GBK form is written as
// "\u{XXXX}" and an invalid UTF-8 byte as "\xNN", so a log line is never lost.
std::string Utf8ToGbkEscaped(std::string_view utf8);

// Length of the text in GBK bytes; throws TextError as Utf8ToGbk does.
size_t GbkLength(std::string_view utf8);

// ASCII-only case folding, safe on UTF-8 (no byte of a multi-byte sequence is ASCII).
std::string AsciiLower(std::string_view text);
std::string AsciiUpper(std::string_view text);
bool EqualsNoCase(std::string_view a, std::string_view b);

// Blanks (space, tab, CR, LF) removed from both ends.
std::string_view Trim(std::string_view text);

// The lines of a text: CR LF, a lone CR and a lone LF each end one. What follows the last
// break is the last line, empty when the text ends with a break ("a\r\n" is "a", "").
std::vector<std::string> SplitLines(std::string_view text);

// The platform half (text_posix.cpp, text_win.cpp): how the platform's own converter
// maps code page 936, read once to build the tables the conversions above use. A code
// is a single byte, or lead << 8 | trail.
namespace text_platform {

struct Cp936Entry {
  uint16_t code;
  char16_t unit;
};

struct Cp936Mapping {
  std::vector<Cp936Entry> decode;  // what each code reads as; codes without a character left out
  std::vector<Cp936Entry> encode;  // what each BMP code point is written as; refused ones left out
};

// Throws TextError if the platform has no converter for code page 936.
Cp936Mapping ReadCp936Mapping();

}  // namespace text_platform

}  // namespace vantrel
