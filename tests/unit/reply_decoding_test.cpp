#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/text.h"
#include "fake_middleware.h"
#include "protocol/bank_transfer.h"
#include "protocol/session.h"
#include "protocol/wire.h"
#include "session_support.h"
#include "test_support.h"

namespace vantrel {
namespace {

using fakemw::TTestTransfer;
using TRows = std::vector<std::vector<std::string>>;

class ReplyDecodingTest : public ::testing::Test, public TSessionFixture {
 protected:
  void SetUp() override {
    ReleaseSession();
    SetAppPath(dir_.Path());
    fakemw::WriteTestIni(dir_.Path(), fakemw::TestIniText());
  }
  void TearDown() override { ReleaseSession(); }

  // Items as SplitBody gives them, from UTF-8 text.
  static std::vector<std::string> Items(const std::vector<std::string>& utf8) {
    std::vector<std::string> items;
    for (const auto& item : utf8) items.push_back(Utf8ToGbk(item));
    return items;
  }
  static TRows Rows(TRecordSet& set) {
    TRows rows;
    for (int r = 0; r < set.RecordCount(); ++r) {
      std::vector<std::string> row;
      for (int f = 0; f < set.FieldCount(); ++f) row.emplace_back(set.CellText(r, f));
      rows.push_back(row);
    }
    return rows;
  }

  TempDir dir_;
};

TEST_F(ReplyDecodingTest, ItemsBecomeRowsOfKFields) {
  TTestTransfer request(Session());
  EXPECT_TRUE(request.FillDataSet(Items({"Code", "Name", "1", "A", "2", "B"}), 2, true));
  ASSERT_EQ(request.DataSet.FieldCount(), 2);
  EXPECT_EQ(request.DataSet.FieldDef(0).Name, "Code");
  EXPECT_EQ(request.DataSet.FieldDef(1).Size, 600);
  EXPECT_EQ(Rows(request.DataSet), (TRows{{"1", "A"}, {"2", "B"}}));
}

TEST_F(ReplyDecodingTest, NamesOnlyGiveAnEmptyRecordSetAndAShortLastRecordIsKept) {
  TTestTransfer request(Session());
  request.FillDataSet(Items({"A", "B", "C"}), 3, true);
  EXPECT_EQ(request.DataSet.FieldCount(), 3);
  EXPECT_EQ(request.DataSet.RecordCount(), 0);
  request.FillDataSet(Items({"A", "B", "C", "1", "2", "3", "4"}), 3, true);
  EXPECT_EQ(Rows(request.DataSet), (TRows{{"1", "2", "3"}, {"4", "", ""}}));
}

TEST_F(ReplyDecodingTest, LaterPacketsAppendByPositionUnderTheFirstNames) {
  TTestTransfer request(Session());
  request.FillDataSet(Items({"Code", "Name", "1", "A"}), 2, true);
  EXPECT_FALSE(request.FillDataSet(Items({"Other", "Names", "2", "B"}), 2, false));
  EXPECT_EQ(request.DataSet.FieldDef(0).Name, "Code");
  EXPECT_EQ(Rows(request.DataSet), (TRows{{"1", "A"}, {"2", "B"}}));
}

TEST_F(ReplyDecodingTest, FormattingByTheLists) {
  // ProRet is in both the money and the date list: money wins. Names match without case.
  const std::vector<std::string> names = {"ProRet", "changemoney", "TradeDate", "TRADETIME", "Memo"};
  struct TCase {
    std::vector<std::string> values;
    std::vector<std::string> decoded;  // DecodeMode 1..7
  };
  const TCase cases[] = {
      {{"100", "12345", "20240131", "093005", "20240131"},
       {"1.00", "123.45", "2024-01-31", "09:30:05", "20240131"}},
      {{"   ", "5", "2024013", "0930", "x"}, {"0", "0.05", "2024013", "0930", "x"}},
      {{"-250", " 7 ", "2024013199", "0930059", ""}, {"-2.50", "0.07", "2024-01-31", "09:30:05", ""}},
      {{"12.5", "-12.5", "20240131", "093005", ""}, {"0.13", "-0.13", "2024-01-31", "09:30:05", ""}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> items = names;
    items.insert(items.end(), c.values.begin(), c.values.end());
    TTestTransfer plain(Session());
    plain.FillDataSet(Items(items), names.size(), true);
    EXPECT_EQ(Rows(plain.DataSet), TRows{c.values});
    for (const std::uint8_t mode : {1, 7}) {
      TTestTransfer formatted(Session());
      formatted.DecodeMode = mode;
      formatted.FillDataSet(Items(items), names.size(), true);
      EXPECT_EQ(Rows(formatted.DataSet), TRows{c.decoded}) << "mode " << int(mode);
    }
  }
}

TEST_F(ReplyDecodingTest, MoneyThatIsNoNumberStopsThePacketAndKeepsEarlierRows) {
  fakemw::TRecordingSink sink;
  TTestTransfer request(Session());
  request.NotifyWnd = &sink;
  request.DecodeMode = 1;
  request.FillDataSet(Items({"ChangeMoney", "Name", "100", "A", "1,000", "B", "300", "C"}), 2, true);
  EXPECT_EQ(Rows(request.DataSet), (TRows{{"1.00", "A"}}));
  EXPECT_EQ(request.LastMsg, "应答数据解析失败");
  ASSERT_EQ(sink.Got.size(), 2u);
  EXPECT_EQ(sink.Got[1].Text.rfind("应答数据解析失败 : ", 0), 0u) << sink.Got[1].Text;
  EXPECT_EQ(sink.Got[1].Level, 1);
  EXPECT_EQ(sink.Got[1].Text.find("1,000"), std::string::npos);  // values stay out of the log
  EXPECT_FALSE(request.DataSet.ControlsDisabled());
}

TEST_F(ReplyDecodingTest, TooLongValueDropsItsRowOnly) {
  TTestTransfer request(Session());
  request.FillDataSet(Items({"Name", "A", std::string(601, 'x'), "C"}), 1, true);
  EXPECT_EQ(Rows(request.DataSet), (TRows{{"A"}}));
  EXPECT_EQ(request.DataSet.State(), TDataSetState::Browse);
  EXPECT_EQ(request.LastMsg, "应答数据解析失败");
}

TEST_F(ReplyDecodingTest, ZeroFieldCountIsADecodingErrorNotACrash) {
  TTestTransfer request(Session());
  request.FillDataSet(Items({"Code", "1"}), 1, true);
  EXPECT_FALSE(request.FillDataSet(Items({"A", "B", "C"}), 0, true));
  EXPECT_EQ(request.LastMsg, "应答数据解析失败");
  EXPECT_EQ(Rows(request.DataSet), (TRows{{"1"}}));

  // The same from the wire, for a success and for a failure.
  fakemw::TFakeMiddleware fake;
  LoginInfo() = TLoginInfo{"127.0.0.1", fake.Port(), "A001", 3000};
  fake.Push({fakemw::TStep::Packet(fakemw::ReplyHeader("00000", false, 0) + "A\bB\b")});
  fake.Push({fakemw::TStep::Packet(fakemw::ReplyHeader("21002", false, 0) + "A\bB\b")});
  TTestTransfer wire(Session());
  EXPECT_TRUE(wire.Execute());
  EXPECT_EQ(wire.LastMsg, "应答数据解析失败");
  EXPECT_FALSE(wire.Execute());
  EXPECT_EQ(wire.ReturnCode, "A");
  ReleaseSession();
}

TEST_F(ReplyDecodingTest, RepeatedFieldNamesFailTheRequest) {
  fakemw::TFakeMiddleware fake;
  LoginInfo() = TLoginInfo{"127.0.0.1", fake.Port(), "A001", 3000};
  fake.Push({fakemw::TStep::Packet(fakemw::SuccessData({"Code", "code"}, {{"1", "2"}}))});
  TTestTransfer request(Session());
  EXPECT_FALSE(request.Execute());
  EXPECT_EQ(request.LastMsg, "测试通讯异常：");
  ReleaseSession();
}

TEST_F(ReplyDecodingTest, GetReplyValueIsAnItemOfTheFirstRecord) {
  const auto items = Items({"ReturnCode", "ReturnMsg", "21002", "密码错误"});
  EXPECT_EQ(TTestTransfer::GetReplyValue(items, 2, 0), "21002");
  EXPECT_EQ(GbkToUtf8(TTestTransfer::GetReplyValue(items, 2, 1)), "密码错误");
  EXPECT_EQ(TTestTransfer::GetReplyValue(items, 2, 2), "");
  EXPECT_EQ(TTestTransfer::GetReplyValue({}, 2, 0), "");
  EXPECT_EQ(TTestTransfer::GetReplyValue(items, 0, 1), "ReturnMsg");
}

TEST_F(ReplyDecodingTest, FormatDateAndTime) {
  EXPECT_EQ(TBankTransfer::FormatDate("20240131"), "2024-01-31");
  EXPECT_EQ(TBankTransfer::FormatDate("20240131235959"), "2024-01-31");
  EXPECT_EQ(TBankTransfer::FormatDate("2024013"), "2024013");
  EXPECT_EQ(TBankTransfer::FormatDate(""), "");
  EXPECT_EQ(TBankTransfer::FormatTime("093005"), "09:30:05");
  EXPECT_EQ(TBankTransfer::FormatTime("0930051"), "09:30:05");
  EXPECT_EQ(TBankTransfer::FormatTime("09300"), "09300");
  // Counted in characters, so a stray Chinese text is never cut inside a character.
  EXPECT_EQ(TBankTransfer::FormatTime("一二三四五六"), "一二:三四:五六");
}

}  // namespace
}  // namespace vantrel
