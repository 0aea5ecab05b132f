// The bounds of a reply: its bytes, packets and rows, and one deadline for the whole
// request. Past any of them the request fails like a receive error (outcome unknown for a
// request that moves money, done with an incomplete reply once a packet had succeeded),
// the connection is closed and the record set keeps what it had.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "fake_middleware.h"
#include "net_test_support.h"
#include "protocol/bank_transfer.h"
#include "protocol/session.h"
#include "protocol/wire.h"
#include "session_support.h"
#include "test_support.h"

namespace vantrel {
namespace {

using fakemw::ReplyHeader;
using fakemw::SuccessData;
using fakemw::TStep;
using fakemw::TTestTransfer;

// Reads one request as the middleware does.
void ReadRequest(nettest::TTestSocket& socket) {
  const std::string prefix = socket.Recv(PrefixSize);
  if (prefix.size() != PrefixSize) return;
  socket.Recv(static_cast<std::size_t>(std::stoi(prefix.substr(0, 4))));
}

std::string Framed(const std::string& data) { return BuildReplyPrefix(data.size()) + data; }

class ReplyBounds : public ::testing::Test, public TSessionFixture {
 protected:
  void SetUp() override { SetAppPath(dir_.Path()); }
  void TearDown() override { ReleaseSession(); }

  // A request of `tradeCode` to `port` with `extraSystem` in [system]; a first reply has
  // left one row.
  struct TOutcome {
    bool Ok = false;
    bool OutcomeUnknown = false;
    bool ReplyIncomplete = false;
    std::string LastMsg;
    std::string Told;  // every block delivered to the window
    std::vector<std::string> Rows;
  };
  TOutcome Run(const std::string& extraSystem, const std::string& tradeCode, int port,
               const std::function<void()>& before = {}) {
    fakemw::WriteTestIni(dir_.Path(), fakemw::TestIniText(extraSystem));
    LoginInfo() = TLoginInfo{"127.0.0.1", port, "A001", 3000};
    TTestTransfer request(Session());
    fakemw::TRecordingSink sink;
    request.NotifyWnd = &sink;
    request.TradeCode = tradeCode;
    if (before) before();
    // The rows of an earlier reply, decoded as one would be.
    request.FillDataSet(request.DataSet, std::string("Code\bold\b"), 1, true);
    TOutcome out;
    out.Ok = request.Execute();
    out.OutcomeUnknown = request.Outcome().Kind == TExecuteOutcome::Unknown;
    out.ReplyIncomplete = request.Outcome().Kind == TExecuteOutcome::DoneReplyIncomplete;
    out.LastMsg = request.LastMsg;
    out.Told = sink.AllText();
    for (int r = 0; request.DataSet.Active() && r < request.DataSet.RecordCount(); ++r)
      out.Rows.emplace_back(request.DataSet.CellText(r, 0));
    EXPECT_FALSE(SharedClient().Connected()) << "the rest of the reply must go with its connection";
    return out;
  }

  TempDir dir_;
};

enum class TFate { QueryFails, MoneyUnknown, MoneyDoneIncomplete };

TEST_F(ReplyBounds, PastABoundARequestFailsLikeAReceiveErrorAndKeepsItsRows) {
  const std::string row200(200, 'a');
  const auto packet = [&](bool more) { return TStep::Packet(SuccessData({"Code"}, {{row200}}, more)); };
  const auto twoRows = [](bool more) { return TStep::Packet(SuccessData({"Code"}, {{"1"}, {"2"}}, more)); };
  struct TCase {
    std::string Name;
    std::string Ini;
    std::string TradeCode;
    fakemw::TReply Reply;
    std::string Reason;
    TFate Fate;
  };
  const TCase cases[] = {
      {"bytes, past the first packet",
       "MaxReplyBytes=400\n",
       "90002",
       {packet(true), packet(false)},
       "应答超过 400 字节的上限",
       TFate::QueryFails},
      {"bytes, the first packet already",
       "MaxReplyBytes=200\n",
       "90004",
       {packet(false)},
       "应答超过 200 字节的上限",
       TFate::MoneyUnknown},
      {"bytes, a transfer past its first packet",
       "MaxReplyBytes=400\n",
       "90004",
       {packet(true), packet(false)},
       "应答超过 400 字节的上限",
       TFate::MoneyDoneIncomplete},
      {"packets",
       "MaxReplyPackets=2\n",
       "90002",
       {twoRows(true), twoRows(true), twoRows(false)},
       "应答超过 2 个数据包的上限",
       TFate::QueryFails},
      {"packets, key packets count",
       "MaxReplyPackets=2\n",
       "90005",
       {TStep::Packet(ReplyHeader("00000", true) + "K1", TPacketMode::KeyPlain),
        TStep::Packet(ReplyHeader("00000", true) + "K2", TPacketMode::KeyPlain), twoRows(false)},
       "应答超过 2 个数据包的上限",
       TFate::MoneyUnknown},
      {"rows",
       "MaxReplyRows=3\n",
       "90002",
       {twoRows(true), twoRows(false)},
       "应答超过 3 条记录的上限",
       TFate::QueryFails},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    fakemw::TFakeMiddleware fake;
    fake.Push(c.Reply);
    const TOutcome out = Run(c.Ini, c.TradeCode, fake.Port());
    EXPECT_NE(out.Told.find(c.Reason), std::string::npos) << out.Told;
    switch (c.Fate) {
      case TFate::QueryFails:
        EXPECT_FALSE(out.Ok);
        EXPECT_EQ(out.LastMsg.rfind("测试通讯异常：", 0), 0u) << out.LastMsg;
        EXPECT_EQ(out.Rows, std::vector<std::string>{"old"});
        break;
      case TFate::MoneyUnknown:
        EXPECT_FALSE(out.Ok);
        EXPECT_TRUE(out.OutcomeUnknown);
        EXPECT_NE(out.LastMsg.find("结果未知"), std::string::npos) << out.LastMsg;
        break;
      case TFate::MoneyDoneIncomplete:
        EXPECT_TRUE(out.Ok);
        EXPECT_TRUE(out.ReplyIncomplete);
        EXPECT_NE(out.LastMsg.find(c.Reason), std::string::npos) << out.LastMsg;
        EXPECT_NE(out.LastMsg.find("请勿重复提交"), std::string::npos) << out.LastMsg;
        EXPECT_TRUE(out.Rows.empty());
        break;
    }
  }
}

// The read time-out bounds one silent gap only; the deadline bounds the whole request,
// however the peer trickles its bytes or floods packets that announce more.
TEST_F(ReplyBounds, OneDeadlineEndsARequestThatTricklesOrNeverEnds) {
  const std::string reply = Framed(SuccessData({"Code"}, {{std::string(300, '7')}}));
  const std::string more = Framed(ReplyHeader("00000", true, 1));
  struct TCase {
    std::string Name;
    nettest::TLoopbackServer::THandler Peer;
    bool AnyPacketSucceeded;
  };
  const TCase cases[] = {
      // A byte every 50 ms: each gap far below the read time-out, the whole far above the deadline.
      {"a byte at a time",
       [&](nettest::TTestSocket& s) { ReadRequest(s), s.SendSlowly(reply, std::chrono::milliseconds(50)); },
       false},
      {"endless packets announcing more",
       [&](nettest::TTestSocket& s) {
         ReadRequest(s);
         while (s.SendAll(more)) {
         }
       },
       true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    nettest::TLoopbackServer peer(c.Peer);
    const TOutcome out =
        Run("ReadTimeOut=5000\nRequestTimeOut=1500\nMaxReplyPackets=2000000000\nMaxReplyBytes=2000000000\n",
            "90004", peer.Port());
    // A transfer whose first packet said "00000" is done, its reply incomplete.
    EXPECT_EQ(out.Ok, c.AnyPacketSucceeded);
    EXPECT_EQ(out.ReplyIncomplete, c.AnyPacketSucceeded);
    EXPECT_EQ(out.OutcomeUnknown, !c.AnyPacketSucceeded);
    EXPECT_NE(out.Told.find("请求在 1.5 秒内没有完成"), std::string::npos) << out.Told;
  }
}

}  // namespace
}  // namespace vantrel
