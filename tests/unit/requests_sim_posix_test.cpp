// Every request class end to end against the middleware simulator in-process: the
// shipped Bank.ini aimed at it, a real login, then each request in turn, in every reply
// framing the simulator offers and through real SOCKS 4, 4A, 5 and HTTP CONNECT proxies.
// Money that moves is checked both in the decoded replies and in the simulator's state.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/clock.h"
#include "common/file_system.h"
#include "common/ini_file.h"
#include "common/paths.h"
#include "common/text.h"
#include "net/socks_param.h"
#include "net_test_support.h"
#include "protocol/request_registry.h"
#include "protocol/requests_funds.h"
#include "protocol/requests_session.h"
#include "protocol/session.h"
#include "session_support.h"
#include "test_support.h"
#include "vantrel-middleware/middleware_server.h"
#include "vantrel-middleware/scenario.h"

namespace vantrel {
namespace {

using middleware::TKeyPackets;
using middleware::TMiddlewareServer;
using middleware::TServerOptions;
using namespace nettest;

// A001 of the shipped scenario: one account at bank 002, no fees, no bank password asked.
constexpr const char* kTrader = "A001";
// Both traders use this funds password. The password step of the catalogue test changes A001's to
// 654321 and then changes it back, so the requests after that step can go on sending this one.
constexpr const char* kFundsPwd = "123456";
constexpr const char* kAccount = "6222020012345678";
constexpr const char* kBank = "002";
constexpr const char* kBankPwd = "654321";
// A002's foreign-exchange account at 7.1250 yuan per unit.
constexpr const char* kFxTrader = "A002";
constexpr const char* kFxAccount = "6222029900001111";
constexpr const char* kFxBank = "999";

std::string Today() { return FormatYmd(NowLocal()); }
// FormatDate turns the eight digits into the dashed form the decoded replies show, as 20240129
// becomes 2024-01-29.
std::string TodayDashed() { return TBankTransfer::FormatDate(Today()); }

// A decoded cell by field name; fails the test when the reply has no such field or row.
std::string Cell(const TBankTransfer& request, int row, std::string_view field) {
  // A closed record set is given column -1, the same as an unknown field, so the single check
  // below covers both of them and a row past the end. A negative row is not checked, so callers
  // must pass 0 or more.
  const int column = request.DataSet.Active() ? request.DataSet.FieldIndex(field) : -1;
  if (column < 0 || row >= request.DataSet.RecordCount()) {
    // The failure is not fatal: the caller gets an empty text and its remaining checks still run.
    ADD_FAILURE() << "no " << field << " in row " << row << " of the " << request.Caption << " reply";
    return {};
  }
  return std::string(request.DataSet.CellText(row, column));
}

// -1 keeps "no record set" apart from 0, which is a proper answer: A001's exchange query succeeds
// with no rows.
int Rows(const TBankTransfer& request) {
  return request.DataSet.Active() ? request.DataSet.RecordCount() : -1;
}

// Every test has a session of its own; the app path goes back to where it was.
class RequestsSimTest : public testing::Test, public TSessionFixture {
 protected:
  // The path has to be taken here, because WriteBankIni later points the application at the
  // temporary directory and TearDown needs the earlier value.
  RequestsSimTest() : oldAppPath_(AppPath()) {}

  // Framings that keep the connection leave the shared client connected, so it is closed here,
  // while the simulator still exists: sim_ is destroyed only with the fixture, after TearDown.
  void TearDown() override {
    SharedClient().Disconnect();
    SetAppPath(oldAppPath_);
  }

  // Must run before WriteBankIni, which writes the port found here into the file. A failed ASSERT
  // leaves only this helper, not the test, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
  void StartSimulator(TServerOptions options) {
    // Port 0 lets the system choose a free port, which is read back through Port(); whatever port
    // the caller put into the options is overwritten.
    options.Port = 0;
    // Each start builds the shipped scenario again, so balances, passwords and bookings begin from
    // the same state whatever an earlier simulator went through.
    sim_ = std::make_unique<TMiddlewareServer>(middleware::ShippedScenario(), std::move(options));
    sim_->Start();
    ASSERT_GT(sim_->Port(), 0);
  }

  // The shipped Bank.ini with the simulator's address: its captions, messages and field
  // lists are what a deployment decodes with.
  void WriteBankIni(const std::string& host, bool keepConnection) {
    const auto shipped = ReadWholeFile(std::string(VANTREL_SOURCE_DIR) + "/config/Bank.ini");
    ASSERT_TRUE(shipped.has_value());
    // The bytes are copied unchanged first, and then four keys of [system] are overwritten in the
    // copy, so the rest of the file reaches the client as shipped and the file in the source tree
    // is not touched.
    WriteFileAtomic(home_.Path() + "Bank.ini", *shipped);
    TIniFile ini(home_.Path() + "Bank.ini");
    ini.WriteString("system", "Host", host);
    ini.WriteInteger("system", "Port", sim_->Port());
    ini.WriteBool("system", "ConnectStyle", keepConnection);
    ini.WriteInteger("system", "ReadTimeOut", 10000);
    // The path is switched last, when the file in the new directory is complete.
    SetAppPath(home_.Path());
  }

  // Reads the test's own copy, so the expected messages follow the shipped file rather than a text
  // repeated here. A missing key gives an empty text.
  std::string IniValue(std::string_view key) const {
    return TIniFile(home_.Path() + "Bank.ini").ReadString("Values", key, "");
  }

  // Executes and remembers the class as covered.
  bool Run(TBankTransfer& request, std::string_view className) {
    // The name is noted before Execute, so a request that is refused counts as covered too. It is
    // the caller's spelling that is stored, and the catalogue test compares it exactly with
    // RequestClassNames().
    covered_.insert(std::string(className));
    return request.Execute();
  }

  // Failures are reported without ending the test, so a caller that cannot go on without a session
  // has to put ASSERT_TRUE around the call.
  bool Login(const char* trader, const char* password) {
    TBankLogin login(Session());
    login.Paras.CustTradeID = trader;
    login.Paras.CustMoneyPwd = password;
    const bool ok = Run(login, "TBankLogin");
    EXPECT_TRUE(ok) << login.LastMsg;
    if (ok) {
      EXPECT_EQ(login.LastMsg, login.Caption + IniValue("hn0008"));
    }
    return ok;
  }

  // Reads the simulator's own state instead of a decoded reply. The result is a copy, so it has to
  // be fetched again after each request whose effect is to be seen.
  middleware::TSimTrader Trader(const std::string& id) const {
    const auto trader = sim_->Market().Trader(id);
    if (!trader) ADD_FAILURE() << "no trader " << id;
    // An unknown id has already failed the test; the default trader only lets the caller's
    // comparisons run without reading an empty optional.
    return trader.value_or(middleware::TSimTrader{});
  }
  middleware::TSimAccount Account(const std::string& id, const std::string& acctNo) const {
    // Trader(id) returns a temporary. Binding its member Accounts to the loop keeps the whole
    // object alive until the loop ends; going through a function that returns a reference would
    // not.
    for (const auto& account : Trader(id).Accounts)
      if (account.CustBankAcctNo == acctNo) return account;
    ADD_FAILURE() << "no account " << acctNo;
    return {};
  }

  // Fills a transfer of A001 at bank 002: direction 1 pays in, 0 pays out. A test that wants
  // another value, such as a wrong funds password, sets it after this call.
  static void FillTransfer(TVantrel& transfer, std::uint8_t direction) {
    transfer.CustBankAcctNo = kAccount;
    transfer.CustTradeID = kTrader;
    transfer.CustBankPass = kBankPwd;
    transfer.CustMoneyPwd = kFundsPwd;
    // Amounts are sent as text in fen: 10000 is 100.00 yuan.
    transfer.ChangeMoney = "10000";
    transfer.Memo = direction == 1 ? "追加保证金" : "";
    transfer.BankID = kBank;
    transfer.Direction = direction;
  }

  // Path() is joined straight to "Bank.ini", so it must end with a separator.
  TempDir home_;
  std::unique_ptr<TMiddlewareServer> sim_;
  std::set<std::string> covered_;

 private:
  std::string oldAppPath_;
};

// What a transfer's last Execute did, in the words an error box after it uses: sent and
// answered (done or refused), sent with its outcome unknown, or not sent at all.
TEST_F(RequestsSimTest, TheDeliveryNoteOfATransferSaysWhatBecameOfIt) {
  struct TCase {
    const char* Name;
    middleware::TFault Fault;
    const char* FundsPwd;
    bool StopFirst;  // the middleware is gone before the transfer
    // Only a part of the note: the test searches for it, so the note may say more around it.
    const char* Note;
    // Expected change of the trader's market funds in fen, read from the simulator and not from
    // the reply.
    std::int64_t Moved;
  };
  // The third row is where the two sides differ: the simulator books the 10000 fen and then cuts
  // its reply, so the money has moved while the client can only call the outcome unknown. In the
  // second row the wrong password is answered with a refusal, so the note is the same as for
  // success but nothing moves.
  const TCase cases[] = {
      {"done", middleware::TFault::None, kFundsPwd, false, "请求已发出，中间件已应答", 10000},
      {"refused by the middleware", middleware::TFault::None, "000000", false, "请求已发出，中间件已应答", 0},
      {"reply cut after booking", middleware::TFault::CloseMidReply, kFundsPwd, false, "本笔业务的结果未知",
       10000},
      {"no middleware", middleware::TFault::None, kFundsPwd, true, "请求未发送，资金没有变动。", 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TServerOptions options;
    options.Fault = c.Fault;
    // 90004 is the code of a transfer in, so the fault spares the login that has to succeed first.
    options.FaultTradeCode = "90004";
    ASSERT_NO_FATAL_FAILURE(StartSimulator(options));
    // With no kept connection the transfer has to connect for itself, so after the simulator stops
    // it fails before anything is sent, which is the outcome the last row expects.
    ASSERT_NO_FATAL_FAILURE(WriteBankIni("127.0.0.1", false));
    ASSERT_TRUE(Login(kTrader, kFundsPwd));
    const std::int64_t before = Trader(kTrader).MarketFunds;
    TVantrel transfer(Session());
    FillTransfer(transfer, 1);
    transfer.CustMoneyPwd = c.FundsPwd;
    // Stop ends the service only. The object stays, and its market is still read below to show
    // that nothing moved.
    if (c.StopFirst) sim_->Stop();
    // The counter must rise by exactly one in each case, including the one in which nothing could
    // be sent.
    const std::uint64_t runs = transfer.Executions();
    transfer.Execute();
    EXPECT_EQ(transfer.Executions(), runs + 1);
    EXPECT_NE(transfer.DeliveryNote().find(c.Note), std::string::npos) << transfer.DeliveryNote();
    EXPECT_EQ(Trader(kTrader).MarketFunds, before + c.Moved);
    // For the row that stopped the simulator early this is a second Stop, which therefore has to
    // be accepted. In the other rows it ends the old server before the next round replaces it.
    sim_->Stop();
  }
}

// ---- the whole catalogue in each framing of the replies ----

struct TFraming {
  // Becomes the last part of the test's name, so it must be unique in the table and hold only
  // letters, digits and underscores.
  const char* Name;
  bool Scramble;
  TKeyPackets KeyPackets;
  bool ScrambleKeyPackets;
  std::size_t PacketSize;  // 0: the simulator's default
  bool KeepConnection;     // [system] ConnectStyle
};

// Not every combination is listed, but each of the three key packet modes runs both with a kept
// connection and with a new one per request.
const TFraming kFramings[] = {
    {"Plain", false, TKeyPackets::None, false, 0, false},
    {"Scrambled", true, TKeyPackets::None, false, 0, true},
    {"KeyEachReplyPlain", false, TKeyPackets::EachReply, false, 0, false},
    {"KeyEachReplyKept", true, TKeyPackets::EachReply, false, 0, true},
    {"KeyEachConnectionScrambledKept", true, TKeyPackets::EachConnection, true, 0, true},
    {"KeyEachConnectionScrambled", true, TKeyPackets::EachConnection, true, 0, false},
    {"SmallPackets", true, TKeyPackets::None, false, 300, false},
    {"SmallPacketsKept", false, TKeyPackets::EachConnection, false, 300, true},
};

class RequestsSimFraming : public RequestsSimTest, public testing::WithParamInterface<TFraming> {};

// The blocks share one simulator and must stay in this order: the transfers create the serial
// numbers and totals that the later queries look for, and the set collected by Run is compared
// with the catalogue only at the end.
TEST_P(RequestsSimFraming, EveryRequestClass) {
  const TFraming& framing = GetParam();
  TServerOptions options;
  options.Scramble = framing.Scramble;
  options.KeyPackets = framing.KeyPackets;
  options.ScrambleKeyPackets = framing.ScrambleKeyPackets;
  if (framing.PacketSize != 0) options.PacketSize = framing.PacketSize;
  ASSERT_NO_FATAL_FAILURE(StartSimulator(options));
  ASSERT_NO_FATAL_FAILURE(WriteBankIni("127.0.0.1", framing.KeepConnection));

  {
    // Written out instead of calling Login(), because the reply's record is checked as well.
    TBankLogin login(Session());
    login.Paras.CustTradeID = kTrader;
    login.Paras.CustMoneyPwd = kFundsPwd;
    ASSERT_TRUE(Run(login, "TBankLogin")) << login.LastMsg;
    EXPECT_EQ(login.LastMsg, "登录成功!");
    ASSERT_EQ(Rows(login), 1);
    EXPECT_EQ(Cell(login, 0, "BankID"), kBank);
    EXPECT_EQ(Cell(login, 0, "BankName"), "华信银行");
    EXPECT_EQ(Cell(login, 0, "CustBankAcctNo"), kAccount);
    // The test never sets an address on the request, so this port can only have come from
    // Bank.ini.
    EXPECT_EQ(LoginInfo().Port, sim_->Port());
    EXPECT_EQ(LoginInfo().CustTradeID, kTrader);
    // Shows that ConnectStyle took effect: the shared client is still connected after the reply
    // only if the framing keeps its connection.
    EXPECT_EQ(SharedClient().Connected(), framing.KeepConnection);
  }
  {
    TQuerySysParam params(Session());
    params.SubCode = "0";
    params.CustTradeID = kTrader;
    params.CustMoneyPwd = kFundsPwd;
    ASSERT_TRUE(Run(params, "TQuerySysParam")) << params.LastMsg;
    EXPECT_EQ(Rows(params), 39);  // every bank's parameters, in file order
    EXPECT_EQ(params.ParamValue("50005", kBank), "0");
    EXPECT_EQ(params.ParamValue("password", "005"), "50006,50015,50017");
    std::string value;
    // The flag starts as the opposite of what is expected, true before IFRATE and then false
    // before 90013, so a call that left it alone would fail either check.
    bool flag = true;
    params.ParamFlag("IFRATE", kBank, value, flag);
    EXPECT_EQ(value, "1");
    EXPECT_FALSE(flag);
    params.ParamFlag("90013", kBank, value, flag);
    EXPECT_TRUE(flag);
  }
  {
    TQueryIOCommValue commission(Session());
    commission.CustTradeID = kTrader;
    commission.CustMoneyPwd = kFundsPwd;
    // The amount to be charged travels in Memo, in fen; this request has no amount field of its
    // own.
    commission.Memo = "10000";
    commission.Direction = 1;
    commission.BankID = kBank;
    ASSERT_TRUE(Run(commission, "TQueryIOCommValue")) << commission.LastMsg;
    ASSERT_EQ(Rows(commission), 1);
    EXPECT_EQ(Cell(commission, 0, "Param"), "50005");
    EXPECT_EQ(commission.CommissionText(), "0.00");
  }
  {
    TQueryWebUrl url(Session());
    url.CustTradeID = kTrader;
    url.ChangeMoney = "10000";
    url.Sign = "0";
    url.TradeType = "1";
    url.BankID = kBank;
    ASSERT_TRUE(Run(url, "TQueryWebUrl")) << url.LastMsg;
    ASSERT_EQ(Rows(url), 1);
    // rfind with position 0 asks whether the address begins with this text, so further parameters
    // may follow. The account number in it was not set on the request: the simulator adds it.
    EXPECT_EQ(Cell(url, 0, "URL")
                  .rfind("http://127.0.0.1:8080/ebank/002/transfer.do?TradeNo=A001&BankID=002"
                         "&AcctNo=6222020012345678&TradeType=1&Amount=10000&TradeDate=" +
                             Today(),
                         0),
              0u)
        << Cell(url, 0, "URL");
  }
  // The second round undoes the first, changing 654321 back to the usual password. Without it
  // every later request that sends the funds password would be refused.
  for (const auto& [from, to] : {std::pair{kFundsPwd, "654321"}, std::pair{"654321", kFundsPwd}}) {
    TModifyMoneyPassWord password(Session());
    password.CustTradeID = kTrader;
    password.CustMoneyPwd = from;
    password.NCustMoneyPwd = to;
    ASSERT_TRUE(Run(password, "TModifyMoneyPassWord")) << password.LastMsg;
    EXPECT_EQ(password.LastMsg, "修改资金密码成功!");
    // The simulator's state is checked too, so a success message without a real change would not
    // pass.
    EXPECT_EQ(Trader(kTrader).FundsPassword, to);
  }

  // Declared outside the block because the detail and state queries further down look these serial
  // numbers up.
  std::string inWater, inBankWater, outWater;
  {
    TVantrel in(Session());
    FillTransfer(in, 1);
    ASSERT_TRUE(Run(in, "TVantrel")) << in.LastMsg;
    EXPECT_EQ(in.Caption, "入金");
    ASSERT_EQ(Rows(in), 1);
    EXPECT_EQ(Cell(in, 0, "TradeType"), "1");
    EXPECT_EQ(Cell(in, 0, "ChangeMoney"), "10000");  // not a decoding request: fen as sent
    EXPECT_EQ(Cell(in, 0, "Memo"), "追加保证金");
    inWater = Cell(in, 0, "CompWaterID");
    inBankWater = Cell(in, 0, "BankWaterID");
    EXPECT_EQ(inWater.rfind(Today(), 0), 0u) << inWater;
    // 10,000,000 fen at the start plus the 10,000 paid in.
    EXPECT_EQ(Trader(kTrader).MarketFunds, 10'010'000);

    TVantrel out(Session());
    FillTransfer(out, 0);
    ASSERT_TRUE(Run(out, "TVantrel")) << out.LastMsg;
    EXPECT_EQ(out.Caption, "出金");
    EXPECT_EQ(Cell(out, 0, "TradeType"), "0");
    EXPECT_EQ(Cell(out, 0, "CommMoney"), "0");
    outWater = Cell(out, 0, "CompWaterID");
    EXPECT_NE(outWater, inWater);
    EXPECT_EQ(Trader(kTrader).MarketFunds, 10'000'000);
    // The two transfers cancel out, leaving 5,000,000 fen at the bank, which the card query below
    // shows as 50000.00.
    EXPECT_EQ(Account(kTrader, kAccount).BankFunds, 5'000'000);
  }
  {
    TQueryTransferMore details(Session());
    details.CustBankAcctNo = kAccount;
    details.CustTradeID = kTrader;
    details.CustMoneyPwd = kFundsPwd;
    ASSERT_TRUE(Run(details, "TQueryTransferMore")) << details.LastMsg;
    ASSERT_EQ(Rows(details), 4);  // two from the scenario, then ours
    EXPECT_EQ(Cell(details, 0, "ChangeMoney"), "20000.00");
    EXPECT_EQ(Cell(details, 0, "TradeDate"), "2024-01-29");
    EXPECT_EQ(Cell(details, 0, "TradeTime"), "10:15:30");
    EXPECT_EQ(Cell(details, 2, "CompWaterID"), inWater);
    EXPECT_EQ(Cell(details, 2, "TradeType"), "1");
    // The transfer's own reply left 10000 as it was sent, while this query decodes fen into yuan,
    // giving 100.00.
    EXPECT_EQ(Cell(details, 2, "ChangeMoney"), "100.00");
    EXPECT_EQ(Cell(details, 2, "CommMoney"), "0.00");
    EXPECT_EQ(Cell(details, 2, "TradeDate"), TodayDashed());
    EXPECT_EQ(Cell(details, 2, "Memo"), "追加保证金");
    EXPECT_EQ(Cell(details, 3, "CompWaterID"), outWater);
    EXPECT_EQ(Cell(details, 3, "TradeType"), "0");
    EXPECT_EQ(Cell(details, 3, "ChangeMoney"), "100.00");
  }
  {
    TQueryBankMoney custody(Session());
    custody.CustBankAcctNo = kAccount;
    custody.CustTradeID = kTrader;
    custody.BankID = kBank;
    ASSERT_TRUE(Run(custody, "TQueryBankMoney")) << custody.LastMsg;
    ASSERT_EQ(Rows(custody), 1);
    // QueryDate was not set on the request, so this also checks that it defaults to today.
    EXPECT_EQ(Cell(custody, 0, "QueryDate"), TodayDashed());
    EXPECT_EQ(Cell(custody, 0, "LastBalance"), "100000.00");
    EXPECT_EQ(Cell(custody, 0, "InMoney"), "100.00");
    EXPECT_EQ(Cell(custody, 0, "OutMoney"), "100.00");
    EXPECT_EQ(Cell(custody, 0, "CurBalance"), "100000.00");
  }
  {
    TQueryCardMoeny card(Session());
    card.CustBankAcctNo = kAccount;
    card.CustTradeID = kTrader;
    card.CustBankPass = kBankPwd;
    card.CustMoneyPwd = kFundsPwd;
    card.BankID = kBank;
    ASSERT_TRUE(Run(card, "TQueryCardMoeny")) << card.LastMsg;
    ASSERT_EQ(Rows(card), 1);
    EXPECT_EQ(Cell(card, 0, "BankName"), "华信银行");
    EXPECT_EQ(Cell(card, 0, "CardBalance"), "50000.00");
    EXPECT_EQ(Cell(card, 0, "UsableBalance"), "50000.00");
  }
  {
    TQueryMarketMoney market(Session());
    market.CustTradeID = kTrader;
    market.CustMoneyPwd = kFundsPwd;
    market.BankID = kBank;
    ASSERT_TRUE(Run(market, "TQueryMarketMoney")) << market.LastMsg;
    ASSERT_EQ(Rows(market), 1);
    EXPECT_EQ(Cell(market, 0, "CustName"), "张三");
    // 100000.00 + 100.00 - 100.00, bank 002 takes no commission.
    EXPECT_EQ(Cell(market, 0, "LastBalance"), "100000.00");
    EXPECT_EQ(Cell(market, 0, "InMoney"), "100.00");
    EXPECT_EQ(Cell(market, 0, "OutMoney"), "100.00");
    EXPECT_EQ(Cell(market, 0, "FrozenMoney"), "0.00");
    EXPECT_EQ(Cell(market, 0, "UsableMoney"), "100000.00");
    EXPECT_EQ(Cell(market, 0, "CurBalance"), "100000.00");
  }

  std::string applyWater;
  {
    TInMoneyApply apply(Session());
    apply.CustBankAcctNo = kAccount;
    apply.CustTradeID = kTrader;
    apply.CustMoneyPwd = kFundsPwd;
    // 50000 fen, which the application query below shows as 500.00 yuan. The application's own
    // reply returns it undecoded.
    apply.ChangeMoney = "50000";
    apply.InOutStart = "2";
    apply.RelName = "张三";
    // Sent as eight digits; the query below returns it with dashes.
    apply.RelDate = Today();
    apply.RelBankName = "华信银行北京分行";
    apply.RelAccount = "6222020099998888";
    apply.IP = "10.0.0.1";  // never sent
    apply.BankID = kBank;
    ASSERT_TRUE(Run(apply, "TInMoneyApply")) << apply.LastMsg;
    EXPECT_EQ(apply.LastMsg, "入金登记申请成功!");
    ASSERT_EQ(Rows(apply), 1);
    applyWater = Cell(apply, 0, "CompWaterID");
    EXPECT_NE(applyWater, inWater);
    EXPECT_EQ(Cell(apply, 0, "ChangeMoney"), "50000");
    // An application moves no money.
    EXPECT_EQ(Trader(kTrader).MarketFunds, 10'000'000);

    TInMoneyApplyQuery applications(Session());
    applications.CustBankAcctNo = kAccount;
    applications.CustTradeID = kTrader;
    applications.CustMoneyPwd = kFundsPwd;
    ASSERT_TRUE(Run(applications, "TInMoneyApplyQuery")) << applications.LastMsg;
    ASSERT_EQ(Rows(applications), 1);
    EXPECT_EQ(Cell(applications, 0, "CompWaterID"), applyWater);
    EXPECT_EQ(Cell(applications, 0, "ChangeMoney"), "500.00");
    EXPECT_EQ(Cell(applications, 0, "ApplyDate"), TodayDashed());
    EXPECT_EQ(Cell(applications, 0, "RelDate"), TodayDashed());
    EXPECT_EQ(Cell(applications, 0, "RelName"), "张三");
    EXPECT_EQ(Cell(applications, 0, "RelBankName"), "华信银行北京分行");
  }
  {
    TQueryVantrelState state(Session());
    state.CompWaterID = inWater;
    state.TradeType = "1";
    state.CustTradeID = kTrader;
    state.BankID = kBank;
    ASSERT_TRUE(Run(state, "TQueryVantrelState")) << state.LastMsg;
    ASSERT_EQ(Rows(state), 1);
    EXPECT_EQ(Cell(state, 0, "CompWaterID"), inWater);
    // Finding the same bank serial number shows that the state belongs to this very deposit and
    // not just to some transfer of the trader.
    EXPECT_EQ(Cell(state, 0, "BankWaterID"), inBankWater);
    EXPECT_EQ(Cell(state, 0, "WaterState"), "0");
  }
  {
    // Bank 002 has no exchange rate: A001's account is refused, and nothing moves.
    TBuyBalanceRate buy(Session());
    buy.CustBankAcctNo = kAccount;
    buy.CustTradeID = kTrader;
    buy.CustMoneyPwd = kFundsPwd;
    buy.ChangeMoney = "10000";
    buy.BankID = kBank;
    EXPECT_FALSE(Run(buy, "TBuyBalanceRate"));
    EXPECT_EQ(buy.ReturnCode, "23002");
    EXPECT_EQ(buy.ReturnMsg, "该账户不办理外汇业务");
    // A refusal's message is put together from the code and the text of the reply with " : "
    // between them.
    EXPECT_EQ(buy.LastMsg, "23002 : 该账户不办理外汇业务");
    EXPECT_EQ(Account(kTrader, kAccount).BankFunds, 5'000'000);

    TQueryRateMore rates(Session());
    rates.CustBankAcctNo = kAccount;
    rates.CustTradeID = kTrader;
    rates.CustMoneyPwd = kFundsPwd;
    ASSERT_TRUE(Run(rates, "TQueryRateMore")) << rates.LastMsg;
    EXPECT_EQ(Rows(rates), 0);
    // An answer without rows must still bring its columns, so the field can be found although
    // there is nothing to read.
    EXPECT_GE(rates.DataSet.FieldIndex("ExchangeMoney"), 0);
  }

  // A002 buys and settles 100.00 units on its exchange account.
  ASSERT_TRUE(Login(kFxTrader, kFundsPwd));
  EXPECT_EQ(LoginInfo().CustTradeID, kFxTrader);
  std::string buyWater;
  // Kind 0 buys: foreign funds go from 500,000 to 510,000 and bank funds drop by 71,250 to
  // 19,928,750. Kind 1 sells the same amount back, so both return to where they began.
  for (const std::uint8_t kind : {0, 1}) {
    SCOPED_TRACE(kind == 0 ? "purchase" : "settlement");
    TBuyBalanceRate exchange(Session());
    exchange.CustBankAcctNo = kFxAccount;
    exchange.CustTradeID = kFxTrader;
    exchange.CustMoneyPwd = kFundsPwd;
    exchange.ChangeMoney = "10000";
    exchange.MoneyType = "1";
    exchange.BankID = kFxBank;
    exchange.RateKind = kind;
    ASSERT_TRUE(Run(exchange, "TBuyBalanceRate")) << exchange.LastMsg;
    EXPECT_EQ(exchange.LastMsg, "购汇结汇成功!");
    ASSERT_EQ(Rows(exchange), 1);
    EXPECT_EQ(Cell(exchange, 0, "TradeType"), kind == 0 ? "0" : "1");
    EXPECT_EQ(Cell(exchange, 0, "ExchangeRate"), "7.1250");
    // 10000 × 7.1250 = 71250, undecoded here; the query below shows it as 712.50.
    EXPECT_EQ(Cell(exchange, 0, "ExchangeMoney"), "71250");
    if (kind == 0) buyWater = Cell(exchange, 0, "CompWaterID");
    const auto account = Account(kFxTrader, kFxAccount);
    EXPECT_EQ(account.ForeignFunds, kind == 0 ? 510'000 : 500'000);
    EXPECT_EQ(account.BankFunds, kind == 0 ? 20'000'000 - 71'250 : 20'000'000);
  }
  {
    TQueryRateMore rates(Session());
    rates.CustBankAcctNo = kFxAccount;
    rates.CustTradeID = kFxTrader;
    rates.CustMoneyPwd = kFundsPwd;
    ASSERT_TRUE(Run(rates, "TQueryRateMore")) << rates.LastMsg;
    // One exchange comes from the scenario, followed by the purchase and the settlement in the
    // order they were made.
    ASSERT_EQ(Rows(rates), 3);
    EXPECT_EQ(Cell(rates, 0, "ExchangeMoney"), "7118.00");
    EXPECT_EQ(Cell(rates, 1, "CompWaterID"), buyWater);
    EXPECT_EQ(Cell(rates, 1, "TradeType"), "0");
    EXPECT_EQ(Cell(rates, 1, "ChangeMoney"), "100.00");
    EXPECT_EQ(Cell(rates, 1, "ExchangeRate"), "7.1250");
    EXPECT_EQ(Cell(rates, 1, "ExchangeMoney"), "712.50");
    EXPECT_EQ(Cell(rates, 1, "TradeDate"), TodayDashed());
    EXPECT_EQ(Cell(rates, 2, "TradeType"), "1");
  }

  // Equality works both ways: a class that was never run fails it, and so does a name given to Run
  // that the catalogue does not have.
  EXPECT_EQ(covered_, std::set<std::string>(RequestClassNames().begin(), RequestClassNames().end()))
      << "a request class of the catalogue is not exercised here";
}

INSTANTIATE_TEST_SUITE_P(RequestsSim, RequestsSimFraming, testing::ValuesIn(kFramings),
                         [](const testing::TestParamInfo<TFraming>& info) { return info.param.Name; });

// ---- login, transfer and query through real proxy servers ----

enum class TProxyDaemon { Dante, Ssh, Tinyproxy };

struct TProxyCase {
  const char* Name;
  TProxyDaemon Daemon;
  std::uint8_t SocksType;  // 0 SOCKS 4, 1 SOCKS 4A, 2 SOCKS 5, 3 HTTP CONNECT
  const char* Host;        // the middleware's address in Bank.ini
};

// SOCKS 4 can carry only an IPv4 address, so its row uses a numeric host; only 4A is given a name
// to pass on.
const TProxyCase kProxies[] = {
    {"Socks4Dante", TProxyDaemon::Dante, 0, "127.0.0.1"},
    {"Socks5Dante", TProxyDaemon::Dante, 2, "127.0.0.1"},
    {"Socks4ASsh", TProxyDaemon::Ssh, 1, "localhost"},  // the name is resolved by the proxy
    {"HttpTinyproxy", TProxyDaemon::Tinyproxy, 3, "127.0.0.1"},
};

class RequestsSimProxy : public RequestsSimTest, public testing::WithParamInterface<TProxyCase> {
 protected:
  // The proxy daemon of the case, started from the test's thread; the port it serves on.
  int StartProxy(TProxyDaemon daemon) {
    switch (daemon) {
      case TProxyDaemon::Dante:
        proxy_ = StartDante(home_.Path());
        return proxy_.Port;
      case TProxyDaemon::Tinyproxy:
        // Needs the simulator's port, so the simulator must be running before the proxy is
        // started.
        proxy_ = StartTinyproxy(home_.Path(), sim_->Port());
        return proxy_.Port;
      case TProxyDaemon::Ssh:
        ssh_ = StartSshSocks(home_.Path());
        // This case has two processes, an ssh server and its client; the client is the one that
        // offers the SOCKS port.
        return ssh_.Client.Port;
    }
    return 0;
  }

  // The base class disconnects the client first. The daemons then end before home_ goes, since
  // they were started with its path, and the ssh client goes before its server. Only one kind was
  // started, so the other resets have nothing to do.
  void TearDown() override {
    RequestsSimTest::TearDown();
    proxy_.Daemon.reset();
    ssh_.Client.Daemon.reset();
    ssh_.Sshd.Daemon.reset();
  }

  TStartedDaemon proxy_;  // dante or tinyproxy
  TSshSocks ssh_;
};

TEST_P(RequestsSimProxy, LoginTransferAndQuery) {
  const TProxyCase& proxy = GetParam();
  switch (proxy.Daemon) {
    case TProxyDaemon::Dante:
      VANTREL_REQUIRE_PROGRAMS("danted");
      break;
    case TProxyDaemon::Ssh:
      VANTREL_REQUIRE_PROGRAMS("sshd", "ssh", "ssh-keygen");
      break;
    case TProxyDaemon::Tinyproxy:
      VANTREL_REQUIRE_PROGRAMS("tinyproxy");
      break;
  }
  ASSERT_NO_FATAL_FAILURE(StartSimulator(TServerOptions{}));
  // Every request connects anew, so each one goes through the proxy.
  ASSERT_NO_FATAL_FAILURE(WriteBankIni(proxy.Host, false));
  TSocksParam settings;
  settings.UseSocks = true;
  settings.SocksType = proxy.SocksType;
  settings.SocksHost = "127.0.0.1";
  settings.SocksPort = StartProxy(proxy.Daemon);
  // Has to be in force before the login, which must itself go through the proxy.
  Net().SetSocksSettings(settings);

  ASSERT_TRUE(Login(kTrader, kFundsPwd));
  // The session remembers the middleware's address as Bank.ini gives it, "localhost" in the 4A
  // case, and not the proxy's.
  EXPECT_EQ(LoginInfo().Host, proxy.Host);

  TVantrel in(Session());
  FillTransfer(in, 1);
  ASSERT_TRUE(in.Execute()) << in.LastMsg;
  EXPECT_EQ(Trader(kTrader).MarketFunds, 10'010'000);

  // Builds a new request each time, so the attempt after the proxy has stopped carries nothing
  // over from the successful one.
  const auto queryMarket = [this] {
    auto market = std::make_unique<TQueryMarketMoney>(Session());
    market->CustTradeID = kTrader;
    market->CustMoneyPwd = kFundsPwd;
    return market;
  };
  auto market = queryMarket();
  ASSERT_TRUE(market->Execute()) << market->LastMsg;
  EXPECT_EQ(Cell(*market, 0, "InMoney"), "100.00");
  // 10,000,000 + 10,000 fen, so the transfer really reached the simulator through the proxy.
  EXPECT_EQ(Cell(*market, 0, "CurBalance"), "100100.00");

  // With the proxy gone the same request cannot connect: it never went around it.
  (proxy_.Daemon ? proxy_ : ssh_.Client).Daemon->Stop();
  market = queryMarket();
  EXPECT_FALSE(market->Execute());
  // hn0001 is the message for a failed connection; any other failure would show a different text
  // here.
  EXPECT_EQ(market->LastMsg, IniValue("hn0001"));
}

INSTANTIATE_TEST_SUITE_P(RequestsSim, RequestsSimProxy, testing::ValuesIn(kProxies),
                         [](const testing::TestParamInfo<TProxyCase>& info) { return info.param.Name; });

}  // namespace
}  // namespace vantrel
