// TFormatDBGrid against small Bank.ini files: how a grid is dressed (columns, fields,
// footers, space column, index, hints, menu), what a broken section does and logs, the
// event handlers (cell colours, check boxes, edit buttons, title colour, refit), the
// popup menu with its column list, the exports' file names and the print set-up.

#include "controls/format_db_grid.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/file_system.h"
#include "common/restrict_warning.h"
#include "common/text.h"
#include "controls/grid_print.h"
#include "controls/print_preview.h"
#include "test_support.h"
#include "ui/form.h"
#include "ui/headless.h"
#include "ui/std_controls.h"

namespace vantrel {
namespace {

using TLines = std::vector<std::string>;

// Tests that read the log or a printed date put this value in the formatter's Clock. LogFile() and
// the expected "20240315: " prefixes spell out the same day by hand, so a change here has to be
// made there too.
const LocalDateTime kToday{2024, 3, 15, 10, 20, 30, 0};  // a Friday

// Puts the parts one after another in the order given, and that order matters: a key belongs to
// the last section header above it. {"CreateIndexFlag=1"} placed right after kLook therefore lands
// in [GridParam].
TLines Join(std::initializer_list<TLines> parts) {
  TLines all;
  for (const TLines& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// The shared look; "[GridParam]" comes last so that a test may append keys to it.
const TLines kLook = {"[HeaderStyle]",
                      "Color=$00EFE3D6",
                      "RowHeight=22",
                      "[DataStyle]",
                      "Color=16777215",
                      "RowHeight=20",
                      "[GridParam]",
                      "ChangeDataColorFlag=1",
                      "ChangeHeadColorFlag=1",
                      "FooterCountFlag=1",
                      "TitleUpColor=$00EFE3D6",
                      "TitleHotColor=$00F5D9B8",
                      "OldColor=1",
                      "EvenColor=2",
                      "SelectColor=3",
                      "CheckedColor=4",
                      "TotalCN=合计"};

// One header followed by ten entries, the count the formatter needs to build a menu. The stray
// blanks and the tab around some captions are there to be trimmed. The icon keys are the names of
// the menu items, and "$4" checks that a hexadecimal number is read as well as a decimal one.
const TLines kMenu = {"[GridMenu]",
                      "Menu1=保留",
                      "Menu2= 显示列 ",
                      "Menu3=保留",
                      "Menu4=保留",
                      "Menu5= 导出数据 ",
                      "Menu6=导出到 Excel 文件 ",
                      "Menu7=\t导出到网页文件",
                      "Menu8=导出到文本文件",
                      "Menu9=打印预览",
                      "Menu10=保留",
                      "[GridMenuIcon]",
                      "p05=3",
                      "p0501=$4",
                      "p06=7"};

// Three columns of the funds form's kind, in the named form.
const TLines kMoreGrid = {"[MoneyDBMoreGrid]",      "; comment lines do not count as entries",
                          "ColWidth=100,120,200",   "ColTotal=1,2,3",
                          "ColVisual=1,1,1",        "ColTag=1,2,3",
                          "ColAlign=C,D,0.00",      "ColColor=clWhite,clWhite,clCream",
                          "ColStyle=0,1,clRed",     "ColDBWidth=10,20,0",
                          "ColDataType=0,0,2",      "TradeDate=交易日期",
                          "CompWaterID=市场流水号", "ChangeMoney=划转金额"};

// A grid section with the given nine lists and the three columns above.
TLines MoreGrid(const TLines& lists) {
  // The lists come first and the captions after them, because the formatter takes the section's
  // entries by position: the first nine are the lists and each entry after them makes one column.
  // A caller that passes fewer than nine lists would have its captions read as lists.
  TLines lines = {"[MoneyDBMoreGrid]"};
  lines.insert(lines.end(), lists.begin(), lists.end());
  lines.insert(lines.end(), {"TradeDate=交易日期", "CompWaterID=市场流水号", "ChangeMoney=划转金额"});
  return lines;
}

// The library's and the host program's directories in a temp folder.
class TGridHome {
 public:
  // The old paths are read in the initialiser list, before the body overwrites them, so that the
  // destructor can put them back for the tests that follow. Both folders are created before the
  // paths point to them.
  TGridHome() : oldApp_(AppPath()), oldHost_(HostExePath()) {
    CreateDirectoryLevel(dir_.Path() + "lib");
    CreateDirectoryLevel(dir_.Path() + "host");
    SetAppPath(dir_.Path() + "lib");
    SetHostExePath(dir_.Path() + "host");
  }
  // Runs before dir_ is destroyed, as members go after the destructor body, so the program's paths
  // no longer name the temp folder when its owner goes.
  ~TGridHome() {
    SetAppPath(oldApp_);
    SetHostExePath(oldHost_);
  }
  // The test data is UTF-8 in the source, while the formatter expects Bank.ini in GBK with CR LF
  // line ends, so both are converted here. Each call replaces the whole file, and nothing of an
  // earlier case's sections stays behind.
  void WriteIni(const TLines& lines) const {
    std::string text;
    for (const auto& line : lines) text += line + "\r\n";
    WriteFileAtomic(AppPath() + "Bank.ini", Utf8ToGbk(text));
  }
  std::string Dir() const { return dir_.Path(); }
  // The file name carries the day of kToday, so a test that checks the log must set Clock on its
  // formatter; entries dated by the real clock would not be looked for here.
  std::string LogFile() const { return HostExePath() + "logs" + PathDelimiter + "20240315.txt"; }
  // The error log's lines, decoded; checks the CR LF ends on the way.
  TLines LogLines() const {
    TLines lines;
    const auto bytes = ReadWholeFile(LogFile());
    // No log file gives an empty list, which lets a test compare the result directly whether or
    // not anything was logged.
    if (!bytes) return lines;
    const std::string text = GbkToUtf8(*bytes);
    std::size_t start = 0;
    while (start < text.size()) {
      // Each turn cuts one line and steps over its two end bytes. For "a\r\nbc\r\n" the ends are
      // found at 1 and 5, start moves 0, 3, 7, and 7 is the size, so the loop stops.
      const std::size_t end = text.find("\r\n", start);
      EXPECT_NE(end, std::string::npos) << "a line without CR LF";
      // Needed to end the loop: npos + 2 wraps round to 1, so without the break start would jump
      // back and the same text would be cut again without end.
      if (end == std::string::npos) break;
      lines.push_back(text.substr(start, end - start));
      start = end + 2;
    }
    return lines;
  }

 private:
  TempDir dir_;
  std::string oldApp_;
  std::string oldHost_;
};

// A form with two grids, one for each way of dressing. The grids' names matter, since the
// formatter joins them to the node head to find the section: "Money" with DBMoreGrid gives
// [MoneyDBMoreGrid], and "Set" with DBGrid4 gives [SetDBGrid4].
class TGridForm : public TForm {
 public:
  TGridForm()
      : TForm("frmGridTest"),
        PanMain(Make<TPanel>(*this, "PanMain")),
        DBMoreGrid(Make<TDBGrid>(PanMain, "DBMoreGrid")),
        DBGrid4(Make<TDBGrid>(PanMain, "DBGrid4")),
        txtOther(Make<TEdit>(*this, "txtOther")) {
    SetBounds(0, 0, 1200, 600);
    // The width of 1100 is the basis of the refit test's numbers, while the space column's first
    // width comes from the screen; keep the two different so that the tests can tell them apart.
    PanMain.SetBounds(0, 0, 1100, 400);
    DBMoreGrid.SetBounds(0, 0, 1100, 300);
    DBGrid4.SetBounds(0, 300, 500, 100);
    txtOther.SetBounds(0, 500, 100, 21);
  }
  // Must stay declared before the grids. Members are initialised in order of declaration, and the
  // grids are made with PanMain as their parent.
  TPanel& PanMain;
  TDBGrid& DBMoreGrid;
  TDBGrid& DBGrid4;
  TEdit& txtOther;
};

// Holds one headless screen, one temp home, one form and one formatter for each test. Tests with a
// table of cases make their own form and formatter inside the loop instead, since columns and
// menus from one set-up would still be there at the next.
class FormatDBGrid : public ::testing::Test {
 protected:
  // The formatter of the funds form's kind: node head "Money", the named form.
  TFormatDBGrid& Formatter() {
    // Made at the first call and kept, so later calls return the same formatter with its columns,
    // menu and record set. Whatever a test wants in the look must be in Bank.ini before that first
    // call.
    if (!fmt_) {
      fmt_ = std::make_unique<TFormatDBGrid>(*form_);
      fmt_->Clock = [] { return kToday; };
      fmt_->SetNodeHead("Money");
    }
    return *fmt_;
  }
  // The look is read when the formatter is made, so a test that makes it earlier (to
  // copy a menu in) writes the file first.
  TFormatDBGrid& Dressed(const TLines& ini) {
    home_.WriteIni(ini);
    TFormatDBGrid& f = Formatter();
    f.FormatDBGrid(Grid(), true, true, false);
    return f;
  }
  TDBGrid& Grid() { return form_->DBMoreGrid; }
  std::vector<std::string> Captions() {
    std::vector<std::string> captions;
    for (int i = 0; i < Grid().ColumnCount(); ++i) captions.push_back(Grid().Column(i).Title.Caption);
    return captions;
  }
  // Values go in by field position, not by name. A row may be shorter than the field list: the
  // rows in these tests leave out the last field, tmp99, which belongs to the space column. The
  // grid must have been dressed before, because that is what creates and opens the record set.
  void AddRows(const std::vector<std::vector<std::string>>& rows) {
    TRecordSet& set = *Formatter().ClientDataSet();
    for (const auto& row : rows) {
      set.Append();
      for (std::size_t i = 0; i < row.size(); ++i) set.SetText(static_cast<int>(i), row[i]);
      set.Post();
    }
  }
  // The centre of a data cell, or of the title cell for row -1.
  TPoint CellCentre(int column, int viewRow) {
    // The title has no data row of its own, so row -1 borrows the rectangle of row 0, which is
    // right below it.
    const auto cell = Grid().CellRect(column, std::max(0, viewRow));
    EXPECT_TRUE(cell.has_value());
    // For the title, y goes up from the top of the first data row by half the title's height: with
    // RowHeight=22 that is 11 pixels above it, the middle of the title.
    const int y = viewRow < 0 ? cell->Top - Grid().TitleHeight / 2 : (cell->Top + cell->Bottom) / 2;
    return {(cell->Left + cell->Right) / 2, y};
  }
  void ClickCell(int column, int viewRow) {
    const TPoint p = CellCentre(column, viewRow);
    // Press and release are sent at the same point, so the grid sees a click and not the drag of a
    // column edge.
    ui_.MouseDown(Grid(), TMouseButton::Left, p.X, p.Y);
    ui_.MouseUp(Grid(), TMouseButton::Left, p.X, p.Y);
  }

  // The order of these members is part of the set-up. The backend exists before any form is made
  // on it, and home_ has redirected the paths before a formatter can look for Bank.ini;
  // destruction runs the other way round.
  THeadlessBackend ui_;
  TGridHome home_;
  std::unique_ptr<TGridForm> form_ = CreateForm<TGridForm>();
  std::unique_ptr<TFormatDBGrid> fmt_;  // destroyed before the form
};

// The main case of the named form. Column i takes item i of each list and the i-th caption entry,
// whose key is the field name. The third column, for example, gets width 200, a sum footer
// (ColTotal 3), the format 0.00 and the colour clCream.
TEST_F(FormatDBGrid, NamedFormBuildsColumnsFieldsFootersAndTheSpaceColumn) {
  TFormatDBGrid& f = Dressed(Join({kLook, kMenu, kMoreGrid}));
  TDBGrid& g = Grid();
  EXPECT_EQ(f.NodeName(), "MoneyDBMoreGrid");
  ASSERT_EQ(g.ColumnCount(), 4);

  const TGridColumn& date = g.Column(0);
  EXPECT_EQ(date.FieldName, "TradeDate");
  EXPECT_EQ(date.Title.Caption, "交易日期");
  EXPECT_EQ(date.Title.Alignment, TAlignment::Center);
  EXPECT_TRUE(date.Title.TitleButton);
  EXPECT_EQ(date.Width, 100);
  EXPECT_EQ(date.Tag, 1);
  // In "ColAlign", C gives left and D gives centre; text that is no such letter, as 0.00 in the
  // third column, is taken as a number format and aligns the column to the right.
  EXPECT_EQ(date.Alignment, TAlignment::LeftJustify);
  EXPECT_EQ(date.Font.Style, 0u);
  // "ColTotal" picks the footer: 1 is the fixed text from TotalCN, 2 counts the rows and 3 adds up
  // the values.
  EXPECT_EQ(date.Footer.ValueType, TFooterValueType::StaticText);
  EXPECT_EQ(date.Footer.Value, "合计");
  EXPECT_EQ(date.Footer.Alignment, TAlignment::Center);
  ASSERT_TRUE(date.Footer.Font.has_value());
  EXPECT_EQ(date.Footer.Font->Color, clMaroon);

  const TGridColumn& water = g.Column(1);
  EXPECT_EQ(water.Alignment, TAlignment::Center);
  // "ColStyle" 1 is bold and 2, used in a later test, is italic. Anything that is no known number
  // is read as a colour name.
  EXPECT_EQ(water.Font.Style, fsBold);
  EXPECT_EQ(water.Footer.ValueType, TFooterValueType::Count);
  EXPECT_EQ(water.Footer.Alignment, TAlignment::Center);

  const TGridColumn& money = g.Column(2);
  EXPECT_EQ(money.Alignment, TAlignment::RightJustify);
  EXPECT_EQ(money.DisplayFormat, "0.00");
  EXPECT_EQ(money.Color, clCream);
  EXPECT_EQ(money.Font.Style, fsBold);  // "clRed": bold red text
  EXPECT_EQ(money.Font.Color, clRed);
  EXPECT_EQ(money.Footer.ValueType, TFooterValueType::Sum);
  EXPECT_EQ(money.Footer.Alignment, TAlignment::RightJustify);

  const TGridColumn& space = g.Column(3);
  EXPECT_EQ(space.Tag, TFormatDBGrid::SpaceColumnTag);
  EXPECT_TRUE(space.FieldName.empty());
  EXPECT_FALSE(space.Title.TitleButton);
  // The rest of the screen after the three columns: 100 + 120 + 200 = 420 from the headless
  // screen's 1280, less a margin of 20, leaves 840.
  EXPECT_EQ(space.Width, 1280 - 420 - 20);

  const TRecordSet& set = *f.ClientDataSet();
  ASSERT_TRUE(set.Active());
  EXPECT_EQ(g.DataSet(), &set);
  ASSERT_EQ(set.FieldCount(), 4);
  // The sizes are the "ColDBWidth" items. The float field has none to compare, and tmp99 is the
  // field that stands behind the space column, whose own FieldName is empty.
  const struct {
    const char* Name;
    TFieldType Type;
    int Size;
  } fields[] = {{"TradeDate", TFieldType::String, 10},
                {"CompWaterID", TFieldType::String, 20},
                {"ChangeMoney", TFieldType::Float, 0},
                {"tmp99", TFieldType::String, 1}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(set.FieldDef(i).Name, fields[i].Name);
    EXPECT_EQ(set.FieldDef(i).DataType, fields[i].Type) << fields[i].Name;
    if (fields[i].Type == TFieldType::String) {
      EXPECT_EQ(set.FieldDef(i).Size, fields[i].Size) << fields[i].Name;
    }
  }
  ASSERT_NE(f.NullClientDataSet(), nullptr);
  EXPECT_EQ(f.NullClientDataSet()->FieldCount(), 4);

  // The look.
  EXPECT_EQ(g.FixedColor, 0x00EFE3D6u);
  EXPECT_EQ(g.TitleHeight, 22);
  EXPECT_EQ(g.RowHeight, 20);
  // The data colour is written in decimal in kLook: 16777215 is 0xFFFFFF, white. The header's
  // colour uses the $ form, so both ways of writing a colour are covered.
  EXPECT_EQ(g.Color(), clWhite);
  EXPECT_EQ(g.FooterRowCount, 1);
  EXPECT_EQ(g.TitleTextMargin, 5);
  EXPECT_TRUE(g.SortOnTitleClick);
  EXPECT_TRUE(g.ReadOnly);
  EXPECT_TRUE(g.VertScrollAlways);
  EXPECT_FALSE(g.HorzScrollVisible);
  EXPECT_FALSE(g.ColLines);  // LinesFlag missing: false
  EXPECT_TRUE(static_cast<bool>(g.OnDrawColumnCell));
  EXPECT_TRUE(static_cast<bool>(g.OnColWidthsChanged));

  EXPECT_TRUE(f.ProcessFlag());
  EXPECT_TRUE(f.CreateProcessFlag());
  EXPECT_EQ(g.PopupMenu(), &f.GridPopupMenu());
  // The log is created by the first error, so a missing file shows that the whole set-up ran
  // without one.
  EXPECT_FALSE(FileExists(home_.LogFile()));
}

// Two depths of failure. With too few entries for the nine lists nothing is built, no column and
// no menu. With a bad item inside a list the columns stop at that item, but the record set and the
// menu are still made.
TEST_F(FormatDBGrid, BrokenSectionsAreLoggedAndTheSetUpStopsWhereItFailed) {
  // Five entries have the indexes 0 to 4, so reading the sixth list fails with index 5, the number
  // in the expected log line.
  const TLines fiveEntries = {"[MoneyDBMoreGrid]", "ColWidth=100", "ColTotal=1",
                              "ColVisual=1",       "ColTag=1",     "ColAlign=C"};
  const TLines lists = {"ColWidth=100,120,200", "ColTotal=1,2,3",     "ColVisual=1,1,1",
                        "ColTag=1,2,3",         "ColAlign=C,D,0.00",  "ColColor=clWhite,clWhite,clCream",
                        "ColStyle=0,1,clRed",   "ColDBWidth=10,20,0", "ColDataType=0,0,2"};
  // Returns a correct section with one list replaced. The index is the position in "lists": 1 is
  // ColTotal and 6 is ColStyle.
  auto with = [&](std::size_t index, std::string line) {
    TLines l = lists;
    l[index] = std::move(line);
    return MoreGrid(l);
  };
  // The index in the logged text counts from zero, so (1) is the second column. Its caption is
  // present in the expected result because it is set before the failing item is read; the third
  // column's caption is never reached.
  const struct {
    const char* Name;
    TLines Section;
    std::string Log;
    std::vector<std::string> Captions;
    bool Menu;
  } cases[] = {
      {"five entries", fiveEntries, "uQDBGrid -> FormatDBGrid -> 表格初始化失败!列表索引越界 (5)", {}, false},
      {"missing ColTotal item",
       with(1, "ColTotal=1"),
       "uQDBGrid -> InitGrid -> 表格配置文件有误!列表索引越界 (1)",
       {"交易日期", "市场流水号", ""},
       true},
      {"ColStyle abc",
       with(6, "ColStyle=0,abc,0"),
       "uQDBGrid -> InitGrid -> 表格配置文件有误!“abc”不是有效的颜色值",
       {"交易日期", "市场流水号", ""},
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    home_.WriteIni(Join({kLook, kMenu, c.Section}));
    // Cleared for each case, so that the comparison below also proves that one failure writes
    // exactly one line.
    RemoveFile(home_.LogFile());
    TGridForm form;
    TFormatDBGrid f(form);
    f.Clock = [] { return kToday; };
    f.SetNodeHead("Money");
    f.FormatDBGrid(form.DBMoreGrid, true, true, false);
    EXPECT_EQ(home_.LogLines(), TLines{"20240315: " + c.Log});
    std::vector<std::string> captions;
    for (int i = 0; i < form.DBMoreGrid.ColumnCount(); ++i)
      captions.push_back(form.DBMoreGrid.Column(i).Title.Caption);
    EXPECT_EQ(captions, c.Captions);
    EXPECT_EQ(form.DBMoreGrid.PopupMenu() != nullptr, c.Menu);
    EXPECT_EQ(f.CreateProcessFlag(), c.Menu);
    if (c.Menu) {
      // The record set still gets a field for every column entry.
      const TRecordSet& set = *f.ClientDataSet();
      // Three caption entries and tmp99. The fields are built from the entries and not from the
      // finished columns, so a grid that stopped halfway still has a complete record set.
      ASSERT_EQ(set.FieldCount(), 4);
      EXPECT_EQ(set.FieldDef(2).Name, "ChangeMoney");
      EXPECT_TRUE(set.Active());
    }
  }
}

TEST_F(FormatDBGrid, AnEmptySectionKeepsTheDesignedColumnsButStillBuildsTheMenu) {
  // Added before the set-up, as a column placed by a form's designer would be. It shows whether an
  // empty section clears the grid.
  Grid().AddColumn().Title.Caption = "设计列";
  TFormatDBGrid& f = Dressed(Join({kLook, kMenu, {"[MoneyDBMoreGrid]", "; nothing yet"}}));
  EXPECT_EQ(Captions(), std::vector<std::string>{"设计列"});
  EXPECT_FALSE(f.ClientDataSet()->Active());
  EXPECT_EQ(Grid().DataSet(), nullptr);
  // The two flags part here: ProcessFlag stays false because no columns were made from the
  // section, while CreateProcessFlag is true because the set-up reached its end without an error.
  EXPECT_FALSE(f.ProcessFlag());
  EXPECT_TRUE(f.CreateProcessFlag());
  ASSERT_EQ(Grid().PopupMenu(), &f.GridPopupMenu());
  // The export submenu and the print preview; no host menu was copied in to stand before them.
  ASSERT_EQ(f.GridPopupMenu().Items().size(), 2u);
  EXPECT_FALSE(FileExists(home_.LogFile()));
}

// "ColWidth" has two items for three columns, and the third column falls back to a width of 80
// instead of failing as a short "ColTotal" does.
TEST_F(FormatDBGrid, ShortWidthListsAndHiddenColumns) {
  // A column is hidden when its "ColVisual" item is 0 or equals HideColTag, and a hidden column
  // also gets width 0. With HideColTag 5 the item -1 has no special meaning any more, so the
  // second column is visible at its 120.
  const struct {
    int HideColTag;
    const char* Visual;
    std::vector<bool> Visible;
    std::vector<int> Widths;
  } cases[] = {
      {-1, "ColVisual=0,-1,1", {false, false, true}, {0, 0, 80}},
      {5, "ColVisual=5,-1,1", {false, true, true}, {0, 120, 80}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Visual);
    home_.WriteIni(Join({kLook, MoreGrid({"ColWidth=100,120", "ColTotal=1,2,3", c.Visual, "ColTag=1,2,3",
                                          "ColAlign=C,D,0.00", "ColColor=clWhite,clWhite,clCream",
                                          "ColStyle=0,1,2", "ColDBWidth=10,20,0", "ColDataType=0,0,2"})}));
    TGridForm form;
    TFormatDBGrid f(form);
    f.SetNodeHead("Money");
    f.HideColTag = c.HideColTag;
    // Without the space column the grid has exactly the three configured columns, which match the
    // expected lists one to one.
    f.SpaceColFlag = false;
    f.FormatDBGrid(form.DBMoreGrid, false, true, false);
    ASSERT_EQ(form.DBMoreGrid.ColumnCount(), 3);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(form.DBMoreGrid.Column(i).Visible, c.Visible[i]) << i;
      EXPECT_EQ(form.DBMoreGrid.Column(i).Width, c.Widths[i]) << i;
    }
    EXPECT_EQ(form.DBMoreGrid.Column(2).Font.Style, fsItalic);
  }
}

// A menu section of the wrong length counts as "no menu wanted" and not as an error. With the
// right length, the items copied from the host come first and the formatter's own two follow.
TEST_F(FormatDBGrid, GridMenuNeedsExactlyTenEntriesAndKeepsCopiedItemsInFront) {
  auto& host = form_->MakeComponent<TPopupMenu>("pmHost");
  int hostClicks = 0;
  TMenuItem& tb = host.AddItem("TBItem1", "查询");
  tb.OnClick = [&](TComponent&) { ++hostClicks; };
  // Disabled before the copy is made, to show that the copy takes over the state of an item and
  // not just its caption.
  tb.SetEnabled(false);
  host.AddItem("TBItem1Sub", "子项");  // a second top-level item

  {  // nine entries: no menu at all, not even the copied items
    TGridForm form;
    TFormatDBGrid f(form);
    f.SetNodeHead("Money");
    f.SetGridPopupMenu(host);
    // Ten lines from the start of kMenu are the header and nine entries, Menu1 to Menu9, one too
    // few.
    TLines nine(kMenu.begin(), kMenu.begin() + 10);
    home_.WriteIni(Join({kLook, nine, kMoreGrid}));
    f.FormatDBGrid(form.DBMoreGrid, true, true, false);
    EXPECT_EQ(form.DBMoreGrid.PopupMenu(), nullptr);
    EXPECT_TRUE(f.CreateProcessFlag());
  }

  const TLines ini = Join({kLook, kMenu, kMoreGrid});
  // Written before Formatter() is called for the first time, as that call makes the formatter and
  // reads the look. Dressed() then writes the same text again, which changes nothing.
  home_.WriteIni(ini);
  Formatter().SetGridPopupMenu(host);
  TFormatDBGrid& f = Dressed(ini);
  const auto& items = f.GridPopupMenu().Items();
  // Two copied items, then p05 and p06. The entries captioned "保留" produce no item.
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0]->Name(), "TBItem1");
  EXPECT_EQ(items[0]->Caption(), "查询");
  EXPECT_FALSE(items[0]->Enabled());
  EXPECT_EQ(items[1]->Name(), "TBItem1Sub");
  EXPECT_EQ(items[2]->Name(), "p05");
  EXPECT_EQ(items[2]->Caption(), "导出数据");
  EXPECT_EQ(items[2]->ImageIndex(), 3);
  EXPECT_EQ(items[3]->Name(), "p06");
  EXPECT_EQ(items[3]->Caption(), "打印预览");
  EXPECT_EQ(items[3]->ImageIndex(), 7);
  const auto& exports = items[2]->Items();
  ASSERT_EQ(exports.size(), 3u);
  // The captions are Menu6 to Menu8 without their outer blanks and tab. Items that have no key in
  // [GridMenuIcon] get the image index -1.
  const struct {
    const char* Name;
    const char* Caption;
    int Image;
  } subs[] = {
      {"p0501", "导出到 Excel 文件", 4}, {"p0502", "导出到网页文件", -1}, {"p0503", "导出到文本文件", -1}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(exports[i]->Name(), subs[i].Name);
    EXPECT_EQ(exports[i]->Caption(), subs[i].Caption);
    EXPECT_EQ(exports[i]->ImageIndex(), subs[i].Image);
  }
  // The name is given in lower case on purpose: items are found without regard to case. The click
  // below then reaches the handler of the host's own item, so the copy carries OnClick along.
  f.SetPopupItemEnabled("tbitem1", true);
  items[0]->Click();
  EXPECT_EQ(hostClicks, 1);
  EXPECT_EQ(host.Items().size(), 2u);  // the host's menu is left as it was
}

TEST_F(FormatDBGrid, SpaceColumnWidthAtSetUpFollowsTheScreen) {
  // The width is what the screen leaves, less 20: 1280 - 1000 - 20 = 260. With 1010 just 10 are
  // left, less than the margin, and the column takes them whole. Nothing left (1280) or columns
  // wider than the screen (1400) give 0, not a negative width.
  const struct {
    int Screen;
    const char* Widths;
    int Expected;
  } cases[] = {{1280, "400,300,300", 260},
               {1010, "400,300,300", 10},
               {1280, "640,320,320", 0},
               {1280, "700,300,400", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Widths);
    // Set before the grid is dressed, since the width is worked out during the set-up. The panel
    // is 1100 wide in each case and plays no part here.
    ui_.SetScreenSize({c.Screen, 800});
    home_.WriteIni(
        Join({kLook, MoreGrid({std::string("ColWidth=") + c.Widths, "ColTotal=1,2,3", "ColVisual=1,1,1",
                               "ColTag=1,2,3", "ColAlign=C,D,0.00", "ColColor=clWhite,clWhite,clCream",
                               "ColStyle=0,1,clRed", "ColDBWidth=10,20,0", "ColDataType=0,0,2"})}));
    TGridForm form;
    TFormatDBGrid f(form);
    f.SetNodeHead("Money");
    f.FormatDBGrid(form.DBMoreGrid, false, true, false);
    ASSERT_EQ(form.DBMoreGrid.ColumnCount(), 4);
    EXPECT_EQ(form.DBMoreGrid.Column(3).Width, c.Expected);
  }
}

TEST_F(FormatDBGrid, RefitFillsTheParentAndHidesColumnsDraggedToZero) {
  TFormatDBGrid& f = Dressed(Join({kLook, kMoreGrid}));  // widths 100 + 120 + 200
  ASSERT_EQ(form_->PanMain.ClientWidth(), 1100);
  // The other two columns take 320, so the totals are 1000, 1090, 1100 and 1220 against a panel of
  // 1100. A rest of 100 gives 100 - 30 = 70, a small rest of 10 gives the fixed 20, and no rest or
  // a negative one gives 0.
  const struct {
    int Width;  // of the first column, making the visible total
    int Expected;
  } cases[] = {{680, 70}, {770, 20}, {780, 0}, {900, 0}};
  for (const auto& c : cases) {
    Grid().Column(0).Width = c.Width;
    // Writing Width directly does not stand for a user's drag, so the refit is called by hand
    // here; further down SetColumnWidth brings it about through the event.
    f.FitSpaceColumn();
    EXPECT_EQ(Grid().Column(3).Width, c.Expected) << c.Width;
  }
  Grid().Column(0).Width = 100;
  Grid().SetColumnWidth(1, 0);  // as a user's drag: the width-change event refits
  EXPECT_FALSE(Grid().Column(1).Visible);
  // The hidden column no longer counts: 100 + 200 = 300 are in use, and 1100 - 300 - 30 leaves
  // 770.
  EXPECT_EQ(Grid().Column(3).Width, 1100 - 300 - 30);
}

TEST_F(FormatDBGrid, NodeHeadSetTwiceCarriesThePrefixTwice) {
  TFormatDBGrid f(*form_);
  f.SetDBGrid(&Grid());
  EXPECT_EQ(f.NodeName(), "DBMoreGrid");
  // Each call puts the head in front of the current node name, while NodeHead() keeps just the
  // last head. A formatter should get its head once, as Formatter() does, or it looks for a
  // section that does not exist.
  f.SetNodeHead("Money");
  f.SetNodeHead("Money");
  EXPECT_EQ(f.NodeName(), "MoneyMoneyDBMoreGrid");
  EXPECT_EQ(f.NodeHead(), "Money");
}

// The index section is named after the node with "Index" added, and is read when CreateIndexFlag
// is 1. Direction 0 sorts upwards and 1 downwards; the value 2 leaves the record set without an
// index and is logged.
TEST_F(FormatDBGrid, DefaultIndexFromTheIndexSection) {
  const struct {
    const char* Direction;
    bool Added;
    bool Descending;
  } cases[] = {{"0", true, false}, {"1", true, true}, {"2", false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Direction);
    RemoveFile(home_.LogFile());
    home_.WriteIni(Join({kLook,
                         {"CreateIndexFlag=1"},
                         kMoreGrid,
                         {"[MoneyDBMoreGridIndex]", "IndexName=idxMore", "IndexFields=TradeDate;CompWaterID",
                          std::string("IndexDesc=") + c.Direction}}));
    TGridForm form;
    TFormatDBGrid f(form);
    f.Clock = [] { return kToday; };
    f.SetNodeHead("Money");
    f.FormatDBGrid(form.DBMoreGrid, false, true, false);
    const TRecordSet& set = *f.ClientDataSet();
    if (c.Added) {
      ASSERT_EQ(set.IndexDefs().size(), 1u);
      EXPECT_EQ(set.IndexDefs()[0].Fields, "TradeDate;CompWaterID");
      EXPECT_EQ(set.IndexDefs()[0].Options.Descending, c.Descending);
      EXPECT_TRUE(set.IndexDefs()[0].Options.CaseInsensitive);
      EXPECT_EQ(f.IndexName(), "idxMore");
      EXPECT_FALSE(FileExists(home_.LogFile()));
    } else {
      EXPECT_TRUE(set.IndexDefs().empty());
      EXPECT_EQ(f.IndexName(), "");
      const TLines log = home_.LogLines();
      ASSERT_EQ(log.size(), 1u);
      // rfind with position 0 can match at the very start and nowhere else, so this is a "starts
      // with" test. The reason that follows the prefix is left open.
      EXPECT_EQ(log[0].rfind("20240315: uQDBGrid -> CreateDefaultIndex->索引创建失败", 0), 0u) << log[0];
    }
  }
}

// In this form a field is named "Col" and the tag, and the caption keys A to D give no names. The
// grid keeps the order of the lists (tags 3, 0, 10, 2), while the record set orders its fields by
// tag as numbers, so Col10 comes last and not between Col0 and Col2.
TEST_F(FormatDBGrid, NumberedFormNamesFieldsByTagInSortedTagOrder) {
  home_.WriteIni(Join({kLook,
                       kMenu,
                       {"[SetDBGrid4]", "ColWidth=40,140,130,70", "ColTotal=0,1,2,3", "ColVisual=1,1,1,1",
                        "ColTag=3,0,10,2", "ColAlign=E,C,C,D", "ColColor=clWhite,clWhite,clWhite,clWhite",
                        "ColStyle=0,0,0,0", "ColDBWidth=1,50,64,10", "ColDataType=0,0,0,1", "A=选择",
                        "B=服务器名称", "C=服务器IP", "D=端口", "[FrozenCols]", "SetDBGrid4=2"}}));
  TFormatDBGrid f(*form_);
  f.SetNodeHead("Set");
  // Both assignment errors come before anything changes.
  EXPECT_THROW(
      {
        try {
          f.FormatDBGrid(false, true);
        } catch (const TGridFormatError& e) {
          EXPECT_STREQ(e.what(), "没有指定要显示的DBGrid!");
          // Thrown on after its text was compared, because EXPECT_THROW has to see the exception
          // itself to check the type.
          throw;
        }
      },
      TGridFormatError);
  TRecordSet* own = f.ClientDataSet();
  f.SetClientDataSet(nullptr);  // ignored, so "没有创建 ClientDataSet!" cannot arise
  EXPECT_EQ(f.ClientDataSet(), own);

  f.SetDBGrid(&form_->DBGrid4);
  f.SpaceColFlag = false;
  f.FormatDBGrid(false, true);
  TDBGrid& g = form_->DBGrid4;
  EXPECT_EQ(f.NodeName(), "SetDBGrid4");
  ASSERT_EQ(g.ColumnCount(), 4);
  const char* names[] = {"Col3", "Col0", "Col10", "Col2"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(g.Column(i).FieldName, names[i]);
  EXPECT_TRUE(g.Column(0).Checkboxes);
  // The check box column loses its configured tag 3 to the special one. Its field is still Col3,
  // as the name is made from the list's value.
  EXPECT_EQ(g.Column(0).Tag, TFormatDBGrid::CheckBoxColumnTag);
  // The first key is the stored value of a ticked box and the second that of an empty one.
  EXPECT_EQ(g.Column(0).KeyList, (std::vector<std::string>{"1", "0"}));
  EXPECT_FALSE(g.Column(0).Title.TitleButton);
  EXPECT_FALSE(g.Column(0).ReadOnly);
  EXPECT_EQ(f.CheckBoxFieldName(), "Col3");
  // This is the column's place in the grid. The field Col3 stands at position 2 of the record set,
  // so the index must not be used to reach the field.
  EXPECT_EQ(f.CheckBoxFieldIndex(), 0);
  EXPECT_EQ(g.Column(1).Footer.ValueType, TFooterValueType::StaticText);
  EXPECT_EQ(g.Column(1).Footer.Font, f.GridParam().FooterStyle().Font);  // no maroon in this form
  // Read from [FrozenCols], where the key is the node name and not the grid's own name.
  EXPECT_EQ(g.FrozenCols, 2);

  const TRecordSet& set = *f.ClientDataSet();
  ASSERT_EQ(set.FieldCount(), 4);  // no space column, no tmp99
  // Sizes and types are dealt out in the sorted order too: the first "ColDBWidth" item, 1, goes to
  // Col0 although the first column has tag 3. The fourth type, 1, makes Col10 an integer, and its
  // size of 10 is not used.
  const struct {
    const char* Name;
    TFieldType Type;
    int Size;
  } fields[] = {{"Col0", TFieldType::String, 1},
                {"Col2", TFieldType::String, 50},
                {"Col3", TFieldType::String, 64},
                {"Col10", TFieldType::Integer, 0}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(set.FieldDef(i).Name, fields[i].Name);
    EXPECT_EQ(set.FieldDef(i).DataType, fields[i].Type);
    if (fields[i].Type == TFieldType::String) {
      EXPECT_EQ(set.FieldDef(i).Size, fields[i].Size);
    }
  }
}

// Beware of the index names: "_DOWN" is the ascending order and "_UP" the descending one. A first
// click on a title sorts upwards and further clicks on it alternate.
TEST_F(FormatDBGrid, TitleClicksSortAscendingDescendingAscending) {
  TFormatDBGrid& f = Dressed(
      Join({kLook,
            {"CreateIndexFlag=1"},
            kMoreGrid,
            {"[MoneyDBMoreGridIndex]", "IndexName=idxMore", "IndexFields=ChangeMoney", "IndexDesc=1"}}));
  // The rows are in order neither by date upwards nor downwards, and the default index on
  // ChangeMoney puts them in yet another order, so the first date tells whether the click has
  // sorted.
  AddRows({{"2024-03-02", "B", "1"}, {"2024-03-01", "A", "2"}, {"2024-03-03", "C", "3"}});
  const TRecordSet& set = *f.ClientDataSet();
  const struct {
    const char* Index;
    TSortMarker Marker;
    const char* FirstDate;
  } clicks[] = {{"TradeDate_DOWN", TSortMarker::Ascending, "2024-03-01"},
                {"TradeDate_UP", TSortMarker::Descending, "2024-03-03"},
                {"TradeDate_DOWN", TSortMarker::Ascending, "2024-03-01"}};
  for (const auto& c : clicks) {
    ClickCell(0, -1);
    EXPECT_EQ(f.IndexName(), c.Index);
    EXPECT_EQ(Grid().Column(0).Title.SortMarker, c.Marker);
    EXPECT_EQ(set.CellText(0, 0), c.FirstDate);
    EXPECT_EQ(set.IndexDefs().size(), 1u);  // the default index went with the first click
  }
}

// The footers are worked out from the rows in view. All three give 100.5 + 20 + 3.25 = 123.75;
// with the filter the second row drops out and 100.5 + 3.25 = 103.75 is left.
TEST_F(FormatDBGrid, FooterSumsCoverOnlyTheFilteredRows) {
  TFormatDBGrid& f = Dressed(Join({kLook, kMoreGrid}));
  AddRows({{"2024-03-01", "1", "100.5"}, {"2024-03-02", "0", "20"}, {"2024-03-03", "1", "3.25"}});
  EXPECT_EQ(Grid().FooterText(0), "合计");
  EXPECT_EQ(Grid().FooterText(1), "3");
  EXPECT_EQ(Grid().FooterText(2), "123.75");
  f.ClientDataSet()->SetFilter("CompWaterID=1");
  // Setting the filter text alone does not apply it; this switch does.
  f.ClientDataSet()->SetFiltered(true);
  EXPECT_EQ(Grid().FooterText(1), "2");
  EXPECT_EQ(Grid().FooterText(2), "103.75");
}

// A grid with the two special columns: E in "ColAlign" makes the first one check boxes, and 99 in
// "ColTotal" makes the third one edit buttons. The Name column between them is an ordinary one,
// for comparison.
const TLines kCheckGrid = {"[MoneyDBMoreGrid]",
                           "ColWidth=40,100,100",
                           "ColTotal=0,0,99",
                           "ColVisual=1,1,1",
                           "ColTag=1,2,3",
                           "ColAlign=E,C,C",
                           "ColColor=clWhite,clWhite,clWhite",
                           "ColStyle=0,0,0",
                           "ColDBWidth=1,10,10",
                           "ColDataType=0,0,0",
                           "Chk=选",
                           "Name=名称",
                           "Memo=详情"};

TEST_F(FormatDBGrid, CellColoursOddEvenCurrentChecked) {
  TFormatDBGrid& f = Dressed(Join({kLook, kCheckGrid}));
  AddRows({{"0", "r1", "m"}, {"0", "r2", "m"}, {"0", "r3", "m"}, {"1", "r4", "m"}, {"1", "r5", "m"}});
  // Paints the whole grid onto a recording canvas and takes the brush that was set when the given
  // text was drawn. The text has to be unique in the grid, which is why the rows are told apart by
  // r1 to r5 and not by the repeated "m".
  auto brushOf = [&](const std::string& text) {
    const TRecordingCanvas canvas = ui_.Paint(Grid());
    for (const TCanvasCall& call : canvas.CallsOf(TCanvasOp::TextRect))
      if (call.Text == text) return call.Brush.Color;
    ADD_FAILURE() << "no cell " << text;
    return clNone;
  };
  // The colours 1 to 4 are OldColor, EvenColor, SelectColor and CheckedColor from kLook. Checked
  // wins over current, and current wins over odd and even: r4 keeps 4 when it becomes the current
  // row, while r3 goes back from 3 to the odd colour 1.
  const struct {
    int Current;
    std::vector<TColor> Expected;  // rows r1 .. r5
  } cases[] = {
      {3, {1, 2, 3, 4, 4}},  // odd, even, current, checked, checked
      {4, {1, 2, 1, 4, 4}},  // a checked current row stays checked
  };
  for (const auto& c : cases) {
    f.ClientDataSet()->SetRecNo(c.Current);
    for (int r = 0; r < 5; ++r)
      // GCC 12: -Wrestrict in libstdc++ (see restrict_warning.h)
      VANTREL_STRING_COPY_BEGIN
    EXPECT_EQ(brushOf("r" + std::to_string(r + 1)), c.Expected[r]) << "row " << r + 1;
    VANTREL_STRING_COPY_END
  }
  f.ChangeRowColorFlag = false;
  // Moves the current row away from r2, so that neither the selection nor a tick can be the source
  // of its colour.
  f.ClientDataSet()->SetRecNo(1);
  EXPECT_EQ(brushOf("r2"), clWhite);  // the column's own colour
}

TEST_F(FormatDBGrid, MouseDownTogglesTheCheckBoxAndRunsEditButtonsOncePerClick) {
  TFormatDBGrid& f = Dressed(Join({kLook, kCheckGrid}));
  f.CheckBoxFlag = true;
  // The index of the check box column; clicks in other columns must leave the field alone.
  f.CheckColFlag = 0;
  int clicks = 0;
  const TComponent* sender = nullptr;
  f.EditButtonClick = [&](TComponent& s, bool&) {
    ++clicks;
    sender = &s;
  };
  AddRows({{"0", "r1", "m"}, {"1", "r2", "m"}});
  TRecordSet& set = *f.ClientDataSet();
  // The clicks build on one another. Row 1 starts at "1" and goes to "0" and back to "1", the
  // click on the Name column leaves it, then row 0 goes from "0" to "1" and back. Without a sort
  // or filter the row in view is also the row in the record set.
  const struct {
    int Column;
    int Row;
    const char* Expected;  // check field of the row afterwards
  } cases[] = {{0, 1, "0"}, {0, 1, "1"}, {1, 1, "1"}, {0, 0, "1"}, {0, 0, "0"}};
  for (const auto& c : cases) {
    ClickCell(c.Column, c.Row);
    EXPECT_EQ(std::string(set.CellText(c.Row, 0)), c.Expected) << c.Column << "," << c.Row;
  }
  EXPECT_EQ(clicks, 0);
  // A press on the title goes through the same mouse event as one on a cell, so it must be told
  // apart from a click on a button.
  ClickCell(2, -1);  // the title of the edit-button column
  EXPECT_EQ(clicks, 0);
  ClickCell(2, 1);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(sender, &Grid());
  EXPECT_FALSE(FileExists(home_.LogFile()));
}

TEST_F(FormatDBGrid, TitleColourFollowsTheFocus) {
  Dressed(Join({kLook, kMoreGrid}));
  ASSERT_TRUE(ui_.Focus(Grid()));
  // The hot colour from kLook, taken on as the grid gets the focus. Leaving it brings TitleUpColor
  // back, which in kLook has the same value as the header's Color.
  EXPECT_EQ(Grid().FixedColor, 0x00F5D9B8u);
  ASSERT_TRUE(ui_.Focus(form_->txtOther));
  EXPECT_EQ(Grid().FixedColor, 0x00EFE3D6u);
}

// The second column has width 0 and is left out of the list altogether, as is the space column.
// The third is hidden by "ColVisual" but has a width, so it is listed without a tick and can be
// shown again.
TEST_F(FormatDBGrid, PopupFillsTheColumnListAndTheToggleShowsAndHidesColumns) {
  auto& host = form_->MakeComponent<TPopupMenu>("pmHost");
  host.AddItem("TBItem2", "显示列");
  const TLines ini = Join({kLook, kMenu,
                           MoreGrid({"ColWidth=100,0,120", "ColTotal=1,2,3", "ColVisual=1,1,0",
                                     "ColTag=1,2,3", "ColAlign=C,D,0.00", "ColColor=clWhite,clWhite,clCream",
                                     "ColStyle=0,1,clRed", "ColDBWidth=10,20,0", "ColDataType=0,0,2"})});
  home_.WriteIni(ini);
  Formatter().SetGridPopupMenu(host);
  TFormatDBGrid& f = Dressed(ini);
  TPopupMenu& menu = f.GridPopupMenu();
  // The reference stays in use over both openings: a rebuild replaces the entries under this item
  // and leaves the item itself in place.
  TMenuItem& list = *menu.Items()[0];
  for (int round = 0; round < 2; ++round) {  // rebuilt, not added to, at every opening
    menu.Popup(10, 10);
    ASSERT_EQ(list.Items().size(), 2u);
    EXPECT_EQ(list.Items()[0]->Name(), "TBItem27");
    EXPECT_EQ(list.Items()[0]->Caption(), "交易日期");
    EXPECT_TRUE(list.Items()[0]->Checked());
    // The number in the name goes up with the column's index, so the left-out second column leaves
    // a gap between 27 and 29.
    EXPECT_EQ(list.Items()[1]->Name(), "TBItem29");
    EXPECT_EQ(list.Items()[1]->Caption(), "划转金额");
    EXPECT_FALSE(list.Items()[1]->Checked());
  }
  // Top-level item k follows the k-th "ColVisual" item.
  EXPECT_TRUE(menu.Items()[0]->Visible());
  EXPECT_TRUE(menu.Items()[1]->Visible());
  // The third "ColVisual" item is 0, and it hides the third top-level item, the print preview, as
  // well as the third column.
  EXPECT_FALSE(menu.Items()[2]->Visible());

  ASSERT_FALSE(Grid().Column(2).Visible);
  // The second entry belongs to the third column, because the list skips one. The toggle has to
  // find its column by something other than the entry's position.
  list.Items()[1]->Click();
  EXPECT_TRUE(list.Items()[1]->Checked());
  EXPECT_TRUE(Grid().Column(2).Visible);
  list.Items()[0]->Click();
  EXPECT_FALSE(Grid().Column(0).Visible);
}

TEST_F(FormatDBGrid, ExportsAskForAFileAndAddTheDefaultExtension) {
  TFormatDBGrid& f = Dressed(Join({kLook, kMenu, kMoreGrid}));
  AddRows({{"2024-03-01", "A1", "100.5"}});
  const std::string dir = home_.Dir();
  using TExport = bool (TFormatDBGrid::*)(TDBGrid&, bool, const std::string&);
  // The extension is added unless the chosen name already ends in it, compared without regard to
  // case. An unlike ending is kept and followed by the right one: "list.txt" becomes
  // "list.txt.xls", and ".html" does not pass for ".htm".
  const struct {
    TExport Export;
    const char* Ext;
    const char* Filter;
    const char* Chosen;
    const char* Written;
  } cases[] = {
      {&TFormatDBGrid::ExportGridToExcel, "xls", "Excel 文档 (*.xls)|*.XLS", "list.xls", "list.xls"},
      {&TFormatDBGrid::ExportGridToExcel, "xls", "Excel 文档 (*.xls)|*.XLS", "LIST2.XLS", "LIST2.XLS"},
      {&TFormatDBGrid::ExportGridToExcel, "xls", "Excel 文档 (*.xls)|*.XLS", "list3", "list3.xls"},
      {&TFormatDBGrid::ExportGridToExcel, "xls", "Excel 文档 (*.xls)|*.XLS", "list.txt", "list.txt.xls"},
      {&TFormatDBGrid::ExportGridToHTML, "htm", "HTML 文件 (*.htm)|*.htm", "页面.html", "页面.html.htm"},
      {&TFormatDBGrid::ExportGridToText, "txt", "文本文件 (*.txt)|*.TXT", "明细.TXT", "明细.TXT"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Chosen);
    // Stands for the user's choice in the dialog. It holds a reference to the current case, so it
    // is set anew in each turn.
    ui_.SaveDialogResponder = [&](const TSaveDialogOptions&) { return TSaveDialogResult{dir + c.Chosen, 1}; };
    EXPECT_TRUE((f.*c.Export)(Grid(), true, "init"));
    const TSaveDialogOptions& asked = ui_.SaveDialogs().back();
    EXPECT_EQ(asked.DefaultExt, c.Ext);
    EXPECT_EQ(asked.Filter, c.Filter);
    EXPECT_EQ(asked.FileName, "init");
    EXPECT_TRUE(FileExists(dir + c.Written));
  }
  // The name without the added extension must not have been written as well.
  EXPECT_FALSE(FileExists(dir + "list.txt"));

  // Cancelled: false, no file, nothing logged.
  ui_.SaveDialogResponder = nullptr;
  // Without a responder the headless dialog counts as cancelled. The result is false as for a
  // failure, and just the log tells the two apart.
  EXPECT_FALSE(f.ExportGridToExcel(Grid(), true, ""));
  EXPECT_FALSE(FileExists(home_.LogFile()));

  // A file that cannot be written is logged with the export's prefix.
  ui_.SaveDialogResponder = [&](const TSaveDialogOptions&) {
    // The folder "missing" was never created, so the file cannot be opened there.
    return TSaveDialogResult{dir + "missing" + PathDelimiter + "list.xls", 1};
  };
  EXPECT_FALSE(f.ExportGridToExcel(Grid(), true, ""));
  const TLines log = home_.LogLines();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].rfind("20240315: uQDBGrid -> ExportGridToExcel ->", 0), 0u) << log[0];
  // Something has to follow the prefix: a line without a reason would pass the check above.
  EXPECT_GT(log[0].size(), std::string("20240315: uQDBGrid -> ExportGridToExcel ->").size());

  // The menu's item runs the export with an empty initial name.
  ui_.SaveDialogResponder = [&](const TSaveDialogOptions&) { return TSaveDialogResult{dir + "menu", 1}; };
  // No host menu was copied in this test, so item 0 is the export submenu, and its item 2 is the
  // text export.
  f.GridPopupMenu().Items()[0]->Items()[2]->Click();
  EXPECT_EQ(ui_.SaveDialogs().back().FileName, "");
  EXPECT_TRUE(FileExists(dir + "menu.txt"));
}

// An export that is refused tells the user why, besides the error log: the trader named a
// file and would otherwise see nothing happen.
TEST_F(FormatDBGrid, ARefusedExportShowsItsReason) {
  TFormatDBGrid& f = Dressed(Join({kLook, kMenu, kMoreGrid}));
  const std::string dir = home_.Dir();
  // A worksheet of the xls format has 65536 rows, so that many records leave no room for the
  // titles. The emoji has no GBK code, and the text export writes GBK. In the last case the reason
  // names the path, which contains "missing".
  const struct {
    const char* Why;
    int Item;  // in the export submenu: 0 Excel, 1 HTML, 2 text
    std::vector<std::vector<std::string>> Rows;
    std::string Chosen;
    const char* Prefix;
    const char* InReason;
  } cases[] = {
      {"more rows than a worksheet holds", 0,
       std::vector<std::vector<std::string>>(65536, {"2024-03-01", "A1", "1"}), dir + "big.xls",
       "uQDBGrid -> ExportGridToExcel ->", "65536"},
      {"a character without a GBK form",
       2,
       {{"2024-03-01", "A😀", "1"}},
       dir + "emoji.txt",
       "uQDBGrid -> ExportGridToText ->",
       "GBK"},
      {"a file that cannot be written",
       1,
       {{"2024-03-01", "A1", "1"}},
       dir + "missing" + PathDelimiter + "list.htm",
       "uQDBGrid -> ExportGridToHTML ->",
       "missing"},
  };
  std::size_t logged = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Why);
    // Removes the rows of the case before but keeps the fields, so AddRows can go on without
    // dressing the grid again.
    f.ClientDataSet()->EmptyDataSet();
    AddRows(c.Rows);
    ui_.ClearMessageBoxes();
    ui_.SaveDialogResponder = [&](const TSaveDialogOptions&) { return TSaveDialogResult{c.Chosen, 1}; };
    ui_.ChooseMenuItem(*f.GridPopupMenu().Items()[0]->Items()[static_cast<std::size_t>(c.Item)]);

    // A refused export leaves no partly written file under the chosen name.
    EXPECT_FALSE(FileExists(c.Chosen));
    const TLines log = home_.LogLines();
    // The log is not cleared between the cases; it has to grow by exactly one line each time.
    ASSERT_EQ(log.size(), ++logged);
    const std::string head = std::string("20240315: ") + c.Prefix;
    ASSERT_EQ(log.back().rfind(head, 0), 0u) << log.back();
    // The search starts behind the prefix, so the reason has to be in the message itself.
    EXPECT_NE(log.back().find(c.InReason, head.size()), std::string::npos) << log.back();

    // One box for each failure. It carries the same reason as the log and belongs to the form the
    // grid stands on.
    ASSERT_EQ(ui_.MessageBoxes().size(), 1u);
    const auto& box = ui_.MessageBoxes()[0];
    EXPECT_EQ(box.Title, "系统提示");
    EXPECT_NE(box.Text.find(c.InReason), std::string::npos) << box.Text;
    EXPECT_EQ(box.Flags, mb::Ok | mb::IconInformation);
    EXPECT_EQ(box.Owner, "frmGridTest");
  }

  // A written file and a cancelled dialog show nothing.
  ui_.ClearMessageBoxes();
  f.ClientDataSet()->EmptyDataSet();
  AddRows({{"2024-03-01", "A1", "1"}});
  ui_.SaveDialogResponder = [&](const TSaveDialogOptions&) { return TSaveDialogResult{dir + "ok.xls", 1}; };
  EXPECT_TRUE(f.ExportGridToExcel(Grid(), true, ""));
  ui_.SaveDialogResponder = nullptr;
  EXPECT_FALSE(f.ExportGridToText(Grid(), true, ""));
  EXPECT_TRUE(ui_.MessageBoxes().empty());
}

TEST_F(FormatDBGrid, PrintHidesTheSpaceColumnOnlyWhileThePreviewIsOpen) {
  TFormatDBGrid& f = Dressed(Join({kLook, kMenu, kMoreGrid}));
  AddRows({{"2024-03-01", "A1", "100.5"}});
  // The placeholder is replaced when the pages are laid out, with the date of the formatter's
  // Clock as LongDateText writes it.
  f.BeforeGridStrings = std::vector<std::string>{"打印日期：%[Today]"};
  f.AfterGridStrings = std::vector<std::string>{"以上共一笔"};
  int previews = 0;
  std::vector<std::string> before;
  // Registered before the menu click, because the preview is modal: this code runs while it is
  // open, the one moment at which the space column is hidden. The counter proves that the checks
  // inside took place.
  ui_.OnModal("frmPrintPreview", [&](TForm&) {
    ++previews;
    EXPECT_FALSE(Grid().Column(3).Visible);
    const auto pages = f.PrintDBGrid().LayoutPages();
    ASSERT_FALSE(pages.empty());
    before = pages[0].TextsOf(TPrintedPart::BeforeGrid);
  });
  f.GridPopupMenu().Items()[1]->Click();  // "p06"
  EXPECT_EQ(previews, 1);
  // Shown again once the preview has closed; otherwise the grid on the form would lose its filler
  // after a print.
  EXPECT_TRUE(Grid().Column(3).Visible);
  EXPECT_EQ(before, std::vector<std::string>{"打印日期：2024-03-15 星期五"});
  const TPrintDBGrid& p = f.PrintDBGrid();
  EXPECT_EQ(p.DBGrid, &Grid());
  EXPECT_TRUE(p.ColorPrint);
  EXPECT_TRUE(p.FitColWidths);
  EXPECT_EQ(p.PageHeader.CenterText, "");
  EXPECT_EQ(p.PageHeader.LineType, TPageLineType::SingleLine);
  // The page number's placeholder stays in the text as it is, since the number differs from page
  // to page.
  EXPECT_EQ(p.PageFooter.CenterText, "第 &[Page] 页");
  EXPECT_EQ(p.PageFooter.LineType, TPageLineType::SingleLine);
  EXPECT_EQ(p.AfterGridText, std::vector<std::string>{"以上共一笔"});
  EXPECT_FALSE(FileExists(home_.LogFile()));
}

TEST_F(FormatDBGrid, PrintSucceedsWhateverWasDoneInThePreviewAndFailsOnlyOnAnError) {
  TFormatDBGrid& f = Dressed(Join({kLook, kMenu, kMoreGrid}));
  AddRows({{"2024-03-01", "A1", "100.5"}});
  // The result of Print tells whether the preview could be shown, not whether paper came out:
  // closing it, cancelling the print dialog and printing all give true. Confirm is also the
  // expected value of Printed(), as it is true just where the button is pressed.
  const struct {
    const char* Name;
    bool PressPrint;  // the preview's print button
    bool Confirm;     // the print dialog's answer
  } cases[] = {{"closed at once", false, false}, {"print cancelled", true, false}, {"printed", true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    int previews = 0;
    ui_.PrintResponder = [&](const THeadlessBackend::TPrintJob&) { return c.Confirm; };
    ui_.OnModal("frmPrintPreview", [&](TForm& form) {
      ++previews;
      // A cast to a reference throws if another form was opened under this name, so the buttons
      // below are known to exist.
      auto& preview = dynamic_cast<TfrmPrintPreview&>(form);
      if (c.PressPrint) ui_.Click(preview.btnPrint);
      EXPECT_EQ(preview.Printed(), c.Confirm);
      ui_.Click(preview.btnClose);
    });
    EXPECT_TRUE(f.Print(f.PrintDBGrid(), "资金明细"));
    EXPECT_EQ(previews, 1);
  }
  EXPECT_FALSE(FileExists(home_.LogFile()));

  // A print component without a grid cannot show a preview: an error, logged.
  TPrintDBGrid unbound;
  int previews = 0;
  ui_.OnModal("frmPrintPreview", [&](TForm&) { ++previews; });
  EXPECT_FALSE(f.Print(unbound, ""));
  // The missing grid is noticed before the preview opens, so the user does not get an empty
  // window.
  EXPECT_EQ(previews, 0);
  EXPECT_EQ(home_.LogLines(), TLines{"20240315: uQDBGrid -> Print -> 数据打印失败!没有要打印的表格"});
}

TEST(FormatDBGridDates, LongDateTextNamesTheWeekdayInChinese) {
  // Sunday and Monday are both included, since the count of weekdays starts over between them. The
  // others cover 29 February in a leap year and the last day of a century's final 1900s year. The
  // time fields are left at zero.
  const struct {
    LocalDateTime When;
    const char* Expected;
  } cases[] = {{{2024, 3, 15}, "2024-03-15 星期五"},  {{2024, 3, 17}, "2024-03-17 星期日"},
               {{2024, 3, 18}, "2024-03-18 星期一"},  {{2000, 2, 29}, "2000-02-29 星期二"},
               {{1999, 12, 31}, "1999-12-31 星期五"}, {{2026, 12, 19}, "2026-12-19 星期六"}};
  for (const auto& c : cases) EXPECT_EQ(TFormatDBGrid::LongDateText(c.When), c.Expected);
}

}  // namespace
}  // namespace vantrel
