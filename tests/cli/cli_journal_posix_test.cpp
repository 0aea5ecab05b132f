// The journal through the built vantrel against the built vantrel-middleware: a transfer
// in whose connection the middleware closes after booking it (--fault close) or before
// (--fault drop) stays unknown in logs/A001.journal; the next session's login settles it
// from the transfer details, says so once, and the market funds show the money moved at
// most once. A vantrel killed while it waits for the reply leaves the entry "sent", and
// the next login settles that one too.

#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "cli_process_support.h"

namespace vantrel {
namespace {

const std::string LoginLine = "login A001 123456\n";
const std::string TransferLine =
    "request TVantrel CustTradeID=A001 CustMoneyPwd=123456 CustBankAcctNo=6222020012345678 BankID=002 "
    "Direction=1 ChangeMoney=10000\n";
const std::string FundsLine = "request TQueryMarketMoney CustTradeID=A001 CustMoneyPwd=123456\n";
constexpr std::string_view OutcomeUnknown = "本笔业务的结果未知";

struct TCutCase {
  std::string Name;
  std::vector<std::string> SimOptions;
  std::string SettledState;  // the journal's state after the next login
  std::string Told;          // the end of the login's line about it
  std::string Funds;         // the market funds after both sessions
};

void PrintTo(const TCutCase& c, std::ostream* os) { *os << c.Name; }

class CliJournal : public CliProcessTest, public testing::WithParamInterface<TCutCase> {};

TEST_P(CliJournal, ACutTransferStaysUnknownAndTheNextLoginSettlesItFromTheDetails) {
  const TCutCase& c = GetParam();
  StartSimulator(c.SimOptions);
  ASSERT_NE(port_, 0) << simulator_->Log();

  const TProcessRun first = Session(LoginLine + TransferLine + "journal\n");
  const auto cut = JsonLines(first.Out);
  ASSERT_EQ(cut.size(), 3u) << first.Out << first.Err;
  EXPECT_FALSE(cut[1]["ok"].Bool);
  EXPECT_NE(cut[1]["lastMsg"].String.find(OutcomeUnknown), std::string::npos) << cut[1]["lastMsg"].String;
  ASSERT_EQ(cut[2]["rows"].Items.size(), 1u) << first.Out;
  EXPECT_EQ(Cell(cut[2], 0, "State"), "unknown");
  EXPECT_EQ(Cell(cut[2], 0, "TradeCode"), "90004");
  EXPECT_EQ(Cell(cut[2], 0, "BankID"), "002");
  EXPECT_EQ(Cell(cut[2], 0, "Account"), "************5678");
  EXPECT_EQ(Cell(cut[2], 0, "Fen"), "10000");
  EXPECT_EQ(Cell(cut[2], 0, "Kind"), "in");

  // A new process: only the journal on the disk carries the entry over.
  const TProcessRun second = Session(LoginLine + "journal\n" + LoginLine + FundsLine);
  const auto settled = JsonLines(second.Out);
  ASSERT_EQ(settled.size(), 4u) << second.Out << second.Err;
  const std::string told = settled[0]["lastMsg"].String;
  EXPECT_TRUE(settled[0]["ok"].Bool) << second.Out;
  EXPECT_NE(told.find("上次结果未知的划转已核实："), std::string::npos) << told;
  EXPECT_NE(told.find(" 入金 100.00 " + c.Told), std::string::npos) << told;
  EXPECT_EQ(Cell(settled[1], 0, "State"), c.SettledState);
  EXPECT_EQ(Cell(settled[1], 0, "Checked"), "details");
  // Settled once: the next login has nothing to tell.
  EXPECT_EQ(settled[2]["lastMsg"].String.find("上次结果未知"), std::string::npos)
      << settled[2]["lastMsg"].String;
  EXPECT_EQ(Cell(settled[3], 0, "CurBalance"), c.Funds);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CliJournal,
    testing::Values(TCutCase{"ClosedAfterBooking",
                             {"--fault", "close", "--fault-on", "90004", "--fault-times", "1"},
                             "done",
                             "已成功",
                             "100100.00"},
                    TCutCase{"ClosedBeforeBooking",
                             {"--fault", "drop", "--fault-on", "90004", "--fault-times", "1"},
                             "notbooked",
                             "未办理，资金没有变动",
                             "100000.00"}),
    [](const testing::TestParamInfo<TCutCase>& info) { return info.param.Name; });

// The journal of sessions that went otherwise.
class CliJournalCrash : public CliProcessTest {};

TEST_F(CliJournalCrash, AKilledClientLeavesTheEntrySentAndTheNextLoginSettlesIt) {
  // The middleware books the transfer and never answers: the client is killed while it waits.
  StartSimulator({"--fault", "silent", "--fault-on", "90004", "--fault-times", "1"});
  ASSERT_NE(port_, 0) << simulator_->Log();
  {
    TPipedRun run({VANTREL_CLI_EXE, "--home", home_.Path(), "--format", "json", "session"}, work_.Path());
    ASSERT_TRUE(run.Write(LoginLine + TransferLine));
    ASSERT_TRUE(WaitForSimulatorLog("故障：不应答")) << simulator_->Log();
    run.Kill(SIGKILL);
  }
  const TProcessRun look = Session("journal A001\n");
  const auto before = JsonLines(look.Out);
  ASSERT_EQ(before.size(), 1u) << look.Out << look.Err;
  ASSERT_EQ(before[0]["rows"].Items.size(), 1u) << look.Out;
  EXPECT_EQ(Cell(before[0], 0, "State"), "sent");

  const TProcessRun next = Session(LoginLine + "journal\n" + FundsLine);
  const auto after = JsonLines(next.Out);
  ASSERT_EQ(after.size(), 3u) << next.Out << next.Err;
  EXPECT_NE(after[0]["lastMsg"].String.find("上次结果未知的划转已核实："), std::string::npos)
      << after[0]["lastMsg"].String;
  EXPECT_NE(after[0]["lastMsg"].String.find(" 入金 100.00 已成功"), std::string::npos)
      << after[0]["lastMsg"].String;
  EXPECT_EQ(Cell(after[1], 0, "State"), "done");
  EXPECT_EQ(Cell(after[2], 0, "CurBalance"), "100100.00");
}

TEST_F(CliJournalCrash, ATransferThatWentThroughIsDoneAndTheJournalHoldsNoSecret) {
  const TProcessRun run = Session(LoginLine + TransferLine + "journal\n");
  const auto results = JsonLines(run.Out);
  ASSERT_EQ(results.size(), 3u) << run.Out << run.Err;
  EXPECT_TRUE(results[1]["ok"].Bool) << run.Out;
  EXPECT_EQ(Cell(results[2], 0, "State"), "done");
  const std::string journal = ReadWholeFile(home_.Path() + "logs/A001.journal").value_or("");
  EXPECT_NE(journal.find("\t************5678\t10000\tin\tsent\r\n"), std::string::npos) << journal;
  EXPECT_NE(journal.find("\tdone\treply\r\n"), std::string::npos) << journal;
  EXPECT_EQ(journal.find("123456"), std::string::npos) << journal;
  EXPECT_EQ(journal.find("6222020012345678"), std::string::npos) << journal;
}

}  // namespace
}  // namespace vantrel
