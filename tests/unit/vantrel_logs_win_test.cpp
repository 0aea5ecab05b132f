// The funds form's log page as real windows: the native tool bar with its pictures,
// tooltips and check states, and the native rich edit showing what the tool bar's
// commands did to the pane (styles, colours, alignment, bullets, default attributes).

#include <windows.h>
// (needs the types of windows.h)
#include <commctrl.h>
#include <gtest/gtest.h>
#include <richedit.h>

#include <algorithm>
#include <memory>
#include <string>

#include "common/wide_text.h"
#include "desktop_lock_win.h"
#include "forms/library_state.h"
#include "forms/vantrel_form.h"
#include "message_pump_win.h"
#include "test_support.h"
#include "win32/win32_backend.h"

namespace vantrel {
namespace {

class VantrelLogsWin : public ::testing::Test {
  testwin::TDesktopLock desktopLock_;  // first: held while the windows live
 protected:
  void SetUp() override {
    form = TfrmNoneForm::Create<TfrmVantrel>(0, true, state);
    // The start-up (settings, requests, the day's log) is not what is looked at here.
    form->OnShow = nullptr;
    form->ShowForm();
    form->PageControl.SetActivePage(&form->TabSheet6);
    form->RichLogs.SetLines({"日志第一行", "日志第二行"});
    form->SendText(WM_TRANSFER_LOG, "连接失败", 1);
    Pump();
    bar = backend.WindowOf(form->ToolbarLogs);
    rich = backend.WindowOf(form->RichLogs);
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(rich, nullptr);
  }
  void TearDown() override { form.reset(); }

  void Pump() { testwin::Pump(backend); }

  // A click of the mouse on the tool button with command `id`, as the user gives it.
  void ClickTool(int id) {
    RECT r{};
    ASSERT_TRUE(SendMessageW(bar, TB_GETRECT, id, reinterpret_cast<LPARAM>(&r)));
    const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    PostMessageW(bar, WM_MOUSEMOVE, 0, at);
    PostMessageW(bar, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(bar, WM_LBUTTONUP, 0, at);
    Pump();
  }
  int IdOf(const TToolButton& button) const {
    const auto& all = form->ToolbarLogs.Controls();
    return static_cast<int>(std::find(all.begin(), all.end(), &button) - all.begin()) + 1;
  }
  bool Checked(const TToolButton& button) const {
    return SendMessageW(bar, TB_ISBUTTONCHECKED, IdOf(button), 0) != 0;
  }

  // The native selection's character format, and its paragraph's.
  CHARFORMAT2W SelectionFormat() const {
    CHARFORMAT2W cf{};
    cf.cbSize = sizeof cf;
    SendMessageW(rich, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
    return cf;
  }
  CHARFORMAT2W DefaultFormat() const {
    CHARFORMAT2W cf{};
    cf.cbSize = sizeof cf;
    SendMessageW(rich, EM_GETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&cf));
    return cf;
  }
  PARAFORMAT2 ParagraphFormat() const {
    PARAFORMAT2 pf{};
    pf.cbSize = sizeof pf;
    SendMessageW(rich, EM_GETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&pf));
    return pf;
  }
  // Selects natively, as a drag of the mouse does; the model hears of it.
  void SelectNative(int start, int length) {
    CHARRANGE range{start, start + length};
    SendMessageW(rich, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
    Pump();
  }

  TempDir home;
  TPathsScope paths{home.Path()};
  TWin32Backend backend;
  TWin32Installation installed{backend};
  TLibraryState state;
  std::unique_ptr<TfrmVantrel> form;
  HWND bar = nullptr;
  HWND rich = nullptr;
};

TEST_F(VantrelLogsWin, TheToolBarShowsTwelveButtonsFourGroovesTheirPicturesAndTooltips) {
  ASSERT_EQ(SendMessageW(bar, TB_BUTTONCOUNT, 0, 0), 16);
  EXPECT_EQ(WindowNameOf(bar), L"ToolbarLogs");
  EXPECT_NE(SendMessageW(bar, TB_GETIMAGELIST, 0, 0), 0);
  HWND tips = reinterpret_cast<HWND>(SendMessageW(bar, TB_GETTOOLTIPS, 0, 0));
  ASSERT_NE(tips, nullptr);
  int tools = 0;
  for (int i = 0; i < 16; ++i) {
    auto& button = static_cast<TToolButton&>(*form->ToolbarLogs.Controls()[static_cast<std::size_t>(i)]);
    SCOPED_TRACE(button.Name());
    TBBUTTON b{};
    ASSERT_TRUE(SendMessageW(bar, TB_GETBUTTON, i, reinterpret_cast<LPARAM>(&b)));
    EXPECT_EQ(b.idCommand, i + 1);
    if (button.Style() == TToolButtonStyle::Divider) {
      EXPECT_TRUE(b.fsStyle & BTNS_SEP);
      continue;
    }
    ++tools;
    EXPECT_EQ(b.iBitmap, button.ImageIndex());
    EXPECT_EQ((b.fsStyle & BTNS_CHECK) != 0, button.Style() == TToolButtonStyle::Check);
    EXPECT_EQ((b.fsStyle & BTNS_GROUP) == BTNS_GROUP, button.Grouped());
    EXPECT_EQ((b.fsState & TBSTATE_CHECKED) != 0, &button == &form->btnLogLeft);
    // What the tooltip asks the bar for when it shows over the button.
    NMTTDISPINFOW info{};
    info.hdr.hwndFrom = tips;
    info.hdr.idFrom = static_cast<UINT_PTR>(b.idCommand);
    info.hdr.code = TTN_GETDISPINFOW;
    SendMessageW(bar, WM_NOTIFY, static_cast<WPARAM>(b.idCommand), reinterpret_cast<LPARAM>(&info));
    const std::wstring shown = info.lpszText != nullptr && info.lpszText != LPSTR_TEXTCALLBACKW
                                   ? std::wstring(info.lpszText)
                                   : std::wstring(info.szText);
    EXPECT_EQ(shown, WidenUtf8(button.Hint()));
  }
  EXPECT_EQ(tools, 12);
  EXPECT_GE(SendMessageW(tips, TTM_GETTOOLCOUNT, 0, 0), 12);
}

TEST_F(VantrelLogsWin, BoldAndCentreOnASelectedLineReachTheNativePane) {
  SelectNative(6, 5);  // 日志第二行
  ASSERT_EQ(form->RichLogs.SelText(), "日志第二行");
  ClickTool(IdOf(form->btnLogB));
  ClickTool(IdOf(form->btnLogMid));
  EXPECT_TRUE(form->btnLogB.Down());
  EXPECT_TRUE(Checked(form->btnLogB));
  EXPECT_TRUE(form->btnLogMid.Down());
  EXPECT_TRUE(Checked(form->btnLogMid));
  EXPECT_FALSE(Checked(form->btnLogLeft));
  const CHARFORMAT2W cf = SelectionFormat();
  EXPECT_TRUE(cf.dwMask & CFM_BOLD);
  EXPECT_TRUE(cf.dwEffects & CFE_BOLD);
  EXPECT_EQ(ParagraphFormat().wAlignment, PFA_CENTER);
  SelectNative(0, 5);  // 日志第一行 keeps its look
  EXPECT_FALSE(SelectionFormat().dwEffects & CFE_BOLD);
  EXPECT_EQ(ParagraphFormat().wAlignment, PFA_LEFT);
  // The level-1 block is red; bullets on the caret's paragraph.
  SelectNative(12, 4);
  EXPECT_EQ(SelectionFormat().crTextColor, RGB(255, 0, 0));
  ClickTool(IdOf(form->btnLogICO));
  EXPECT_TRUE(Checked(form->btnLogICO));
  EXPECT_EQ(ParagraphFormat().wNumbering, PFN_BULLET);
  ClickTool(IdOf(form->btnLogICO));
  EXPECT_FALSE(Checked(form->btnLogICO));
  EXPECT_EQ(ParagraphFormat().wNumbering, 0);
  // The alignment group keeps one down: a second click on the centre leaves it down.
  SelectNative(6, 0);
  ClickTool(IdOf(form->btnLogMid));
  EXPECT_TRUE(Checked(form->btnLogMid));
  EXPECT_EQ(ParagraphFormat().wAlignment, PFA_CENTER);
}

TEST_F(VantrelLogsWin, BoldWithNothingSelectedMakesTheDefaultAttributesBoldNatively) {
  SelectNative(2, 0);
  ClickTool(IdOf(form->btnLogB));
  ASSERT_TRUE(form->RichLogs.DefAttributes().Bold());
  EXPECT_TRUE(DefaultFormat().dwEffects & CFE_BOLD);
  EXPECT_EQ(DefaultFormat().bCharSet, GB2312_CHARSET);
  EXPECT_EQ(DefaultFormat().yHeight, 9 * 20);
  SelectNative(0, 5);  // the day's log follows the default attributes
  EXPECT_TRUE(SelectionFormat().dwEffects & CFE_BOLD);
  SelectNative(12, 4);  // a block keeps its own
  EXPECT_FALSE(SelectionFormat().dwEffects & CFE_BOLD);
  SelectNative(2, 0);
  ClickTool(IdOf(form->btnLogB));
  EXPECT_FALSE(DefaultFormat().dwEffects & CFE_BOLD);
}

}  // namespace
}  // namespace vantrel
