/*
 * Turns a grid into a list of page models and draws such a page on a canvas. LayoutPages first
 * cuts the columns into bands that fit the width, then lets texts, rows and sums flow down sheets,
 * and finally makes one page for each pairing of a grid sheet and a band. Page headers and footers
 * are added in a last pass. Preview and Print each lay out afresh from the current grid and
 * settings, and Print draws through PaintPage.
 */
#include "controls/grid_print.h"

#include <cstdlib>
#include <stdexcept>

#include "controls/grid_export.h"
#include "controls/print_preview.h"
#include "ui/application.h"
#include "ui/db_grid.h"
#include "ui/form.h"

namespace vantrel {
namespace {

constexpr std::string_view PagePlaceholder = "&[Page]";
constexpr int CellPadding = 3;
// Kept in full between the body and a page header or footer, and halved between the grid and the
// texts around it.
constexpr int SectionGap = 8;

void ReplaceAll(std::string& text, std::string_view what, std::string_view with) {
  // An empty search text would match at every position, and the loop would never end.
  if (what.empty()) return;
  // The search resumes behind the inserted text, so a value that contains its own placeholder is
  // not expanded again.
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
}

// A line without any text is enough to reserve the space of a header or footer.
bool HasColontitle(const TPageColontitle& c) {
  return c.LineType != TPageLineType::None || !c.LeftText.empty() || !c.CenterText.empty() ||
         !c.RightText.empty();
}

// Alignments other than Center and RightJustify fall to the left. NoPrefix draws an "&" in the
// data as it is, and EndEllipsis shortens text too wide for its cell.
unsigned FlagsOf(TAlignment a) {
  const unsigned h = a == TAlignment::Center         ? tf::Center
                     : a == TAlignment::RightJustify ? tf::Right
                                                     : tf::Left;
  return h | tf::VCenter | tf::SingleLine | tf::NoPrefix | tf::EndEllipsis;
}

// Font heights may be negative, hence the absolute value: -12 gives a line of 18.
int LineHeight(const TFont& font) { return std::abs(font.Height) + 6; }

// One page's worth of the vertical flow; printed once per band of columns.
struct TSheet {
  std::vector<std::pair<int, int>> Before;  // line index, top
  bool Grid = false;
  int GridTop = 0;
  int FirstRow = 0;
  int RowCount = 0;
  bool Sums = false;
  std::vector<std::pair<int, int>> After;
  // Sums needs no test, because it is only set on a sheet whose Grid is already true.
  bool Empty() const { return Before.empty() && !Grid && After.empty(); }
};

}  // namespace

std::vector<std::string> TPrintedPage::TextsOf(TPrintedPart part) const {
  std::vector<std::string> out;
  for (const TPrintedText& t : Texts)
    if (t.Part == part) out.push_back(t.Text);
  return out;
}

TPrintDBGrid::TPrintDBGrid() {
  TextFont.Name = "宋体";
  TextFont.Height = -12;
  TextFont.Charset = charset::Gb2312;
  TextFont.Color = clBlack;
}

// Names are stored in their full form, so "Today" and "%[Today]" share one entry and the later
// value wins. An empty name is ignored.
void TPrintDBGrid::SetSubstitution(std::string name, std::string value) {
  if (name.empty()) return;
  if (name.rfind("%[", 0) != 0) name = "%[" + name + "]";
  substitutions_[std::move(name)] = std::move(value);
}

// The names are applied one after another in map order, so a value may itself hold a placeholder
// that sorts later: "%[B]" inserted for "%[A]" is still replaced, but not the reverse.
std::string TPrintDBGrid::Substitute(std::string_view text) const {
  std::string out(text);
  for (const auto& [name, value] : substitutions_) ReplaceAll(out, name, value);
  return out;
}

std::vector<TPrintedPage> TPrintDBGrid::LayoutPages() const {
  if (!DBGrid) throw std::logic_error("没有要打印的表格");
  const TDBGrid& grid = *DBGrid;
  const TGridTable table = GridTable(grid, true);
  const int rowTotal = static_cast<int>(table.Rows.size());

  // With the default page and margins the printable area runs from 48 to 746 across, 698 wide, and
  // from 48 to 1075 down. With a text line of 18, a header moves the body's top to 74 and a footer
  // its bottom to 1049.
  const int left = Margins.Left, top = Margins.Top;
  const int right = PageSize.Width - Margins.Right, bottom = PageSize.Height - Margins.Bottom;
  const int printWidth = std::max(1, right - left);
  const int textH = LineHeight(TextFont);
  const bool hasHeader = HasColontitle(PageHeader), hasFooter = HasColontitle(PageFooter);
  const int bodyTop = hasHeader ? top + textH + SectionGap : top;
  const int bodyBottom = hasFooter ? bottom - textH - SectionGap : bottom;

  // Column widths and bands.
  const std::size_t columnCount = table.GridColumns.size();
  std::vector<int> widths(columnCount);
  long long total = 0;
  // At least one pixel per column keeps total above zero, as the scaling below divides by it.
  for (std::size_t c = 0; c < columnCount; ++c) total += widths[c] = std::max(1, table.Widths[c]);
  if (FitColWidths && total > 0) {
    long long done = 0, placed = 0;
    for (std::size_t c = 0; c < columnCount; ++c) {
      done += widths[c];
      // Three columns of 100 on a width of 698 get the edges 232, 465 and 698, so the widths 232,
      // 233 and 233.
      const long long edge = done * printWidth / total;  // cumulative, so the widths add up exactly
      widths[c] = static_cast<int>(edge - placed);
      placed = edge;
    }
  }
  std::vector<std::vector<std::size_t>> bands;
  for (std::size_t c = 0, used = 0; c < columnCount; ++c) {
    // Cut before the test below, so even the widest column fits a band of its own. Unscaled
    // columns of 300, 300 and 300 on 698 make two bands, the first with two columns.
    widths[c] = std::min(widths[c], printWidth);
    if (bands.empty() || used + widths[c] > static_cast<std::size_t>(printWidth)) {
      bands.emplace_back();
      used = 0;
    }
    bands.back().push_back(c);
    used += widths[c];
  }
  // A grid without columns still needs one band, or its sheets would yield no page and lose their
  // texts.
  if (bands.empty()) bands.emplace_back();

  const int titleH = std::max(grid.TitleHeight, LineHeight(grid.TitleFont));
  const int rowH = std::max(grid.RowHeight, LineHeight(grid.Font()));
  const bool hasSums = grid.FooterRowCount > 0;

  // The vertical flow: texts before, title and rows, sums, texts after.
  std::vector<TSheet> sheets;
  TSheet cur;
  int y = bodyTop;
  // Closes the sheet in progress; cur and y must restart together, since y is the next free
  // position on cur.
  auto nextSheet = [&] {
    sheets.push_back(std::move(cur));
    cur = TSheet();
    y = bodyTop;
  };
  for (int i = 0; i < static_cast<int>(BeforeGridText.size()); ++i) {
    // An empty sheet takes the line even when it does not fit, so a very short body gives no blank
    // pages.
    if (y + textH > bodyBottom && !cur.Empty()) nextSheet();
    cur.Before.emplace_back(i, y);
    y += textH;
  }
  if (!BeforeGridText.empty()) y += SectionGap / 2;
  int row = 0;
  // Runs at least once, so a grid without rows still prints its title row.
  for (;;) {
    // The title starts only where one row fits beneath it, otherwise on the next sheet.
    if (y + titleH + rowH > bodyBottom && !cur.Empty()) nextSheet();
    cur.Grid = true;
    cur.GridTop = y;
    cur.FirstRow = row;
    y += titleH;
    // The first row of a sheet is placed regardless of space; a row taller than the body would
    // otherwise never be used up. With a body from 74 to 1049 and heights of 20, a sheet holds 47
    // rows, so 100 rows split into 47, 47 and 6.
    while (row < rowTotal && (y + rowH <= bodyBottom || cur.RowCount == 0)) {
      ++cur.RowCount;
      ++row;
      y += rowH;
    }
    // Leaves the last sheet open for the sums and the texts after the grid.
    if (row >= rowTotal) break;
    nextSheet();
  }
  if (hasSums) {
    // Sums that do not fit move to a new sheet under a repeated title, with an empty row range.
    // When the grid has no rows they stay below the title already placed.
    if (y + rowH > bodyBottom && cur.RowCount > 0) {
      nextSheet();
      cur.Grid = true;
      cur.GridTop = y;
      cur.FirstRow = rowTotal;
      y += titleH;
    }
    cur.Sums = true;
    y += rowH;
  }
  if (!AfterGridText.empty()) y += SectionGap / 2;
  for (int i = 0; i < static_cast<int>(AfterGridText.size()); ++i) {
    if (y + textH > bodyBottom) nextSheet();
    cur.After.emplace_back(i, y);
    y += textH;
  }
  sheets.push_back(std::move(cur));

  // Pages: each sheet with the grid once per band of columns.
  auto fontFor = [&](TFont font) {
    if (!ColorPrint) font.Color = clBlack;
    return font;
  };
  TFont textFont = TextFont;
  std::vector<TPrintedPage> pages;
  for (const TSheet& sheet : sheets) {
    // A sheet that holds only texts prints once. All bands of a sheet come before the next sheet,
    // so three grid sheets and two bands give pages 1 to 6.
    const std::size_t bandCount = sheet.Grid ? bands.size() : 1;
    for (std::size_t b = 0; b < bandCount; ++b) {
      TPrintedPage& page = pages.emplace_back();
      page.Number = static_cast<int>(pages.size());
      page.Size = PageSize;
      // Inside these loops top is the text's own position and hides the page margin of the same
      // name.
      if (b == 0)
        for (const auto& [i, top] : sheet.Before)
          page.Texts.push_back({TPrintedPart::BeforeGrid,
                                Substitute(BeforeGridText[i]),
                                {left, top, right, top + textH},
                                tf::Left | tf::VCenter | tf::SingleLine | tf::NoPrefix,
                                textFont});
      if (sheet.Grid) {
        const std::vector<std::size_t>& band = bands[b];
        page.FirstRow = sheet.FirstRow;
        page.RowCount = sheet.RowCount;
        // The column edges, one more than there are columns: cell k lies between xs[k] and xs[k +
        // 1].
        std::vector<int> xs{left};
        for (std::size_t c : band) {
          page.Columns.push_back(table.GridColumns[c]);
          xs.push_back(xs.back() + widths[c]);
        }
        const int gridRight = xs.back();
        int rowTop = sheet.GridTop;
        // Adds one row at rowTop and moves rowTop down, so the calls must follow the order on
        // paper: title, rows, sums.
        auto cellRow = [&](TPrintedPart part, int height, int viewRow) {
          for (std::size_t k = 0; k < band.size(); ++k) {
            // Two numberings meet here: c indexes the table's columns and widths, gridCol the
            // grid's own columns, which differ once a column is hidden.
            const std::size_t c = band[k];
            const int gridCol = table.GridColumns[c];
            const TGridColumn& column = grid.Column(gridCol);
            const TRect cell{xs[k], rowTop, xs[k + 1], rowTop + height};
            std::string text;
            TFont font;
            TAlignment alignment;
            TColor fill;
            if (part == TPrintedPart::Title) {
              text = column.Title.Caption;
              font = grid.TitleFont;
              alignment = column.Title.Alignment;
              fill = grid.FixedColor;
            } else if (part == TPrintedPart::GridFooter) {
              text = grid.FooterText(gridCol);
              font = column.Footer.Font.value_or(grid.FooterFont);
              alignment = column.Footer.Alignment;
              fill = column.Footer.Color.value_or(grid.FooterColor);
            } else {
              text = table.Rows[viewRow][c];
              font = column.Font;
              alignment = column.Alignment;
              fill = column.Color;
            }
            if (ColorPrint && fill != clNone && fill != clDefault) page.Fills.push_back({cell, fill});
            // Empty cells leave no text entry, so a cell is found by its Row and Column, not by
            // its place in Texts.
            if (!text.empty())
              page.Texts.push_back({part, std::move(text), cell.Inflate(-CellPadding, 0), FlagsOf(alignment),
                                    fontFor(font), part == TPrintedPart::Cell ? viewRow : -1, gridCol});
          }
          // The end point of a line is not drawn, so one pixel more closes the corner at the right
          // edge.
          page.Lines.push_back({{left, rowTop}, {gridRight + 1, rowTop}});
          rowTop += height;
        };
        cellRow(TPrintedPart::Title, titleH, -1);
        for (int r = sheet.FirstRow; r < sheet.FirstRow + sheet.RowCount; ++r)
          cellRow(TPrintedPart::Cell, rowH, r);
        if (sheet.Sums) cellRow(TPrintedPart::GridFooter, rowH, -1);
        page.Lines.push_back({{left, rowTop}, {gridRight + 1, rowTop}});
        for (int x : xs) page.Lines.push_back({{x, sheet.GridTop}, {x, rowTop + 1}});
      }
      // Only the last band carries the texts after the grid, so they follow all columns of the
      // final rows.
      if (b + 1 == bandCount)
        for (const auto& [i, top] : sheet.After)
          page.Texts.push_back({TPrintedPart::AfterGrid,
                                Substitute(AfterGridText[i]),
                                {left, top, right, top + textH},
                                tf::Left | tf::VCenter | tf::SingleLine | tf::NoPrefix,
                                textFont});
    }
  }

  // Header and footer, now that the page numbers are known.
  for (TPrintedPage& page : pages) {
    auto colontitle = [&](const TPageColontitle& c, TPrintedPart part, int textTop, int lineY) {
      const std::string number = std::to_string(page.Number);
      const std::pair<const std::string*, unsigned> items[] = {
          {&c.LeftText, tf::Left}, {&c.CenterText, tf::Center}, {&c.RightText, tf::Right}};
      // The three texts share the full printable width and differ only in alignment.
      for (const auto& [text, align] : items) {
        if (text->empty()) continue;
        std::string shown = Substitute(*text);
        // Done after Substitute, so a substituted value may bring in the page number too.
        ReplaceAll(shown, PagePlaceholder, number);
        page.Texts.push_back({part,
                              std::move(shown),
                              {left, textTop, right, textTop + textH},
                              align | tf::VCenter | tf::SingleLine | tf::NoPrefix,
                              textFont});
      }
      if (c.LineType == TPageLineType::SingleLine) page.Lines.push_back({{left, lineY}, {right, lineY}});
    };
    // By default the header's line lies at 67, above the body at 74, and the footer's at 1055,
    // below the body's end at 1049.
    if (hasHeader) colontitle(PageHeader, TPrintedPart::Header, top, top + textH + 1);
    if (hasFooter) colontitle(PageFooter, TPrintedPart::Footer, bottom - textH, bottom - textH - 2);
  }
  return pages;
}

// The order matters: background, fills, lines, then texts, since fills share their edges with the
// grid lines and would cover them. The canvas keeps the last brush, pen and font.
void TPrintDBGrid::PaintPage(TCanvas& canvas, const TPrintedPage& page) const {
  canvas.Brush = TBrush{clWhite, TBrushStyle::Solid};
  canvas.FillRect({0, 0, page.Size.Width, page.Size.Height});
  for (const TPrintedFill& f : page.Fills) {
    canvas.Brush = TBrush{f.Color, TBrushStyle::Solid};
    canvas.FillRect(f.Rect);
  }
  for (const TPrintedLine& l : page.Lines) {
    canvas.Pen = TPen{l.Color, 1, TPenStyle::Solid};
    canvas.Line(l.From, l.To);
  }
  // A clear brush keeps the text boxes from painting over the fills.
  canvas.Brush.Style = TBrushStyle::Clear;
  for (const TPrintedText& t : page.Texts) {
    canvas.Font = t.Font;
    canvas.TextRect(t.Rect, t.Text, t.Flags);
  }
}

void TPrintDBGrid::Preview(TForm* owner) {
  // The layout runs before the form is created, so a missing grid throws without a window
  // appearing.
  auto form = CreateForm<TfrmPrintPreview>(*this, LayoutPages());
  if (owner) form->SetPosition(TFormPosition::OwnerFormCenter);
  form->ShowModal();
}

bool TPrintDBGrid::Print(TForm* owner) {
  const std::vector<TPrintedPage> pages = LayoutPages();
  return Application().Services().PrintPages(
      owner, Title, PageSize, static_cast<int>(pages.size()),
      [&](int index, TCanvas& canvas) { PaintPage(canvas, pages.at(index)); });
}

}  // namespace vantrel
