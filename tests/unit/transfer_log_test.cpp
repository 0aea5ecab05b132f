/*
 * Runs transfer requests against a fake middleware and checks what they write to the daily log
 * files and what they deliver to a recording sink. The fixture writes a test ini into a temporary
 * directory, points the application path there and directs the login data to the fake server's
 * port. A test scripts the replies with Push, calls Execute or LogEvent, and then reads the files
 * under logs and the sink's deliveries. Session and login data are reached through global
 * functions, so the session is released before and after each test. Ini changes are written before
 * the test first asks for the session.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/file_system.h"
#include "common/text.h"
#include "fake_middleware.h"
#include "protocol/bank_transfer.h"
#include "protocol/format_text.h"
#include "protocol/session.h"
#include "protocol/transfer_sink.h"
#include "session_support.h"
#include "test_support.h"

namespace vantrel {
namespace {

using fakemw::SuccessData;
using fakemw::TDelivery;
using fakemw::TRecordingSink;
using fakemw::TStep;
using fakemw::TTestTransfer;

// ASCII, so it takes 27 bytes in GBK as well; the byte offsets in the first test count on this.
const std::string kRule(27, '=');

// What the request notified, without the blocks of the connection events.
std::vector<TDelivery> Notices(const TRecordingSink& sink) {
  // Keeps only the bare messages and drops those that begin with the connected text. A notice of a
  // closed connection would stay in the list.
  std::vector<TDelivery> notices;
  for (const auto& d : sink.Got)
    if (d.Msg == WM_TRANSFER_NOTIFY && d.Text.rfind("已连接", 0) != 0) notices.push_back(d);
  return notices;
}

class TransferLogTest : public ::testing::Test, public TSessionFixture {
 protected:
  void SetUp() override {
    ReleaseSession();
    SetAppPath(dir_.Path());
    WriteIni();
    LoginInfo() = TLoginInfo{"127.0.0.1", fake_.Port(), "A001", 3000};
  }
  void TearDown() override { ReleaseSession(); }

  // Tests call this again with extra settings before they take the session; the new text replaces
  // the file that SetUp wrote.
  void WriteIni(std::string_view extraSystem = "") {
    fakemw::WriteTestIni(dir_.Path(), fakemw::TestIniText(extraSystem));
  }
  // The directory's path is taken to end in a delimiter already, since "logs" is appended
  // directly.
  std::string LogDir() const { return dir_.Path() + "logs" + PathDelimiter; }
  // The file's text as UTF-8; empty when it does not exist.
  std::string LogText(const std::string& name) const {
    const auto bytes = ReadWholeFile(LogDir() + name);
    return bytes ? GbkToUtf8(*bytes) : std::string();
  }
  // The iterator throws if the log directory is missing, so tests that expect no files still need
  // the directory. The order of the names is unspecified; where several files are possible, tests
  // use only their number or their joined text.
  std::vector<std::string> LogFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(LogDir()))
      names.push_back(entry.path().filename().string());
    return names;
  }
  // Builds the block as UTF-8 without trimming anything, as the sink gets it. For a comparison
  // with the file, the result has to go through Utf8ToGbk first.
  static std::string Block(std::string_view caption, std::string_view stamp, std::string_view trader,
                           std::string_view message) {
    return kRule + "【" + std::string(caption) + "】" + kRule + "\r\n时    间：" + std::string(stamp) +
           "\r\n交易商号：" + std::string(trader) + "\r\n信    息：" + std::string(message) + "\r\n";
  }

  TempDir dir_;
  fakemw::TFakeMiddleware fake_;
};

// ---- Blocks and files ----

TEST_F(TransferLogTest, BlockBytesOnDiskAndTheFileName) {
  TTestTransfer request(Session());
  // The blanks around the number must vanish both from the file name and from the trader line of
  // the block.
  request.Paras.CustTradeID = " A001 ";
  request.LogEvent("划转成功  ", 0);
  request.LogEvent("第二块", 1);

  const auto bytes = ReadWholeFile(LogDir() + "A00120240131.mlog");
  ASSERT_TRUE(bytes.has_value());
  // Trailing blanks of a block are trimmed on disk; each block then ends with CR LF.
  const std::string expected = Block("测试", "2024-01-31 09:30:05", "A001", "划转成功") +
                               Block("测试", "2024-01-31 09:30:05", "A001", "第二块");
  // Compares whole files byte by byte, so a stray blank, a bare LF or UTF-8 text on disk would
  // fail.
  EXPECT_EQ(*bytes, Utf8ToGbk(expected));
  // The opening bracket follows the 27 signs and takes two bytes; the caption's two characters
  // take four more, so the closing bracket starts at byte 33.
  EXPECT_EQ(bytes->substr(27, 2), "\xA1\xBE");  // full-width brackets, GBK
  EXPECT_EQ(bytes->substr(27 + 2 + 4, 2), "\xA1\xBF");
}

TEST_F(TransferLogTest, FilesPerTraderAndPerDay) {
  TTestTransfer request(Session());
  request.Paras.CustTradeID = "A001";
  request.LogEvent("一", 0);
  // The clock is exchanged on a living request: the file is chosen for each event, not once at
  // construction, so one object can write across midnight and across traders.
  request.Clock = [] { return LocalDateTime{2024, 2, 1, 0, 0, 1, 0}; };
  request.LogEvent("二", 0);
  request.Paras.CustTradeID = "B002";
  request.LogEvent("三", 0);
  EXPECT_NE(LogText("A00120240131.mlog").find("信    息：一"), std::string::npos);
  EXPECT_NE(LogText("A00120240201.mlog").find("2024-02-01 00:00:01"), std::string::npos);
  EXPECT_NE(LogText("B00220240201.mlog").find("信    息：三"), std::string::npos);
  EXPECT_EQ(LogFiles().size(), 3u);
}

TEST_F(TransferLogTest, TraderNumberIsMadeSafeForTheFileName) {
  struct TCase {
    std::string trader;
    std::string part;
  };
  // Separators, wildcards, control characters and both dots of a ".." each become one underscore,
  // while a single dot stays. In "../../x" that is two dots and a slash, twice, giving six
  // underscores. The literal with \x01 is split because the following b would otherwise be read as
  // part of the hex escape.
  const TCase cases[] = {
      {"A001", "A001"},
      {"../../x", "______x"},
      {"..\\evil", "___evil"},
      {"C:\\t", "C__t"},
      {"a\x01"
       "b\tc",
       "a_b_c"},
      {"a.b", "a.b"},
      {"a..b", "a__b"},
      {"x<>|?*\"", "x______"},
  };
  for (const auto& c : cases) EXPECT_EQ(SafeFileNamePart(c.trader), c.part) << c.trader;

  TTestTransfer request(Session());
  request.Paras.CustTradeID = "../../outside";
  request.LogEvent("x", 0);
  // Checks the way into the file name as well as the helper: a number full of parent steps must
  // still lead to a file directly in the log directory.
  EXPECT_EQ(DirectoryOf(request.LogFileName()), request.Paras.LogPath);
  EXPECT_EQ(LogFiles(), std::vector<std::string>{"______outside20240131.mlog"});
}

TEST_F(TransferLogTest, BreaksInAMessageBecomeSpacesInTheBlockOnly) {
  TRecordingSink sink;
  TTestTransfer request(Session());
  request.NotifyWnd = &sink;
  // CR LF counts as one break and gives one space, just as a lone LF does. The block stays at its
  // fixed number of lines, while the bare message keeps its breaks for the window.
  request.LogEvent("第一行\r\n第二行\n第三行", 2);
  ASSERT_EQ(sink.Got.size(), 2u);
  EXPECT_EQ(sink.Got[0].Text, Block("测试", "2024-01-31 09:30:05", "A001", "第一行 第二行 第三行"));
  EXPECT_EQ(sink.Got[1].Text, "第一行\r\n第二行\n第三行");
}

TEST_F(TransferLogTest, SinkHearsTheBlockThenTheBareMessageWithTheLevel) {
  TRecordingSink sink;
  TTestTransfer request(Session());
  request.NotifyWnd = &sink;
  request.LogEvent("消息", 1);
  // One event makes two deliveries, the block first, and both carry the level given to LogEvent.
  const std::vector<TDelivery> expected = {
      {WM_TRANSFER_LOG, Block("测试", "2024-01-31 09:30:05", "A001", "消息"), 1},
      {WM_TRANSFER_NOTIFY, "消息", 1},
  };
  EXPECT_EQ(sink.Got, expected);
  // The numbers themselves are pinned, so renumbering a message fails here even if all code uses
  // the names.
  EXPECT_EQ(WM_TRANSFER_LOG, 2025u);
  EXPECT_EQ(WM_TRANSFER_NOTIFY, 2026u);
}

TEST_F(TransferLogTest, LogEnabledFalseWritesAndSendsNothingEvenForErrors) {
  nettest::TRefusingPort refusing;
  // Set before the request runs, so that connecting fails. The second Execute also has a carriage
  // return in a field; neither failure may leave a trace while logging is off.
  LoginInfo().Port = refusing.Port();
  TRecordingSink sink;
  TTestTransfer request(Session());
  request.NotifyWnd = &sink;
  request.LogEnabled = false;
  EXPECT_FALSE(request.Execute());
  request.Fields = {{"Memo", "a\rb"}};
  EXPECT_FALSE(request.Execute());
  EXPECT_TRUE(sink.Got.empty());
  EXPECT_TRUE(LogFiles().empty());
}

TEST_F(TransferLogTest, FileLogEnabledFalseStillNotifies) {
  TRecordingSink sink;
  TTestTransfer request(Session());
  request.NotifyWnd = &sink;
  // This switch stops the file only. LogEnabled, tested above, stops the file and the sink
  // together.
  request.FileLogEnabled = false;
  request.LogEvent("消息", 0);
  EXPECT_EQ(sink.Got.size(), 2u);
  EXPECT_TRUE(LogFiles().empty());
}

TEST_F(TransferLogTest, NotQuietLogsCaptionAndSuccessTextAfterEachPacket) {
  TRecordingSink sink;
  TTestTransfer request(Session());
  request.NotifyWnd = &sink;
  request.Quiet = false;
  // One Execute reads both packets and reports each of them, hence the two equal notices.
  fake_.Push(
      {TStep::Packet(SuccessData({"Code"}, {{"1"}}, true)), TStep::Packet(SuccessData({"Code"}, {{"2"}}))});
  ASSERT_TRUE(request.Execute());
  EXPECT_EQ(request.LastMsg, "测试成功!");
  EXPECT_EQ(Notices(sink), (std::vector<TDelivery>{{WM_TRANSFER_NOTIFY, "测试成功!", 0},
                                                   {WM_TRANSFER_NOTIFY, "测试成功!", 0}}));
}

// Quiet is left at its default here. It holds back the success text only: a refusal from the
// middleware is still reported as code, " : " and message.
TEST_F(TransferLogTest, QuietSuccessLogsNothingAndFailuresAreLevelZero) {
  TRecordingSink sink;
  TTestTransfer request(Session());
  request.NotifyWnd = &sink;
  fake_.Push({TStep::Packet(SuccessData({"Code"}, {{"1"}}))});
  ASSERT_TRUE(request.Execute());
  EXPECT_TRUE(Notices(sink).empty());
  fake_.Push({TStep::Packet(fakemw::FailureData("21099", "拒绝"))});
  EXPECT_FALSE(request.Execute());
  EXPECT_EQ(Notices(sink), (std::vector<TDelivery>{{WM_TRANSFER_NOTIFY, "21099 : 拒绝", 0}}));
}

TEST_F(TransferLogTest, CycleErrorIsLoggedWithTheErrorsOwnMessageAtLevelTwo) {
  TRecordingSink sink;
  TTestTransfer request(Session());
  request.NotifyWnd = &sink;
  // These bytes are no packet, so the exchange itself fails. That is level 2, against level 0 for
  // a refusal in a well-formed reply.
  fake_.Push({TStep::Raw("abcdef")});
  EXPECT_FALSE(request.Execute());
  ASSERT_FALSE(sink.Got.empty());
  const TDelivery& notice = sink.Got.back();
  EXPECT_EQ(notice.Level, 2);
  EXPECT_EQ(notice.Text.rfind("测试通讯异常：", 0), 0u);
  // The prefix alone is not enough; the text of the underlying error must follow it.
  EXPECT_GT(notice.Text.size(), std::string("测试通讯异常：").size());
}

// ---- Connection events ----

TEST_F(TransferLogTest, ConnectedAndKeptConnectionClosedAreLogged) {
  // With this setting the connection outlives the request, so the explicit Disconnect below is
  // what closes it and raises the second event.
  WriteIni("ConnectStyle=1\n");
  TRecordingSink sink;
  TTestTransfer request(Session());
  request.NotifyWnd = &sink;
  fake_.Push({TStep::Packet(SuccessData({"Code"}, {}))});
  ASSERT_TRUE(request.Execute());
  SharedClient().Disconnect();
  const std::string where = "127.0.0.1:" + std::to_string(fake_.Port());
  // Each event delivers its block and then its message, so the bare messages are at the odd
  // positions.
  const std::vector<TDelivery> notices = {sink.Got[1], sink.Got[3]};
  EXPECT_EQ(notices,
            (std::vector<TDelivery>{{WM_TRANSFER_NOTIFY, "已连接到资金中间件 " + where, 0},
                                    {WM_TRANSFER_NOTIFY, "已断开与资金中间件 " + where + " 的连接", 1}}));
  EXPECT_EQ(sink.Got.size(), 4u);
}

TEST_F(TransferLogTest, ClosingAfterEachRequestIsNotLogged) {
  TRecordingSink sink;
  TTestTransfer request(Session());
  request.NotifyWnd = &sink;
  fake_.Push({TStep::Packet(SuccessData({"Code"}, {}))});
  ASSERT_TRUE(request.Execute());
  // Without ConnectStyle=1 the request closes its own connection. The two deliveries are the block
  // and message of the connect event alone.
  EXPECT_FALSE(SharedClient().Connected());
  ASSERT_EQ(sink.Got.size(), 2u);
  EXPECT_EQ(sink.Got[1].Text.rfind("已连接到资金中间件", 0), 0u);
}

TEST_F(TransferLogTest, EventsGoToTheLastConstructedObjectAndStopWhenItIsGone) {
  TRecordingSink sinkA, sinkB;
  TTestTransfer first(Session());
  first.NotifyWnd = &sinkA;
  {
    TTestTransfer last(Session());
    last.Caption = "最后";
    last.NotifyWnd = &sinkB;
    fake_.Push({TStep::Packet(SuccessData({"Code"}, {}))});
    // The first object runs the request, yet the connect event goes to the one constructed last,
    // under that object's caption. The first sink stays empty because a quiet success adds nothing
    // either.
    ASSERT_TRUE(first.Execute());
    EXPECT_TRUE(sinkA.Got.empty());
    ASSERT_EQ(sinkB.Got.size(), 2u);
    EXPECT_NE(sinkB.Got[0].Text.find("【最后】"), std::string::npos);
  }
  fake_.Push({TStep::Packet(SuccessData({"Code"}, {}))});
  ASSERT_TRUE(first.Execute());
  EXPECT_TRUE(sinkA.Got.empty());
  // Once the last object is gone the events do not fall back to the earlier one; the second
  // connection is reported to nobody.
  EXPECT_EQ(sinkB.Got.size(), 2u);
}

TEST_F(TransferLogTest, HostileFormatTextIsFilledSafely) {
  std::string ini = fakemw::TestIniText();
  const std::string from = "hn0002=已连接到资金中间件 %s:%d";
  // If the test ini no longer contained this text, find would give npos and replace would throw,
  // so the test cannot pass on the unchanged format.
  ini.replace(ini.find(from), from.size(), "hn0002=%s%d%s%n%x%%%5d%");
  fakemw::WriteTestIni(dir_.Path(), ini);
  TRecordingSink sink;
  TTestTransfer request(Session());
  request.NotifyWnd = &sink;
  fake_.Push({TStep::Packet(SuccessData({"Code"}, {}))});
  ASSERT_TRUE(request.Execute());
  ASSERT_FALSE(sink.Got.empty());
  // Host and port use up the first %s and %d. The next %s has no argument and stays, as do %n, %x
  // and %5d; %% becomes one percent sign, and the last lone one is kept.
  EXPECT_EQ(sink.Got[1].Text, "127.0.0.1" + std::to_string(fake_.Port()) + "%s%n%x%%5d%");
}

TEST(FormatText, OnlyPercentSAndDInOrder) {
  struct TCase {
    std::string format;
    std::vector<std::string> args;
    std::string out;
  };
  // Both %s and %d take the next argument as text, whatever it holds. The output is not scanned
  // again, so "%%s" ends as "%s" even with an argument waiting.
  const TCase cases[] = {
      {"已连接 %s:%d", {"10.0.0.1", "9000"}, "已连接 10.0.0.1:9000"},
      {"%d then %s", {"1", "two"}, "1 then two"},
      {"100%% %s", {"ok"}, "100% ok"},
      {"%s %s %s", {"a", "b"}, "a b %s"},  // no argument left: stays as written
      {"%s", {}, "%s"},
      {"%x %n %5s %-d", {"a"}, "%x %n %5s %-d"},
      {"end %", {"a"}, "end %"},
      {"", {"a"}, ""},
      {"%%s", {"a"}, "%s"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatText(c.format, c.args), c.out) << c.format;
}

// ---- Nothing secret reaches a log ----

TEST_F(TransferLogTest, PasswordsAndTheSessionKeyNeverReachTheLogOrTheWindow) {
  WriteIni("ConnectStyle=1\n");
  const std::string password = "Pw9Secret";
  const std::string key = fakemw::ReplyHeader("00000", true) + "KEYSECRET";
  TRecordingSink sink;
  TTestTransfer request(Session());
  request.NotifyWnd = &sink;
  request.Quiet = false;
  request.Paras.CustTradeID = "A001";
  request.Paras.CustMoneyPwd = password;
  request.TradeCode = "90004";
  // An empty reply means that the request is expected to fail before anything is sent. The result
  // of Execute is ignored, because only the traces it leaves matter here.
  const auto run = [&](std::vector<std::pair<std::string, std::string>> fields, fakemw::TReply reply) {
    request.Fields = std::move(fields);
    if (!reply.empty()) fake_.Push(std::move(reply));
    request.Execute();
  };
  const std::pair<std::string, std::string> pwd{"CustMoneyPwd", password};
  // The first run gets the session key and then scrambled data, so the key is in use when logging
  // happens.
  run({pwd}, {TStep::Packet(key, TPacketMode::KeyPlain),
              TStep::Packet(SuccessData({"Code"}, {{"1"}}), TPacketMode::Scrambled)});
  run({pwd}, {TStep::Packet(fakemw::FailureData("21002", "密码错误"))});
  run({pwd}, {TStep::Close()});
  run({pwd, {"Memo", "a\nb"}}, {});
  run({{"CustMoneyPwd", password + "\r"}}, {});
  // This character has no GBK encoding, so the error arises while the password itself is being
  // converted.
  run({{"CustMoneyPwd", password + "\U0001F600"}}, {});
  run({{"CustBankPass", password}, {"Memo", std::string(9990, 'm')}}, {});
  // Here the password comes back inside the reply's data, so logging of received values is covered
  // too.
  request.DecodeMode = 1;
  run({pwd}, {TStep::Packet(SuccessData({"ChangeMoney"}, {{password}}))});
  SharedClient().Disconnect();

  std::string logged;
  for (const auto& name : LogFiles()) logged += LogText(name);
  // Both logs must hold something, or the searches below would pass without proving anything.
  ASSERT_FALSE(logged.empty());
  ASSERT_GT(sink.Got.size(), 10u);
  for (const std::string& secret : {password, std::string("KEYSECRET")}) {
    EXPECT_EQ(logged.find(secret), std::string::npos) << secret << " in\n" << logged;
    EXPECT_EQ(sink.AllText().find(secret), std::string::npos) << secret;
  }
  // Only the four runs with a scripted reply reached the server; the four with bad or oversized
  // fields were refused before sending.
  EXPECT_EQ(fake_.Requests().size(), 4u);
}

}  // namespace
}  // namespace vantrel
