/*
 * Turns the raw bytes of one request into UTF-8 names and values, or into the error reply that
 * refuses it. ParseRequest copies the header values first, then checks prefix, header, body size,
 * names and values in that order and stops at the first failure. The catalogue drives the middle
 * of that path: it tells whether a trade code is served, which names must come in which order, and
 * the spelling under which values are stored. Later checks index into data that earlier ones have
 * measured, so their order matters.
 */
#include "sim_request.h"

#include <algorithm>
#include <map>

#include "common/text.h"
#include "protocol/wire.h"
#include "scenario.h"

namespace vantrel::middleware {
namespace {

using TNames = std::vector<std::string>;

// Built on the first call and never changed afterwards, so pointers into it stay valid while the
// program runs. The transparent std::less<> lets find take a string_view without making a string.
// The order inside each list is part of the check in ParseRequest: moving a name changes which
// requests are accepted.
const std::map<std::string, TNames, std::less<>>& Catalogue() {
  static const std::map<std::string, TNames, std::less<>> catalogue = [] {
    const TNames transfer = {"CustBankAcctNo", "CustTradeID", "CustBankPass", "CustMoneyPwd",
                             "BusinType",      "MoneySty",    "MoneyType",    "ChangeMoney",
                             "Memo",           "TradeDate",   "TradeTime"};
    // Differs from transfer in two places: BaseMoneyType stands before ChangeMoney, and MoneyType
    // follows it.
    const TNames exchange = {"CustBankAcctNo", "CustTradeID", "CustBankPass",  "CustMoneyPwd",
                             "BusinType",      "MoneySty",    "BaseMoneyType", "ChangeMoney",
                             "MoneyType",      "Memo",        "TradeDate",     "TradeTime"};
    std::map<std::string, TNames, std::less<>> m;
    m["90001"] = {"CustTradeID", "CustMoneyPwd", "TradeDate", "TradeTime"};
    m["70002"] = {"CustTradeID", "CustMoneyPwd", "Memo", "TradeDate", "TradeTime"};
    m["90012"] = {"CustTradeID", "ChangeMoney", "Sign", "TradeType", "Memo", "TradeDate", "TradeTime"};
    m["90003"] = {"CustTradeID", "CustMoneyPwd", "NCustMoneyPwd", "TradeDate", "TradeTime"};
    m["90004"] = transfer;
    m["90005"] = transfer;
    m["90002"] = {"CustBankAcctNo", "CustTradeID", "CustMoneyPwd", "MoneyType",
                  "Memo",           "TradeDate",   "TradeTime"};
    m["50015"] = {"CustBankAcctNo", "CustTradeID", "CustBankPass", "BusinType", "MoneyType",
                  "Memo",           "TradeDate",   "TradeTime",    "QueryDate"};
    m["90006"] = {"CustBankAcctNo", "CustTradeID", "CustBankPass", "CustMoneyPwd", "BusinType",
                  "MoneySty",       "MoneyType",   "Memo",         "TradeDate",    "TradeTime"};
    m["90008"] = exchange;
    m["90009"] = exchange;
    m["90010"] = {"CustBankAcctNo", "CustTradeID", "CustMoneyPwd", "Memo", "TradeDate", "TradeTime"};
    m["90011"] = {"CustTradeID", "CustMoneyPwd", "BusinType", "MoneySty",
                  "MoneyType",   "Memo",         "TradeDate", "TradeTime"};
    m["90013"] = {"CustBankAcctNo", "CustTradeID", "CustBankPass", "CustMoneyPwd", "BusinType", "MoneySty",
                  "MoneyType",      "ChangeMoney", "InOutStart",   "RelName",      "RelDate",   "RelBankName",
                  "RelAccount",     "IP",          "Memo",         "TradeDate",    "TradeTime"};
    m["90014"] = {"CustBankAcctNo", "CustTradeID", "CustMoneyPwd", "MoneyType",
                  "Memo",           "TradeDate",   "TradeTime"};
    m["90015"] = {"CompWaterID", "TradeType",   "CustTradeID", "BusinType", "MoneySty",
                  "MoneyType",   "ChangeMoney", "Memo",        "TradeDate", "TradeTime"};
    return m;
  }();
  return catalogue;
}

std::string HeaderText(std::string_view header, THeaderField field) {
  // A header cut short gives an empty string, not a partial field, so ParseRequest can read fields
  // before it has checked the size.
  if (header.size() < field.Offset + field.Width) return {};
  return std::string(header.substr(field.Offset, field.Width));
}

bool AllDigits(std::string_view text) {
  // The empty test is needed because all_of is true for an empty range.
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

TSimReply Malformed(const std::string& what) {
  return TSimReply::Error(codes::Malformed, "请求报文格式错误：" + what);
}

}  // namespace

const std::string& TSimRequest::Value(std::string_view name) const {
  // Gives the returned reference something lasting to point to when no field matches. Names are
  // compared exactly, case included.
  static const std::string empty;
  for (const auto& [fieldName, value] : Fields)
    if (fieldName == name) return value;
  return empty;
}

TSimReply TSimReply::Error(std::string code, std::string message) {
  TSimReply reply;
  reply.ReturnCode = std::move(code);
  reply.Names = {"ReturnCode", "ReturnMsg"};
  // The message is copied here and moved only on the next line; the other way round the row could
  // lose its text.
  reply.Rows = {{reply.ReturnCode, message}};
  reply.Note = std::move(message);
  return reply;
}

std::string Quoted(std::string_view raw) {
  std::string text = GbkToUtf8(raw);
  // GBK counts as valid only if converting there and back gives the same bytes. Text with a
  // backspace or line break also takes the escaped form below, so a quoted value stays on one
  // line: "A" followed by CR becomes A\x0D.
  const auto back = TryUtf8ToGbk(text);
  if (back && *back == raw && text.find_first_of("\x08\r\n") == std::string::npos) return text;
  text.clear();
  // Unsigned, so that a byte such as 0xD6 gives the indexes 13 and 6 ("\xD6"); a negative char
  // would index outside hex.
  for (unsigned char c : raw) {
    if (c >= 0x20 && c < 0x7F) {
      text += static_cast<char>(c);
    } else {
      static constexpr char hex[] = "0123456789ABCDEF";
      text += {'\\', 'x', hex[c >> 4], hex[c & 15]};
    }
  }
  return text;
}

const std::vector<std::string>* RequestFields(std::string_view tradeCode) {
  const auto& catalogue = Catalogue();
  const auto it = catalogue.find(tradeCode);
  return it == catalogue.end() ? nullptr : &it->second;
}

std::optional<std::size_t> ParseRequestLength(std::string_view prefix) {
  if (prefix.size() < 4) return std::nullopt;
  std::string_view digits = prefix.substr(0, 4);
  while (!digits.empty() && digits.front() == ' ') digits.remove_prefix(1);
  while (!digits.empty() && digits.back() == ' ') digits.remove_suffix(1);
  // "250 " and "0250" both give 250, while four blanks or "2 50" give nothing. With at most four
  // digits the value cannot pass 9999, so the sum below cannot overflow.
  if (!AllDigits(digits)) return std::nullopt;
  std::size_t value = 0;
  for (char c : digits) value = value * 10 + std::size_t(c - '0');
  return value;
}

TParsedRequest ParseRequest(std::string_view prefix, std::string_view data) {
  TParsedRequest parsed;
  TSimRequest& request = parsed.Request;
  // Clipped to the bytes that are there: even a request refused for its size keeps the header
  // values that could be read.
  const std::string_view header = data.substr(0, std::min(data.size(), HeaderSize));
  request.TradeCode = HeaderText(header, HdrTradeCode);
  request.SubCode = HeaderText(header, HdrSubCode);
  request.BankID = std::string(Trim(HeaderText(header, HdrBankID)));

  // Returns a copy of parsed as filled so far, so a refusal still carries the header values and
  // any fields already stored.
  auto fail = [&](TSimReply reply) {
    parsed.Error = std::move(reply);
    return parsed;
  };
  if (prefix.size() < PrefixSize || prefix[5] != static_cast<char>(TPacketMode::Plain))
    return fail(Malformed("长度前缀的第 6 位应为 0（请求不加密）"));
  if (data.size() < HeaderSize) return fail(Malformed("报文不足 100 字节"));
  // Past this check the code consists of digits, so the next message can show it without Quoted.
  if (!AllDigits(request.TradeCode)) return fail(TSimReply::Error(codes::UnknownTradeCode, "交易代码无效"));
  const std::vector<std::string>* expected = RequestFields(request.TradeCode);
  if (!expected)
    return fail(TSimReply::Error(codes::UnknownTradeCode, "不支持的交易代码：" + request.TradeCode));

  const std::string_view body = data.substr(HeaderSize);
  const std::string lengthText(Trim(HeaderText(header, HdrBodyLength)));
  // Compared as text, which is stricter than the prefix: for a body of 250 bytes "250" passes but
  // "0250" is refused. It also means no number of unknown size has to be converted.
  if (!AllDigits(lengthText) || lengthText != std::to_string(body.size()))
    return fail(Malformed("报文头中的报文体长度 \"" + Quoted(lengthText) + "\" 与实际的 " +
                          std::to_string(body.size()) + " 字节不符"));
  if (Trim(HeaderText(header, HdrRecordCount)) != "1") return fail(Malformed("记录数应为 1"));
  // The count is one binary byte, not a digit. Without the cast a count above 127 could turn
  // negative and then into a huge size_t.
  const std::size_t fieldCount = static_cast<unsigned char>(header[HdrFieldCountOffset]);
  if (fieldCount == 0) return fail(Malformed("字段数为 0"));

  const std::vector<std::string> items = SplitBody(body);
  // All names come first, then all values, so name i belongs to item fieldCount + i. A 90001
  // request has 4 fields and 8 items; CustMoneyPwd is item 1 and its value item 5.
  if (items.size() != 2 * fieldCount)
    return fail(Malformed("报文头给出 " + std::to_string(fieldCount) + " 个字段，报文体却有 " +
                          std::to_string(items.size()) + " 项（应为字段名和值各 " +
                          std::to_string(fieldCount) + " 项）"));
  // Names: exactly the catalogue's, in its order.
  for (std::size_t i = 0; i < expected->size(); ++i) {
    const std::string& want = (*expected)[i];
    const auto begin = items.begin();
    const auto end = items.begin() + std::ptrdiff_t(fieldCount);
    // This pass ignores order, so an absent name is reported as MissingField; the next pass
    // reports extra, repeated or misplaced names as Malformed. Once both have passed, fieldCount
    // equals expected->size().
    if (std::none_of(begin, end, [&](const std::string& n) { return EqualsNoCase(n, want); }))
      return fail(TSimReply::Error(codes::MissingField, "缺少字段：" + want));
  }
  for (std::size_t i = 0; i < fieldCount; ++i) {
    // Must come before the comparison, which would otherwise read past the end of the catalogue's
    // list.
    if (i >= expected->size()) return fail(Malformed("多余的字段：" + Quoted(items[i])));
    if (!EqualsNoCase(items[i], (*expected)[i]))
      return fail(Malformed("第 " + std::to_string(i + 1) + " 个字段应为 " + (*expected)[i] + "，收到 " +
                            Quoted(items[i])));
  }
  for (std::size_t i = 0; i < fieldCount; ++i) {
    const std::string& raw = items[fieldCount + i];
    std::string value = GbkToUtf8(raw);
    const auto back = TryUtf8ToGbk(value);
    // The message names the field but leaves out its value, which may be a password.
    if (!back || *back != raw)
      return fail(TSimReply::Error(codes::InvalidValue, "字段 " + (*expected)[i] + " 含有无效的 GBK 字符"));
    // Stores the catalogue's spelling, not the client's, so that the exact comparison in Value
    // finds a field sent in another case.
    request.Fields.emplace_back((*expected)[i], std::move(value));
  }
  if (!IsValidDate(request.Value("TradeDate")))
    return fail(TSimReply::Error(codes::InvalidValue, "TradeDate 应为 yyyymmdd 格式的日期"));
  if (!IsValidTime(request.Value("TradeTime")))
    return fail(TSimReply::Error(codes::InvalidValue, "TradeTime 应为 hhmmss 格式的时间"));
  return parsed;
}

}  // namespace vantrel::middleware
