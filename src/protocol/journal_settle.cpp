#include "protocol/journal_settle.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <set>

#include "common/money.h"
#include "common/paths.h"
#include "common/record_set.h"
#include "common/text.h"
#include "protocol/requests_funds.h"
#include "protocol/session.h"

namespace vantrel {
namespace {

// The clocks of the module and the middleware may differ by this much.
constexpr std::int64_t kClockSlackSeconds = 120;

constexpr std::string_view kSettledPrefix = "上次结果未知的划转已核实：";
constexpr std::string_view kUnsettledPrefix = "上次结果未知的划转暂时无法核实：";

// A details row's WaterState: booked, still in process at the bank, or neither.
enum class TRowState { Booked, Pending, Other };
TRowState RowState(std::string_view code) {
  const std::string_view trimmed = Trim(code);
  if (trimmed == "0") return TRowState::Booked;
  if (trimmed == "2" || trimmed == "3") return TRowState::Pending;
  return TRowState::Other;
}

std::int64_t Seconds(int year, int month, int day, int hour, int minute, int second) {
  using namespace std::chrono;
  const sys_days date{std::chrono::year(year) / std::chrono::month(static_cast<unsigned>(month)) /
                      std::chrono::day(static_cast<unsigned>(day))};
  return date.time_since_epoch().count() * 86400 + hour * 3600 + minute * 60 + second;
}

std::int64_t EntrySeconds(const LocalDateTime& t) {
  return Seconds(t.Year, t.Month, t.Day, t.Hour, t.Minute, t.Second);
}

// "20270103" and "191205" (separators tolerated) as seconds; nothing when unreadable.
std::optional<std::int64_t> RowSeconds(std::string_view date, std::string_view time) {
  std::string digits;
  for (const char c : std::string(date) + std::string(time))
    if (c >= '0' && c <= '9') digits += c;
  if (digits.size() != 14) return std::nullopt;
  const auto part = [&](std::size_t at, std::size_t length) { return std::stoi(digits.substr(at, length)); };
  return Seconds(part(0, 4), part(4, 2), part(6, 2), part(8, 2), part(10, 2), part(12, 2));
}

struct TRow {
  std::int64_t Time = 0;
  std::string BankID;   // empty when the answer has no such column
  std::string Account;  // masked, as the journal holds it
  std::string TradeType;
  std::int64_t Fen = 0;
  TRowState State = TRowState::Other;
};

std::vector<TRow> ReadRows(TRecordSet& details) {
  std::vector<TRow> rows;
  if (!details.Active()) return rows;
  const int date = details.FieldIndex("TradeDate"), time = details.FieldIndex("TradeTime");
  const int bank = details.FieldIndex("BankID"), account = details.FieldIndex("CustBankAcctNo");
  const int type = details.FieldIndex("TradeType"), money = details.FieldIndex("ChangeMoney");
  const int state = details.FieldIndex("WaterState");
  if (date < 0 || time < 0 || account < 0 || type < 0 || money < 0 || state < 0) return rows;
  for (int r = 0; r < details.RecordCount(); ++r) {
    const auto at = RowSeconds(details.CellText(r, date), details.CellText(r, time));
    const auto fen = DecimalToWhole(details.CellText(r, money));
    if (!at || !fen) continue;
    rows.push_back({*at, bank < 0 ? std::string() : std::string(Trim(details.CellText(r, bank))),
                    MaskAccount(details.CellText(r, account)), std::string(Trim(details.CellText(r, type))),
                    *fen, RowState(details.CellText(r, state))});
  }
  return rows;
}

// The details' TradeType of an entry that the transfer details can show.
std::optional<std::string_view> DetailsTradeType(const TJournalEntry& entry) {
  if (entry.Kind == "in") return "1";
  if (entry.Kind == "out") return "0";
  return std::nullopt;
}

// Whether the middleware may have moved money for it, so it may own a row.
bool MayOwnRow(TJournalState state) { return state == TJournalState::Done || IsUnsettled(state); }

}  // namespace

std::string TJournalSettlement::Text() const {
  std::string text;
  for (const std::string& line : Lines) {
    if (!text.empty()) text += "\r\n";
    text += line;
  }
  return text;
}

std::vector<std::size_t> MatchJournalEntries(std::vector<TJournalEntry>& entries, std::string_view bankId,
                                             TRecordSet& details) {
  const std::vector<TRow> rows = ReadRows(details);
  std::set<std::size_t> taken;
  std::vector<std::size_t> settled;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    TJournalEntry& entry = entries[i];
    const auto tradeType = DetailsTradeType(entry);
    if (!tradeType || Trim(entry.BankID) != Trim(bankId) || !MayOwnRow(entry.State)) continue;
    const std::int64_t from = EntrySeconds(entry.Time) - kClockSlackSeconds;
    std::optional<std::size_t> best;
    for (std::size_t r = 0; r < rows.size(); ++r) {
      const TRow& row = rows[r];
      if (taken.contains(r) || row.State == TRowState::Other || row.Time < from) continue;
      if (!row.BankID.empty() && row.BankID != Trim(entry.BankID)) continue;
      if (row.Account != entry.Account || row.TradeType != *tradeType || row.Fen != entry.Fen) continue;
      if (!best || row.Time < rows[*best].Time) best = r;
    }
    if (best) taken.insert(*best);
    if (!IsUnsettled(entry.State)) continue;
    // A row still in process at the bank settles nothing yet.
    if (best && rows[*best].State == TRowState::Pending) continue;
    entry.State = best ? TJournalState::Done : TJournalState::NotBooked;
    entry.CheckedInDetails = true;
    settled.push_back(i);
  }
  return settled;
}

TJournalSettlement SettleJournal(TSession& session, std::string_view trader, ITransferSink* notify) {
  TJournalSettlement settlement;
  const std::string fileName = JournalFileName(LogPath(), trader);
  std::vector<TJournalEntry> entries = ReadJournal(fileName);
  std::set<std::string> banks;
  for (const TJournalEntry& entry : entries)
    if (IsUnsettled(entry.State) && DetailsTradeType(entry)) banks.insert(std::string(Trim(entry.BankID)));
  if (banks.empty() && entries.empty()) return settlement;

  std::set<std::size_t> settled;
  for (const std::string& bank : banks) {
    // A request of its own, so no page's grid shows this look-up; the request bound to the
    // connection events before it hears them again after it.
    TBankTransfer* const bound = session.BoundRequest();
    {
      TQueryTransferMore query(session);
      query.NotifyWnd = notify;
      query.Paras.CustTradeID = std::string(Trim(trader));
      query.BankID = bank;
      query.CustTradeID = std::string(Trim(trader));
      // Every account of the bank, in the currency the funds form transfers (MoneyType's
      // default "0", as the details page sends it).
      query.CustBankAcctNo.clear();
      query.DecodeMode = 0;  // dates, times and fen as the middleware sends them
      if (query.Execute() && query.Outcome().Kind == TExecuteOutcome::Done)
        for (const std::size_t i : MatchJournalEntries(entries, bank, query.DataSet)) settled.insert(i);
    }
    session.BindConnectionEvents(bound);
  }

  const LocalDateTime now = NowLocal();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const TJournalEntry& entry = entries[i];
    const std::string what = DescribeJournalEntry(entry);
    if (settled.contains(i)) {
      const bool done = entry.State == TJournalState::Done;
      const std::string problem = session.Journal.Append(fileName, entry.Id, entry.State, now, true);
      settlement.Lines.push_back(std::string(kSettledPrefix) + what +
                                 (done ? " 已成功" : " 未办理，资金没有变动"));
      if (!problem.empty()) settlement.Lines.push_back(problem);
    } else if (IsUnsettled(entry.State) && session.Journal.TellOnce(fileName, entry.Id)) {
      settlement.Lines.push_back(std::string(kUnsettledPrefix) + what +
                                 " 结果仍未知，请查询明细核实，勿重复提交");
    }
  }
  return settlement;
}

}  // namespace vantrel
