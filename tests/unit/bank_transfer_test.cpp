/*
 * Runs bank requests through their full cycle against a scripted fake middleware on the loopback
 * address. A test queues replies with Push, calls Execute, then compares the bytes the fake
 * recorded and the result, message and record set the request holds. The shared client, the
 * session key, the login data and the keep-connection flag live outside the request objects, so
 * one request can affect the next. The ini text has to be written before the request that should
 * use it is constructed, and replies have to be queued before Execute. Much of the checking
 * concerns transfers: the message must say whether money may have moved.
 */
#include "protocol/bank_transfer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/text.h"
#include "fake_middleware.h"
#include "protocol/session.h"
#include "protocol/wire.h"
#include "session_support.h"
#include "test_support.h"

namespace vantrel {
namespace {

using fakemw::FailureData;
using fakemw::ReplyHeader;
using fakemw::SuccessData;
using fakemw::TFakeMiddleware;
using fakemw::TStep;
using fakemw::TTestTransfer;

// The fixture owns the directory with the ini file and the fake server, and it resets the session
// on both sides of a test because that state outlasts any single test object.
class BankTransferTest : public ::testing::Test, public TSessionFixture {
 protected:
  // The session is released first so that a connection or key left by an earlier test is gone
  // before the new path, settings and port are put in place. The port is taken from the fake at
  // run time and differs from the one in any ini default.
  void SetUp() override {
    ReleaseSession();
    SetAppPath(dir_.Path());
    WriteIni();
    LoginInfo() = TLoginInfo{"127.0.0.1", fake_.Port(), "A001", 3000};
  }
  // Runs while fake_ and dir_ still exist, since members are destroyed only after TearDown, so the
  // client lets go of its connection before the server disappears.
  void TearDown() override { ReleaseSession(); }

  // The text is built from this argument alone, so lines given in an earlier call are not carried
  // over. Callers end each extra line with a newline.
  void WriteIni(std::string_view extraSystem = "") {
    fakemw::WriteTestIni(dir_.Path(), fakemw::TestIniText(extraSystem));
  }

  // Every row of the request's record set, values as stored.
  static std::vector<std::vector<std::string>> Rows(TRecordSet& set) {
    std::vector<std::vector<std::string>> rows;
    // An inactive set gives the same empty result as an active one without rows; a test that cares
    // about the difference has to ask the set itself.
    if (!set.Active()) return rows;
    for (int r = 0; r < set.RecordCount(); ++r) {
      std::vector<std::string> row;
      for (int f = 0; f < set.FieldCount(); ++f) row.emplace_back(set.CellText(r, f));
      rows.push_back(row);
    }
    return rows;
  }
  static std::vector<std::string> Names(const TRecordSet& set) {
    std::vector<std::string> names;
    for (const auto& def : set.FieldDefs()) names.push_back(def.Name);
    return names;
  }

  TempDir dir_;
  TFakeMiddleware fake_;
};

// ---- Requests on the wire ----

TEST_F(BankTransferTest, RequestBytesAreExact) {
  // The test sets three fields, yet five go out, because the request appends TradeDate and
  // TradeTime. The 71 letters in Memo bring the body to a round 150 bytes: 50 for the names, 100
  // for the values, separators included.
  TTestTransfer request(Session());
  request.TradeCode = "90004";
  request.BankID = "12345";
  request.SubCode = "7";
  request.Fields = {{"CustTradeID", "A001"}, {"CustMoneyPwd", "123456"}, {"Memo", std::string(71, 'M')}};
  fake_.Push({TStep::Packet(SuccessData({"Code"}, {}))});
  ASSERT_TRUE(request.Execute()) << request.LastMsg;

  const auto requests = fake_.Requests();
  ASSERT_EQ(requests.size(), 1u);
  const auto& got = requests[0];
  // All names come first, then all values in the same order, and each item ends with a backspace,
  // the last one too.
  const std::string body = "CustTradeID\bCustMoneyPwd\bMemo\bTradeDate\bTradeTime\bA001\b123456\b" +
                           std::string(71, 'M') + "\b20240131\b093005\b";
  ASSERT_EQ(body.size(), 150u);
  // The prefix counts header and body, 100 + 150 = 250, left-aligned in four characters and
  // followed by "20". The length inside the header, at offset 41, counts the body alone.
  EXPECT_EQ(got.Prefix, "250 20");
  EXPECT_EQ(got.Body, body);
  // Starting from blanks means that each byte not overwritten below is also checked: it has to be
  // a space.
  std::string header(100, ' ');
  header.replace(0, 5, "90004");
  header.replace(5, 1, "7");
  header.replace(7, 2, "20");
  header.replace(41, 3, "150");
  header[46] = 'N';
  header[47] = 'N';
  header.replace(48, 3, "123");  // the 5-byte BankID is cut to its width
  header[56] = '\x05';           // five fields, as one binary byte
  header[57] = '1';
  header[75] = '2';
  EXPECT_EQ(got.Header, header);
}

TEST_F(BankTransferTest, TextGoesAsGbkAndHeaderFieldsAreNeverCutInsideACharacter) {
  // Covers conversion and cutting together: lengths and field widths count GBK bytes, not
  // characters.
  TTestTransfer request(Session());
  request.BankID = "工商";  // four GBK bytes in a field of three
  request.Fields = {{"RelName", "张三"}};
  request.Patch = [](std::string& header) { header[9] = 'P'; };
  fake_.Push({TStep::Packet(SuccessData({"Code"}, {}))});
  ASSERT_TRUE(request.Execute()) << request.LastMsg;
  const auto got = fake_.Requests().at(0);
  // Two bytes of the first character fit into the three-byte field. The third byte would be half
  // of the second character, so it is filled with a space instead.
  EXPECT_EQ(got.Header.substr(48, 3), Utf8ToGbk("工") + " ");
  EXPECT_EQ(got.Header[9], 'P');  // the patch is applied after the header is built
  // Items 0 to 2 are the names RelName, TradeDate and TradeTime, which makes item 3 the first
  // value.
  EXPECT_EQ(got.Items().at(3), Utf8ToGbk("张三"));
  // The expected length is computed from the received body and padded with spaces to five bytes,
  // so it holds for whatever length the GBK text has.
  EXPECT_EQ(got.Header.substr(41, 5),
            std::to_string(got.Body.size()) + std::string(5 - std::to_string(got.Body.size()).size(), ' '));
}

// ---- Refused before anything is sent ----

TEST_F(BankTransferTest, ValuesThatWouldBreakTheRecordAreRefusedBeforeConnecting) {
  // A request that moves money also says that no money moved.
  for (const std::string code : {"90002", "90004"}) {
    // The backspace separates items in the body, so inside a value it would shift the fields
    // behind it. Line breaks are refused too, also when the value consists of nothing else.
    for (const std::string bad : {"12\b34", "12\r34", "12\n34", "\r\n"}) {
      SCOPED_TRACE(code);
      TTestTransfer request(Session());
      request.TradeCode = code;
      request.Fields = {{"CustTradeID", "A001"}, {"CustMoneyPwd", bad}};
      EXPECT_FALSE(request.Execute());
      EXPECT_NE(request.LastMsg.find("CustMoneyPwd"), std::string::npos) << request.LastMsg;
      EXPECT_NE(request.LastMsg.find("未发送"), std::string::npos) << request.LastMsg;
      // Compares two truth values: the sentence about unchanged funds must be there for 90004 and
      // must be missing for 90002, which moves no money.
      EXPECT_EQ(request.LastMsg.find("请求未发送，资金没有变动。") != std::string::npos, code == "90004")
          << request.LastMsg;
    }
  }
  // The count is zero after all eight combinations, so the values are checked before a connection
  // is opened and not merely before the write.
  EXPECT_EQ(fake_.Connections(), 0);
  EXPECT_FALSE(SharedClient().Connected());
}

// The emoji cannot be expressed in GBK. The message has to name the problem without repeating the
// value, which in this field is a password.
TEST_F(BankTransferTest, TextWithoutGbkFormIsRefusedAndNotEchoed) {
  TTestTransfer request(Session());
  request.Fields = {{"CustMoneyPwd", "ab\U0001F600cd"}};
  EXPECT_FALSE(request.Execute());
  EXPECT_NE(request.LastMsg.find("GBK"), std::string::npos) << request.LastMsg;
  EXPECT_EQ(request.LastMsg.find("\U0001F600"), std::string::npos);
  EXPECT_EQ(fake_.Connections(), 0);
}

TEST_F(BankTransferTest, DataThatOnePacketCannotFrameIsRefused) {
  // Names and framing of the fixed layout: "Memo\bTradeDate\bTradeTime\b" + "\b20240131\b093005\b".
  const std::size_t overhead = 100 + 5 + 10 + 10 + 1 + 9 + 7;
  {
    // The overhead adds up to 142 bytes, header included, so a Memo of 9857 letters gives 9999,
    // the largest length that four digits can hold.
    TTestTransfer request(Session());
    request.Fields = {{"Memo", std::string(9999 - overhead, 'x')}};
    fake_.Push({TStep::Packet(SuccessData({"Code"}, {}))});
    EXPECT_TRUE(request.Execute()) << request.LastMsg;
    ASSERT_EQ(fake_.Requests().size(), 1u);
    EXPECT_EQ(fake_.Requests()[0].Prefix, "999920");
  }
  {
    TTestTransfer request(Session());
    // One more letter makes 10000, which needs a fifth digit that the prefix does not have.
    request.Fields = {{"Memo", std::string(9999 - overhead + 1, 'x')}};
    EXPECT_FALSE(request.Execute());
    EXPECT_NE(request.LastMsg.find("9999"), std::string::npos) << request.LastMsg;
    EXPECT_EQ(fake_.Requests().size(), 1u);  // nothing more reached the server
  }
}

// ---- Connections ----

TEST_F(BankTransferTest, ConnectsOnDemandAndDisconnectsUnlessKept) {
  {
    // Without ConnectStyle=1 each Execute opens and closes its own connection, so two calls make
    // two connections. The queued replies are used up in order, across connections.
    TTestTransfer request(Session());
    fake_.Push({TStep::Packet(SuccessData({"Code"}, {{"1"}}))});
    fake_.Push({TStep::Packet(SuccessData({"Code"}, {{"2"}}))});
    EXPECT_TRUE(request.Execute());
    EXPECT_FALSE(SharedClient().Connected());
    EXPECT_TRUE(request.Execute());
    EXPECT_EQ(fake_.Connections(), 2);
  }
  WriteIni("ConnectStyle=1\n");
  TTestTransfer kept(Session());  // copies ConnectStyle into KeepConnection
  EXPECT_TRUE(KeepConnection());
  fake_.Push({TStep::Packet(SuccessData({"Code"}, {{"3"}}))});
  fake_.Push({TStep::Packet(SuccessData({"Code"}, {{"4"}}))});
  EXPECT_TRUE(kept.Execute());
  EXPECT_TRUE(SharedClient().Connected());
  EXPECT_TRUE(kept.Execute());
  // Both calls of the kept request share one connection: two from before plus one gives three.
  EXPECT_EQ(fake_.Connections(), 3);
  EXPECT_EQ(SharedClient().Host(), "127.0.0.1");
  EXPECT_EQ(SharedClient().Port(), fake_.Port());
}

TEST_F(BankTransferTest, ReadTimeOutComesFromTheSettings) {
  WriteIni("ReadTimeOut=4321\n");
  TTestTransfer request(Session());
  fake_.Push({TStep::Packet(SuccessData({"Code"}, {}))});
  // Clears the client's value after the request was constructed, so the 4321 found afterwards must
  // have been set by Execute.
  SharedClient().SetReadTimeout(0);
  EXPECT_TRUE(request.Execute());
  EXPECT_EQ(SharedClient().ReadTimeout(), 4321);
}

TEST_F(BankTransferTest, ConnectFailureOfAMoneyRequestSaysNothingWasSent) {
  // This port refuses connections, so the failure comes at once and before any byte of the request
  // could leave.
  nettest::TRefusingPort refusing;
  LoginInfo().Port = refusing.Port();
  TTestTransfer transfer(Session());
  transfer.TradeCode = "90004";
  EXPECT_FALSE(transfer.Execute());
  EXPECT_NE(transfer.LastMsg.find("连接资金中间件失败"), std::string::npos) << transfer.LastMsg;
  EXPECT_NE(transfer.LastMsg.find("请求未发送"), std::string::npos) << transfer.LastMsg;
  EXPECT_EQ(transfer.LastMsg.find("结果未知"), std::string::npos);

  // The second request keeps its default trade code, which does not move money. Its message is
  // compared in full to show that no sentence about funds is added.
  TTestTransfer query(Session());
  EXPECT_FALSE(query.Execute());
  EXPECT_EQ(query.LastMsg, "连接资金中间件失败：");
}

TEST_F(BankTransferTest, LostAnswerOfAMoneyRequestLeavesTheOutcomeUnknown) {
  // A short read time-out keeps the silent and the half-sent replies from holding up the test.
  WriteIni("ReadTimeOut=200\n");
  // The member check has a default that suits transfers; a row overrides it where the user must be
  // told something else.
  struct TCase {
    std::string tradeCode;
    fakemw::TReply reply;
    bool unknown;
    std::string check = "查询转账明细";  // how LastMsg says to find the outcome out
  };
  // Each row ends the exchange after the request was written. In the key packet row the header
  // carries "00000", yet a key packet does not count as an answer, so the outcome stays unknown.
  // The raw "01" is two bytes of a six-byte prefix.
  const TCase cases[] = {
      {"90004", {TStep::Silence()}, true},  // read time-out
      {"90005", {TStep::Close()}, true},    // connection lost after the write
      {"90013", {TStep::Raw("01")}, true},  // half a prefix, then nothing
      {"90008",
       {TStep::Packet(ReplyHeader("00000", true) + "K", TPacketMode::KeyPlain), TStep::Close()},
       true},
      // The middleware may hold the new funds password or the old one.
      {"90003", {TStep::Close()}, true, "修改资金密码的结果未知"},
      {"90002", {TStep::Close()}, false},  // a query: nothing to check
  };
  for (const auto& c : cases) {
    TTestTransfer request(Session());
    request.TradeCode = c.tradeCode;
    fake_.Push(c.reply);
    const bool ok = request.Execute();
    const bool unknown = request.LastMsg.find("结果未知") != std::string::npos &&
                         request.LastMsg.find(c.check) != std::string::npos;
    // Message and outcome kind are checked separately, because the user sees the one and calling
    // code acts on the other.
    EXPECT_EQ(unknown, c.unknown && !ok) << c.tradeCode << ": " << request.LastMsg;
    EXPECT_EQ(request.Outcome().Kind == TExecuteOutcome::Unknown, c.unknown && !ok) << c.tradeCode;
    // A result of 0 from rfind with start position 0 means that the text begins with this prefix.
    EXPECT_EQ(request.LastMsg.rfind("测试通讯异常：", 0), 0u) << request.LastMsg;
    EXPECT_FALSE(SharedClient().Connected());
  }
}

// Every Execute ends in exactly one outcome, which carries the reply's return code and
// the message the trader is told.
TEST_F(BankTransferTest, EachExecuteEndsInOneOutcomeWithItsCodeAndMessage) {
  nettest::TRefusingPort refusing;
  // An empty Reply means that the request should not reach the server. Memo holds the value to
  // refuse, and Reachable false points the login at the refusing port.
  struct TCase {
    std::string Name;
    std::string TradeCode;
    fakemw::TReply Reply;
    TExecuteOutcome::TKind Kind;
    std::string Code = {};
    std::string Memo = {};  // a value that cannot go on the wire is refused
    bool Reachable = true;
  };
  const TCase cases[] = {
      {"answered", "90002", {TStep::Packet(SuccessData({"Code"}, {}))}, TExecuteOutcome::Done, ""},
      {"error reply",
       "90004",
       {TStep::Packet(FailureData("90001", "银行系统繁忙"))},
       TExecuteOutcome::Failed,
       "90001"},
      {"transfer lost after the write", "90004", {TStep::Close()}, TExecuteOutcome::Unknown, ""},
      {"query lost after the write", "90002", {TStep::Close()}, TExecuteOutcome::Failed, ""},
      {"transfer broke off after a success",
       "90005",
       {TStep::Packet(SuccessData({"Code"}, {{"1"}}, true)), TStep::Close()},
       TExecuteOutcome::DoneReplyIncomplete,
       ""},
      {"value not on the wire", "90004", {}, TExecuteOutcome::Refused, "", "a\rb"},
      {"no connection", "90004", {}, TExecuteOutcome::NotSent, "", "", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    LoginInfo().Port = c.Reachable ? fake_.Port() : refusing.Port();
    TTestTransfer request(Session());
    // A new request has to report that it has not run, so that no result can be read from it
    // before Execute.
    EXPECT_EQ(request.Outcome().Kind, TExecuteOutcome::NotRun);
    request.TradeCode = c.TradeCode;
    request.Fields = {{"Memo", c.Memo}};
    // Nothing is queued for a row that sends nothing; a reply left over there would answer the
    // request of a later row.
    if (!c.Reply.empty()) fake_.Push(c.Reply);
    // The fake is shared by all rows, so the number of requests is compared with the count taken
    // just before.
    const std::size_t sentBefore = fake_.Requests().size();
    const bool ok = request.Execute();
    const TExecuteOutcome outcome = request.Outcome();
    EXPECT_EQ(outcome.Kind, c.Kind) << request.LastMsg;
    // Execute also returns true when a transfer succeeded but its reply broke off, because the
    // money has moved by then.
    EXPECT_EQ(ok, c.Kind == TExecuteOutcome::Done || c.Kind == TExecuteOutcome::DoneReplyIncomplete);
    EXPECT_EQ(outcome.Code, c.Code);
    EXPECT_EQ(outcome.Code, request.ReturnCode);
    EXPECT_EQ(outcome.Message, request.LastMsg);
    if (c.Kind != TExecuteOutcome::Done) {
      EXPECT_FALSE(outcome.Message.empty());  // a quiet success says nothing
    }
    // Failed and Unknown count as sent: in these rows the request reached the server and the
    // trouble came with the answer.
    const bool sent = c.Kind != TExecuteOutcome::Refused && c.Kind != TExecuteOutcome::NotSent;
    EXPECT_EQ(fake_.Requests().size(), sentBefore + (sent ? 1 : 0));
  }
}

TEST_F(BankTransferTest, KeptConnectionThePeerEndedOrWroteToIsReplacedBeforeTheRequestGoesOut) {
  WriteIni("ConnectStyle=1\n");
  // A packet framed as the fake frames it, for replies sent in one piece.
  const auto framed = [](const std::string& data, TPacketMode mode) {
    // The size in the prefix is that of the data alone, without the prefix itself.
    return BuildReplyPrefix(data.size(), mode) + data;
  };
  // The key packet changes the session key and the plain packet completes the reply. This leaves a
  // connection that is kept and has a key of its own, the state that must be thrown away later.
  const std::string keyThenOne = framed(ReplyHeader("00000", true) + "KEPT-KEY", TPacketMode::KeyPlain) +
                                 framed(SuccessData({"Code"}, {{"1"}}), TPacketMode::Plain);
  // peerEnds tells whether the script closes the connection. Where it does not, the connection is
  // still open but holds a reply nobody asked for.
  struct TCase {
    const char* what;
    fakemw::TReply first;  // the reply that leaves the kept connection unusable
    bool peerEnds;         // the fake's side of that connection ends on its own
  };
  const TCase cases[] = {
      {"closed by the peer", {TStep::Raw(keyThenOne), TStep::Close()}, true},
      {"reset by the peer", {TStep::Raw(keyThenOne), TStep::Reset()}, true},
      // Sent with the reply in one piece, so it is there before the next request.
      {"unasked bytes waiting",
       {TStep::Raw(keyThenOne + framed(SuccessData({"Code"}, {{"stale"}}), TPacketMode::Plain))},
       false},
  };
  const std::string where = "127.0.0.1:" + std::to_string(fake_.Port());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fakemw::TRecordingSink sink;
    TTestTransfer request(Session());
    request.NotifyWnd = &sink;
    fake_.Push(c.first);
    ASSERT_TRUE(request.Execute()) << request.LastMsg;
    ASSERT_TRUE(SharedClient().Connected());
    ASSERT_NE(SessionKey(), "40917253");  // the key packet's
    // Waits until the fake is done with the connection, so that the close or reset has happened
    // before the next request looks at the client.
    if (c.peerEnds) {
      ASSERT_TRUE(fake_.WaitIdle());
    }
    // Both counts are taken after the first exchange, so the checks below see what the second one
    // adds.
    const int connections = fake_.Connections();
    const std::size_t requests = fake_.Requests().size();
    sink.Got.clear();

    // Scrambled with the default key: only a client that restored it reads this reply.
    fake_.Push({TStep::Packet(SuccessData({"Code"}, {{"fresh"}}), TPacketMode::Scrambled)});
    request.TradeCode = "90004";
    // The transfer may go out here because the dead connection is noticed before anything is
    // written. It reaches the server exactly once, over the new connection.
    ASSERT_TRUE(request.Execute()) << request.LastMsg;
    EXPECT_EQ(Rows(request.DataSet), (std::vector<std::vector<std::string>>{{"fresh"}}));
    EXPECT_EQ(fake_.Connections(), connections + 1);
    EXPECT_EQ(fake_.Requests().size(), requests + 1);
    // The old connection's close is logged before the new one is made, nothing else.
    const std::string closed = "已断开与资金中间件 " + where + " 的连接";
    const std::string connected = "已连接到资金中间件 " + where;
    // Each event arrives twice, first as a log block and then as a plain notice. The last member
    // is 1 for the pair about the lost connection and 0 for the pair about the new one.
    EXPECT_EQ(sink.Got, (std::vector<fakemw::TDelivery>{{WM_TRANSFER_LOG, request.LogBlock(closed), 1},
                                                        {WM_TRANSFER_NOTIFY, closed, 1},
                                                        {WM_TRANSFER_LOG, request.LogBlock(connected), 0},
                                                        {WM_TRANSFER_NOTIFY, connected, 0}}));
    // Ends the kept connection so that the next row starts with a new one and the default key.
    SharedClient().Disconnect();
    ASSERT_TRUE(fake_.WaitIdle());
  }
}

TEST_F(BankTransferTest, MoneyRequestIsNotSentUntilAByteIsWrittenAndUnknownOnceOneWas) {
  WriteIni("ConnectStyle=1\n");
  // The two rows stand on either side of the first written byte. Before it the funds are certainly
  // unchanged; after it nobody on this side can tell.
  struct TCase {
    const char* what;
    fakemw::TReply first;   // ends the login-like first exchange
    fakemw::TReply second;  // the answer to the request under test, if it is read
    bool reachesServer;
  };
  const TCase cases[] = {
      // The reset lands between the check and the write: the write fails at its first byte.
      {"reset before the write", {TStep::Packet(SuccessData({"Code"}, {{"1"}})), TStep::Reset()}, {}, false},
      {"closed after the request arrived",
       {TStep::Packet(SuccessData({"Code"}, {{"1"}}))},
       {TStep::Close()},
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TTestTransfer request(Session());
    fake_.Push(c.first);
    if (!c.second.empty()) fake_.Push(c.second);
    ASSERT_TRUE(request.Execute()) << request.LastMsg;
    // The reset has to be complete before the write, otherwise the write might still succeed and
    // the row would test the other case.
    if (!c.reachesServer) {
      ASSERT_TRUE(fake_.WaitIdle());
    }
    const std::size_t requests = fake_.Requests().size();

    // Straight to the cycle, as after a check that found the connection quiet.
    EXPECT_FALSE(request.SendRequest(std::string(HeaderSize, ' '), "", "90004"));
    // The whole message is compared, which also rules out any wording about an unknown result.
    const bool notSent = request.LastMsg == "测试通讯异常：请求未发送，资金没有变动。";
    const bool unknown = request.LastMsg.find("结果未知") != std::string::npos;
    EXPECT_EQ(notSent, !c.reachesServer) << request.LastMsg;
    EXPECT_EQ(unknown, c.reachesServer) << request.LastMsg;
    EXPECT_EQ(request.Outcome().Kind == TExecuteOutcome::Unknown, c.reachesServer);
    ASSERT_TRUE(fake_.WaitIdle());
    EXPECT_EQ(fake_.Requests().size(), requests + (c.reachesServer ? 1 : 0));
    EXPECT_FALSE(SharedClient().Connected());
  }
}

// ---- Replies ----

TEST_F(BankTransferTest, ThreePacketsMakeOneRecordSetWithTheFirstPacketsNames) {
  // The true passed to SuccessData announces a further packet, and false marks the last. Later
  // packets repeat a name list, here X and Y, which must neither rename the fields nor show up as
  // a row, so 2 + 1 + 1 rows make four.
  TTestTransfer request(Session());
  fake_.Push({TStep::Packet(SuccessData({"Code", "Name"}, {{"1", "A"}, {"2", "B"}}, true)),
              TStep::Packet(SuccessData({"X", "Y"}, {{"3", "C"}}, true)),
              TStep::Packet(SuccessData({"X", "Y"}, {{"4", "D"}}, false))});
  ASSERT_TRUE(request.Execute()) << request.LastMsg;
  EXPECT_EQ(Names(request.DataSet), (std::vector<std::string>{"Code", "Name"}));
  EXPECT_EQ(Rows(request.DataSet),
            (std::vector<std::vector<std::string>>{{"1", "A"}, {"2", "B"}, {"3", "C"}, {"4", "D"}}));
}

TEST_F(BankTransferTest, SplitAndTrickledReplyArrivesWhole) {
  std::vector<std::vector<std::string>> rows;
  // The names contain Chinese characters of two GBK bytes each, so a piece of the trickled reply
  // may end in the middle of one.
  for (int i = 0; i < 7; ++i) rows.push_back({std::to_string(i), "名称" + std::to_string(i)});
  fake_.SetTrickle(true);
  fake_.Push(fakemw::SplitReply({"Code", "Name"}, rows, 3));
  TTestTransfer request(Session());
  ASSERT_TRUE(request.Execute()) << request.LastMsg;
  EXPECT_EQ(Rows(request.DataSet), rows);
}

// A reply is whole only when its last packet has arrived. Broken after a packet that
// succeeded: a request that moves money stays done and says its reply is incomplete (never
// with the later error's text, which would invite a second transfer); a query fails and
// says why, and its record set keeps the rows it had.
TEST_F(BankTransferTest, AReplyThatBreaksAfterItsFirstPacketIsNeverShownAsTheWhole) {
  // The rows pair the same three kinds of breakage with requests that move money and with a query,
  // whose expected results differ.
  struct TCase {
    std::string Name;
    std::string TradeCode;
    TStep After;  // what follows the first packet, which says "00000" and announces more
    std::string Reason;
  };
  const TCase cases[] = {
      {"transfer, error packet", "90004", TStep::Packet(FailureData("90001", "银行系统繁忙，请稍后再试")),
       "其后的数据包报告了错误"},
      {"transfer, closed", "90004", TStep::Close(), "网络连接已被对方关闭"},
      {"transfer, garbage", "90005", TStep::Raw("garbage!"), "长度前缀无效"},
      {"details, error packet", "90002", TStep::Packet(FailureData("90001", "银行系统繁忙，请稍后再试")),
       "90001 : 银行系统繁忙，请稍后再试"},
      {"details, closed", "90002", TStep::Close(), "网络连接已被对方关闭"},
      {"details, garbage", "90002", TStep::Raw("garbage!"), "长度前缀无效"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTestTransfer request(Session());
    request.TradeCode = c.TradeCode;
    // The first exchange puts the row "old" into the record set, so it shows afterwards whether a
    // broken reply kept, replaced or cleared the earlier rows.
    fake_.Push({TStep::Packet(SuccessData({"Code"}, {{"old"}}))});
    ASSERT_TRUE(request.Execute()) << request.LastMsg;
    fake_.Push({TStep::Packet(SuccessData({"Code"}, {{"1"}, {"2"}}, true)), c.After});
    const bool ok = request.Execute();
    EXPECT_FALSE(SharedClient().Connected());
    // The first packet reported success, so the outcome is known although the reply is not whole.
    EXPECT_NE(request.Outcome().Kind, TExecuteOutcome::Unknown);
    EXPECT_NE(request.LastMsg.find(c.Reason), std::string::npos) << request.LastMsg;
    // Take an error packet after rows 1 and 2. For 90004 Execute returns true, the record set is
    // empty and 90001 is not mentioned. For 90002 it returns false, the row "old" is still there
    // and the message quotes the error.
    if (MovesMoney(c.TradeCode)) {
      EXPECT_EQ(request.LastMsg.find("90001"), std::string::npos) << request.LastMsg;
      EXPECT_TRUE(ok);
      EXPECT_EQ(request.Outcome().Kind, TExecuteOutcome::DoneReplyIncomplete);
      EXPECT_EQ(request.LastMsg.rfind("测试已办理成功，但应答数据无法完整显示（", 0), 0u) << request.LastMsg;
      EXPECT_NE(request.LastMsg.find("请勿重复提交"), std::string::npos) << request.LastMsg;
      // The code of the later error packet is dropped, as it would make a completed transfer look
      // like a failed one.
      EXPECT_EQ(request.ReturnCode, "");
      EXPECT_TRUE(Rows(request.DataSet).empty());  // neither this reply's part nor the earlier rows
    } else {
      EXPECT_FALSE(ok);
      EXPECT_NE(request.Outcome().Kind, TExecuteOutcome::DoneReplyIncomplete);
      EXPECT_EQ(request.LastMsg.rfind("测试通讯异常：应答不完整（", 0), 0u) << request.LastMsg;
      EXPECT_EQ(Rows(request.DataSet), (std::vector<std::vector<std::string>>{{"old"}}));
    }
  }
}

TEST_F(BankTransferTest, FailureTextComesFromReturnCodeSectionOrFromTheServer) {
  struct TCase {
    std::string code;
    std::string lastMsg;
  };
  // 21002 has a local text, which wins over the server's. 21099 and 21005 fall back to the
  // server's text, the first without a usable local entry and the second with a blank one.
  const TCase cases[] = {
      {"21002", "21002 : 资金密码错误，请重新输入"},
      {"21099", "21099 : 服务器说明"},
      {"21005", "21005 : 服务器说明"},  // a blank local text does not count
  };
  for (const auto& c : cases) {
    TTestTransfer request(Session());
    fake_.Push({TStep::Packet(FailureData(c.code, "服务器说明"))});
    EXPECT_FALSE(request.Execute());
    EXPECT_EQ(request.LastMsg, c.lastMsg);
    EXPECT_EQ(request.ReturnCode, c.code);
    // ReturnMsg keeps the server's own text even when LastMsg shows the local one.
    EXPECT_EQ(request.ReturnMsg, "服务器说明");
  }
}

TEST_F(BankTransferTest, ReturnCodeOfAnEarlierFailureDoesNotOutliveTheNextExecute) {
  // The second Execute fails while connecting, so no reply arrives that could overwrite the old
  // code. It is empty afterwards only if Execute clears it at the start.
  TTestTransfer request(Session());
  fake_.Push({TStep::Packet(FailureData("21030", "http://bank/page?a=1"))});
  EXPECT_FALSE(request.Execute());
  EXPECT_EQ(request.ReturnCode, "21030");
  nettest::TRefusingPort refusing;
  LoginInfo().Port = refusing.Port();
  EXPECT_FALSE(request.Execute());
  EXPECT_EQ(request.ReturnCode, "");
  EXPECT_EQ(request.ReturnMsg, "");
}

TEST_F(BankTransferTest, ReplyPrefixLengthMayHaveLeadingZerosOrSpaces) {
  // 150 bytes of data with a leading zero.
  std::string data150 = SuccessData({"Code"}, {{"1"}}, true);
  // The first version has a one-letter value and is measured. The value is then replaced by 150 -
  // size + 1 letters, the extra one making up for the letter that goes, which brings the total to
  // exactly 150.
  data150 = SuccessData({"Code"}, {{std::string(150 - data150.size() + 1, '7')}}, true);
  ASSERT_EQ(data150.size(), 150u);
  // 50 bytes: the first half of a header; the rest of the header stays as it was.
  const std::string half = ReplyHeader("00000", false, 1).substr(0, 50);
  TTestTransfer request(Session());
  // The length field is "0150" in the first prefix and "  50" in the second, each followed by
  // "20".
  fake_.Push({TStep::Raw("015020" + data150), TStep::Raw("  5020" + half)});
  EXPECT_TRUE(request.Execute()) << request.LastMsg;
  // The second packet has no body, so the single row comes from the first.
  EXPECT_EQ(request.DataSet.RecordCount(), 1);
  EXPECT_FALSE(SharedClient().Connected());
}

TEST_F(BankTransferTest, ReplyPrefixWithATrailingSpaceFailsTheRequest) {
  std::string data = SuccessData({"Code"}, {{"1"}});
  data = SuccessData({"Code"}, {{std::string(150 - data.size() + 1, '7')}});
  TTestTransfer request(Session());
  // The length field is now "150 ". Requests are written with such trailing spaces, but in a reply
  // they make the prefix invalid, while leading spaces are accepted.
  fake_.Push({TStep::Raw("150 20" + data)});
  EXPECT_FALSE(request.Execute());
  // The message is just the prefix text with no reason after it.
  EXPECT_EQ(request.LastMsg, "测试通讯异常：");
}

TEST_F(BankTransferTest, BrokenReplyClosesTheConnectionSoItsRestNeverReachesTheNextRequest) {
  WriteIni("ConnectStyle=1\n");
  TTestTransfer request(Session());
  // The garbage prefix ends the cycle with the rest of a packet still unread.
  fake_.Push({TStep::Raw("XX  20" + SuccessData({"Code"}, {{"stale"}}))});
  // Queued in advance, yet it must be read over a second connection. On the old one the unread
  // "stale" packet would come first.
  fake_.Push({TStep::Packet(SuccessData({"Code"}, {{"fresh"}}))});
  EXPECT_FALSE(request.Execute());
  // A broken reply closes the connection even though ConnectStyle=1 asks to keep it.
  EXPECT_FALSE(SharedClient().Connected());
  EXPECT_TRUE(request.Execute()) << request.LastMsg;
  EXPECT_EQ(Rows(request.DataSet), (std::vector<std::vector<std::string>>{{"fresh"}}));
  EXPECT_EQ(fake_.Connections(), 2);
}

TEST_F(BankTransferTest, FirstPacketWithABodyRebuildsTheFieldsWhateverItsNumber) {
  // The key packet consists of a header that says success plus a few key bytes, so it carries no
  // field names either.
  const std::string key = ReplyHeader("00000", true) + "KEY";
  struct TCase {
    std::string name;
    TStep leading;
  };
  const TCase cases[] = {
      {"empty success packet", TStep::Packet(ReplyHeader("00000", true, 0))},
      {"key packet", TStep::Packet(key, TPacketMode::KeyPlain)},
  };
  for (const auto& c : cases) {
    TTestTransfer request(Session());
    // Fills the record set with two other fields. If only packet number one could rebuild the
    // fields, the later reply would be put under Old1 and Old2.
    fake_.Push({TStep::Packet(SuccessData({"Old1", "Old2"}, {{"a", "b"}}))});
    ASSERT_TRUE(request.Execute());
    fake_.Push({c.leading, TStep::Packet(SuccessData({"New"}, {{"1"}, {"2"}}))});
    ASSERT_TRUE(request.Execute()) << c.name << ": " << request.LastMsg;
    EXPECT_EQ(Names(request.DataSet), (std::vector<std::string>{"New"})) << c.name;
    EXPECT_EQ(Rows(request.DataSet), (std::vector<std::vector<std::string>>{{"1"}, {"2"}})) << c.name;
  }
}

// A successful reply without records is an answer with no rows: the rows of the previous
// reply (another serial's state, another account's balance) must not pass for it.
TEST_F(BankTransferTest, ASuccessWithoutRecordsEmptiesTheRecordSet) {
  struct TCase {
    std::string Name;
    fakemw::TReply Reply;
  };
  // The bodies differ in how they are empty: separators and blanks, nothing at all, two packets
  // without records, and field names without rows.
  const TCase cases[] = {
      {"blank body", {TStep::Packet(ReplyHeader("00000", false, 1) + "\b \b")}},
      {"header only", {TStep::Packet(ReplyHeader("00000", false, 1))}},
      {"two empty packets",
       {TStep::Packet(ReplyHeader("00000", true, 1)), TStep::Packet(ReplyHeader("00000", false, 1) + " ")}},
      {"names only", {TStep::Packet(SuccessData({"Code"}, {}))}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTestTransfer request(Session());
    fake_.Push({TStep::Packet(SuccessData({"Code"}, {{"1"}}))});
    fake_.Push(c.Reply);
    ASSERT_TRUE(request.Execute());
    // Makes sure there was a row to remove, otherwise the final check would prove nothing.
    ASSERT_EQ(Rows(request.DataSet).size(), 1u);
    EXPECT_TRUE(request.Execute()) << request.LastMsg;
    EXPECT_TRUE(request.DataSet.IsEmpty());
  }
}

TEST_F(BankTransferTest, GridIndexIsDroppedBeforeARequest) {
  TTestTransfer request(Session());
  fake_.Push({TStep::Packet(SuccessData({"Code"}, {{"2"}, {"1"}}))});
  fake_.Push({TStep::Packet(SuccessData({"Code"}, {{"9"}, {"3"}}))});
  ASSERT_TRUE(request.Execute());
  // With this index still active the second reply would come out sorted as 3, 9. The expected
  // order 9, 3 is the order of arrival.
  request.DataSet.AddIndex("byCode", "Code");
  request.DataSet.SetIndexName("byCode");
  ASSERT_TRUE(request.Execute());
  EXPECT_EQ(request.DataSet.IndexName(), "");
  EXPECT_EQ(Rows(request.DataSet), (std::vector<std::vector<std::string>>{{"9"}, {"3"}}));
}

// ---- Keys ----

TEST_F(BankTransferTest, KeyPacketKeysTheNextScrambledPacketAndIsNeverDecoded) {
  // The key packet looks like a reply with rows; its data is a key all the same.
  const std::string key = SuccessData({"K1", "K2"}, {{"x", "y"}}, true);
  fake_.Push({TStep::Packet(key, TPacketMode::KeyPlain),
              TStep::Packet(SuccessData({"Code"}, {{"1"}, {"2"}}), TPacketMode::Scrambled)});
  // The connection has to stay open for the last check, because closing it puts the default key
  // back.
  WriteIni("ConnectStyle=1\n");
  TTestTransfer kept(Session());
  ASSERT_TRUE(kept.Execute()) << kept.LastMsg;
  // Names and rows come from the second packet alone; K1, K2 and their values must not appear.
  EXPECT_EQ(Names(kept.DataSet), (std::vector<std::string>{"Code"}));
  EXPECT_EQ(Rows(kept.DataSet), (std::vector<std::vector<std::string>>{{"1"}, {"2"}}));
  EXPECT_EQ(SessionKey(), key);  // the whole data, header bytes included
}

TEST_F(BankTransferTest, ScrambledKeyPacketIsUnscrambledWithTheKeyInForceBefore) {
  WriteIni("ConnectStyle=1\n");
  // The scrambled key packet can be read only with the key that was valid until then. The stored
  // key is the unscrambled data, header included.
  const std::string key = ReplyHeader("00000", true) + "NEWKEY";
  TTestTransfer request(Session());
  fake_.Push({TStep::Packet(key, TPacketMode::KeyScrambled),
              TStep::Packet(SuccessData({"Code"}, {{"1"}}), TPacketMode::Scrambled)});
  ASSERT_TRUE(request.Execute()) << request.LastMsg;
  EXPECT_EQ(SessionKey(), key);
  EXPECT_EQ(Rows(request.DataSet), (std::vector<std::vector<std::string>>{{"1"}}));
  // The key stays for the connection: the next reply is scrambled with it.
  fake_.Push({TStep::Packet(SuccessData({"Code"}, {{"2"}}), TPacketMode::Scrambled)});
  ASSERT_TRUE(request.Execute()) << request.LastMsg;
  EXPECT_EQ(Rows(request.DataSet), (std::vector<std::vector<std::string>>{{"2"}}));
}

TEST_F(BankTransferTest, KeyPacketWithoutDataLeavesTheKey) {
  // An empty key packet sits between two data packets. The scrambled one after it can be read only
  // if the former key is still in force, and both rows arriving shows that the reply went on
  // normally.
  TTestTransfer request(Session());
  fake_.Push({TStep::Packet(SuccessData({"Code"}, {{"1"}}, true)), TStep::Packet("", TPacketMode::KeyPlain),
              TStep::Packet(SuccessData({"Code"}, {{"2"}}), TPacketMode::Scrambled)});
  ASSERT_TRUE(request.Execute()) << request.LastMsg;
  EXPECT_EQ(Rows(request.DataSet), (std::vector<std::vector<std::string>>{{"1"}, {"2"}}));
}

// The header inside the key packet says "00000", but it is key material and is not taken as a
// return code. With no other packet the transfer has no answer, so its outcome is unknown.
TEST_F(BankTransferTest, ReplyOfOnlyAKeyPacketIsNoSuccess) {
  TTestTransfer request(Session());
  request.TradeCode = "90004";
  fake_.Push({TStep::Packet(ReplyHeader("00000", false) + "KEY", TPacketMode::KeyPlain)});
  EXPECT_FALSE(request.Execute());
  EXPECT_NE(request.LastMsg.find("结果未知"), std::string::npos) << request.LastMsg;
}

TEST_F(BankTransferTest, DefaultKeyIsInForceAgainAfterTheConnectionCloses) {
  WriteIni("DefaultKey=13572468\n");
  // The fake has to start from the same key as the setting, since it scrambles the packets of a
  // new connection with it.
  fake_.SetInitialKey("13572468");
  TTestTransfer request(Session());
  SessionKey() = DefaultSessionKey();  // as a login object does
  EXPECT_EQ(SessionKey(), "13572468");
  const std::string key = ReplyHeader("00000", true) + "SESSION";
  fake_.Push({TStep::Packet(key, TPacketMode::KeyPlain),
              TStep::Packet(SuccessData({"Code"}, {{"1"}}), TPacketMode::Scrambled)});
  ASSERT_TRUE(request.Execute()) << request.LastMsg;
  // ConnectStyle is not set, so Execute closes the connection at its end, and the session key must
  // fall back to the configured one.
  EXPECT_FALSE(SharedClient().Connected());
  EXPECT_EQ(SessionKey(), "13572468");
  // A new connection: the server scrambles with the default key again.
  fake_.Push({TStep::Packet(SuccessData({"Code"}, {{"2"}}), TPacketMode::Scrambled)});
  ASSERT_TRUE(request.Execute()) << request.LastMsg;
  EXPECT_EQ(Rows(request.DataSet), (std::vector<std::vector<std::string>>{{"2"}}));
}

TEST_F(BankTransferTest, DefaultKeyWhenTheSettingIsMissingOrBlank) {
  // Covers a missing line, an empty value and a value of blanks, which all have to lead to the
  // built-in key.
  for (const std::string extra : {"", "DefaultKey=\n", "DefaultKey=   \n"}) {
    // Each round begins without a session, so nothing read in an earlier round can stand in for
    // this text.
    ReleaseSession();
    WriteIni(extra);
    EXPECT_EQ(DefaultSessionKey(), "40917253") << extra;
    TTestTransfer request(Session());
    EXPECT_EQ(request.Paras.DefaultKey, "40917253");
  }
}

TEST_F(BankTransferTest, KeyIsResetOnDisconnectEvenWithNoRequestObjectLeft) {
  {
    TTestTransfer request(Session());
    fake_.Push({TStep::Packet(ReplyHeader("00000", true) + "K", TPacketMode::KeyPlain),
                TStep::Packet(SuccessData({"Code"}, {}))});
    // Written between the two constructors: it is the constructor of kept that picks up
    // ConnectStyle and keeps the connection, and with it the new key, after Execute.
    WriteIni("ConnectStyle=1\n");
    TTestTransfer kept(Session());
    ASSERT_TRUE(kept.Execute());
    EXPECT_NE(SessionKey(), "40917253");
  }
  // Both request objects are gone by now. The reset therefore has to hang on the shared client's
  // disconnect and not on a request that happens to be alive.
  SharedClient().Disconnect();
  EXPECT_EQ(SessionKey(), "40917253");
}

}  // namespace
}  // namespace vantrel
