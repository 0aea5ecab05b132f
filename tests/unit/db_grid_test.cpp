// The data grid: display formats, code and check-box columns, painting only what is in
// view, frozen columns, footer values, title-click sorting, mouse and keys.

#include "ui/db_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/data_source.h"
#include "common/file_system.h"
#include "common/record_set.h"
#include "test_support.h"
#ifdef _WIN32
#include <windows.h>

#include "desktop_lock_win.h"
#include "ui/menus.h"
#include "win32/win32_backend.h"
#endif
#include "common/restrict_warning.h"
#include "ui/display_format.h"
#include "ui/form.h"
#include "ui/headless.h"

namespace vantrel {
namespace {

// --- display formats -----------------------------------------------------------------

struct FormatCase {
  const char* Text;
  const char* Format;
  const char* Expected;
};

TEST(DisplayFormat, RoundsHalfUpOnTheDecimalText) {
  const FormatCase cases[] = {
      {"12345.675", "0.00", "12345.68"},
      {"1.005", "0.00", "1.01"},  // 1.00499999... as a double
      {"-0.005", "0.00", "-0.01"},
      {"-0.004", "0.00", "0.00"},  // a rounded zero has no sign
      {"9.995", "0.00", "10.00"},
      {"999.9995", "#,##0.000", "1,000.000"},
      {"2.5", "0", "3"},
      {"-2.5", "0", "-3"},
      {"0.04", "0.0", "0.0"},
      {"1234567.5", "#,##0.00", "1,234,567.50"},
      {"-1234.5", "#,##0.00", "-1,234.50"},
      {"12", "#0.00", "12.00"},
      {"0.5", "#.00", ".50"},
      {".5", "0.00", "0.50"},
      {"+7", "0", "7"},
      {"007.10", "0.000", "7.100"},
      {"12345678901234567890.125", "#,##0.00", "12,345,678,901,234,567,890.13"},
      {"100", "0.00元", "100.00元"},
      // Not numbers, or no usable format: unchanged.
      {"1e3", "0.00", "1e3"},
      {"abc", "0.00", "abc"},
      {"", "0.00", ""},
      {" 12", "0.00", " 12"},
      {"1.2.3", "0.00", "1.2.3"},
      {"-", "0.00", "-"},
      {"12.5", "", "12.5"},
      {"12.5", "abc", "12.5"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatNumberText(c.Text, c.Format), c.Expected) << c.Text << " with " << c.Format;
  }
}

TEST(DisplayFormat, DecimalSumIsExactAtAnySize) {
  struct SumCase {
    std::vector<const char*> Texts;
    const char* Sum;
    long long Count;
    const char* Average2;
  };
  const SumCase cases[] = {
      {{"0.1", "0.2", "-0.3"}, "0.0", 3, "0.00"},
      {{}, "0", 0, "0.00"},
      {{"1.5", "abc", "", "1e3", "2"}, "3.5", 2, "1.75"},
      {{"-1", "-0.01"}, "-1.01", 2, "-0.51"},  // -0.505 away from zero
      {{"9223372036854775807", "9223372036854775807", "2"},
       "18446744073709551616",
       3,
       "6148914691236517205.33"},
      {{"99999999999999999.99", "0.01"}, "100000000000000000.00", 2, "50000000000000000.00"},
      {{"1", "0.000000000000000000001"}, "1.000000000000000000001", 2, "0.50"},
      {{"2", "2", "2.01"}, "6.01", 3, "2.00"},  // 2.00333
  };
  for (const auto& c : cases) {
    TDecimalSum sum;
    for (const char* t : c.Texts) sum.Add(t);
    EXPECT_EQ(sum.Text(), c.Sum);
    EXPECT_EQ(sum.Count(), c.Count);
    EXPECT_EQ(sum.Quotient(std::max<long long>(1, sum.Count()), 2), c.Average2) << c.Sum;
  }
}

// --- the grid ------------------------------------------------------------------------

// A record set of string fields F0, F1 ... whose cells read "<field letter><row>" unless given.
void Fill(TRecordSet& set, int fields, int rows) {
  TDisableControlsScope quiet(set);
  for (int r = 0; r < rows; ++r) {
    set.Append();
    for (int f = 0; f < fields; ++f)
      // GCC 12: -Wrestrict in libstdc++ (see restrict_warning.h)
      VANTREL_STRING_COPY_BEGIN
    set.SetText(f, std::string(1, static_cast<char>('A' + f)) + std::to_string(r));
    VANTREL_STRING_COPY_END
    set.Post();
  }
  set.First();
}

void Define(TRecordSet& set, std::vector<std::string> names) {
  set.Close();
  set.ClearFieldDefs();
  for (const auto& n : names) set.AddFieldDef(n, TFieldType::String, 30);
  set.CreateDataSet();
}

void AddRow(TRecordSet& set, std::vector<std::string> values) {
  set.Append();
  for (std::size_t f = 0; f < values.size(); ++f) set.SetText(static_cast<int>(f), values[f]);
  set.Post();
}

class DbGrid : public ::testing::Test {
 protected:
  DbGrid() {
    form->SetBounds(0, 0, 600, 500);
    grid.SetBounds(0, 0, 400, 300);  // inside a 1-pixel border: title 1..22, rows of 21 from 22
    source.SetDataSet(&set);
    grid.SetDataSource(&source);
  }

  TGridColumn& AddColumn(std::string field, int width = 100) {
    auto& c = grid.AddColumn();
    c.FieldName = std::move(field);
    c.Width = width;
    c.Title.Caption = "T" + c.FieldName;
    grid.ColumnsChanged();
    return c;
  }

  // Texts drawn in data rows, row by row.
  std::vector<std::string> DataTexts(const TRecordingCanvas& canvas) {
    std::vector<std::string> out;
    for (const auto& call : canvas.CallsOf(TCanvasOp::TextRect)) {
      if (call.Rect.Top >= 22 && call.Rect.Top < 299) out.push_back(call.Text);
    }
    return out;
  }

  TPoint Centre(int column, int row) {
    auto r = grid.CellRect(column, row);
    EXPECT_TRUE(r.has_value()) << column << "," << row;
    return r ? TPoint{(r->Left + r->Right) / 2, (r->Top + r->Bottom) / 2} : TPoint{};
  }

  THeadlessBackend ui;
  std::unique_ptr<TForm> form = CreateForm<TForm>("frmGrid");
  TDBGrid& grid = form->Make<TDBGrid>(*form, "grid");
  TRecordSet set;
  TDataSource source;
};

TEST_F(DbGrid, CodeColumnsShowThePickTextAndCheckBoxesFollowTheFirstKey) {
  Define(set, {"DIR", "SEL", "AMT", "NOFIELD"});
  AddRow(set, {"1", "1", "1234.5"});
  AddRow(set, {"0", "0", "-0.005"});
  AddRow(set, {"7", "x", "abc"});
  auto& dir = AddColumn("dir");  // field names ignore case
  dir.KeyList = {"0", "1"};
  dir.PickList = {"出金", "入金"};
  auto& sel = AddColumn("SEL", 40);
  sel.Checkboxes = true;
  sel.KeyList = {"1", "0"};
  AddColumn("AMT").DisplayFormat = "#,##0.00";
  AddColumn("MISSING");
  AddColumn("");

  const std::vector<std::vector<std::string>> expected = {
      {"入金", "1", "1,234.50", "", ""}, {"出金", "0", "-0.01", "", ""}, {"7", "x", "abc", "", ""}};
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 5; ++col)
      EXPECT_EQ(grid.CellDisplayText(col, row), expected[row][col]) << row << col;
  }
  // The check box column draws boxes, not text; a check mark only in the first row.
  auto canvas = ui.Paint(grid);
  std::vector<int> marks;
  for (const auto& call : canvas.CallsOf(TCanvasOp::Polyline)) marks.push_back(call.Points.front().Y);
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_GE(marks[0], 22);
  EXPECT_LT(marks[0], 43);
  for (const auto& text : DataTexts(canvas)) EXPECT_NE(text, "1") << "check box column drew its text";
}

TEST_F(DbGrid, PaintsOnlyTheRowsInViewOfALargeRecordSet) {
  Define(set, {"F0", "F1"});
  Fill(set, 2, 200000);
  AddColumn("F0");
  AddColumn("F1");
  const int visible = grid.VisibleRowCount();
  ASSERT_EQ(visible, 13);  // (299 - 22) / 21, a 14th row shows in part

  auto texts = DataTexts(ui.Paint(grid));
  ASSERT_EQ(texts.size(), 2u * (visible + 1));
  EXPECT_EQ(texts.front(), "A0");
  EXPECT_EQ(texts[1], "B0");
  EXPECT_EQ(texts.back(), "B13");

  grid.ScrollRows(visible);
  EXPECT_EQ(grid.TopRow(), visible);
  EXPECT_EQ(set.RecNo(), 1);  // scrolling leaves the current row
  texts = DataTexts(ui.Paint(grid));
  ASSERT_EQ(texts.size(), 2u * (visible + 1));
  EXPECT_EQ(texts.front(), "A13");
  EXPECT_EQ(texts.back(), "B26");

  // The end of the record set: the last row is the last one drawn, none beyond it.
  grid.ScrollRows(1000000);
  EXPECT_EQ(grid.TopRow(), 200000 - visible);
  texts = DataTexts(ui.Paint(grid));
  ASSERT_EQ(texts.size(), 2u * visible);
  EXPECT_EQ(texts.back(), "B199999");

  // Keys move the current row and keep it in view.
  grid.SetFocus();
  ui.PressKey(*form, vk::Home);
  EXPECT_EQ(grid.TopRow(), 0);
  ui.PressKey(*form, vk::Next);
  ui.PressKey(*form, vk::Down);
  EXPECT_EQ(set.RecNo(), 1 + visible + 1);
  EXPECT_EQ(grid.TopRow(), 2);
  // Tab walks the cells, wrapping into the neighbouring row.
  struct TabStep {
    TShiftState Shift;
    int RecNo;
    int Column;
  };
  for (const TabStep& t :
       {TabStep{0, 15, 1}, TabStep{0, 16, 0}, TabStep{ssShift, 15, 1}, TabStep{ssShift, 15, 0}}) {
    ui.PressKey(*form, vk::Tab, t.Shift);
    EXPECT_EQ(set.RecNo(), t.RecNo);
    EXPECT_EQ(grid.SelectedIndex(), t.Column);
  }
  ui.PressKey(*form, vk::End);
  EXPECT_EQ(set.RecNo(), 200000);
  EXPECT_EQ(grid.TopRow(), 200000 - visible);
  EXPECT_EQ(form->ActiveControl(), static_cast<TControl*>(&grid)) << "the arrows stay with the grid";
  // Three rows a notch of the wheel.
  grid.SetTopRow(10);
  grid.NativeMouseWheel(-120, 0);
  EXPECT_EQ(grid.TopRow(), 13);
  grid.NativeMouseWheel(240, 0);
  EXPECT_EQ(grid.TopRow(), 7);
}

TEST_F(DbGrid, FrozenColumnsStayWhileTheOthersScroll) {
  Define(set, {"F0", "F1", "F2", "F3", "F4", "F5"});
  Fill(set, 6, 3);
  for (int f = 0; f < 6; ++f) AddColumn("F" + std::to_string(f), 100);
  grid.Column(2).Visible = false;  // takes no space and is skipped by the scrolling
  grid.FrozenCols = 1;
  grid.ColumnsChanged();
  // 382 pixels for cells: the frozen column and 282 for the scrolled ones, of which the
  // last two (E, F) fit whole, so scrolling right stops with E at the left.
  struct Step {
    TDBGrid::THorzScroll Request;
    int LeftCol;
    std::vector<std::string> Row0;
  };
  const Step steps[] = {
      {TDBGrid::THorzScroll::LineRight, 3, {"A0", "D0", "E0", "F0"}},  // C hidden, skipped
      {TDBGrid::THorzScroll::RightEnd, 4, {"A0", "E0", "F0"}},
      {TDBGrid::THorzScroll::LineRight, 4, {"A0", "E0", "F0"}},
      {TDBGrid::THorzScroll::LineLeft, 3, {"A0", "D0", "E0", "F0"}},
      {TDBGrid::THorzScroll::LeftEnd, 1, {"A0", "B0", "D0", "E0"}},
  };
  for (const auto& s : steps) {
    grid.ScrollHorz(s.Request);
    EXPECT_EQ(grid.LeftCol(), s.LeftCol);
    auto canvas = ui.Paint(grid);
    std::vector<std::string> row0;
    for (const auto& call : canvas.CallsOf(TCanvasOp::TextRect)) {
      if (call.Rect.Top == 22) {
        row0.push_back(call.Text);
        EXPECT_LE(call.Clip->Right, 383) << "drawn over the scroll bar";
      }
    }
    EXPECT_EQ(row0, s.Row0);
    EXPECT_EQ(grid.CellRect(0, 0)->Left, 1) << "frozen column moved";
  }
  // Wider: everything fits and there is nothing to scroll.
  grid.SetBounds(0, 0, 600, 300);
  grid.ScrollHorz(TDBGrid::THorzScroll::RightEnd);
  EXPECT_EQ(grid.LeftCol(), 1);
}

TEST_F(DbGrid, TheDataAreaIsTheWidthInsideTheBorderBesideTheScrollBar) {
  Define(set, {"F0", "F1"});
  Fill(set, 2, 3);
  AddColumn("F0", 191);
  AddColumn("F1", 191);
  EXPECT_EQ(grid.DataAreaWidth(), 382);
  // Columns that share exactly that width end at the scroll bar, the last one whole.
  EXPECT_EQ(grid.CellRect(1, 0)->Right, 383);
  grid.VertScrollAlways = false;  // three rows need no scroll bar
  grid.ColumnsChanged();
  EXPECT_EQ(grid.DataAreaWidth(), 398);
  grid.BorderSingle = false;
  grid.ColumnsChanged();
  EXPECT_EQ(grid.DataAreaWidth(), 400);
}

TEST_F(DbGrid, FooterCountsSumsAndAveragesTheFilteredView) {
  Define(set, {"TYPE", "AMT", "FEE"});
  AddRow(set, {"1", "1000.50", "0.125"});
  AddRow(set, {"0", "99999", "1"});
  AddRow(set, {"1", "0.255", ""});
  AddRow(set, {"1", "abc", "2"});
  grid.FooterRowCount = 1;
  auto& type = AddColumn("TYPE");
  type.Footer.ValueType = TFooterValueType::Count;
  auto& amt = AddColumn("AMT");
  amt.Footer.ValueType = TFooterValueType::Sum;
  auto& fee = AddColumn("FEE");
  fee.Footer.ValueType = TFooterValueType::Average;
  auto& sumFmt = AddColumn("AMT");
  sumFmt.Footer.ValueType = TFooterValueType::Sum;
  sumFmt.DisplayFormat = "#,##0.00";
  auto& caption = AddColumn("");
  caption.Footer.ValueType = TFooterValueType::StaticText;
  caption.Footer.Value = "合计";
  grid.ColumnsChanged();

  struct Expect {
    const char* Count;
    const char* Sum;
    const char* Average;
    const char* SumFormatted;
  };
  auto check = [&](const Expect& e) {
    EXPECT_EQ(grid.FooterText(0), e.Count);
    EXPECT_EQ(grid.FooterText(1), e.Sum);
    EXPECT_EQ(grid.FooterText(2), e.Average);
    EXPECT_EQ(grid.FooterText(3), e.SumFormatted);
    EXPECT_EQ(grid.FooterText(4), "合计");
  };
  check({"4", "100999.755", "1.04", "100,999.76"});
  set.SetFilter("TYPE=1");
  set.SetFiltered(true);
  check({"3", "1000.755", "1.06", "1,000.76"});  // (0.125 + 2) / 2, half up
  AddRow(set, {"1", "-2000", "3"});
  AddRow(set, {"0", "5", "5"});  // filtered out
  check({"4", "-999.245", "1.71", "-999.25"});

  // The footer is drawn at the bottom, its cells with the column's own font when set.
  amt.Footer.Font = TFont{};
  amt.Footer.Font->Color = clMaroon;
  grid.ColumnsChanged();
  auto canvas = ui.Paint(grid);
  bool found = false;
  for (const auto& call : canvas.CallsOf(TCanvasOp::TextRect)) {
    if (call.Text != "-999.245") continue;
    found = true;
    EXPECT_EQ(call.Font.Color, clMaroon);
    EXPECT_EQ(call.Rect.Bottom, 299);
    EXPECT_EQ(call.Flags & (tf::Left | tf::Right | tf::Center), tf::Left);
  }
  EXPECT_TRUE(found);
}

TEST_F(DbGrid, FooterSumsAreComputedOncePerChangeNotPerRepaintOrScroll) {
  Define(set, {"AMT"});
  for (int r = 0; r < 200; ++r) AddRow(set, {std::to_string(r)});
  grid.FooterRowCount = 1;
  AddColumn("AMT").Footer.ValueType = TFooterValueType::Sum;
  ui.Paint(grid);
  const int once = grid.FooterComputations();
  EXPECT_EQ(grid.FooterText(0), "19900");

  // Repaints, scrolls, the wheel, moving the current row: the values stay computed.
  for (int i = 0; i < 5; ++i) {
    grid.ScrollRows(grid.VisibleRowCount());
    ui.Paint(grid);
  }
  grid.MouseWheel(120, 0);
  set.Last();
  ui.Paint(grid);
  EXPECT_EQ(grid.FooterText(0), "19900");
  EXPECT_EQ(grid.FooterComputations(), once);

  // A change of the rows computes them again, once however often the grid is painted.
  AddRow(set, {"100"});
  ui.Paint(grid);
  ui.Paint(grid);
  EXPECT_EQ(grid.FooterText(0), "20000");
  EXPECT_EQ(grid.FooterComputations(), once + 1);
}

TEST_F(DbGrid, TitleClicksSortAscendingDescendingAscending) {
  Define(set, {"NAME", "NUM"});
  for (const char* n : {"b", "c", "a"}) AddRow(set, {n, n});
  grid.SortOnTitleClick = true;
  AddColumn("name");
  AddColumn("NUM");
  int clicks = 0;
  grid.OnTitleClick = [&](TDBGrid&, TGridColumn& c) {
    ++clicks;
    EXPECT_EQ(&c, &grid.Column(0));
  };
  grid.Column(1).Title.SortMarker = TSortMarker::Descending;
  const TPoint title{50, 10};
  struct Step {
    const char* Index;
    TSortMarker Marker;
    const char* Order;
  };
  const Step steps[] = {{"NAME_DOWN", TSortMarker::Ascending, "abc"},
                        {"NAME_UP", TSortMarker::Descending, "cba"},
                        {"NAME_DOWN", TSortMarker::Ascending, "abc"}};
  for (const auto& s : steps) {
    ui.MouseDown(grid, TMouseButton::Left, title.X, title.Y);
    ui.MouseUp(grid, TMouseButton::Left, title.X, title.Y);
    EXPECT_EQ(set.IndexName(), s.Index);
    ASSERT_EQ(set.IndexDefs().size(), 1u);
    EXPECT_EQ(grid.Column(0).Title.SortMarker, s.Marker);
    EXPECT_EQ(grid.Column(1).Title.SortMarker, TSortMarker::None);
    std::string order;
    for (int r = 0; r < 3; ++r) order += grid.CellDisplayText(0, r);
    EXPECT_EQ(order, s.Order);
  }
  EXPECT_EQ(clicks, 3);
  // A marker is drawn in the sorted column's title only.
  auto markers = ui.Paint(grid).CallsOf(TCanvasOp::Polygon);
  EXPECT_EQ(std::count_if(markers.begin(), markers.end(),
                          [](const TCanvasCall& c) { return c.Points[0].Y < 22 && c.Points[0].X < 383; }),
            1);

  // With several markers allowed the other column keeps its marker.
  grid.MultiSortMarkers = true;
  grid.Column(1).Title.SortMarker = TSortMarker::Ascending;
  ui.MouseDown(grid, TMouseButton::Left, title.X, title.Y);
  EXPECT_EQ(grid.Column(1).Title.SortMarker, TSortMarker::Ascending);
  // No title button: no sorting, no event.
  grid.Column(0).Title.TitleButton = false;
  ui.MouseDown(grid, TMouseButton::Left, title.X, title.Y);
  EXPECT_EQ(set.IndexName(), "NAME_UP");
  EXPECT_EQ(clicks, 4);

  // A title with tool tips shows its hint while the mouse is over it.
  grid.SetHint("表格");
  grid.Column(1).Title.ToolTips = true;
  grid.Column(1).Title.Hint = "数量";
  const char* hints[] = {"表格", "数量", "表格", "表格"};
  const TPoint points[] = {{50, 10}, {150, 10}, {150, 40}, {50, 10}};
  for (int k = 0; k < 4; ++k) {
    ui.MouseMove(grid, points[k].X, points[k].Y);
    EXPECT_EQ(grid.Hint(), hints[k]) << k;
  }
}

TEST_F(DbGrid, MouseDownMakesTheRowCurrentBeforeOnMouseDown) {
  Define(set, {"F0", "F1", "F2"});
  Fill(set, 3, 50);
  AddColumn("F0");
  AddColumn("F1");
  grid.FrozenCols = 1;
  AddColumn("F2", 300);
  int seenRecNo = 0;
  int seenColumn = -1;
  grid.OnMouseDown = [&](TComponent&, TMouseButton, TShiftState, int, int) {
    seenRecNo = set.RecNo();
    seenColumn = grid.SelectedIndex();
  };
  grid.ScrollRows(20);
  grid.ScrollHorz(TDBGrid::THorzScroll::LineRight);
  ASSERT_EQ(grid.LeftCol(), 2);
  // Every cell in view: its rectangle's centre hits it, and clicking it makes it current.
  for (int row = 20; row < 20 + grid.VisibleRowCount(); row += 4) {
    for (int col : {0, 2}) {
      TPoint p = Centre(col, row);
      auto hit = grid.MouseCoord(p.X, p.Y);
      EXPECT_TRUE(hit.Data);
      EXPECT_EQ(hit.Column, col);
      EXPECT_EQ(hit.Row, row);
      ui.MouseDown(grid, TMouseButton::Left, p.X, p.Y);
      EXPECT_EQ(seenRecNo, row + 1);
      EXPECT_EQ(seenColumn, col);
    }
  }
  EXPECT_TRUE(grid.Focused());
  EXPECT_FALSE(grid.CellRect(1, 20).has_value()) << "scrolled out";
  EXPECT_FALSE(grid.CellRect(0, 19).has_value()) << "above the top row";
  auto title = grid.MouseCoord(50, 5);
  EXPECT_TRUE(title.Title);
  EXPECT_EQ(title.Row, -1);
  EXPECT_EQ(grid.MouseCoord(395, 100).Column, -1) << "the scroll bar";
  // The painted scroll bar: its down arrow scrolls one row, the track below the thumb a page.
  ui.MouseDown(grid, TMouseButton::Left, 390, 290);
  EXPECT_EQ(grid.TopRow(), 21);
  ui.MouseDown(grid, TMouseButton::Left, 390, 270);
  EXPECT_EQ(grid.TopRow(), 21 + grid.VisibleRowCount());
  // Dragging the thumb from the top to beyond the bottom: the last page.
  grid.SetTopRow(0);
  ui.MouseDown(grid, TMouseButton::Left, 390, 20);
  ui.MouseMove(grid, 390, 150);
  const int middle = grid.TopRow();
  ui.MouseMove(grid, 390, 400);
  ui.MouseUp(grid, TMouseButton::Left, 390, 400);
  EXPECT_GT(middle, 10);
  EXPECT_LT(middle, 30);
  EXPECT_EQ(grid.TopRow(), 50 - grid.VisibleRowCount());
}

TEST_F(DbGrid, TitleBordersResizeColumnsByDragging) {
  Define(set, {"F0", "F1"});
  Fill(set, 2, 3);
  AddColumn("F0");  // right edge at 101
  AddColumn("F1");
  int changes = 0;
  grid.OnColWidthsChanged = [&](TComponent&) { ++changes; };
  struct Case {
    bool Resize;
    int DownX;
    int MoveX;
    int Width0;
    int Changes;
  };
  const Case cases[] = {
      {true, 100, 140, 140, 1},  // grabbed 1 px left of the border
      {true, 143, 60, 57, 1},    // 3 px right of the (new) border
      {true, 61, 61, 57, 0},     // no movement: no event
      {true, 30, 80, 57, 0},     // not a border: a title click
      {false, 58, 120, 57, 0},
  };
  for (const auto& c : cases) {
    changes = 0;
    grid.ColumnResize = c.Resize;
    ui.MouseDown(grid, TMouseButton::Left, c.DownX, 10);
    ui.MouseMove(grid, c.MoveX, 10);
    if (c.Resize && c.DownX != 30) {
      EXPECT_EQ(grid.Column(0).Width, c.Width0) << "live while dragging";
    }
    ui.MouseUp(grid, TMouseButton::Left, c.MoveX, 10);
    EXPECT_EQ(grid.Column(0).Width, c.Width0) << c.DownX;
    EXPECT_EQ(changes, c.Changes) << c.DownX;
  }
  EXPECT_EQ(grid.CellRect(1, 0)->Left, 58);
}

TEST_F(DbGrid, EditButtonsClickInTheCurrentRowOrAnywhereWhenAlwaysShown) {
  Define(set, {"F0", "F1"});
  Fill(set, 2, 5);
  AddColumn("F0");
  auto& button = AddColumn("F1");
  button.EditButton.Visible = true;
  button.EditButton.Width = 20;  // x 180..200 of the cell 101..201 (its line at 200)
  grid.ColumnsChanged();
  int clicks = 0;
  grid.OnEditButtonClick = [&](TDBGrid&, TGridColumn& c, bool&) {
    ++clicks;
    EXPECT_EQ(&c, &button);
  };
  struct Case {
    bool AlwaysShow;
    int X;
    int Row;
    int Clicks;
  };
  const Case cases[] = {
      {false, 190, 2, 1},   // the button of the row clicked (which becomes current)
      {false, 150, 3, 0},   // beside the button
      {false, 190, -1, 0},  // title
      {true, 120, 4, 1},    // any cell of an always shown column
      {true, 50, 4, 0},     // another column
  };
  for (const auto& c : cases) {
    clicks = 0;
    button.EditButton.AlwaysShow = c.AlwaysShow;
    int y = c.Row < 0 ? 10 : 22 + c.Row * 21 + 10;
    ui.MouseDown(grid, TMouseButton::Left, c.X, y);
    ui.MouseUp(grid, TMouseButton::Left, c.X, y);
    EXPECT_EQ(clicks, c.Clicks) << c.X << "," << c.Row;
  }
  // Drawn with "..." in the current row only, or in every row when always shown.
  auto dots = [&] {
    auto texts = ui.Paint(grid).Texts();
    return std::count(texts.begin(), texts.end(), "...");
  };
  button.EditButton.AlwaysShow = false;
  EXPECT_EQ(dots(), 1);
  button.EditButton.AlwaysShow = true;
  EXPECT_EQ(dots(), 5);

  // A glyph file replaces the dots: its pixels centred on the button, the colour of the
  // bottom-left pixel left out. 24 bits, 3 x 2, rows stored bottom up, each padded to 12 bytes.
  TempDir dir;
  const std::string glyph = dir.Path() + "button.bmp";
  std::string bmp = "BM";
  auto le = [&](std::uint32_t v, int bytes) {
    for (int k = 0; k < bytes; ++k) bmp += static_cast<char>((v >> (8 * k)) & 0xFF);
  };
  le(54 + 24, 4), le(0, 4), le(54, 4);                                      // file header
  le(40, 4), le(3, 4), le(2, 4), le(1, 2), le(24, 2), le(0, 4), le(24, 4);  // info header
  le(0, 4), le(0, 4), le(0, 4), le(0, 4);
  const std::uint32_t bottom[] = {0x00FF00, 0x0000FF, 0x00FF00},
                      top[] = {0xFF0000, 0x00FF00, 0x000080};  // RGB
  for (const auto* row : {bottom, top}) {
    for (int x = 0; x < 3; ++x) le(row[x], 3);
    le(0, 3);
  }
  WriteFileAtomic(glyph, bmp);
  button.EditButton.GlyphFile = glyph;
  button.EditButton.AlwaysShow = false;
  auto canvas = ui.Paint(grid);
  auto texts = canvas.Texts();
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "..."), 0);
  std::vector<std::pair<TPoint, TColor>> pixels;
  for (const auto& call : canvas.CallsOf(TCanvasOp::Pixel)) pixels.push_back({call.Points[0], call.Color});
  // The button of the current row (4): x 180..200, y 106..126; the glyph at (188, 115).
  const std::vector<std::pair<TPoint, TColor>> expected = {
      {{188, 115}, clRed}, {{190, 115}, clNavy}, {{189, 116}, clBlue}};
  EXPECT_EQ(pixels, expected);
  button.EditButton.GlyphFile = dir.Path() + "missing.bmp";
  EXPECT_EQ(dots(), 1);
}

TEST_F(DbGrid, OwnerDrawingSeesTheRowAndItsBrushReachesTheDefaultFill) {
  Define(set, {"F0"});
  Fill(set, 1, 4);
  set.SetRecNo(2);
  auto& col = AddColumn("F0");
  col.Color = clYellow;
  std::vector<int> rows;
  grid.OnDrawColumnCell = [&](TDBGrid& g, TCanvas& canvas, const TRect& rect, int dataCol, TGridColumn& c,
                              const TGridDrawState& state) {
    rows.push_back(g.DrawingRow());
    EXPECT_EQ(canvas.Brush.Color, clYellow);
    EXPECT_EQ(state.Selected, g.DrawingRow() == 1);
    canvas.Brush.Color = g.DrawingRow() % 2 == 0 ? clAqua : clRed;
    g.DefaultDrawColumnCell(canvas, rect, dataCol, c, state);
  };
  auto canvas = ui.Paint(grid);
  EXPECT_EQ(rows, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(grid.DrawingRow(), -1);
  std::vector<TColor> fills;
  for (const auto& call : canvas.CallsOf(TCanvasOp::FillRect)) {
    if (call.Rect.Left == 1 && call.Rect.Top >= 22 && call.Rect.Right == 100)
      fills.push_back(call.Brush.Color);
  }
  EXPECT_EQ(fills, (std::vector<TColor>{clAqua, clRed, clAqua, clRed}));
  // Without a handler the current row is highlighted.
  grid.OnDrawColumnCell = nullptr;
  canvas = ui.Paint(grid);
  for (const auto& call : canvas.CallsOf(TCanvasOp::TextRect)) {
    if (call.Text == "A1") {
      EXPECT_EQ(call.Font.Color, clHighlightText);
    }
    if (call.Text == "A2") {
      EXPECT_EQ(call.Font.Color, col.Font.Color);
    }
  }
}

// The headless font: a digit 6 pixels wide, a Chinese character and "…" 11. A cell has
// its width less 5 pixels for its text (grid line and margins).
TEST_F(DbGrid, ACutCellEndsInAnEllipsisAndShowsItsWholeTextWhileTheMouseRestsOnIt) {
  Define(set, {"SERIAL", "MEMO", "AMT"});
  AddRow(set, {"2027010300000001", "银行处理中心", "1234567.00"});
  AddRow(set, {"00220240129000031", "银行处理中", "0.89"});
  AddRow(set, {"12345", "", "1.00"});
  set.First();
  AddColumn("SERIAL", 90);
  AddColumn("MEMO", 60);
  auto& amt = AddColumn("AMT", 40);
  amt.Footer.ValueType = TFooterValueType::Sum;
  grid.FooterRowCount = 1;
  grid.ColumnsChanged();
  grid.SetHint("表格");

  struct TCase {
    int Column;
    int Row;  // FooterRow() for the footer
    const char* Shown;
    const char* Whole;  // the hint while the mouse is on it; empty: the text fits
  };
  const int footer = grid.FooterRow();
  const std::vector<TCase> cases = {
      {0, 0, "202701030000…", "2027010300000001"},
      {0, 1, "002202401290…", "00220240129000031"},
      {0, 2, "12345", ""},
      {1, 0, "银行处理…", "银行处理中心"},
      {1, 1, "银行处理中", ""},  // exactly as wide as the room
      {2, 0, "1234…", "1234567.00"},
      {2, 1, "0.89", ""},
      {2, footer, "1234…", "1234568.89"},
  };
  const auto canvas = ui.Paint(grid);
  const std::vector<std::string> texts = canvas.Texts();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Shown);
    EXPECT_NE(std::find(texts.begin(), texts.end(), c.Shown), texts.end());
    if (*c.Whole != '\0') {
      EXPECT_EQ(std::find(texts.begin(), texts.end(), c.Whole), texts.end());
    }
    EXPECT_EQ(grid.CellTextFits(c.Column, c.Row), *c.Whole == '\0');
  }
  // The mouse moved from cell to cell: a cut one's whole text is the hint, shown even
  // though the grid's own hint is not; elsewhere the grid's own hint comes back.
  for (int pass = 0; pass < 2; ++pass) {
    for (const TCase& c : cases) {
      SCOPED_TRACE(c.Shown);
      const TPoint at = c.Row == footer ? TPoint{Centre(c.Column, 0).X, 290} : Centre(c.Column, c.Row);
      ASSERT_EQ(grid.MouseCoord(at.X, at.Y).Column, c.Column);
      ui.MouseMove(grid, at.X, at.Y);
      const bool cut = *c.Whole != '\0';
      EXPECT_EQ(grid.Hint(), cut ? c.Whole : "表格");
      EXPECT_EQ(grid.ShowHint(), cut);
    }
  }
  ui.MouseMove(grid, 350, 150);  // below the rows, beside the columns
  EXPECT_EQ(grid.Hint(), "表格");
  EXPECT_FALSE(grid.ShowHint());

  // Widened as a user drags it, the column shows the serials whole, and no hint.
  grid.SetColumnWidth(0, 110);
  const std::vector<std::string> wide = ui.Paint(grid).Texts();
  EXPECT_NE(std::find(wide.begin(), wide.end(), "00220240129000031"), wide.end());
  ui.MouseMove(grid, Centre(0, 1).X, Centre(0, 1).Y);
  EXPECT_EQ(grid.Hint(), "表格");
}

TEST(FitTextToWidth, KeepsWholeCharactersBeforeTheEllipsis) {
  const auto width = [](std::string_view t) { return FixedTextExtent(TFont{}, t).Width; };
  struct TCase {
    const char* Text;
    int Width;
    const char* Shown;
  };
  const std::vector<TCase> cases = {
      {"2027010300000001", 96, "2027010300000001"},
      {"2027010300000001", 95, "20270103000000…"},
      {"2027010300000001", 11, "…"},
      {"2027010300000001", 3, "…"},
      {"资金划转", 44, "资金划转"},
      {"资金划转", 43, "资金…"},
      {"", 0, ""},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(FitTextToWidth(c.Text, c.Width, width), c.Shown) << c.Text << " " << c.Width;
}

#ifdef _WIN32
void CALLBACK CloseMenu(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  EndMenu();
}

// A realised grid: the wheel and the keyboard's menu key reach the painted window.
TEST(DbGridWin32, WheelScrollsAndTheMenuKeyOpensThePopup) {
  testwin::TDesktopLock desktopLock;
  TWin32Backend backend;
  TWin32Installation installed{backend};
  auto form = CreateForm<TForm>("frmGridWin");
  form->SetBounds(40, 40, 420, 340);
  auto& grid = form->Make<TDBGrid>(*form, "grid");
  grid.SetBounds(0, 0, 400, 300);
  TRecordSet set;
  Define(set, {"F0"});
  Fill(set, 1, 100);
  TDataSource source(&set);
  grid.SetDataSource(&source);
  grid.AddColumn().FieldName = "F0";
  auto& menu = form->MakeComponent<TPopupMenu>("pmGrid");
  menu.AddItem("miOne", "一");
  int popups = 0;
  menu.OnPopup = [&](TComponent&) {
    ++popups;
    // Closes the menu from inside its own loop once it shows.
    SetTimer(nullptr, 0, 50, CloseMenu);
  };
  grid.SetPopupMenu(&menu);
  form->ShowForm();
  HWND wnd = backend.WindowOf(grid);
  ASSERT_NE(wnd, nullptr);
  SetFocus(wnd);
  for (int round = 0; round < 5; ++round) backend.ProcessMessages();

  SendMessageW(wnd, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-2 * WHEEL_DELTA)), MAKELPARAM(50, 50));
  EXPECT_EQ(grid.TopRow(), 6);
  SendMessageW(wnd, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), MAKELPARAM(50, 50));
  EXPECT_EQ(grid.TopRow(), 3);
  EXPECT_EQ(set.RecNo(), 1);

  SendMessageW(wnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(wnd), -1);
  EXPECT_EQ(popups, 1);
  form.reset();
}
#endif

}  // namespace
}  // namespace vantrel
