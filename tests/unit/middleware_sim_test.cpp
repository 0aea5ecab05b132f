// The middleware simulator in-process, on a free loopback port, driven by a raw socket
// client that frames requests and reads replies with the wire functions exactly as the
// module does: logins, transfers and their history, refusals, system parameters and
// commission routing, strict request checks, packet splitting, scrambling and key
// packets, faults, concurrent connections and a clean stop.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/clock.h"
#include "common/text.h"
#include "net_test_support.h"
#include "protocol/wire.h"
#include "vantrel-middleware/middleware_server.h"
#include "vantrel-middleware/scenario.h"
#include "vantrel-middleware/sim_options.h"

namespace vantrel::middleware {
namespace {

using nettest::TTestSocket;
using TFields = std::vector<std::pair<std::string, std::string>>;

// The body fields of each request as the module sends them, without TradeDate and
// TradeTime (added by the client below; 50015 adds QueryDate after them).
const std::map<std::string, std::vector<std::string>>& ClientFields() {
  // The map is built once, on the first call, and the language guards that step, so the worker
  // threads of the concurrency test can share it. The order of the names matters: they go out in
  // this order, and a login with two fields swapped is refused with 29001.
  static const std::map<std::string, std::vector<std::string>> fields = {
      {"90001", {"CustTradeID", "CustMoneyPwd"}},
      {"70002", {"CustTradeID", "CustMoneyPwd", "Memo"}},
      {"90012", {"CustTradeID", "ChangeMoney", "Sign", "TradeType", "Memo"}},
      {"90003", {"CustTradeID", "CustMoneyPwd", "NCustMoneyPwd"}},
      {"90004",
       {"CustBankAcctNo", "CustTradeID", "CustBankPass", "CustMoneyPwd", "BusinType", "MoneySty", "MoneyType",
        "ChangeMoney", "Memo"}},
      {"90005",
       {"CustBankAcctNo", "CustTradeID", "CustBankPass", "CustMoneyPwd", "BusinType", "MoneySty", "MoneyType",
        "ChangeMoney", "Memo"}},
      {"90002", {"CustBankAcctNo", "CustTradeID", "CustMoneyPwd", "MoneyType", "Memo"}},
      {"50015", {"CustBankAcctNo", "CustTradeID", "CustBankPass", "BusinType", "MoneyType", "Memo"}},
      {"90006",
       {"CustBankAcctNo", "CustTradeID", "CustBankPass", "CustMoneyPwd", "BusinType", "MoneySty", "MoneyType",
        "Memo"}},
      {"90008",
       {"CustBankAcctNo", "CustTradeID", "CustBankPass", "CustMoneyPwd", "BusinType", "MoneySty",
        "BaseMoneyType", "ChangeMoney", "MoneyType", "Memo"}},
      {"90010", {"CustBankAcctNo", "CustTradeID", "CustMoneyPwd", "Memo"}},
      {"90011", {"CustTradeID", "CustMoneyPwd", "BusinType", "MoneySty", "MoneyType", "Memo"}},
      {"90013",
       {"CustBankAcctNo", "CustTradeID", "CustBankPass", "CustMoneyPwd", "BusinType", "MoneySty", "MoneyType",
        "ChangeMoney", "InOutStart", "RelName", "RelDate", "RelBankName", "RelAccount", "IP", "Memo"}},
      {"90014", {"CustBankAcctNo", "CustTradeID", "CustMoneyPwd", "MoneyType", "Memo"}},
      {"90015",
       {"CompWaterID", "TradeType", "CustTradeID", "BusinType", "MoneySty", "MoneyType", "ChangeMoney",
        "Memo"}},
  };
  return fields;
}

// Codes default as the request classes do.
std::string DefaultOf(const std::string& tradeCode, const std::string& name) {
  // Frame asks here for each field of the trade code before it looks at the test's own values. A
  // 90008 request that gives only ChangeMoney still carries BusinType 1, MoneySty 0, MoneyType 0
  // and BaseMoneyType 1. Fields without a default here go out empty but stay in the body, because
  // the field count must match.
  if (name == "BusinType") return tradeCode == "90008" || tradeCode == "90009" ? "1" : "0";
  if (name == "MoneySty" || name == "MoneyType") return "0";
  if (name == "BaseMoneyType") return "1";
  return "";
}

std::string Today() { return FormatYmd(NowLocal()); }

// One packet as received, without its length prefix: a header of HeaderSize bytes and then the
// body. The accessors cut fields out by header offset, so they give sense only after Read has
// unscrambled Data.
struct TPacket {
  TPacketMode Mode = TPacketMode::Plain;
  std::string Data;  // unscrambled
  std::string Header() const { return Data.substr(0, HeaderSize); }
  // The size test comes first because substr throws when its start lies beyond the end. A packet
  // that is only a header, as key packets are, gives an empty body.
  std::string Body() const { return Data.size() > HeaderSize ? Data.substr(HeaderSize) : ""; }
  // Any byte but 'N' means that another packet follows. Data too short to hold the flag counts as
  // the last packet.
  bool More() const { return Data.size() > HdrMorePackets.Offset && Data[HdrMorePackets.Offset] != 'N'; }
  std::string ReturnCode() const { return Data.substr(HdrReturnCode.Offset, HdrReturnCode.Width); }
};

// The packets of one reply joined into a table. When the connection ends early, Complete stays
// false and whatever arrived before is kept, so a test can tell a cut reply from a refusal, which
// is complete and has a code other than success.
struct TReply {
  std::vector<TPacket> Packets;
  bool Complete = false;  // the last packet ("N") arrived
  std::string ReturnCode;
  std::string ReturnMsg;
  std::vector<std::string> Fields;
  std::vector<std::vector<std::string>> Rows;  // UTF-8

  std::string At(std::size_t row, std::string_view field) const {
    const auto it = std::find(Fields.begin(), Fields.end(), field);
    if (it == Fields.end() || row >= Rows.size()) return "<none>";
    return Rows[row][std::size_t(it - Fields.begin())];
  }
  // The row whose field has the value; -1 when none.
  int Find(std::string_view field, std::string_view value) const {
    for (std::size_t r = 0; r < Rows.size(); ++r)
      if (At(r, field) == value) return int(r);
    return -1;
  }
};

// One connection, with the session key as the module keeps it.
class TRawClient {
 public:
  // The default key has to equal the one the simulator starts each connection with, or the first
  // scrambled reply can't be decoded. Another key is passed only to show that decoding then fails.
  explicit TRawClient(int port, std::string key = "40917253")
      : socket_(TTestSocket::ConnectLoopback(port)), Key(std::move(key)) {}

  bool Connected() const { return socket_.Valid(); }
  TTestSocket& Socket() { return socket_; }

  // Builds the complete bytes of one request: prefix, header and body. It is static and touches no
  // connection, so a test can also build the bytes once and send them over plain sockets, as the
  // fault tests do.
  static std::string Frame(const std::string& tradeCode, const TFields& given, std::string_view bankID = "",
                           std::string_view subCode = "") {
    std::vector<std::string> names, values;
    // 90009 has no entry of its own and borrows the list of 90008. A trade code missing from the
    // table makes at() throw, which ends the test at once.
    for (const auto& name : ClientFields().at(tradeCode == "90009" ? "90008" : tradeCode)) {
      std::string value = DefaultOf(tradeCode, name);
      // A given value replaces the default, and the last one wins if a name occurs twice. A name
      // that isn't in the list for this trade code is dropped silently, so a typing error in a
      // test sends the default instead.
      for (const auto& [n, v] : given)
        if (n == name) value = v;
      names.push_back(name);
      // The conversion must come before the body is built, because the header counts bytes as
      // sent: two Chinese characters take four bytes in GBK but six in UTF-8.
      values.push_back(Utf8ToGbk(value));
    }
    names.insert(names.end(), {"TradeDate", "TradeTime"});
    values.insert(values.end(), {Today(), "093005"});
    // QueryDate has to come after TradeDate and TradeTime, so it can't be an entry in the table.
    // It is today unless the test gives another date.
    if (tradeCode == "50015") {
      names.push_back("QueryDate");
      std::string date = Today();
      for (const auto& [n, v] : given)
        if (n == "QueryDate") date = v;
      values.push_back(date);
    }
    const std::string body = BuildBody(names, values);
    // The body is built first because the header carries its length and the number of fields. That
    // number travels in one byte; the longest list, 90013, comes to 15 fields plus date and time,
    // which is 17.
    std::string data =
        BuildHeader(tradeCode, subCode, bankID, body.size(), std::uint8_t(names.size()), 1) + body;
    // The prefix counts header and body together but not itself. Read relies on the same rule when
    // it takes the length from the prefix of a reply.
    return BuildPrefix(data.size()) + data;
  }

  TReply Send(const std::string& tradeCode, const TFields& fields, std::string_view bankID = "",
              std::string_view subCode = "") {
    // A failed send is recorded but doesn't stop the test; Read then runs all the same, and a
    // connection that has ended yields a reply that isn't complete.
    EXPECT_TRUE(socket_.SendAll(Frame(tradeCode, fields, bankID, subCode)));
    return Read();
  }

  // Packets until the one flagged "N", decoded as the module decodes them.
  TReply Read() {
    TReply reply;
    for (;;) {
      const std::string prefix = socket_.Recv(PrefixSize);
      // Fewer bytes than asked for mean that the connection ended. The reply goes back with
      // Complete still false, which is what the tests with a cut reply look for.
      if (prefix.size() < PrefixSize) return reply;
      const auto length = ParsePrefixLength(prefix);
      if (!length) {
        ADD_FAILURE() << "length prefix is not a number: " << prefix;
        return reply;
      }
      TPacket packet;
      packet.Mode = ParsePrefixMode(prefix);
      packet.Data = socket_.Recv(*length);
      if (packet.Data.size() < *length) return reply;
      // Only the two scrambled modes are decoded, and with the key valid up to now. This must
      // happen before any header field is read, since header and body are scrambled together.
      if (packet.Mode == TPacketMode::Scrambled || packet.Mode == TPacketMode::KeyScrambled)
        Scramble(packet.Data, Key);
      // The whole data of a key packet becomes the new key, and it applies to later packets and
      // later requests on this client. The order matters: a scrambled key packet is itself decoded
      // with the old key, so replacing the key first would spoil it.
      if (packet.Mode == TPacketMode::KeyPlain || packet.Mode == TPacketMode::KeyScrambled) Key = packet.Data;
      reply.Packets.push_back(packet);
      const bool isKey = packet.Mode == TPacketMode::KeyPlain || packet.Mode == TPacketMode::KeyScrambled;
      const std::string body = packet.Body();
      // The count is a raw byte, not a digit. Without the cast a byte above 127 could be negative
      // and turn into a huge number as std::size_t.
      const std::size_t k = static_cast<unsigned char>(packet.Data[HdrFieldCountOffset]);
      const std::vector<std::string> items = SplitBody(body);
      // A refusal ends the reply at once, whatever its flag says. The body holds k names and then
      // the values, so item k + 1 is the second value, the message; with two fields that is item
      // 3. Rows from earlier packets stay, and the new code replaces the success code noted
      // before.
      if (packet.ReturnCode() != SuccessCode) {
        reply.ReturnCode = packet.ReturnCode();
        reply.ReturnMsg = items.size() > k + 1 ? GbkToUtf8(items[k + 1]) : "";
        reply.Complete = true;
        return reply;
      }
      if (reply.ReturnCode.empty()) reply.ReturnCode = packet.ReturnCode();
      // Key packets carry no records. The test for k > 0 also protects the remainder below from a
      // division by zero.
      if (!isKey && !Trim(body).empty() && k > 0) {
        // Names are taken from the first packet with data only. Later packets repeat them, and the
        // loop below skips them by starting at item k.
        if (reply.Fields.empty())
          for (std::size_t i = 0; i < k && i < items.size(); ++i) reply.Fields.push_back(GbkToUtf8(items[i]));
        for (std::size_t b = k; b < items.size(); ++b) {
          // A new row starts at every k-th value. With k = 3 and nine items, items 0 to 2 are
          // names and rows begin at items 3 and 6. Each row is created at its full width, so a
          // record cut short leaves empty strings rather than a shorter row.
          if ((b - k) % k == 0) reply.Rows.emplace_back(k);
          reply.Rows.back()[(b - k) % k] = GbkToUtf8(items[b]);
        }
      }
      if (!packet.More()) {
        reply.Complete = true;
        return reply;
      }
    }
  }

 private:
  TTestSocket socket_;

 public:
  std::string Key;
};

// A request on a connection of its own, as the module sends with ConnectStyle off.
TReply Request(int port, const std::string& tradeCode, const TFields& fields, std::string_view bankID = "",
               std::string_view subCode = "") {
  // The client lives only for this call, so the connection closes on return and the next request
  // starts again from the default key. Tests that depend on a key learned earlier must keep a
  // TRawClient instead.
  TRawClient client(port);
  EXPECT_TRUE(client.Connected());
  return client.Send(tradeCode, fields, bankID, subCode);
}

// A running simulator for one test: it starts in the constructor and gathers its log lines in
// memory. Each test makes its own, so balances and passwords changed by one test don't reach
// another.
class TSim {
 public:
  explicit TSim(TServerOptions options = {}, TScenario scenario = ShippedScenario()) {
    // Port 0 lets the system choose a free port, so tests running side by side don't collide. It
    // overrides whatever the caller put into the options; Port() tells the number chosen.
    options.Port = 0;
    // The server may log from its connection threads while the test reads, so both sides take the
    // mutex. The callback keeps a pointer to this object, which therefore must not move while the
    // server lives.
    options.Log = [this](const std::string& line) {
      std::lock_guard lock(mutex_);
      log_.push_back(line);
    };
    server_ = std::make_unique<TMiddlewareServer>(std::move(scenario), std::move(options));
    server_->Start();
  }
  int Port() const { return server_->Port(); }
  TMiddlewareServer& Server() { return *server_; }
  // Returns a copy, so a test can hold the state from before and compare it with the state after.
  // The result of the look-up is dereferenced unchecked: the trader must exist in the scenario.
  TSimTrader Trader(const std::string& id) { return *server_->Market().Trader(id); }
  std::vector<std::string> Log() {
    std::lock_guard lock(mutex_);
    return log_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> log_;
  // Declared last so that it is destroyed first: while the server shuts down, its log callback can
  // still use the mutex and the log above.
  std::unique_ptr<TMiddlewareServer> server_;
};

// Despite the name it serves both directions, since the trade code alone decides. The amount is
// text in fen so that tests can pass malformed ones such as "12.50". No bank password is given, so
// it goes out empty.
const TFields A001In(const std::string& fen) {
  return {{"CustBankAcctNo", "6222020012345678"},
          {"CustTradeID", "A001"},
          {"CustMoneyPwd", "123456"},
          {"ChangeMoney", fen}};
}

// ---------------------------------------------------------------- logins

TEST(MiddlewareSimTest, LoginAnswersEachTraderOfTheShippedScenario) {
  TSim sim;
  struct TCase {
    const char* Trader;
    const char* Password;
    const char* Code;
    std::size_t Rows;
  };
  // Success and rows are separate matters: A003 logs in with no account at all. A005 gets 21004
  // although nothing was tried before, the same code the market rules test gets once repeated
  // wrong passwords have locked a trader.
  const TCase cases[] = {
      {"A001", "123456", "00000", 1}, {"A002", "123456", "00000", 3}, {"A003", "123456", "00000", 0},
      {"A001", "123457", "21002", 0}, {"A999", "123456", "21001", 0}, {"A005", "123456", "21004", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Trader) + "/" + c.Password);
    const TReply reply =
        Request(sim.Port(), "90001", {{"CustTradeID", c.Trader}, {"CustMoneyPwd", c.Password}});
    ASSERT_TRUE(reply.Complete);
    EXPECT_EQ(reply.ReturnCode, c.Code);
    if (reply.ReturnCode == "00000") {
      EXPECT_EQ(reply.Fields, (std::vector<std::string>{"BankID", "BankName", "CustBankAcctNo", "MoneyType",
                                                        "CompId", "BankType", "Url"}));
      // Only the row count is checked here, and it may be 0; the names must be there even then,
      // which shows that an empty table still sends its columns.
      EXPECT_EQ(reply.Rows.size(), c.Rows);
    } else {
      EXPECT_FALSE(reply.ReturnMsg.empty());
    }
  }

  const TReply a001 = Request(sim.Port(), "90001", {{"CustTradeID", "A001"}, {"CustMoneyPwd", "123456"}});
  ASSERT_EQ(a001.Rows.size(), 1u);
  EXPECT_EQ(a001.At(0, "BankID"), "002");
  EXPECT_EQ(a001.At(0, "BankName"), "华信银行");
  EXPECT_EQ(a001.At(0, "BankType"), "0");
  EXPECT_EQ(a001.At(0, "CustBankAcctNo"), "6222020012345678");
  const TReply a002 = Request(sim.Port(), "90001", {{"CustTradeID", "A002"}, {"CustMoneyPwd", "123456"}});
  EXPECT_GE(a002.Find("BankID", "999"), 0);
}

TEST(MiddlewareSimTest, Login21030CarriesAPageAddressAndItsParameters) {
  TSim sim;
  TRawClient client(sim.Port());
  const TReply reply = client.Send("90001", {{"CustTradeID", "A004"}, {"CustMoneyPwd", "123456"}});
  // This code isn't success, so Read takes the refusal path and the address is found in ReturnMsg
  // instead of in a row.
  ASSERT_EQ(reply.ReturnCode, "21030");
  const auto question = reply.ReturnMsg.find('?');
  ASSERT_NE(question, std::string::npos);
  EXPECT_TRUE(reply.ReturnMsg.substr(0, question).starts_with("http://"));
  // The search starts at the question mark, so the name has to stand among the parameters and not
  // in the page's own path.
  EXPECT_NE(reply.ReturnMsg.find("TradeNo=A004", question), std::string::npos);
  // The parameters travel in GBK, as the login dialog expects before it converts them.
  EXPECT_NE(reply.Packets.back().Body().find(Utf8ToGbk("赵六")), std::string::npos);
  // A wrong password is judged before the page is offered.
  EXPECT_EQ(Request(sim.Port(), "90001", {{"CustTradeID", "A004"}, {"CustMoneyPwd", "1"}}).ReturnCode,
            "21002");
}

// ---------------------------------------------------------------- money

TEST(MiddlewareSimTest, TransfersMoveBalancesExactlyAndShowInTheQueries) {
  TSim sim;
  const int port = sim.Port();
  const TReply in = Request(port, "90004", A001In("123450"), "002");
  ASSERT_EQ(in.ReturnCode, "00000") << in.ReturnMsg;
  TFields out = A001In("3001");
  const TReply outReply = Request(port, "90005", out, "002");
  ASSERT_EQ(outReply.ReturnCode, "00000") << outReply.ReturnMsg;

  const TReply market = Request(port, "90011", {{"CustTradeID", "A001"}, {"CustMoneyPwd", "123456"}}, "002");
  ASSERT_EQ(market.ReturnCode, "00000");
  // The total moves by exactly the two amounts, which also shows that bank 002 takes no commission
  // from this transfer out. The bank side below moves by the same amounts the other way.
  EXPECT_EQ(market.At(0, "CurBalance"), "10120449");  // 10000000 + 123450 - 3001
  EXPECT_EQ(market.At(0, "InMoney"), "123450");
  EXPECT_EQ(market.At(0, "OutMoney"), "3001");
  EXPECT_EQ(market.At(0, "LastBalance"), "10000000");
  EXPECT_EQ(market.At(0, "CustName"), "张三");

  const TReply card = Request(
      port, "90006",
      {{"CustBankAcctNo", "6222020012345678"}, {"CustTradeID", "A001"}, {"CustMoneyPwd", "123456"}}, "002");
  EXPECT_EQ(card.At(0, "CardBalance"), "4879551");  // 5000000 - 123450 + 3001

  const TReply custody =
      Request(port, "50015", {{"CustBankAcctNo", "6222020012345678"}, {"CustTradeID", "A001"}}, "002");
  EXPECT_EQ(custody.At(0, "InMoney"), "123450");
  EXPECT_EQ(custody.At(0, "OutMoney"), "3001");
  EXPECT_EQ(custody.At(0, "LastBalance"), "10000000");
  EXPECT_EQ(custody.At(0, "CurBalance"), "10120449");

  const TReply details =
      Request(port, "90002", {{"CustBankAcctNo", "6222020012345678"}, {"CustTradeID", "A001"}}, "002");
  ASSERT_EQ(details.ReturnCode, "00000");
  ASSERT_EQ(details.Fields.size(), 18u);
  EXPECT_EQ(details.Fields.front(), "TradeDate");
  EXPECT_EQ(details.Fields.back(), "Memo");
  std::set<std::string> serials;
  // The serial from each transfer's own reply leads to its row in the details. Looking it up keeps
  // the check independent of the row order and of transfers the scenario already holds.
  for (const TReply* moved : {&in, &outReply}) {
    const std::string serial = moved->At(0, "CompWaterID");
    const int row = details.Find("CompWaterID", serial);
    ASSERT_GE(row, 0) << serial;
    EXPECT_EQ(details.At(row, "BankWaterID"), moved->At(0, "BankWaterID"));
    EXPECT_FALSE(details.At(row, "BankWaterID").empty());
    EXPECT_EQ(details.At(row, "ChangeMoney"), moved->At(0, "ChangeMoney"));
    EXPECT_EQ(details.At(row, "TradeDate"), Today());
    EXPECT_EQ(details.At(row, "WaterState"), "0");
    serials.insert(serial);
  }
  EXPECT_EQ(details.At(details.Find("CompWaterID", in.At(0, "CompWaterID")), "TradeType"), "1");
  EXPECT_EQ(details.At(details.Find("CompWaterID", outReply.At(0, "CompWaterID")), "TradeType"), "0");
  for (std::size_t r = 0; r < details.Rows.size(); ++r) serials.insert(details.At(r, "CompWaterID"));
  // The set holds the two new serials and those of all rows. Its size equals the number of rows
  // only if no serial occurs twice and both new ones are among the rows.
  EXPECT_EQ(serials.size(), details.Rows.size());

  // The state look-up of a details row.
  const TReply state = Request(port, "90015",
                               {{"CompWaterID", in.At(0, "CompWaterID")},
                                {"TradeType", "1"},
                                {"CustTradeID", "A001"},
                                {"ChangeMoney", "0"}},
                               "002");
  // The request above gave 0 as the amount, not the 123450 that moved, and the transfer is still
  // found: the serial decides.
  EXPECT_EQ(state.At(0, "BankWaterID"), in.At(0, "BankWaterID"));
  EXPECT_EQ(state.At(0, "WaterState"), "0");
  EXPECT_EQ(
      Request(port, "90015", {{"CompWaterID", "1"}, {"TradeType", "1"}, {"CustTradeID", "A001"}}).ReturnCode,
      "24001");
}

TEST(MiddlewareSimTest, RefusalsAnswerWithCodesAndLeaveTheBalancesAlone) {
  TSim sim;
  const TSimTrader a001 = sim.Trader("A001");
  const TSimTrader a002 = sim.Trader("A002");
  const TFields a002Out = {{"CustBankAcctNo", "6225880011223344"},
                           {"CustTradeID", "A002"},
                           {"CustMoneyPwd", "123456"},
                           {"ChangeMoney", "1000"}};
  // Takes the fields by value and gives back a changed copy, so the base requests stay as they are
  // and calls can be nested to change two fields. A name not yet present is added, which is how
  // the bank password gets in.
  auto with = [](TFields fields, const std::string& name, const std::string& value) {
    for (auto& [n, v] : fields)
      if (n == name) {
        v = value;
        return fields;
      }
    fields.emplace_back(name, value);
    return fields;
  };
  struct TCase {
    const char* What;
    const char* Code;
    TFields Fields;
    const char* BankID;
    const char* Expected;
  };
  // The two funds cases ask for one fen more than there is: 10000001 against 10000000 on the
  // market side and 5000001 against 5000000 at the bank. The limit case supplies the right bank
  // password, because without it this account answers 21003.
  const TCase cases[] = {
      {"out beyond the usable funds", "90005", A001In("10000001"), "002", "21010"},
      {"in beyond the bank funds", "90004", A001In("5000001"), "002", "21011"},
      {"wrong funds password", "90004", with(A001In("100"), "CustMoneyPwd", "111111"), "002", "21002"},
      {"unknown account", "90004", with(A001In("100"), "CustBankAcctNo", "6222000000000000"), "002", "21020"},
      {"account of another bank", "90004", A001In("100"), "003", "21020"},
      {"unknown trader", "90004", with(A001In("100"), "CustTradeID", "B001"), "002", "21001"},
      {"bank password missing", "90005", a002Out, "003", "21003"},
      {"bank password wrong", "90005", with(a002Out, "CustBankPass", "000000"), "003", "21003"},
      {"over the single limit", "90005",
       with(with(a002Out, "CustBankPass", "112233"), "ChangeMoney", "50000001"), "003", "22001"},
      {"transfer on the exchange account", "90004",
       with(with(a002Out, "CustBankAcctNo", "6222029900001111"), "CustBankPass", "778899"), "999", "23002"},
      {"amount with decimals", "90004", A001In("12.50"), "002", "29004"},
      {"amount zero", "90004", A001In("0"), "002", "29004"},
      {"amount negative", "90004", A001In("-5"), "002", "29004"},
      {"amount empty", "90004", A001In(""), "002", "29004"},
      {"amount with a leading zero", "90004", A001In("0100"), "002", "29004"},
      {"currency code not a number", "90004", with(A001In("100"), "MoneyType", "x"), "002", "29004"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const TReply reply = Request(sim.Port(), c.Code, c.Fields, c.BankID);
    EXPECT_EQ(reply.ReturnCode, c.Expected);
    EXPECT_FALSE(reply.ReturnMsg.empty());
  }
  // Balances are compared once after all cases, so a booking by any of them would show. The number
  // of transfers is compared too, which would catch a refused one that was recorded without moving
  // money.
  const TSimTrader after1 = sim.Trader("A001");
  const TSimTrader after2 = sim.Trader("A002");
  EXPECT_EQ(after1.MarketFunds, a001.MarketFunds);
  EXPECT_EQ(after1.Accounts[0].BankFunds, a001.Accounts[0].BankFunds);
  EXPECT_EQ(after1.Transfers.size(), a001.Transfers.size());
  EXPECT_EQ(after2.MarketFunds, a002.MarketFunds);
  EXPECT_EQ(after2.Accounts[0].BankFunds, a002.Accounts[0].BankFunds);
  EXPECT_EQ(after2.Transfers.size(), a002.Transfers.size());
}

TEST(MiddlewareSimTest, TransferOutWithBankPasswordPaysTheQueriedCommission) {
  TSim sim;
  const TSimTrader before = sim.Trader("A002");
  // 0.1% of 1000.00 yuan is 1.00 (the minimum); the out rule of bank 003 answers header bytes "10".
  const TReply fee = Request(sim.Port(), "70002", {{"CustTradeID", "A002"}, {"Memo", "100000"}}, "003", "10");
  ASSERT_EQ(fee.ReturnCode, "00000");
  // For this query the Memo field carries the amount in fen: 100000 fen at 0.1% give 100 fen.
  EXPECT_EQ(fee.At(0, "ProRet"), "100");
  const TReply out = Request(sim.Port(), "90005",
                             {{"CustBankAcctNo", "6225880011223344"},
                              {"CustTradeID", "A002"},
                              {"CustBankPass", "112233"},
                              {"CustMoneyPwd", "123456"},
                              {"ChangeMoney", "100000"}},
                             "003");
  ASSERT_EQ(out.ReturnCode, "00000") << out.ReturnMsg;
  EXPECT_EQ(out.At(0, "CommMoney"), "100");
  const TSimTrader after = sim.Trader("A002");
  // The commission is paid on top of the amount and from the market side: 100100 fen leave there,
  // while the bank account receives the full 100000.
  EXPECT_EQ(after.MarketFunds, before.MarketFunds - 100000 - 100);
  EXPECT_EQ(after.Accounts[0].BankFunds, before.Accounts[0].BankFunds + 100000);
}

TEST(MiddlewareSimTest, SystemParametersAndCommissionAreRoutedByHeaderBytes5And6) {
  TSim sim;
  const TReply params = Request(sim.Port(), "70002", {{"CustTradeID", "A002"}}, "", "0");
  ASSERT_EQ(params.ReturnCode, "00000");
  EXPECT_EQ(params.Fields, (std::vector<std::string>{"OrderCode", "Param", "ProRet"}));
  auto value = [&](const std::string& bank, const std::string& param) {
    for (std::size_t r = 0; r < params.Rows.size(); ++r)
      if (params.At(r, "OrderCode") == bank && params.At(r, "Param") == param) return params.At(r, "ProRet");
    return std::string("<none>");
  };
  EXPECT_EQ(value("002", "50005"), "0");
  EXPECT_EQ(value("002", "50006"), "0");
  EXPECT_EQ(value("002", "PASSWORD"), "");
  EXPECT_EQ(value("003", "PASSWORD"), "50006");
  EXPECT_EQ(value("003", "IFRATE"), "0");
  EXPECT_EQ(value("999", "90008"), "0");

  // Bank 005 charges 0.02% in and 0.05% (at least 2.00) out: the direction byte picks the rule.
  const TFields query = {{"CustTradeID", "A002"}, {"Memo", "500000"}};
  // The amount is 500000 fen, or 5000.00 yuan. In: 0.02% is 1.00, so 100. Out: 0.05% is 2.50, so
  // 250, which is above the minimum of 200 and shows that the rate is used.
  EXPECT_EQ(Request(sim.Port(), "70002", query, "005", "11").At(0, "ProRet"), "100");
  EXPECT_EQ(Request(sim.Port(), "70002", query, "005", "10").At(0, "ProRet"), "250");
  // A commission query needs a 1 followed by a direction of 0 or 1. "1" lacks the direction, "12"
  // has an unknown one, and "00" shows that the parameter query accepts nothing after its 0.
  for (const char* sub : {"1", "00", "12", "", "2"}) {
    SCOPED_TRACE(std::string("sub code \"") + sub + "\"");
    EXPECT_EQ(Request(sim.Port(), "70002", query, "005", sub).ReturnCode, "29002");
  }
  EXPECT_EQ(Request(sim.Port(), "70002", {{"CustTradeID", "A002"}, {"Memo", "5.00"}}, "005", "11").ReturnCode,
            "29004");
}

TEST(MiddlewareSimTest, ExchangePasswordChangeAndDepositApplicationKeepTheirHistory) {
  TSim sim;
  const int port = sim.Port();
  const TSimTrader before = sim.Trader("A002");
  // 100.00 dollars at 7.1250 cost 712.50 yuan.
  const TReply buy = Request(port, "90008",
                             {{"CustBankAcctNo", "6222029900001111"},
                              {"CustTradeID", "A002"},
                              {"CustMoneyPwd", "123456"},
                              {"ChangeMoney", "10000"}},
                             "999");
  ASSERT_EQ(buy.ReturnCode, "00000") << buy.ReturnMsg;
  EXPECT_EQ(buy.At(0, "ExchangeMoney"), "71250");
  const TSimTrader after = sim.Trader("A002");
  // The amount requested is in dollars, and its cost in yuan leaves the same account: 71250 fen go
  // from BankFunds and 10000 cents arrive in ForeignFunds.
  EXPECT_EQ(after.Accounts[2].BankFunds, before.Accounts[2].BankFunds - 71250);
  EXPECT_EQ(after.Accounts[2].ForeignFunds, before.Accounts[2].ForeignFunds + 10000);
  const TReply rates =
      Request(port, "90010", {{"CustBankAcctNo", "6222029900001111"}, {"CustTradeID", "A002"}});
  EXPECT_GE(rates.Find("CompWaterID", buy.At(0, "CompWaterID")), 0);
  EXPECT_EQ(rates.At(std::size_t(rates.Find("CompWaterID", buy.At(0, "CompWaterID"))), "ExchangeRate"),
            "7.1250");

  const TReply apply = Request(port, "90013",
                               {{"CustBankAcctNo", "6222020012345678"},
                                {"CustTradeID", "A001"},
                                {"CustMoneyPwd", "123456"},
                                {"ChangeMoney", "880000"},
                                {"InOutStart", "2"},
                                {"RelName", "张三"},
                                {"RelDate", "20240130"},
                                {"RelBankName", "东方商业银行"},
                                {"RelAccount", "6225000011112222"}},
                               "002");
  ASSERT_EQ(apply.ReturnCode, "00000") << apply.ReturnMsg;
  const TReply applications =
      Request(port, "90014", {{"CustBankAcctNo", "6222020012345678"}, {"CustTradeID", "A001"}});
  const int row = applications.Find("CompWaterID", apply.At(0, "CompWaterID"));
  ASSERT_GE(row, 0);
  EXPECT_EQ(applications.At(row, "RelBankName"), "东方商业银行");
  EXPECT_EQ(applications.At(row, "InOutStart"), "2");
  EXPECT_EQ(applications.At(row, "ChangeMoney"), "880000");
  // The application moves no money.
  EXPECT_EQ(sim.Trader("A001").MarketFunds, 10000000);

  const TFields change = {{"CustTradeID", "A003"}, {"CustMoneyPwd", "123456"}, {"NCustMoneyPwd", "246810"}};
  // The change must succeed before the logins below mean anything: the old password has to fail
  // and the new one to work. The last request then gives the new password correctly, so its
  // refusal with 29004 is due to the two-character replacement alone.
  ASSERT_EQ(Request(port, "90003", change).ReturnCode, "00000");
  EXPECT_EQ(Request(port, "90001", {{"CustTradeID", "A003"}, {"CustMoneyPwd", "123456"}}).ReturnCode,
            "21002");
  EXPECT_EQ(Request(port, "90001", {{"CustTradeID", "A003"}, {"CustMoneyPwd", "246810"}}).ReturnCode,
            "00000");
  EXPECT_EQ(
      Request(port, "90003", {{"CustTradeID", "A003"}, {"CustMoneyPwd", "246810"}, {"NCustMoneyPwd", "12"}})
          .ReturnCode,
      "29004");
}

TEST(MiddlewareSimTest, WebAddressQueryFollowsSignAndUnionPayParameters) {
  TSim sim;
  const TFields in005 = {
      {"CustTradeID", "A002"}, {"ChangeMoney", "10000"}, {"Sign", "0"}, {"TradeType", "1"}};
  const TReply web = Request(sim.Port(), "90012", in005, "005");
  ASSERT_EQ(web.ReturnCode, "00000");
  EXPECT_TRUE(web.At(0, "URL").starts_with("http://127.0.0.1:8080/ebank/005/transfer.do?TradeNo=A002&"));
  EXPECT_NE(web.At(0, "URL").find("Amount=10000"), std::string::npos);
  const TFields union003 = {{"CustTradeID", "A002"}, {"ChangeMoney", "0"}, {"Sign", "1"}, {"TradeType", "1"}};
  EXPECT_TRUE(Request(sim.Port(), "90012", union003, "003")
                  .At(0, "URL")
                  .starts_with("http://127.0.0.1:8080/unionpay/"));
  TFields out003 = union003;
  // Index 3 is TradeType and depends on the order of the list above. With 0 the request asks for
  // the way out, and only this field differs from the accepted one.
  out003[3].second = "0";  // UNIONPAYOUT is off for bank 003
  EXPECT_EQ(Request(sim.Port(), "90012", out003, "003").ReturnCode, "23002");
  EXPECT_EQ(
      Request(sim.Port(), "90012",
              {{"CustTradeID", "A002"}, {"ChangeMoney", "0"}, {"Sign", "0"}, {"TradeType", "-1"}}, "003")
          .ReturnCode,
      "29004");
}

// ---------------------------------------------------------------- strict requests

std::string LoginData(std::uint8_t fieldCount, std::vector<std::string> names,
                      std::vector<std::string> values, std::string_view tradeCode = "90001") {
  // Unlike Frame, this takes names, values and the count byte as they are, so a test can make them
  // disagree. The body length in the header is still right; cases that need a wrong one overwrite
  // it afterwards.
  const std::string body = BuildBody(names, values);
  return BuildHeader(tradeCode, "", "", body.size(), fieldCount, 1) + body;
}

TEST(MiddlewareSimTest, MalformedRequestsGetErrorRepliesAndTheConnectionGoesOn) {
  TSim sim;
  const std::vector<std::string> names = {"CustTradeID", "CustMoneyPwd", "TradeDate", "TradeTime"};
  const std::vector<std::string> values = {"A001", "123456", "20240131", "093005"};
  std::string wrongLength = LoginData(4, names, values);
  // The replacement is as wide as the header field, so nothing behind it shifts and the length
  // prefix still fits the data. Only the one value under test is wrong. The record count below is
  // handled alike.
  wrongLength.replace(HdrBodyLength.Offset, 5, "9    ");
  std::string twoRecords = LoginData(4, names, values);
  twoRecords.replace(HdrRecordCount.Offset, 4, "2   ");
  struct TCase {
    const char* What;
    std::string Data;
    char Mode;
    const char* Code;
  };
  // The count given as the character '4' is byte 52, not 4, and must be refused. The date case has
  // month 13, the time case hour 24, and the GBK case ends a value with a lead byte that has no
  // second byte.
  const TCase cases[] = {
      {"unknown trade code", LoginData(4, names, values, "12345"), '0', "29002"},
      {"trade code not a number", LoginData(4, names, values, "9000X"), '0', "29002"},
      {"field count byte disagrees", LoginData(3, names, values), '0', "29001"},
      {"field count as a digit", LoginData('4', names, values), '0', "29001"},
      {"field missing",
       LoginData(3, {"CustTradeID", "TradeDate", "TradeTime"}, {"A001", "20240131", "093005"}), '0', "29003"},
      {"fields out of order", LoginData(4, {"CustMoneyPwd", "CustTradeID", "TradeDate", "TradeTime"}, values),
       '0', "29001"},
      {"extra field",
       LoginData(5, {"CustTradeID", "CustMoneyPwd", "TradeDate", "TradeTime", "X"},
                 {"A001", "123456", "20240131", "093005", ""}),
       '0', "29001"},
      {"value with a line break", LoginData(4, names, {"A001", "12\r\n3456", "20240131", "093005"}), '0',
       "29001"},
      {"body length wrong", wrongLength, '0', "29001"},
      {"record count 2", twoRecords, '0', "29001"},
      {"no valid date", LoginData(4, names, {"A001", "123456", "20241301", "093005"}), '0', "29004"},
      {"no valid time", LoginData(4, names, {"A001", "123456", "20240131", "246000"}), '0', "29004"},
      {"invalid GBK", LoginData(4, names, {"A001\x81", "123456", "20240131", "093005"}), '0', "29004"},
      {"scrambled request", LoginData(4, names, values), '1', "29001"},
      {"shorter than a header", std::string(40, ' '), '0', "29001"},
      {"field count 0", LoginData(0, {}, {}), '0', "29001"},
  };
  // All cases share one connection on purpose. The prefix states the true length each time, so the
  // simulator must read a bad request to its end; a byte left over would garble the next case.
  TRawClient client(sim.Port());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    std::string prefix = BuildPrefix(c.Data.size());
    // The sixth byte of the prefix is the packet mode, right after the four of the length and one
    // more. Only the scrambled case sets it to something other than '0'.
    prefix[5] = c.Mode;
    ASSERT_TRUE(client.Socket().SendAll(prefix + c.Data));
    const TReply reply = client.Read();
    ASSERT_TRUE(reply.Complete);
    EXPECT_EQ(reply.ReturnCode, c.Code);
    EXPECT_FALSE(reply.ReturnMsg.empty());
  }
  // The same connection still serves a good request, with a prefix padded either way.
  std::string good = LoginData(4, names, values);
  std::string prefix = BuildPrefix(good.size());
  ASSERT_TRUE(client.Socket().SendAll(prefix + good));
  EXPECT_EQ(client.Read().ReturnCode, "00000");
  // The first three characters of the length move one place to the right behind a zero, so the
  // field stays four wide. The number is the same, only padded at the front.
  ASSERT_TRUE(client.Socket().SendAll("0" + prefix.substr(0, 3) + "20" + good));
  EXPECT_EQ(client.Read().ReturnCode, "00000");
}

TEST(MiddlewareSimTest, AnUnreadablePrefixClosesOnlyThatConnection) {
  TSim sim;
  // The three lengths are letters, digits with a blank between them, and blanks alone. Without a
  // length there is no telling where the next request would begin, so the connection can't go on
  // as it does after a bad body.
  for (const char* prefix : {"abcd20", "12 420", "    20"}) {
    SCOPED_TRACE(prefix);
    TTestSocket socket = TTestSocket::ConnectLoopback(sim.Port());
    ASSERT_TRUE(socket.SendAll(std::string(prefix) + std::string(120, ' ')));
    EXPECT_EQ(socket.RecvSome(), "");  // closed without a reply
  }
  EXPECT_EQ(Request(sim.Port(), "90001", {{"CustTradeID", "A001"}, {"CustMoneyPwd", "123456"}}).ReturnCode,
            "00000");
}

// ---------------------------------------------------------------- framing options

// A trader with many transfers, for replies of several packets.
TScenario ManyTransfers(int count) {
  std::string text =
      "[bank 002]\nName=华信银行\n[params 002]\n50005=0\n[trader T001]\nFundsPassword=1\nMarketFunds=1.00\n"
      "[account]\nTrader=T001\nBankID=002\nCustBankAcctNo=6222\n";
  for (int i = 0; i < count; ++i) {
    // The index serves as the seconds and is padded to two digits: 7 gives 093007. Times therefore
    // stay valid for counts up to 60. Serials and amounts differ in each transfer, so a lost,
    // doubled or misplaced row shows up in a comparison.
    text += "[transfer]\nTrader=T001\nAccount=6222\nDate=20240131\nTime=0930" +
            std::string(i < 10 ? "0" : "") + std::to_string(i) + "\nType=1\nMoney=" + std::to_string(i + 1) +
            ".00\nCompWaterID=S" + std::to_string(1000 + i) + "\nMemo=第" + std::to_string(i) + "笔\n";
  }
  return ParseScenario(text, "test");
}

TEST(MiddlewareSimTest, SplitRepliesRepeatTheNamesInEveryPacket) {
  const TFields query = {{"CustBankAcctNo", "6222"}, {"CustTradeID", "T001"}};
  TSim whole({}, ManyTransfers(40));
  const TReply unsplit = Request(whole.Port(), "90002", query);
  ASSERT_EQ(unsplit.Packets.size(), 1u);
  ASSERT_EQ(unsplit.Rows.size(), 40u);

  TServerOptions options;
  options.PacketSize = 700;
  TSim split(options, ManyTransfers(40));
  const TReply reply = Request(split.Port(), "90002", query);
  ASSERT_TRUE(reply.Complete);
  ASSERT_GT(reply.Packets.size(), 4u);
  std::string names;
  // Each name is followed by a separator, also the last one, so this is exactly how the body of
  // every packet must begin.
  for (const auto& field : unsplit.Fields) names += Utf8ToGbk(field) + FieldSeparator;
  int records = 0;
  for (std::size_t p = 0; p < reply.Packets.size(); ++p) {
    SCOPED_TRACE("packet " + std::to_string(p));
    const TPacket& packet = reply.Packets[p];
    EXPECT_LE(packet.Data.size(), 700u);
    EXPECT_TRUE(packet.Body().starts_with(names));
    EXPECT_EQ(packet.More(), p + 1 < reply.Packets.size());
    EXPECT_EQ(static_cast<unsigned char>(packet.Data[HdrFieldCountOffset]), 18);
    EXPECT_EQ(Trim(packet.Data.substr(HdrBodyLength.Offset, HdrBodyLength.Width)),
              std::to_string(packet.Body().size()));
    // Each packet's header counts only its own records, so the counts have to add up to the 40 of
    // the scenario.
    records += std::stoi(std::string(Trim(packet.Data.substr(HdrRecordCount.Offset, HdrRecordCount.Width))));
  }
  EXPECT_EQ(records, 40);
  EXPECT_EQ(reply.Fields, unsplit.Fields);
  // Equality with the reply in one packet shows that no record was cut at a packet border and that
  // the order survived.
  EXPECT_EQ(reply.Rows, unsplit.Rows);
}

TEST(MiddlewareSimTest, ScrambledRepliesAndKeyPacketsDecodeWithTheClientKey) {
  struct TCase {
    bool Scramble;
    TKeyPackets Keys;
    bool ScrambleKey;
  };
  const TCase cases[] = {
      {true, TKeyPackets::None, false},          {false, TKeyPackets::EachReply, false},
      {true, TKeyPackets::EachReply, false},     {true, TKeyPackets::EachReply, true},
      {true, TKeyPackets::EachConnection, true}, {false, TKeyPackets::EachConnection, false},
  };
  // A simulator with default options gives the plain reply that each combination below must decode
  // to.
  TSim plain;
  const TFields login = {{"CustTradeID", "A002"}, {"CustMoneyPwd", "123456"}};
  const TReply expected = Request(plain.Port(), "90001", login);
  for (const auto& c : cases) {
    SCOPED_TRACE("scramble " + std::to_string(c.Scramble) + " keys " + std::to_string(int(c.Keys)) +
                 " scrambled key " + std::to_string(c.ScrambleKey));
    TServerOptions options;
    options.Scramble = c.Scramble;
    options.KeyPackets = c.Keys;
    options.ScrambleKeyPackets = c.ScrambleKey;
    TSim sim(options);
    // Two replies on one kept connection, then a new connection starting from the default key.
    for (int connection = 0; connection < 2; ++connection) {
      TRawClient client(sim.Port());
      std::string lastKey;
      for (int request = 0; request < 2; ++request) {
        const TReply reply = client.Send("90001", login);
        ASSERT_TRUE(reply.Complete);
        EXPECT_EQ(reply.ReturnCode, "00000");
        EXPECT_EQ(reply.Fields, expected.Fields);
        EXPECT_EQ(reply.Rows, expected.Rows);
        // With a key for each connection, only the first reply brings one; the second must then
        // decode with the key the client learned from the first.
        const bool keyExpected =
            c.Keys == TKeyPackets::EachReply || (c.Keys == TKeyPackets::EachConnection && request == 0);
        const TPacketMode keyMode = c.ScrambleKey ? TPacketMode::KeyScrambled : TPacketMode::KeyPlain;
        // The login answer fits in one packet, so a second packet can only be the key, and it
        // comes first because the data after it already uses it.
        ASSERT_EQ(reply.Packets.size(), keyExpected ? 2u : 1u);
        if (keyExpected) {
          const TPacket& key = reply.Packets[0];
          EXPECT_EQ(key.Mode, keyMode);
          EXPECT_EQ(key.Data.size(), HeaderSize);
          EXPECT_EQ(key.ReturnCode(), "00000");
          // The key packet is flagged as having a successor. Without that Read would stop there
          // and leave the real answer unread for the next request.
          EXPECT_TRUE(key.More());
          EXPECT_NE(key.Data, lastKey);  // every key packet brings a new key
          lastKey = key.Data;
        }
        EXPECT_EQ(reply.Packets.back().Mode, c.Scramble ? TPacketMode::Scrambled : TPacketMode::Plain);
      }
    }
  }
}

TEST(MiddlewareSimTest, ScrambledDataIsNotReadableWithoutTheKey) {
  TServerOptions options;
  options.Scramble = true;
  TSim sim(options);
  TRawClient client(sim.Port(), "wrongkey");
  const TReply reply = client.Send("90001", {{"CustTradeID", "A001"}, {"CustMoneyPwd", "123456"}});
  ASSERT_FALSE(reply.Packets.empty());
  // With the wrong key the header is noise, so only the first bytes are examined. The second
  // client shows that these bytes are the trade code once the key is right, which gives the
  // comparison its meaning.
  EXPECT_NE(reply.Packets[0].Data.substr(0, 5), "90001");
  TRawClient right(sim.Port());
  EXPECT_EQ(
      right.Send("90001", {{"CustTradeID", "A001"}, {"CustMoneyPwd", "123456"}}).Packets[0].Data.substr(0, 5),
      "90001");
}

// ---------------------------------------------------------------- faults

TEST(MiddlewareSimTest, FaultsBreakTheReplyAsAsked) {
  const std::string login = TRawClient::Frame("90001", {{"CustTradeID", "A001"}, {"CustMoneyPwd", "123456"}});
  TSim normal;
  TTestSocket reference = TTestSocket::ConnectLoopback(normal.Port());
  ASSERT_TRUE(reference.SendAll(login));
  // Closing the sending side tells the simulator that no more requests come, so it closes after
  // the reply and the loop below can end. The receiving side stays open for the answer.
  reference.ShutdownSend();
  std::string whole;
  for (std::string part = reference.RecvSome(); !part.empty(); part = reference.RecvSome()) whole += part;
  ASSERT_GT(whole.size(), PrefixSize + HeaderSize);

  // Everything the simulator sends until it closes; the client closes its side first
  // unless `keepOpen`.
  auto replyWith = [&](TFault fault, bool keepOpen = false) {
    TServerOptions options;
    // Each fault gets a simulator of its own and the same request bytes, so the answer can be
    // compared byte for byte with the reference. The gap of 0 keeps the trickled reply from
    // slowing the test.
    options.Fault = fault;
    options.TrickleGapMs = 0;
    TSim sim(options);
    TTestSocket socket = TTestSocket::ConnectLoopback(sim.Port());
    EXPECT_TRUE(socket.SendAll(login));
    if (!keepOpen) socket.ShutdownSend();
    std::string got;
    for (std::string part = socket.RecvSome(); !part.empty(); part = socket.RecvSome()) got += part;
    return got;
  };
  EXPECT_EQ(replyWith(TFault::CloseMidReply), whole.substr(0, whole.size() / 2));
  const std::string garbage = replyWith(TFault::GarbagePrefix);
  EXPECT_FALSE(ParsePrefixLength(garbage));
  // Only the four characters of the length are damaged; mode, header and body are intact.
  EXPECT_EQ(garbage.substr(4), whole.substr(4));
  // The login's reply is shorter than 1000 bytes: its length gets a trailing blank.
  const std::string left = replyWith(TFault::LeftPrefix);
  ASSERT_LT(whole.size(), 1000u + PrefixSize);
  // The length counts what follows the prefix. Of 321 bytes it would make "321" and then one
  // blank, which the client's parser must refuse.
  const std::string digits = std::to_string(whole.size() - PrefixSize);
  EXPECT_EQ(left.substr(0, 4), digits + std::string(4 - digits.size(), ' '));
  EXPECT_FALSE(ParsePrefixLength(left));
  EXPECT_EQ(left.substr(4), whole.substr(4));
  EXPECT_EQ(replyWith(TFault::Trickle), whole);
  // The whole reply, then the simulator closes a connection the client keeps open.
  EXPECT_EQ(replyWith(TFault::HangUp, true), whole);

  TServerOptions options;
  options.Fault = TFault::FailAfterFirst;
  TSim sim(options);
  const TReply failed = Request(sim.Port(), "90001", {{"CustTradeID", "A001"}, {"CustMoneyPwd", "123456"}});
  ASSERT_EQ(failed.Packets.size(), 2u);
  EXPECT_TRUE(failed.Packets[0].More());
  EXPECT_EQ(failed.Rows.size(), 1u);  // the first packet's records arrived
  // The second packet is a refusal, and its code replaces the success code of the first. A client
  // that judged by the first packet alone would take this for a complete answer.
  EXPECT_EQ(failed.ReturnCode, "90001");
}

TEST(MiddlewareSimTest, FaultsCanHitOneTradeCodeAFewTimes) {
  TServerOptions options;
  options.Fault = TFault::CloseMidReply;
  options.FaultTradeCode = "90004";
  // The fault is used up after one hit on the chosen trade code. The login before it passes and
  // doesn't use it up, and the second transfer is answered in full.
  options.FaultTimes = 1;
  TSim sim(options);
  const TFields login = {{"CustTradeID", "A001"}, {"CustMoneyPwd", "123456"}};
  EXPECT_TRUE(Request(sim.Port(), "90001", login).Complete);
  const TReply cut = Request(sim.Port(), "90004", A001In("100"), "002");
  EXPECT_FALSE(cut.Complete);
  // The transfer was booked although its reply was lost: the details tell.
  EXPECT_EQ(sim.Trader("A001").MarketFunds, 10000100);
  EXPECT_TRUE(Request(sim.Port(), "90004", A001In("100"), "002").Complete);
  EXPECT_EQ(sim.Trader("A001").MarketFunds, 10000200);
}

TEST(MiddlewareSimTest, FaultsCanHitAListOfTradeCodes) {
  // As the command line asks: the change of funds password and the check after it.
  const std::vector<std::string> args = {"--fault",     "close",         "--fault-on",
                                         "90003,90011", "--fault-times", "2"};
  TSim sim(middleware::ParseCommandLine(args).Server);
  const TFields login = {{"CustTradeID", "A001"}, {"CustMoneyPwd", "123456"}};
  EXPECT_TRUE(Request(sim.Port(), "90001", login).Complete);
  const TFields change = {{"CustTradeID", "A001"}, {"CustMoneyPwd", "123456"}, {"NCustMoneyPwd", "135790"}};
  EXPECT_FALSE(Request(sim.Port(), "90003", change).Complete);
  EXPECT_EQ(sim.Trader("A001").FundsPassword, "135790");  // changed although the reply was cut
  const TFields market = {{"CustTradeID", "A001"}, {"CustMoneyPwd", "135790"}};
  EXPECT_TRUE(Request(sim.Port(), "90004", A001In("100"), "002").Complete);  // not listed
  EXPECT_FALSE(Request(sim.Port(), "90011", market).Complete);
  EXPECT_TRUE(Request(sim.Port(), "90011", market).Complete);  // the two faults are used up
}

// ---------------------------------------------------------------- threads

TEST(MiddlewareSimTest, ConcurrentConnectionsBookEveryTransferOnce) {
  TSim sim;
  constexpr int threads = 8;
  constexpr int perThread = 25;
  std::vector<std::thread> workers;
  std::mutex mutex;
  std::vector<std::string> serials;
  std::atomic<int> failures{0};
  for (int t = 0; t < threads; ++t) {
    // The index is captured by value because the loop goes on changing it while the threads run.
    // Everything else is shared by reference, which holds because all threads are joined before
    // these variables are used again or go away.
    workers.emplace_back([&, t] {
      TRawClient kept(sim.Port());  // half the threads keep one connection, half open one per request
      for (int i = 0; i < perThread; ++i) {
        // Odd threads move 1 fen and even ones 2, so the total tells more than the number of
        // bookings would.
        const TFields fields = A001In(t % 2 ? "1" : "2");
        const TReply reply =
            t % 2 ? kept.Send("90004", fields, "002") : Request(sim.Port(), "90004", fields, "002");
        if (reply.ReturnCode != "00000") {
          ++failures;
          continue;
        }
        std::lock_guard lock(mutex);
        serials.push_back(reply.At(0, "CompWaterID"));
      }
    });
  }
  for (auto& w : workers) w.join();
  EXPECT_EQ(failures.load(), 0);
  const TSimTrader after = sim.Trader("A001");
  // Four threads times 25 times 1 fen plus four times 25 times 2 fen makes 300. The market side
  // must end at 10000300 and the bank side at 4999700; a lost update would leave a smaller change.
  const int fen = (threads / 2) * perThread * 1 + (threads / 2) * perThread * 2;
  EXPECT_EQ(after.MarketFunds, 10000000 + fen);
  EXPECT_EQ(after.Accounts[0].BankFunds, 5000000 - fen);
  // The 200 serials must all differ. Two transfers given the same serial at the same moment would
  // make the set smaller.
  EXPECT_EQ(std::set<std::string>(serials.begin(), serials.end()).size(), std::size_t(threads * perThread));
}

TEST(MiddlewareSimTest, StopEndsIdleAndUnansweredConnectionsAndTheListener) {
  TServerOptions options;
  options.Fault = TFault::NoAnswer;
  // Held by pointer so that it can be destroyed before the last check, which tries the port again.
  auto sim = std::make_unique<TSim>(options);
  const int port = sim->Port();
  TTestSocket idle = TTestSocket::ConnectLoopback(port);
  TTestSocket waiting = TTestSocket::ConnectLoopback(port);
  ASSERT_TRUE(
      waiting.SendAll(TRawClient::Frame("90001", {{"CustTradeID", "A001"}, {"CustMoneyPwd", "123456"}})));
  // The request has been read once the log has its line.
  while (sim->Log().empty()) std::this_thread::yield();
  // Two kinds of connection are open now: one that never sent anything and one whose request was
  // read but never gets an answer. Waiting for the log line above makes sure of the second;
  // stopping earlier could catch the request still unread.
  sim->Server().Stop();
  EXPECT_EQ(idle.RecvSome(), "");
  EXPECT_EQ(waiting.RecvSome(), "");
  sim->Server().Stop();  // a second stop is harmless
  sim.reset();
  EXPECT_FALSE(TTestSocket::ConnectLoopback(port).Valid());
}

TEST(MiddlewareSimTest, TheLogNamesTradeCodesAndOutcomesButNoPassword) {
  TScenario scenario = ParseScenario(
      "[bank 002]\nName=华信银行\n[params 002]\n50005=0\n50006=0\nPASSWORD=50006\n"
      "[trader T9]\nFundsPassword=Zq81x7\nMarketFunds=100.00\n"
      "[account]\nTrader=T9\nBankID=002\nCustBankAcctNo=62\nBankPassword=Bk55w2\nBankFunds=100.00\n",
      "test");
  TSim sim({}, std::move(scenario));
  EXPECT_EQ(Request(sim.Port(), "90001", {{"CustTradeID", "T9"}, {"CustMoneyPwd", "Zq81x7"}}).ReturnCode,
            "00000");
  EXPECT_EQ(Request(sim.Port(), "90001", {{"CustTradeID", "T9"}, {"CustMoneyPwd", "Zq81x8"}}).ReturnCode,
            "21002");
  const TFields out = {{"CustBankAcctNo", "62"},
                       {"CustTradeID", "T9"},
                       {"CustBankPass", "Bk55w2"},
                       {"CustMoneyPwd", "Zq81x7"},
                       {"ChangeMoney", "500"}};
  EXPECT_EQ(Request(sim.Port(), "90005", out, "002").ReturnCode, "00000");
  TFields wrongBank = out;
  // Index 2 is CustBankPass in the list above. The funds password stays right, so the refusal
  // comes from the bank password, the case where a log line might be tempted to show it.
  wrongBank[2].second = "Bk55w3";
  EXPECT_EQ(Request(sim.Port(), "90005", wrongBank, "002").ReturnCode, "21003");
  const std::vector<std::string> log = sim.Log();
  // One line for each request, and as each request waits for its reply before the next is sent,
  // the lines stand in the order of the calls.
  ASSERT_EQ(log.size(), 4u);
  EXPECT_NE(log[0].find("90001 T9 -> 00000"), std::string::npos) << log[0];
  EXPECT_NE(log[1].find("90001 T9 -> 21002"), std::string::npos) << log[1];
  EXPECT_NE(log[2].find("90005 T9 -> 00000"), std::string::npos) << log[2];
  // The right and the wrong passwords differ only in their last character, so searching for the
  // common beginning covers both kinds.
  for (const auto& line : log)
    for (const char* secret : {"Zq81x", "Bk55w"}) EXPECT_EQ(line.find(secret), std::string::npos) << line;
}

TEST(MiddlewareSimTest, MarketRulesRefuseOutsideHoursBeyondTheDayOrWhileTheBankIsBusy) {
  const TScenario scenario = ParseScenario(
      "[market]\nTradingHours=090000-150000\nLockAfterFailures=2\n"
      "[bank 002]\nName=华信银行\nDailyLimit=3.00\n[params 002]\n50005=0\n"
      "[bank 007]\nName=繁忙银行\nBusy=1\n[params 007]\n50005=0\n"
      "[trader T1]\nFundsPassword=1\nMarketFunds=0\n"
      "[account]\nTrader=T1\nBankID=002\nCustBankAcctNo=A\nBankFunds=100.00\n"
      "[account]\nTrader=T1\nBankID=007\nCustBankAcctNo=B\nBankFunds=100.00\n",
      "rules");
  // One second before trading opens, so the first transfer below must be refused and the same one
  // at 09:00:00 accepted.
  LocalDateTime now{2024, 1, 31, 8, 59, 59};
  // The market is used directly, without a server or sockets. Its clock reads the variable above
  // by reference, so the test moves time by assigning to it.
  TSimMarket market(scenario, [&] { return now; });
  auto transfer = [&](const std::string& account, const std::string& bank, const std::string& password) {
    TSimRequest request;
    request.TradeCode = "90004";
    request.BankID = bank;
    // No client fills in defaults here, so the request has to list the full set of fields itself.
    // The amount is 100 fen each time.
    request.Fields = {{"CustBankAcctNo", account}, {"CustTradeID", "T1"}, {"CustMoneyPwd", password},
                      {"BusinType", "0"},          {"MoneySty", "0"},     {"MoneyType", "0"},
                      {"ChangeMoney", "100"},      {"Memo", ""}};
    return market.Handle(request).ReturnCode;
  };
  EXPECT_EQ(transfer("A", "002", "1"), "23001");
  now.Hour = 9;
  now.Minute = 0;
  now.Second = 0;
  // Opening time itself counts as open. Three transfers of 1.00 use up the daily limit of 3.00
  // exactly, and reaching it is allowed; only the fourth goes over.
  EXPECT_EQ(transfer("A", "002", "1"), "00000");
  EXPECT_EQ(transfer("A", "002", "1"), "00000");
  EXPECT_EQ(transfer("A", "002", "1"), "00000");
  EXPECT_EQ(transfer("A", "002", "1"), "22002");  // 3.00 a day per account
  // This is the other account, whose bank has no daily limit, so the refusal comes from the bank
  // being busy.
  EXPECT_EQ(transfer("B", "007", "1"), "90001");
  now.Day = 1;
  now.Month = 2;
  EXPECT_EQ(transfer("A", "002", "1"), "00000");  // a new day
  // Three transfers on the first day and one on the next make 400 fen; the refused ones left
  // nothing.
  EXPECT_EQ(market.Trader("T1")->MarketFunds, 400);
  EXPECT_EQ(transfer("A", "002", "2"), "21002");
  // The limit is two failures, and the second one itself already answers with the locked code
  // rather than with the code for a wrong password.
  EXPECT_EQ(transfer("A", "002", "2"), "21004");
  EXPECT_EQ(transfer("A", "002", "1"), "21004");  // locked now, even with the right password
}

// ---------------------------------------------------------------- scenario files

TEST(MiddlewareSimTest, ScenarioErrorsNameTheLine) {
  const std::string head = "[bank 002]\nName=华信银行\n[trader A1]\nFundsPassword=1\n";
  struct TCase {
    std::string Text;
    const char* Line;
  };
  const TCase cases[] = {
      {head + "Colour=red\n", "第 5 行"},
      {head + "MarketFunds=12.345\n", "第 5 行"},
      {head + "MarketFunds=-1\n", "第 5 行"},
      {head + "[account]\nTrader=A2\nBankID=002\nCustBankAcctNo=1\n", "第 5 行"},
      {head + "[account]\nTrader=A1\nBankID=003\nCustBankAcctNo=1\n", "第 5 行"},
      {head + "[trader A1]\nFundsPassword=2\n", "第 5 行"},
      {"[bank 0021]\nName=x\n", "第 1 行"},
      {head + "[transfer]\nTrader=A1\n", "第 5 行"},
      {head + "[account]\nTrader=A1\nBankID=002\nCustBankAcctNo=1\n[transfer]\nTrader=A1\nAccount=1\n"
              "Date=20240230\nTime=100000\nType=1\nMoney=1\nCompWaterID=1\n",
       "第 12 行"},
      {head + "[market]\nTradingHours=0900-1500\n", "第 5 行"},
      {head + "Name=\x08x\n", "第 5 行"},
      {"Name=x\n", "第 1 行"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    try {
      ParseScenario(c.Text, "bad.ini");
      // Reached only when the parser took the text without throwing.
      ADD_FAILURE() << "accepted";
    } catch (const TScenarioError& e) {
      EXPECT_NE(std::string(e.what()).find(c.Line), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("bad.ini"), std::string::npos) << e.what();
    }
  }
}

TEST(MiddlewareSimTest, ScenarioReadsGbkFilesAndKeepsAmountsExact) {
  const std::string utf8 =
      "[bank 002]\nName=华信银行\n[trader A1]\nName=张三\nFundsPassword=1\nMarketFunds=0.07\n";
  // The same text in UTF-8, in GBK and in UTF-8 with a byte order mark. Each must give names in
  // UTF-8, so the parser has to recognise the encoding by itself and keep the mark out of the
  // first section name.
  for (const std::string& text : {utf8, Utf8ToGbk(utf8), "\xEF\xBB\xBF" + utf8}) {
    const TScenario scenario = ParseScenario(text, "x");
    ASSERT_EQ(scenario.Traders.size(), 1u);
    EXPECT_EQ(scenario.Traders[0].Name, "张三");
    EXPECT_EQ(scenario.Traders[0].MarketFunds, 7);
    EXPECT_EQ(scenario.Banks[0].Name, "华信银行");
  }
  TFen fen = 0;
  // Seventeen digits are more than a double can hold exactly, so this passes only if the amount is
  // read as an integer throughout.
  EXPECT_TRUE(ParseYuan("999999999999999.99", fen));
  EXPECT_EQ(fen, 99999999999999999);
  EXPECT_TRUE(ParseYuan("100000.00", fen));
  EXPECT_EQ(fen, 10000000);
  // A single decimal counts as tenths: 1.5 yuan is 150 fen, not 105.
  EXPECT_TRUE(ParseYuan("1.5", fen));
  EXPECT_EQ(fen, 150);
  EXPECT_EQ(FormatYuan(5), "0.05");
}

// Rates carry four decimals: a whole part as long as an amount's would overflow once
// scaled, so it is refused like any rate out of range, in a scenario too.
TEST(MiddlewareSimTest, RatesTooLongToScaleAreRefused) {
  std::int64_t rate = 0;
  // Scaled by 10000, a rate of 1000.0000 becomes 10000000 and is still accepted.
  EXPECT_TRUE(ParseRate("1000.0000", rate));
  EXPECT_EQ(rate, 10000000);
  // Only the first would overflow 64 bits once scaled: it gives about 9.99e18, and the largest
  // value is about 9.22e18. The other two would still fit, at about 1.0e18 and 9.2e17, so they
  // have to fail the range check.
  for (const char* text : {"999999999999999", "99999999999999.9999", "92233720368547"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(ParseRate(text, rate));
  }
  EXPECT_THROW(ParseScenario(std::string("[bank 002]\nExchangeRate=999999999999999\n"), "x"), TScenarioError);
}

}  // namespace
}  // namespace vantrel::middleware
