// The money panel as a real window: a custom window of the painted class carrying the
// panel's name, laid out as the funds form has it (14 columns, place values up to the
// hundreds of billions), photographed to <build>/screenshots/money_panel.png and
// money_panel_chinese.png; the pixels show the digits only in the columns the amount
// fills, the titles in their colours and the double lines in the 3-D colours.

#include <windows.h>
// (needs the types of windows.h)
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "../e2e/png_writer.h"
#include "common/file_system.h"
#include "common/money.h"
#include "controls/money_panel.h"
#include "desktop_lock_win.h"
#include "message_pump_win.h"
#include "screen_shot_win.h"
#include "ui/form.h"
#include "win32/win32_backend.h"

namespace vantrel {
namespace {

using testwin::Rgb;
using testwin::TShot;

class TMoneyWindow : public TForm {
 public:
  TMoneyWindow() : TForm("frmMoneyShot"), QxMoneyPanel(Make<TQxMoneyPanel>(*this, "QxMoneyPanel")) {
    SetCaption("金额显示");
    SetBorderStyle(TBorderStyle::Dialog);
    SetBounds(40, 40, 460, 120);
    TFont font;
    font.Name = "宋体";
    font.Height = -12;
    font.Charset = charset::Gb2312;
    QxMoneyPanel.SetFont(font);
    QxMoneyPanel.SetBounds(10, 10, 422, 60);
    QxMoneyPanel.SetLineNum(14);
    QxMoneyPanel.SetTitleStr(
        {"金额", "千", "百", "十", "亿", "千", "百", "十", "万", "千", "百", "十", "元", "角", "分"});
    QxMoneyPanel.SetTitleColor({"clYellow", "clLime", "clWhite", "clWhite", "clLime", "clLime", "clWhite",
                                "clWhite", "clLime", "clWhite", "clWhite", "clLime", "clWhite", "clWhite",
                                "clWhite"});
  }
  TQxMoneyPanel& QxMoneyPanel;
};

class MoneyPanelWin : public ::testing::Test {
  testwin::TDesktopLock desktopLock_;  // first: held while the windows live
 protected:
  void SetUp() override {
    form = CreateForm<TMoneyWindow>();
    form->ShowForm();
    testwin::PumpFor(backend, 50);
    HDC screen = GetDC(nullptr);
    dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
  }
  void TearDown() override {
    form.reset();
    testwin::Pump(backend);
  }

  int Device(int logical) const { return MulDiv(logical, dpi, 96); }

  // Pixels near `rgb` (smoothed text has few exact ones) in the logical rectangle, its
  // edges kept clear of the grid lines.
  int CountIn(const TShot& shot, const TRect& r, std::uint32_t rgb) const {
    auto close = [](std::uint32_t a, std::uint32_t b) {
      for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 48)
          return false;
      return true;
    };
    int n = 0;
    for (int y = Device(r.Top) + 1; y < Device(r.Bottom) - 1 && y < shot.Height; ++y)
      for (int x = Device(r.Left) + 1; x < Device(r.Right) - 1 && x < shot.Width; ++x)
        n += close(shot.At(x, y), rgb);
    return n;
  }

  TShot Shoot(const std::string& file) {
    HWND wnd = backend.WindowOf(form->QxMoneyPanel);
    RedrawWindow(wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    testwin::PumpFor(backend, 50);
    const TShot shot = testwin::CapturePainted(wnd);
    const std::string folder = std::string(VANTREL_BUILD_DIR) + "/screenshots";
    CreateDirectoryLevel(folder);
    WriteFileAtomic(folder + "/" + file, e2e::EncodePng(shot.Width, shot.Height, shot.Rgb));
    return shot;
  }

  TWin32Backend backend;
  TWin32Installation installed{backend};
  std::unique_ptr<TMoneyWindow> form;
  int dpi = 96;
};

TEST_F(MoneyPanelWin, IsANamedPaintedWindowOfTheFormsSize) {
  HWND wnd = backend.WindowOf(form->QxMoneyPanel);
  ASSERT_NE(wnd, nullptr);
  EXPECT_TRUE(IsWindowVisible(wnd));
  EXPECT_EQ(GetParent(wnd), backend.WindowOf(*form));
  EXPECT_EQ(WindowNameOf(wnd), L"QxMoneyPanel");
  wchar_t cls[64] = {};
  GetClassNameW(wnd, cls, 64);
  EXPECT_STREQ(cls, win32_names::PaintedClass);
  RECT client{};
  GetClientRect(wnd, &client);
  EXPECT_EQ(client.right, Device(422));
  EXPECT_EQ(client.bottom, Device(60));
}

TEST_F(MoneyPanelWin, ShowsTheDigitsInTheirColumnsUnderColouredTitles) {
  TQxMoneyPanel& panel = form->QxMoneyPanel;
  panel.SetMoney(*TCurrency::FromFen(*YuanToFen("1234.5")));
  const TShot shot = Shoot("money_panel.png");
  ASSERT_EQ(shot.Width, Device(422));
  ASSERT_EQ(shot.Height, Device(60));

  const std::uint32_t yellow = Rgb(clYellow);
  const std::vector<std::string> columns = panel.ColumnTexts();
  ASSERT_EQ(columns.size(), 14u);
  for (int i = 0; i < 14; ++i) {
    SCOPED_TRACE(i);
    // Blank columns hold no digit; 1, 2, 3, 4, 5 and 0 fill the last six.
    const int digits = CountIn(shot, panel.DigitRect(i), yellow);
    if (i < 8) {
      EXPECT_EQ(digits, 0);
    } else {
      EXPECT_GT(digits, 3);
    }
    // The upper half: the title of column i in its colour (the first "千", "亿", the "千"
    // after it, "万" and the "十" before "元" in lime).
    const int left = 50 + i * 26 + 3;
    const TRect title{left, 1, left + 24, 29};
    const bool lime = i == 0 || i == 3 || i == 4 || i == 7 || i == 10;
    EXPECT_GT(CountIn(shot, title, Rgb(lime ? clLime : clWhite)), 3);
  }
  // The row caption and the currency label in yellow, left of the grid.
  EXPECT_GT(CountIn(shot, {1, 1, 50, 29}, yellow), 10);
  EXPECT_GT(CountIn(shot, {1, 33, 50, 59}, yellow), 5);
  // The point lies between the units digit (centred, about 7 pixels wide here) and the 角
  // column's line; nothing lies there in the 角 column.
  const TRect units = panel.DigitRect(11);
  EXPECT_GT(CountIn(shot, {units.Left + 15, units.Top, units.Right + 1, units.Bottom}, yellow), 0);
  const TRect tenths = panel.DigitRect(12);
  EXPECT_EQ(CountIn(shot, {tenths.Left + 15, tenths.Top, tenths.Right + 1, tenths.Bottom}, yellow), 0);

  // Double lines left of every column, in the system's 3-D shadow and light colours.
  const std::uint32_t dark = GetSysColor(COLOR_3DDKSHADOW);
  const std::uint32_t light = GetSysColor(COLOR_3DLIGHT);
  auto rgbOf = [](COLORREF c) { return Rgb(static_cast<TColor>(c)); };
  for (int k = 0; k < 14; ++k) {
    const int x = Device(50 + k * 26);
    EXPECT_EQ(shot.At(x, Device(45)), rgbOf(dark)) << k;
    EXPECT_EQ(shot.At(x + Device(1), Device(45)), rgbOf(light)) << k;
  }
  EXPECT_EQ(shot.At(Device(200), Device(29)), rgbOf(dark));
  EXPECT_EQ(shot.At(Device(200), Device(30)), rgbOf(light));
  // The black background everywhere else.
  EXPECT_EQ(shot.At(Device(60), Device(45)), Rgb(clBlack));
}

TEST_F(MoneyPanelWin, ChineseNumeralsFillTheSameColumns) {
  TQxMoneyPanel& panel = form->QxMoneyPanel;
  panel.SetConvertToChinese(true);
  panel.SetMoney(*TCurrency::FromFen(*YuanToFen("-67.89")));
  const TShot shot = Shoot("money_panel_chinese.png");
  for (int i = 0; i < 14; ++i) {
    SCOPED_TRACE(i);
    // The sign's column (9) shows a blank like the others before it.
    const int digits = CountIn(shot, panel.DigitRect(i), Rgb(clYellow));
    if (i < 10) {
      EXPECT_EQ(digits, 0);
    } else {
      EXPECT_GT(digits, 10);
    }
  }
}

}  // namespace
}  // namespace vantrel
