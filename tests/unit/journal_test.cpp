// The journal of requests that move money on its own: the masking of account numbers,
// the lines on the disk (a torn last line skipped and never joined to the next one, no
// field but the account and the amount read from a body), and the matching of unsettled
// entries against the rows of the transfer details.

#include "protocol/journal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/file_system.h"
#include "common/record_set.h"
#include "protocol/journal_settle.h"
#include "test_support.h"

namespace vantrel {
namespace {

// Blanks around the number are dropped before masking, so the padded and the plain 16 digits both
// give twelve stars and "5678". The stars count characters, not bytes: "账户6222" gives two, though
// each Chinese character takes three bytes in UTF-8. Four characters or fewer come back unmasked.
TEST(Journal, MaskAccountKeepsOnlyTheLastFourCharacters) {
  const struct {
    std::string Account, Masked;
  } cases[] = {
      {"6222020012345678", "************5678"},
      {" 6222020012345678 ", "************5678"},
      {"12345", "*2345"},
      {"1234", "1234"},
      {"", ""},
      {"账户6222", "**6222"},
  };
  for (const auto& c : cases) EXPECT_EQ(MaskAccount(c.Account), c.Masked) << c.Account;
}

// Fixed, so that the lines written to the journal can be compared byte for byte.
const LocalDateTime At{2027, 1, 3, 19, 12, 5};

// Memo repeats the digits of CustMoneyPwd, so a password copied into the journal through either
// field would show. ChangeMoney is in fen: 10000 is 100.00.
std::vector<std::pair<std::string, std::string>> TransferBody() {
  return {{"CustBankAcctNo", "6222020012345678"},
          {"CustTradeID", "A001"},
          {"CustBankPass", "654321"},
          {"CustMoneyPwd", "123456"},
          {"ChangeMoney", "10000"},
          {"Memo", "123456"}};
}

TEST(Journal, AnEntryHoldsTheMaskedAccountAndTheAmountAndNothingElseOfTheBody) {
  TempDir dir;
  TJournal journal;
  // The blanks around the trader's name must not reach the file name, which is checked next.
  const TJournalTicket ticket = journal.Begin({dir.Path(), " A001 ", "002", "90004", At}, TransferBody());
  ASSERT_TRUE(ticket.Problem.empty()) << ticket.Problem;
  EXPECT_EQ(ticket.FileName, dir.Path() + "A001.journal");
  const std::string bytes = ReadWholeFile(ticket.FileName).value_or("");
  // Compares the whole file, so any further field taken from the body fails here. The fields are
  // separated by tabs: the id, the time, the trade code, the bank, the masked account, the fen,
  // the direction and the first state, "sent".
  EXPECT_EQ(bytes, "E\t1\t2027-01-03 19:12:05\t90004\t002\t************5678\t10000\tin\tsent\r\n");
  EXPECT_TRUE(journal.Finish(ticket, TJournalState::Unknown, At).empty());

  // The entry and its later state are read back as one entry carrying the last state, not as two.
  const std::vector<TJournalEntry> entries = ReadJournal(ticket.FileName);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].State, TJournalState::Unknown);
  EXPECT_EQ(DescribeJournalEntry(entries[0]), "2027-01-03 19:12 入金 100.00");

  // A query moves no money: no entry.
  const TJournalTicket query = journal.Begin({dir.Path(), "A001", "002", "90002", At}, TransferBody());
  // An empty FileName says that nothing was written; the count below confirms that the file did
  // not grow.
  EXPECT_TRUE(query.FileName.empty());
  EXPECT_EQ(ReadJournal(ticket.FileName).size(), 1u);
}

TEST(Journal, ATornLastLineIsSkippedAndTheNextEntryStaysWhole) {
  TempDir dir;
  TJournal journal;
  const TJournalTicket first = journal.Begin({dir.Path(), "A001", "002", "90005", At}, TransferBody());
  // The crash came while the state line was written.
  ASSERT_TRUE(AppendToFile(first.FileName, "S\t1\t2027-01-03 19:1"));
  std::vector<TJournalEntry> entries = ReadJournal(first.FileName);
  ASSERT_EQ(entries.size(), 1u);
  // The torn state line has no state to apply, so the entry keeps the one it was begun with.
  EXPECT_EQ(entries[0].State, TJournalState::Sent);
  EXPECT_EQ(entries[0].Kind, "out");

  const TJournalTicket second = journal.Begin({dir.Path(), "A001", "002", "90004", At}, TransferBody());
  // Ids go on from what the file already holds: the torn line neither uses up a number nor
  // restarts the count.
  EXPECT_EQ(second.Id, 2);
  EXPECT_TRUE(journal.Finish(second, TJournalState::Done, At).empty());
  entries = ReadJournal(first.FileName);
  // Had the new entry been appended straight after the torn text, both would form one unreadable
  // line and only the first entry would be found.
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].State, TJournalState::Sent);
  EXPECT_EQ(entries[1].State, TJournalState::Done);
  EXPECT_EQ(entries[1].Kind, "in");
}

TEST(Journal, AJournalThatCannotBeWrittenSaysSo) {
  TempDir dir;
  TJournal journal;
  // The logs folder is missing.
  const TJournalTicket ticket =
      journal.Begin({dir.Path() + "missing" + PathDelimiter, "A001", "002", "90004", At}, TransferBody());
  // A query gives an empty FileName too, so the failure has to be told by the text in Problem.
  EXPECT_TRUE(ticket.FileName.empty());
  EXPECT_NE(ticket.Problem.find("无法写入划转记录文件"), std::string::npos) << ticket.Problem;
}

// --- matching against the transfer details --------------------------------------------------

struct TEntryRow {
  std::string Time;  // "hh:mm:ss" on 2027-01-03
  std::string Kind;
  std::int64_t Fen;
  TJournalState State;
};
// Columns as text. TradeType "1" is the direction that pairs with an entry of kind "in".
// WaterState "0" is a booked row, "1" a failed one and "2" one still in process, which leaves the
// entry Unknown.
struct TDetailsRow {
  std::string Date, Time, Account, TradeType, Fen, WaterState;
};
// Expected holds one state for each entry, in the same order, including entries that matching must
// leave alone.
struct TMatchCase {
  std::string Name;
  std::vector<TEntryRow> Entries;
  std::vector<TDetailsRow> Rows;
  std::vector<TJournalState> Expected;
};

constexpr auto Sent = TJournalState::Sent;
constexpr auto Unknown = TJournalState::Unknown;
constexpr auto Done = TJournalState::Done;
constexpr auto NotBooked = TJournalState::NotBooked;
const std::string Acct = "6222020012345678";

// A row may be somewhat earlier than its entry, as the clocks differ: against 19:12:05, 191105 is
// 60 seconds early and matches, 191004 is 121 seconds early and does not. A row settles one entry
// only, and an entry already Done claims its row first, so a later twin without a row of its own
// becomes NotBooked.
TEST(Journal, UnsettledEntriesTakeTheRowsOfTheDetailsOnceEach) {
  // Without a matching row a transfer becomes NotBooked, even when there are no rows at all, so an
  // empty data set must mean that the details were really read and held nothing. A purchase stays
  // Unknown, since these details cannot prove it either way.
  const std::vector<TMatchCase> cases = {
      {"booked",
       {{"19:12:05", "in", 10000, Unknown}},
       {{"20270103", "191206", Acct, "1", "10000", "0"}},
       {Done}},
      {"crash left it sent",
       {{"19:12:05", "in", 10000, Sent}},
       {{"20270103", "191206", Acct, "1", "10000", "0"}},
       {Done}},
      {"clock behind by a minute",
       {{"19:12:05", "in", 10000, Unknown}},
       {{"20270103", "191105", Acct, "1", "10000", "0"}},
       {Done}},
      {"row older than two minutes",
       {{"19:12:05", "in", 10000, Unknown}},
       {{"20270103", "191004", Acct, "1", "10000", "0"}},
       {NotBooked}},
      {"row of the day before",
       {{"19:12:05", "in", 10000, Unknown}},
       {{"20270102", "191206", Acct, "1", "10000", "0"}},
       {NotBooked}},
      {"other direction",
       {{"19:12:05", "in", 10000, Unknown}},
       {{"20270103", "191206", Acct, "0", "10000", "0"}},
       {NotBooked}},
      {"other amount",
       {{"19:12:05", "out", 10000, Unknown}},
       {{"20270103", "191206", Acct, "0", "10001", "0"}},
       {NotBooked}},
      {"other account",
       {{"19:12:05", "in", 10000, Unknown}},
       {{"20270103", "191206", "6222020012345679", "1", "10000", "0"}},
       {NotBooked}},
      {"failed row",
       {{"19:12:05", "in", 10000, Unknown}},
       {{"20270103", "191206", Acct, "1", "10000", "1"}},
       {NotBooked}},
      {"still in process",
       {{"19:12:05", "in", 10000, Unknown}},
       {{"20270103", "191206", Acct, "1", "10000", "2"}},
       {Unknown}},
      {"no rows", {{"19:12:05", "in", 10000, Unknown}}, {}, {NotBooked}},
      {"exchange is not in the transfer details",
       {{"19:12:05", "purchase", 10000, Unknown}},
       {{"20270103", "191206", Acct, "1", "10000", "0"}},
       {Unknown}},
      {"two identical, one row",
       {{"19:12:05", "in", 10000, Unknown}, {"19:12:30", "in", 10000, Unknown}},
       {{"20270103", "191206", Acct, "1", "10000", "0"}},
       {Done, NotBooked}},
      {"two identical, two rows",
       {{"19:12:05", "in", 10000, Unknown}, {"19:12:30", "in", 10000, Unknown}},
       {{"20270103", "191231", Acct, "1", "10000", "0"}, {"20270103", "191206", Acct, "1", "10000", "0"}},
       {Done, Done}},
      {"a done entry's row is not taken again",
       {{"19:11:00", "in", 10000, Done}, {"19:12:05", "in", 10000, Unknown}},
       {{"20270103", "191101", Acct, "1", "10000", "0"}},
       {Done, NotBooked}},
      {"an entry not sent owns no row",
       {{"19:11:00", "in", 10000, TJournalState::NotSent}, {"19:12:05", "in", 10000, Unknown}},
       {{"20270103", "191206", Acct, "1", "10000", "0"}},
       {TJournalState::NotSent, Done}},
  };
  for (const TMatchCase& c : cases) {
    std::vector<TJournalEntry> entries;
    for (const TEntryRow& given : c.Entries) {
      TJournalEntry entry;
      entry.Id = static_cast<int>(entries.size()) + 1;
      // Cuts "hh:mm:ss" at fixed places, so the hour needs its leading zero: "19:12:05" gives 19,
      // 12 and 5.
      entry.Time = {2027,
                    1,
                    3,
                    std::stoi(given.Time.substr(0, 2)),
                    std::stoi(given.Time.substr(3, 2)),
                    std::stoi(given.Time.substr(6, 2))};
      entry.BankID = "002";
      // Entries carry only the masked number while the rows carry the full one, so the two can be
      // compared only by what masking leaves; the "other account" row differs in its last digit
      // for that reason.
      entry.Account = MaskAccount(Acct);
      entry.Fen = given.Fen;
      entry.Kind = given.Kind;
      entry.State = given.State;
      entries.push_back(entry);
    }
    // The details reply's columns, as the middleware sends them (fen, yyyymmdd, hhmmss).
    TRecordSet details;
    // The order must be that of the values below, which are handed over by position.
    for (const char* name : {"TradeDate", "TradeTime", "CompWaterID", "BankID", "CustBankAcctNo", "TradeType",
                             "ChangeMoney", "WaterState"})
      details.AddFieldDef(name, TFieldType::String, 40);
    details.CreateDataSet();
    for (const TDetailsRow& row : c.Rows) {
      // Every row has the same CompWaterID, yet two rows still settle two entries: rows are told
      // apart as rows, not by this number.
      const std::string_view values[] = {row.Date,    row.Time,      "W1",    "002",
                                         row.Account, row.TradeType, row.Fen, row.WaterState};
      details.AppendRecord(values);
    }
    // Changes the states in place; the entries keep their order, which the comparison by index
    // relies on.
    MatchJournalEntries(entries, "002", details);
    // Stops before the loop could index past the end of Expected.
    ASSERT_EQ(entries.size(), c.Expected.size()) << c.Name;
    for (std::size_t i = 0; i < entries.size(); ++i)
      EXPECT_EQ(JournalStateName(entries[i].State), JournalStateName(c.Expected[i]))
          << c.Name << ", entry " << i;
  }
}

}  // namespace
}  // namespace vantrel
