/*
 * Turns a data grid into an Excel, HTML or text file. Control runs in three steps: GridTable
 * copies the visible columns and their displayed cell texts into a plain TGridTable, a builder
 * turns that table into the complete file content in memory, and Write puts it on disk. The
 * builders never touch the grid, so they also work on a table made elsewhere. As content is
 * finished before Write starts, a failed conversion leaves the target file as it was. Failures
 * that callers are meant to show arrive as FileError.
 */
#include "controls/grid_export.h"

#include <stdexcept>

#include "common/errors.h"
#include "common/file_system.h"
#include "common/record_set.h"
#include "common/text.h"
#include "controls/biff8_writer.h"
#include "ui/db_grid.h"

namespace vantrel {
namespace {

bool IsNumericType(TFieldType type) { return type == TFieldType::Integer || type == TFieldType::Float; }

// Escapes in a single pass, so the ampersand of an entity just added is not escaped again. The
// bytes of multi-byte UTF-8 characters match no case and pass through unchanged.
void AppendEscaped(std::string& out, std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out.push_back(c);
    }
  }
}

const char* AlignOf(TAlignment a) {
  switch (a) {
    case TAlignment::Center:
      return "center";
    case TAlignment::RightJustify:
      return "right";
    case TAlignment::LeftJustify:
      break;
  }
  return "left";
}

// Tabs and line breaks would break the line structure: a tab or a line break (CR LF
// counted once) becomes a blank.
std::string FlatCell(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool lastBreak = false;
  for (char c : text) {
    const bool brk = c == '\t' || c == '\r' || c == '\n';
    if (brk) {
      if (!lastBreak) out.push_back(' ');
    } else {
      out.push_back(c);
    }
    // Only a line break sets the flag: "a\r\nb" becomes "a b", while two tabs in a row still give
    // two blanks.
    lastBreak = brk && (c == '\r' || c == '\n');
  }
  return out;
}

void Write(const std::string& path, std::string_view data) {
  // Checked outside the try block, so this message does not get the write-failure prefix added
  // below.
  if (path.empty()) throw FileError("导出失败：没有指定文件名");
  try {
    WriteFileAtomic(path, data);
  } catch (const FileError& e) {
    throw FileError(std::string("导出文件写入失败：") + e.what());
  }
}

}  // namespace

// The column vectors are filled in step, so one index describes the same exported column in each
// of them.
TGridTable GridTable(const TDBGrid& grid, bool allRows) {
  TGridTable table;
  const TRecordSet* set = grid.DataSet();
  for (int c = 0; c < grid.ColumnCount(); ++c) {
    const TGridColumn& column = grid.Column(c);
    if (!column.Visible || column.FieldName.empty()) continue;
    // A display format alone marks the column as numeric, even without a record set or a matching
    // field.
    bool numeric = !column.DisplayFormat.empty();
    if (set) {
      const int field = set->FieldIndex(column.FieldName);
      if (field >= 0 && IsNumericType(set->FieldDef(field).DataType)) numeric = true;
    }
    table.Titles.push_back(column.Title.Caption);
    table.Alignments.push_back(column.Alignment);
    table.Numeric.push_back(numeric);
    table.DisplayFormats.push_back(column.DisplayFormat);
    table.Widths.push_back(column.Width);
    // Keeps the grid's own index, since skipped columns shift the positions: with column 1 of
    // three hidden, GridColumns is {0, 2}, and addRow must ask the grid for cell 2, not 1.
    table.GridColumns.push_back(c);
  }
  // Without an open record set the table keeps its titles and has no rows, so an export still
  // yields a heading line.
  if (!set || !set->Active()) return table;
  auto addRow = [&](int viewRow) {
    std::vector<std::string> row;
    row.reserve(table.GridColumns.size());
    for (int c : table.GridColumns) row.push_back(grid.CellDisplayText(c, viewRow));
    table.Rows.push_back(std::move(row));
  };
  if (allRows) {
    const int count = set->RecordCount();
    table.Rows.reserve(static_cast<std::size_t>(count));
    for (int r = 0; r < count; ++r) addRow(r);
  } else if (set->RecNo() > 0) {
    // RecNo counts from 1 and view rows from 0: record 5 is read from view row 4. At RecNo 0 no
    // row is added.
    addRow(set->RecNo() - 1);
  }
  return table;
}

std::string ExcelFileOf(const TGridTable& table) {
  std::vector<TXlsColumn> columns(table.Titles.size());
  for (std::size_t c = 0; c < columns.size(); ++c) {
    columns[c].Title = table.Titles[c];
    // A list shorter than Titles is allowed; the columns beyond its end keep the defaults of
    // TXlsColumn.
    if (c < table.Alignments.size()) columns[c].Alignment = table.Alignments[c];
    if (c < table.Numeric.size()) columns[c].Numeric = table.Numeric[c];
    if (c < table.DisplayFormats.size()) columns[c].NumberFormat = table.DisplayFormats[c];
    if (c < table.Widths.size()) columns[c].WidthPixels = table.Widths[c];
  }
  try {
    return BuildXlsFile(columns, table.Rows);
  } catch (const std::length_error& e) {
    // Translated so that callers need to handle only FileError when the builder refuses the
    // table's size.
    throw FileError(e.what());
  }
}

// The text stays UTF-8, matching the charset declared in the head, so no character is refused here
// as it can be in TextFileOf.
std::string HtmlPageOf(const TGridTable& table, const std::string& title) {
  std::string out;
  out += "<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"utf-8\">\r\n<title>";
  AppendEscaped(out, title);
  out +=
      "</title>\r\n<style>\r\ntable { border-collapse: collapse; font: 9pt \"宋体\", sans-serif; }\r\n"
      "th, td { border: 1px solid #808080; padding: 2px 4px; white-space: nowrap; }\r\n"
      "th { background: #ece9d8; }\r\n</style>\r\n</head>\r\n<body>\r\n<table>\r\n<tr>";
  for (std::size_t c = 0; c < table.Titles.size(); ++c) {
    out += "<th>";
    AppendEscaped(out, table.Titles[c]);
    out += "</th>";
  }
  out += "</tr>\r\n";
  for (const auto& row : table.Rows) {
    out += "<tr>";
    // Titles sets the cell count of each row: a short row is padded with empty cells and surplus
    // cells are dropped.
    for (std::size_t c = 0; c < table.Titles.size(); ++c) {
      const TAlignment a = c < table.Alignments.size() ? table.Alignments[c] : TAlignment::LeftJustify;
      if (a == TAlignment::LeftJustify) {
        out += "<td>";
      } else {
        out += "<td style=\"text-align: ";
        out += AlignOf(a);
        out += "\">";
      }
      if (c < row.size()) AppendEscaped(out, row[c]);
      out += "</td>";
    }
    out += "</tr>\r\n";
  }
  out += "</table>\r\n</body>\r\n</html>\r\n";
  return out;
}

std::string TextFileOf(const TGridTable& table) {
  std::string utf8;
  auto line = [&](const std::vector<std::string>& cells) {
    for (std::size_t c = 0; c < table.Titles.size(); ++c) {
      // The tab is written even when the cell is missing, which keeps columns aligned: with three
      // titles, the row {"a", "b"} becomes "a\tb\t\r\n".
      if (c) utf8.push_back('\t');
      if (c < cells.size()) utf8 += FlatCell(cells[c]);
    }
    utf8 += "\r\n";
  };
  line(table.Titles);
  for (const auto& row : table.Rows) line(row);
  try {
    // The whole text is converted at once, so one character outside GBK refuses the entire file
    // instead of leaving a partial one.
    return Utf8ToGbk(utf8);
  } catch (const TextError& e) {
    throw FileError(std::string("导出失败：内容含有 GBK 编码无法表示的字符（") + e.what() + "）");
  }
}

void WriteExcelFile(const TGridTable& table, const std::string& path) { Write(path, ExcelFileOf(table)); }
void WriteHtmlFile(const TGridTable& table, const std::string& path) { Write(path, HtmlPageOf(table)); }
void WriteTextFile(const TGridTable& table, const std::string& path) { Write(path, TextFileOf(table)); }

void ExportGridToExcelFile(const TDBGrid& grid, bool allRows, const std::string& path) {
  WriteExcelFile(GridTable(grid, allRows), path);
}
void ExportGridToHtmlFile(const TDBGrid& grid, bool allRows, const std::string& path) {
  WriteHtmlFile(GridTable(grid, allRows), path);
}
void ExportGridToTextFile(const TDBGrid& grid, bool allRows, const std::string& path) {
  WriteTextFile(GridTable(grid, allRows), path);
}

}  // namespace vantrel
