#pragma once

// Code point helpers for the model's character positions (selection, max length).

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::utf8 {

// Code points in the text; an invalid byte counts as one.
int Length(std::string_view text);
// Byte offset of code point `index` (clamped to the text's end).
std::size_t Offset(std::string_view text, int index);
// The code points of the text (invalid bytes as U+FFFD).
std::u32string Decode(std::string_view text);
std::string Encode(char32_t ch);
std::string Encode(std::u32string_view text);

// A selection of `length` characters from `start`, clamped to a text of `total` characters.
inline void ClampSelection(int total, int& start, int& length) {
  start = start < 0 ? 0 : start > total ? total : start;
  length = length < 0 ? 0 : length > total - start ? total - start : length;
}

}  // namespace vantrel::utf8
