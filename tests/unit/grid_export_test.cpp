// Grid exports: which columns and texts a grid gives, the text and HTML files byte for
// byte where it matters, the number rule of the workbook and its limits. The workbook
// and the page are read back by independent readers in grid_export_posix_test.cpp.

#include "controls/grid_export.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/errors.h"
#include "common/file_system.h"
#include "common/record_set.h"
#include "common/text.h"
#include "common/utf8.h"
#include "controls/biff8_writer.h"
#include "test_support.h"
#include "ui/db_grid.h"
#include "ui/form.h"
#include "ui/headless.h"

namespace vantrel {
namespace {

// A grid as the formatter dresses one: a code column with a pick list, a money column with
// a display format, a hidden column and the field-less space column at the end.
class GridExport : public ::testing::Test {
 protected:
  GridExport() {
    set.AddFieldDef("TradeDate", TFieldType::String, 10);
    set.AddFieldDef("TradeType", TFieldType::String, 1);
    set.AddFieldDef("Secret", TFieldType::String, 10);
    set.AddFieldDef("ChangeMoney", TFieldType::String, 20);
    set.CreateDataSet();
    Add({"2026-12-01", "0", "x1", "1234.5"});
    Add({"2026-12-02", "1", "x2", "-7"});
    Add({"2026-12-03", "1", "x3", "abc"});
    source.SetDataSet(&set);
    grid.SetDataSource(&source);

    Column("TradeDate", "日期", 90);
    TGridColumn& type = Column("TradeType", "方向", 60);
    type.KeyList = {"0", "1"};
    type.PickList = {"入金", "出金"};
    Column("Secret", "不显示", 60).Visible = false;
    TGridColumn& money = Column("ChangeMoney", "金额", 100);
    money.DisplayFormat = "#,##0.00";
    money.Alignment = TAlignment::RightJustify;
    Column("", "", 200).Tag = 98;
    grid.ColumnsChanged();
    set.First();
  }

  void Add(const std::vector<std::string>& values) {
    set.Append();
    for (std::size_t f = 0; f < values.size(); ++f) set.SetText(static_cast<int>(f), values[f]);
    set.Post();
  }
  TGridColumn& Column(std::string field, std::string title, int width) {
    TGridColumn& c = grid.AddColumn();
    c.FieldName = std::move(field);
    c.Title.Caption = std::move(title);
    c.Width = width;
    return c;
  }

  THeadlessBackend ui;
  std::unique_ptr<TForm> form = CreateForm<TForm>("frmExport");
  TDBGrid& grid = form->Make<TDBGrid>(*form, "DBMoreGrid");
  TRecordSet set;
  TDataSource source;
  TempDir dir;
};

TEST_F(GridExport, TableHoldsTheVisibleFieldColumnsAsShownAndTheCurrentRowAlone) {
  const TGridTable all = GridTable(grid, true);
  EXPECT_EQ(all.Titles, (std::vector<std::string>{"日期", "方向", "金额"}));
  EXPECT_EQ(all.Numeric, (std::vector<bool>{false, false, true}));
  EXPECT_EQ(all.Alignments[2], TAlignment::RightJustify);
  ASSERT_EQ(all.Rows.size(), 3u);
  EXPECT_EQ(all.Rows[0], (std::vector<std::string>{"2026-12-01", "入金", "1,234.50"}));
  EXPECT_EQ(all.Rows[1], (std::vector<std::string>{"2026-12-02", "出金", "-7.00"}));

  // After a filter the rows are those the grid shows.
  set.SetFilter("TradeType=1");
  set.SetFiltered(true);
  EXPECT_EQ(GridTable(grid, true).Rows.size(), 2u);

  set.SetRecNo(2);
  const TGridTable one = GridTable(grid, false);
  ASSERT_EQ(one.Rows.size(), 1u);
  EXPECT_EQ(one.Rows[0][0], "2026-12-03");
}

TEST_F(GridExport, TextFileIsGbkTabSeparatedWithCrLfAndBreaksInsideCellsFlattened) {
  set.SetRecNo(3);
  set.Edit();
  set.SetText(0, "a\tb\r\nc");
  set.Post();
  const std::string path = dir.Path() + "导出.txt";
  ExportGridToTextFile(grid, true, path);
  const auto bytes = ReadWholeFile(path);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(*bytes, Utf8ToGbk("日期\t方向\t金额\r\n"
                              "2026-12-01\t入金\t1,234.50\r\n"
                              "2026-12-02\t出金\t-7.00\r\n"
                              "a b c\t出金\tabc\r\n"));
}

TEST_F(GridExport, TextWithoutAGbkFormIsAnErrorAndLeavesNoFile) {
  TGridTable table;
  table.Titles = {"名称"};
  table.Rows = {{"😀"}};
  const std::string path = dir.Path() + "x.txt";
  EXPECT_THROW(WriteTextFile(table, path), FileError);
  EXPECT_FALSE(FileExists(path));
}

TEST_F(GridExport, HtmlEscapesEveryMarkupCharacterInTitlesAndCells) {
  TGridTable table;
  table.Titles = {"A&B <x>"};
  table.Alignments = {TAlignment::LeftJustify};
  table.Rows = {{"\"q\" 'a' </td><script>"}};
  const std::string page = HtmlPageOf(table);
  EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
  EXPECT_NE(page.find("<meta charset=\"utf-8\">"), std::string::npos);
  EXPECT_NE(page.find("<th>A&amp;B &lt;x&gt;</th>"), std::string::npos);
  EXPECT_NE(page.find("<td>&quot;q&quot; &#39;a&#39; &lt;/td&gt;&lt;script&gt;</td>"), std::string::npos);
  EXPECT_EQ(page.find("<script>"), std::string::npos);
}

TEST(ExactDecimal, OnlyPlainDecimalsThatADoubleHoldsExactlyAreNumbers) {
  struct Case {
    const char* Text;
    bool Number;
    double Value;
  } cases[] = {
      {"0", true, 0},
      {"1234.5", true, 1234.5},
      {"-7.00", true, -7},
      {"1,234.50", true, 1234.5},
      {"12,345,678.01", true, 12345678.01},
      {"0.05", true, 0.05},
      {"999999999999999", true, 999999999999999.0},  // 15 digits
      {"1234567890123456", false, 0},                // 16 digits: an account number
      {"007", false, 0},                             // a code with a leading zero
      {"1,23", false, 0},
      {"1234,567", false, 0},
      {",123", false, 0},
      {"12.", false, 0},
      {".5", false, 0},
      {"+3", false, 0},
      {"1e5", false, 0},
      {" 12", false, 0},
      {"", false, 0},
      {"-", false, 0},
      {"abc", false, 0},
  };
  for (const Case& c : cases) {
    double v = -1;
    EXPECT_EQ(ParseExactDecimal(c.Text, v), c.Number) << c.Text;
    if (c.Number) {
      EXPECT_DOUBLE_EQ(v, c.Value) << c.Text;
    }
  }
}

TEST(ExcelExport, RefusesMoreRowsThanTheFormatHoldsWithAMessageForTheUser) {
  TGridTable table;
  table.Titles = {"A"};
  table.Rows.assign(XlsMaxRows - 1, {"1"});  // with the title row: exactly the limit
  EXPECT_NO_THROW(ExcelFileOf(table));
  table.Rows.push_back({"1"});
  try {
    ExcelFileOf(table);
    FAIL() << "no error";
  } catch (const FileError& e) {
    EXPECT_NE(std::string(e.what()).find("65536"), std::string::npos);
  }
}

// What a lenient reader lets pass and Excel does not: records over 8224 bytes, and a
// string index (EXTSST) whose buckets do not point at the strings they name.
TEST(ExcelExport, RecordsStayWithinTheLimitAndTheStringIndexPointsAtItsStrings) {
  std::vector<TXlsColumn> columns(2);
  columns[0].Title = "编号";
  columns[1].Title = "名称";
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> strings{"编号", "名称"};  // in order of first use
  for (int r = 0; r < 900; ++r) {
    // Strings joined, not a literal and a temporary: GCC 12 reports -Wrestrict inside
    // libstdc++ for those (GCC bug 105651).
    rows.push_back({std::string("N") + std::to_string(r),
                    std::string("交易商名称") + std::string(r % 23, 'z') + std::to_string(r)});
    strings.push_back(rows.back()[0]);
    strings.push_back(rows.back()[1]);
  }
  const std::string wb = BuildBiff8Workbook(columns, rows);
  auto u16 = [&](std::size_t at) {
    return static_cast<unsigned>(static_cast<unsigned char>(wb[at]) | static_cast<unsigned char>(wb[at + 1])
                                                                          << 8);
  };
  auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
  std::size_t extSst = 0, continues = 0;
  std::vector<std::size_t> starts;
  for (std::size_t at = 0; at + 4 <= wb.size();) {
    const unsigned id = u16(at), length = u16(at + 2);
    if (id == 0 && length == 0) break;  // the zeros padding a short stream
    EXPECT_LE(length, 8224u) << "record " << std::hex << id;
    starts.push_back(at);
    if (id == 0x003C) ++continues;
    if (id == 0x00FF) extSst = at;
    at += 4 + length;
  }
  EXPECT_GE(continues, 2u);
  ASSERT_NE(extSst, 0u);
  const unsigned perBucket = u16(extSst + 4);
  const unsigned buckets = (u16(extSst + 2) - 2) / 8;
  EXPECT_EQ(buckets, (strings.size() + perBucket - 1) / perBucket);
  for (unsigned b = 0; b < buckets; ++b) {
    const std::size_t pos = u32(extSst + 6 + 8 * b);
    const unsigned inRecord = u16(extSst + 10 + 8 * b);
    // The record holding the string starts inRecord bytes before it.
    EXPECT_TRUE(std::find(starts.begin(), starts.end(), pos - inRecord) != starts.end()) << b;
    const std::string& expected = strings[b * perBucket];
    const bool ascii = std::all_of(expected.begin(), expected.end(), [](char c) { return (c & 0x80) == 0; });
    EXPECT_EQ(u16(pos), static_cast<unsigned>(utf8::Length(expected))) << b;  // all in the BMP
    EXPECT_EQ(wb[pos + 2] & 1, ascii ? 0 : 1) << b;
    if (ascii) {
      EXPECT_EQ(wb.substr(pos + 3, expected.size()), expected) << b;
    }
  }
}

// Each text is stored once in the shared string table, in order of first use, and every
// cell names its entry; texts longer than a cell holds are stored cut (never inside a
// surrogate pair), so two that agree in what is kept share one entry.
TEST(ExcelExport, EqualTextsShareOneStringAlsoWhenCutToWhatACellHolds) {
  std::vector<TXlsColumn> columns(1);
  columns[0].Title = "名称";
  const std::string longA(40000, 'a');
  std::string emoji;
  for (int i = 0; i < 20000; ++i) emoji += "\xF0\x9F\x98\x80";  // two UTF-16 units each
  const std::vector<std::vector<std::string>> rows = {{"a"},         {"b"}, {"a"},   {longA},
                                                      {longA + "b"}, {"b"}, {emoji}, {emoji + "x"}};
  const std::vector<std::uint32_t> expected = {0, 1, 2, 1, 3, 3, 2, 4, 4};  // the title first
  const std::string wb = BuildBiff8Workbook(columns, rows);
  auto u16 = [&](std::size_t at) {
    return static_cast<unsigned>(static_cast<unsigned char>(wb[at]) | static_cast<unsigned char>(wb[at + 1])
                                                                          << 8);
  };
  auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
  std::vector<std::uint32_t> indices;
  std::uint32_t references = 0, unique = 0;
  for (std::size_t at = 0; at + 4 <= wb.size();) {
    const unsigned id = u16(at), length = u16(at + 2);
    if (id == 0 && length == 0) break;
    if (id == 0x00FC) {
      references = u32(at + 4);
      unique = u32(at + 8);
    }
    if (id == 0x00FD) indices.push_back(u32(at + 4 + 6));
    at += 4 + length;
  }
  EXPECT_EQ(indices, expected);
  EXPECT_EQ(references, expected.size());
  EXPECT_EQ(unique, 5u);
}

TEST_F(GridExport, ExcelFileIsACompoundFileWrittenInPlaceOfTheOldOne) {
  const std::string path = dir.Path() + "list.xls";
  WriteFileAtomic(path, "old");
  ExportGridToExcelFile(grid, true, path);
  const auto bytes = ReadWholeFile(path);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(bytes->substr(0, 8), std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
  EXPECT_EQ(bytes->size() % 512, 0u);
  // A folder that does not exist: an error, not a silent nothing.
  EXPECT_THROW(ExportGridToExcelFile(grid, true, dir.Path() + "missing/list.xls"), FileError);
}

}  // namespace
}  // namespace vantrel
