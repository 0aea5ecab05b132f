#pragma once

// Settling the journal's unknown outcomes: each entry still unknown (or left "sent" by a
// crash) is looked up in the transfer details. A booked row of the same bank, account,
// direction and amount, at or after the entry's time less two minutes and not taken by
// another entry, settles it done; none in a whole answer settles it not booked. What
// cannot be looked up (a failed query, a row still in process, an exchange or a deposit
// application) stays unknown.

#include <string>
#include <string_view>
#include <vector>

#include "protocol/journal.h"

namespace vantrel {

class TSession;
class TRecordSet;
class ITransferSink;

struct TJournalSettlement {
  // One line per entry to tell: each one settled now, and each one still unknown that
  // this session has not told yet.
  std::vector<std::string> Lines;
  // The lines as one message box text; empty when there is nothing to tell.
  std::string Text() const;
};

// Looks the trader's unsettled entries up through TQueryTransferMore on `session` (its
// log blocks to `notify` when given) and appends their new states to the journal.
TJournalSettlement SettleJournal(TSession& session, std::string_view trader, ITransferSink* notify);

// The matching alone: `entries` in journal order, `details` one bank's whole answer (raw
// values: yyyymmdd, hhmmss, fen). Sets the state of every unsettled entry of `bankId`
// that the rows settle, and returns their indexes. Rows taken by entries before one, of
// any state, are not taken again.
std::vector<std::size_t> MatchJournalEntries(std::vector<TJournalEntry>& entries, std::string_view bankId,
                                             TRecordSet& details);

}  // namespace vantrel
