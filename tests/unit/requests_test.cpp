// The request catalogue on the wire: what each class sends, byte for byte, against a
// loopback middleware that records every request and answers with an empty success.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/file_system.h"
#include "common/money.h"
#include "common/paths.h"
#include "common/text.h"
#include "fake_middleware.h"
#include "net_test_support.h"
#include "protocol/request_registry.h"
#include "protocol/requests_funds.h"
#include "protocol/requests_session.h"
#include "protocol/session.h"
#include "session_support.h"
#include "test_support.h"

namespace vantrel {
namespace {

// Captions Item0..Item15, each naming its index so a wrong index shows at once.
const std::array<std::string, 16> kCaptions = {
    "交易商登录", "查询转账明细",   "修改资金密码", "入金",           "出金",       "查询银行监管余额",
    "订单号",     "查银行资金余额", "购汇结汇",     "查询购结汇明细", "查询手续费", "查询市场资金",
    "网银地址",   "入金登记申请",   "查询入金申请", "查询转账状态"};

// Written to Bank.ini as hn0008. A request reports success as its caption followed by this text.
const std::string kSuccessText = "操作成功";
const std::string kConnectFailText = "连接资金中间件失败";

using fakemw::TFakeMiddleware;
using fakemw::TRecordingSink;
using fakemw::TStep;

// One request as the middleware read it, the body split at 0x08 (UTF-8 items).
struct TCaptured {
  // The fixed part of 100 bytes. Names and Values below run in parallel: the value at an index
  // belongs to the name at the same index.
  std::string Header;
  std::vector<std::string> Names;
  std::vector<std::string> Values;

  std::string TradeCode() const { return Header.substr(0, 5); }
  // Returns the first match. An unknown name fails the test and gives an empty text, so the
  // caller's other checks still run.
  std::string Value(const std::string& name) const {
    for (std::size_t i = 0; i < Names.size(); ++i) {
      if (Names[i] == name) return Values.at(i);
    }
    ADD_FAILURE() << "no field " << name;
    return {};
  }
};

// The body holds all the names first and then all the values, each item closed by 0x08. With two
// fields it reads name, name, value, value, and the count k in the header tells where the values
// begin.
TCaptured Parse(const fakemw::TReceived& received) {
  TCaptured c;
  c.Header = received.Header;
  std::vector<std::string> items;
  std::string item;
  for (const char ch : received.Body) {
    // Splitting comes before decoding. That works because no byte of a two-byte GBK character can
    // be 0x08: the second byte starts at 0x40.
    if (ch == '\x08') {
      items.push_back(GbkToUtf8(item));
      item.clear();
    } else {
      item += ch;
    }
  }
  // Text left over here means that the last item had no closing 0x08.
  EXPECT_TRUE(item.empty()) << "body does not end with 0x08";
  // Byte 56 is a binary count and not a digit. The cast keeps a count above 127 from turning
  // negative, and at() throws if the header is too short.
  const std::size_t k = static_cast<unsigned char>(c.Header.at(56));
  EXPECT_EQ(items.size(), 2 * k) << "field count byte does not match the body";
  // With k = 4, as in the login, items 0 to 3 become names and items 4 to 7 their values.
  for (std::size_t i = 0; i < items.size(); ++i) (i < k ? c.Names : c.Values).push_back(items[i]);
  return c;
}

TCaptured LastRequest(const TFakeMiddleware& server) {
  const auto all = server.Requests();
  if (all.empty()) {
    ADD_FAILURE() << "nothing was sent";
    return {};
  }
  return Parse(all.back());
}

// Sends with one empty success queued as the answer.
bool Send(TFakeMiddleware& server, TBankTransfer& request) {
  // The answer is queued before Execute, which returns only once the exchange is over; there would
  // be no later moment to supply it. The reply has neither fields nor rows.
  server.Push({TStep::Packet(fakemw::SuccessData({}, {}))});
  return request.Execute();
}

// Keeps only the messages told to the user, in the order they came, and drops the log blocks.
std::vector<std::string> Notices(const TRecordingSink& sink) {
  std::vector<std::string> out;
  for (const auto& d : sink.Got) {
    if (d.Msg == WM_TRANSFER_NOTIFY) out.push_back(d.Text);
  }
  return out;
}

// The first line of every block that carries `message`.
std::vector<std::string> BannersOf(const TRecordingSink& sink, const std::string& message) {
  std::vector<std::string> out;
  for (const auto& d : sink.Got) {
    if (d.Msg == WM_TRANSFER_LOG && d.Text.find(message) != std::string::npos) {
      // Cuts the block at its first line break. If it has none, find returns npos and substr
      // yields the whole text.
      out.push_back(d.Text.substr(0, d.Text.find("\r\n")));
    }
  }
  return out;
}

std::string Banner(const std::string& caption) {
  // Spells out the expected banner: 27 equal signs on each side of the bracketed caption.
  return std::string(27, '=') + "【" + caption + "】" + std::string(27, '=');
}

// Every test works in a home of its own with a Bank.ini holding the captions, and on
// a closed shared connection aimed at its fake middleware.
class RequestsTest : public ::testing::Test, public TSessionFixture {
 protected:
  // Every test starts without a kept connection; one that wants it calls WriteBankIni(true)
  // itself, which replaces the whole file.
  void SetUp() override { WriteBankIni(false); }

  void WriteBankIni(bool keepConnection) {
    std::string ini = "[system]\r\nHost=127.0.0.1\r\nPort=" + std::to_string(server_.Port()) +
                      "\r\nConnectStyle=" + (keepConnection ? "1" : "0") + "\r\n[OptionKind]\r\n";
    // The number after Item is the position in kCaptions, and CaptionIndex in the class table
    // refers to the same position.
    for (std::size_t i = 0; i < kCaptions.size(); ++i)
      ini += "Item" + std::to_string(i) + "=" + kCaptions[i] + "\r\n";
    ini += "[Values]\r\nhn0001=" + kConnectFailText + "\r\nhn0008=" + kSuccessText + "\r\n";
    // The text is assembled in UTF-8 and stored in GBK, the encoding the request bodies use as
    // well.
    WriteFileAtomic(home_.Path() + "Bank.ini", Utf8ToGbk(ini));
  }

  // Members are initialised before this body runs, so the old path is already saved and the fake
  // middleware already has its port when they are used here.
  RequestsTest() : oldAppPath_(AppPath()) {
    SetAppPath(home_.Path());
    // Stands in for a login that has taken place, so that the other classes can be sent without
    // one. The values are host, port, trader and time-out.
    LoginInfo() = {"127.0.0.1", server_.Port(), "A001", 5000};
  }
  // The body runs before the members are destroyed, so the shared client disconnects while server_
  // is still there.
  ~RequestsTest() override {
    SharedClient().Disconnect();
    SetAppPath(oldAppPath_);
  }

  // A request ready to send: fixed clock, collecting sink.
  template <class T>
  std::unique_ptr<T> Make() {
    // The fixed clock and the sink come from Prepare, so requests made by name or from the class
    // table can be given the same set-up without this template.
    auto request = std::make_unique<T>(Session());
    Prepare(*request);
    return request;
  }
  void Prepare(TBankTransfer& request) {
    // The fixed moment makes the output repeatable: each body carries TradeDate 20240131 and
    // TradeTime 093005.
    request.Clock = fakemw::TestMoment;
    // The request keeps a pointer to the fixture's sink, so it must not be used after the fixture
    // is gone.
    request.NotifyWnd = &sink_;
    request.Paras.CustTradeID = "A001";
    request.Paras.Host = "127.0.0.1";
    // A login takes its target from Paras, which is how the tests below send it to another port.
    request.Paras.Port = server_.Port();
  }

  TempDir home_;
  std::string oldAppPath_;
  TFakeMiddleware server_;
  TRecordingSink sink_;
};

// --- The login ---

TEST_F(RequestsTest, LoginSendsTheEightItemsByteForByte) {
  auto login = Make<TBankLogin>();
  login->Paras.CustMoneyPwd = "123456";
  // Cleared after Make has filled in the request, so the values checked at the end can only have
  // been put there by the login itself.
  LoginInfo() = {};
  ASSERT_TRUE(Send(server_, *login)) << login->LastMsg;

  // Each item is a literal of its own because a hex escape takes in every hex digit that follows:
  // "\x08C" would be read as one escape. The whole body is 73 bytes long.
  const std::string body =
      "CustTradeID\x08"
      "CustMoneyPwd\x08"
      "TradeDate\x08"
      "TradeTime\x08"
      "A001\x08"
      "123456\x08"
      "20240131\x08"
      "093005\x08";
  // The header starts as 100 blanks and only the positions below are filled. Each replacement is
  // as long as what it replaces, so the length stays 100.
  std::string header(100, ' ');
  header.replace(0, 5, "90001");
  header.replace(7, 2, "20");
  // The body length as two digits, 73 here. A body of 100 bytes or more would need a wider field
  // and would shift everything after it in this expected header.
  header.replace(41, 2, std::to_string(body.size()));
  header[46] = 'N';
  header[47] = 'N';
  // Four fields, written as the byte 4 and not as the digit.
  header[56] = '\x04';
  header[57] = '1';
  header[75] = '2';
  const std::string data = header + body;
  const auto requests = server_.Requests();
  ASSERT_EQ(requests.size(), 1u);
  // Header and body make 100 + 73 bytes, so the message must begin with "173 20".
  EXPECT_EQ(requests[0].Prefix + requests[0].Header + requests[0].Body,
            std::to_string(data.size()) + " 20" + data);

  EXPECT_EQ(LoginInfo().Host, "127.0.0.1");
  EXPECT_EQ(LoginInfo().Port, server_.Port());
  EXPECT_EQ(LoginInfo().CustTradeID, "A001");
  EXPECT_EQ(LoginInfo().TimeOut, login->Paras.TimeOut);
}

TEST_F(RequestsTest, SecondLoginLeavesTheKeptConnectionForItsOwnAddress) {
  WriteBankIni(true);
  auto login = Make<TBankLogin>();
  // Confirms that the rewritten Bank.ini is in effect; without a kept connection the test would
  // prove nothing.
  ASSERT_TRUE(KeepConnection());
  ASSERT_TRUE(Send(server_, *login)) << login->LastMsg;
  ASSERT_TRUE(SharedClient().Connected());

  TFakeMiddleware other;
  // The same login object is used again with only the port changed, while the shared client is
  // still connected to the first server.
  login->Paras.Port = other.Port();
  ASSERT_TRUE(Send(other, *login)) << login->LastMsg;

  // Waits until the first server has no connection left, since the closing is seen there a little
  // later than here.
  EXPECT_TRUE(server_.WaitIdle()) << "the first connection was not closed";
  // The second login must not have gone down the old connection, so the first server still has
  // just one request.
  EXPECT_EQ(server_.Requests().size(), 1u);
  ASSERT_EQ(other.Requests().size(), 1u);
  EXPECT_EQ(LastRequest(other).TradeCode(), "90001");
  EXPECT_EQ(LoginInfo().Port, other.Port());
  // `other` is a local and goes at the end of the test, before the fixture's destructor
  // disconnects, so the client has to let go of it here.
  SharedClient().Disconnect();
}

TEST_F(RequestsTest, LoginThatCannotConnectKeepsTheSessionAddress) {
  auto login = Make<TBankLogin>();
  nettest::TRefusingPort refusing;
  login->Paras.Port = refusing.Port();
  // A copy, so that a change made by the failing login would show in the comparison.
  const TLoginInfo before = LoginInfo();

  EXPECT_FALSE(login->Execute());
  EXPECT_EQ(login->LastMsg, kConnectFailText);
  EXPECT_EQ(LoginInfo().Port, before.Port);
  EXPECT_EQ(LoginInfo().Host, before.Host);
  const auto notices = Notices(sink_);
  ASSERT_FALSE(notices.empty());
  // The notice only has to begin with the message from Bank.ini; more text may follow it.
  EXPECT_EQ(notices.back().rfind(kConnectFailText, 0), 0u) << notices.back();
  EXPECT_EQ(sink_.Got.back().Level, 2);
  EXPECT_TRUE(server_.Requests().empty());
}

TEST_F(RequestsTest, CreatingALoginPutsTheDefaultKeyInForce) {
  SessionKey() = "a key from the last session";
  // Constructing the object is enough: nothing is executed, yet the key set on the line above must
  // be gone.
  TBankLogin login(Session());
  EXPECT_EQ(SessionKey(), DefaultSessionKey());
}

// --- One table over every class ---

struct TClassCase {
  std::string Name;
  // Builds a new request each time it is called, with the selector already set where the row needs
  // one.
  std::function<std::unique_ptr<TBankTransfer>(TSession&)> Create;
  std::string TradeCode;            // empty: never sends
  int CaptionIndex;                 // -1: no caption
  bool CaptionAtExecute;            // chosen from the selector when sent
  std::vector<std::string> Fields;  // body names in order
  // Only the values listed here are checked. A row can leave fields out without claiming anything
  // about them.
  std::map<std::string, std::string> Defaults;
  int DecodeMode;
  bool Quiet;
};

// Makes a factory for the table. The optional function adjusts the new request, for instance to
// set a direction; left empty, the request keeps its constructed values.
template <class T>
std::function<std::unique_ptr<TBankTransfer>(TSession&)> With(std::function<void(T&)> set = {}) {
  // `set` is captured by copy, because the factory is stored in the table and called long after
  // With has returned.
  return [set](TSession& session) {
    auto request = std::make_unique<T>(session);
    if (set) set(*request);
    return request;
  };
}

// The field lists shared by several classes.
const std::vector<std::string> kTransferFields = {
    "CustBankAcctNo", "CustTradeID", "CustBankPass", "CustMoneyPwd", "BusinType", "MoneySty",
    "MoneyType",      "ChangeMoney", "Memo",         "TradeDate",    "TradeTime"};
// Differs from the transfer's list by BaseMoneyType, which comes before the amount, with MoneyType
// after it. The lists are compared in order, so a swapped pair fails.
const std::vector<std::string> kRateFields = {
    "CustBankAcctNo", "CustTradeID", "CustBankPass", "CustMoneyPwd", "BusinType", "MoneySty",
    "BaseMoneyType",  "ChangeMoney", "MoneyType",    "Memo",         "TradeDate", "TradeTime"};
// Used by the system parameter and the commission query, which also share trade code 70002; what
// differs on the wire is the sub-code in the header.
const std::vector<std::string> kSysParamFields = {"CustTradeID", "CustMoneyPwd", "Memo", "TradeDate",
                                                  "TradeTime"};

// clang-format off
const std::vector<TClassCase>& ClassCases() {
  // Built at the first call and kept, so the returned reference stays valid. A class whose
  // selector decides the trade code has one row for each code.
  static const std::vector<TClassCase> cases = {
    {"TBankLogin", With<TBankLogin>(), "90001", 0, false,
     {"CustTradeID", "CustMoneyPwd", "TradeDate", "TradeTime"}, {}, 0, false},
    {"TQuerySysParam", With<TQuerySysParam>(), "70002", -1, false,
     kSysParamFields, {{"Memo", ""}}, 0, true},
    {"TQueryIOCommValue", With<TQueryIOCommValue>(), "70002", 10, false,
     kSysParamFields, {{"Memo", "0"}}, 0, true},
    {"TQueryWebUrl", With<TQueryWebUrl>(), "90012", 12, false,
     {"CustTradeID", "ChangeMoney", "Sign", "TradeType", "Memo", "TradeDate", "TradeTime"}, {}, 6, true},
    {"TModifyMoneyPassWord", With<TModifyMoneyPassWord>(), "90003", 2, false,
     {"CustTradeID", "CustMoneyPwd", "NCustMoneyPwd", "TradeDate", "TradeTime"}, {}, 0, false},
    {"TQueryOrderID", With<TQueryOrderID>(), "", 6, false, {}, {}, 0, true},
    {"TVantrel in", With<TVantrel>([](TVantrel& r) { r.Direction = 1; }), "90004", 3, true,
     kTransferFields, {{"BusinType", "0"}, {"MoneySty", "0"}, {"MoneyType", "0"}, {"ChangeMoney", ""}}, 0, false},
    {"TVantrel out", With<TVantrel>([](TVantrel& r) { r.Direction = 0; }), "90005", 4, true,
     kTransferFields, {{"BusinType", "0"}, {"MoneySty", "0"}, {"MoneyType", "0"}}, 0, false},
    {"TQueryTransferMore", With<TQueryTransferMore>(), "90002", 1, false,
     {"CustBankAcctNo", "CustTradeID", "CustMoneyPwd", "MoneyType", "Memo", "TradeDate", "TradeTime"},
     {{"MoneyType", "0"}}, 1, true},
    {"TQueryBankMoney", With<TQueryBankMoney>([](TQueryBankMoney& r) { r.QueryDate = "20240115"; }), "50015", 5, false,
     {"CustBankAcctNo", "CustTradeID", "CustBankPass", "BusinType", "MoneyType", "Memo", "TradeDate", "TradeTime",
      "QueryDate"},
     {{"BusinType", "0"}, {"MoneyType", "0"}, {"QueryDate", "20240115"}}, 2, true},
    {"TQueryCardMoeny", With<TQueryCardMoeny>(), "90006", 7, false,
     {"CustBankAcctNo", "CustTradeID", "CustBankPass", "CustMoneyPwd", "BusinType", "MoneySty", "MoneyType", "Memo",
      "TradeDate", "TradeTime"},
     {{"BusinType", "0"}, {"MoneySty", "0"}, {"MoneyType", "0"}}, 3, true},
    {"TBuyBalanceRate buy", With<TBuyBalanceRate>([](TBuyBalanceRate& r) { r.RateKind = 0; }), "90008", 8, false,
     kRateFields, {{"BusinType", "1"}, {"MoneySty", "0"}, {"BaseMoneyType", "1"}, {"MoneyType", "0"}}, 0, false},
    {"TBuyBalanceRate settle", With<TBuyBalanceRate>([](TBuyBalanceRate& r) { r.RateKind = 1; }), "90009", 8, false,
     kRateFields, {{"BusinType", "1"}, {"MoneySty", "0"}, {"BaseMoneyType", "1"}, {"MoneyType", "0"}}, 0, false},
    {"TQueryRateMore", With<TQueryRateMore>(), "90010", 9, false,
     {"CustBankAcctNo", "CustTradeID", "CustMoneyPwd", "Memo", "TradeDate", "TradeTime"}, {}, 4, true},
    {"TQueryMarketMoney", With<TQueryMarketMoney>(), "90011", 11, false,
     {"CustTradeID", "CustMoneyPwd", "BusinType", "MoneySty", "MoneyType", "Memo", "TradeDate", "TradeTime"},
     {{"BusinType", "0"}, {"MoneySty", "0"}, {"MoneyType", "0"}}, 5, true},
    {"TInMoneyApply", With<TInMoneyApply>(), "90013", 13, false,
     {"CustBankAcctNo", "CustTradeID", "CustBankPass", "CustMoneyPwd", "BusinType", "MoneySty", "MoneyType",
      "ChangeMoney", "InOutStart", "RelName", "RelDate", "RelBankName", "RelAccount", "IP", "Memo", "TradeDate",
      "TradeTime"},
     {{"BusinType", "0"}, {"MoneySty", "0"}, {"MoneyType", "0"}, {"IP", ""}}, 0, false},
    {"TInMoneyApplyQuery", With<TInMoneyApplyQuery>(), "90014", 14, false,
     {"CustBankAcctNo", "CustTradeID", "CustMoneyPwd", "MoneyType", "Memo", "TradeDate", "TradeTime"},
     {{"MoneyType", "0"}}, 7, true},
    {"TQueryVantrelState", With<TQueryVantrelState>(), "90015", 15, false,
     {"CompWaterID", "TradeType", "CustTradeID", "BusinType", "MoneySty", "MoneyType", "ChangeMoney", "Memo",
      "TradeDate", "TradeTime"},
     {{"BusinType", "0"}, {"MoneySty", "0"}, {"MoneyType", "0"}, {"ChangeMoney", "0"}, {"Memo", ""}}, 0, true},
  };
  return cases;
}
// clang-format on

TEST_F(RequestsTest, EveryClassSendsItsTradeCodeFieldsAndDefaults) {
  for (const auto& c : ClassCases()) {
    SCOPED_TRACE(c.Name);
    // The server keeps its requests over the whole loop, so each round checks how many were added
    // and not the total.
    const std::size_t sentBefore = server_.Requests().size();
    auto request = c.Create(Session());
    Prepare(*request);
    // The caption of a transfer is not settled until it is sent, so for those rows it is checked
    // only after Execute.
    if (!c.CaptionAtExecute) {
      EXPECT_EQ(request->Caption, c.CaptionIndex < 0 ? "" : kCaptions[c.CaptionIndex]) << "before Execute";
    }
    EXPECT_EQ(request->DecodeMode, c.DecodeMode);
    EXPECT_EQ(request->Quiet, c.Quiet);

    // A class that never sends gets no queued answer; one left over would be served to the next
    // class in the loop.
    const bool ok = c.TradeCode.empty() ? request->Execute() : Send(server_, *request);
    if (c.TradeCode.empty()) {
      EXPECT_FALSE(ok);
      EXPECT_FALSE(request->LastMsg.empty());
      EXPECT_EQ(server_.Requests().size(), sentBefore) << "this class must never send";
      continue;
    }
    ASSERT_TRUE(ok) << request->LastMsg;
    EXPECT_EQ(request->Caption, c.CaptionIndex < 0 ? "" : kCaptions[c.CaptionIndex]) << "after Execute";
    ASSERT_EQ(server_.Requests().size(), sentBefore + 1);
    const TCaptured sent = LastRequest(server_);
    EXPECT_EQ(sent.TradeCode(), c.TradeCode);
    // Compares names and order together, so an extra, missing or moved field fails.
    EXPECT_EQ(sent.Names, c.Fields);
    EXPECT_EQ(static_cast<unsigned char>(sent.Header[56]), c.Fields.size());
    EXPECT_EQ(sent.Header.substr(57, 4), "1   ");
    for (const auto& [name, value] : c.Defaults) EXPECT_EQ(sent.Value(name), value) << name;
    EXPECT_EQ(sent.Value("TradeDate"), "20240131");
    EXPECT_EQ(sent.Value("TradeTime"), "093005");
    // Quiet false: the success is logged under the caption.
    const std::string success = request->Caption + kSuccessText;
    const auto notices = Notices(sink_);
    // A quiet class must not report its success at all; any other must report it exactly once.
    EXPECT_EQ(std::count(notices.begin(), notices.end(), success), c.Quiet ? 0 : 1);
    // The sink is shared by the whole loop, so it is emptied to count each class by itself.
    sink_.Got.clear();
  }
}

// Every property reaches the field of its name, or the header for BankID and SubCode;
// properties that the body does not carry, or that it always sends fixed, never leak
// into it.
TEST_F(RequestsTest, EveryPropertyOfEveryClassReachesItsField) {
  // These can be set as properties, but the body sends a constant in their place, so the value set
  // must not turn up anywhere in it.
  const std::map<std::string, std::vector<std::string>> fixedFields = {
      {"TInMoneyApply", {"IP"}}, {"TQueryVantrelState", {"ChangeMoney", "Memo"}}};
  for (const std::string_view className : RequestClassNames()) {
    SCOPED_TRACE(std::string(className));
    auto request = CreateRequest(className, Session());
    ASSERT_NE(request, nullptr);
    Prepare(*request);
    // Holds the value given to each property. The numbered ones are unique within a request, so a
    // value found in the wrong place can be traced to one property.
    std::map<std::string, std::string> marks;
    int n = 0;
    for (const auto& property : request->Properties()) {
      const std::string name(property.Name);
      if (property.Secret != nullptr) {  // a password
        *property.Secret = "值" + std::to_string(++n);
        marks[name] = *property.Secret;
        continue;
      }
      // What is neither a password nor a text must be a selector. It keeps its constructed value,
      // which has to be a valid one, as the request is expected to succeed.
      if (property.Text == nullptr) {
        EXPECT_NE(property.Selector, nullptr);
        continue;
      }
      *property.Text = name == "BankID" ? "123" : name == "SubCode" ? "45" : "值" + std::to_string(++n);
      // BankID and SubCode get short plain marks because they go into header positions of three
      // and two bytes; the others get numbered text with a Chinese character, which also tests the
      // conversion to GBK.
      marks[name] = *property.Text;
    }
    ASSERT_TRUE(marks.count("BankID") && marks.count("SubCode"));
    request->Paras.Host = "127.0.0.1";  // the login's CustTradeID property is Paras' own
    request->Paras.Port = server_.Port();
    ASSERT_TRUE(Send(server_, *request)) << request->LastMsg;
    const TCaptured sent = LastRequest(server_);

    EXPECT_EQ(sent.Header.substr(48, 3), "123");
    // The commission query fills these two bytes from its direction, so a SubCode set on it does
    // not arrive.
    if (className != "TQueryIOCommValue") {
      EXPECT_EQ(sent.Header.substr(5, 2), "45");
    }
    const auto fixed = fixedFields.count(std::string(className)) ? fixedFields.at(std::string(className))
                                                                 : std::vector<std::string>{};
    for (const auto& [name, mark] : marks) {
      if (name == "BankID" || name == "SubCode") continue;
      const bool inBody = std::find(sent.Names.begin(), sent.Names.end(), name) != sent.Names.end();
      const bool isFixed = std::find(fixed.begin(), fixed.end(), name) != fixed.end();
      // A property must either arrive under its own name or leave no trace in the values. The
      // custody query, for example, has a CustMoneyPwd property but no such field, so its mark
      // must be absent.
      if (inBody && !isFixed) {
        EXPECT_EQ(sent.Value(name), mark) << name;
      } else {
        EXPECT_EQ(std::find(sent.Values.begin(), sent.Values.end(), mark), sent.Values.end()) << name;
      }
    }
    // Every body field but the moment of building is a property.
    for (const auto& name : sent.Names) {
      // These two come from the request's clock and so have no property.
      if (name == "TradeDate" || name == "TradeTime") continue;
      EXPECT_TRUE(marks.count(name)) << name << " is sent but cannot be set";
    }
  }
}

// --- Selectors ---

TEST_F(RequestsTest, TransferInOfAnAmountInYuanSendsFenUnderTheInCaption) {
  auto transfer = Make<TVantrel>();
  transfer->Direction = 1;
  // 1234.50 yuan becomes 123450 fen, the unit the body carries.
  transfer->ChangeMoney = std::to_string(*YuanToFen("1234.50"));
  ASSERT_TRUE(Send(server_, *transfer)) << transfer->LastMsg;

  const TCaptured sent = LastRequest(server_);
  EXPECT_EQ(sent.TradeCode(), "90004");
  EXPECT_EQ(sent.Value("ChangeMoney"), "123450");
  // A single banner with the caption for paying in shows that the direction was read before the
  // success was logged.
  EXPECT_EQ(BannersOf(sink_, kSuccessText), std::vector<std::string>{Banner("入金")});
}

TEST_F(RequestsTest, OneTransferObjectSentOutThenInLogsUnderEachCaption) {
  // One object is used for both directions on purpose: a caption kept from the first sending would
  // show up in the second block.
  auto transfer = Make<TVantrel>();
  transfer->ChangeMoney = "100";
  transfer->Direction = 0;
  ASSERT_TRUE(Send(server_, *transfer)) << transfer->LastMsg;
  EXPECT_EQ(LastRequest(server_).TradeCode(), "90005");
  transfer->Direction = 1;
  ASSERT_TRUE(Send(server_, *transfer)) << transfer->LastMsg;
  EXPECT_EQ(LastRequest(server_).TradeCode(), "90004");

  // The sink has collected both sendings, so the order of the captions is checked as well.
  EXPECT_EQ(BannersOf(sink_, kSuccessText), (std::vector<std::string>{Banner("出金"), Banner("入金")}));
}

TEST_F(RequestsTest, ASelectorOutsideZeroAndOneSendsNothingAndIsToldLikeAnyFailure) {
  struct TCase {
    const char* Name;
    // Makes the case movable but not copyable, which is why the rows stand in a plain array and
    // the loop takes them by reference.
    std::unique_ptr<TBankTransfer> Request;
    bool MovesMoney;
  };
  const auto transfer = [this](std::uint8_t direction) {
    auto r = Make<TVantrel>();
    r->Direction = direction;
    return r;
  };
  const auto commission = [this](std::uint8_t direction) {
    auto r = Make<TQueryIOCommValue>();
    r->Direction = direction;
    return r;
  };
  auto exchange = Make<TBuyBalanceRate>();
  // The exchange knows kinds 0 and 1 only.
  exchange->RateKind = 7;
  TCase cases[] = {
      {"transfer, direction 2", transfer(2), true},
      {"transfer, no item chosen", transfer(255), true},
      {"exchange, kind 7", std::move(exchange), true},
      {"commission, direction 2", commission(2), false},
      {"commission, no item chosen", commission(255), false},
  };
  for (TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Emptied for each case, so that the two deliveries below are this request's and stand at
    // positions 0 and 1.
    sink_.Got.clear();
    EXPECT_FALSE(c.Request->Execute());
    const std::string& why = c.Request->LastMsg;
    EXPECT_FALSE(why.empty());
    // Only the classes that move money put this sentence into the failure message, while
    // DeliveryNote further down gives it for all five cases.
    EXPECT_EQ(why.find("请求未发送，资金没有变动。") != std::string::npos, c.MovesMoney) << why;
    // Logged and told as every failure is: one block at level 2 and its message.
    ASSERT_EQ(sink_.Got.size(), 2u);
    EXPECT_EQ(sink_.Got[0].Msg, WM_TRANSFER_LOG);
    EXPECT_NE(sink_.Got[0].Text.find(why), std::string::npos) << sink_.Got[0].Text;
    EXPECT_EQ(sink_.Got[0].Level, 2);
    // Compares message, text and level at once: the user is told exactly the text that was logged.
    EXPECT_EQ(sink_.Got[1], (fakemw::TDelivery{WM_TRANSFER_NOTIFY, why, 2}));
    EXPECT_EQ(c.Request->DeliveryNote(), "请求未发送，资金没有变动。");
  }
  EXPECT_TRUE(server_.Requests().empty());
}

TEST_F(RequestsTest, CommissionQueryPutsDirectionIntoHeaderBytesFiveAndSix) {
  struct TCase {
    std::uint8_t Direction;
    std::string Bytes;
  };
  // Any other direction is refused before sending (above).
  for (const TCase& c : {TCase{0, "10"}, TCase{1, "11"}}) {
    // Cast to int, since a uint8_t would be printed as a character.
    SCOPED_TRACE(int(c.Direction));
    auto query = Make<TQueryIOCommValue>();
    // Set to something else on purpose: the expected bytes, 10 or 11, show that the direction wins
    // over SubCode.
    query->SubCode = "89";
    query->Direction = c.Direction;
    query->Memo = "123450";
    ASSERT_TRUE(Send(server_, *query)) << query->LastMsg;
    const TCaptured sent = LastRequest(server_);
    EXPECT_EQ(sent.Header.substr(5, 2), c.Bytes);
    EXPECT_EQ(sent.TradeCode(), "70002");
    EXPECT_EQ(sent.Value("Memo"), "123450");
  }
}

// --- Fields the body always sends the same way ---

TEST_F(RequestsTest, OrderStateAlwaysSendsZeroAmountAndEmptyMemo) {
  auto state = Make<TQueryVantrelState>();
  state->CompWaterID = "202401310001";
  // The amount, the memo and the account number below are set only to show that none of them is
  // sent. The first two have fields with fixed contents, the account has no field at all.
  state->ChangeMoney = "123450";
  state->Memo = "form text";
  state->CustBankAcctNo = "6222020200112233";
  ASSERT_TRUE(Send(server_, *state)) << state->LastMsg;
  const TCaptured sent = LastRequest(server_);
  EXPECT_EQ(sent.Value("CompWaterID"), "202401310001");
  EXPECT_EQ(sent.Value("ChangeMoney"), "0");
  EXPECT_EQ(sent.Value("Memo"), "");
  EXPECT_EQ(std::count(sent.Values.begin(), sent.Values.end(), "6222020200112233"), 0);
}

TEST_F(RequestsTest, DepositApplicationSendsSeventeenFieldsWithAnEmptyIP) {
  auto apply = Make<TInMoneyApply>();
  apply->IP = "10.0.0.8";
  apply->RelName = "张三";
  apply->RelAccount = "6222020200112233";
  ASSERT_TRUE(Send(server_, *apply)) << apply->LastMsg;
  const TCaptured sent = LastRequest(server_);
  ASSERT_EQ(sent.Names.size(), 17u);
  // Counted from 0, so this is the fourteenth of the seventeen. The field has to be there although
  // it stays empty.
  EXPECT_EQ(sent.Names[13], "IP");
  EXPECT_EQ(sent.Values[13], "");
  EXPECT_EQ(sent.Value("RelName"), "张三");
}

TEST_F(RequestsTest, BankBalanceQuerySendsQueryDateLastAndDefaultsToToday) {
  // The day is taken before and after the construction, so the test still holds if midnight falls
  // in between.
  const std::string before = FormatYmd(NowLocal());
  // Made directly and not through Make: the default date is set by the constructor, before a fixed
  // clock could be given to the request.
  TQueryBankMoney created(Session());
  const std::string after = FormatYmd(NowLocal());
  EXPECT_TRUE(created.QueryDate == before || created.QueryDate == after) << created.QueryDate;

  auto query = Make<TQueryBankMoney>();
  query->QueryDate = "20231229";
  // The request accepts this property but its body has no field for it; the count at the end
  // checks that the value is not sent.
  query->CustMoneyPwd = "secret";
  ASSERT_TRUE(Send(server_, *query)) << query->LastMsg;
  const TCaptured sent = LastRequest(server_);
  ASSERT_GE(sent.Names.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(sent.Names.end() - 3, sent.Names.end()),
            (std::vector<std::string>{"TradeDate", "TradeTime", "QueryDate"}));
  EXPECT_EQ(sent.Values.back(), "20231229");
  EXPECT_EQ(std::count(sent.Values.begin(), sent.Values.end(), "secret"), 0);
}

// --- Look-ups over a reply ---

// A reply of the system parameter query, filled as the decoder leaves it.
void FillParams(TRecordSet& set, const std::vector<std::array<std::string, 3>>& rows,
                std::vector<std::string> fields = {"OrderCode", "Param", "ProRet"}) {
  // Closed and stripped of its columns first, so that the same record set can be filled again with
  // other rows or other fields.
  set.Close();
  set.ClearFieldDefs();
  for (const auto& f : fields) set.AddFieldDef(f, TFieldType::String, 600);
  set.CreateDataSet();
  for (const auto& row : rows) {
    set.Append();
    // Copies as many values as there are fields, so with two columns the third value of a row is
    // ignored. There may be no more than three fields.
    for (std::size_t i = 0; i < fields.size(); ++i) set.Fields(static_cast<int>(i)).SetAsString(row[i]);
    set.Post();
  }
  // Leaves the cursor on the first row.
  set.First();
}

TEST_F(RequestsTest, ParamValueMatchesTrimmedCodesParameterWithoutCase) {
  // The table has 002/50005 twice, with 1 and then 0: ParamValue must return the first, where
  // ParamFlag below takes the last. Blanks around codes and values are dropped, so "999 " matches
  // "999" and " 0 " comes back as "0". The order code must match in full and in case: neither "02"
  // nor "a01" finds anything, and no match gives an empty text.
  TQuerySysParam params(Session());
  FillParams(
      params.DataSet,
      {{"999 ", "IFRATE", " 0 "}, {"002", "50005", "1"}, {"002", "50005", "0"}, {"A01", "PASSWORD", "1"}});
  struct TCase {
    std::string Param, Order, Expected;
  };
  for (const TCase& c :
       {TCase{"ifrate", "999", "0"}, TCase{" 50005 ", "002", "1"}, TCase{"50005", "02", ""},
        TCase{"PASSWORD", "a01", ""}, TCase{"password", " A01", "1"}, TCase{"UNIONPAYIN", "002", ""}}) {
    EXPECT_EQ(params.ParamValue(c.Param, c.Order), c.Expected) << c.Param << "/" << c.Order;
  }
}

TEST_F(RequestsTest, ParamFlagTakesTheLastMatchAndLeavesTheFlagWithoutRows) {
  // ParamFlag first sets the value to 1. If the set is closed or has no rows, the flag stays as
  // the caller had it. Otherwise the flag ends up true only when the last matching row holds 0:
  // 50005 reads 1 and then 0, giving value 0 and flag true. Without a match, or without the ProRet
  // column, the value remains 1 and the flag becomes false.
  TQuerySysParam params(Session());
  struct TCase {
    std::string Name;
    std::function<void(TRecordSet&)> Fill;
    std::string Param;
    bool FlagBefore;
    std::string Value;
    bool Flag;
  };
  // 50006 is listed for 999 only, so asking for it under 002 is the case without a match, although
  // the set has rows.
  const auto reply = [](TRecordSet& set) {
    FillParams(
        set, {{"002", "50005", "1"}, {"002", "50005", " 0"}, {"002", "IFRATE", "1"}, {"999", "50006", "0"}});
  };
  const std::vector<TCase> cases = {
      {"last match wins", reply, "50005", false, "0", true},
      {"match not zero", reply, "ifrate", true, "1", false},
      {"no match", reply, "50006", true, "1", false},
      {"closed", [](TRecordSet& set) { set.Close(); }, "50005", true, "1", true},
      {"closed, flag off", [](TRecordSet& set) { set.Close(); }, "50005", false, "1", false},
      {"no rows", [](TRecordSet& set) { FillParams(set, {}); }, "50005", true, "1", true},
      {"reply without ProRet",
       [](TRecordSet& set) {
         FillParams(set, {{"002", "50005", ""}}, {"OrderCode", "Param"});
       },
       "50005", true, "1", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    c.Fill(params.DataSet);
    // Starts with a text that no case expects, so a call that failed to write the value would be
    // noticed.
    std::string value = "stale";
    bool flag = c.FlagBefore;
    params.ParamFlag(c.Param, "002", value, flag);
    EXPECT_EQ(value, c.Value);
    EXPECT_EQ(flag, c.Flag);
  }
  FillParams(params.DataSet, {{"002", "50005", ""}}, {"OrderCode", "Param"});
  // With the ProRet column missing, ParamValue answers with an empty text where ParamFlag falls
  // back to 1.
  EXPECT_EQ(params.ParamValue("50005", "002"), "");
}

TEST_F(RequestsTest, CommissionTextIsProRetInYuanWithTwoDecimals) {
  TQueryIOCommValue query(Session());
  // A plain "0" means that there was no usable amount, whereas a real zero is shown as "0.00".
  EXPECT_EQ(query.CommissionText(), "0") << "closed record set";
  FillParams(query.DataSet, {});
  EXPECT_EQ(query.CommissionText(), "0") << "no rows";
  // ProRet is in fen and is rounded to whole fen: 250.4 gives 2.50 and 250.6 gives 2.51. Blanks
  // around the number are accepted, but a text that is not a number from end to end, like 12x,
  // counts as no amount.
  struct TCase {
    std::string ProRet, Expected;
  };
  for (const TCase& c :
       {TCase{"250", "2.50"}, TCase{"abc", "0"}, TCase{"", "0"}, TCase{" 5 ", "0.05"}, TCase{"0", "0.00"},
        TCase{"-250", "-2.50"}, TCase{"123456789", "1234567.89"}, TCase{"250.4", "2.50"},
        TCase{"250.6", "2.51"}, TCase{"12x", "0"}, TCase{".", "0"}}) {
    // The second row is a decoy: if it were read instead of the first, the text would be 9.99.
    FillParams(query.DataSet, {{"002", "COMM", c.ProRet}, {"002", "COMM", "999"}});
    EXPECT_EQ(query.CommissionText(), c.Expected) << "ProRet " << c.ProRet;
  }
}

// --- Registry ---

TEST_F(RequestsTest, RegistryCreatesEverySendingClassByNameInAnyCase) {
  const auto names = RequestClassNames();
  EXPECT_EQ(names.size(), 15u);
  for (const auto name : names) {
    // The look-up ignores case but returns the name in the catalogue's own spelling.
    EXPECT_EQ(FindRequestClass(AsciiLower(name)), name);
    EXPECT_NE(CreateRequest(AsciiUpper(name), Session()), nullptr) << name;
  }
  // Checks the type of the object made and not just that there is one, so two names exchanged in
  // the registry would be found.
  EXPECT_NE(dynamic_cast<TQueryCardMoeny*>(CreateRequest("tquerycardmoeny", Session()).get()), nullptr);
  EXPECT_NE(dynamic_cast<TBankLogin*>(CreateRequest("TBANKLOGIN", Session()).get()), nullptr);
  // A class that never sends, a name without its T, an empty name, the base class and a name with
  // a trailing blank are all refused; the blank shows that names are not trimmed.
  for (const char* unknown : {"TQueryOrderID", "Vantrel", "", "TBankTransfer", "TVantrel "}) {
    EXPECT_EQ(CreateRequest(unknown, Session()), nullptr) << unknown;
    EXPECT_FALSE(FindRequestClass(unknown)) << unknown;
  }
}

// The descriptors are the one place a class, its trade codes and its money flag stand:
// each class made by name carries its own, and each trade code leads back to the class
// that sends it (the commission shares the system parameters' code).
TEST_F(RequestsTest, EveryDescriptorBelongsToItsClassAndEveryTradeCodeLeadsBackToIt) {
  std::set<std::string_view> classes;
  std::set<std::string_view> codes;
  for (const TRequestDescriptor* descriptor : RequestDescriptors()) {
    SCOPED_TRACE(std::string(descriptor->ClassName));
    EXPECT_TRUE(classes.insert(descriptor->ClassName).second) << "listed twice";
    auto request = CreateRequest(descriptor->ClassName, Session());
    // TQueryOrderID has a descriptor, but it cannot be created by name.
    if (!descriptor->Sends()) {
      EXPECT_EQ(request, nullptr);
      continue;
    }
    ASSERT_NE(request, nullptr);
    // Compares addresses: the request must point to the very descriptor in the list and not to an
    // equal copy.
    EXPECT_EQ(request->Descriptor(), descriptor);
    // A second trade code means that a selector decides between them, and then there must be a
    // message for a bad selector. The commission query has one code only but still needs the
    // message, because its direction goes into the header.
    const bool choosesTrade = !descriptor->Trades[1].Code.empty();
    EXPECT_EQ(choosesTrade || descriptor == &TQueryIOCommValue::ClassDescriptor,
              !descriptor->BadSelector.empty());
    for (const TTrade& trade : descriptor->Trades) {
      if (trade.Code.empty()) continue;
      EXPECT_EQ(MovesMoney(trade.Code), descriptor->MovesMoney) << trade.Code;
      if (descriptor == &TQueryIOCommValue::ClassDescriptor) {
        // 70002 leads to the system parameter query. The commission leaves the loop before the
        // uniqueness check, where the shared code would otherwise be counted twice.
        EXPECT_EQ(FindRequestByTradeCode(trade.Code), &TQuerySysParam::ClassDescriptor);
        continue;
      }
      EXPECT_EQ(FindRequestByTradeCode(trade.Code), descriptor) << trade.Code;
      EXPECT_TRUE(codes.insert(trade.Code).second) << trade.Code << " stands for two trades";
    }
  }
  // The 15 classes that can be created by name and the one that never sends make 16.
  EXPECT_EQ(classes.size(), RequestClassNames().size() + 1) << "every sending class and TQueryOrderID";
  EXPECT_EQ(FindRequestByTradeCode(""), nullptr);
  EXPECT_EQ(FindRequestByTradeCode("99999"), nullptr);
  EXPECT_FALSE(MovesMoney("99999"));
}

TEST_F(RequestsTest, SetPropertyTakesTextAsItIsAndSelectorsAsSmallNumbers) {
  TVantrel transfer(Session());
  std::string error;
  EXPECT_TRUE(SetProperty(transfer, "changemoney", " 123450 ", error));
  // The surrounding blanks are kept: text is stored exactly as given.
  EXPECT_EQ(transfer.ChangeMoney, " 123450 ");
  EXPECT_TRUE(SetProperty(transfer, "DIRECTION", "1", error));
  EXPECT_EQ(transfer.Direction, 1);
  EXPECT_TRUE(SetProperty(transfer, "bankid", "002", error));
  EXPECT_EQ(transfer.BankID, "002");
  EXPECT_TRUE(SetProperty(transfer, "Direction", "255", error));
  // 255 is accepted here because it fits the selector's range; it is Execute that refuses it, as
  // tested above.
  EXPECT_EQ(transfer.Direction, 255);
  // A selector must be digits only and from 0 to 255, so a sign, a leading blank, a trailing
  // letter, an empty text and a number too large are all refused, each with an error text.
  for (const char* bad : {"256", "", "-1", "1a", " 1", "99999999999"}) {
    error.clear();
    EXPECT_FALSE(SetProperty(transfer, "Direction", bad, error)) << bad;
    EXPECT_FALSE(error.empty());
  }
  // None of the refused texts may have changed the selector set before.
  EXPECT_EQ(transfer.Direction, 255);
  // RateKind belongs to the exchange and not to a transfer, and TradeDate is no property at all:
  // it is filled in when the body is built.
  EXPECT_FALSE(SetProperty(transfer, "RateKind", "1", error));
  EXPECT_FALSE(SetProperty(transfer, "TradeDate", "20240101", error));
}

}  // namespace
}  // namespace vantrel
