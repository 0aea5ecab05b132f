// The speed test dialog driven headless against real loopback servers: its rows, the
// attempts and times the check posts, the state texts and their colours, 中断 and the
// rows it leaves "检测中断", and a port that is no number.

#include "forms/test_speed.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/file_system.h"
#include "common/paths.h"
#include "common/text.h"
#include "hanging_server.h"
#include "net/net_error.h"
#include "net/proxy_tcp_client.h"
#include "net/socket_connection.h"
#include "net/socks_param.h"
#include "net_test_support.h"
#include "test_support.h"
#include "ui/headless.h"

namespace vantrel {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;
using C = TfrmTestSpeed::TColumn;

using nettest::THangingServer;

// All three fields are plain text, so a test can leave an address empty or give a port such as
// "80a".
struct TRow {
  std::string Name;
  std::string Address;
  std::string Port;
};

class TestSpeed : public ::testing::Test {
 protected:
  // Element i of `rows` becomes section [MoneyServer(i+1)] and is shown in grid row i+1, because
  // row 0 holds the titles. The tests rely on this when they address a server by its row.
  void Open(const std::vector<TRow>& rows) {
    std::string ini = "[MoneyServer]\r\nCount=" + std::to_string(rows.size()) + "\r\n";
    for (std::size_t i = 0; i < rows.size(); ++i) {
      ini += "[MoneyServer" + std::to_string(i + 1) + "]\r\nServerName=" + rows[i].Name +
             "\r\nServerIP=" + rows[i].Address + "\r\nPort=" + rows[i].Port + "\r\n";
    }
    OpenIni(ini);
  }
  // The ini has to be on disk before LoadServers reads it. The test texts are UTF-8 and the file
  // is GBK, so they are converted first. A second call replaces the form, and the old one is
  // destroyed only after the new one has been created.
  void OpenIni(const std::string& ini) {
    WriteFileAtomic(BankIniPath(), Utf8ToGbk(ini));
    form = TfrmNoneForm::Create<TfrmTestSpeed>(0, true, net_);
    form->LoadServers("MoneyServer");
  }
  std::string Cell(int col, int row) const { return form->SGrid.Cell(col, row); }
  // The three cells a check writes, in the order tries, elapsed, state.
  std::vector<std::string> Result(int row) const {
    return {Cell(C::colTries, row), Cell(C::colElapsed, row), Cell(C::colState, row)};
  }
  // Delivers the posted messages one at a time, calling `seen` after each, until `done`
  // holds (or a generous limit that only a hang reaches).
  bool PumpUntil(const std::function<bool()>& done, const std::function<void()>& seen = {}) {
    const auto limit = std::chrono::steady_clock::now() + 60s;
    while (!done()) {
      // A timeout is reported as false and not as a failure, so callers wrap the call in
      // ASSERT_TRUE.
      if (std::chrono::steady_clock::now() > limit) return false;
      const auto messages = form->PostQueue()->Drain();
      if (messages.empty()) std::this_thread::sleep_for(2ms);
      // A drained batch is delivered whole and `done` is not looked at in between. A text that a
      // later message of the same batch overwrites can therefore be caught only by `seen`.
      for (const TPostedMessage& m : messages) {
        form->Send(m.Msg, m.WParam, m.LParam);
        if (seen) seen();
      }
    }
    return true;
  }
  // "检测中断" does not count as final, so waiting with this on an interrupted row would run into the
  // limit of PumpUntil.
  bool Final(int row) const {
    const std::string s = Cell(C::colState, row);
    return s == "连接成功" || s == "连接超时";
  }

  // The order of the members matters. `paths_` is built from `dir_`, and destruction runs
  // backwards: the form goes first, then the net state and the headless backend, then the old
  // paths come back, and the folder is handled last.
  TempDir dir_;
  TPathsScope paths_{dir_.Path()};
  THeadlessBackend ui;
  TNetState net_;  // outlives the form
  std::unique_ptr<TfrmTestSpeed> form;
};

// "0 ms" does not match: a time below one millisecond has to read "<1 ms", and a number has no
// leading zero.
const std::regex kTime("<1 ms|[1-9][0-9]* ms");

// An empty file, a count of zero and a file without the server section must all give the same
// empty dialog. The third text also replaces the caption.
TEST_F(TestSpeed, LayoutAndAnEmptyListThatTestsNothing) {
  for (const char* ini : {"", "[MoneyServer]\r\nCount=0\r\n", "[LabelCaption]\r\nfrmTestSpeed=速度\r\n"}) {
    SCOPED_TRACE(ini);
    OpenIni(ini);
    EXPECT_EQ(form->Name(), "frmTestSpeed");
    EXPECT_EQ(form->Caption(), std::string(ini).find("速度") != std::string::npos ? "速度" : "测速");
    EXPECT_EQ(form->Width(), 473);
    EXPECT_EQ(form->Height(), 279);
    EXPECT_EQ(form->PanStatu.Height(), 35);
    EXPECT_EQ(form->SGrid.RowCount(), 1);  // the title row only
    EXPECT_EQ(form->SGrid.FixedRows(), 1);
    const std::vector<std::pair<std::string, int>> columns = {
        {"序号", 30},     {"交易服名称", 100}, {"交易服IP", 85}, {"端口", 40},
        {"尝试次数", 60}, {"响应时间", 60},    {"状态", 75}};
    ASSERT_EQ(form->SGrid.ColCount(), 7);
    for (int c = 0; c < 7; ++c) {
      EXPECT_EQ(Cell(c, 0), columns[c].first);
      EXPECT_EQ(form->SGrid.ColWidth(c), columns[c].second);
    }
    // 测试, 中断, 返回 right-aligned in that order; only 测试 enabled.
    const TButton* buttons[] = {&form->btnStart, &form->btnStop, &form->btnExit};
    const char* captions[] = {"测  试", "中  断", "返  回"};
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(buttons[i]->Caption(), captions[i]);
      EXPECT_EQ(buttons[i]->Width(), 75);
      EXPECT_EQ(buttons[i]->Height(), 25);
      if (i > 0) {
        // Strictly greater, so neighbouring buttons neither overlap nor touch.
        EXPECT_GT(buttons[i]->Left(), buttons[i - 1]->BoundsRect().Right);
      }
    }
    EXPECT_GT(form->btnExit.BoundsRect().Right, form->PanStatu.ClientWidth() - 20);
    EXPECT_TRUE(form->btnStart.Default());
    EXPECT_FALSE(form->btnStop.Enabled());

    // With no host to probe the click must leave the dialog idle, with 测试 still enabled for
    // another try.
    ui.Click(form->btnStart);
    EXPECT_TRUE(form->btnStart.Enabled());
    EXPECT_FALSE(form->Checker()->IsRunning());
    EXPECT_EQ(form->Checker()->HostCount(), 0);
  }
}

TEST_F(TestSpeed, RowsShowAttemptsTimesAndStatesOfARealRun) {
  // Port 0 leaves the choice of a free port to the system, and the actual number is read back with
  // Port(). Rows 1 and 4 share this listener.
  TTcpListener listening(0, 16);
  const std::string open = std::to_string(listening.Port());
  const std::string refused = std::to_string(nettest::FreeLoopbackPort());
  Open({{"主站", "127.0.0.1", open},
        {"无地址", "", "8002"},
        {"拒绝", "127.0.0.1", refused},
        {"备用", "127.0.0.1", open}});
  ASSERT_EQ(form->SGrid.RowCount(), 5);
  EXPECT_EQ(std::vector<std::string>({Cell(0, 3), Cell(1, 3), Cell(2, 3), Cell(3, 3)}),
            std::vector<std::string>({"3", "拒绝", "127.0.0.1", refused}));

  ui.Click(form->btnStart);
  EXPECT_FALSE(form->btnStart.Enabled());
  EXPECT_TRUE(form->btnStop.Enabled());
  // Rows are the hosts' Ids; the row without an address has none.
  EXPECT_EQ(form->Checker()->HostCount(), 3);
  // Ids are not closed up over the skipped row: of the four rows, the hosts have Ids 1, 3 and 4. A
  // probe's result can so go straight to the row of its Id.
  EXPECT_FALSE(form->Checker()->FindHost(2));

  // The distinct texts of the tries cell in the order they appear. Repeats are dropped, so "1",
  // "1", "2", "3" is kept as 1, 2, 3, and the blank cell before the first message is skipped.
  std::vector<std::string> refusedAttempts;
  ASSERT_TRUE(PumpUntil([&] { return Final(1) && Final(3) && Final(4); },
                        [&] {
                          const std::string t = Cell(C::colTries, 3);
                          if (!t.empty() && (refusedAttempts.empty() || refusedAttempts.back() != t))
                            refusedAttempts.push_back(t);
                        }));
  for (int row : {1, 4}) {
    SCOPED_TRACE(row);
    EXPECT_EQ(Cell(C::colTries, row), "1");
    EXPECT_TRUE(std::regex_match(Cell(C::colElapsed, row), kTime)) << Cell(C::colElapsed, row);
    EXPECT_EQ(Cell(C::colState, row), "连接成功");
  }
  // A refused connect is tried three times before the row gets its final state, and that state is
  // "连接超时" although the server refused at once.
  EXPECT_EQ(refusedAttempts, (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_TRUE(std::regex_match(Cell(C::colElapsed, 3), kTime)) << Cell(C::colElapsed, 3);
  EXPECT_EQ(Cell(C::colState, 3), "连接超时");
  EXPECT_EQ(Result(2), (std::vector<std::string>{"", "", ""}));

  // Every probe ended by itself; the buttons stay as running until 中断.
  EXPECT_FALSE(form->btnStart.Enabled());
  ui.Click(form->btnStop);
  EXPECT_TRUE(form->btnStart.Enabled());
  EXPECT_FALSE(form->btnStop.Enabled());
  // Delivers what the stop posted. UserStopped is cleared by that message and not by the click
  // itself.
  ui.ProcessPosted();
  EXPECT_FALSE(form->UserStopped);
  EXPECT_EQ(Cell(C::colState, 1), "连接成功");  // final results stay
  EXPECT_EQ(Cell(C::colState, 3), "连接超时");

  // Again: the same servers from attempt 1.
  ui.Click(form->btnStart);
  // Row 3 could still show the final text of the first run, which would satisfy Final(3) before a
  // message arrives. Waiting for `firstShown` as well makes sure that the second run has really
  // reported.
  std::string firstShown;
  ASSERT_TRUE(PumpUntil([&] { return !firstShown.empty() && Final(3); },
                        [&] {
                          if (firstShown.empty() && Cell(C::colState, 3) == "正在检测")
                            firstShown = Cell(C::colTries, 3);
                        }));
  EXPECT_EQ(firstShown, "1");
  EXPECT_EQ(Cell(C::colTries, 3), "3");
}

TEST_F(TestSpeed, ConnectTimesAreShownInWholeMilliseconds) {
  // Zero and negative times share "<1 ms", 1 is the first value written as a number, and 2000
  // stays in milliseconds and is not turned into seconds.
  const struct {
    std::int64_t Elapsed;
    const char* Shown;
  } cases[] = {{0, "<1 ms"}, {-1, "<1 ms"}, {1, "1 ms"}, {35, "35 ms"}, {2000, "2000 ms"}};
  for (const auto& c : cases) EXPECT_EQ(TfrmTestSpeed::ElapsedText(c.Elapsed), c.Shown) << c.Elapsed;

  // A connect through a proxy that answers byte by byte takes tens of milliseconds.
  nettest::TScriptedProxyServer proxy(
      {{"\x05\x01\x00"s, "\x05\x00"s},
       {"\x05\x01\x00\x03\x0Bmw.internal\x30\x39"s, "\x05\x00\x00\x01\x00\x00\x00\x00\x00\x00"s}},
      false, true);
  TSocksParam settings;
  settings.UseSocks = true;
  settings.SocksType = 2;
  settings.SocksPort = proxy.Port();
  net_.SetSocksSettings(settings);
  // Address and port must agree with the scripted request above: 0x0B is the length 11 of
  // "mw.internal", and 0x30 0x39 is 0x3039, which is 12345. The name goes to the proxy as text and
  // is not resolved here.
  Open({{"代理后", "mw.internal", "12345"}});
  ui.Click(form->btnStart);
  ASSERT_TRUE(PumpUntil([&] { return Final(1); }));
  EXPECT_EQ(Cell(C::colState, 1), "连接成功");
  const std::string shown = Cell(C::colElapsed, 1);
  std::smatch m;
  // Stricter than kTime, since "<1 ms" must not pass here, and the group captures the number for
  // the two checks below.
  ASSERT_TRUE(std::regex_match(shown, m, std::regex("([0-9]+) ms"))) << shown;
  // A bare loopback connect would be far quicker, so this lower bound shows that the proxy's
  // handshake is part of the measured time.
  EXPECT_GE(std::stoi(m[1]), 20);
  EXPECT_EQ(std::stoi(m[1]), form->Checker()->FindHost(1)->Elapsed);
}

TEST_F(TestSpeed, CellsAreDrawnInTheColoursOfTheirTexts) {
  // The addresses stay empty because nothing is probed. The seven rows are only there to be filled
  // with state texts by hand.
  Open({{"a", "", ""},
        {"b", "", ""},
        {"c", "", ""},
        {"d", "", ""},
        {"e", "", ""},
        {"f", "", ""},
        {"g", "", ""}});
  // The last entry is a text the dialog does not know, which must fall back to the normal window
  // text colour.
  const struct {
    const char* Text;
    TColor Color;
  } texts[] = {{"开始检测", 0x008000},     {"正在检测", 0x804000}, {"连接超时", 0x0000FF},
               {"该主机未测试", 0x0000FF}, {"检测中断", 0x0000FF}, {"连接成功", 0x808040},
               {"未知状态", clWindowText}};
  for (int r = 1; r <= 7; ++r) form->SGrid.SetCell(C::colState, r, texts[r - 1].Text);
  // Row 3 is selected to show that the selection colour wins over the striping: as an odd row it
  // would otherwise be 0xFFFFFF.
  form->SGrid.SetRow(3);
  const TRecordingCanvas canvas = ui.Paint(form->SGrid);

  auto cellOf = [&](int col, int row) { return *form->SGrid.CellRect(col, row); };
  // The fill of a cell and the text written 2 pixels into it.
  auto fillOf = [&](const TRect& r) -> const TCanvasCall* {
    for (const TCanvasCall& c : canvas.Calls())
      if (c.Op == TCanvasOp::FillRect && c.Rect == r) return &c;
    return nullptr;
  };
  // The text is looked up by its position and not by its content, so a wrong string in the right
  // place shows up as a difference and not as a missing call.
  auto textAt = [&](const TRect& r) -> const TCanvasCall* {
    for (const TCanvasCall& c : canvas.Calls())
      if (c.Op == TCanvasOp::Text && c.Points[0] == TPoint{r.Left + 2, r.Top + 2}) return &c;
    return nullptr;
  };
  for (int r = 1; r <= 7; ++r) {
    SCOPED_TRACE(texts[r - 1].Text);
    const TRect cell = cellOf(C::colState, r);
    const TCanvasCall* fill = fillOf(cell);
    ASSERT_NE(fill, nullptr);
    // Row 1 expects 0xFFFFFF, row 2 expects 0xF5F5F5, and the selected row 3 expects 0xFFCAFF.
    const TColor background = r == 3 ? 0xFFCAFF : (r % 2 == 0 ? 0xF5F5F5 : 0xFFFFFF);
    EXPECT_EQ(fill->Brush.Color, background);
    const TCanvasCall* text = textAt(cell);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->Text, texts[r - 1].Text);
    EXPECT_EQ(text->Font.Color, texts[r - 1].Color);
    EXPECT_EQ(TfrmTestSpeed::TextColorOf(texts[r - 1].Text), texts[r - 1].Color);
  }
  // The title row: 0x808040 with white text centred on one line.
  for (int c = 0; c < 7; ++c) {
    const TRect cell = cellOf(c, 0);
    const TCanvasCall* fill = fillOf(cell);
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(fill->Brush.Color, 0x808040u);
    // The checks in the loop run only when a matching call is found. Without this flag a title
    // that was never drawn would pass.
    bool titled = false;
    for (const TCanvasCall& call : canvas.Calls()) {
      if (call.Op == TCanvasOp::TextRect && call.Rect == cell) {
        titled = true;
        EXPECT_EQ(call.Text, Cell(c, 0));
        EXPECT_EQ(call.Font.Color, 0xFFFFFFu);
        EXPECT_EQ(call.Flags, tf::Center | tf::VCenter | tf::SingleLine);
      }
    }
    EXPECT_TRUE(titled) << c;
  }
  // Grid lines in 0x808040 on the right of a cell.
  const TRect first = cellOf(0, 1);
  bool line = false;
  for (const TCanvasCall& c : canvas.Calls())
    line |= c.Op == TCanvasOp::FillRect && c.Rect.Left == first.Right && c.Rect.Top == first.Top &&
            c.Brush.Color == 0x808040u;
  EXPECT_TRUE(line);
}

// One server never answers and one does, so a single stop meets both an unfinished and a finished
// probe.
TEST_F(TestSpeed, StopLeavesTheServersStillBeingProbedInterrupted) {
  THangingServer silent;
  // A connect stays pending only while the accept queue is full. With room left, row 1 would
  // succeed and there would be nothing to interrupt.
  ASSERT_TRUE(silent.Full()) << "the accept queue never filled";
  TTcpListener listening(0, 16);
  // Whether the messages posted before the stop were shown before it or only after.
  for (bool shownBefore : {true, false}) {
    SCOPED_TRACE(shownBefore);
    Open({{"不应答", "127.0.0.1", std::to_string(silent.Port())},
          {"应答", "127.0.0.1", std::to_string(listening.Port())}});
    ui.Click(form->btnStart);
    if (shownBefore) {
      ASSERT_TRUE(PumpUntil([&] { return Cell(C::colState, 1) == "正在检测" && Final(2); }));
    } else {
      ASSERT_TRUE(form->PostQueue() != nullptr);
      const auto limit = std::chrono::steady_clock::now() + 60s;
      // Watches the checker's host directly, because PumpUntil would deliver the messages that
      // have to stay queued in this round. The blank state cell of row 1 checked afterwards
      // confirms that none was shown.
      while (form->Checker()->FindHost(2)->State != 3 && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(2ms);
      EXPECT_EQ(Cell(C::colState, 1), "");
    }
    ui.Click(form->btnStop);
    EXPECT_TRUE(form->btnStart.Enabled());
    EXPECT_FALSE(form->btnStop.Enabled());
    EXPECT_TRUE(form->UserStopped);
    ui.ProcessPosted();  // what the probes posted before the stop, then WM_CHECKSTOPPED
    EXPECT_FALSE(form->UserStopped);
    // In the second round the messages of the probe reach the form after the stop, and they must
    // not leave row 1 at "正在检测".
    EXPECT_EQ(Result(1), (std::vector<std::string>{"---", "---", "检测中断"}));
    // Host 2 had finished before the stop, so its result is kept even when its messages are
    // delivered only afterwards.
    EXPECT_EQ(Cell(C::colState, 2), "连接成功");
    EXPECT_TRUE(std::regex_match(Cell(C::colElapsed, 2), kTime));

    // Closing while a run goes on stops it first.
    ui.Click(form->btnStart);
    EXPECT_TRUE(form->Checker()->IsRunning());
    // Destroys the form while the probe of the silent server is pending. It is done here because
    // Open in the next round would create the new form before dropping this one.
    form.reset();
  }
}

// The bad port sits between two good ones, which shows both how far the start gets and that it
// does not go on.
TEST_F(TestSpeed, APortThatIsNoNumberStopsTheStart) {
  TTcpListener listening(0, 16);
  Open({{"一", "127.0.0.1", std::to_string(listening.Port())},
        {"二", "127.0.0.1", "80a"},
        {"三", "127.0.0.1", "1"}});
  ui.Click(form->btnStart);
  ASSERT_EQ(ui.MessageBoxes().size(), 1u);
  EXPECT_EQ(ui.MessageBoxes()[0].Text, "'80a' 不是有效的整数值");
  EXPECT_EQ(ui.MessageBoxes()[0].Title, "系统提示");
  // Row 1 has a reachable server, yet nothing runs: hosts are collected first and probing begins
  // only after every row was read. Row 3 is never reached.
  EXPECT_EQ(form->Checker()->HostCount(), 1);  // the rows before it were added
  EXPECT_FALSE(form->Checker()->IsRunning());
  EXPECT_TRUE(form->btnStart.Enabled());
  EXPECT_FALSE(form->btnStop.Enabled());
}

}  // namespace
}  // namespace vantrel
