#include "protocol/journal.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <map>

#include "common/file_lock.h"
#include "common/file_system.h"
#include "common/money.h"
#include "common/text.h"
#include "common/utf8.h"
#include "protocol/bank_transfer.h"
#include "protocol/request_descriptor.h"

namespace vantrel {
namespace {

// The kind of each trade that moves money, by its request and selector.
struct TKindRow {
  const TRequestDescriptor* Request;
  std::size_t Selector;
  std::string_view Kind;
  std::string_view Text;
};
constexpr std::array<TKindRow, 5> kKinds{{
    {&requests::Vantrel, requests::TransferIn, "in", "入金"},
    {&requests::Vantrel, requests::TransferOut, "out", "出金"},
    {&requests::BuyBalanceRate, requests::Purchase, "purchase", "购汇"},
    {&requests::BuyBalanceRate, requests::Settlement, "settlement", "结汇"},
    {&requests::InMoneyApply, 0, "apply", "入金申请"},
}};

constexpr std::array<std::string_view, 6> kStateNames{"sent",   "done",    "notsent",
                                                      "failed", "unknown", "notbooked"};

// A line holds tab-separated fields and ends with CR LF; "E" starts an entry, "S" a state.
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kCheckedInDetails = "details";
constexpr std::string_view kFromReply = "reply";

std::string_view KindOf(std::string_view tradeCode) {
  for (const TKindRow& row : kKinds)
    if (row.Request->TradeCode(row.Selector) == tradeCode) return row.Kind;
  return "other";
}

// A value that cannot break the line apart.
std::string FieldText(std::string_view value) {
  std::string out(Trim(value));
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '_';
  return out;
}

std::string TimeText(const LocalDateTime& t) { return FormatDateDashed(t) + " " + FormatTimeColons(t); }

bool ParseNumber(std::string_view text, auto& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

// "2027-01-03 19:12:05".
std::optional<LocalDateTime> ParseTime(std::string_view text) {
  if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' ||
      text[16] != ':')
    return std::nullopt;
  LocalDateTime t;
  if (!ParseNumber(text.substr(0, 4), t.Year) || !ParseNumber(text.substr(5, 2), t.Month) ||
      !ParseNumber(text.substr(8, 2), t.Day) || !ParseNumber(text.substr(11, 2), t.Hour) ||
      !ParseNumber(text.substr(14, 2), t.Minute) || !ParseNumber(text.substr(17, 2), t.Second))
    return std::nullopt;
  return t;
}

std::optional<TJournalState> ParseState(std::string_view name) {
  for (std::size_t i = 0; i < kStateNames.size(); ++i)
    if (kStateNames[i] == name) return static_cast<TJournalState>(i);
  return std::nullopt;
}

std::vector<std::string_view> SplitTabs(std::string_view line) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const std::size_t tab = line.find('\t', start);
    parts.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
    if (tab == std::string_view::npos) return parts;
    start = tab + 1;
  }
}

std::string BodyValue(const std::vector<std::pair<std::string, std::string>>& fields, std::string_view name) {
  for (const auto& [field, value] : fields)
    if (EqualsNoCase(field, name)) return value;
  return {};
}

// The entries of a journal's bytes with their last states.
std::vector<TJournalEntry> ParseJournal(std::string_view bytes) {
  std::vector<TJournalEntry> entries;
  std::map<int, std::size_t> byId;
  std::string_view rest = bytes;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    // A line without its end is torn: the crash came while it was written.
    if (end == std::string_view::npos) break;
    std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::string text = GbkToUtf8(line);
    const std::vector<std::string_view> parts = SplitTabs(text);
    int id = 0;
    if (parts.size() < 2 || !ParseNumber(parts[1], id) || id <= 0) continue;
    if (parts[0] == "E" && parts.size() == 9) {
      TJournalEntry entry;
      entry.Id = id;
      const auto time = ParseTime(parts[2]);
      const auto state = ParseState(parts[8]);
      if (!time || !state || !ParseNumber(parts[6], entry.Fen) || byId.contains(id)) continue;
      entry.Time = *time;
      entry.TradeCode = parts[3];
      entry.BankID = parts[4];
      entry.Account = parts[5];
      entry.Kind = parts[7];
      entry.State = *state;
      byId[id] = entries.size();
      entries.push_back(std::move(entry));
    } else if (parts[0] == "S" && parts.size() == 5) {
      const auto found = byId.find(id);
      const auto state = ParseState(parts[3]);
      if (found == byId.end() || !state || !ParseTime(parts[2])) continue;
      entries[found->second].State = *state;
      entries[found->second].CheckedInDetails = parts[4] == kCheckedInDetails;
    }
  }
  return entries;
}

// Appends one line, flushed to the disk; a torn line left by a crash is ended first, so it
// stays one unreadable line and never swallows this one. The next free entry number too.
bool AppendLine(const std::string& fileName, std::string_view line, int* nextId) {
  // Two programs of one trader (the library and the command-line client) never take one number.
  const TFileEditLock lock(fileName);
  const std::optional<std::string> before = ReadWholeFile(fileName);
  std::string bytes;
  if (before && !before->empty() && before->back() != '\n') bytes += kLineEnd;
  if (nextId != nullptr) {
    int last = 0;
    for (const TJournalEntry& entry : ParseJournal(before.value_or(""))) last = std::max(last, entry.Id);
    *nextId = last + 1;
    bytes += "E\t" + std::to_string(*nextId) + "\t";
  }
  bytes += Utf8ToGbkEscaped(line);
  bytes += kLineEnd;
  return AppendToFileDurably(fileName, bytes);
}

}  // namespace

std::string_view JournalStateName(TJournalState state) {
  return kStateNames[static_cast<std::size_t>(state)];
}

TJournalState JournalStateOf(const TExecuteOutcome& outcome) {
  switch (outcome.Kind) {
    case TExecuteOutcome::Done:
    case TExecuteOutcome::DoneReplyIncomplete:
      return TJournalState::Done;
    case TExecuteOutcome::Failed:
      return TJournalState::Failed;
    case TExecuteOutcome::Unknown:
      return TJournalState::Unknown;
    default:
      return TJournalState::NotSent;
  }
}

std::string MaskAccount(std::string_view account) {
  const std::string_view trimmed = Trim(account);
  // Counted in characters, so a multi-byte character is masked as one.
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < trimmed.size(); i += utf8::Next(trimmed, i).Length) starts.push_back(i);
  if (starts.size() <= 4) return std::string(trimmed);
  const std::size_t kept = starts[starts.size() - 4];
  return std::string(starts.size() - 4, '*') + std::string(trimmed.substr(kept));
}

std::string_view JournalKindText(std::string_view kind) {
  for (const TKindRow& row : kKinds)
    if (row.Kind == kind) return row.Text;
  return kind;
}

std::string DescribeJournalEntry(const TJournalEntry& entry) {
  return FormatDateDashed(entry.Time) + " " + TimeText(entry.Time).substr(11, 5) + " " +
         std::string(JournalKindText(entry.Kind)) + " " + FenToYuan(entry.Fen);
}

std::string JournalFileName(std::string_view logPath, std::string_view trader) {
  return std::string(logPath) + SafeFileNamePart(Trim(trader)) + ".journal";
}

std::vector<TJournalEntry> ReadJournal(const std::string& fileName) {
  const std::optional<std::string> bytes = ReadWholeFile(fileName);
  return bytes ? ParseJournal(*bytes) : std::vector<TJournalEntry>();
}

TJournalTicket TJournal::Begin(const TRequestFacts& request,
                               const std::vector<std::pair<std::string, std::string>>& fields) {
  TJournalTicket ticket;
  if (!MovesMoney(request.TradeCode)) return ticket;
  const std::string fileName = JournalFileName(request.LogPath, request.Trader);
  const std::string fen = FieldText(BodyValue(fields, "ChangeMoney"));
  const std::string line =
      TimeText(request.Time) + "\t" + FieldText(request.TradeCode) + "\t" + FieldText(request.BankID) + "\t" +
      FieldText(MaskAccount(BodyValue(fields, "CustBankAcctNo"))) + "\t" +
      (fen.empty() ? std::string("0") : fen) + "\t" + std::string(KindOf(request.TradeCode)) + "\t" +
      std::string(JournalStateName(TJournalState::Sent));
  int id = 0;
  try {
    if (AppendLine(fileName, line, &id)) {
      ticket.FileName = fileName;
      ticket.Id = id;
      return ticket;
    }
  } catch (const std::exception&) {
    // Told below like a refused write.
  }
  ticket.Problem = "无法写入划转记录文件 " + fileName + "，本笔业务的结果在下次登录时不能自动核实。";
  return ticket;
}

std::string TJournal::Finish(const TJournalTicket& ticket, TJournalState state, const LocalDateTime& time) {
  if (ticket.FileName.empty()) return {};
  return Append(ticket.FileName, ticket.Id, state, time, false);
}

std::string TJournal::Append(const std::string& fileName, int id, TJournalState state,
                             const LocalDateTime& time, bool checkedInDetails) {
  const std::string line = "S\t" + std::to_string(id) + "\t" + TimeText(time) + "\t" +
                           std::string(JournalStateName(state)) + "\t" +
                           std::string(checkedInDetails ? kCheckedInDetails : kFromReply);
  try {
    if (AppendLine(fileName, line, nullptr)) return {};
  } catch (const std::exception&) {
  }
  return "无法写入划转记录文件 " + fileName + "，本笔业务的结果没有记入其中。";
}

}  // namespace vantrel
