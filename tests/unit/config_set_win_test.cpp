// The server list, its entry editor and the speed test as real windows under the Win32
// backend: each realises with its controls, the speed test runs against loopback
// servers through the real message queue, and every dialog is photographed to
// <build>/screenshots/ and its pixels checked.

#include <windows.h>
// (needs the types of windows.h)
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../e2e/png_writer.h"
#include "common/file_system.h"
#include "common/ini_file.h"
#include "common/paths.h"
#include "common/text.h"
#include "controls/grid_param.h"
#include "desktop_lock_win.h"
#include "forms/config_set.h"
#include "forms/server_set.h"
#include "forms/test_speed.h"
#include "message_pump_win.h"
#include "net/socket_connection.h"
#include "net/socks_param.h"
#include "net_test_support.h"
#include "screen_shot_win.h"
#include "test_support.h"
#include "win32/win32_backend.h"

namespace vantrel {
namespace {

using testwin::Rgb;
using testwin::TShot;

TShot Capture(HWND window) { return testwin::CaptureScreen(window); }

// A failed read leaves the zeroed buffer untouched and gives an empty string, so a missing window
// shows up as a failed comparison. Text beyond 255 characters is cut.
std::wstring TextOf(HWND wnd) {
  wchar_t buf[256] = {};
  GetWindowTextW(wnd, buf, 256);
  return buf;
}

class ServerDialogsWin : public ::testing::Test {
  testwin::TDesktopLock desktopLock_;  // first: held while the windows live
 protected:
  ServerDialogsWin() {
    // Members are built before this body runs, so paths_ is already in force when BankIniPath() is
    // asked for. A constructor cannot use ASSERT, hence the EXPECT and the separate test of
    // sample.
    const auto sample = ReadWholeFile(std::string(VANTREL_SOURCE_DIR) + "/config/Bank.ini");
    EXPECT_TRUE(sample.has_value());
    if (sample) WriteFileAtomic(BankIniPath(), *sample);
    folder_ = std::string(VANTREL_BUILD_DIR) + "/screenshots";
    CreateDirectoryLevel(folder_);
  }

  // Replaces the whole list; each entry holds name, address and port in that order. The old count
  // must be read and its sections erased before the new count is written, or a shorter list would
  // leave sections behind: going from three servers to two erases MoneyServer1 to 3, then writes 1
  // and 2.
  void WriteServers(const std::vector<std::vector<std::string>>& servers) {
    TIniFile ini(BankIniPath());
    const int old = ini.ReadInteger("MoneyServer", "Count", 0);
    for (int i = 1; i <= old; ++i) ini.EraseSection("MoneyServer" + std::to_string(i));
    ini.WriteInteger("MoneyServer", "Count", static_cast<int>(servers.size()));
    for (std::size_t i = 0; i < servers.size(); ++i) {
      const std::string s = "MoneyServer" + std::to_string(i + 1);
      ini.WriteString(s, "ServerName", servers[i][0]);
      ini.WriteString(s, "ServerIP", servers[i][1]);
      ini.WriteString(s, "Port", servers[i][2]);
    }
  }
  bool PumpUntil(const std::function<bool()>& condition) { return testwin::PumpUntil(backend_, condition); }
  // Shown, drawn, photographed to <name>.png.
  TShot Photograph(TForm& form, const std::string& name) {
    HWND wnd = backend_.WindowOf(form);
    EXPECT_NE(wnd, nullptr);
    // The picture is taken from the screen, so the window has to be in front and painted first.
    // RDW_UPDATENOW paints before the call returns, and the short pump lets queued messages run.
    SetForegroundWindow(wnd);
    RedrawWindow(wnd, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    testwin::PumpFor(backend_, 100);
    const TShot shot = Capture(wnd);
    WriteFileAtomic(folder_ + "/" + name + ".png", e2e::EncodePng(shot.Width, shot.Height, shot.Rgb));
    return shot;
  }

  TempDir home_;
  TPathsScope paths_{home_.Path(), home_.Path()};
  TNetState net_;
  std::string folder_;
  TWin32Backend backend_;
  // Declared after backend_, which it refers to, so that it is undone first; in the same way
  // paths_ follows the home_ it reads.
  TWin32Installation installed_{backend_};
};

TEST_F(ServerDialogsWin, TheServerListAndItsEditorRealise) {
  WriteServers({{"主站（电信）", "218.80.1.10", "8001"}, {"备用站（联通）", "funds.example.cn", "8002"}});
  auto list = TfrmNoneForm::Create<TfrmConfigSet>(0, true, net_);
  list->SectionPrefix = "MoneyServer";
  list->ShowForm();
  ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(backend_.WindowOf(*list)) != FALSE; }));
  EXPECT_EQ(TextOf(backend_.WindowOf(*list)), L"系统配置");
  ASSERT_NE(list->DataSet(), nullptr);
  EXPECT_EQ(list->DataSet()->RecordCount(), 2);
  for (const TButton* b :
       {&list->btnAdd, &list->btnModi, &list->btnDel, &list->btnCheck, &list->btnOk, &list->btnExit})
    EXPECT_NE(backend_.WindowOf(*b), nullptr) << b->Name();
  EXPECT_EQ(TextOf(backend_.WindowOf(list->btnCheck)), L"测 速");
  const TShot shot = Photograph(*list, "frmConfigSet");
  // The grid's title row in the colour it was given (or the focused title colour).
  const TGridParam& look = list->Formatter()->GridParam();
  int title = 0;
  for (TColor c : {list->DBGrid4.FixedColor, look.TitleUpColor(), look.TitleHotColor()})
    title += shot.Count(Rgb(DefaultColorToRgb(c)));
  EXPECT_GT(title, 200);

  auto editor = TfrmNoneForm::Create<TfrmConfig>(0, true);
  editor->Initialize(*list->DataSet(), false);
  editor->txtServerName.SetText("三号站");
  editor->txtServerIP.SetText("10.0.0.3");
  editor->txtPort.SetText("8003");
  editor->ShowForm();
  ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(backend_.WindowOf(*editor)) != FALSE; }));
  EXPECT_EQ(TextOf(backend_.WindowOf(*editor)), L"系统设置");
  EXPECT_EQ(TextOf(backend_.WindowOf(editor->txtServerIP)), L"10.0.0.3");
  EXPECT_EQ(TextOf(backend_.WindowOf(editor->chkNext)), L"添加下一个");
  const TShot editorShot = Photograph(*editor, "frmConfig");
  int red = 0;  // the red hint "IP地址或域名"
  for (int y = 0; y < editorShot.Height; ++y)
    for (int x = 0; x < editorShot.Width; ++x) {
      const std::uint32_t p = editorShot.At(x, y);
      // Takes the pixel as 0xRRGGBB and wants strong red with little green and blue: 0xFF0000
      // counts, while white or a paler edge pixel such as 0xFF8080 (green 128) does not.
      red += ((p >> 16) & 0xFF) > 180 && ((p >> 8) & 0xFF) < 90 && (p & 0xFF) < 90 ? 1 : 0;
    }
  EXPECT_GT(red, 10);

  // 应用 through the real button: the entry goes into the list.
  SendMessageW(backend_.WindowOf(editor->btnOk), BM_CLICK, 0, 0);
  testwin::PumpFor(backend_, 50);
  // Two servers were written and the editor adds one. It was initialised with this very data set,
  // which is also why it is released before the list below.
  EXPECT_EQ(list->DataSet()->RecordCount(), 3);
  editor.reset();
  list->Close();
  list.reset();
  testwin::PumpFor(backend_, 50);
}

TEST_F(ServerDialogsWin, TheSpeedTestRunsThroughTheMessageQueue) {
  // Port 0 lets the system pick a free port, read back below. The test accepts nothing itself: the
  // system completes the handshake for a listening socket, which is enough for a connect to
  // succeed.
  TTcpListener listening(0, 16);
  const std::string refused = std::to_string(nettest::FreeLoopbackPort());
  WriteServers({{"本机", "127.0.0.1", std::to_string(listening.Port())}, {"拒绝", "127.0.0.1", refused}});
  auto speed = TfrmNoneForm::Create<TfrmTestSpeed>(0, true, net_);
  speed->LoadServers("MoneyServer");
  speed->ShowForm();
  ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(backend_.WindowOf(*speed)) != FALSE; }));
  EXPECT_EQ(TextOf(backend_.WindowOf(*speed)), L"测速");
  ASSERT_NE(backend_.WindowOf(speed->SGrid), nullptr);

  SendMessageW(backend_.WindowOf(speed->btnStart), BM_CLICK, 0, 0);
  // Cells are addressed by column, then row, with the titles in row 0, so these are the results of
  // the first and the second server.
  ASSERT_TRUE(testwin::PumpUntil(
      backend_,
      [&] { return speed->SGrid.Cell(6, 1) == "连接成功" && speed->SGrid.Cell(6, 2) == "连接超时"; },
      20'000));
  EXPECT_EQ(speed->SGrid.Cell(4, 2), "3");
  // Results in both rows do not end the run: Start stays disabled until Stop is pressed.
  EXPECT_FALSE(IsWindowEnabled(backend_.WindowOf(speed->btnStart)));
  const TShot shot = Photograph(*speed, "frmTestSpeed");
  // Colours are written blue, green, red from the high byte down: 0x0000FF is red, and 0x808040 is
  // blue 128, green 128, red 64.
  EXPECT_GT(shot.Count(Rgb(0x808040)), 500);  // title row and grid lines
  EXPECT_GT(shot.Count(Rgb(0x0000FF)), 10);   // "连接超时" in red

  SendMessageW(backend_.WindowOf(speed->btnStop), BM_CLICK, 0, 0);
  // Winding down may take further messages after the click, so the test pumps until Start is
  // enabled again.
  ASSERT_TRUE(PumpUntil([&] { return IsWindowEnabled(backend_.WindowOf(speed->btnStart)) != FALSE; }));
  EXPECT_FALSE(IsWindowEnabled(backend_.WindowOf(speed->btnStop)));
  speed.reset();
  testwin::PumpFor(backend_, 50);
}

}  // namespace
}  // namespace vantrel
