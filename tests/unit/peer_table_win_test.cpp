// The kind-to-peer table against real windows: each kind of control is realised by the
// peer of its row, which owns every window of its control.

#include <windows.h>
// (needs the types of windows.h)
#include <commctrl.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "common/wide_text.h"
#include "desktop_lock_win.h"
#include "message_pump_win.h"
#include "ui/form.h"
#include "ui/page_control.h"
#include "ui/painted_control.h"
#include "ui/rich_edit.h"
#include "ui/std_controls.h"
#include "ui/tool_bar.h"
#include "ui/web_browser.h"
#include "win32/peers/peer_table.h"
#include "win32/win32_backend.h"

namespace vantrel {
namespace {

// One control of every kind.
class TEveryKindForm : public TForm {
 public:
  TEveryKindForm() : TForm("frmEveryKind") {
    SetBounds(40, 40, 560, 420);
    auto& panel = Make<TPanel>(*this, "pnlBox");
    panel.SetBounds(0, 0, 540, 40);
    Make<TLabel>(panel, "lblCaption").SetBounds(8, 12, 60, 14);
    Make<TEdit>(panel, "txtField").SetBounds(80, 8, 120, 21);
    Make<TButton>(*this, "btnGo").SetBounds(8, 48, 75, 25);
    Make<TCheckBox>(*this, "chkOn").SetBounds(90, 48, 80, 17);
    Make<TRadioButton>(*this, "rbOne").SetBounds(180, 48, 80, 17);
    auto& group = Make<TGroupBox>(*this, "grpGroup");
    group.SetBounds(270, 48, 200, 60);
    Make<TComboBox>(group, "cboPick").SetBounds(8, 20, 150, 21);
    auto& pages = Make<TPageControl>(*this, "pcPages");
    pages.SetBounds(8, 120, 260, 100);
    Make<TTabSheet>(pages, "tsFirst").SetCaption("一");
    Make<TDatePicker>(*this, "dtpDay").SetBounds(280, 120, 120, 21);
    Make<TSpinEdit>(*this, "seCount").SetBounds(280, 150, 80, 21);
    Make<TRichEdit>(*this, "reText").SetBounds(8, 230, 260, 60);
    Make<TIpAddressBox>(*this, "ipHost").SetBounds(280, 180, 130, 21);
    auto& bar = Make<TToolBar>(*this, "tbTools");
    bar.SetBounds(8, 300, 200, 26);
    Make<TToolButton>(bar, "tbnSave");
    Make<TWebBrowser>(*this, "wbPage").SetBounds(280, 230, 200, 60);
    Make<TPaintedControl>(*this, "pbDrawn").SetBounds(280, 300, 100, 30);
  }
};

void Collect(TControl& control, std::vector<TControl*>& all) {
  all.push_back(&control);
  for (TControl* child : control.Controls()) Collect(*child, all);
}

TEST(Win32PeerTableTest, EveryKindIsRealisedByThePeerOfItsRowOwningItsWindow) {
  testwin::TDesktopLock desktopLock;
  TWin32Backend backend;
  TWin32Installation installed(backend);
  auto form = CreateForm<TEveryKindForm>();
  form->ShowForm();
  testwin::Pump(backend);

  std::vector<TControl*> all;
  Collect(*form, all);
  std::set<TControlKind> kinds;
  for (TControl* control : all) kinds.insert(control->Kind());
  // The kinds run from Form to Painted; the form holds each of them.
  for (int k = 0; k <= static_cast<int>(TControlKind::Painted); ++k) {
    EXPECT_TRUE(kinds.count(static_cast<TControlKind>(k))) << "no control of kind " << k;
    const TPeerRow row = PeerRowOf(static_cast<TControlKind>(k));
    EXPECT_NE(row.Make == nullptr, (row.Traits & ptDrawnByParent) == 0) << "kind " << k;
  }

  for (TControl* control : all) {
    SCOPED_TRACE(control->Name());
    TNativePeer* peer = backend.PeerOf(*control);
    if (PeerTraitsOf(*control) & ptDrawnByParent) {
      EXPECT_EQ(peer, nullptr);
      EXPECT_EQ(backend.WindowOf(*control), nullptr);
      continue;
    }
    ASSERT_NE(peer, nullptr);
    EXPECT_EQ(&peer->Control(), control);
    ASSERT_NE(peer->Wnd(), nullptr);
    EXPECT_EQ(peer->Wnd(), backend.WindowOf(*control));
    EXPECT_EQ(backend.ControlOf(peer->Wnd()), control);
    EXPECT_EQ(WindowNameOf(peer->Wnd()), WidenUtf8(control->Name()));
  }
  // The tool button is an item of its bar.
  auto* bar = form->Find<TToolBar>("tbTools");
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(SendMessageW(backend.WindowOf(*bar), TB_BUTTONCOUNT, 0, 0), 1);
}

// A look fixed at creation makes the windows again: the new peer owns a new side button,
// the old peer's windows are gone with it, and the model's state survives.
TEST(Win32PeerTableTest, AControlMadeAgainKeepsItsSideWindowInItsNewPeer) {
  testwin::TDesktopLock desktopLock;
  TWin32Backend backend;
  TWin32Installation installed(backend);
  auto form = CreateForm<TEveryKindForm>();
  auto& edit = *form->Find<TEdit>("txtField");
  edit.SetButtonVisible(true);
  edit.SetText("6222");
  form->ShowForm();
  testwin::Pump(backend);
  HWND before = backend.WindowOf(edit);
  HWND buttonBefore = FindWindowExW(before, nullptr, L"Button", nullptr);
  ASSERT_NE(buttonBefore, nullptr);

  edit.SetAlignment(TAlignment::RightJustify);
  testwin::Pump(backend);

  HWND after = backend.WindowOf(edit);
  ASSERT_NE(after, nullptr);
  EXPECT_NE(after, before);
  EXPECT_FALSE(IsWindow(before));
  EXPECT_FALSE(IsWindow(buttonBefore));
  EXPECT_TRUE(GetWindowLongW(after, GWL_STYLE) & ES_RIGHT);
  HWND button = FindWindowExW(after, nullptr, L"Button", nullptr);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(WindowNameOf(button), L"txtFieldButton");
  EXPECT_EQ(backend.ControlOf(button), &edit);
  wchar_t text[32] = {};
  GetWindowTextW(after, text, 32);
  EXPECT_STREQ(text, L"6222");
  EXPECT_EQ(&backend.PeerOf(edit)->Control(), &edit);
}

}  // namespace
}  // namespace vantrel
