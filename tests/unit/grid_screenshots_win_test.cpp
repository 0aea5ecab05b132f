// The result grids of the funds form and the server list, dressed from the sample
// config/Bank.ini and shown through the Win32 backend with a few rows each: every grid
// is photographed to <build>/screenshots/<section>.png and its pixels are checked (the
// title row in the configured header colour, text in the data rows, the footer colour).

#include <windows.h>
// (needs the types of windows.h)
#include <gtest/gtest.h>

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
#include "ui/form.h"
#include "ui/std_controls.h"
#include "win32/win32_backend.h"

namespace vantrel {
namespace {

using TRow = std::vector<std::pair<std::string, std::string>>;  // field, value

// One grid to photograph. Section names the picture file and the trace, NodeHead goes to the
// formatter, and GridName becomes the name of the grid control. In each entry Section is NodeHead
// followed by GridName: "Money" and "DBMoreGrid" give "MoneyDBMoreGrid". A new entry should keep
// to this.
struct TGridCase {
  const char* Section;
  const char* NodeHead;
  const char* GridName;
  // Chooses the server list variant: a window 400 wide instead of 900, the SetDBGrid route through
  // the formatter, the footer switched off and its colour check skipped.
  bool Numbered;
  std::vector<TRow> Rows;
};

// Built on the first call and kept until the program ends, so the references the test loop takes
// into it stay valid.
const std::vector<TGridCase>& Cases() {
  // The money figures agree with each other, which makes a picture easy to check by eye: 80000 +
  // 50000 - 12345.67 = 117654.33 in the balance grid, and 7100 / 7.1 = 1000 in the exchange grid.
  // Field names must exist in the data set that the formatter builds, because the test sets each
  // one by name.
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

// A form holding one panel, which the grid covers completely, so a capture of the grid shows
// nothing but the grid. The grid takes its name from the case.
class TGridWindow : public TForm {
 public:
  TGridWindow(const std::string& gridName, int width)
      : TForm("frmGridShot"),
        PanMain(Make<TPanel>(*this, "PanMain")),
        Grid(Make<TDBGrid>(PanMain, gridName)) {
    SetCaption("结果表格");
    SetBorderStyle(TBorderStyle::Dialog);
    SetBounds(20, 20, width, 260);
    // The client area is set 8 narrower than the outer width, and panel and grid get the same
    // size: a width of 900 gives a grid of 892 by 230.
    SetClientSize(width - 8, 230);
    PanMain.SetBounds(0, 0, width - 8, 230);
    Grid.SetBounds(0, 0, width - 8, 230);
  }
  // Must stay declared before Grid: members are initialised in declaration order, and Grid is made
  // with PanMain as its argument.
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
  // The members are complete before this body runs, so paths_ already stands when BankIniPath() is
  // asked for the target. EXPECT is used because the ASSERT macros return from the function, which
  // a constructor does not allow.
  GridScreenshots() {
    const auto sample = ReadWholeFile(std::string(VANTREL_SOURCE_DIR) + "/config/Bank.ini");
    EXPECT_TRUE(sample.has_value());
    if (sample) WriteFileAtomic(BankIniPath(), *sample);
  }
  void Pump() { testwin::PumpFor(backend_, 50); }

  TempDir home_;
  // The temporary folder serves as both paths, so home_ has to be constructed before it and
  // destroyed after it.
  TPathsScope paths_{home_.Path(), home_.Path()};
  TWin32Backend backend_;
  // Refers to backend_ and is therefore declared after it; it is destroyed first.
  TWin32Installation installed_{backend_};
};

TEST_F(GridScreenshots, ResultGridsRenderFromTheSampleConfiguration) {
  const std::string folder = std::string(VANTREL_BUILD_DIR) + "/screenshots";
  CreateDirectoryLevel(folder);
  for (const TGridCase& c : Cases()) {
    SCOPED_TRACE(c.Section);
    // Form and formatter live on the heap so that the end of the loop body can release them in a
    // chosen order.
    auto form = std::make_unique<TGridWindow>(c.GridName, c.Numbered ? 400 : 900);
    form->FinishCreate();
    auto fmt = std::make_unique<TFormatDBGrid>(*form);
    fmt->SetNodeHead(c.NodeHead);
    if (c.Numbered) {
      // This route names the grid first and changes its settings before FormatDBGrid runs; the
      // other branch hands over the grid in the call itself.
      fmt->SetDBGrid(&form->Grid);
      fmt->SpaceColFlag = false;
      fmt->GridParam().SetFooterCountFlag(false);
      fmt->FormatDBGrid(false, true);
    } else {
      fmt->FormatDBGrid(form->Grid, true, true, false);
    }
    // These are fatal checks, because the steps below use the data set without testing it again.
    ASSERT_TRUE(fmt->ProcessFlag());
    ASSERT_TRUE(fmt->CreateProcessFlag());
    TRecordSet& set = *fmt->ClientDataSet();
    ASSERT_TRUE(set.Active());
    // Each row is one Append and Post pair, with the field values set as text in between. A row
    // not posted would not be stored as a record.
    for (const TRow& row : c.Rows) {
      set.Append();
      for (const auto& [field, value] : row) set.FieldByName(field).SetAsString(value);
      set.Post();
    }
    // The cursor stands on the last row after the final Post; this brings the view back to the top
    // before the window is shown.
    set.First();

    form->ShowForm();
    Pump();
    HWND grid = backend_.WindowOf(form->Grid);
    ASSERT_NE(grid, nullptr);
    // RDW_UPDATENOW paints before the call returns, and RDW_ALLCHILDREN carries the repaint from
    // the form down to the grid, which is a child window.
    RedrawWindow(backend_.WindowOf(*form), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Pump();
    // The pause between two pumps lets messages that arrive late be handled before the picture is
    // taken.
    Sleep(100);
    Pump();

    const TShot shot = Capture(grid);
    // Written before the pixel checks, so a failing case still leaves its picture to look at.
    WriteFileAtomic(folder + "/" + c.Section + ".png", e2e::EncodePng(shot.Width, shot.Height, shot.Rgb));

    const int left = 0;
    const int top = 0;
    const int width = shot.Width;
    const int height = shot.Height;
    // The fixed offsets and margins below need a picture of some size; a tiny one ends the test
    // here rather than giving meaningless counts.
    ASSERT_GT(width, 100);
    ASSERT_GT(height, 60);

    // Title row: the configured header colour (or the focused title colour) fills most of it.
    const TGridParam& look = fmt->GridParam();
    const std::uint32_t titleColours[] = {Rgb(look.HeaderStyle().Color), Rgb(look.TitleUpColor()),
                                          Rgb(look.TitleHotColor())};
    int titlePixels = 0;
    const int titleY = top + 4;
    // The scan leaves out 2 pixels on the left and 20 on the right. A shot 892 wide gives 870
    // samples, of which more than 435 must match.
    for (int x = left + 2; x < left + width - 20; ++x) {
      const std::uint32_t p = shot.At(x, titleY);
      for (std::uint32_t t : titleColours) titlePixels += p == t ? 1 : 0;
    }
    EXPECT_GT(titlePixels, (width - 22) / 2) << "title row not in the header colour";

    // Data rows: dark text pixels below the title.
    int dark = 0;
    // Starts 2 pixels under the title row and covers the height of two data rows, cut off at the
    // bottom of the picture. Cases with a single row still get the same band.
    const int dataTop = top + look.HeaderStyle().RowHeight + 2;
    for (int y = dataTop; y < dataTop + 2 * look.DataStyle().RowHeight && y < top + height; ++y)
      for (int x = left; x < left + width - 20; ++x) {
        const std::uint32_t p = shot.At(x, y);
        // The lowest byte may reach 129 while the other two must stay under 100, so 0x000080
        // counts as dark as well as black does.
        if (((p >> 16) & 0xFF) < 100 && ((p >> 8) & 0xFF) < 100 && (p & 0xFF) < 130) ++dark;
      }
    EXPECT_GT(dark, 200) << "no text in the data rows";

    // The footer row of the funds grids in the footer colour.
    if (!c.Numbered) {
      // Searches the lower half, wherever the footer ends up there. More than width * 5 matches
      // are needed, the area of five full pixel lines: 4460 for a width of 892.
      int footer = 0;
      const std::uint32_t footerColour = Rgb(look.FooterStyle().Color);
      for (int y = top + height / 2; y < top + height; ++y)
        for (int x = left; x < left + width - 20; ++x) footer += shot.At(x, y) == footerColour ? 1 : 0;
      EXPECT_GT(footer, width * 5) << "no footer row";
    }

    // The formatter was made on the form, so it goes first. The last pump then handles what the
    // closing window left in the queue before the next case opens one.
    fmt.reset();
    form.reset();
    Pump();
  }
}

}  // namespace
}  // namespace vantrel
