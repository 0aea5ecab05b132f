#pragma once

// The trader's journal of requests that move money: logs/<trader>.journal beside the
// .mlog files. An entry goes to the disk before its request is written, a state line for
// it once the outcome is known; lines are only ever appended, each flushed to the disk, so
// a crash leaves every complete line readable and a torn last line is skipped. It holds
// the time, trade code, bank, the account number masked to its last four digits, the
// amount in fen, the kind and the state: never a password, a key or a reply.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/clock.h"

namespace vantrel {

enum class TJournalState : std::uint8_t {
  Sent,       // written to the disk, the request about to go out (or a crash came first)
  Done,       // the middleware answered that it did it, or the details show it booked
  NotSent,    // nothing of the request was written
  Failed,     // the middleware answered with an error: nothing moved
  Unknown,    // written, but no whole reply came
  NotBooked,  // an unknown outcome that the details show was never booked
};

std::string_view JournalStateName(TJournalState state);  // "sent", "done", ...

struct TExecuteOutcome;
// The state an Execute's outcome leaves: done (also with an incomplete reply), not sent
// (also refused), failed, unknown.
TJournalState JournalStateOf(const TExecuteOutcome& outcome);

// Whether the middleware may have done it and nobody knows yet.
constexpr bool IsUnsettled(TJournalState state) {
  return state == TJournalState::Sent || state == TJournalState::Unknown;
}

struct TJournalEntry {
  int Id = 0;
  LocalDateTime Time;
  std::string TradeCode;
  std::string BankID;
  std::string Account;  // masked: MaskAccount
  std::int64_t Fen = 0;
  std::string Kind;  // "in", "out", "purchase", "settlement", "apply"
  TJournalState State = TJournalState::Sent;
  bool CheckedInDetails = false;  // its last state came from the transfer details
};

// Every character but the last four becomes '*': "6222020012345678" -> "************5678".
std::string MaskAccount(std::string_view account);

// What the trader reads for a kind: "入金", "出金", "购汇", "结汇", "入金申请".
std::string_view JournalKindText(std::string_view kind);

// "2027-01-03 19:12 入金 100.00".
std::string DescribeJournalEntry(const TJournalEntry& entry);

// logPath + the trader number (trimmed, made safe) + ".journal".
std::string JournalFileName(std::string_view logPath, std::string_view trader);

// The entries of a journal file with their last states, in the order they were written;
// incomplete or unreadable lines are skipped. Empty when there is no file.
std::vector<TJournalEntry> ReadJournal(const std::string& fileName);

// Where one request's entry stands, for the state line that follows it.
struct TJournalTicket {
  std::string FileName;  // empty: nothing journaled (no money moves, or it could not be written)
  int Id = 0;
  std::string Problem;  // why the entry could not be written, for the log; empty when it was
};

// The session's journal: writes the entries and their states, and remembers which unknown
// entries it has already told the trader about.
class TJournal {
 public:
  // What Begin needs of a request beside its body fields.
  struct TRequestFacts {
    std::string_view LogPath;
    std::string_view Trader;
    std::string_view BankID;
    std::string_view TradeCode;
    LocalDateTime Time;
  };
  // For a trade code that moves money: one entry, state sent, on the disk before this
  // returns. The account and the amount are the body fields CustBankAcctNo and
  // ChangeMoney; no other field is read. Nothing for another trade code.
  TJournalTicket Begin(const TRequestFacts& request,
                       const std::vector<std::pair<std::string, std::string>>& fields);
  // The state of the ticket's entry; the problem for the log when it could not be written.
  std::string Finish(const TJournalTicket& ticket, TJournalState state, const LocalDateTime& time);
  std::string Append(const std::string& fileName, int id, TJournalState state, const LocalDateTime& time,
                     bool checkedInDetails);

  // Whether the unknown entry was told before in this session; marks it told.
  bool TellOnce(const std::string& fileName, int id) { return told_.insert({fileName, id}).second; }

 private:
  std::set<std::pair<std::string, int>> told_;
};

}  // namespace vantrel
