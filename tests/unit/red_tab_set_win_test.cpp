// The painted tab strip as a real window: it carries its name, a mouse press on a tab
// selects it without taking the focus from the input, an accelerator typed on a button
// selects its tab, the arrow buttons scroll, and its drawing is photographed to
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
#include "controls/red_tab_set.h"
#include "desktop_lock_win.h"
#include "message_pump_win.h"
#include "screen_shot_win.h"
#include "ui/application.h"
#include "ui/form.h"
#include "ui/std_controls.h"
#include "win32/win32_backend.h"

namespace vantrel {
namespace {

using testwin::Rgb;
using testwin::TShot;

class TStripForm : public TForm {
 public:
  TStripForm()
      : TForm("frmTabStrip"),
        txtMemo(Make<TEdit>(*this, "txtMemo")),
        btnOk(Make<TButton>(*this, "btnOk")),
        RTBIOKind(Make<TRedTabSet>(*this, "RTBIOKind")),
        RTBMany(Make<TRedTabSet>(*this, "RTBMany")) {
    SetCaption("标签条");
    SetBounds(60, 60, 360, 160);
    SetBorderStyle(TBorderStyle::Dialog);
    txtMemo.SetBounds(10, 10, 150, 21);
    txtMemo.SetTabStop(true);
    btnOk.SetBounds(170, 8, 75, 25);
    btnOk.SetTabStop(true);
    RTBIOKind.SetBounds(10, 50, 193, 19);
    RTBIOKind.SetTabs({"全部(&A)", "入金(&I)", "出金(&O)"});
    RTBIOKind.OnClick = [this](TComponent&) { clicks.push_back(RTBIOKind.TabIndex()); };
    RTBMany.SetBounds(10, 80, 185, 19);
    RTBMany.SetTabs({"一月", "二月", "三月", "四月", "五月", "六月", "七月", "八月", "九月", "十月"});
  }
  TEdit& txtMemo;
  TButton& btnOk;
  TRedTabSet& RTBIOKind;
  TRedTabSet& RTBMany;
  std::vector<int> clicks;
};

class RedTabSetWin : public ::testing::Test {
  testwin::TDesktopLock desktopLock_;  // first: held while the windows live
 protected:
  void SetUp() override {
    folder_ = std::string(VANTREL_BUILD_DIR) + "/screenshots";
    CreateDirectoryLevel(folder_);
    form = CreateForm<TStripForm>();
    form->ShowForm();
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(backend.WindowOf(*form)) != FALSE; }));
    SetForegroundWindow(backend.WindowOf(*form));
    SetFocus(backend.WindowOf(form->txtMemo));
    // Painted once, so the strips know their layout.
    ASSERT_TRUE(PumpUntil([&] { return form->RTBIOKind.VisibleTabs() == 3; }));
    form->clicks.clear();
  }
  void TearDown() override {
    form.reset();
    testwin::Pump(backend);
  }

  bool PumpUntil(const std::function<bool()>& condition) { return testwin::PumpUntil(backend, condition); }

  // A left press and release at a logical point of the control.
  void Press(const TControl& control, TPoint at) {
    HWND wnd = backend.WindowOf(control);
    const POINT p = backend.ScaleOf(control).ToDevice(at);
    PostMessageW(wnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    PostMessageW(wnd, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
  }
  TPoint Centre(const TRect& r) { return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}; }

  TShot Photograph(const TRedTabSet& strip, const std::string& name) {
    HWND wnd = backend.WindowOf(strip);
    RedrawWindow(wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    testwin::PumpFor(backend, 50);
    const TShot shot = testwin::CapturePainted(wnd);
    WriteFileAtomic(folder_ + "/" + name + ".png", e2e::EncodePng(shot.Width, shot.Height, shot.Rgb));
    return shot;
  }

  std::string folder_;
  TWin32Backend backend;
  TWin32Installation installed{backend};
  std::unique_ptr<TStripForm> form;
};

TEST_F(RedTabSetWin, APressedTabIsSelectedAndDrawnWithARedCaption) {
  HWND wnd = backend.WindowOf(form->RTBIOKind);
  ASSERT_NE(wnd, nullptr);
  EXPECT_EQ(WindowNameOf(wnd), L"RTBIOKind");
  EXPECT_EQ(form->RTBIOKind.TabIndex(), 0);

  const auto slots = form->RTBIOKind.TabSlots();
  ASSERT_EQ(slots.size(), 3u);
  const int stripHeight = form->RTBIOKind.StripHeight();
  Press(form->RTBIOKind, {slots[2].X + slots[2].Width / 2, stripHeight / 2 + 1});
  ASSERT_TRUE(PumpUntil([&] { return form->RTBIOKind.TabIndex() == 2; }));
  testwin::Pump(backend);
  EXPECT_EQ(form->clicks, (std::vector<int>{2}));  // one OnClick, none for the release
  // The input keeps the focus.
  EXPECT_EQ(GetFocus(), backend.WindowOf(form->txtMemo));

  const TShot shot = Photograph(form->RTBIOKind, "RTBIOKind");
  const TDpiScale scale = backend.ScaleOf(form->RTBIOKind);
  // Reddish caption pixels (smoothed text on the light face) inside a tab, away from
  // its red borders.
  auto redIn = [&](const TRedTabSet::TTabSlot& slot) {
    int n = 0;
    for (int y = scale.ToDevice(2); y < scale.ToDevice(stripHeight - 2); ++y)
      for (int x = scale.ToDevice(slot.X); x < scale.ToDevice(slot.X + slot.Width); ++x) {
        const std::uint32_t p = shot.At(x, y);
        const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        n += r - g > 60 && r - b > 60 ? 1 : 0;
      }
    return n;
  };
  EXPECT_GT(redIn(slots[2]), 10);
  EXPECT_EQ(redIn(slots[0]), 0);
  EXPECT_EQ(redIn(slots[1]), 0);
  // The line the tabs hang from, red along the top edge beyond the last tab.
  const int past = scale.ToDevice(slots[2].X + slots[2].Width + TRedTabSet::EdgeSize + 2);
  EXPECT_EQ(shot.At(past, 0), Rgb(clRed));
  // Beside the tabs the dithered background: white and the button face side by side.
  const int y = scale.ToDevice(5);
  const std::uint32_t a = shot.At(past, y);
  const std::uint32_t b = shot.At(past + 1, y);
  EXPECT_NE(a, b);
  EXPECT_TRUE(a == 0xFFFFFF || b == 0xFFFFFF);
}

TEST_F(RedTabSetWin, AnAcceleratorTypedOnAButtonSelectsItsTab) {
  HWND button = backend.WindowOf(form->btnOk);
  SetFocus(button);
  testwin::Pump(backend);
  PostMessageW(button, WM_CHAR, L'o', 1);
  ASSERT_TRUE(PumpUntil([&] { return form->RTBIOKind.TabIndex() == 2; }));
  PostMessageW(button, WM_CHAR, L'I', 1);
  ASSERT_TRUE(PumpUntil([&] { return form->RTBIOKind.TabIndex() == 1; }));
  EXPECT_EQ(form->clicks, (std::vector<int>{2, 1}));
}

TEST_F(RedTabSetWin, TheArrowsScrollTabsThatDoNotFit) {
  TRedTabSet& strip = form->RTBMany;
  ASSERT_TRUE(PumpUntil([&] { return strip.Arrows().Visible; }));
  EXPECT_LT(strip.VisibleTabs(), 10);
  EXPECT_EQ(strip.TopTab(), 0);
  const TShot before = Photograph(strip, "RTBMany");
  // The arrow buttons are drawn at the right end: the button face there.
  const TDpiScale scale = backend.ScaleOf(strip);
  const TPoint face = {strip.RightArrowRect().Left + 2, strip.RightArrowRect().Bottom - 4};
  EXPECT_EQ(before.At(scale.ToDevice(face.X), scale.ToDevice(face.Y)), Rgb(GetSysColor(COLOR_BTNFACE)));

  Press(strip, Centre(strip.RightArrowRect()));
  ASSERT_TRUE(PumpUntil([&] { return strip.TopTab() == 1; }));
  Press(strip, Centre(strip.RightArrowRect()));
  ASSERT_TRUE(PumpUntil([&] { return strip.TopTab() == 2; }));
  Photograph(strip, "RTBMany-scrolled");
  Press(strip, Centre(strip.LeftArrowRect()));
  ASSERT_TRUE(PumpUntil([&] { return strip.TopTab() == 1; }));
  EXPECT_EQ(strip.TabIndex(), 0);  // scrolling does not select
  // Selecting the last tab brings it into view.
  strip.SetTabIndex(9);
  ASSERT_TRUE(PumpUntil([&] { return strip.TopTab() + strip.VisibleTabs() - 1 == 9; }));
}

}  // namespace
}  // namespace vantrel
