#include "protocol/reply_units.h"

#include <array>
#include <cstdint>
#include <optional>

#include "common/money.h"
#include "common/text.h"

namespace vantrel {
namespace {

// The reply fields of the request catalogue, by the unit the middleware writes them in.
constexpr std::array<std::string_view, 13> kFenFields{
    "ChangeMoney", "CommMoney",   "LastBalance",   "InMoney",      "OutMoney",
    "CurBalance",  "CardBalance", "UsableBalance", "FetchBalance", "ExchangeMoney",
    "FrozenMoney", "UsableMoney", "FetchMoney"};
constexpr std::array<std::string_view, 4> kDateFields{"TradeDate", "QueryDate", "ApplyDate", "RelDate"};
constexpr std::array<std::string_view, 2> kTimeFields{"TradeTime", "ApplyTime"};

template <std::size_t N>
bool Listed(const std::array<std::string_view, N>& names, std::string_view name) {
  for (std::string_view listed : names)
    if (EqualsNoCase(listed, name)) return true;
  return false;
}

bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// "20270103" -> "2027-01-03", "093005" -> "09:30:05": digit groups joined by `separator`.
std::string Joined(std::string_view digits, std::initializer_list<std::size_t> widths, char separator) {
  std::string joined;
  std::size_t at = 0;
  for (std::size_t width : widths) {
    if (!joined.empty()) joined += separator;
    joined.append(digits.substr(at, width));
    at += width;
  }
  return joined;
}

}  // namespace

TReplyUnit ReplyUnitOf(std::string_view fieldName) {
  const std::string_view name = Trim(fieldName);
  if (Listed(kFenFields, name)) return TReplyUnit::Fen;
  if (Listed(kDateFields, name)) return TReplyUnit::Date;
  if (Listed(kTimeFields, name)) return TReplyUnit::Time;
  return TReplyUnit::Text;
}

std::string PlainReplyValue(TReplyUnit unit, std::string_view value) {
  const std::string_view trimmed = Trim(value);
  switch (unit) {
    case TReplyUnit::Fen: {
      if (trimmed.empty()) return FenToYuan(0);
      const std::optional<std::int64_t> fen = DecimalToWhole(trimmed);
      return fen ? FenToYuan(*fen) : std::string(value);
    }
    case TReplyUnit::Date:
      return trimmed.size() == 8 && AllDigits(trimmed) ? Joined(trimmed, {4, 2, 2}, '-') : std::string(value);
    case TReplyUnit::Time:
      return trimmed.size() == 6 && AllDigits(trimmed) ? Joined(trimmed, {2, 2, 2}, ':') : std::string(value);
    case TReplyUnit::Text:
      break;
  }
  return std::string(value);
}

}  // namespace vantrel
