#pragma once

// Text inside the program is UTF-8. GBK (code page 936 exactly as Windows maps it,
// not the system's ANSI page) is used only at the edges: the wire, files, exports.

#include <optional>
#include <string>
#include <string_view>

namespace vantrel {

// GBK bytes -> UTF-8. Never fails: a byte sequence that is not valid GBK becomes
// U+FFFD and decoding goes on with the rest of the text.
std::string GbkToUtf8(std::string_view gbk);

// UTF-8 -> GBK. Throws TextError naming the first character that has no GBK form
// (or the first invalid UTF-8 byte); never substitutes "?".
std::string Utf8ToGbk(std::string_view utf8);

// As Utf8ToGbk, but nothing instead of an error.
std::optional<std::string> TryUtf8ToGbk(std::string_view utf8);

// For logs only: as Utf8ToGbk, but a character without a GBK form is written as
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

}  // namespace vantrel
