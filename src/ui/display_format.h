#pragma once

// Number display formats of grid columns and footers ("0", "0.00", "#,##0.00", "#0.000"
// ...) applied to decimal TEXT, and exact decimal sums, so that amounts are never taken
// through floating point: "12345.675" with "0.00" shows "12345.68".
//
// A number text is an optional sign, digits, and an optional point with more digits
// ("12", "-0.5", "3.", ".25"); anything else (empty text, "1e3", "abc", " 12") is no
// number and is shown unchanged.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

// A parsed display format: the digits it asks for and the literal text around them.
struct TNumberFormat {
  std::string Prefix;      // text before the first format character
  std::string Suffix;      // text after the last one
  int Decimals = 0;        // '0' or '#' after the point
  int MinIntDigits = 0;    // '0' before the point
  bool Thousands = false;  // ',' before the point
};
// Empty or without any of "0#": none.
std::optional<TNumberFormat> ParseNumberFormat(std::string_view format);

// The text formatted by `format`: rounded half away from zero (half up on the amount) to
// the format's decimals, grouped by thousands when asked. A rounded zero has no minus
// sign. Text that is no number, and any text with an empty or unusable format, is
// returned unchanged.
std::string FormatNumberText(std::string_view text, std::string_view format);

// An exact signed decimal sum of number texts, of any size and any number of decimals.
class TDecimalSum {
 public:
  // Adds a number text; false (and nothing added) when it is no number.
  bool Add(std::string_view text);
  // Number texts added so far.
  std::int64_t Count() const { return count_; }
  // The most decimals of the texts added.
  int Scale() const { return scale_; }
  // The exact sum, with Scale() decimals ("0" when nothing was added).
  std::string Text() const;
  // The sum divided by `divisor` (> 0), rounded half away from zero to `decimals`.
  std::string Quotient(std::int64_t divisor, int decimals) const;

 private:
  // Magnitude in base 1e9 limbs, least significant first.
  using TLimbs = std::vector<std::uint32_t>;
  void Flush() const;
  void Rescale(int scale);

  mutable TLimbs big_;  // |sum of flushed values| at scale_
  mutable bool bigNegative_ = false;
  mutable std::int64_t fast_ = 0;  // the rest of the sum at scale_, while it fits
  int scale_ = 0;
  std::int64_t count_ = 0;
};

}  // namespace vantrel
