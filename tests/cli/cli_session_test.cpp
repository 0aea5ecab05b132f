// vantrel session in process: a script on a string stream against the loopback fake
// middleware, checking what goes on the wire, what each command prints and the exit code.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli.h"
#include "common/file_system.h"
#include "common/paths.h"
#include "common/record_set.h"
#include "common/restrict_warning.h"
#include "common/text.h"
#include "fake_middleware.h"
#include "hanging_server.h"
#include "json_reader.h"
#include "net_test_support.h"
#include "protocol/session.h"
#include "test_support.h"

namespace vantrel {
namespace {

using clitest::ParseJson;
using clitest::TJson;
using fakemw::FailureData;
using fakemw::SuccessData;
using fakemw::TStep;

// A request as the fake read it: header and the body's names and values (UTF-8).
struct TSent {
  std::string Header;
  std::vector<std::string> Names;
  std::vector<std::string> Values;
  // A name that was not sent marks the test as failed, while a field sent empty returns ""
  // quietly. So a check such as Value("Memo") == "" proves both that the field was on the wire and
  // that it held nothing.
  std::string Value(const std::string& name) const {
    for (size_t i = 0; i < Names.size(); ++i)
      if (Names[i] == name) return Values.at(i);
    ADD_FAILURE() << "no field " << name;
    return {};
  }
};

// The body lists its names first and the values after them, and the header's byte 56 says how many
// names there are. With a count of 2 and the items A, B, 1, 2, Names becomes {A, B} and Values {1,
// 2}, so index i pairs a name with its value.
TSent Parse(const fakemw::TReceived& received) {
  TSent sent;
  sent.Header = received.Header;
  const auto items = received.Items();
  // The cast keeps a count above 127 from turning negative where char is signed, which would
  // become a huge size_t and put every item among the names. A header shorter than 57 bytes throws
  // here.
  const size_t k = static_cast<unsigned char>(received.Header.at(56));
  for (size_t i = 0; i < items.size(); ++i) (i < k ? sent.Names : sent.Values).push_back(GbkToUtf8(items[i]));
  return sent;
}

// Field names and the one row of the usual login reply. The row has a single account, so named
// operations in the tests that log in with it need no --account.
const std::vector<std::string> kAccountFields = {"BankID", "BankName", "CustBankAcctNo"};
const std::vector<std::vector<std::string>> kAccountRows = {{"002", "华信银行", "6222020012345678"}};
// Fields of a system parameters reply, one row per setting: the bank, the code or keyword, and the
// value for it.
const std::vector<std::string> kParamFields = {"OrderCode", "Param", "ProRet"};

class CliSessionTest : public ::testing::Test {
 protected:
  // The old application path is saved in the initializer, before the body points the process at
  // the temporary home. Bank.ini is written first, so it is already there when the path starts to
  // lead to it.
  CliSessionTest() : oldAppPath_(AppPath()) {
    WriteIni("");
    SetAppPath(home_.Path());
  }
  // The session goes first, while the application path still leads to the home it worked in. The
  // path is put back for the tests that run later in the same process.
  ~CliSessionTest() override {
    ReleaseSession();
    SetAppPath(oldAppPath_);
  }

  // The runs of one test share a session, as the runs of one library load would, until
  // the test releases it.
  TSession& Session() {
    // The session is made on first use, so a test that rewrites Bank.ini before its first Run has
    // the new file in place before the session exists. It is built on net_, which therefore has to
    // outlive it.
    if (!session_) session_.emplace(net_);
    return *session_;
  }
  void ReleaseSession() { session_.reset(); }
  TRecordSet& SessionDataSet() { return Session().SessionDataSet; }

  // The fakes' Bank.ini, its [system] address on the fake; `extra` appended.
  void WriteIni(std::string_view extra) {
    std::string ini = fakemw::TestIniText();
    // The 10 is the length of "Port=12345". That text must be in the sample, since a find without
    // a match gives npos and replace then throws. Only the first occurrence changes.
    ini.replace(ini.find("Port=12345"), 10, "Port=" + std::to_string(server_.Port()));
    // Appended text continues the sample's last section unless it opens one of its own, as the
    // proxy test does with [SocksParam].
    ini += extra;
    fakemw::WriteTestIni(home_.Path(), ini);
  }

  // Replies are queued and handed out in the order of the requests. Run returns only after the
  // script has ended, so a test pushes every reply it needs before calling it, one for each
  // command that really sends something.
  void PushLoginReply() { server_.Push({TStep::Packet(SuccessData(kAccountFields, kAccountRows))}); }
  void PushSuccess(const std::vector<std::string>& names = {"Name"},
                   const std::vector<std::vector<std::string>>& rows = {{"1"}}) {
    server_.Push({TStep::Packet(SuccessData(names, rows))});
  }
  void PushFailure(std::string_view code, std::string_view message) {
    server_.Push({TStep::Packet(FailureData(code, message))});
  }

  // What one script produced. Results stays empty for the table and CSV formats, whose output is
  // checked as plain text.
  struct TSessionRun {
    int ExitCode = -1;
    std::string Out;
    std::string Err;
    std::vector<TJson> Results;  // one per output line, in JSON runs
  };

  // Runs the whole script in this thread against the shared session, so a second Run in a test
  // continues with the login and accounts of the first unless ReleaseSession came between them.
  TSessionRun Run(const std::string& script, cli::TOutputFormat format = cli::TOutputFormat::Json,
                  const cli::TProxyOverride& proxy = {}) {
    std::istringstream in(script);
    std::ostringstream out, err;
    cli::TCliContext context{AppPath(), format, out, err, net_, proxy};
    TSessionRun run;
    run.ExitCode = cli::RunSession(context, Session(), in);
    run.Out = out.str();
    run.Err = err.str();
    if (format == cli::TOutputFormat::Json) {
      std::istringstream lines(run.Out);
      std::string line;
      // A line that does not parse is reported as a failure and left out, so the results after it
      // move up by one. Tests therefore assert the size of Results before they index it.
      while (std::getline(lines, line)) {
        try {
          run.Results.push_back(ParseJson(line));
        } catch (const std::exception& e) {
          ADD_FAILURE() << e.what() << " in the line: " << line;
        }
      }
    }
    return run;
  }

  // Holds the requests of the fixture's whole life, over all its runs and sessions, not those of
  // the last Run alone. Index 0 is usually the first login.
  std::vector<TSent> Sent() const {
    std::vector<TSent> sent;
    for (const auto& received : server_.Requests()) sent.push_back(Parse(received));
    return sent;
  }

  // Every .mlog file of the home, as UTF-8, by file name.
  std::vector<std::pair<std::string, std::string>> LogFiles() const {
    // The iterator gives the files in no particular order and throws when the log directory does
    // not exist, so callers look through every entry instead of relying on a position.
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& entry : std::filesystem::directory_iterator(LogPath()))
      if (entry.path().extension() == ".mlog")
        files.emplace_back(entry.path().filename().string(),
                           GbkToUtf8(ReadWholeFile(entry.path().string()).value_or("")));
    return files;
  }

  // The order of these members matters. The home and the fake exist before the constructor's body
  // writes the fake's port into Bank.ini, and session_ comes after net_ so that it is destroyed
  // before the state it was built on.
  TempDir home_;
  fakemw::TFakeMiddleware server_;
  std::string oldAppPath_;
  TNetState net_;
  std::optional<TSession> session_;
};

// Four script lines give two results, as the comment and the blank line print nothing. The class
// and field names are written in lower case on purpose: they are matched without regard to case,
// while the values keep every character.
TEST_F(CliSessionTest, ValuesGoOnTheWireExactlyAsWrittenAndNothingElseIsFilledIn) {
  PushLoginReply();
  PushSuccess();
  const auto run =
      Run("# a comment, then a blank line\r\n"
          "\r\n"
          "login A001 pw1\r\n"
          "request tquerymarketmoney custtradeid=A001 Memo=\"say \\\"hi\\\" \\\\ a=b \\n\" MoneyType= "
          "bankid=002\r\n");
  EXPECT_EQ(run.ExitCode, cli::ExitOk) << run.Out;
  ASSERT_EQ(run.Results.size(), 2u) << run.Out;
  const auto sent = Sent();
  ASSERT_EQ(sent.size(), 2u);

  EXPECT_EQ(sent[0].Header.substr(0, 5), "90001");
  EXPECT_EQ(sent[0].Value("CustTradeID"), "A001");
  EXPECT_EQ(sent[0].Value("CustMoneyPwd"), "pw1");

  EXPECT_EQ(sent[1].Header.substr(0, 5), "90011");
  // The bank given as bankid=002 also travels in the header, in the three bytes from offset 48.
  EXPECT_EQ(sent[1].Header.substr(48, 3), "002");
  EXPECT_EQ(sent[1].Value("CustTradeID"), "A001");
  EXPECT_EQ(sent[1].Value("Memo"), "say \"hi\" \\ a=b \\n");  // only \" and \\ are escapes
  EXPECT_EQ(sent[1].Value("MoneyType"), "");                  // given empty: the default goes
  EXPECT_EQ(sent[1].Value("BusinType"), "0");                 // not given: the class's default
  EXPECT_EQ(sent[1].Value("CustMoneyPwd"), "");               // never filled in from the login
}

// Amounts arrive in fen and are shown in yuan: 12345 becomes 123.45 and 5 becomes 0.05, padded to
// two decimals. The raw rows keep 12345, so a script can read either form.
TEST_F(CliSessionTest, EachCommandPrintsOneObjectWithTheRecordSetAsAGridShowsIt) {
  PushLoginReply();
  PushSuccess({"TradeDate", "ChangeMoney", "Memo"}, {{"20240131", "12345", "a"}, {"20240201", "5", "b"}});
  const auto run = Run("login A001 pw\nrequest TQueryTransferMore CustTradeID=A001\n");
  ASSERT_EQ(run.Results.size(), 2u) << run.Out;

  const TJson& login = run.Results[0];
  // The keys are compared as an ordered list, so adding, dropping or moving one in the output
  // breaks this check.
  EXPECT_EQ(login.Keys(), (std::vector<std::string>{"line", "command", "ok", "lastMsg", "returnCode",
                                                    "returnMsg", "fields", "rows", "raw"}));
  EXPECT_EQ(login["line"].Number, 1);
  EXPECT_EQ(login["command"].String, "login A001");
  EXPECT_TRUE(login["ok"].Bool);
  EXPECT_EQ(login["lastMsg"].String, "登录成功!");  // the login is not quiet
  EXPECT_EQ(login["fields"].Strings(), kAccountFields);
  ASSERT_EQ(login["rows"].Items.size(), 1u);
  EXPECT_EQ(login["rows"].Items[0].Strings(), kAccountRows[0]);

  // Money in yuan and dates with dashes, the values as received beside them.
  const TJson& details = run.Results[1];
  EXPECT_EQ(details["line"].Number, 2);
  EXPECT_EQ(details["command"].String, "request TQueryTransferMore");
  EXPECT_TRUE(details["ok"].Bool);
  EXPECT_EQ(details["lastMsg"].String, "");
  ASSERT_EQ(details["rows"].Items.size(), 2u);
  EXPECT_EQ(details["rows"].Items[0].Strings(), (std::vector<std::string>{"2024-01-31", "123.45", "a"}));
  EXPECT_EQ(details["rows"].Items[1].Strings(), (std::vector<std::string>{"2024-02-01", "0.05", "b"}));
  ASSERT_EQ(details["raw"].Items.size(), 2u);
  EXPECT_EQ(details["raw"].Items[0].Strings(), (std::vector<std::string>{"20240131", "12345", "a"}));
}

// Whatever Bank.ini's display lists say (here: none), amounts are yuan and dates ISO,
// also in the reply of a class that keeps its values as received.
TEST_F(CliSessionTest, ResultsShowYuanAndIsoDatesWhateverBankIniLists) {
  WriteIni("");
  // This file holds a [system] section and nothing else, so there are no display lists from which
  // the formatting could come.
  fakemw::WriteTestIni(home_.Path(),
                       "[system]\r\nHost=127.0.0.1\r\nPort=" + std::to_string(server_.Port()) + "\r\n");
  PushLoginReply();
  const std::vector<std::string> names = {"TradeDate", "TradeTime", "ChangeMoney", "CommMoney", "Memo"};
  // The empty CommMoney is there to show that an empty amount is displayed as 0.00 while its raw
  // value stays empty.
  PushSuccess(names, {{"20270103", "093005", "10000", "", "x"}});
  PushSuccess(names, {{"20270103", "093005", "10000", "5", "y"}});
  const auto run =
      Run("login A001 pw\n"
          "request TVantrel Direction=1 ChangeMoney=10000\n"
          "request TQueryTransferMore\n");
  ASSERT_EQ(run.Results.size(), 3u) << run.Out;
  EXPECT_EQ(run.Results[1]["rows"].Items.at(0).Strings(),
            (std::vector<std::string>{"2027-01-03", "09:30:05", "100.00", "0.00", "x"}));
  EXPECT_EQ(run.Results[1]["raw"].Items.at(0).Strings(),
            (std::vector<std::string>{"20270103", "093005", "10000", "", "x"}));
  EXPECT_EQ(run.Results[2]["rows"].Items.at(0).Strings(),
            (std::vector<std::string>{"2027-01-03", "09:30:05", "100.00", "0.05", "y"}));
}

// A value longer than the declared 600 characters arrives whole; a value that cannot be
// decoded fails a query with a message and shows no rows, neither its own nor an earlier
// reply's; a transfer whose reply said "00000" stays a success and says so.
TEST_F(CliSessionTest, AReplyArrivesWholeOrTheCommandSaysItCouldNot) {
  // Each round adds 7 characters, three Chinese ones, a dash, a digit and "xy", so 100 rounds give
  // 700 characters, or 1300 bytes in UTF-8. The changing digit would reveal a lost or repeated
  // piece.
  std::string memo;
  // GCC 12: -Wrestrict in libstdc++ (see restrict_warning.h)
  VANTREL_STRING_COPY_BEGIN
  for (int i = 0; i < 100; ++i) memo += "长备注-" + std::to_string(i % 10) + "xy";  // 700 characters
  VANTREL_STRING_COPY_END
  const std::vector<std::string> names = {"ChangeMoney", "Memo"};
  PushLoginReply();
  PushSuccess(names, {{"100", memo}, {"200", "b"}});
  // The second amount has two letters O in place of zeros. It stands between two good rows, so the
  // empty result checked below shows that the rows before the bad one are dropped along with those
  // after it.
  PushSuccess(names, {{"300", "c"}, {"3OO", "d"}, {"400", "e"}});
  // The header says "00000", so the transfer was carried out even though its body cannot be read.
  // Reporting a failure would invite the user to send the money again, hence ok stays true and the
  // message explains the missing data.
  server_.Push({TStep::Packet(fakemw::ReplyHeader("00000", false, 0) + "f\bg\b")});  // no field count
  const auto run =
      Run("login A001 pw\n"
          "request TQueryTransferMore\n"
          "request TQueryTransferMore\n"
          "request TVantrel Direction=1 ChangeMoney=500\n");
  EXPECT_EQ(run.ExitCode, cli::ExitFailed);
  ASSERT_EQ(run.Results.size(), 4u) << run.Out;

  const TJson& whole = run.Results[1];
  EXPECT_TRUE(whole["ok"].Bool);
  ASSERT_EQ(whole["rows"].Items.size(), 2u);
  EXPECT_EQ(whole["rows"].Items[0].Strings(), (std::vector<std::string>{"1.00", memo}));
  EXPECT_EQ(whole["rows"].Items[1].Strings(), (std::vector<std::string>{"2.00", "b"}));

  const TJson& failed = run.Results[2];
  EXPECT_FALSE(failed["ok"].Bool);
  EXPECT_EQ(failed["lastMsg"].String, "应答数据解析失败 : 金额字段 ChangeMoney 的值不是有效的数字");
  EXPECT_TRUE(failed["rows"].Items.empty());
  EXPECT_TRUE(failed["raw"].Items.empty());
  // The message names the field but not its content, and the log on standard error must not show
  // the bad value either.
  EXPECT_EQ(run.Err.find("3OO"), std::string::npos);

  const TJson& transfer = run.Results[3];
  EXPECT_TRUE(transfer["ok"].Bool);
  EXPECT_NE(transfer["lastMsg"].String.find("已办理成功，但应答数据无法完整显示"), std::string::npos)
      << transfer["lastMsg"].String;
  EXPECT_TRUE(transfer["rows"].Items.empty());
}

// The second query repeats the class in other letter case and gives no fields at all. If commands
// shared one request object, Memo=first or the trader would show up in it.
TEST_F(CliSessionTest, EveryCommandSendsFromAFreshObjectWithNothingOfAnEarlierOne) {
  PushLoginReply();
  PushSuccess({"A", "B"}, {{"1", "2"}, {"3", "4"}});
  PushSuccess({"C"}, {{"5"}});
  const auto run =
      Run("login A001 pw\n"
          "request TQueryTransferMore CustTradeID=A001 Memo=first\n"
          "request TQUERYTRANSFERMORE\n");
  ASSERT_EQ(run.Results.size(), 3u) << run.Out;
  const auto sent = Sent();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[1].Value("Memo"), "first");
  EXPECT_EQ(sent[2].Value("Memo"), "");
  EXPECT_EQ(sent[2].Value("CustTradeID"), "");
  // The record set now holds the second reply only.
  EXPECT_EQ(run.Results[2]["fields"].Strings(), (std::vector<std::string>{"C"}));
  ASSERT_EQ(run.Results[2]["rows"].Items.size(), 1u);
}

// The named operations fill the requests of the funds form's pages: the login's trader,
// funds password and account, the amount in fen, the selector the words say.
TEST_F(CliSessionTest, NamedOperationsSendTheFormsFieldsFromTheLogin) {
  PushLoginReply();
  // Asked once, before the first operation that the parameters gate.
  PushSuccess(
      kParamFields,
      {{"002", "50005", "0"}, {"002", "50006", "0"}, {"002", "90011", "0"}, {"002", "PASSWORD", "50006"}});
  // Six replies for the six operations. With the login and the parameters query that makes the
  // eight requests expected below, which also proves that the parameters are asked for once and
  // not before each operation.
  for (int i = 0; i < 6; ++i) PushSuccess();
  const auto run =
      Run("login A001 pw1234\n"
          "transfer in 1234.50 --memo m\n"
          "transfer out 0.05 --bank-password bp99\n"
          "balance market\n"
          "details\n"
          "password newpw123\n"
          "balance market\n");
  EXPECT_EQ(run.ExitCode, cli::ExitOk) << run.Out;
  const auto sent = Sent();
  ASSERT_EQ(sent.size(), 8u);
  EXPECT_EQ(sent[1].Header.substr(0, 5), "70002");
  EXPECT_EQ(sent[1].Value("CustTradeID"), "A001");
  struct TCase {
    // Position in Sent(), where 0 is the login and 1 the parameters query, so the first operation
    // is at 2. Fields lists just the values worth checking, and a field that is not listed goes
    // unchecked.
    size_t Index;
    const char* TradeCode;
    std::vector<std::pair<std::string, std::string>> Fields;
  };
  // Amounts are typed in yuan and sent in fen: 1234.50 becomes 123450 and 0.05 becomes 5. The
  // expected CustMoneyPwd of the details query is empty, so that one operation does not pass on
  // the login's password.
  const TCase cases[] = {
      {2,
       "90004",
       {{"CustBankAcctNo", "6222020012345678"},
        {"CustTradeID", "A001"},
        {"CustMoneyPwd", "pw1234"},
        {"CustBankPass", ""},
        {"MoneySty", "0"},
        {"MoneyType", "0"},
        {"ChangeMoney", "123450"},
        {"Memo", "m"}}},
      {3, "90005", {{"ChangeMoney", "5"}, {"CustBankPass", "bp99"}, {"Memo", ""}}},
      {4, "90011", {{"CustTradeID", "A001"}, {"CustMoneyPwd", "pw1234"}}},
      {5, "90002", {{"CustBankAcctNo", "6222020012345678"}, {"CustMoneyPwd", ""}, {"MoneyType", "0"}}},
      {6, "90003", {{"CustMoneyPwd", "pw1234"}, {"NCustMoneyPwd", "newpw123"}}},
      {7, "90011", {{"CustMoneyPwd", "newpw123"}}},  // the changed password is the session's
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Index);
    EXPECT_EQ(sent[c.Index].Header.substr(0, 5), c.TradeCode);
    for (const auto& [name, value] : c.Fields) EXPECT_EQ(sent[c.Index].Value(name), value) << name;
  }
  EXPECT_EQ(run.Results[1]["command"].String, "transfer in");
  EXPECT_EQ(run.Results[2]["command"].String, "transfer out");
}

// With several signed accounts --account must name one (its number or its bank's ID);
// the exchange works with the foreign exchange account, the others without it; the system
// parameters gate an operation as the funds form does: not offered, or a bank password
// the bank asks for and that is missing, sends nothing.
TEST_F(CliSessionTest, AccountsAndTheSystemParametersDecideWhatGoesOut) {
  // Banks 003 and 005 are the two candidates for an ordinary transfer, so leaving out --account is
  // ambiguous. The 999 row is the foreign exchange account, which the exchange commands pick by
  // themselves and a transfer refuses even when it is named.
  const std::vector<std::vector<std::string>> accounts = {{"003", "建设银行", "6227000011112222"},
                                                          {"005", "农业银行", "6228000033334444"},
                                                          {"999", "外汇", "FX0001"}};
  server_.Push({TStep::Packet(SuccessData(kAccountFields, accounts))});
  // For bank 003 the PASSWORD row makes 50017, the bank balance, ask for a bank password. For 999
  // the value "0" allows 90009, settling, and "1" closes 90008, buying.
  PushSuccess(kParamFields, {{"003", "50005", "0"},
                             {"005", "50005", "0"},
                             {"003", "50017", "0"},
                             {"003", "PASSWORD", "50017"},
                             {"999", "90009", "0"},
                             {"999", "90008", "1"}});
  for (int i = 0; i < 3; ++i) PushSuccess();
  const auto run =
      Run("login A002 pw\n"
          "transfer in 10\n"
          "transfer in 10 --account 6228000033334444\n"
          "balance bank --account 003\n"
          "balance bank --account 003 --bank-password bp99\n"
          "exchange settle 7.5\n"
          "exchange buy 7.5\n"
          "transfer in 10 --account 999\n");
  EXPECT_EQ(run.ExitCode, cli::ExitUsage);
  ASSERT_EQ(run.Results.size(), 8u) << run.Out;
  // In script order: the login passes, the transfer without an account fails, the one naming 005's
  // account passes, the bank balance fails without its password and passes with it, settling
  // passes, buying is closed, and the transfer on 999 fails.
  const std::vector<bool> ok = {true, false, true, false, true, true, false, false};
  for (size_t i = 0; i < ok.size(); ++i) EXPECT_EQ(run.Results[i]["ok"].Bool, ok[i]) << i << run.Out;
  EXPECT_NE(run.Results[1]["lastMsg"].String.find("--account"), std::string::npos);
  EXPECT_NE(run.Results[3]["lastMsg"].String.find("请输入正确的客户银行密码!"), std::string::npos);
  EXPECT_NE(run.Results[6]["lastMsg"].String.find("90008"), std::string::npos);
  const auto sent = Sent();
  // Counting the requests proves that the four refused commands were stopped before the wire. Had
  // one been sent, it would have used up a queued reply and shifted every index below.
  ASSERT_EQ(sent.size(), 5u);  // the login, the parameters and the three that may go
  EXPECT_EQ(sent[1].Header.substr(0, 5), "70002");
  EXPECT_EQ(sent[2].Value("CustBankAcctNo"), "6228000033334444");
  EXPECT_EQ(sent[3].Header.substr(0, 5), "90006");
  EXPECT_EQ(sent[3].Value("CustBankAcctNo"), "6227000011112222");
  EXPECT_EQ(sent[3].Value("CustBankPass"), "bp99");
  EXPECT_EQ(sent[4].Header.substr(0, 5), "90009");
  EXPECT_EQ(sent[4].Value("CustBankAcctNo"), "FX0001");
  // 7.5 yuan with a single decimal is still read as 750 fen.
  EXPECT_EQ(sent[4].Value("ChangeMoney"), "750");
}

// The address on the first login belongs to that login. The second gives none and goes back to the
// [system] address, and the request follows the latest login. The other fake must therefore see
// exactly one request.
TEST_F(CliSessionTest, LoginGoesToTheGivenAddressElseToTheSystemOne) {
  fakemw::TFakeMiddleware other;
  other.Push({TStep::Packet(SuccessData(kAccountFields, kAccountRows))});
  PushLoginReply();
  PushSuccess();
  const auto run = Run("login A001 pw 127.0.0.1 " + std::to_string(other.Port()) +
                       "\n"
                       "login A001 pw\n"
                       "request TQueryMarketMoney\n");
  EXPECT_EQ(run.ExitCode, cli::ExitOk) << run.Out;
  EXPECT_EQ(other.Requests().size(), 1u);
  const auto sent = Sent();
  ASSERT_EQ(sent.size(), 2u);  // the second login, then the request at that login's address
  EXPECT_EQ(sent[0].Header.substr(0, 5), "90001");
  EXPECT_EQ(sent[1].Header.substr(0, 5), "90011");
}

TEST_F(CliSessionTest, ALoginMakesTheAccountsTheSessionsAndItsTraderNamesTheLogOfLaterRequests) {
  PushFailure("21002", "资金密码错误");  // B002 is not logged in
  PushLoginReply();
  PushFailure("21010", "可用资金不足");
  const auto run = Run("login B002 x\nlogin A001 pw\nrequest TQueryMarketMoney\n");
  EXPECT_EQ(run.ExitCode, cli::ExitFailed);

  // The accounts come from the good login in the middle. Neither the failed login before it nor
  // the failed query after it may empty or replace them.
  TRecordSet& accounts = SessionDataSet();
  ASSERT_TRUE(accounts.Active());
  ASSERT_EQ(accounts.RecordCount(), 1);
  EXPECT_EQ(accounts.CellText(0, accounts.FieldIndex("CustBankAcctNo")), "6222020012345678");

  // The market funds failure is logged under A001, the trader of the last good login.
  bool found = false;
  for (const auto& [name, text] : LogFiles()) {
    if (text.find("21010") == std::string::npos) continue;
    found = true;
    EXPECT_TRUE(name.starts_with("A001")) << name;
  }
  EXPECT_TRUE(found);
  // Standard error carries the same blocks, with plain line ends.
  EXPECT_NE(run.Err.find("21010 : 可用资金不足"), std::string::npos) << run.Err;
  EXPECT_NE(run.Err.find("【登录】"), std::string::npos) << run.Err;
  EXPECT_EQ(run.Err.find('\r'), std::string::npos);
}

// A trader without an account after one with an account: the session holds no
// account at all, never the earlier trader's.
TEST_F(CliSessionTest, ALoginWithoutAccountsLeavesNoEarlierAccountsInTheSession) {
  // The second login succeeds with the same fields and no rows. It must replace the record set
  // rather than be taken as bringing nothing new, or trader A003 would go on with the account of
  // A001.
  PushLoginReply();
  PushSuccess(kAccountFields, {});
  const auto run = Run("login A001 pw\nlogin A003 pw\n");
  EXPECT_EQ(run.ExitCode, cli::ExitOk) << run.Out;
  EXPECT_EQ(SessionDataSet().RecordCount(), 0);
}

TEST_F(CliSessionTest, AFailedReplyGivesItsCodeAndMessageForThatCommandOnly) {
  PushLoginReply();
  // The failure sits between two good replies, so the last command shows that the code and both
  // messages are cleared for each command.
  PushFailure("21002", "资金密码错误");
  PushSuccess();
  const auto run = Run("login A001 pw\nrequest TQueryMarketMoney\nrequest TQueryMarketMoney\n");
  EXPECT_EQ(run.ExitCode, cli::ExitFailed);
  ASSERT_EQ(run.Results.size(), 3u) << run.Out;
  const TJson& failed = run.Results[1];
  EXPECT_FALSE(failed["ok"].Bool);
  EXPECT_EQ(failed["returnCode"].String, "21002");
  EXPECT_EQ(failed["returnMsg"].String, "资金密码错误");
  EXPECT_EQ(failed["lastMsg"].String, "21002 : 资金密码错误，请重新输入");  // the local text of the code
  const TJson& next = run.Results[2];
  EXPECT_TRUE(next["ok"].Bool);
  EXPECT_EQ(next["returnCode"].String, "");
  EXPECT_EQ(next["returnMsg"].String, "");
  EXPECT_EQ(next["lastMsg"].String, "");  // not the previous command's message
}

// A failed reply without code or text says more than its " : ".
TEST_F(CliSessionTest, AFailedReplyWithoutCodeOrTextSaysWhatItMayMean) {
  PushLoginReply();
  PushFailure("", "");
  const auto run = Run("login A001 pw\nrequest TQueryMarketMoney\n");
  ASSERT_EQ(run.Results.size(), 2u) << run.Out;
  EXPECT_FALSE(run.Results[1]["ok"].Bool);
  EXPECT_NE(run.Results[1]["lastMsg"].String.find("DefaultKey"), std::string::npos)
      << run.Results[1]["lastMsg"].String;
}

TEST_F(CliSessionTest, ACommandThatIsNotUnderstoodSendsNothing) {
  // Every entry must be refused on its own text: unknown classes, fields and commands, values out
  // of range, broken quoting, missing arguments, malformed amounts and dates, and requests that
  // lack their selector. To cover a new refusal, add its line here. The loop puts a valid login in
  // front of each, so "not logged in" cannot be the reason.
  const std::vector<std::string> lines = {
      "request TNoSuchRequest",
      "request TVantrel NoSuchField=1",
      "request TVantrel Direction=abc",
      "request TVantrel Direction=256",
      "request TVantrel Memo=\"not closed",
      "request TVantrel Memo=\"x\"glued",
      "request TVantrel justaword",
      "request TVantrel =1",
      "request",
      "login A001",
      "login A001 pw 127.0.0.1",
      "login A001 pw 127.0.0.1 99999",
      "logout now",
      // A selector decides what a request does: never left to a default.
      "request TVantrel CustTradeID=A001 CustMoneyPwd=pw CustBankAcctNo=6222020012345678 BankID=002 "
      "ChangeMoney=100",
      "request TBuyBalanceRate ChangeMoney=100",
      "request TQueryIOCommValue Memo=100",
      // Amounts are yuan with at most two decimals, read exactly.
      "transfer in 1,00",
      "transfer in 100.005",
      "transfer in 1e2",
      "transfer in 0",
      "transfer in -5",
      "transfer in",
      "transfer sideways 100",
      "transfer in 100 --account 999999",
      "transfer in 100 --bogus x",
      "exchange buy 1.234",
      "balance nowhere",
      "password short",
      "deposit 100 --method 3 --date 2027-01-03 --remit-account 1 --remit-bank b --remit-name n",
      "deposit 100 --method 1 --date 20270103 --remit-account 1 --remit-bank b --remit-name n",
      "deposit 100 --method 1 --date 2027-01-03 --remit-bank b --remit-name n",
      "state",
      "nosuchcommand",
      "\"unclosed",
  };
  for (const auto& line : lines) {
    SCOPED_TRACE(line);
    // A new session for each line keeps the login and any parameters already asked for from
    // carrying over, so each line is judged from the same start.
    ReleaseSession();
    const size_t before = server_.Requests().size();
    PushLoginReply();
    const auto run = Run("login A001 pw\n" + line + "\n");
    EXPECT_EQ(run.ExitCode, cli::ExitUsage);
    ASSERT_EQ(run.Results.size(), 2u) << run.Out;
    EXPECT_FALSE(run.Results[1]["ok"].Bool);
    EXPECT_NE(run.Results[1]["lastMsg"].String, "");
    // Even a line whose quotes are not closed must still report some command text and its own line
    // number, so that the user can find it in the script.
    EXPECT_FALSE(run.Results[1]["command"].String.empty());
    EXPECT_EQ(run.Results[1]["line"].Number, 2);
    EXPECT_EQ(run.Results[1]["returnCode"].String, "");
    // Requests pile up over the loop, so the count is compared with the one taken before this
    // round. One more is the login, and the refused line adds none.
    EXPECT_EQ(server_.Requests().size(), before + 1);  // the login only
  }
}

// The middle command is refused because of Bogus, but only after its Memo has been given. The
// third must carry neither "first" nor "changed", and no amount. Three requests are expected, as
// the refused one is not sent.
TEST_F(CliSessionTest, ARequestCarriesNoValueOfAnEarlierCommandOfItsClass) {
  PushLoginReply();
  PushSuccess();
  PushSuccess();
  const auto run =
      Run("login A001 pw\n"
          "request TVantrel Memo=first Direction=1 ChangeMoney=100\n"
          "request TVantrel Memo=changed Direction=0 Bogus=1\n"
          "request TVantrel Direction=0\n");
  EXPECT_EQ(run.ExitCode, cli::ExitUsage);
  const auto sent = Sent();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[2].Header.substr(0, 5), "90005");  // the direction given
  EXPECT_EQ(sent[2].Value("Memo"), "");
  EXPECT_EQ(sent[2].Value("ChangeMoney"), "");
}

// Before a login, and after a failed one, nothing is sent: every command that needs a
// login fails with "未登录" (never "端口号无效：:0").
TEST_F(CliSessionTest, ARequestBeforeALoginFailsWithNotLoggedInAndSendsNothing) {
  // The only reply queued is for the failed login. The commands around it must stop before the
  // network, so they need none.
  PushFailure("21002", "资金密码错误");
  const auto run =
      Run("request TQueryMarketMoney CustTradeID=A001\n"
          "transfer in 100\n"
          "login A001 wrong\n"
          "balance market\n"
          "request TVantrel Direction=1 ChangeMoney=100\n");
  // Not being logged in counts as a failed command and not as a wrong command line, hence
  // ExitFailed and not ExitUsage.
  EXPECT_EQ(run.ExitCode, cli::ExitFailed) << run.Out;
  ASSERT_EQ(run.Results.size(), 5u) << run.Out;
  // Index 2 is left out because it is the login itself, which fails with the middleware's own
  // message.
  for (size_t i : {0u, 1u, 3u, 4u}) {
    EXPECT_FALSE(run.Results[i]["ok"].Bool);
    EXPECT_EQ(run.Results[i]["lastMsg"].String, "未登录") << i;
    EXPECT_TRUE(run.Results[i]["rows"].Items.empty());
  }
  EXPECT_EQ(server_.Requests().size(), 1u);  // the failed login only
}

// A usage error outranks a failure, and a failure outranks success, wherever they stand in the
// script. The case {"bad", "fail"} shows that a later, milder failure does not lower the code
// already reached.
TEST_F(CliSessionTest, TheExitCodeIsTheWorstOutcomeAndTheSessionGoesOnAfterEach) {
  // "ok" and "fail" send a market funds query answered so; "bad" is not understood.
  struct TCase {
    std::vector<std::string> Steps;
    int ExitCode;
  };
  const std::vector<TCase> cases = {
      {{"ok", "ok"}, cli::ExitOk},
      {{"ok", "fail"}, cli::ExitFailed},
      {{"fail", "ok"}, cli::ExitFailed},
      {{"bad", "ok"}, cli::ExitUsage},
      {{"fail", "bad", "ok"}, cli::ExitUsage},
      {{"bad", "fail"}, cli::ExitUsage},
  };
  for (const auto& c : cases) {
    std::string script = "login A001 pw\n";
    PushLoginReply();
    for (const auto& step : c.Steps) {
      if (step == "bad") {
        script += "request TNoSuchRequest\n";
        // No reply is queued for this step, because the command sends nothing. An extra reply
        // would be taken by the next command and shift all the outcomes after it.
        continue;
      }
      script += "request TQueryMarketMoney\n";
      if (step == "ok")
        PushSuccess();
      else
        PushFailure("21010", "可用资金不足");
    }
    const auto run = Run(script);
    EXPECT_EQ(run.ExitCode, c.ExitCode) << script;
    ASSERT_EQ(run.Results.size(), c.Steps.size() + 1) << script;
    for (size_t i = 0; i < c.Steps.size(); ++i)
      EXPECT_EQ(run.Results[i + 1]["ok"].Bool, c.Steps[i] == "ok") << script << " step " << i;
    ReleaseSession();
  }
}

// The secret stands in every place a user might put it: as login password, as plain and quoted
// field value, in refused lines, as a bare word and as a command name. Messages that quote the
// script must leave it out in all three formats.
TEST_F(CliSessionTest, PasswordsOfTheScriptAreNeverShownOrLogged) {
  const std::string secret = "Zq9-secret";
  for (const auto format : {cli::TOutputFormat::Json, cli::TOutputFormat::Table, cli::TOutputFormat::Csv}) {
    ReleaseSession();
    // Three replies for the three commands that send: the failed login, the good one and the
    // transfer. The remaining lines are refused before sending.
    PushFailure("21002", "资金密码错误");
    PushLoginReply();
    PushFailure("21003", "银行密码错误");
    const auto run =
        Run("login A001 " + secret +
                "\n"
                "login A001 " +
                secret +
                "\n"
                "request TVantrel CustMoneyPwd=" +
                secret + " CustBankPass=\"" + secret +
                "\" Direction=1 ChangeMoney=100\n"
                "request TVantrel CustMoneyPwd=" +
                secret + " Bogus=1\n" + "request TVantrel " + secret + "\n" + "login A001 " + secret +
                " 127.0.0.1 99999\n" + "request TModifyMoneyPassWord NCustMoneyPwd=" + secret +
                " Direction=1\n" + secret + "\n",
            format);
    EXPECT_EQ(run.ExitCode, cli::ExitUsage);
    EXPECT_EQ(run.Out.find(secret), std::string::npos) << run.Out;
    EXPECT_EQ(run.Err.find(secret), std::string::npos) << run.Err;
    for (const auto& [name, text] : LogFiles()) EXPECT_EQ(text.find(secret), std::string::npos) << name;
  }
  // The values did reach the middleware.
  EXPECT_NE(Sent().back().Value("CustBankPass"), "");
}

TEST_F(CliSessionTest, JsonStringsAreEscapedAndStayUtf8) {
  // One value for each kind of character that a JSON string has to treat with care. They travel
  // through the reply and back through the JSON reader, so the row must come out unchanged.
  const std::vector<std::string> values = {"q\"uote", "back\\slash", "tab\there", "ctl\x01\x1f",
                                           "del\x7f", "中文，全角",  "/slash"};
  PushLoginReply();
  PushSuccess({"A", "B", "C", "D", "E", "F", "G"}, {values});
  const auto run = Run("login A001 pw\nrequest TQueryVantrelState\n");
  ASSERT_EQ(run.Results.size(), 2u) << run.Out;
  ASSERT_EQ(run.Results[1]["rows"].Items.size(), 1u);
  EXPECT_EQ(run.Results[1]["rows"].Items[0].Strings(), values);
  // The round trip alone would not notice raw control bytes that a tolerant reader accepts, so the
  // escaped form is checked in the output itself: four hex digits, in capitals.
  EXPECT_NE(run.Out.find("ctl\\u0001\\u001F"), std::string::npos) << run.Out;
}

TEST(CliJsonTest, BytesThatAreNotUtf8BecomeReplacementCharacters) {
  struct TCase {
    std::string Input;
    std::string Expected;  // what a reader gets back
  };
  const std::string r = "\xEF\xBF\xBD";  // U+FFFD
  // Each invalid byte becomes one replacement character, so the three bytes of a surrogate give
  // three of them. The first literal is split because "\xFFb" would be read as one longer hex
  // escape. The last case mixes a four-byte and a three-byte character that must pass untouched.
  const std::vector<TCase> cases = {
      {"a\xFF"
       "b",
       "a" + r + "b"},
      {"\xE4\xB8", r + r},                                               // cut short
      {"\xC0\xAF", r + r},                                               // overlong "/"
      {"\xED\xA0\x80", r + r + r},                                       // a surrogate
      {"\xF4\x90\x80\x80", r + r + r + r},                               // above U+10FFFF
      {"\xF0\x9F\x98\x80\xE4\xB8\xAD", "\xF0\x9F\x98\x80\xE4\xB8\xAD"},  // kept as it is
  };
  for (const auto& c : cases) {
    const std::string quoted = cli::JsonQuoted(c.Input);
    // Only what a reader gets back is compared, so the output may hold the replacement character
    // as bytes or as an escape.
    EXPECT_EQ(ParseJson(quoted).String, c.Expected) << quoted;
  }
}

// A proxy stand-in that records the first bytes a client sends it and hangs up.
class TRecordingProxy {
 public:
  TRecordingProxy()
      : state_(std::make_shared<TState>()), server_([state = state_](nettest::TTestSocket& socket) {
          // The handler runs on the server's side while the test reads the result, hence the lock.
          // The lambda holds its own share of the state, so the state lives as long as the handler
          // does.
          const std::string got = socket.RecvSome(512);
          std::lock_guard lock(state->Mutex);
          state->Got += got;
        }) {}
  int Port() const { return server_.Port(); }
  std::string Got() {
    // The wait has to come before the lock. A handler that is still to append needs the mutex, and
    // waiting for it while holding that mutex would never end.
    server_.WaitIdle();
    std::lock_guard lock(state_->Mutex);
    return state_->Got;
  }

 private:
  struct TState {
    std::mutex Mutex;
    std::string Got;
  };
  // Declared before server_, because the server's handler copies this pointer while the
  // constructor's initializers run.
  std::shared_ptr<TState> state_;
  nettest::TLoopbackServer server_;
};

TEST_F(CliSessionTest, TheCommandLineProxyReplacesTheOneOfBankIni) {
  struct TCase {
    const char* Kind;
    std::string FirstBytes;
  };
  // The opening bytes tell the protocols apart: SOCKS 4 starts with version 4 and command 1 for
  // connect, and 4a starts the same way, SOCKS 5 starts with version 5, and an HTTP proxy gets a
  // CONNECT line.
  const std::vector<TCase> cases = {{"socks4", std::string("\x04\x01", 2)},
                                    {"socks4a", std::string("\x04\x01", 2)},
                                    {"socks5", std::string("\x05", 1)},
                                    {"http", "CONNECT "}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Kind);
    TRecordingProxy proxy;
    cli::TProxyOverride option;
    cli::ParseProxyKind(c.Kind, option);
    cli::ParseProxyAddress("127.0.0.1:" + std::to_string(proxy.Port()), option);
    const auto run = Run("login A001 pw\n", cli::TOutputFormat::Json, option);
    EXPECT_EQ(run.ExitCode, cli::ExitFailed);
    EXPECT_TRUE(proxy.Got().starts_with(c.FirstBytes));
    ReleaseSession();
  }
  // The proxy hangs up each time, and the login must then fail. Any request here would mean that
  // it went on to the middleware directly, around the proxy the user chose.
  EXPECT_TRUE(server_.Requests().empty());

  // A user name asks the SOCKS 5 proxy for the user name method (2) as well.
  {
    TRecordingProxy proxy;
    cli::TProxyOverride option;
    cli::ParseProxyKind("socks5", option);
    cli::ParseProxyAddress("127.0.0.1:" + std::to_string(proxy.Port()), option);
    option.User = "u";
    option.Password = "p";
    Run("login A001 pw\n", cli::TOutputFormat::Json, option);
    const std::string got = proxy.Got();
    // The second byte is read next as a count, so there must be one.
    ASSERT_GE(got.size(), 2u);
    // A SOCKS 5 greeting is the version, the number of methods and the methods themselves. For the
    // bytes 5, 2, 0, 2 the search covers just 0 and 2. Starting at offset 2 keeps the count, which
    // may also be 2, from being taken for the method.
    EXPECT_NE(got.substr(2, static_cast<unsigned char>(got[1])).find('\x02'), std::string::npos);
    ReleaseSession();
  }

  // Bank.ini's proxy is used unless --proxy none says otherwise.
  TRecordingProxy iniProxy;
  WriteIni("[SocksParam]\nUseSocks=1\nSocksType=2\nSocksHost=127.0.0.1\nSocksPort=" +
           std::to_string(iniProxy.Port()) + "\n");
  EXPECT_EQ(Run("login A001 pw\n").ExitCode, cli::ExitFailed);
  ReleaseSession();
  cli::TProxyOverride direct;
  cli::ParseProxyKind("none", direct);
  // Queued only now, because the run before it ends at the proxy and needs no reply from the fake.
  PushLoginReply();
  EXPECT_EQ(Run("login A001 pw\n", cli::TOutputFormat::Json, direct).ExitCode, cli::ExitOk);
  EXPECT_TRUE(iniProxy.Got().starts_with("\x05"));
  // One request in all: the direct login. The four kinds, the login with a user name and the one
  // through Bank.ini's proxy left nothing here.
  EXPECT_EQ(server_.Requests().size(), 1u);
}

TEST_F(CliSessionTest, ALoginThroughAProxyThatNeverAnswersFailsWithinItsTimeOut) {
  std::string ini = fakemw::TestIniText();
  // The 12 is the length of "TimeOut=3000". This text does not go through WriteIni, so the file's
  // port is not the fake's, which is why the login below gives the address itself.
  ini.replace(ini.find("TimeOut=3000"), 12, "TimeOut=1500");
  fakemw::WriteTestIni(home_.Path(), ini);
  for (const char* kind : {"socks4", "socks5", "http"}) {
    SCOPED_TRACE(kind);
    nettest::TSilentServer proxy;
    cli::TProxyOverride option;
    cli::ParseProxyKind(kind, option);
    cli::ParseProxyAddress("127.0.0.1:" + std::to_string(proxy.Port()), option);
    const auto began = std::chrono::steady_clock::now();
    const auto run = Run("login A001 pw 127.0.0.1 " + std::to_string(server_.Port()) + "\n",
                         cli::TOutputFormat::Json, option);
    // The limit is the configured 1500 ms plus one second of allowance for a slow machine, so the
    // login must end by its own time-out and within 2.5 seconds.
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(1500 + 1000));
    EXPECT_EQ(run.ExitCode, cli::ExitFailed);
    ASSERT_EQ(run.Results.size(), 1u) << run.Out;
    EXPECT_FALSE(run.Results[0]["ok"].Bool);
    // The configured prefix and the reason after it.
    const std::string lastMsg = run.Results[0]["lastMsg"].String;
    EXPECT_TRUE(lastMsg.starts_with("连接资金中间件失败：")) << lastMsg;
    // The prefix alone would tell the user nothing about the cause, so some text has to follow it.
    EXPECT_GT(lastMsg.size(), std::string("连接资金中间件失败：").size()) << lastMsg;  // the hn0001 text
    // The log block: the hn0001 text followed directly by the connect's error.
    EXPECT_NE(run.Err.find("连接资金中间件失败：Connect timed out."), std::string::npos) << run.Err;
    // Exactly one connection shows that the proxy was really used and that the login did not try
    // it a second time.
    EXPECT_EQ(proxy.Accepted(), 1);
    ReleaseSession();
  }
  EXPECT_TRUE(server_.Requests().empty());
}

TEST(CliProxyOptionTest, BadKindsAndAddressesAreUsageErrors) {
  cli::TProxyOverride proxy;
  EXPECT_THROW(cli::ParseProxyKind("socks6", proxy), cli::TUsageError);
  // In turn: no port, no host, a port below and one above the range 1 to 65535, a number with a
  // letter behind it, and an empty port. The letter case fails if the parser stops at the first
  // character that is not a digit and accepts the 12.
  for (const char* address : {"127.0.0.1", ":1080", "host:0", "host:65536", "host:12a", "host:"}) {
    SCOPED_TRACE(address);
    EXPECT_THROW(cli::ParseProxyAddress(address, proxy), cli::TUsageError);
  }
  cli::ParseProxyAddress("proxy.example:3128", proxy);
  EXPECT_EQ(proxy.Host, "proxy.example");
  EXPECT_EQ(proxy.Port, 3128);
}

}  // namespace
}  // namespace vantrel
