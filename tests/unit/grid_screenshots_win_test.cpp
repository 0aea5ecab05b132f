// The result grids of the funds form and the server list, dressed from the sample
// config/Bank.ini and shown through the Win32 backend with a few rows each: every grid
// is photographed to <build>/screenshots/<section>.png and its pixels are checked (the
// title row in the configured header colour, text in the data rows, the footer colour).
// Then, with the real fonts, the widest texts the middleware sends fit their columns, and
// a cell cut by a narrowed column shows its whole text in a tooltip under the mouse.

#include <windows.h>
// (needs the types of windows.h)
#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../e2e/png_writer.h"
#include "common/file_system.h"
#include "controls/format_db_grid.h"
#include "desktop_lock_win.h"
#include "message_pump_win.h"
#include "screen_shot_win.h"
#include "test_support.h"
#include "ui/application.h"
#include "ui/form.h"
#include "ui/std_controls.h"
#include "win32/win32_backend.h"

namespace vantrel {
namespace {

using TRow = std::vector<std::pair<std::string, std::string>>;  // field, value

// One grid to dress and photograph. NodeHead and GridName joined make the section name, as "Money"
// and "DBMoreGrid" make "MoneyDBMoreGrid"; Section also names the picture. Numbered marks the
// server list, whose fields are Col0 to Col3 and which is formatted another way and has no footer.
struct TGridCase {
  const char* Section;
  const char* NodeHead;
  const char* GridName;
  bool Numbered;
  std::vector<TRow> Rows;
};

// The table is built on the first call and shared by reference afterwards, so a reference to a
// case stays valid for the whole run. The tooltip test relies on the first entry being
// MoneyDBMoreGrid.
const std::vector<TGridCase>& Cases() {
  static const std::vector<TGridCase> cases = {
      {"MoneyDBMoreGrid",
       "Money",
       "DBMoreGrid",
       false,
       {{{"TradeDate", "2024-03-15"},
         {"TradeTime", "09:31:05"},
         {"CompWaterID", "M202403150001"},
         {"BankWaterID", "B88120001"},
         {"CustBankAcctNo", "6222020200112233445"},
         {"CustTradeID", "100861"},
         {"CardIDType", "1"},
         {"TradeType", "1"},
         {"ChangeMoney", "50000"},
         {"CommMoney", "0"},
         {"WaterState", "0"},
         {"Memo", "银行发起入金"}},
        {{"TradeDate", "2024-03-15"},
         {"TradeTime", "14:02:47"},
         {"CompWaterID", "M202403150002"},
         {"BankWaterID", "B88120877"},
         {"CustBankAcctNo", "6222020200112233445"},
         {"CustTradeID", "100861"},
         {"CardIDType", "1"},
         {"TradeType", "2"},
         {"ChangeMoney", "12345.67"},
         {"CommMoney", "5"},
         {"WaterState", "0"},
         {"Memo", "市场发起出金"}}}},
      {"MoneyDBInMoreGrid",
       "Money",
       "DBInMoreGrid",
       false,
       {{{"ApplyDate", "2024-03-14"},
         {"ApplyTime", "10:15:00"},
         {"CompWaterID", "A0001"},
         {"CustBankAcctNo", "6228480012345678"},
         {"CustTradeID", "100861"},
         {"TradeType", "1"},
         {"ChangeMoney", "200000"},
         {"RelName", "张三"},
         {"RelBankName", "中国农业银行"},
         {"Memo", "柜台汇款"},
         {"CheckState", "1"}}}},
      {"MoneyDBMoneyGrid",
       "Money",
       "DBMoneyGrid",
       false,
       {{{"QueryDate", "2024-03-15"},
         {"BankID", "02"},
         {"BankName", "中国工商银行"},
         {"CustBankAcctNo", "6222020200112233445"},
         {"CustTradeID", "100861"},
         {"MoneyType", "01"},
         {"LastBalance", "80000"},
         {"InMoney", "50000"},
         {"OutMoney", "12345.67"},
         {"CurBalance", "117654.33"}}}},
      {"MoneyDBCardMoneyGrid",
       "Money",
       "DBCardMoneyGrid",
       false,
       {{{"BankID", "02"},
         {"BankName", "中国工商银行"},
         {"CustBankAcctNo", "6222020200112233445"},
         {"CustTradeID", "100861"},
         {"MoneyType", "01"},
         {"CardBalance", "356789.1"},
         {"UsableBalance", "356000"},
         {"FetchBalance", "350000"},
         {"Memo", "正常"}}}},
      {"MoneyDBRateMoreGrid",
       "Money",
       "DBRateMoreGrid",
       false,
       {{{"TradeDate", "2024-03-13"},
         {"TradeTime", "11:20:00"},
         {"CompWaterID", "R0001"},
         {"CustBankAcctNo", "6222020200112233445"},
         {"TradeType", "1"},
         {"Sign", "14"},
         {"MoneyType", "01"},
         {"ChangeMoney", "7100"},
         {"ExchangeRate", "7.1"},
         {"ExchangeMoney", "1000"},
         {"WaterState", "0"}}}},
      {"MoneyDBMarketGrid",
       "Money",
       "DBMarketGrid",
       false,
       {{{"CustTradeID", "100861"},
         {"CustName", "上海某某贸易有限公司"},
         {"LastBalance", "1000000"},
         {"InMoney", "50000"},
         {"OutMoney", "12345.67"},
         {"FrozenMoney", "20000"},
         {"UsableMoney", "1017654.33"},
         {"FetchMoney", "997654.33"},
         {"CurBalance", "1037654.33"}}}},
      {"SetDBGrid4",
       "Set",
       "DBGrid4",
       true,
       {{{"Col0", "1"}, {"Col1", "主站（电信）"}, {"Col2", "218.80.1.10"}, {"Col3", "8001"}},
        {{"Col0", "0"}, {"Col1", "备用站（联通）"}, {"Col2", "funds.example.cn"}, {"Col3", "8002"}}}},
  };
  return cases;
}

// A dialog that holds nothing but the grid on its panel, under the control name that the
// configuration section expects.
class TGridWindow : public TForm {
 public:
  TGridWindow(const std::string& gridName, int width)
      : TForm("frmGridShot"),
        PanMain(Make<TPanel>(*this, "PanMain")),
        Grid(Make<TDBGrid>(PanMain, gridName)) {
    SetCaption("结果表格");
    SetBorderStyle(TBorderStyle::Dialog);
    SetBounds(20, 20, width, 260);
    // Panel and grid fill the client area, which is 8 pixels narrower than the given width: 900
    // gives a grid of 892 by 230.
    SetClientSize(width - 8, 230);
    PanMain.SetBounds(0, 0, width - 8, 230);
    Grid.SetBounds(0, 0, width - 8, 230);
  }
  // Must stay declared before Grid, which is created on this panel in the initializer list.
  TPanel& PanMain;
  TDBGrid& Grid;
};

using testwin::Rgb;
using testwin::TShot;

// The grid's own drawing of its client area: what the window shows, whatever other
// windows cover it on the display.
TShot Capture(HWND grid) { return testwin::CapturePainted(grid); }

class GridScreenshots : public ::testing::Test {
  testwin::TDesktopLock desktopLock_;  // first: held while the windows live
 protected:
  // Puts the sample configuration where the code under test reads it. The body runs after all
  // members are constructed, so BankIniPath() is evaluated with paths_ already in force. EXPECT is
  // used because the ASSERT macros return from the function, which a constructor does not permit.
  GridScreenshots() {
    const auto sample = ReadWholeFile(std::string(VANTREL_SOURCE_DIR) + "/config/Bank.ini");
    EXPECT_TRUE(sample.has_value());
    if (sample) WriteFileAtomic(BankIniPath(), *sample);
  }
  void Pump() { testwin::PumpFor(backend_, 50); }

  // The order matters: paths_ needs the folder of home_, and installed_ needs backend_.
  // Destruction runs the other way round, so the installation ends before its backend goes.
  TempDir home_;
  TPathsScope paths_{home_.Path(), home_.Path()};
  TWin32Backend backend_;
  TWin32Installation installed_{backend_};
};

TEST_F(GridScreenshots, ResultGridsRenderFromTheSampleConfiguration) {
  const std::string folder = std::string(VANTREL_BUILD_DIR) + "/screenshots";
  CreateDirectoryLevel(folder);
  for (const TGridCase& c : Cases()) {
    SCOPED_TRACE(c.Section);
    auto form = std::make_unique<TGridWindow>(c.GridName, c.Numbered ? 400 : 900);
    form->FinishCreate();
    auto fmt = std::make_unique<TFormatDBGrid>(*form);
    // Set before formatting, as it is the first half of the section name to be looked up.
    fmt->SetNodeHead(c.NodeHead);
    // The server list gets its grid through SetDBGrid and has the space column and footer switched
    // off before it is formatted. The funds grids are passed to FormatDBGrid directly.
    if (c.Numbered) {
      fmt->SetDBGrid(&form->Grid);
      fmt->SpaceColFlag = false;
      fmt->GridParam().SetFooterCountFlag(false);
      fmt->FormatDBGrid(false, true);
    } else {
      fmt->FormatDBGrid(form->Grid, true, true, false);
    }
    ASSERT_TRUE(fmt->ProcessFlag());
    ASSERT_TRUE(fmt->CreateProcessFlag());
    // The data set belongs to the formatter, so this reference must not be used after fmt.reset()
    // below.
    TRecordSet& set = *fmt->ClientDataSet();
    ASSERT_TRUE(set.Active());
    for (const TRow& row : c.Rows) {
      set.Append();
      for (const auto& [field, value] : row) set.FieldByName(field).SetAsString(value);
      set.Post();
    }
    // Appending leaves the set on its last record; going back to the first makes the window show
    // the rows from the top.
    set.First();

    form->ShowForm();
    Pump();
    HWND grid = backend_.WindowOf(form->Grid);
    ASSERT_NE(grid, nullptr);
    // RDW_UPDATENOW paints the form and all its children before the call returns, instead of
    // waiting for a later paint message.
    RedrawWindow(backend_.WindowOf(*form), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Pump();
    // Leaves a short time for messages that arrive late, which the next Pump() then handles before
    // the capture.
    Sleep(100);
    Pump();

    const TShot shot = Capture(grid);
    // Written ahead of the pixel checks, so a failing run still leaves the picture to look at.
    WriteFileAtomic(folder + "/" + c.Section + ".png", e2e::EncodePng(shot.Width, shot.Height, shot.Rgb));

    const int left = 0;
    const int top = 0;
    const int width = shot.Width;
    const int height = shot.Height;
    // Guards the sampling below, which leaves out 20 pixels at the right edge and assumes room for
    // a title and data rows.
    ASSERT_GT(width, 100);
    ASSERT_GT(height, 60);

    // Title row: the configured header colour (or the focused title colour) fills most of it.
    const TGridParam& look = fmt->GridParam();
    const std::uint32_t titleColours[] = {Rgb(look.HeaderStyle().Color), Rgb(look.TitleUpColor()),
                                          Rgb(look.TitleHotColor())};
    int titlePixels = 0;
    // One scan line near the upper edge of the title row is enough, as the colour has to fill most
    // of the row.
    const int titleY = top + 4;
    for (int x = left + 2; x < left + width - 20; ++x) {
      const std::uint32_t p = shot.At(x, titleY);
      for (std::uint32_t t : titleColours) titlePixels += p == t ? 1 : 0;
    }
    // The loop samples width - 22 pixels, so a shot 892 wide gives 870 samples, of which more than
    // 435 must match.
    EXPECT_GT(titlePixels, (width - 22) / 2) << "title row not in the header colour";

    // Data rows: dark text pixels below the title.
    int dark = 0;
    const int dataTop = top + look.HeaderStyle().RowHeight + 2;
    // Covers the height of two data rows but stops at the bottom of the picture, beyond which
    // there is nothing to read.
    for (int y = dataTop; y < dataTop + 2 * look.DataStyle().RowHeight && y < top + height; ++y)
      for (int x = left; x < left + width - 20; ++x) {
        const std::uint32_t p = shot.At(x, y);
        // The lowest byte may go up to 129 and the two others to 99, so a dark blue such as
        // 0x000080 counts as text as well as black does.
        if (((p >> 16) & 0xFF) < 100 && ((p >> 8) & 0xFF) < 100 && (p & 0xFF) < 130) ++dark;
      }
    EXPECT_GT(dark, 200) << "no text in the data rows";

    // The footer row of the funds grids in the footer colour.
    if (!c.Numbered) {
      int footer = 0;
      const std::uint32_t footerColour = Rgb(look.FooterStyle().Color);
      for (int y = top + height / 2; y < top + height; ++y)
        for (int x = left; x < left + width - 20; ++x) footer += shot.At(x, y) == footerColour ? 1 : 0;
      // More than five full pixel rows of the footer colour are required: for a width of 892, over
      // 4460 pixels. Stray matches elsewhere in the lower half do not reach that.
      EXPECT_GT(footer, width * 5) << "no footer row";
    }

    // The formatter was built on the form and works on its grid, so it goes first. Releasing both
    // here rather than at the end of the scope lets Pump() handle the messages left by the closed
    // window before the next case.
    fmt.reset();
    form.reset();
    Pump();
  }
}

// The widest text of each kind of reply field: serials of the market (16 digits) and of the
// bank (17), dates, times, and amounts as large as the 12 characters of an amount input
// make them.
const std::vector<std::pair<std::string, std::string>>& WidestTexts() {
  // Built once by the lambda and then shared; the searches in the tests compare iterators from
  // separate calls, which works only because each call returns the same vector.
  static const std::vector<std::pair<std::string, std::string>> texts = [] {
    std::vector<std::pair<std::string, std::string>> t = {
        {"CompWaterID", "2027010300000001"}, {"BankWaterID", "00220240129000031"},
        {"TradeDate", "2027-01-03"},         {"ApplyDate", "2027-01-03"},
        {"QueryDate", "2027-01-03"},         {"RelDate", "2027-01-03"},
        {"TradeTime", "23:59:59"},           {"ApplyTime", "23:59:59"}};
    for (const char* money :
         {"ChangeMoney", "CommMoney", "LastBalance", "InMoney", "OutMoney", "CurBalance", "CardBalance",
          "UsableBalance", "FetchBalance", "ExchangeMoney", "FrozenMoney", "UsableMoney", "FetchMoney"})
      t.emplace_back(money, "999999999999.00");
    return t;
  }();
  return texts;
}

// A funds grid of the sample configuration, shown with one row of `row`.
struct TShownGrid {
  // Declared before Format so that it is destroyed after it. Returning the struct moves only the
  // pointers; the form keeps its address, and the formatter's tie to it holds.
  std::unique_ptr<TGridWindow> Form;
  std::unique_ptr<TFormatDBGrid> Format;
};

// Formats with the funds settings only, so the numbered server list must not be passed in.
TShownGrid ShowGrid(TWin32Backend& backend, const TGridCase& c, const TRow& row) {
  TShownGrid g;
  g.Form = std::make_unique<TGridWindow>(c.GridName, 900);
  g.Form->FinishCreate();
  g.Format = std::make_unique<TFormatDBGrid>(*g.Form);
  g.Format->SetNodeHead(c.NodeHead);
  g.Format->FormatDBGrid(g.Form->Grid, true, true, false);
  TRecordSet& set = *g.Format->ClientDataSet();
  set.Append();
  for (const auto& [field, value] : row) {
    // One row of widest texts serves all funds grids, though none needs to have all the fields. A
    // field unknown to this grid gives a negative index and is skipped.
    if (set.FieldIndex(field) >= 0) set.FieldByName(field).SetAsString(value);
  }
  set.Post();
  set.First();
  g.Form->ShowForm();
  testwin::PumpFor(backend, 50);
  return g;
}

TEST_F(GridScreenshots, TheWidestTextsTheMiddlewareSendsFitTheSampleColumns) {
  for (const TGridCase& c : Cases()) {
    if (c.Numbered) continue;
    SCOPED_TRACE(c.Section);
    TShownGrid g = ShowGrid(backend_, c, WidestTexts());
    const TDBGrid& grid = g.Form->Grid;
    int checked = 0;
    for (int col = 0; col < grid.ColumnCount(); ++col) {
      const std::string& field = grid.Column(col).FieldName;
      const auto widest = std::find_if(WidestTexts().begin(), WidestTexts().end(),
                                       [&](const auto& t) { return t.first == field; });
      // Columns without a known widest text, such as names and memos, are not measured.
      if (widest == WidestTexts().end()) continue;
      ++checked;
      // The text must be shown exactly as it was stored, otherwise the width check below would
      // measure something else than the intended widest text.
      EXPECT_EQ(grid.CellDisplayText(col, 0), widest->second) << field;
      // Measured in the column's real font, as the cell is painted.
      EXPECT_TRUE(grid.CellTextFits(col, 0))
          << field << " " << widest->second << " in " << grid.Column(col).Width << " pixels, "
          << Application().Backend().TextExtent(grid.Column(col).Font, widest->second).Width << " "
          << grid.Column(col).Font.Name << grid.Column(col).Font.Height;
    }
    // Without this a grid whose field names match nothing would pass with no column measured.
    EXPECT_GT(checked, 0);
    g.Format.reset();
    g.Form.reset();
    Pump();
  }
}

// Carries the wanted owner into the EnumWindows callback and the result back out. Found stays null
// if no window matches.
struct TTooltipSearch {
  HWND Form;
  HWND Found = nullptr;
};

BOOL CALLBACK FindTooltip(HWND wnd, LPARAM lp) {
  auto& search = *reinterpret_cast<TTooltipSearch*>(lp);
  wchar_t cls[64] = {};
  GetClassNameW(wnd, cls, 64);
  // Other programs have tooltip windows too, so the class alone is not enough; the owner must be
  // the form that was asked for.
  if (lstrcmpiW(cls, TOOLTIPS_CLASSW) == 0 && GetWindow(wnd, GW_OWNER) == search.Form) {
    search.Found = wnd;
    // FALSE ends the enumeration at the first match, and TRUE below continues it.
    return FALSE;
  }
  return TRUE;
}

// The tooltip window of a form: the one the backend made for the hints of its controls.
HWND TooltipOf(HWND form) {
  TTooltipSearch search{form};
  EnumWindows(FindTooltip, reinterpret_cast<LPARAM>(&search));
  return search.Found;
}

// The text the tooltip holds for a control's window.
std::wstring TipTextOf(HWND tips, HWND control) {
  wchar_t text[256] = {};
  TTTOOLINFOW info{};
  info.cbSize = sizeof info;
  // The control finds its tool by hwnd and uId together, so both have to match what the backend
  // registered: the parent window, and the control's own handle as the id.
  info.hwnd = GetParent(control);
  info.uId = reinterpret_cast<UINT_PTR>(control);
  info.lpszText = text;
  // 256 is the room in the buffer in characters. The buffer starts zeroed, so a tool without text
  // comes back as an empty string.
  SendMessageW(tips, TTM_GETTEXTW, 256, reinterpret_cast<LPARAM>(&info));
  return text;
}

TEST_F(GridScreenshots, ACutSerialShowsWholeInATooltipUnderTheMouse) {
  const TGridCase& c = Cases().front();
  // Stops the test if the table is reordered, as the column searched for below belongs to this
  // grid.
  ASSERT_STREQ(c.Section, "MoneyDBMoreGrid");
  TShownGrid g = ShowGrid(backend_, c, WidestTexts());
  TDBGrid& grid = g.Form->Grid;
  int serial = -1;
  for (int col = 0; col < grid.ColumnCount(); ++col)
    if (grid.Column(col).FieldName == "BankWaterID") serial = col;
  ASSERT_GE(serial, 0);
  // The serial fits at its configured width, so the cut that follows is the work of the narrowing
  // alone.
  ASSERT_TRUE(grid.CellTextFits(serial, 0));
  // The trader narrows the column: the serial no longer fits and ends in "…".
  grid.SetColumnWidth(serial, 80);
  ASSERT_FALSE(grid.CellTextFits(serial, 0));
  HWND wnd = backend_.WindowOf(grid);
  RedrawWindow(wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  Pump();
  const TShot shot = Capture(wnd);
  WriteFileAtomic(std::string(VANTREL_BUILD_DIR) + "/screenshots/MoneyDBMoreGrid-cut.png",
                  e2e::EncodePng(shot.Width, shot.Height, shot.Rgb));

  // The mouse comes to rest on the cell.
  const std::optional<TRect> cell = grid.CellRect(serial, 0);
  ASSERT_TRUE(cell.has_value());
  // The cell rectangle is in the grid's own units, while window messages and the cursor use device
  // pixels; the centre is converted once for both.
  POINT at =
      backend_.ScaleOf(grid).ToDevice(TPoint{(cell->Left + cell->Right) / 2, (cell->Top + cell->Bottom) / 2});
  // Packed before ClientToScreen overwrites the point, because WM_MOUSEMOVE carries client
  // coordinates and SetCursorPos takes screen ones.
  const LPARAM client = MAKELPARAM(at.x, at.y);
  ClientToScreen(wnd, &at);
  SetCursorPos(at.x, at.y);
  // Posted in addition to moving the cursor, so the grid is sure to get a move at exactly this
  // position when the queue is pumped.
  PostMessageW(wnd, WM_MOUSEMOVE, 0, client);
  Pump();
  EXPECT_EQ(grid.Hint(), "00220240129000031");
  HWND tips = TooltipOf(backend_.WindowOf(*g.Form));
  ASSERT_NE(tips, nullptr);
  EXPECT_EQ(TipTextOf(tips, wnd), L"00220240129000031");
  // A tooltip appears only after a delay, so its visibility is waited for, whereas its text is
  // already set and was checked at once.
  EXPECT_TRUE(testwin::PumpUntil(backend_, [&] { return IsWindowVisible(tips) != FALSE; }))
      << "the tooltip does not show";

  // Away from the cut cell the tip is gone.
  const std::optional<TRect> date = grid.CellRect(0, 0);
  ASSERT_TRUE(date.has_value());
  // Ten pixels inside the left edge of the first column, whose text is not cut.
  POINT away = backend_.ScaleOf(grid).ToDevice(TPoint{date->Left + 10, (date->Top + date->Bottom) / 2});
  PostMessageW(wnd, WM_MOUSEMOVE, 0, MAKELPARAM(away.x, away.y));
  Pump();
  EXPECT_NE(grid.Hint(), "00220240129000031");
  // The tool stays registered but its text is emptied, so nothing is left to show over cells that
  // fit.
  EXPECT_EQ(TipTextOf(tips, wnd), L"");
  g.Format.reset();
  g.Form.reset();
  Pump();
}

}  // namespace
}  // namespace vantrel
