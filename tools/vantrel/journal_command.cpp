// The session's `journal` command: the trader's journal of requests that move money as
// rows, and the settling of its unknown outcomes that follows a login.

#include <string>

#include "cli.h"
#include "common/clock.h"
#include "common/paths.h"
#include "common/record_set.h"
#include "common/text.h"
#include "protocol/journal.h"
#include "protocol/journal_settle.h"

namespace vantrel::cli {

void FillJournalRows(std::string_view trader, TRecordSet& rows) {
  static constexpr std::string_view kFields[] = {"Id",  "Time", "TradeCode", "BankID", "Account",
                                                 "Fen", "Kind", "State",     "Checked"};
  if (rows.Active()) rows.Close();
  rows.ClearFieldDefs();
  for (const std::string_view name : kFields) rows.AddFieldDef(name, TFieldType::String, 40);
  rows.CreateDataSet();
  for (const TJournalEntry& entry : ReadJournal(JournalFileName(LogPath(), trader))) {
    const std::string values[] = {std::to_string(entry.Id),
                                  FormatDateDashed(entry.Time) + " " + FormatTimeColons(entry.Time),
                                  entry.TradeCode,
                                  entry.BankID,
                                  entry.Account,
                                  std::to_string(entry.Fen),
                                  entry.Kind,
                                  std::string(JournalStateName(entry.State)),
                                  entry.CheckedInDetails ? "details" : ""};
    std::string_view views[std::size(values)];
    for (std::size_t i = 0; i < std::size(values); ++i) views[i] = values[i];
    rows.AppendRecord(views);
  }
}

std::string SettleAfterLogin(TSession& session, std::string_view trader, ITransferSink* log) {
  return SettleJournal(session, Trim(trader), log).Text();
}

}  // namespace vantrel::cli
