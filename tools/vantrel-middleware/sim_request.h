#pragma once

// Requests as the simulator receives them and replies as it answers them, both in
// UTF-8; the request catalogue (the body fields of every trade code); and the strict
// reading of a request's prefix, header and body.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vantrel::middleware {

// Return codes of the simulator. The 21xxx to 23xxx and 90001, 99999 codes are those a
// deployment's Bank.ini gives local texts; the others carry their explanation in the message.
namespace codes {
inline constexpr const char* Success = "00000";
inline constexpr const char* UnknownTrader = "21001";
inline constexpr const char* WrongFundsPassword = "21002";
inline constexpr const char* WrongBankPassword = "21003";
inline constexpr const char* Locked = "21004";
inline constexpr const char* MarketFundsShort = "21010";
inline constexpr const char* BankFundsShort = "21011";
inline constexpr const char* NotSigned = "21020";
inline constexpr const char* SingleLimit = "22001";
inline constexpr const char* DailyLimit = "22002";
inline constexpr const char* Closed = "23001";
inline constexpr const char* NotOffered = "23002";
inline constexpr const char* UnknownSerial = "24001";
inline constexpr const char* Malformed = "29001";
inline constexpr const char* UnknownTradeCode = "29002";
inline constexpr const char* MissingField = "29003";
inline constexpr const char* InvalidValue = "29004";
inline constexpr const char* BankBusy = "90001";
inline constexpr const char* SystemError = "99999";
}  // namespace codes

struct TSimRequest {
  std::string TradeCode;                                    // header bytes 0-4
  std::string SubCode;                                      // header bytes 5-6, exactly as received
  std::string BankID;                                       // header bytes 48-50, trimmed
  std::vector<std::pair<std::string, std::string>> Fields;  // names as in the catalogue

  // The value of a body field; empty when the request has no such field.
  const std::string& Value(std::string_view name) const;
};

struct TSimReply {
  std::string ReturnCode = codes::Success;
  std::vector<std::string> Names;
  std::vector<std::vector<std::string>> Rows;
  // What happened, for the request log (never a password).
  std::string Note;

  bool Ok() const { return ReturnCode == codes::Success; }
  // Fields "ReturnCode" and "ReturnMsg", one record: what the client reads of a failure.
  static TSimReply Error(std::string code, std::string message);
};

// Bytes from a request as they may be quoted in a reply's message: the text when it is
// valid GBK, else printable ASCII with \xNN for the other bytes.
std::string Quoted(std::string_view raw);

// The body field names of a trade code in the order the client sends them (TradeDate
// and TradeTime included); nullptr for a trade code the middleware does not serve.
const std::vector<std::string>* RequestFields(std::string_view tradeCode);

// The data length of a request prefix: its first four characters as a decimal number,
// written left-aligned with blanks after it as the client sends it ("250 "), or with
// blanks or zeros before it; nothing for anything else.
std::optional<std::size_t> ParseRequestLength(std::string_view prefix);

struct TParsedRequest {
  TSimRequest Request;             // header values filled as far as they could be read
  std::optional<TSimReply> Error;  // set when the request is refused as it stands
};

// Reads prefix, header and body strictly: prefix mode "0", a 5-digit trade code the
// catalogue knows, the field count byte, record count "1", the body length, exactly the
// catalogue's field names in order with one value each, text that is valid GBK, and
// TradeDate / TradeTime as a real date and time.
TParsedRequest ParseRequest(std::string_view prefix, std::string_view data);

}  // namespace vantrel::middleware
