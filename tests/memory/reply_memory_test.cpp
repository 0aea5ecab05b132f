// The heap a reply takes while it is received and decoded: at its peak within 2 times the
// bytes received (prefixes and headers included), for the replies the middleware sends
// (transfer details, text in GBK); and a reply past its bounds gives its memory back. The
// peer is the fake middleware, its packets built before the count starts.

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "fake_middleware.h"
#include "heap_counter.h"
#include "protocol/bank_transfer.h"
#include "protocol/session.h"
#include "session_support.h"
#include "test_support.h"

namespace vantrel {
namespace {

using fakemw::TStep;
using fakemw::TTestTransfer;

std::size_t WireBytes(const fakemw::TReply& reply) {
  std::size_t bytes = 0;
  for (const TStep& step : reply) bytes += PrefixSize + step.Data.size();
  return bytes;
}

// About 10 MB of packets.
fakemw::TReply Details() {
  std::vector<std::vector<std::string>> rows;
  for (int i = 0; i < 110000; ++i)
    rows.push_back({"20240131", "093005", std::to_string(2024013100000000LL + i),
                    std::to_string(220240129000000000LL + i), "6222020012345678", "A001",
                    std::to_string(i % 2), std::to_string(i * 37 % 10000000), "1", "转账"});
  return fakemw::SplitReply({"TradeDate", "TradeTime", "CompWaterID", "BankWaterID", "CustBankAcctNo",
                             "CustTradeID", "TradeType", "ChangeMoney", "WaterState", "Memo"},
                            rows, 90);
}

fakemw::TReply ChineseText() {
  std::vector<std::vector<std::string>> rows;
  for (int i = 0; i < 120000; ++i)
    rows.push_back({"002", "华信银行股份有限公司", "6222020012345678", "网上入金，每日限额五十万元"});
  return fakemw::SplitReply({"BankID", "BankName", "CustBankAcctNo", "Memo"}, rows, 130);
}

class ReplyMemory : public ::testing::Test, public TSessionFixture {
 protected:
  void SetUp() override {
    SetAppPath(dir_.Path());
    LoginInfo() = TLoginInfo{"127.0.0.1", fake_.Port(), "A001", 3000};
  }
  void TearDown() override { ReleaseSession(); }

  TempDir dir_;
  fakemw::TFakeMiddleware fake_;
};

struct TShape {
  std::string Name;
  fakemw::TReply (*Reply)();
  std::uint8_t DecodeMode;
};

void PrintTo(const TShape& shape, std::ostream* out) { *out << shape.Name; }

// Each shape in a process of its own under CTest: the record set keeps blocks it gave back
// for the next large reply, which would serve a later shape unseen.
class ReplyMemoryOf : public ReplyMemory, public ::testing::WithParamInterface<TShape> {};

TEST_P(ReplyMemoryOf, AtItsPeakADecodedReplyTakesAtMostTwiceTheBytesReceived) {
  fakemw::WriteTestIni(dir_.Path(), fakemw::TestIniText());
  const TShape& shape = GetParam();
  const fakemw::TReply reply = shape.Reply();
  const auto bytes = static_cast<std::int64_t>(WireBytes(reply));
  TTestTransfer request(Session());
  request.DecodeMode = shape.DecodeMode;
  fake_.Push(reply);
  const std::int64_t before = heapNow.load();
  heapPeak = before;
  ASSERT_TRUE(request.Execute()) << request.LastMsg;
  const std::int64_t peak = heapPeak.load() - before;
  EXPECT_GT(request.DataSet.RecordCount(), 100000);
  EXPECT_LE(peak, 2 * bytes) << "peak heap " << peak << " for " << bytes << " bytes received";
  RecordProperty("bytes_received", static_cast<int>(bytes));
  RecordProperty("peak_heap_added", static_cast<int>(peak));
}

INSTANTIATE_TEST_SUITE_P(Shapes, ReplyMemoryOf,
                         ::testing::Values(TShape{"TransferDetailsFormatted", Details, 1},
                                           TShape{"TextInGbk", ChineseText, 0}),
                         [](const ::testing::TestParamInfo<TShape>& info) { return info.param.Name; });

TEST_F(ReplyMemory, AReplyPastItsBoundsGivesItsMemoryBack) {
  fakemw::WriteTestIni(dir_.Path(), fakemw::TestIniText("MaxReplyBytes=5000000\n"));
  const fakemw::TReply reply = Details();
  TTestTransfer request(Session());
  fake_.Push(reply);
  const std::int64_t before = heapNow.load();
  EXPECT_FALSE(request.Execute());
  EXPECT_NE(request.LastMsg.find("应答超过 5000000 字节的上限"), std::string::npos) << request.LastMsg;
  // The peer's thread holds what it has yet to send until it sees the closed connection:
  // only the request's own memory is measured.
  ASSERT_TRUE(fake_.WaitIdle());
  // What stays is the record set as it was (none) and the request's messages.
  EXPECT_LT(heapNow.load() - before, 256 * 1024);
}

}  // namespace
}  // namespace vantrel
