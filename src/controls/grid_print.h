#pragma once

// The print component of a data grid: the visible columns of the grid laid out on pages
// (A4 portrait, logical pixels at 96 DPI) with a page header and footer on every page,
// texts before the grid on the first page and after it behind the last row, the title
// row repeated on every page, and the footer (sums) row after the last row when the grid
// shows one. The layout is a plain page model, so it can be checked without a printer,
// painted on any canvas, shown in the preview and sent to the print service.
//
// Columns that do not fit the page width (without FitColWidths) continue on further
// pages: each band of rows is printed once per band of columns, left to right; a single
// column wider than the page is cut to the page width.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "ui/canvas.h"
#include "ui/font.h"
#include "ui/ui_types.h"

namespace vantrel {

class TDBGrid;
class TForm;

enum class TPageLineType { None, SingleLine };

// A page header or footer: three texts and a line towards the body. "&[Page]" in a text
// is replaced by the page number.
struct TPageColontitle {
  std::string LeftText;
  std::string CenterText;
  std::string RightText;
  TPageLineType LineType = TPageLineType::None;
};

enum class TPrintedPart { Header, Footer, BeforeGrid, Title, Cell, GridFooter, AfterGrid };

struct TPrintedText {
  TPrintedPart Part = TPrintedPart::Cell;
  std::string Text;
  TRect Rect;          // the box the text is laid out in
  unsigned Flags = 0;  // tf:: flags
  TFont Font;
  int Row = -1;     // Cell: the view row of the grid
  int Column = -1;  // Title, Cell, GridFooter: the grid column
};

struct TPrintedFill {
  TRect Rect;
  TColor Color = clWhite;
};

struct TPrintedLine {
  TPoint From;
  TPoint To;  // not drawn, as canvas lines
  TColor Color = clBlack;
};

struct TPrintedPage {
  int Number = 1;  // 1-based
  TSize Size;
  int FirstRow = 0;  // the grid rows on this page: [FirstRow, FirstRow + RowCount)
  int RowCount = 0;
  std::vector<int> Columns;  // the grid columns on this page, left to right
  std::vector<TPrintedFill> Fills;
  std::vector<TPrintedLine> Lines;
  std::vector<TPrintedText> Texts;

  // The texts of one part, in layout order.
  std::vector<std::string> TextsOf(TPrintedPart part) const;
};

class TPrintDBGrid {
 public:
  TPrintDBGrid();

  TDBGrid* DBGrid = nullptr;
  bool ColorPrint = false;    // the grid's cell, title and footer colours; else black on white
  bool FitColWidths = false;  // column widths scaled to fill the printable width
  TPageColontitle PageHeader;
  TPageColontitle PageFooter;
  std::vector<std::string> BeforeGridText;
  std::vector<std::string> AfterGridText;
  // The document's name in the print queue and the preview.
  std::string Title;

  TSize PageSize{794, 1123};      // A4 portrait
  TRect Margins{48, 48, 48, 48};  // widths of the left, top, right and bottom margins
  TFont TextFont;                 // header, footer, texts before and after the grid

  // A placeholder such as "%[Today]" replaced by `value` in the header, footer and the
  // texts before and after the grid. A bare name ("Today") means "%[Today]".
  void SetSubstitution(std::string name, std::string value);
  std::string Substitute(std::string_view text) const;

  // The pages as they print now. Throws std::logic_error without a grid.
  std::vector<TPrintedPage> LayoutPages() const;
  // Draws a page laid out by LayoutPages in page units, from the page's top-left corner.
  void PaintPage(TCanvas& canvas, const TPrintedPage& page) const;

  // Shows the modal preview (frmPrintPreview) from which the user prints; returns once
  // it closed. Throws std::logic_error without a grid; layout errors propagate.
  void Preview(TForm* owner);
  // Sends the pages to the print service at once; false when cancelled or failed.
  bool Print(TForm* owner);

 private:
  std::map<std::string, std::string> substitutions_;
};

}  // namespace vantrel
