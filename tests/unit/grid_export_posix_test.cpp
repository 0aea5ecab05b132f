// The export files read back by independent readers: the workbook by python3's xlrd
// (Debian's python3-xlrd), the page by python3's html.parser. Without the tools the
// tests skip, except under CI (CI=true), where a missing tool is a failure.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/file_system.h"
#include "controls/biff8_writer.h"
#include "controls/compound_file.h"
#include "controls/grid_export.h"
#include "test_support.h"

namespace vantrel {
namespace {

bool InCi() {
  const char* ci = std::getenv("CI");
  return ci && std::string(ci) == "true";
}

// Runs a command and returns its standard output, or none when it exits non-zero.
std::optional<std::string> Run(const std::string& command) {
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return std::nullopt;
  std::string out;
  char buf[4096];
  for (std::size_t n; (n = fread(buf, 1, sizeof buf, pipe.get())) > 0;) out.append(buf, n);
  const int status = pclose(pipe.release());
  if (status != 0) return std::nullopt;
  return out;
}

// The first python3 that can import `module` (Debian's own interpreter first: another one
// on the PATH may lack Debian's packages).
std::optional<std::string> PythonWith(const std::string& module) {
  for (const char* python : {"/usr/bin/python3", "python3"}) {
    if (Run(std::string(python) + " -c 'import " + module + "' 2>/dev/null")) return std::string(python);
  }
  return std::nullopt;
}

#define REQUIRE_PYTHON(var, module)                                                    \
  const std::optional<std::string> var = PythonWith(module);                           \
  if (!var) {                                                                          \
    if (InCi()) FAIL() << "python3 with " module " is missing (install python3-xlrd)"; \
    GTEST_SKIP() << "python3 with " module " is not installed";                        \
  }

std::optional<std::string> RunScript(const std::string& python, const TempDir& dir, const std::string& script,
                                     const std::string& arg) {
  const std::string path = dir.Path() + "check.py";
  WriteFileAtomic(path, script);
  return Run(python + " " + path + " '" + arg + "'");
}

// Every cell as "row col kind value [format]" (kind t: text, n: number), then xlrd's
// warnings as "LOG ..." lines.
constexpr const char* XlrdDump = R"PY(
import io, sys, xlrd
sys.stdout.reconfigure(encoding='utf-8')
log = io.StringIO()
book = xlrd.open_workbook(sys.argv[1], logfile=log, formatting_info=True)
for sheet in book.sheets():
    print('sheet', sheet.name, sheet.nrows, sheet.ncols)
    for r in range(sheet.nrows):
        for c in range(sheet.ncols):
            cell = sheet.cell(r, c)
            if cell.ctype == xlrd.XL_CELL_EMPTY:
                continue
            if cell.ctype == xlrd.XL_CELL_TEXT:
                print(r, c, 't', cell.value)
            elif cell.ctype == xlrd.XL_CELL_NUMBER:
                fmt = book.format_map[book.xf_list[cell.xf_index].format_key].format_str
                print(r, c, 'n', repr(cell.value), fmt)
            else:
                print(r, c, 'other', cell.ctype)
for line in log.getvalue().splitlines():
    if line.strip():
        print('LOG', line)
)PY";

std::string Dump(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return out;
}

TEST(ExcelReadBack, TitlesCellsChineseAndNumbersComeBackAsWritten) {
  REQUIRE_PYTHON(python, "xlrd");
  TempDir dir;
  TGridTable table;
  table.Titles = {"日期", "摘要", "金额", "账号"};
  table.Alignments = {TAlignment::LeftJustify, TAlignment::Center, TAlignment::RightJustify,
                      TAlignment::LeftJustify};
  table.Numeric = {false, false, true, true};
  table.DisplayFormats = {"", "", "#,##0.00", ""};
  table.Widths = {90, 120, 100, 150};
  table.Rows = {
      {"2026-12-01", "银行转入 & <备注>", "1,234.50", "6222021234567890123"},  // 19 digits: text
      {"2026-12-02", "Café", "-7.00", "007"},                                  // a leading zero: text
      {"", "", "abc", "42"},                                                   // not a number: text
  };
  const std::string path = dir.Path() + "list.xls";
  WriteExcelFile(table, path);
  const auto out = RunScript(*python, dir, XlrdDump, path);
  ASSERT_TRUE(out) << "xlrd could not read the workbook";
  EXPECT_EQ(*out, Dump({
                      "sheet Sheet1 4 4",
                      "0 0 t 日期",
                      "0 1 t 摘要",
                      "0 2 t 金额",
                      "0 3 t 账号",
                      "1 0 t 2026-12-01",
                      "1 1 t 银行转入 & <备注>",
                      "1 2 n 1234.5 #,##0.00",
                      "1 3 t 6222021234567890123",
                      "2 0 t 2026-12-02",
                      "2 1 t Café",
                      "2 2 n -7.0 #,##0.00",
                      "2 3 t 007",
                      "3 2 t abc",
                      "3 3 n 42.0 General",
                  }));
}

// Enough strings for many CONTINUE records of the string table, a string longer than a
// record, Latin-1 and UTF-16 strings side by side, and a stream of many FAT sectors.
TEST(ExcelReadBack, LargeTableWithContinuedStringTableAndManyFatSectors) {
  REQUIRE_PYTHON(python, "xlrd");
  TempDir dir;
  TGridTable table;
  table.Titles = {"序号", "名称", "金额"};
  table.Numeric = {false, false, true};
  const int rows = 6000;
  std::string expected =
      "sheet Sheet1 " + std::to_string(rows + 1) + " 3\n0 0 t 序号\n0 1 t 名称\n0 2 t 金额\n";
  for (int r = 0; r < rows; ++r) {
    std::string name;
    if (r == 1234) {
      for (int k = 0; k < 5000; ++k) name += "长";  // 10000 bytes of UTF-16 by itself
    } else if (r % 3 == 0) {
      name = "row-" + std::to_string(r) + std::string(r % 17, 'x');
    } else {
      name = "交易商" + std::to_string(r) + std::string(r % 11, 'y');
    }
    const std::string id = "N" + std::to_string(r);
    const std::string money = std::to_string(r) + ".25";
    table.Rows.push_back({id, name, money});
    expected += std::to_string(r + 1) + " 0 t " + id + "\n" + std::to_string(r + 1) + " 1 t " + name + "\n" +
                std::to_string(r + 1) + " 2 n " + std::to_string(r) + ".25 General\n";
  }
  const std::string path = dir.Path() + "big.xls";
  WriteExcelFile(table, path);
  const auto bytes = ReadWholeFile(path);
  ASSERT_TRUE(bytes);
  ASSERT_GT(bytes->size(), 128u * 512u) << "the FAT should need more than one sector";
  const auto out = RunScript(*python, dir, XlrdDump, path);
  ASSERT_TRUE(out) << "xlrd could not read the workbook";
  EXPECT_EQ(*out, expected);
}

// A stream so long that the FAT outgrows the header's 109 entries and DIFAT sectors
// hold the rest.
TEST(CompoundReadBack, StreamNeedingDifatSectorsReadsBackWhole) {
  REQUIRE_PYTHON(python, "xlrd");
  TempDir dir;
  std::string stream(7'500'000, '\0');
  std::uint32_t x = 12345;
  for (char& c : stream) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 24);
  }
  const std::string path = dir.Path() + "big.cfb";
  WriteFileAtomic(path, BuildCompoundFile("Workbook", stream));
  WriteFileAtomic(dir.Path() + "big.cfb.raw", stream);
  constexpr const char* Script = R"PY(
import io, sys
from xlrd import compdoc
log = io.StringIO()
doc = compdoc.CompDoc(open(sys.argv[1], 'rb').read(), logfile=log)
data = doc.get_named_stream('Workbook')
print(len(data), data == open(sys.argv[1] + '.raw', 'rb').read(), repr(log.getvalue().strip()))
)PY";
  const auto out = RunScript(*python, dir, Script, path);
  ASSERT_TRUE(out);
  EXPECT_EQ(*out, std::to_string(stream.size()) + " True ''\n");
}

TEST(HtmlReadBack, ParserSeesOneTableWithTheTitlesAndTheCellTexts) {
  REQUIRE_PYTHON(python, "html.parser");
  TempDir dir;
  TGridTable table;
  table.Titles = {"名称", "A&B"};
  table.Alignments = {TAlignment::LeftJustify, TAlignment::RightJustify};
  table.Rows = {{"<b>粗</b>", "\"1\" & '2'"}, {"", "x"}};
  const std::string path = dir.Path() + "list.htm";
  WriteHtmlFile(table, path);
  // Rows of cells as the parser reads them; tags other than the table's are reported.
  constexpr const char* Script = R"PY(
import sys
from html.parser import HTMLParser
class P(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.rows, self.cell, self.other, self.decl, self.charset = [], None, [], None, None
    def handle_decl(self, d): self.decl = d
    def handle_starttag(self, tag, attrs):
        if tag == 'tr': self.rows.append([])
        elif tag in ('th', 'td'): self.cell = tag + ':'
        elif tag == 'meta': self.charset = dict(attrs).get('charset')
        elif tag not in ('html', 'head', 'title', 'style', 'body', 'table'): self.other.append(tag)
    def handle_endtag(self, tag):
        if tag in ('th', 'td'): self.rows[-1].append(self.cell); self.cell = None
    def handle_data(self, d):
        if self.cell is not None: self.cell += d
sys.stdout.reconfigure(encoding='utf-8')
p = P()
p.feed(open(sys.argv[1], encoding='utf-8').read())
print(p.decl, p.charset, p.other)
for r in p.rows: print('|'.join(r))
)PY";
  const auto out = RunScript(*python, dir, Script, path);
  ASSERT_TRUE(out);
  EXPECT_EQ(*out,
            Dump({"DOCTYPE html utf-8 []", "th:名称|th:A&B", "td:<b>粗</b>|td:\"1\" & '2'", "td:|td:x"}));
}

}  // namespace
}  // namespace vantrel
