// The built vantrel driven as a process, the way outside tests drive it: a script on
// standard input, JSON lines on standard output, against the built vantrel-middleware
// serving its shipped scenario.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "cli_process_support.h"
#include "hanging_server.h"

namespace vantrel {
namespace {

TEST_F(CliProcessTest, AScriptedSessionAgainstTheSimulator) {
  const std::string wrongPassword = "Wr0ng-pw";
  const auto run = Session(
      "login A001 123456\n"
      "request TQuerySysParam CustTradeID=A001 SubCode=0\n"
      "request TVantrel CustTradeID=A001 CustMoneyPwd=123456 CustBankAcctNo=6222020012345678 BankID=002 "
      "Direction=1 ChangeMoney=10000 Memo=\"命令行 入金\"\r\n"
      "request TQueryTransferMore CustTradeID=A001 CustMoneyPwd=123456\n"
      "request TQueryMarketMoney CustTradeID=A001 CustMoneyPwd=123456\n"
      "request TNoSuchRequest\n"
      "login A001 " +
      wrongPassword + "\n");
  EXPECT_EQ(run.ExitCode, 2) << run.Err;
  const auto results = JsonLines(run.Out);
  ASSERT_EQ(results.size(), 7u) << run.Out;

  const TJson& login = results[0];
  EXPECT_TRUE(login["ok"].Bool) << run.Out;
  ASSERT_EQ(login["rows"].Items.size(), 1u);
  EXPECT_EQ(Cell(login, 0, "BankID"), "002");
  EXPECT_EQ(Cell(login, 0, "CustBankAcctNo"), "6222020012345678");

  const TJson& params = results[1];
  EXPECT_TRUE(params["ok"].Bool) << run.Out;
  bool transferInAllowed = false;
  for (size_t row = 0; row < params["rows"].Items.size(); ++row)
    transferInAllowed |= Cell(params, row, "OrderCode") == "002" && Cell(params, row, "Param") == "50005" &&
                         Cell(params, row, "ProRet") == "0";
  EXPECT_TRUE(transferInAllowed);

  const TJson& transfer = results[2];
  EXPECT_TRUE(transfer["ok"].Bool) << run.Out;
  EXPECT_EQ(transfer["lastMsg"].String, "入金成功!");
  ASSERT_EQ(transfer["rows"].Items.size(), 1u);
  // In yuan although this class keeps its values as received; those stand beside.
  EXPECT_EQ(Cell(transfer, 0, "ChangeMoney"), "100.00");
  EXPECT_EQ(transfer["raw"].Items.at(0).Items.at(8).String, "10000");
  EXPECT_EQ(transfer["line"].Number, 3);
  EXPECT_EQ(transfer["command"].String, "request TVantrel");
  const std::string serial = Cell(transfer, 0, "CompWaterID");

  const TJson& details = results[3];
  EXPECT_TRUE(details["ok"].Bool) << run.Out;
  bool listed = false;
  for (size_t row = 0; row < details["rows"].Items.size(); ++row) {
    if (Cell(details, row, "CompWaterID") != serial) continue;
    listed = true;
    EXPECT_EQ(Cell(details, row, "ChangeMoney"), "100.00");
    EXPECT_EQ(Cell(details, row, "Memo"), "命令行 入金");
  }
  EXPECT_TRUE(listed) << run.Out;

  const TJson& funds = results[4];
  EXPECT_TRUE(funds["ok"].Bool) << run.Out;
  ASSERT_EQ(funds["rows"].Items.size(), 1u);
  EXPECT_EQ(Cell(funds, 0, "InMoney"), "100.00");
  EXPECT_EQ(Cell(funds, 0, "CurBalance"), "100100.00");

  EXPECT_FALSE(results[5]["ok"].Bool);
  EXPECT_EQ(results[5]["returnCode"].String, "");

  const TJson& refused = results[6];
  EXPECT_FALSE(refused["ok"].Bool);
  EXPECT_EQ(refused["returnCode"].String, "21002");
  EXPECT_EQ(refused["returnMsg"].String, "资金密码错误");
  EXPECT_EQ(refused["lastMsg"].String, "21002 : 资金密码错误，请重新输入");  // Bank.ini's text

  // The log blocks reach standard error and the trader's file; no password anywhere.
  const std::string logs = AllLogFiles();
  EXPECT_NE(run.Err.find("【入金】"), std::string::npos) << run.Err;
  EXPECT_NE(logs.find("入金成功!"), std::string::npos);
  for (const std::string* text : {&run.Out, &run.Err, &logs}) {
    EXPECT_EQ(text->find(wrongPassword), std::string::npos) << *text;
    EXPECT_TRUE(OnlyInsideLongerNumbers(*text, "123456")) << *text;
  }
}

// The named operations against the simulator: one login keeps the trader, the funds
// password and the account; amounts are yuan read exactly, and what is not understood
// sends nothing (the simulator logs no transfer for it).
TEST_F(CliProcessTest, NamedOperationsMoveExactlyTheYuanGivenAndSendNothingNotUnderstood) {
  const std::string port = std::to_string(port_);
  const std::string market = "balance market\n";
  const auto run = Session(
      "login A001 123456 127.0.0.1 1\n"
      "login A001 123456 127.0.0.1 " +
      port + "\n" + market + "transfer in 100.00\n" + market +
      "transfer in 1,00\n"
      "transfer in 100.005\n"
      "request TVantrel CustTradeID=A001 CustMoneyPwd=123456 CustBankAcctNo=6222020012345678 "
      "BankID=002 ChangeMoney=100\n" +
      market + "details\naccounts\nlogout\n" + market);
  EXPECT_EQ(run.ExitCode, 2) << run.Out << run.Err;
  const auto results = JsonLines(run.Out);
  ASSERT_EQ(results.size(), 13u) << run.Out;
  for (size_t i = 0; i < results.size(); ++i) {
    EXPECT_EQ(results[i]["line"].Kind, TJson::TKind::Number) << i;
    EXPECT_FALSE(results[i]["command"].String.empty()) << i;
  }
  // A closed port: the sample's prefix and the reason after it.
  EXPECT_FALSE(results[0]["ok"].Bool);
  EXPECT_TRUE(results[0]["lastMsg"].String.starts_with("连接资金中间件失败：")) << run.Out;
  EXPECT_GT(results[0]["lastMsg"].String.size(), std::string("连接资金中间件失败：").size()) << run.Out;
  const auto fen = [&](size_t i) {
    return results[i]["raw"].Items.at(0).Items.at(8).String;  // CurBalance, as the middleware sent it
  };
  ASSERT_TRUE(results[2]["ok"].Bool) << run.Out;
  ASSERT_TRUE(results[3]["ok"].Bool) << run.Out;
  EXPECT_EQ(results[3]["command"].String, "transfer in");
  EXPECT_EQ(Cell(results[3], 0, "ChangeMoney"), "100.00");
  ASSERT_TRUE(results[4]["ok"].Bool) << run.Out;
  EXPECT_EQ(std::stoll(fen(4)) - std::stoll(fen(2)), 10000);
  EXPECT_EQ(Cell(results[4], 0, "CurBalance"), "100100.00");
  for (size_t i : {5u, 6u, 7u}) {
    EXPECT_FALSE(results[i]["ok"].Bool) << i;
    EXPECT_EQ(results[i]["line"].Number, static_cast<double>(i + 1));
  }
  EXPECT_EQ(fen(8), fen(4));  // nothing moved since
  EXPECT_TRUE(results[9]["ok"].Bool);
  EXPECT_EQ(Cell(results[10], 0, "CustBankAcctNo"), "6222020012345678");
  EXPECT_TRUE(results[11]["ok"].Bool);
  EXPECT_EQ(results[12]["lastMsg"].String, "未登录");
  // One transfer reached the simulator.
  const std::string log = simulator_->Log();
  size_t transfers = 0;
  for (size_t at = log.find(" 90004 "); at != std::string::npos; at = log.find(" 90004 ", at + 1))
    ++transfers;
  EXPECT_EQ(transfers, 1u) << log;
  EXPECT_EQ(log.find(" 90005 "), std::string::npos) << log;
}

// A password change and a transfer out with the new password kept by the session; the
// old one is refused afterwards.
TEST_F(CliProcessTest, APasswordChangeBecomesTheSessionsFundsPassword) {
  const std::string port = std::to_string(port_);
  const auto run = Session("login A001 123456 127.0.0.1 " + port +
                           "\n"
                           "password 654987\n"
                           "transfer out 1.50\n"
                           "login A001 123456 127.0.0.1 " +
                           port +
                           "\n"
                           "login A001 654987 127.0.0.1 " +
                           port + "\n");
  const auto results = JsonLines(run.Out);
  ASSERT_EQ(results.size(), 5u) << run.Out;
  EXPECT_TRUE(results[1]["ok"].Bool) << run.Out;
  EXPECT_TRUE(results[2]["ok"].Bool) << run.Out;
  EXPECT_EQ(Cell(results[2], 0, "ChangeMoney"), "1.50");
  EXPECT_FALSE(results[3]["ok"].Bool);
  EXPECT_TRUE(results[4]["ok"].Bool);
  EXPECT_EQ(run.Out.find("654987"), std::string::npos);
  EXPECT_EQ(run.Err.find("654987"), std::string::npos);
}

// A change whose reply is lost: one read-only query with the new password tells that it
// holds, and the session goes on with it; the change is never sent again.
TEST_F(CliProcessTest, APasswordChangeWithALostReplyIsCheckedOnceWithTheNewPassword) {
  StartSimulator({"--fault", "close", "--fault-on", "90003", "--fault-times", "1"});
  ASSERT_NE(port_, 0) << simulator_->Log();
  const auto run = Session("login A001 123456 127.0.0.1 " + std::to_string(port_) +
                           "\n"
                           "password 654987\n"
                           "balance market\n");
  const auto results = JsonLines(run.Out);
  ASSERT_EQ(results.size(), 3u) << run.Out;
  EXPECT_FALSE(results[1]["ok"].Bool);
  EXPECT_NE(results[1]["lastMsg"].String.find("经核实，新的资金密码已经生效。"), std::string::npos)
      << results[1]["lastMsg"].String;
  EXPECT_TRUE(results[2]["ok"].Bool) << run.Out;  // with the new password
  const std::string log = simulator_->Log();
  size_t changes = 0;
  for (size_t at = log.find(" 90003 "); at != std::string::npos; at = log.find(" 90003 ", at + 1)) ++changes;
  EXPECT_LE(changes, 1u) << log;
  EXPECT_EQ(run.Out.find("654987"), std::string::npos);
}

// A002's bank 003 asks its bank password for transfers out and charges a commission: the
// commission is asked before each transfer, and a transfer out without the bank password
// sends nothing, as on the funds form's page.
TEST_F(CliProcessTest, TransfersPassTheBanksCommissionAndBankPasswordRules) {
  const auto run = Session("login A002 123456 127.0.0.1 " + std::to_string(port_) +
                           "\n"
                           "transfer out 10 --account 003\n"
                           "transfer out 10 --account 003 --bank-password 112233\n");
  EXPECT_EQ(run.ExitCode, 2) << run.Out;
  const auto results = JsonLines(run.Out);
  ASSERT_EQ(results.size(), 3u) << run.Out;
  EXPECT_NE(results[1]["lastMsg"].String.find("请输入正确的客户银行密码!"), std::string::npos);
  ASSERT_TRUE(results[2]["ok"].Bool) << run.Out;
  EXPECT_NE(results[2]["lastMsg"].String.find("手续费 : 1.00"), std::string::npos)
      << results[2]["lastMsg"].String;
  // The system parameters once, then the commission right before the one transfer.
  const std::string log = simulator_->Log();
  const size_t params = log.find(" 70002/0 ");
  const size_t commission = log.find(" 70002/10 ");
  const size_t transfer = log.find(" 90005 ");
  ASSERT_NE(params, std::string::npos) << log;
  ASSERT_NE(commission, std::string::npos) << log;
  ASSERT_NE(transfer, std::string::npos) << log;
  EXPECT_LT(params, commission);
  EXPECT_LT(commission, transfer);
  EXPECT_EQ(log.find(" 90005 ", transfer + 1), std::string::npos) << log;
}

// What a script writer can find out from the program itself.
TEST_F(CliProcessTest, HelpRequestsAndVersionTellWhatThereIs) {
  const auto help = RunWithInput({VANTREL_CLI_EXE, "--help"}, "", work_.Path());
  EXPECT_EQ(help.ExitCode, 0);
  for (const char* command :
       {"session", "probe", "config", "requests", "transfer in|out", "balance market|bank|custody",
        "password", "exchange buy|settle", "deposit", "state", "params", "logout", "accounts"})
    EXPECT_NE(help.Out.find(command), std::string::npos) << command;

  const auto version = RunWithInput({VANTREL_CLI_EXE, "--version"}, "", work_.Path());
  EXPECT_EQ(version.ExitCode, 0);
  EXPECT_TRUE(version.Out.starts_with("vantrel 0.")) << version.Out;

  const auto requests = RunWithInput(
      {VANTREL_CLI_EXE, "--home", home_.Path(), "--format", "json", "requests"}, "", work_.Path());
  EXPECT_EQ(requests.ExitCode, 0) << requests.Err;
  const TJson listed = ParseJson(requests.Out);
  std::vector<std::string> classes;
  for (const auto& request : listed["requests"].Items) {
    classes.push_back(request["class"].String);
    if (request["class"].String == "TVantrel") {
      EXPECT_NE(request["selectors"].String.find("Direction"), std::string::npos);
      EXPECT_NE(request["trades"].String.find("90004"), std::string::npos);
      EXPECT_NE(request["trades"].String.find("90005"), std::string::npos);
      EXPECT_TRUE(request["movesMoney"].Bool);
      const auto fields = request["fields"].Strings();
      EXPECT_NE(std::find(fields.begin(), fields.end(), "ChangeMoney"), fields.end());
      EXPECT_NE(std::find(fields.begin(), fields.end(), "CustMoneyPwd*"), fields.end());
    }
    if (request["class"].String == "TBuyBalanceRate") {
      EXPECT_NE(request["selectors"].String.find("RateKind"), std::string::npos);
    }
  }
  EXPECT_EQ(classes.size(), 15u);
  EXPECT_EQ(classes.front(), "TBankLogin");

  // In session: help lists the commands; nothing is sent.
  const auto inSession = Session("help\n");
  EXPECT_EQ(inSession.ExitCode, 0);
  EXPECT_NE(inSession.Err.find("transfer in|out"), std::string::npos) << inSession.Err;
}

// Without a Bank.ini the client says so once, and goes on with the defaults.
TEST_F(CliProcessTest, WithoutBankIniTheClientSaysSoOnceOnStandardError) {
  TempDir bare;
  const auto run = RunWithInput({VANTREL_CLI_EXE, "--home", bare.Path(), "--format", "json", "session"},
                                "login A001 123456 127.0.0.1 " + std::to_string(port_) + "\nbalance market\n",
                                work_.Path());
  EXPECT_EQ(run.ExitCode, 0) << run.Out << run.Err;
  size_t notes = 0;
  for (size_t at = run.Err.find("Bank.ini"); at != std::string::npos; at = run.Err.find("Bank.ini", at + 1))
    ++notes;
  EXPECT_EQ(notes, 1u) << run.Err;
  // Amounts are yuan all the same: the units do not come from Bank.ini.
  const auto results = JsonLines(run.Out);
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(Cell(results[1], 0, "CurBalance"), "100000.00");
}

TEST_F(CliProcessTest, AKeptConnectionTheMiddlewareClosedIsReplacedForTheNextTransfer) {
  // The fixture has already started a simulator; this replaces it with one that hangs up once,
  // after answering a login (90001). The new one has its own port, and SetUp checked the old one,
  // so the port is checked again here.
  StartSimulator({"--fault", "hangup", "--fault-on", "90001", "--fault-times", "1"}, "1");
  ASSERT_NE(port_, 0) << simulator_->Log();
  // Session would hand over the whole script at once. A pipe lets the test wait between the two
  // lines until the connection is closed.
  TPipedRun run({VANTREL_CLI_EXE, "--home", home_.Path(), "--format", "json", "session"}, work_.Path());
  ASSERT_TRUE(run.Write("login A001 123456\n"));
  // The transfer is typed only once the middleware has closed the kept connection.
  ASSERT_TRUE(WaitForSimulatorLog("故障：应答之后断开连接")) << simulator_->Log();
  ASSERT_TRUE(
      run.Write("request TVantrel CustTradeID=A001 CustMoneyPwd=123456 CustBankAcctNo=6222020012345678 "
                "BankID=002 Direction=1 ChangeMoney=10000\n"));
  // Closing the pipe is what ends the session, so the output is complete only after this call.
  const TProcessRun done = run.Finish();
  EXPECT_EQ(done.ExitCode, 0) << done.Out << done.Err;
  const auto results = JsonLines(done.Out);
  ASSERT_EQ(results.size(), 2u) << done.Out;
  EXPECT_TRUE(results[0]["ok"].Bool) << done.Out;
  EXPECT_TRUE(results[1]["ok"].Bool) << done.Out;
  EXPECT_EQ(results[1]["lastMsg"].String, "入金成功!");

  // The close is logged, then the transfer goes out on a second connection.
  const std::string where = "127.0.0.1:" + std::to_string(port_);
  const size_t closed = done.Err.find("已断开与资金中间件 " + where + " 的连接");
  // Searched from the end, because the login's own connect can leave the same text earlier.
  // Without a second connect this would find that earlier line, which stands before the close, and
  // the comparison below would fail.
  const size_t reconnected = done.Err.rfind("已连接到资金中间件 " + where);
  ASSERT_NE(closed, std::string::npos) << done.Err;
  ASSERT_NE(reconnected, std::string::npos) << done.Err;
  EXPECT_LT(closed, reconnected) << done.Err;
  // 90004 is the transfer's code on the wire, and 00000 the simulator's answer that it succeeded.
  EXPECT_NE(simulator_->Log().find("#2 90004 A001 -> 00000"), std::string::npos) << simulator_->Log();
}

TEST_F(CliProcessTest, AFailedLoginGivesTheSimulatorsCodeAndExitCodeOne) {
  struct TCase {
    std::string Line;
    std::string ReturnCode;
    std::string ReturnMsgStart;
  };
  // The message is compared by its start, so the address of A004 may carry varying parameters
  // after the question mark. The empty start of Z999 matches whatever text comes, which leaves the
  // code as the real check.
  const std::vector<TCase> cases = {
      {"login A001 Wr0ng-pw", "21002", "资金密码错误"},
      {"login A004 123456", "21030", "http://127.0.0.1:8080/ebank/002/sign.do?"},
      {"login Z999 123456", "21001", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Line);
    const auto run = Session(c.Line + "\n");
    EXPECT_EQ(run.ExitCode, 1) << run.Err;
    const auto results = JsonLines(run.Out);
    ASSERT_EQ(results.size(), 1u) << run.Out;
    EXPECT_FALSE(results[0]["ok"].Bool);
    EXPECT_EQ(results[0]["returnCode"].String, c.ReturnCode);
    EXPECT_TRUE(results[0]["returnMsg"].String.starts_with(c.ReturnMsgStart))
        << results[0]["returnMsg"].String;
  }
}

TEST_F(CliProcessTest, TheTableFormatShowsTheSameForPeople) {
  // No transfer runs in this test and the fixture starts a simulator of its own, so the balance is
  // still the untouched 100000.00.
  const auto run =
      Session("login A001 123456\nrequest TQueryMarketMoney CustTradeID=A001 CustMoneyPwd=123456\n", "table");
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  for (const char* expected :
       {"[第 1 行] login A001：成功", "信息：登录成功!", "6222020012345678",
        "[第 2 行] request TQueryMarketMoney：成功", "CurBalance", "100000.00", "共 1 行"})
    EXPECT_NE(run.Out.find(expected), std::string::npos) << expected << "\n" << run.Out;
}

TEST_F(CliProcessTest, BadCommandLinesAreUsageErrorsThatShowNoPassword) {
  const std::vector<std::vector<std::string>> lines = {
      {"--proxy", "socks6", "127.0.0.1:1080", "session"},
      {"--proxy", "socks5", "session"},
      {"--proxy-passwd=S3cret-pw", "session"},
      {"--format", "xml", "session"},
      {"session", "extra"},
      {"nosuchcommand"},
  };
  for (const auto& line : lines) {
    std::vector<std::string> argv{VANTREL_CLI_EXE, "--home", home_.Path()};
    argv.insert(argv.end(), line.begin(), line.end());
    const auto run = RunWithInput(argv, "", work_.Path());
    EXPECT_EQ(run.ExitCode, 2) << line.front();
    EXPECT_EQ(run.Err.find("S3cret-pw"), std::string::npos) << run.Err;
    // One line that says what is wrong and where the help is, not the whole help.
    EXPECT_NE(run.Err.find("vantrel --help"), std::string::npos) << run.Err;
    EXPECT_EQ(std::count(run.Err.begin(), run.Err.end(), '\n'), 1) << run.Err;
  }
}

TEST_F(CliProcessTest, ThroughAProxyThatNeverAnswersAProbeTimesOutAndALoginFailsInTime) {
  nettest::TSilentServer proxy;
  const std::vector<std::string> through{
      VANTREL_CLI_EXE, "--home",  home_.Path(), "--format",
      "json",          "--proxy", "socks5",     "127.0.0.1:" + std::to_string(proxy.Port())};

  // The sample's servers, each given three attempts of two seconds.
  auto argv = through;
  argv.push_back("probe");
  auto began = std::chrono::steady_clock::now();
  const auto probe = RunWithInput(argv, "", work_.Path());
  EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(10));
  EXPECT_EQ(probe.ExitCode, 1) << probe.Err;
  const TJson checked = ParseJson(probe.Out);
  ASSERT_FALSE(checked["servers"].Items.empty()) << probe.Out;
  for (const auto& server : checked["servers"].Items) EXPECT_EQ(server["state"].Number, 5) << probe.Out;

  // The sample's TimeOut is 5000 ms.
  argv = through;
  argv.push_back("session");
  began = std::chrono::steady_clock::now();
  const auto login =
      RunWithInput(argv, "login A001 123456 127.0.0.1 " + std::to_string(port_) + "\n", work_.Path());
  EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(5000 + 1000));
  EXPECT_EQ(login.ExitCode, 1) << login.Err;
  const auto results = JsonLines(login.Out);
  ASSERT_EQ(results.size(), 1u) << login.Out;
  EXPECT_FALSE(results[0]["ok"].Bool);
  // The sample's hn0001, then the reason.
  EXPECT_TRUE(results[0]["lastMsg"].String.starts_with("连接资金中间件失败：")) << login.Out;
  EXPECT_GT(results[0]["lastMsg"].String.size(), std::string("连接资金中间件失败：").size()) << login.Out;
  EXPECT_NE(login.Err.find("Connect timed out."), std::string::npos) << login.Err;
}

// A value longer than the 600 characters that reply fields declare: a transfer of the
// scenario whose memo has 700 characters is listed whole, with every other row.
class CliLongValueTest : public CliProcessTest {
 protected:
  // Scenario is static because it runs before the base class is built, and the base constructor
  // already starts the simulator with its text.
  CliLongValueTest() : CliProcessTest(Scenario()) {}

  static std::string Memo() {
    std::string memo;
    // M, one digit, three Chinese characters, a and b. The remainder keeps the digit to one place,
    // so each piece stays at 7 characters, which in GBK is 4 + 3 * 2 = 10 bytes.
    for (int i = 0; i < 100; ++i) memo += "M" + std::to_string(i % 10) + "长备注ab";  // 7 characters each
    return memo;
  }
  // The shipped scenario with one more transfer of A001.
  static std::string Scenario() {
    // The added text begins with a line break, so the section header starts on a line of its own
    // even if the shipped file ends without one.
    return ReadWholeFile(std::string(VANTREL_SOURCE_DIR) + "/tools/vantrel-middleware/scenario.ini")
               .value_or("") +
           "\n[transfer]\nTrader=A001\nAccount=6222020012345678\nDate=20240131\nTime=080000\nType=1\n"
           "Money=12.34\nState=0\nCheckState=1\nCompWaterID=2024013100000999\nBankWaterID=00220240131000099\n"
           "Memo=" +
           Memo() + "\n";
  }
};

TEST_F(CliLongValueTest, ASevenHundredCharacterValueArrivesWhole) {
  ASSERT_EQ(Utf8ToGbk(Memo()).size(), 1000u);  // 700 characters, 300 of them Chinese
  const auto run = Session(
      "login A001 123456\n"
      "request TQueryTransferMore CustTradeID=A001 CustMoneyPwd=123456\n");
  EXPECT_EQ(run.ExitCode, 0) << run.Out << run.Err;
  const auto results = JsonLines(run.Out);
  ASSERT_EQ(results.size(), 2u) << run.Out;

  const TJson& details = results[1];
  EXPECT_TRUE(details["ok"].Bool) << run.Out;
  ASSERT_EQ(details["rows"].Items.size(), 3u) << run.Out;  // two of the shipped scenario, and this
  std::vector<std::string> memos;
  for (size_t row = 0; row < details["rows"].Items.size(); ++row) {
    memos.push_back(Cell(details, row, "Memo"));
    if (Cell(details, row, "CompWaterID") == "2024013100000999") {
      EXPECT_EQ(Cell(details, row, "ChangeMoney"), "12.34");
    }
  }
  // The whole string is compared, so a value cut at 600 characters would not be found. The shipped
  // memo checked next shows that the long row did not damage its neighbours.
  EXPECT_NE(std::find(memos.begin(), memos.end(), Memo()), memos.end());
  EXPECT_NE(std::find(memos.begin(), memos.end(), "追加保证金"), memos.end());
}

}  // namespace
}  // namespace vantrel
