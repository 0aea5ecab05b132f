#pragma once

// An Excel 97-2003 workbook (BIFF8 in a compound file) with one worksheet: a bold,
// centred title row, then the rows. Text is stored in the shared string table as UTF-16
// where needed, so Chinese survives; a numeric column stores cells that are plain decimal
// numbers as numbers (with the column's number format), and keeps any other text as text.

#include <string>
#include <string_view>
#include <vector>

#include "ui/ui_types.h"

namespace vantrel {

struct TXlsColumn {
  std::string Title;
  TAlignment Alignment = TAlignment::LeftJustify;
  bool Numeric = false;
  std::string NumberFormat;  // an Excel format such as "0.00" or "#,##0.00"; empty: General
  int WidthPixels = 0;       // 0: the sheet's default width
};

// The worksheet holds at most this many rows, the title row included.
inline constexpr std::size_t XlsMaxRows = 65536;
inline constexpr std::size_t XlsMaxColumns = 256;

// The BIFF8 workbook stream alone (what the compound file's "Workbook" stream holds).
// Throws std::length_error (message in Chinese, for the user) when the table exceeds the
// format's rows or columns.
std::string BuildBiff8Workbook(const std::vector<TXlsColumn>& columns,
                               const std::vector<std::vector<std::string>>& rows,
                               std::string_view sheetName = "Sheet1");

// The .xls file: the workbook stream in a compound file.
std::string BuildXlsFile(const std::vector<TXlsColumn>& columns,
                         const std::vector<std::vector<std::string>>& rows,
                         std::string_view sheetName = "Sheet1");

// A text that can be stored as an exact number: an optional "-", digits without a
// leading zero (unless it is the only one), optionally "." and digits, with thousands
// separators allowed in correct groups, and at most 15 significant digits, so that the
// double holds it exactly. "007", "1e5", "12.", "+3" and account numbers stay text.
bool ParseExactDecimal(std::string_view text, double& value);

}  // namespace vantrel
