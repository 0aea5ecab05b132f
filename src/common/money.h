#pragma once

// Amounts travel as whole fen (yuan x 100). Every conversion is exact: no floating point.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel {

// "1234.50" -> 123450, "2.5" -> 250, "0.01" -> 1, "-3" -> -300; digits past the
// second decimal round half up (away from zero), so "0.005" -> 1. Surrounding blanks
// are ignored. Nothing for empty text, other characters, or more than 18 digits.
std::optional<std::int64_t> YuanToFen(std::string_view yuan);

// Whether an amount text may group the digits of its whole part by thousands.
enum class TGrouping { None, Thousands };

// As YuanToFen, but a text with more than two decimals (as a paste can bring) is refused
// instead of rounded: "2.5" -> 250, "0.01" -> 1, "0.004" and "2.500" -> nothing. What a
// trader's amount input holds goes through this once. With Thousands a comma may also
// stand before every third whole digit counted from the point, as a grouped display puts
// it ("1,234,567.89"); a text with any comma elsewhere ("1,00", "1234,567") is no amount.
std::optional<std::int64_t> ExactYuanToFen(std::string_view yuan, TGrouping grouping = TGrouping::None);

// A decimal number (optional sign, digits, optional fraction; surrounding blanks ignored)
// rounded half away from zero to a whole number: "250" -> 250, "12.5" -> 13, "-0.5" -> -1.
// Reply amounts are whole fen written this way. Nothing for anything else or overflow.
std::optional<std::int64_t> DecimalToWhole(std::string_view text);

// 12345 -> "123.45", 5 -> "0.05", -250 -> "-2.50".
std::string FenToYuan(std::int64_t fen);
// The same written at `out`, which has room for kFenToYuanRoom characters; returns the end.
inline constexpr std::size_t kFenToYuanRoom = 24;
char* FenToYuanInto(char* out, std::int64_t fen);

// An amount with four decimals, held exactly as ten-thousandths of a yuan (the range of
// a 64-bit fixed-point currency). Displays of amounts keep this; the wire carries fen.
struct TCurrency {
  std::int64_t Value = 0;  // yuan x 10000

  // Nothing when yuan x 10000 does not fit.
  static std::optional<TCurrency> FromFen(std::int64_t fen);
  // Rounded half away from zero: 0.0050 -> 1 fen, -0.0050 -> -1, 0.0049 -> 0.
  std::int64_t ToFen() const;

  bool operator==(const TCurrency&) const = default;
};

}  // namespace vantrel
