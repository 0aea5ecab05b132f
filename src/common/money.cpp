#include "common/money.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "common/text.h"

namespace vantrel {

std::optional<std::int64_t> YuanToFen(std::string_view yuan) {
  std::string_view s = Trim(yuan);
  bool negative = false;
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  const auto dot = s.find('.');
  const std::string_view whole = s.substr(0, dot);
  const std::string_view frac = dot == std::string_view::npos ? std::string_view() : s.substr(dot + 1);
  if (whole.empty() && frac.empty()) return std::nullopt;
  if (whole.size() > 16) return std::nullopt;  // keeps the result well inside int64
  const auto allDigits = [](std::string_view t) {
    for (char c : t)
      if (c < '0' || c > '9') return false;
    return true;
  };
  if (!allDigits(whole) || !allDigits(frac)) return std::nullopt;

  std::int64_t fen = 0;
  for (char c : whole) fen = fen * 10 + (c - '0');
  for (size_t i = 0; i < 2; ++i) fen = fen * 10 + (i < frac.size() ? frac[i] - '0' : 0);
  // The third decimal alone settles the rounding: "0.0149" gives 1 and "0.015" gives 2. The sign
  // is applied afterwards, so halves move away from zero.
  if (frac.size() > 2 && frac[2] >= '5') ++fen;
  return negative ? -fen : fen;
}

namespace {

// `text` without the thousands commas of its whole part, or nothing when a comma stands
// anywhere but between groups of three digits (the first group: one to three).
std::optional<std::string> WithoutGroupCommas(std::string_view text) {
  const std::size_t end = std::min(text.find('.'), text.size());
  const std::size_t digitsFrom = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
  std::string plain;
  plain.reserve(text.size());
  std::size_t lastComma = std::string_view::npos;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != ',') {
      plain.push_back(text[i]);
      continue;
    }
    if (i >= end || i == 0 || text[i - 1] < '0' || text[i - 1] > '9') return std::nullopt;
    if (lastComma == std::string_view::npos ? i - digitsFrom > 3 : i - lastComma != 4) return std::nullopt;
    lastComma = i;
  }
  if (lastComma != std::string_view::npos && end - lastComma != 4) return std::nullopt;
  return plain;
}

}  // namespace

std::optional<std::int64_t> ExactYuanToFen(std::string_view yuan, TGrouping grouping) {
  std::string_view s = Trim(yuan);
  std::optional<std::string> plain;
  if (grouping == TGrouping::Thousands) {
    plain = WithoutGroupCommas(s);
    if (!plain) return std::nullopt;
    s = *plain;
  }
  const auto dot = s.find('.');
  if (dot != std::string_view::npos && s.size() - dot - 1 > 2) return std::nullopt;
  return YuanToFen(s);
}

std::optional<std::int64_t> DecimalToWhole(std::string_view text) {
  text = Trim(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  std::int64_t whole = 0;
  std::size_t pos = 0;
  std::size_t digits = 0;
  for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos, ++digits) {
    // Leaves room for the next digit and for the rounding below: the largest value let through,
    // 922337203685477579, becomes at most 9223372036854775799, 8 under the maximum.
    if (whole > (std::numeric_limits<std::int64_t>::max() - 9) / 10) return std::nullopt;
    whole = whole * 10 + (text[pos] - '0');
  }
  bool roundUp = false;
  if (pos < text.size() && text[pos] == '.') {
    const std::size_t first = ++pos;
    for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos, ++digits) {
    }
    // "12." has no digit after the point, so pos equals first and text[first] is not read. A lone
    // "." is refused below because digits is still 0.
    roundUp = pos > first && text[first] >= '5';
  }
  if (pos != text.size() || digits == 0) return std::nullopt;
  if (roundUp) ++whole;
  return negative ? -whole : whole;
}

char* FenToYuanInto(char* out, std::int64_t fen) {
  // Work on the unsigned magnitude so that the most negative value prints too.
  const bool negative = fen < 0;
  const std::uint64_t mag = negative ? 0 - static_cast<std::uint64_t>(fen) : static_cast<std::uint64_t>(fen);
  if (negative) *out++ = '-';
  out = std::to_chars(out, out + 20, mag / 100).ptr;
  const auto cents = static_cast<unsigned>(mag % 100);
  *out++ = '.';
  *out++ = static_cast<char>('0' + cents / 10);
  *out++ = static_cast<char>('0' + cents % 10);
  return out;
}

std::string FenToYuan(std::int64_t fen) {
  char buffer[kFenToYuanRoom];
  return std::string(buffer, FenToYuanInto(buffer, fen));
}

std::optional<TCurrency> TCurrency::FromFen(std::int64_t fen) {
  // Division by 100 keeps fen * 100 inside 64 bits on both sides of zero.
  constexpr std::int64_t limit = std::numeric_limits<std::int64_t>::max() / 100;
  if (fen > limit || fen < -limit) return std::nullopt;
  return TCurrency{fen * 100};
}

std::int64_t TCurrency::ToFen() const {
  // Division truncates towards zero; the remainder carries the sign of Value.
  const std::int64_t whole = Value / 100;
  const std::int64_t rest = Value % 100;
  // Value 150 is 1 fen with rest 50 and gives 2; -150 gives -2.
  if (rest >= 50) return whole + 1;
  if (rest <= -50) return whole - 1;
  return whole;
}

}  // namespace vantrel
