// Printing a grid: the page model (page breaks, title row on every page, header and
// footer texts, texts before and after the grid, placeholders, hidden and field-less
// columns left out, sums, column bands), its painting, and the preview form with the
// print service of the headless backend.

#include "controls/grid_print.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "common/record_set.h"
#include "common/restrict_warning.h"
#include "controls/print_preview.h"
#include "ui/db_grid.h"
#include "ui/form.h"
#include "ui/headless.h"

namespace vantrel {
namespace {

bool Contains(const std::vector<std::string>& texts, const std::string& text) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// The grid under test has four columns: 0 is the serial, 1 is hidden, 2 is the right-aligned
// amount with a sum, and 3 is the field-less space column. The tests address columns by these
// indices, so adding or reordering a column here changes what they check.
class GridPrint : public ::testing::Test {
 protected:
  GridPrint() {
    set.AddFieldDef("CompWaterID", TFieldType::String, 20);
    set.AddFieldDef("Hidden", TFieldType::String, 20);
    set.AddFieldDef("ChangeMoney", TFieldType::String, 20);
    set.CreateDataSet();
    {
      TDisableControlsScope quiet(set);
      for (int r = 0; r < 100; ++r) {
        set.Append();
        // GCC 12: -Wrestrict in libstdc++ (see restrict_warning.h)
        VANTREL_STRING_COPY_BEGIN
        set.SetText(0, "W" + std::to_string(r));
        set.SetText(1, "H" + std::to_string(r));
        VANTREL_STRING_COPY_END
        set.SetText(2, std::to_string(r) + ".5");
        set.Post();
      }
    }
    // The hundred rows are already posted when the source is attached, so the grid first meets the
    // set in its filled state.
    source.SetDataSet(&set);
    grid.SetDataSource(&source);
    Column("CompWaterID", "流水号", 120);
    Column("Hidden", "隐藏列", 100).Visible = false;
    TGridColumn& money = Column("ChangeMoney", "金额", 100);
    money.Alignment = TAlignment::RightJustify;
    money.Footer.ValueType = TFooterValueType::Sum;
    TGridColumn& space = Column("", "", 300);  // the space column
    space.Tag = 98;
    space.Title.Caption = "空白";
    grid.FooterRowCount = 1;
    // Column fields are written directly, so ColumnsChanged() follows once they are all set. Tests
    // that alter a width, colour or font afterwards call it again before laying out.
    grid.ColumnsChanged();

    printer.DBGrid = &grid;
    printer.FitColWidths = true;
    printer.PageHeader.LineType = TPageLineType::SingleLine;
    printer.PageFooter.CenterText = "第 &[Page] 页";
    printer.PageFooter.LineType = TPageLineType::SingleLine;
    // The placeholder stands at the end of this text and in the middle of the one after the grid,
    // so both positions of a substitution are exercised.
    printer.BeforeGridText = {"打印日期：%[Today]"};
    printer.AfterGridText = {"经办：%[Today] 止"};
    printer.SetSubstitution("%[Today]", "2026-12-22 星期二");
  }

  // Returns the grid's own column for further settings. The constructor finishes with each
  // returned reference before it adds the next column.
  TGridColumn& Column(std::string field, std::string title, int width) {
    TGridColumn& c = grid.AddColumn();
    c.FieldName = std::move(field);
    c.Title.Caption = std::move(title);
    c.Width = width;
    return c;
  }

  // Lowest bottom edge among the texts of one part, or -1 if the page has none. Callers check
  // separately that the part is present.
  int Bottom(const TPrintedPage& page, TPrintedPart part) {
    int bottom = -1;
    for (const auto& t : page.Texts)
      if (t.Part == part) bottom = std::max(bottom, t.Rect.Bottom);
    return bottom;
  }
  // Highest top edge of a part. Without such a text it stays at 1 << 30, larger than any page
  // coordinate, so a comparison against it says nothing about presence.
  int Top(const TPrintedPage& page, TPrintedPart part) {
    int top = 1 << 30;
    for (const auto& t : page.Texts)
      if (t.Part == part) top = std::min(top, t.Rect.Top);
    return top;
  }

  // Members are built in this order: the backend before the form that is created on it, and the
  // form before the grid reference that is bound to one of its controls.
  THeadlessBackend ui;
  std::unique_ptr<TForm> form = CreateForm<TForm>("frmPrint");
  TDBGrid& grid = form->Make<TDBGrid>(*form, "DBMoreGrid");
  TRecordSet set;
  TDataSource source;
  TPrintDBGrid printer;
};

TEST_F(GridPrint, HundredRowsBreakIntoPagesEachWithTitlesHeaderAndNumberedFooter) {
  const std::vector<TPrintedPage> pages = printer.LayoutPages();
  ASSERT_EQ(pages.size(), 3u);  // 21-pixel rows on A4 with 48-pixel margins: 44 + 45 + 11
  int nextRow = 0;
  for (const TPrintedPage& page : pages) {
    SCOPED_TRACE(page.Number);
    // Every row once, in order, nothing below the footer line.
    EXPECT_EQ(page.FirstRow, nextRow);
    EXPECT_GT(page.RowCount, 0);
    // Carries the expected first row to the next page: 0, then 44, then 89, and 100 after the
    // last. A skipped or repeated row breaks the match with FirstRow.
    nextRow += page.RowCount;
    std::vector<std::string> cells = page.TextsOf(TPrintedPart::Cell);
    EXPECT_TRUE(Contains(cells, "W" + std::to_string(page.FirstRow)));
    EXPECT_TRUE(Contains(cells, "W" + std::to_string(page.FirstRow + page.RowCount - 1)));
    // The strict comparison keeps a gap for the footer line: with the footer text starting at
    // 1000, the last cell text must end at 997 or higher up.
    EXPECT_LT(Bottom(page, TPrintedPart::Cell), Top(page, TPrintedPart::Footer) - 2);
    // The title row of the visible field columns; neither the hidden nor the space column.
    EXPECT_EQ(page.TextsOf(TPrintedPart::Title), (std::vector<std::string>{"流水号", "金额"}));
    // Columns holds grid indices, not positions on the paper, so the amount stays 2 although it is
    // printed second.
    EXPECT_EQ(page.Columns, (std::vector<int>{0, 2}));
    EXPECT_FALSE(Contains(cells, "H" + std::to_string(page.FirstRow)));
    // &[Page] gives way to the number of the page, counted from 1, while the words around it stay.
    EXPECT_EQ(page.TextsOf(TPrintedPart::Footer),
              (std::vector<std::string>{"第 " + std::to_string(page.Number) + " 页"}));
    EXPECT_TRUE(page.TextsOf(TPrintedPart::Header).empty());  // empty title: only the line
  }
  EXPECT_EQ(nextRow, 100);
  // The sums row after the last row only.
  EXPECT_TRUE(pages[0].TextsOf(TPrintedPart::GridFooter).empty());
  // The expected sum is taken from the grid itself, so print and screen must agree whatever the
  // number format. The single entry also shows that columns without a sum add no text.
  EXPECT_EQ(pages[2].TextsOf(TPrintedPart::GridFooter), (std::vector<std::string>{grid.FooterText(2)}));
}

TEST_F(GridPrint, TextsBeforeAndAfterTheGridWithTheDateFilledIn) {
  const std::vector<TPrintedPage> pages = printer.LayoutPages();
  ASSERT_GE(pages.size(), 2u);
  EXPECT_EQ(pages.front().TextsOf(TPrintedPart::BeforeGrid),
            (std::vector<std::string>{"打印日期：2026-12-22 星期二"}));
  EXPECT_LT(Bottom(pages.front(), TPrintedPart::BeforeGrid), Top(pages.front(), TPrintedPart::Title));
  EXPECT_EQ(pages.back().TextsOf(TPrintedPart::AfterGrid),
            (std::vector<std::string>{"经办：2026-12-22 星期二 止"}));
  EXPECT_GT(Top(pages.back(), TPrintedPart::AfterGrid), Bottom(pages.back(), TPrintedPart::GridFooter));
  for (std::size_t i = 1; i < pages.size(); ++i)
    EXPECT_TRUE(pages[i].TextsOf(TPrintedPart::BeforeGrid).empty());
  // Written as i + 1 < size() because the size is unsigned and subtracting from it could wrap.
  for (std::size_t i = 0; i + 1 < pages.size(); ++i)
    EXPECT_TRUE(pages[i].TextsOf(TPrintedPart::AfterGrid).empty());
}

TEST_F(GridPrint, ColumnWidthsFitThePageOrContinueOnBandsOfPages) {
  grid.Column(0).Width = 500;
  grid.Column(2).Width = 400;
  grid.ColumnsChanged();
  // 794 pixels of A4 width less two margins of 48 leave 698.
  const int printable = printer.PageSize.Width - printer.Margins.Left - printer.Margins.Right;
  // Distance from the leftmost to the rightmost edge of the title text boxes. Padding between two
  // neighbouring cells lies inside this span, so only the outer padding is missing from it.
  auto titleSpan = [](const TPrintedPage& p) {
    int l = 1 << 30, r = -1;
    for (const auto& t : p.Texts)
      if (t.Part == TPrintedPart::Title) l = std::min(l, t.Rect.Left), r = std::max(r, t.Rect.Right);
    return r - l;
  };

  const std::vector<TPrintedPage> fitted = printer.LayoutPages();
  // The 900 pixels of columns are shrunk to 698, so the page count remains that of the rows alone.
  ASSERT_EQ(fitted.size(), 3u);
  EXPECT_EQ(fitted[0].Columns, (std::vector<int>{0, 2}));
  EXPECT_EQ(titleSpan(fitted[0]), printable - 6);  // both cells, less their inner padding

  printer.FitColWidths = false;  // 500 + 400 do not fit 698: a band per column
  const std::vector<TPrintedPage> banded = printer.LayoutPages();
  // Three groups of rows times two bands. The bands of one group follow each other before the next
  // rows begin: rows 0 to 43 fill pages 1 and 2.
  ASSERT_EQ(banded.size(), 6u);
  for (std::size_t i = 0; i < banded.size(); ++i) {
    EXPECT_EQ(banded[i].Columns, (std::vector<int>{i % 2 == 0 ? 0 : 2})) << i;
    // i - i % 2 is the first band of the pair, for example 2 for i = 3, and both bands must start
    // at the same row.
    EXPECT_EQ(banded[i].FirstRow, banded[i - i % 2].FirstRow) << i;
    // Numbering counts sheets, not groups of rows, so it runs from 1 to 6 across the bands.
    EXPECT_EQ(banded[i].TextsOf(TPrintedPart::Footer),
              (std::vector<std::string>{"第 " + std::to_string(i + 1) + " 页"}));
  }
  // The text before the grid belongs to the first sheet only, not to every band of the first rows,
  // and the text after it appears on the last sheet.
  EXPECT_FALSE(banded[0].TextsOf(TPrintedPart::BeforeGrid).empty());
  EXPECT_TRUE(banded[1].TextsOf(TPrintedPart::BeforeGrid).empty());
  EXPECT_FALSE(banded[5].TextsOf(TPrintedPart::AfterGrid).empty());
}

TEST_F(GridPrint, ColoursOnlyWithColorPrint) {
  grid.Column(2).Color = clYellow;
  grid.Column(2).Font.Color = clRed;
  grid.ColumnsChanged();
  // Returns a copy of the first amount cell. If there is none, the default TPrintedText comes
  // back, which also gives both returns the one type that the lambda's deduction needs.
  auto moneyCell = [](const TPrintedPage& p) {
    for (const auto& t : p.Texts)
      if (t.Part == TPrintedPart::Cell && t.Column == 2) return t;
    return TPrintedText{};
  };
  auto hasFill = [](const TPrintedPage& p, TColor c) {
    return std::any_of(p.Fills.begin(), p.Fills.end(), [c](const TPrintedFill& f) { return f.Color == c; });
  };
  // The page is copied because front() refers into a temporary vector that is gone after this
  // statement.
  TPrintedPage mono = printer.LayoutPages().front();
  // The red of the column is dropped for black and its yellow background is left out, since
  // ColorPrint has not been set yet.
  EXPECT_EQ(moneyCell(mono).Font.Color, clBlack);
  EXPECT_TRUE(mono.Fills.empty());
  printer.ColorPrint = true;
  TPrintedPage colour = printer.LayoutPages().front();
  EXPECT_EQ(moneyCell(colour).Font.Color, clRed);
  EXPECT_TRUE(hasFill(colour, clYellow));
}

TEST_F(GridPrint, AnEmptyGridStillPrintsOnePageWithTitlesAndTexts) {
  set.EmptyDataSet();
  const std::vector<TPrintedPage> pages = printer.LayoutPages();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].RowCount, 0);
  EXPECT_EQ(pages[0].TextsOf(TPrintedPart::Title).size(), 2u);
  EXPECT_EQ(pages[0].TextsOf(TPrintedPart::AfterGrid).size(), 1u);
  // Taking the grid away comes last, as every check above needs it. Both layout and preview then
  // report the missing grid by an exception.
  printer.DBGrid = nullptr;
  EXPECT_THROW(printer.LayoutPages(), std::logic_error);
  EXPECT_THROW(printer.Preview(form.get()), std::logic_error);
}

TEST_F(GridPrint, PaintPageDrawsEveryTextOfThePageInItsBox) {
  // The second page is taken as a copy, because the vector it comes from is temporary.
  const TPrintedPage page = printer.LayoutPages()[1];
  TRecordingCanvas canvas;
  printer.PaintPage(canvas, page);
  std::vector<std::string> expected;
  for (const auto& t : page.Texts) expected.push_back(t.Text);
  // Compares order as well as content: the canvas must receive the texts in the sequence of
  // page.Texts.
  EXPECT_EQ(canvas.Texts(), expected);
  const auto boxes = canvas.CallsOf(TCanvasOp::TextRect);
  // Stops the test on a mismatch, since the loop below indexes both lists with one counter.
  ASSERT_EQ(boxes.size(), page.Texts.size());
  for (std::size_t i = 0; i < boxes.size(); ++i) EXPECT_EQ(boxes[i].Rect, page.Texts[i].Rect);
  EXPECT_EQ(canvas.CallsOf(TCanvasOp::Line).size(), page.Lines.size());
}

TEST_F(GridPrint, PreviewPagesWithButtonsAndKeysAndPrintsThroughTheService) {
  printer.Title = "资金明细";
  std::vector<std::string> labels;
  std::vector<std::string> shown;
  // The handler is registered before Preview() because it runs while the preview form is modal. It
  // collects labels and texts that are compared after Preview() has returned.
  ui.OnModal("frmPrintPreview", [&](TForm& f) {
    auto& p = dynamic_cast<TfrmPrintPreview&>(f);
    EXPECT_EQ(p.Caption(), "打印预览");
    labels.push_back(p.lblPage.Caption());
    EXPECT_FALSE(p.btnPrior.Enabled());
    ui.PressKey(p, vk::Next);
    labels.push_back(p.lblPage.Caption());
    // The view shows the current page, scaled down.
    shown = ui.Paint(p.pbPage).Texts();
    ui.Click(p.btnLast);
    labels.push_back(p.lblPage.Caption());
    EXPECT_FALSE(p.btnNext.Enabled());
    ui.PressKey(p, vk::Next);  // stays on the last page
    // Going back from page 3 must give page 2. Had the key press before it wrapped or run past the
    // end, the recorded label would differ.
    ui.PressKey(p, vk::Prior);
    labels.push_back(p.lblPage.Caption());
    ui.Click(p.btnFirst);
    labels.push_back(p.lblPage.Caption());

    ui.Click(p.btnPrint);  // no responder: the print dialog is cancelled
    EXPECT_FALSE(p.Printed());
    // The responder plays the user's answer to the print dialog and confirms only a job that
    // announces three pages.
    ui.PrintResponder = [](const THeadlessBackend::TPrintJob& job) { return job.PageCount == 3; };
    ui.Click(p.btnPrint);
    EXPECT_TRUE(p.Printed());
    ui.Click(p.btnClose);
  });
  printer.Preview(form.get());
  EXPECT_EQ(labels, (std::vector<std::string>{"第 1 页 / 共 3 页", "第 2 页 / 共 3 页", "第 3 页 / 共 3 页",
                                              "第 2 页 / 共 3 页", "第 1 页 / 共 3 页"}));
  EXPECT_TRUE(Contains(shown, "第 2 页"));
  // Laying out again gives the same breaks, so the second page begins with W44.
  EXPECT_TRUE(Contains(shown, "W" + std::to_string(printer.LayoutPages()[1].FirstRow)));

  // The cancelled attempt is recorded as a job too, but without pages; the confirmed one follows
  // it.
  ASSERT_EQ(ui.PrintJobs().size(), 2u);
  EXPECT_FALSE(ui.PrintJobs()[0].Printed);
  EXPECT_TRUE(ui.PrintJobs()[0].Pages.empty());
  const auto& job = ui.PrintJobs()[1];
  EXPECT_TRUE(job.Printed);
  EXPECT_EQ(job.Owner, "frmPrintPreview");
  EXPECT_EQ(job.Title, "资金明细");
  EXPECT_EQ(job.PageSize, (TSize{794, 1123}));
  ASSERT_EQ(job.Pages.size(), 3u);
  EXPECT_TRUE(Contains(job.Pages[1].Texts(), "第 2 页"));
  EXPECT_TRUE(Contains(job.Pages[2].Texts(), "W99"));
}

}  // namespace
}  // namespace vantrel
