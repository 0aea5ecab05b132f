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
  // The session is shared between tests, so it is released first. The path and the ini file are
  // then in place before a test body makes its first call to Session().
  void SetUp() override {
    ReleaseSession();
    SetAppPath(dir_.Path());
    fakemw::WriteTestIni(dir_.Path(), fakemw::TestIniText());
  }
  // Runs after the locals of a test are gone but while dir_ still exists. A test with its own fake
  // middleware therefore releases the session itself, as its last statement, while the fake is
  // still alive.
  void TearDown() override { ReleaseSession(); }

  // Items as SplitBody gives them, from UTF-8 text.
  static std::vector<std::string> Items(const std::vector<std::string>& utf8) {
    std::vector<std::string> items;
    for (const auto& item : utf8) items.push_back(Utf8ToGbk(item));
    return items;
  }
  // Copies every cell as text, so a whole record set can be compared in one expectation. It sees
  // the rows that RecordCount reports; a set with names but no records gives an empty list.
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
  // The field count of 2 cuts the six items into one pair of names and two records. The last
  // argument is true for the first packet of a reply, whose names define the fields.
  EXPECT_TRUE(request.FillDataSet(request.DataSet, Items({"Code", "Name", "1", "A", "2", "B"}), 2, true));
  ASSERT_EQ(request.DataSet.FieldCount(), 2);
  EXPECT_EQ(request.DataSet.FieldDef(0).Name, "Code");
  EXPECT_EQ(request.DataSet.FieldDef(1).Size, 600);
  EXPECT_EQ(Rows(request.DataSet), (TRows{{"1", "A"}, {"2", "B"}}));
}

TEST_F(ReplyDecodingTest, NamesOnlyGiveAnEmptyRecordSetAndAShortLastRecordIsKept) {
  TTestTransfer request(Session());
  request.FillDataSet(request.DataSet, Items({"A", "B", "C"}), 3, true);
  EXPECT_EQ(request.DataSet.FieldCount(), 3);
  EXPECT_EQ(request.DataSet.RecordCount(), 0);
  // Four values under three names: "4" opens a second record and its two absent cells read as
  // empty text. Filling again with true also replaces the fields and rows of the call before.
  request.FillDataSet(request.DataSet, Items({"A", "B", "C", "1", "2", "3", "4"}), 3, true);
  EXPECT_EQ(Rows(request.DataSet), (TRows{{"1", "2", "3"}, {"4", "", ""}}));
}

TEST_F(ReplyDecodingTest, LaterPacketsAppendByPositionUnderTheFirstNames) {
  TTestTransfer request(Session());
  request.FillDataSet(request.DataSet, Items({"Code", "Name", "1", "A"}), 2, true);
  // With false the packet's own names are skipped, not matched: "2" lands under Code although its
  // packet calls that column Other.
  EXPECT_FALSE(request.FillDataSet(request.DataSet, Items({"Other", "Names", "2", "B"}), 2, false));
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
      // Whole fen of digits alone, leading zeros, the longest that fits and one digit more.
      {{"000", "99", "20240131", "093005", ""}, {"0.00", "0.99", "2024-01-31", "09:30:05", ""}},
      {{"0012345", "0", "20240131", "093005", ""}, {"123.45", "0.00", "2024-01-31", "09:30:05", ""}},
      {{"123456789012345678", "1234567890123456789", "20240131", "093005", ""},
       {"1234567890123456.78", "12345678901234567.89", "2024-01-31", "09:30:05", ""}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> items = names;
    items.insert(items.end(), c.values.begin(), c.values.end());
    std::string body;  // the same items as a packet carries them
    for (const std::string& item : Items(items)) body += item + "\b";
    TTestTransfer plain(Session()), plainBody(Session());
    plain.FillDataSet(plain.DataSet, Items(items), names.size(), true);
    plainBody.FillDataSet(plainBody.DataSet, std::string_view(body), names.size(), true);
    EXPECT_EQ(Rows(plain.DataSet), TRows{c.values});
    EXPECT_EQ(Rows(plainBody.DataSet), TRows{c.values});
    for (const std::uint8_t mode : {1, 7}) {
      TTestTransfer formatted(Session()), formattedBody(Session());
      formatted.DecodeMode = formattedBody.DecodeMode = mode;
      formatted.FillDataSet(formatted.DataSet, Items(items), names.size(), true);
      formattedBody.FillDataSet(formattedBody.DataSet, std::string_view(body), names.size(), true);
      EXPECT_EQ(Rows(formatted.DataSet), TRows{c.decoded}) << "mode " << int(mode);
      EXPECT_EQ(Rows(formattedBody.DataSet), TRows{c.decoded}) << "mode " << int(mode);
    }
  }
  // Bytes next to the digits ('/' and ':') anywhere in an amount of any length are no
  // whole fen: the amount is refused, not read as digits.
  for (const std::string money :
       {"1/", ":1", "12:45", "1234/678", "12345678:", "1234567890:234567", "123456789012/45"}) {
    TTestTransfer request(Session());
    request.DecodeMode = 1;
    const std::string body = "ChangeMoney\b" + money + "\b";
    EXPECT_THROW(request.FillDataSet(request.DataSet, std::string_view(body), 1, true), TReplyDecodeError)
        << money;
  }
}

// Bodies of every kind of byte in a fixed pseudo-random order, decoded from the body and
// from its items alike, as received and formatted: runs of plain values, CR LF pairs,
// GBK and stray high bytes, formatted columns and a short last record anywhere.
TEST_F(ReplyDecodingTest, RandomBodiesDecodeAsTheirItemsDo) {
  const std::vector<std::string> names = {"TradeDate", "Memo", "TradeTime", "Code", "Name", "Code2"};
  static constexpr const char* kPieces[] = {"a",    "7",  "12", "20240131", "093005", "\b",  "\b",  "\b",
                                            "\r\n", "\r", "\n", "\xD7\xAA", "\xB0",   "x y", "2027"};
  for (unsigned seed = 1; seed <= 40; ++seed) {
    std::string body;
    for (const std::string& name : names) body += name + "\b";
    const std::size_t length = seed * 97 % 2500;
    for (unsigned x = seed; body.size() < length + 40; x = x * 1103515245u + 12345u)
      body += kPieces[(x >> 16) % std::size(kPieces)];
    for (const std::uint8_t mode : {0, 1}) {
      SCOPED_TRACE(testing::Message() << "seed " << seed << " mode " << int(mode));
      TTestTransfer fromBody(Session()), fromItems(Session());
      fromBody.DecodeMode = fromItems.DecodeMode = mode;
      fromBody.FillDataSet(fromBody.DataSet, std::string_view(body), names.size(), true);
      fromItems.FillDataSet(fromItems.DataSet, SplitBody(body), names.size(), true);
      EXPECT_EQ(Rows(fromBody.DataSet), Rows(fromItems.DataSet));
      EXPECT_EQ(fromBody.DataSet.RecordCount(),
                static_cast<int>((SplitBody(body).size() - names.size() + names.size() - 1) / names.size()));
    }
  }
}

TEST_F(ReplyDecodingTest, AValueThatCannotBeDecodedThrowsNamingItsFieldNotItsValue) {
  fakemw::TRecordingSink sink;
  TTestTransfer request(Session());
  request.NotifyWnd = &sink;
  request.DecodeMode = 1;
  try {
    request.FillDataSet(request.DataSet, Items({"ChangeMoney", "Name", "100", "A", "1,000", "B", "300", "C"}),
                        2, true);
    FAIL() << "1,000 was read as a number";
  } catch (const TReplyDecodeError& e) {
    const std::string what = e.what();
    EXPECT_NE(what.find("ChangeMoney"), std::string::npos) << what;
    EXPECT_EQ(what.find("1,000"), std::string::npos) << what;  // values stay out of messages
  }
  // The exception leaves FillDataSet halfway through the rows. The record set must still be back
  // in browse state with its controls enabled, or a grid bound to it would stay frozen.
  EXPECT_EQ(request.DataSet.State(), TDataSetState::Browse);
  EXPECT_FALSE(request.DataSet.ControlsDisabled());
  EXPECT_TRUE(sink.Got.empty());  // the send/receive cycle reports it, once for the reply

  // A field count of zero gives no way to cut items into records, so it is refused with the same
  // exception type.
  EXPECT_THROW(request.FillDataSet(request.DataSet, Items({"A", "B", "C"}), 0, true), TReplyDecodeError);
}

TEST_F(ReplyDecodingTest, RowsBeforeAValueThatCannotBeDecodedStayWhereverItFalls) {
  // Large bodies are decoded in batches of records: the rows before the bad value stay,
  // the record holding it does not, whether it comes first, inside or after a batch.
  for (const int bad : {0, 1, 15, 16, 17, 63, 64, 65, 130}) {
    SCOPED_TRACE(bad);
    std::string body = "ChangeMoney\bName\b";
    std::vector<std::string> items = {"ChangeMoney", "Name"};
    for (int r = 0; r < 200; ++r) {
      // Row r carries r * 100, which decodes to r with two decimals: row 5 is sent as "500" and
      // read back as "5.00". A lost or shifted row therefore shows up by its number.
      const std::string money = r == bad ? "1,000" : std::to_string(r * 100);
      const std::string name = Utf8ToGbk(r % 2 != 0 ? "转账" : "A");
      body += money + "\b" + name + "\b";
      items.push_back(money);
      items.push_back(name);
    }
    // The body and its split items go through separate overloads, and both must stop at the same
    // record.
    for (const bool fromBody : {true, false}) {
      TTestTransfer request(Session());
      request.DecodeMode = 1;
      if (fromBody) {
        EXPECT_THROW(request.FillDataSet(request.DataSet, std::string_view(body), 2, true),
                     TReplyDecodeError);
      } else {
        EXPECT_THROW(request.FillDataSet(request.DataSet, items, 2, true), TReplyDecodeError);
      }
      const TRows rows = Rows(request.DataSet);
      ASSERT_EQ(rows.size(), static_cast<std::size_t>(bad));
      for (int r = 0; r < bad; ++r) {
        EXPECT_EQ(rows[static_cast<std::size_t>(r)],
                  (std::vector<std::string>{std::to_string(r) + ".00", r % 2 != 0 ? "转账" : "A"}));
      }
    }
  }
}

TEST_F(ReplyDecodingTest, ABodyDecodesAsItsItemsDo) {
  std::string body;
  for (int r = 0; r < 300; ++r)
    body += std::to_string(r) + "\b" + Utf8ToGbk(r % 3 == 0 ? "银行" : "x") + "\b";
  body += "tail";  // a last record without its second value
  TTestTransfer fromBody(Session()), fromItems(Session());
  fromBody.FillDataSet(fromBody.DataSet, std::string_view(body), 2, true);
  fromItems.FillDataSet(fromItems.DataSet, SplitBody(body), 2, true);
  EXPECT_EQ(Rows(fromBody.DataSet), Rows(fromItems.DataSet));
  // The first pair, "0" and "银行", is taken as the field names. That leaves 299 full records, and
  // the short "tail" record makes 300.
  EXPECT_EQ(fromBody.DataSet.RecordCount(), 300);
  EXPECT_EQ(Rows(fromBody.DataSet).back(), (std::vector<std::string>{"tail", ""}));
  EXPECT_EQ(fromBody.DataSet.FieldDef(1).Name, "银行");
}

// Converted values of a batch share one buffer while they fit; longer ones, and those that
// come once it is full, have buffers of their own. Every value decodes whole either way.
TEST_F(ReplyDecodingTest, GbkValuesOfEveryLengthDecodeWhole) {
  const std::vector<std::string> names = {"A", "B", "C"};
  TRows expected;
  std::string body;
  for (const std::string& name : names) body += name + "\b";
  for (int r = 0; r < 60; ++r) {
    std::vector<std::string> row;
    for (int f = 0; f < 3; ++f) {
      // 0 to 3,999 characters, the longest past the shared buffer by themselves.
      const int length = (r * 7 + f * 13) % 5 == 0 ? 1000 * (r % 4) + r : (r * 31 + f) % 40;
      std::string value = length == 0 ? "" : std::to_string(r * 3 + f);  // each value its own
      // Mixes one-byte letters with characters of several bytes, so that lengths in UTF-8 and in
      // GBK differ and a conversion that cuts a value short is noticed.
      for (int i = 0; i < length; ++i) value += (i + r) % 5 == 0 ? "a" : (i + f) % 2 ? "银" : "€";
      row.push_back(value);
      // Every ninth record ends in a line break instead of "\b". Both must separate values alike,
      // without adding an empty one.
      body += Utf8ToGbk(value) + (f == 2 && r % 9 == 0 ? "\r\n" : "\b");
    }
    expected.push_back(row);
  }
  TTestTransfer fromBody(Session()), fromItems(Session());
  fromBody.FillDataSet(fromBody.DataSet, std::string_view(body), names.size(), true);
  fromItems.FillDataSet(fromItems.DataSet, SplitBody(body), names.size(), true);
  EXPECT_EQ(Rows(fromBody.DataSet), expected);
  EXPECT_EQ(Rows(fromItems.DataSet), expected);
}

TEST_F(ReplyDecodingTest, ALongValueIsStoredWholeAndEveryRowIsKept) {
  const std::string ascii(601, 'x');
  std::string chinese;
  for (int i = 0; i < 700; ++i) chinese += "长";
  TTestTransfer request(Session());
  request.FillDataSet(request.DataSet, Items({"Name", "A", ascii, chinese, "C"}), 1, true);
  EXPECT_EQ(Rows(request.DataSet), (TRows{{"A"}, {ascii}, {chinese}, {"C"}}));
  EXPECT_EQ(request.DataSet.FieldDef(0).Size, 600);

  // From the wire, across packets, formatted.
  fakemw::TFakeMiddleware fake;
  LoginInfo() = TLoginInfo{"127.0.0.1", fake.Port(), "A001", 3000};
  fake.Push({fakemw::TStep::Packet(fakemw::SuccessData({"ChangeMoney", "Memo"}, {{"100", chinese}}, true)),
             fakemw::TStep::Packet(fakemw::SuccessData({"ChangeMoney", "Memo"}, {{"200", ascii}}))});
  TTestTransfer wire(Session());
  wire.DecodeMode = 1;
  ASSERT_TRUE(wire.Execute()) << wire.LastMsg;
  EXPECT_NE(wire.Outcome().Kind, TExecuteOutcome::DoneReplyIncomplete);
  EXPECT_EQ(Rows(wire.DataSet), (TRows{{"1.00", chinese}, {"2.00", ascii}}));
  ReleaseSession();
}

// A query whose reply holds a value that cannot be decoded fails, whichever packet holds
// it; DataSet keeps the previous reply, as a grid bound to it does; the rest of the reply
// is read, so the next request on the kept connection gets its own answer.
TEST_F(ReplyDecodingTest, AQueryWithAValueThatCannotBeDecodedFailsAndKeepsThePreviousReply) {
  using fakemw::SuccessData;
  using fakemw::TStep;
  const std::vector<std::string> names = {"ChangeMoney", "Name"};
  struct TCase {
    std::string Name;
    fakemw::TReply Reply;
    std::string Reason;  // in LastMsg after "应答数据解析失败 : "
  };
  const TCase cases[] = {
      {"one packet",
       {TStep::Packet(SuccessData(names, {{"100", "A"}, {"1,000", "B"}, {"300", "C"}}))},
       "ChangeMoney"},
      {"second of three packets",
       {TStep::Packet(SuccessData(names, {{"100", "A"}}, true)),
        TStep::Packet(SuccessData(names, {{"abc", "B"}}, true)),
        TStep::Packet(SuccessData(names, {{"300", "C"}}))},
       "ChangeMoney"},
      {"no field count", {TStep::Packet(fakemw::ReplyHeader("00000", false, 0) + "A\bB\b")}, "字段数为 0"},
      {"fields that do not fit the grid's filter", {TStep::Packet(SuccessData({"Other"}, {{"1"}}))}, "Name"},
  };
  fakemw::WriteTestIni(dir_.Path(), fakemw::TestIniText("ConnectStyle=1\n"));
  fakemw::TFakeMiddleware fake;
  LoginInfo() = TLoginInfo{"127.0.0.1", fake.Port(), "A001", 3000};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    fakemw::TRecordingSink sink;
    TTestTransfer request(Session());
    request.DecodeMode = 1;
    request.Quiet = false;
    request.NotifyWnd = &sink;
    fake.Push({TStep::Packet(SuccessData(names, {{"900", "Z"}, {"800", "Y"}}))});
    ASSERT_TRUE(request.Execute()) << request.LastMsg;
    request.DataSet.SetFilter("Name<>''");
    request.DataSet.SetFiltered(true);
    sink.Got.clear();

    fake.Push(c.Reply);
    EXPECT_FALSE(request.Execute());
    EXPECT_NE(request.Outcome().Kind, TExecuteOutcome::DoneReplyIncomplete);
    EXPECT_EQ(request.LastMsg.rfind("应答数据解析失败 : ", 0), 0u) << request.LastMsg;
    EXPECT_NE(request.LastMsg.find(c.Reason), std::string::npos) << request.LastMsg;
    EXPECT_EQ(Rows(request.DataSet), (TRows{{"9.00", "Z"}, {"8.00", "Y"}}));
    ASSERT_EQ(sink.Got.size(), 2u) << sink.AllText();  // one block, no success before it
    EXPECT_EQ(sink.Got[1].Text, request.LastMsg);
    EXPECT_EQ(sink.Got[1].Level, 1);

    fake.Push({TStep::Packet(SuccessData(names, {{"700", "X"}}))});
    ASSERT_TRUE(request.Execute()) << request.LastMsg;
    EXPECT_EQ(Rows(request.DataSet), (TRows{{"7.00", "X"}}));
    ASSERT_TRUE(SharedClient().Connected());
  }
  EXPECT_EQ(fake.Connections(), 1);
  ReleaseSession();
}

// A transfer whose reply said "00000" has moved the money: it stays a success, says that
// its reply could not be shown, and shows no rows (an earlier reply's would pass for it).
TEST_F(ReplyDecodingTest, AMoneyRequestWhoseReplyCannotBeDecodedStaysASuccessAndSaysSo) {
  using fakemw::SuccessData;
  using fakemw::TStep;
  fakemw::TFakeMiddleware fake;
  LoginInfo() = TLoginInfo{"127.0.0.1", fake.Port(), "A001", 3000};
  fakemw::TRecordingSink sink;
  TTestTransfer transfer(Session());
  transfer.TradeCode = "90004";
  transfer.DecodeMode = 1;
  transfer.Quiet = false;
  transfer.NotifyWnd = &sink;
  fake.Push({TStep::Packet(SuccessData({"ChangeMoney"}, {{"100"}}))});
  ASSERT_TRUE(transfer.Execute());
  sink.Got.clear();

  fake.Push({TStep::Packet(SuccessData({"ChangeMoney"}, {{"200"}, {"2OO"}}))});
  EXPECT_TRUE(transfer.Execute());
  EXPECT_EQ(transfer.Outcome().Kind, TExecuteOutcome::DoneReplyIncomplete);
  EXPECT_EQ(transfer.LastMsg.rfind("测试已办理成功", 0), 0u) << transfer.LastMsg;
  EXPECT_NE(transfer.LastMsg.find("ChangeMoney"), std::string::npos) << transfer.LastMsg;
  EXPECT_NE(transfer.LastMsg.find("请勿重复提交"), std::string::npos) << transfer.LastMsg;
  EXPECT_TRUE(transfer.DataSet.IsEmpty());
  std::vector<fakemw::TDelivery> notes;  // after the connection's own block
  for (const auto& d : sink.Got)
    if (d.Msg == WM_TRANSFER_NOTIFY) notes.push_back(d);
  ASSERT_GE(notes.size(), 2u) << sink.AllText();
  EXPECT_EQ(notes[notes.size() - 2], (fakemw::TDelivery{WM_TRANSFER_NOTIFY, "测试成功!", 0}));
  EXPECT_EQ(notes.back(), (fakemw::TDelivery{WM_TRANSFER_NOTIFY, transfer.LastMsg, 2}));

  fake.Push({TStep::Packet(SuccessData({"ChangeMoney"}, {{"300"}}))});
  ASSERT_TRUE(transfer.Execute());
  EXPECT_NE(transfer.Outcome().Kind, TExecuteOutcome::DoneReplyIncomplete);
  EXPECT_EQ(Rows(transfer.DataSet), (TRows{{"3.00"}}));
  ReleaseSession();
}

TEST_F(ReplyDecodingTest, RepeatedFieldNamesFailTheRequest) {
  fakemw::TFakeMiddleware fake;
  LoginInfo() = TLoginInfo{"127.0.0.1", fake.Port(), "A001", 3000};
  // The two names differ only in case and so count as one name twice. Execute returns false and
  // does not let the exception out.
  fake.Push({fakemw::TStep::Packet(fakemw::SuccessData({"Code", "code"}, {{"1", "2"}}))});
  TTestTransfer request(Session());
  EXPECT_FALSE(request.Execute());
  EXPECT_EQ(request.LastMsg, "测试通讯异常：");
  ReleaseSession();
}

TEST_F(ReplyDecodingTest, GetReplyValueIsAnItemOfTheFirstRecord) {
  const auto items = Items({"ReturnCode", "ReturnMsg", "21002", "密码错误"});
  // The item is found at field count plus index: 2 + 0 is "21002". Index 2 points at item 4, just
  // past the end, and gives empty text, as an empty list does. With a field count of 0 the index
  // counts from the names themselves.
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
