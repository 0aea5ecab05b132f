#include "protocol/bank_transfer.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <type_traits>

#include "common/bank_settings.h"
#include "common/errors.h"
#include "common/file_system.h"
#include "common/money.h"
#include "common/short_copy.h"
#include "common/text.h"
#include "common/utf8.h"
#include "net/net_error.h"
#include "net/proxy_tcp_client.h"
#include "net/socket_connection.h"
#include "net/socks_param.h"
#include "protocol/format_text.h"
#include "protocol/journal.h"
#include "protocol/session.h"
#include "protocol/wire.h"

namespace vantrel {
namespace {

// A reply that breaks the framing: ends the cycle like a lost connection.
class TProtocolError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

constexpr std::string_view kNothingSent = "请求未发送，资金没有变动。";
// The user cancelled a request that moves no money: nothing else is told.
constexpr std::string_view kCancelled = "已取消";
constexpr std::string_view kOutcomeUnknown =
    "请求已发出，但没有收到完整的应答，本笔业务的结果未知。请先查询转账明细，核实本笔业务是否已经办理，"
    "再决定是否重新提交。";
// A change of the funds password whose reply was lost: the middleware may hold either one.
constexpr std::string_view kPasswordOutcomeUnknown =
    "修改资金密码的结果未知：请求已发出，但没有收到完整的应答，新密码可能已经生效。";
constexpr std::string_view kReplyNotShown = "已办理成功，但应答数据无法完整显示（";
constexpr std::string_view kDoNotRepeat = "）。请勿重复提交，可查询明细核实。";
constexpr std::string_view kQueryBrokeOff = "应答不完整（";
constexpr std::string_view kPartNotShown = "），已收到的部分不作为结果显示。";

// A reply past one of its bounds (bytes, packets, rows, the request's deadline): ends the
// cycle like a lost connection.
class TReplyLimitError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

using SteadyClock = std::chrono::steady_clock;

std::string Seconds(int ms) {
  const int tenths = (ms + 50) / 100;
  return std::to_string(tenths / 10) + (tenths % 10 != 0 ? "." + std::to_string(tenths % 10) : "") + " 秒";
}

// Reply fields declare this many characters; longer values are kept whole.
constexpr int kReplyFieldSize = 600;

// Blanks and control characters (every byte up to 0x20) removed from both ends: what
// counts as an empty body and how a log block is trimmed for the file.
std::string_view TrimControls(std::string_view text) {
  std::size_t b = 0, e = text.size();
  while (b < e && static_cast<unsigned char>(text[b]) <= 0x20) ++b;
  while (e > b && static_cast<unsigned char>(text[e - 1]) <= 0x20) --e;
  return text.substr(b, e - b);
}

// CR LF, and a lone CR or LF, each become one space: a block keeps its four lines.
std::string OneLine(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      out += ' ';
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += c;
    }
  }
  return out;
}

bool HasRecordBreak(std::string_view text) { return text.find_first_of("\b\r\n") != std::string_view::npos; }

// The first characters of UTF-8 text in groups of the given sizes joined by sep, the rest
// dropped; the text unchanged when it has fewer characters. Counts characters, not bytes,
// so a value is never cut inside one. Written at `out` (room for the text and a separator
// per group); returns the end.
template <std::size_t... Groups>
char* RegroupInto(char* out, std::string_view text, char sep) {
  constexpr std::size_t kTotal = (Groups + ...);
  if (text.size() >= kTotal && std::all_of(text.begin(), text.begin() + kTotal,
                                           [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    // ASCII, as dates and times come: one byte a character.
    const char* from = text.data();
    bool first = true;
    for (const std::size_t group : {Groups...}) {
      if (!first) *out++ = sep;
      first = false;
      out = std::copy_n(from, group, out);
      from += group;
    }
    return out;
  }
  char* const start = out;
  std::size_t i = 0;
  bool first = true;
  for (const std::size_t group : {Groups...}) {
    if (!first) *out++ = sep;
    first = false;
    for (std::size_t k = 0; k < group; ++k) {
      if (i >= text.size()) return std::copy(text.begin(), text.end(), start);
      const std::size_t len = utf8::Next(text, i).Length;
      out = std::copy_n(text.data() + i, len, out);
      i += len;
    }
  }
  return out;
}

// Whether every byte of `text` is a decimal digit: a word of up to 8 bytes at a time.
[[gnu::always_inline]] inline bool AllDigits(std::string_view text) {
  // A byte is a digit when its high nibble is 3 and adding 6 leaves it so.
  const auto digits = [](std::uint64_t w, std::uint64_t ones) {
    const std::uint64_t high = 0xF0 * ones, three = 0x30 * ones;
    return (w & high) == three && ((w + 0x06 * ones) & high) == three;
  };
  const char* const p = text.data();
  const std::size_t n = text.size();
  if (n >= 8) {
    for (std::size_t i = 0; i + 8 < n; i += 8) {
      std::uint64_t w;
      std::memcpy(&w, p + i, 8);
      if (!digits(w, 0x0101010101010101ull)) return false;
    }
    std::uint64_t last;
    std::memcpy(&last, p + n - 8, 8);
    return digits(last, 0x0101010101010101ull);
  }
  if (n >= 4) {
    std::uint32_t head, tail;
    std::memcpy(&head, p, 4);
    std::memcpy(&tail, p + n - 4, 4);
    return digits(head, 0x01010101u) && digits(tail, 0x01010101u);
  }
  for (std::size_t i = 0; i < n; ++i)
    if (static_cast<unsigned char>(p[i] - '0') > 9) return false;
  return true;
}

// Whole fen written as digits alone (the usual reply amount) straight to yuan as text,
// without the round trip through a number: "12345" -> "123.45", "007" -> "0.07".
// Nothing written (nullptr) for any other text, which takes the general way.
[[gnu::always_inline]] inline char* DigitsFenToYuanInto(char* out, std::string_view digits) {
  if (digits.empty() || digits.size() > 18) return nullptr;
  if (!AllDigits(digits)) return nullptr;
  std::size_t lead = 0;
  while (lead < digits.size() && digits[lead] == '0') ++lead;
  const char* const d = digits.data() + lead;
  const std::size_t n = digits.size() - lead;
  if (n >= 3) {
    out = CopyShort(out, d, n - 2);
  } else {
    *out++ = '0';
  }
  *out++ = '.';
  *out++ = n >= 2 ? d[n - 2] : '0';
  *out++ = n >= 1 ? d[n - 1] : '0';
  return out;
}

template <std::size_t... Groups>
std::string Regroup(std::string_view text, char sep) {
  std::string out(text.size() + sizeof...(Groups), '\0');
  out.resize(static_cast<std::size_t>(RegroupInto<Groups...>(out.data(), text, sep) - out.data()));
  return out;
}

bool InFieldList(const std::vector<std::string>& list, std::string_view upperName) {
  for (const auto& entry : list)
    if (EqualsNoCase(Trim(entry), upperName)) return true;
  return false;
}

}  // namespace

std::string_view NothingSentNote() { return kNothingSent; }

namespace {

bool ChangesPassword(std::string_view tradeCode) {
  const TRequestDescriptor* request = FindRequestByTradeCode(tradeCode);
  return request != nullptr && request->ChangesPassword;
}

}  // namespace

bool MovesMoney(std::string_view tradeCode) {
  const TRequestDescriptor* request = FindRequestByTradeCode(tradeCode);
  return request != nullptr && request->MovesMoney;
}

std::string SafeFileNamePart(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    const bool refused =
        b < 0x20 || b == 0x7F || std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos;
    out += refused ? '_' : c;
  }
  for (std::size_t pos = out.find(".."); pos != std::string::npos; pos = out.find("..", pos))
    out.replace(pos, 2, "__");
  return out;
}

// ---------------------------------------------------------------------------------------
// Connection events

void TBankTransfer::ClientConnected() {
  // The address actually connected to: the login connects before it fills LoginInfo.
  const TProxyTCPClient& client = Session.SharedClient;
  LogEvent(FormatText(ValueText("hn0002"), {client.Host(), std::to_string(client.Port())}), 0);
}

void TBankTransfer::ClientDisconnected() {
  if (!Session.KeepConnection) return;
  const TProxyTCPClient& client = Session.SharedClient;
  LogEvent(FormatText(ValueText("hn0003"), {client.Host(), std::to_string(client.Port())}), 1);
}

// ---------------------------------------------------------------------------------------
// Construction

TBankTransfer::TBankTransfer(TSession& session)
    : Session(session), Paras(session.LoadSettings()), Ini(Paras.AppPath + "Bank.ini") {
  Quiet = true;
  LogEnabled = true;
  DecodeMode = 0;
  Session.KeepConnection = Paras.ConnectStyle;
  FileLogEnabled = true;
  DataSource.SetDataSet(&DataSet);
  Session.BindConnectionEvents(this);
}

TBankTransfer::TBankTransfer(TSession& session, const TRequestDescriptor& descriptor, TFieldBinder bindFields)
    : TBankTransfer(session) {
  descriptor_ = &descriptor;
  bindFields_ = bindFields;
  const int caption = descriptor.Trades[0].Caption;
  Caption = caption < 0 ? std::string() : Paras.Items[static_cast<std::size_t>(caption)];
  DecodeMode = descriptor.DecodeMode;
  Quiet = descriptor.Quiet;
}

TBankTransfer::~TBankTransfer() { Session.UnbindConnectionEvents(this); }

// ---------------------------------------------------------------------------------------
// Texts and the log

std::string TBankTransfer::ValueText(std::string_view key) const {
  try {
    return ReadSettingString(Ini, "Values", key);
  } catch (...) {
    return {};
  }
}

std::string TBankTransfer::ReturnCodeText(std::string_view code) const {
  try {
    return Ini.ReadString("ReturnCode", code, "");
  } catch (...) {
    return {};
  }
}

std::string TBankTransfer::LogBlock(std::string_view message) const {
  const LocalDateTime now = Clock();
  const std::string rule(27, '=');
  std::string block;
  block += rule + "【" + Caption + "】" + rule + "\r\n";
  block += ValueText("hn0005") + FormatDateDashed(now) + " " + FormatTimeColons(now) + "\r\n";
  block += ValueText("hn0006") + Session.LoginInfo.CustTradeID + "\r\n";
  block += ValueText("hn0007") + OneLine(message) + "\r\n";
  return block;
}

std::string TraderLogFileName(std::string_view logPath, std::string_view trader, const LocalDateTime& day) {
  return std::string(logPath) + SafeFileNamePart(Trim(trader)) + FormatYmd(day) + ".mlog";
}

std::string TBankTransfer::LogFileName() const {
  return TraderLogFileName(Paras.LogPath, Paras.CustTradeID, Clock());
}

void TBankTransfer::AppendLogFile(std::string_view block) {
  if (!FileLogEnabled) return;
  const std::string fileName = LogFileName();
  // A character without a GBK form is written escaped rather than losing the block.
  const std::string bytes = Utf8ToGbkEscaped(TrimControls(block)) + "\r\n";
  if (!AppendToFile(fileName, bytes)) throw FileError("无法写入日志文件 " + fileName);
}

void TBankTransfer::LogEvent(std::string_view message, int level) {
  if (!LogEnabled) return;
  const std::string block = LogBlock(message);
  std::string fileProblem;
  try {
    AppendLogFile(block);
  } catch (const FileError& e) {
    // A full disk or a file that is not ours must not hide what happened to the money.
    fileProblem = e.what();
  }
  if (NotifyWnd == nullptr) return;
  NotifyWnd->Deliver(WM_TRANSFER_LOG, block, level);
  NotifyWnd->Deliver(WM_TRANSFER_NOTIFY, std::string(message), level);
  if (fileProblem.empty()) return;
  const std::string notice = fileProblem + "，本条记录只显示在日志页中。";
  NotifyWnd->Deliver(WM_TRANSFER_LOG, LogBlock(notice), 2);
  // Told once per file, not after every block.
  const std::string fileName = LogFileName();
  if (refusedLogFile_ == fileName) return;
  refusedLogFile_ = fileName;
  NotifyWnd->Deliver(WM_TRANSFER_NOTIFY, notice, 2);
}

// ---------------------------------------------------------------------------------------
// Formatting of reply values

std::string TBankTransfer::FormatDate(std::string_view text) { return Regroup<4, 2, 2>(text, '-'); }

std::string TBankTransfer::FormatTime(std::string_view text) { return Regroup<2, 2, 2>(text, ':'); }

TBankTransfer::TValueFormat TBankTransfer::ColumnFormat(const std::string& fieldName) const {
  const std::string name = AsciiUpper(Trim(fieldName));
  if (InFieldList(Paras.MoneyFields, name)) return TValueFormat::Money;
  if (InFieldList(Paras.DataFields, name)) return TValueFormat::Date;
  if (InFieldList(Paras.TimeFields, name)) return TValueFormat::Time;
  return TValueFormat::AsReceived;
}

char* TBankTransfer::FormatDecodedValueInto(TValueFormat format, const std::string& fieldName,
                                            std::string_view value, char* out) {
  switch (format) {
    case TValueFormat::Money: {
      const std::string_view trimmed = Trim(value);
      if (trimmed.empty()) {
        *out = '0';
        return out + 1;
      }
      if (char* const end = DigitsFenToYuanInto(out, trimmed)) return end;
      const auto fen = DecimalToWhole(trimmed);
      // The value itself stays out of the message: it goes to the log.
      if (!fen) throw TReplyDecodeError("金额字段 " + fieldName + " 的值不是有效的数字");
      return FenToYuanInto(out, *fen);
    }
    case TValueFormat::Date:
      return RegroupInto<4, 2, 2>(out, value, '-');
    case TValueFormat::Time:
      return RegroupInto<2, 2, 2>(out, value, ':');
    default:
      return std::copy(value.begin(), value.end(), out);
  }
}

namespace {

// RegroupInto for plain ASCII text of at least A + B + C bytes: its first A, B and C
// bytes with `sep` between them, in fixed-size copies.
template <std::size_t A, std::size_t B, std::size_t C>
[[gnu::always_inline]] inline char* RegroupAsciiInto(char* out, const char* text, char sep) {
  std::memcpy(out, text, A);
  out[A] = sep;
  std::memcpy(out + A + 1, text + A, B);
  out[A + 1 + B] = sep;
  std::memcpy(out + A + B + 2, text + A + B, C);
  return out + A + B + C + 2;
}

// Whether the first `n` bytes of `text` are plain ASCII (4 <= n <= 8, text.size() >= n):
// two loads that may overlap, never a short copy into a word (which costs a stall).
bool AsciiPrefix(std::string_view text, std::size_t n) {
  std::uint32_t head, tail;
  std::memcpy(&head, text.data(), 4);
  std::memcpy(&tail, text.data() + n - 4, 4);
  return ((head | tail) & 0x80808080u) == 0;
}

}  // namespace

[[gnu::always_inline]] inline char* TBankTransfer::FormatUsualInto(TValueFormat format,
                                                                   std::string_view value, bool ascii,
                                                                   char* out) {
  switch (format) {
    case TValueFormat::Date:  // 8 ASCII characters or more: "yyyy-mm-dd" of the first 8
      if (value.size() < 8 || (!ascii && !AsciiPrefix(value, 8))) return nullptr;
      return RegroupAsciiInto<4, 2, 2>(out, value.data(), '-');
    case TValueFormat::Time:  // 6 ASCII characters or more: "hh:mm:ss" of the first 6
      if (value.size() < 6 || (!ascii && !AsciiPrefix(value, 6))) return nullptr;
      return RegroupAsciiInto<2, 2, 2>(out, value.data(), ':');
    case TValueFormat::Money:  // whole fen of digits alone
      return DigitsFenToYuanInto(out, value);
    default:
      return nullptr;
  }
}

std::string TBankTransfer::FormatDecodedValue(TValueFormat format, const std::string& fieldName,
                                              std::string value) {
  std::string out(FormattedRoom(value.size()), '\0');
  out.resize(
      static_cast<std::size_t>(FormatDecodedValueInto(format, fieldName, value, out.data()) - out.data()));
  return out;
}

// ---------------------------------------------------------------------------------------
// Decoding

std::string TBankTransfer::GetReplyValue(const std::vector<std::string>& items, std::size_t fieldCount,
                                         std::size_t column) {
  const std::size_t index = fieldCount + column;
  return index < items.size() ? items[index] : std::string();
}

namespace {

// The items of a list, in the form FillFrom reads them.
class TListItems {
 public:
  explicit TListItems(const std::vector<std::string>& items) : items_(items) {}
  bool Next(std::string_view& item, bool& ascii) {
    if (next_ >= items_.size()) return false;
    item = items_[next_++];
    ascii = IsAscii(item);
    return true;
  }
  bool More() const { return next_ < items_.size(); }
  // Items in strings of their own never lie one break apart.
  std::size_t NextPlainRun(std::size_t, const bool*, std::uint32_t, std::uint32_t*, std::string_view&) {
    return 0;
  }
  std::size_t Extent(std::size_t n, bool& high) const {
    std::size_t bytes = 0;
    high = false;
    for (std::size_t i = next_; i < items_.size() && i < next_ + n; ++i) {
      bytes += items_[i].size() + 1;
      high = high || !IsAscii(items_[i]);
    }
    return bytes;
  }

 private:
  const std::vector<std::string>& items_;
  std::size_t next_ = 0;
};

}  // namespace

bool TBankTransfer::FillDataSet(TRecordSet& target, const std::vector<std::string>& items,
                                std::size_t fieldCount, bool rebuild) {
  return FillFrom(target, TListItems(items), fieldCount, rebuild);
}

bool TBankTransfer::FillDataSet(TRecordSet& target, std::string_view body, std::size_t fieldCount,
                                bool rebuild) {
  return FillFrom(target, TScannedItems(body), fieldCount, rebuild);
}

template <typename TItems>
bool TBankTransfer::FillFrom(TRecordSet& target, TItems itemsGiven, std::size_t fieldCount, bool rebuild) {
  // A reader of this frame alone, which the compiler may keep in registers while text is
  // written (a parameter might be reached through the text's pointers).
  TItems items = std::move(itemsGiven);
  // The names come first; there are at least fieldCount items when all of them came.
  std::vector<std::string_view> names;
  names.reserve(fieldCount);
  std::string_view item;
  for (bool ascii; names.size() < fieldCount && items.Next(item, ascii);) names.push_back(item);
  bool rebuilt = false;
  // Errors of the field definitions (a repeated or empty name) fail the whole request.
  if (fieldCount > 0 && rebuild && names.size() == fieldCount) {
    if (target.Active()) target.Close();
    target.ClearFieldDefs();
    for (const std::string_view name : names)
      target.AddFieldDef(GbkToUtf8(name), TFieldType::String, kReplyFieldSize, TStringSize::Declared);
    target.CreateDataSet();
    target.EmptyDataSet();
    rebuilt = true;
  }
  try {
    if (fieldCount == 0) throw TReplyDecodeError("应答的字段数为 0");
    TDisableControlsScope quiet(target);
    // How each column is shown, found before the first record (formatting read once).
    const bool formatting = DecodeMode != 0;
    std::vector<TValueFormat> formats;
    std::vector<const std::string*> columnNames;
    const auto findFormats = [&] {
      formats.assign(fieldCount, TValueFormat::AsReceived);
      columnNames.assign(fieldCount, nullptr);
      if (!formatting) return;
      for (std::size_t column = 0; column < fieldCount; ++column) {
        columnNames[column] = &target.FieldDef(static_cast<int>(column)).Name;
        formats[column] = ColumnFormat(*columnNames[column]);
      }
    };
    // Each record is written straight into the record set's storage as its items are
    // read: values that go in as they lie (plain ASCII, as received) and lie one break
    // apart are copied as one run, the others converted or formatted into their place.
    std::size_t formattedColumns = 0;
    std::unique_ptr<bool[]> asReceived;
    const auto ends = std::make_unique_for_overwrite<std::uint32_t[]>(fieldCount);
    std::string converted;                       // text that is both converted and formatted, on its way
    std::optional<TRecordSet::TRowWriter> rows;  // from the first record on
    for (bool more = true; more;) {
      bool high = false;
      const std::size_t extent = items.Extent(fieldCount, high);
      if (extent == 0 && !items.More()) break;
      if (!rows) {
        findFormats();
        asReceived = std::make_unique<bool[]>(fieldCount);
        for (std::size_t column = 0; column < fieldCount; ++column) {
          asReceived[column] = formats[column] == TValueFormat::AsReceived;
          formattedColumns += asReceived[column] ? 0 : 1;
        }
        rows.emplace(target, fieldCount);
      }
      // The most the row can take: each value as it may grow, and the byte behind it.
      char* const text = rows->Begin(
          (high ? extent * kMaxUtf8PerGbkByte : extent) + formattedColumns * FormattedRoom(0) + fieldCount,
          extent + fieldCount);
      char* out = text;
      for (std::size_t column = 0; column < fieldCount;) {
        std::string_view run;
        const std::size_t taken =
            asReceived[column]
                ? items.NextPlainRun(fieldCount - column, asReceived.get() + column,
                                     static_cast<std::uint32_t>(out - text), ends.get() + column, run)
                : 0;
        if (taken > 0) {
          out = CopyShort(out, run.data(), run.size());
          *out++ = '\0';
          column += taken;
          continue;
        }
        std::string_view item;
        bool ascii = true;
        if (!items.Next(item, ascii)) {
          // A short last record: the fields past its last value are empty.
          for (; column < fieldCount; ++column) {
            *out++ = '\0';
            ends[column] = static_cast<std::uint32_t>(out - text);
          }
          more = false;
          break;
        }
        const TValueFormat format = formats[column];
        if (format == TValueFormat::AsReceived) {
          out = ascii ? CopyShort(out, item.data(), item.size()) : GbkToUtf8Into(out, item);  // never fails
        } else {
          std::string_view plain = item;
          if (!ascii) {
            converted.resize(item.size() * kMaxUtf8PerGbkByte);
            plain = std::string_view(
                converted.data(),
                static_cast<std::size_t>(GbkToUtf8Into(converted.data(), item) - converted.data()));
          }
          char* end = FormatUsualInto(format, plain, ascii, out);
          if (end == nullptr) end = FormatDecodedValueInto(format, *columnNames[column], plain, out);
          out = end;
        }
        *out++ = '\0';
        ends[column++] = static_cast<std::uint32_t>(out - text);
      }
      // The records before a value that cannot be decoded stay, as when it is met alone.
      rows->Commit(ends.get());
    }
    if (target.State() == TDataSetState::Insert || target.State() == TDataSetState::Edit) target.Post();
  } catch (const std::exception& e) {
    if (target.State() == TDataSetState::Insert || target.State() == TDataSetState::Edit) target.Cancel();
    throw TReplyDecodeError(e.what());
  }
  return rebuilt;
}

// ---------------------------------------------------------------------------------------
// Building and sending

std::string TBankTransfer::TradeDateNow() const { return FormatYmd(Clock()); }
std::string TBankTransfer::TradeTimeNow() const { return FormatHms(Clock()); }

const std::vector<TBankTransfer::TField>& TBankTransfer::Fields() {
  if (bindFields_ != nullptr) {
    fields_ = bindFields_(*this);
    bindFields_ = nullptr;
  }
  return fields_;
}

std::vector<TBankTransfer::TProperty> TBankTransfer::Properties() {
  if (descriptor_ == nullptr) return {};
  std::vector<TProperty> props;
  props.reserve(Fields().size() + 2);
  for (const TField& field : Fields()) props.push_back(field.Property);
  props.push_back({"BankID", &BankID, nullptr});
  props.push_back({"SubCode", &SubCode, nullptr});
  return props;
}

bool TBankTransfer::Describe(TRequestLayout& layout) {
  if (descriptor_ == nullptr || !descriptor_->Sends()) {
    LastMsg = "此对象不发送请求";
    return false;
  }
  std::size_t selector = 0;
  if (!descriptor_->Trades[1].Code.empty()) {
    for (const TField& field : Fields())
      if (field.Property.Selector != nullptr) selector = *field.Property.Selector;
    if (descriptor_->TradeCode(selector).empty()) {
      LastMsg = std::string(descriptor_->BadSelector) +
                (descriptor_->MovesMoney ? std::string(kNothingSent) : std::string());
      return false;
    }
  }
  const TTrade& trade = descriptor_->Trades[selector];
  layout.TradeCode = std::string(trade.Code);
  // Trades that differ in caption are told apart by it in the log.
  if (descriptor_->Trades[0].Caption != descriptor_->Trades[1].Caption &&
      !descriptor_->Trades[1].Code.empty())
    Caption = Paras.Items[static_cast<std::size_t>(trade.Caption)];

  const auto value = [](const TField& field) {
    if (field.Rule == TFieldRule::SentFixed) return std::string(field.Fixed);
    return field.Property.Text != nullptr ? *field.Property.Text : std::string(*field.Property.Secret);
  };
  for (const TField& field : Fields()) {
    if (field.Rule == TFieldRule::Sent || field.Rule == TFieldRule::SentFixed)
      layout.Fields.emplace_back(std::string(field.Property.Name), value(field));
  }
  layout.Fields.emplace_back("TradeDate", TradeDateNow());
  layout.Fields.emplace_back("TradeTime", TradeTimeNow());
  for (const TField& field : Fields()) {
    if (field.Rule == TFieldRule::SentAfterStamp)
      layout.Fields.emplace_back(std::string(field.Property.Name), value(field));
  }
  return true;
}

bool TBankTransfer::EncodeRequest(const TRequestLayout& layout, TEncodedRequest& request) {
  // Each reason ends with what became of the request: nothing was sent.
  const auto refuse = [this](std::string reason) {
    LastMsg = std::move(reason) + (MovesMoney(tradeCode_) ? std::string(kNothingSent) : "请求未发送。");
    LogEvent(LastMsg, 2);
    return false;
  };
  if (layout.Fields.size() > 255) return refuse("请求的字段超过 255 个，");

  std::vector<std::string> names, values;
  names.reserve(layout.Fields.size());
  values.reserve(layout.Fields.size());
  for (const auto& [name, value] : layout.Fields) {
    // Only the field's name is ever shown: its value may be a password.
    if (HasRecordBreak(name) || HasRecordBreak(value))
      return refuse("“" + OneLine(name) + "”中含有退格、回车或换行字符，会破坏报文结构，");
    auto gbkName = TryUtf8ToGbk(name);
    auto gbkValue = TryUtf8ToGbk(value);
    if (!gbkName || !gbkValue) return refuse("“" + name + "”中含有无法用 GBK 编码表示的字符，");
    names.push_back(std::move(*gbkName));
    values.push_back(std::move(*gbkValue));
  }
  const auto tradeCode = TryUtf8ToGbk(layout.TradeCode);
  const auto subCode = TryUtf8ToGbk(SubCode);
  const auto bankID = TryUtf8ToGbk(BankID);
  if (!tradeCode) return refuse("交易代码中含有无法用 GBK 编码表示的字符，");
  if (!subCode) return refuse("“SubCode”中含有无法用 GBK 编码表示的字符，");
  if (!bankID) return refuse("“BankID”中含有无法用 GBK 编码表示的字符，");

  request.TradeCode = layout.TradeCode;
  request.Body = BuildBody(names, values);
  if (HeaderSize + request.Body.size() > MaxPacketData)
    return refuse("请求数据共 " + std::to_string(HeaderSize + request.Body.size()) +
                  " 字节，超过一个报文可容纳的 " + std::to_string(MaxPacketData) + " 字节，");
  request.Header = BuildHeader(*tradeCode, *subCode, *bankID, request.Body.size(),
                               static_cast<std::uint8_t>(names.size()), 1);
  if (layout.PatchHeader) layout.PatchHeader(request.Header);
  request.Header.resize(HeaderSize, ' ');
  return true;
}

TProxyTCPClient& TBankTransfer::GetClient() {
  const TSocksParam settings = Session.Net.SocksSettings();
  ApplySocksSettings(Session.SharedClient, &settings);
  if (!Session.SharedClient.Connected()) Session.SharedClient.SetTls(Session.Net.TlsSettings());
  return Session.SharedClient;
}

bool TBankTransfer::ConnectTo(const std::string& host, int port, int timeOut) {
  try {
    TProxyTCPClient& client = GetClient();
    client.SetHost(host);
    client.SetPort(port);
    // The connect is part of the request: it never outlasts the request's deadline.
    if (requestStart_) {
      const auto deadline = *requestStart_ + std::chrono::milliseconds(Paras.RequestTimeOut);
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
      const int cap = static_cast<int>(std::clamp<long long>(left, 1, std::numeric_limits<int>::max()));
      timeOut = timeOut > 0 ? std::min(timeOut, cap) : cap;
    }
    client.Connect(timeOut);
    return client.Connected();
  } catch (const std::exception& e) {
    if (Session.SharedClient.Aborted()) {
      // Cancelled while connecting: nothing of the request was written.
      cancelled_ = true;
      LastMsg = MovesMoney(tradeCode_) ? kNothingSent : kCancelled;
      LogEvent(LastMsg, 2);
      return false;
    }
    const std::string text = ValueText("hn0001");
    const std::string note = MovesMoney(tradeCode_) ? std::string(kNothingSent) : std::string();
    // Without a configured text the error's own says what failed. A refused TLS session
    // always names its reason: retrying does not mend a wrong pin or certificate.
    const auto* netError = dynamic_cast<const TNetError*>(&e);
    const bool tls = netError != nullptr && netError->Kind() == TNetError::TKind::Tls;
    LastMsg = Trim(text).empty() ? std::string(e.what()) + note
              : tls              ? text + e.what() + (note.empty() ? "" : " ") + note
                                 : text + note;
    LogEvent(text + e.what() + (note.empty() ? "" : " " + note), 2);
    return false;
  }
}

bool TBankTransfer::ConnectToServer() {
  const TLoginInfo& login = Session.LoginInfo;
  return ConnectTo(login.Host, login.Port, login.TimeOut);
}

bool TBankTransfer::EnsureConnected() {
  // A kept connection that the middleware closed (idle time-out, restart) or wrote to
  // unasked is closed here, with its event, and replaced before a byte is written.
  TProxyTCPClient& client = Session.SharedClient;
  if (client.Connected() && client.CheckIdle() == TIdleState::Quiet) return true;
  return ConnectToServer();
}

bool TBankTransfer::OpenConnection() { return EnsureConnected(); }

bool TBankTransfer::Execute() {
  ++executions_;
  answered_ = false;
  cancelled_ = false;
  LastMsg.clear();
  ReturnCode.clear();
  ReturnMsg.clear();
  outcome_ = TExecuteOutcome::Refused;  // until it is encoded
  replyIncomplete_ = false;
  outcomeUnknown_ = false;
  tradeCode_.clear();
  // The request's deadline runs from here: connect, write and the whole reply.
  requestStart_ = SteadyClock::now();
  struct TEndOfRequest {
    std::optional<SteadyClock::time_point>& Start;
    ~TEndOfRequest() { Start.reset(); }
  } endOfRequest{requestStart_};
  // The waits of this request are its own: a cancel of an earlier one is forgotten, and
  // the window that runs them names this request.
  Session.SharedClient.ClearAbort();
  struct TWaitScope {
    IBlockingRunner* Runner;
    TWaitScope(IBlockingRunner* runner, std::string_view caption) : Runner(runner) {
      if (Runner != nullptr) Runner->BeginRequest(caption);
    }
    ~TWaitScope() {
      if (Runner != nullptr) Runner->EndRequest();
    }
    TWaitScope(const TWaitScope&) = delete;
    TWaitScope& operator=(const TWaitScope&) = delete;
  } waitScope(Session.SharedClient.Runner(), Caption);
  try {
    TRequestLayout layout;
    if (!Describe(layout)) return RefuseUnsent();
    tradeCode_ = layout.TradeCode;
    TEncodedRequest request;
    if (!EncodeRequest(layout, request)) return false;
    outcome_ = TExecuteOutcome::NotSent;  // until SendRequest settles it
    // A failed connect has told its error; one that failed without an error has not.
    if (!OpenConnection() || !Session.SharedClient.Connected()) {
      if (!Trim(LastMsg).empty()) return false;
      LastMsg = ValueText("hn0001");
      return RefuseUnsent();
    }
    // A request that moves money is in the trader's journal before a byte of it is written.
    const TJournalTicket journal =
        Session.Journal.Begin({Paras.LogPath, Paras.CustTradeID, BankID, tradeCode_, Clock()}, layout.Fields);
    if (!journal.Problem.empty()) LogEvent(journal.Problem, 2);
    const bool done = SendRequest(std::move(request.Header), request.Body, request.TradeCode);
    NoteJournalOutcome(journal);
    answered_ = done || !ReturnCode.empty();
    return done;
  } catch (const std::exception& e) {
    // Everything after the write is handled inside SendRequest: this is before it.
    LastMsg = MovesMoney(tradeCode_) ? std::string(e.what()) + " " + std::string(kNothingSent)
                                     : std::string("请求未发送：") + e.what();
    try {
      LogEvent(LastMsg, 2);
    } catch (...) {
    }
    return false;
  }
}

void TBankTransfer::NoteJournalOutcome(const TJournalTicket& journal) {
  // After the write: nothing here may pass for a failure before it.
  try {
    const std::string problem = Session.Journal.Finish(journal, JournalStateOf(Outcome()), Clock());
    if (!problem.empty()) LogEvent(problem, 2);
  } catch (...) {
  }
}

bool TBankTransfer::RefuseUnsent() {
  if (Trim(LastMsg).empty()) LastMsg = "请求未发送。";
  if (MovesMoney(tradeCode_) && LastMsg.find(kNothingSent) == std::string::npos)
    LastMsg += " " + std::string(kNothingSent);
  LogEvent(LastMsg, 2);
  return false;
}

void TBankTransfer::SettleOutcome(bool done, bool written) {
  if (done)
    outcome_ = replyIncomplete_ ? TExecuteOutcome::DoneReplyIncomplete : TExecuteOutcome::Done;
  else if (outcomeUnknown_)
    outcome_ = TExecuteOutcome::Unknown;
  else if (written || !ReturnCode.empty())
    outcome_ = TExecuteOutcome::Failed;
  else
    outcome_ = TExecuteOutcome::NotSent;
}

std::string TBankTransfer::DeliveryNote() const {
  if (outcome_ == TExecuteOutcome::Unknown) return std::string(kOutcomeUnknown);
  if (answered_) return "请求已发出，中间件已应答，结果见日志页。";
  return std::string(kNothingSent);
}

bool TBankTransfer::SendRequest(std::string header, const std::string& body, std::string_view tradeCode) {
  // A sort order added by a grid goes, so the refilled record set is in arrival order.
  if (const std::string index = DataSet.IndexName(); !index.empty()) {
    DataSet.DeleteIndex(index);
    if (!DataSet.IndexName().empty()) DataSet.SetIndexName("");
  }

  header.resize(HeaderSize, ' ');
  std::string data = header + body;
  if (data.size() > MaxPacketData) {
    LastMsg = "请求数据共 " + std::to_string(data.size()) + " 字节，超过一个报文可容纳的 " +
              std::to_string(MaxPacketData) + " 字节，请求未发送。";
    outcome_ = TExecuteOutcome::Refused;
    LogEvent(LastMsg, 2);
    return false;
  }

  bool result = false;
  bool whole = false;       // the last packet of the reply arrived
  std::size_t written = 0;  // once a byte is out, the middleware may have the request
  TProxyTCPClient& client = Session.SharedClient;
  struct TOutcomeScope {
    TBankTransfer& Request;
    const bool& Done;
    const std::size_t& Written;
    ~TOutcomeScope() { Request.SettleOutcome(Done, Written > 0); }
  } outcomeScope{*this, result, written};

  // The bounds of this reply. The deadline covers the whole request; SendRequest called
  // alone starts it now.
  const auto deadline =
      requestStart_.value_or(SteadyClock::now()) + std::chrono::milliseconds(Paras.RequestTimeOut);
  const std::string deadlineText = "请求在 " + Seconds(Paras.RequestTimeOut) + "内没有完成";
  const auto maxBytes = static_cast<std::uint64_t>(Paras.MaxReplyBytes);
  const auto maxPackets = static_cast<std::uint64_t>(Paras.MaxReplyPackets);
  const auto maxRows = static_cast<std::uint64_t>(Paras.MaxReplyRows);
  std::uint64_t bytes = 0;
  struct TDeadlineScope {
    TProxyTCPClient& Client;
    ~TDeadlineScope() { Client.SetDeadline(std::nullopt); }
  } deadlineScope{client};

  // The reply is decoded aside: DataSet shows it only once its last packet has arrived and
  // every value of it decoded, and its successful packets are announced (Quiet false) only
  // then.
  TRecordSet reply;
  bool fieldsBuilt = false;   // this reply has replaced the fields of `reply`
  std::string decodeError;    // why a value of this reply could not be decoded
  std::size_t successes = 0;  // successful packets not yet announced
  const auto announceSuccesses = [&] {
    for (; successes > 0; --successes) {
      LastMsg = Caption + ValueText("hn0008");
      LogEvent(LastMsg, 0);
    }
  };
  // A whole reply that succeeded becomes DataSet: its rows, or none.
  const auto takeReply = [&] {
    if (decodeError.empty()) {
      try {
        if (fieldsBuilt)
          DataSet.TakeFrom(reply);
        else if (DataSet.Active())
          DataSet.EmptyDataSet();  // a success without records: the previous rows are not this reply's
      } catch (const TRecordSetError& e) {
        decodeError = e.what();  // the fields do not fit the filter or index of DataSet
      }
    }
    if (!decodeError.empty() && !MovesMoney(tradeCode)) {
      // DataSet keeps the previous reply, so a bound grid never shows a part as the whole.
      result = false;
      LastMsg = ValueText("hn0004") + " : " + decodeError;
      LogEvent(LastMsg, 1);
      return;
    }
    announceSuccesses();
    if (!decodeError.empty()) {
      // The money has moved: a failure now would invite a second transfer. No rows are
      // shown, none of an earlier reply either, which would pass for this one's.
      replyIncomplete_ = true;
      if (DataSet.Active()) DataSet.EmptyDataSet();
      LastMsg = Caption + std::string(kReplyNotShown) + decodeError + std::string(kDoNotRepeat);
      LogEvent(LastMsg, 2);
    }
  };
  // A reply that broke off after a packet had succeeded: its part is never shown as the
  // whole. A request that moves money stays done (the middleware said so) and says the
  // reply is incomplete; a query fails and DataSet keeps what it had.
  const auto replyBrokeOff = [&](const std::string& reason) {
    if (MovesMoney(tradeCode)) {
      // A success carries no return code of a failed reply.
      ReturnCode.clear();
      ReturnMsg.clear();
      announceSuccesses();
      replyIncomplete_ = true;
      if (DataSet.Active()) DataSet.EmptyDataSet();
      LastMsg = Caption + std::string(kReplyNotShown) + reason + std::string(kDoNotRepeat);
    } else {
      result = false;
      LastMsg =
          Caption + ValueText("hn0009") + std::string(kQueryBrokeOff) + reason + std::string(kPartNotShown);
    }
    LogEvent(LastMsg, 2);
  };
  const auto closeConnection = [&] {
    if (!client.Connected()) return;
    try {
      client.Disconnect();
    } catch (...) {
    }
  };

  try {
    client.SetReadTimeout(Paras.ReadTimeOut);
    client.SetDeadline(deadline, deadlineText);
    client.WriteAll(BuildPrefix(data.size()) + data, written);
    data.clear();

    bool answered = false;  // a packet other than a key packet arrived
    std::string brokeOff;   // why a reply that had succeeded did not arrive whole
    for (std::size_t packet = 0;; ++packet) {
      // Bytes arriving without a pause never wait, so the deadline is also checked here.
      if (SteadyClock::now() >= deadline) throw TReplyLimitError(deadlineText);
      if (packet >= maxPackets)
        throw TReplyLimitError("应答超过 " + std::to_string(maxPackets) + " 个数据包的上限");
      const std::string prefix = client.ReadExact(PrefixSize);
      const auto length = ParsePrefixLength(prefix);
      if (!length) throw TProtocolError("应答报文的长度前缀无效");
      bytes += PrefixSize + *length;
      if (bytes > maxBytes) throw TReplyLimitError("应答超过 " + std::to_string(maxBytes) + " 字节的上限");
      std::string packetData = client.ReadExact(*length);

      const TPacketMode mode = ParsePrefixMode(prefix);
      const bool keyPacket = mode == TPacketMode::KeyPlain || mode == TPacketMode::KeyScrambled;
      if (mode == TPacketMode::Scrambled || mode == TPacketMode::KeyScrambled)
        Scramble(packetData, Session.SessionKey);
      if (keyPacket && !packetData.empty()) Session.SessionKey = packetData;

      const std::size_t headerBytes = std::min(packetData.size(), HeaderSize);
      header.replace(0, headerBytes, packetData, 0, headerBytes);
      const std::string_view packetBody = packetData.size() > HeaderSize
                                              ? std::string_view(packetData).substr(HeaderSize)
                                              : std::string_view();

      // A key packet carries a key, not an answer: its data never becomes rows.
      if (!keyPacket) {
        answered = true;
        const auto fieldCount =
            static_cast<std::size_t>(static_cast<unsigned char>(header[HdrFieldCountOffset]));
        if (header.compare(HdrReturnCode.Offset, HdrReturnCode.Width, SuccessCode) != 0) {
          const std::vector<std::string> items = SplitBody(packetBody);
          ReturnCode = GbkToUtf8(GetReplyValue(items, fieldCount, 0));
          ReturnMsg = GbkToUtf8(GetReplyValue(items, fieldCount, 1));
          const std::string local = ReturnCodeText(ReturnCode);
          const std::string failure = ReturnCode + " : " + (Trim(local).empty() ? ReturnMsg : local);
          if (result) {
            // A request that moves money is done: the later error's text would read as its
            // failure and invite it again.
            brokeOff = MovesMoney(tradeCode) ? std::string("其后的数据包报告了错误")
                                             : "其后的数据包报告错误 " + failure;
          } else {
            LastMsg = failure;
            LogEvent(LastMsg, 0);
          }
          break;
        }
        // After a value that could not be decoded the rest of the reply is only read.
        if (!TrimControls(packetBody).empty() && decodeError.empty()) {
          // The first packet with a body rebuilds the fields, whatever its number, so a
          // leading empty packet never lets rows join the previous reply's.
          try {
            if (FillDataSet(reply, packetBody, fieldCount, !fieldsBuilt)) fieldsBuilt = true;
          } catch (const TReplyDecodeError& e) {
            decodeError = e.what();
          }
          if (reply.Active() && static_cast<std::uint64_t>(reply.RecordCount()) > maxRows)
            throw TReplyLimitError("应答超过 " + std::to_string(maxRows) + " 条记录的上限");
        }
        result = true;
        if (!Quiet) ++successes;
      }
      if (header[HdrMorePackets.Offset] == 'N') {
        if (!answered) throw TProtocolError("应答中只有密钥包，没有业务结果");
        whole = true;
        if (result) takeReply();
        break;
      }
    }
    if (!brokeOff.empty()) {
      // The rest of the reply may still be on its way: it must not reach the next request.
      closeConnection();
      replyBrokeOff(brokeOff);
    } else if (!Session.KeepConnection) {
      client.Disconnect();
    }
  } catch (const std::exception& e) {
    // What is left of a broken reply must not reach the next request, and what arrived of
    // it goes with the connection.
    closeConnection();
    reply.Close();
    if (whole) {
      // The reply was taken as it came; what failed after it (closing the connection)
      // changes nothing of it.
      try {
        LogEvent(Caption + ValueText("hn0009") + e.what(), 2);
      } catch (...) {
      }
      return result;
    }
    const bool cancelled = client.Aborted();
    cancelled_ = cancelled;
    if (cancelled && !MovesMoney(tradeCode) && !(ChangesPassword(tradeCode) && written > 0)) {
      // The user cancelled a request that moves no money: whatever arrived is dropped.
      result = false;
      LastMsg = kCancelled;
      try {
        LogEvent(LastMsg, 2);
      } catch (...) {
      }
      return result;
    }
    if (result) {
      try {
        replyBrokeOff(e.what());
      } catch (...) {
      }
      return result;
    }
    if (cancelled && written == 0) {
      LastMsg = kNothingSent;
      try {
        LogEvent(LastMsg, 2);
      } catch (...) {
      }
      return result;
    }
    const std::string text = Caption + ValueText("hn0009");
    std::string note;
    if (MovesMoney(tradeCode)) {
      outcomeUnknown_ = written > 0;
      note = outcomeUnknown_ ? std::string(kOutcomeUnknown) : std::string(kNothingSent);
    } else if (!result && ChangesPassword(tradeCode) && written > 0) {
      outcomeUnknown_ = true;
      note = kPasswordOutcomeUnknown;
    }
    LastMsg = text + note;
    try {
      LogEvent(text + e.what() + (note.empty() ? std::string() : " " + note), 2);
    } catch (...) {
    }
  }
  return result;
}

}  // namespace vantrel
