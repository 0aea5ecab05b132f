#pragma once

// Exports of a data grid to files the user keeps: an Excel 97-2003 workbook, an HTML
// page and a tab-separated text file. Each holds the grid's visible columns that show a
// field (not the space column), titles first, then the rows as the grid shows them.

#include <string>
#include <vector>

#include "ui/ui_types.h"

namespace vantrel {

class TDBGrid;

// The visible columns of a grid with their titles, and the rows as the grid shows them
// (display text: pick lists, display formats); all rows of the view, or the current row
// only when allRows is false. Columns without a field (the space column) are left out.
struct TGridTable {
  std::vector<std::string> Titles;
  std::vector<TAlignment> Alignments;
  std::vector<bool> Numeric;  // a numeric field, or a display format for numbers
  std::vector<std::vector<std::string>> Rows;
  std::vector<std::string> DisplayFormats;  // the columns' number formats ("" for none)
  std::vector<int> Widths;                  // the columns' widths on screen, in pixels
  std::vector<int> GridColumns;             // the grid column index of each table column
};

TGridTable GridTable(const TDBGrid& grid, bool allRows);

// Each writes the file atomically (a temporary beside it, then renamed over it) and
// throws FileError with a message for the user on failure. Paths are UTF-8.
void ExportGridToExcelFile(const TDBGrid& grid, bool allRows, const std::string& path);
void ExportGridToHtmlFile(const TDBGrid& grid, bool allRows, const std::string& path);
void ExportGridToTextFile(const TDBGrid& grid, bool allRows, const std::string& path);

// The writers behind them, over a table.
// An .xls file (BIFF8 in a compound file); more rows than the format holds is an error.
std::string ExcelFileOf(const TGridTable& table);
// A UTF-8 page with one table: a header row of <th>, one <tr> per row, text escaped.
std::string HtmlPageOf(const TGridTable& table, const std::string& title = "");
// GBK text, CR LF line ends, cells separated by tabs; tabs and line breaks inside a cell
// become blanks. A character that GBK lacks is an error (FileError), not a "?".
std::string TextFileOf(const TGridTable& table);

void WriteExcelFile(const TGridTable& table, const std::string& path);
void WriteHtmlFile(const TGridTable& table, const std::string& path);
void WriteTextFile(const TGridTable& table, const std::string& path);

}  // namespace vantrel
