// The money panel TQxMoneyPanel, painted headless: what each digit column shows for a
// table of amounts (read from the recorded text calls at the cells' places), the decimal
// point, the grid's double lines, the titles and their colours, the frame, automatic
// sizing and repainting.

#include "controls/money_panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/money.h"
#include "ui/form.h"
#include "ui/headless.h"

namespace vantrel {
namespace {

// A form that holds a single panel and sets nothing on it but the font, so every other property is
// still at its default when a test starts. Many expected rectangles below rest on that: 310 x 60
// pixels, ten columns, StartPos 50, LineSpace 24.
class TPanelForm : public TForm {
 public:
  TPanelForm() : TForm("frmPanel"), Panel(Make<TQxMoneyPanel>(*this, "QxMoneyPanel")) {
    SetBounds(100, 100, 500, 200);
    TFont font;
    font.Name = "宋体";
    font.Height = -12;  // the fixed measure: 6 pixels an ASCII character, 12 a Chinese one
    // Silver is neither the default money colour nor one of the default title colours, so a text
    // recorded in silver can only have fallen back to the font's own colour.
    font.Color = clSilver;
    Panel.SetFont(font);
  }
  TQxMoneyPanel& Panel;
};

// Expected default colours by title index: entry 0 belongs to the row caption at the left, entries
// 1 to 10 to the columns from left to right.
constexpr TColor kTitleRowColors[] = {clYellow, clLime, clWhite, clWhite, clLime, clWhite,
                                      clWhite,  clLime, clWhite, clWhite, clWhite};

// Googletest builds a new fixture for each TEST_F, so every test gets its own backend and form and
// no property set in one test reaches another.
class MoneyPanel : public ::testing::Test {
 protected:
  TQxMoneyPanel& panel() { return form->Panel; }
  // Each call paints the panel anew and returns the recording of that painting alone; after
  // changing a property, paint again before looking at calls.
  TRecordingCanvas Paint() { return ui.Paint(panel()); }

  // Cell of digit column i as the panel's geometry gives it: SP + i(LS + 2) + 2 from the
  // left, the lower half between the middle lines and the bottom edge.
  TRect Cell(int i, int sp = 50, int ls = 24, int h = 60) const {
    // With the defaults, column 0 starts at 52 and column 1 at 78: each step is the 24 pixel cell
    // plus the two grid lines, and the last 2 skips the column's own pair of lines.
    const int left = sp + i * (ls + 2) + 2;
    return {left, h / 2 + 1, left + ls, h - 1};
  }

  // The text drawn in each digit cell, "<none>" where nothing was drawn; a cell drawn
  // twice fails.
  std::vector<std::string> DrawnColumns(const TRecordingCanvas& canvas, int columns, int sp = 50, int ls = 24,
                                        int h = 60) {
    std::vector<std::string> out;
    for (int i = 0; i < columns; ++i) {
      std::optional<std::string> text;
      for (const TCanvasCall& call : canvas.CallsOf(TCanvasOp::TextRect)) {
        if (call.Rect != Cell(i, sp, ls, h)) continue;
        // EXPECT rather than ASSERT, because the fatal assertions return without a value and can
        // only stand in a function returning void.
        EXPECT_FALSE(text.has_value()) << "column " << i << " drawn twice";
        text = call.Text;
        // Compares with the panel's present MoneyColor, so the canvas must have been painted after
        // the last change of that colour.
        EXPECT_EQ(call.Font.Color, panel().MoneyColor()) << "column " << i;
        EXPECT_EQ(call.Flags & (tf::Center | tf::VCenter | tf::SingleLine),
                  tf::Center | tf::VCenter | tf::SingleLine);
      }
      out.push_back(text.value_or("<none>"));
    }
    return out;
  }

  // Gathers every "." drawn, wherever it is, so that a test can check the count before the place:
  // a second or stray point is noticed too.
  std::vector<TCanvasCall> Points(const TRecordingCanvas& canvas) {
    std::vector<TCanvasCall> out;
    for (const TCanvasCall& call : canvas.CallsOf(TCanvasOp::TextRect))
      if (call.Text == ".") out.push_back(call);
    return out;
  }

  // Declared before the form: members are built in this order and destroyed in the reverse one, so
  // the backend is there before the form is created and outlasts it.
  THeadlessBackend ui;
  std::unique_ptr<TPanelForm> form = CreateForm<TPanelForm>();
};

// Turns an amount written in yuan into a TCurrency by way of whole fen. Text that does not parse
// fails the test, and zero stands in for it so that the rest can run on. Amounts finer than a fen
// cannot be written this way; the rounding cases give TCurrency its raw value instead.
TCurrency Yuan(const char* text) {
  const auto fen = YuanToFen(text);
  EXPECT_TRUE(fen.has_value()) << text;
  return *TCurrency::FromFen(fen.value_or(0));
}

// One row of the amounts table: the settings to apply and what each column must then show.
struct TColumnsCase {
  const char* Name;
  TCurrency Money;
  int LineNum;
  bool Chinese;
  // From left to right, one entry a column. There must be exactly LineNum of them, since
  // DrawnColumns returns that many and the vectors are compared whole.
  std::vector<std::string> Columns;
};

TEST_F(MoneyPanel, ColumnsShowTheAmountRightAlignedWithTwoDecimals) {
  // Shorthand for the blank of an unused column, which keeps the rows below readable as pictures
  // of the panel. In the raw amounts one unit is a ten-thousandth of a yuan: TCurrency{50} is
  // 0.0050, half a fen, and TCurrency{19950} is 1.9950, which rounds to 2.00.
  const std::string _ = " ";
  const std::vector<TColumnsCase> cases = {
      {"zero", Yuan("0"), 10, false, {_, _, _, _, _, _, _, "0", "0", "0"}},
      {"five fen", Yuan("0.05"), 10, false, {_, _, _, _, _, _, _, "0", "0", "5"}},
      {"1234.5", Yuan("1234.5"), 10, false, {_, _, _, _, "1", "2", "3", "4", "5", "0"}},
      {"negative", Yuan("-1234.5"), 10, false, {_, _, _, "-", "1", "2", "3", "4", "5", "0"}},
      {"negative fen", Yuan("-0.05"), 10, false, {_, _, _, _, _, _, "-", "0", "0", "5"}},
      {"largest that fits",
       Yuan("99999999.99"),
       10,
       false,
       {"9", "9", "9", "9", "9", "9", "9", "9", "9", "9"}},
      {"negative filling every column",
       Yuan("-9999999.99"),
       10,
       false,
       {"-", "9", "9", "9", "9", "9", "9", "9", "9", "9"}},
      // One place too many: the highest digit (or the sign) is dropped without a mark.
      {"too wide", Yuan("123456789.12"), 10, false, {"2", "3", "4", "5", "6", "7", "8", "9", "1", "2"}},
      {"negative too wide",
       Yuan("-99999999.99"),
       10,
       false,
       {"9", "9", "9", "9", "9", "9", "9", "9", "9", "9"}},
      // Four decimals are rounded half away from zero to two.
      {"half a fen rounds up", TCurrency{50}, 10, false, {_, _, _, _, _, _, _, "0", "0", "1"}},
      {"below half a fen", TCurrency{49}, 10, false, {_, _, _, _, _, _, _, "0", "0", "0"}},
      {"negative half a fen", TCurrency{-50}, 10, false, {_, _, _, _, _, _, "-", "0", "0", "1"}},
      {"negative below half a fen shows no sign",
       TCurrency{-49},
       10,
       false,
       {_, _, _, _, _, _, _, "0", "0", "0"}},
      {"rounding carries", TCurrency{19950}, 10, false, {_, _, _, _, _, _, _, "2", "0", "0"}},
      {"Chinese zero", Yuan("0"), 10, true, {_, _, _, _, _, _, _, "零", "零", "零"}},
      {"Chinese 1234.5", Yuan("1234.5"), 10, true, {_, _, _, _, "壹", "贰", "叁", "肆", "伍", "零"}},
      {"Chinese negative: the sign is a blank",
       Yuan("-67.89"),
       10,
       true,
       {_, _, _, _, _, _, "陆", "柒", "捌", "玖"}},
      {"LineNum 2 keeps the fen places", Yuan("1234.5"), 2, false, {"5", "0"}},
      {"LineNum 2 zero", Yuan("0"), 2, false, {"0", "0"}},
      {"LineNum 3", Yuan("0.05"), 3, false, {"0", "0", "5"}},
      {"the form's 14 columns",
       Yuan("123456789012.34"),
       14,
       false,
       {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "1", "2", "3", "4"}},
      {"the form's 14 columns, small",
       Yuan("1234.5"),
       14,
       false,
       {_, _, _, _, _, _, _, _, "1", "2", "3", "4", "5", "0"}},
  };
  // All cases share one panel, so each sets every property the table varies; one left out would
  // carry over from the case before.
  for (const TColumnsCase& c : cases) {
    SCOPED_TRACE(c.Name);
    panel().SetLineNum(c.LineNum);
    // Makes room for all the columns: they end at 50 + 26 * LineNum, and this leaves 10 pixels
    // more, for example 424 for 14 columns that end at 414.
    panel().SetWidth(60 + c.LineNum * 26);
    panel().SetConvertToChinese(c.Chinese);
    panel().SetMoney(c.Money);
    EXPECT_EQ(DrawnColumns(Paint(), c.LineNum), c.Columns);
    // ColumnTexts must agree with what was painted, so that other tests may read the amount
    // without painting.
    EXPECT_EQ(panel().ColumnTexts(), c.Columns);
  }
}

TEST_F(MoneyPanel, DecimalPointFollowsTheUnitsDigitAtItsBottom) {
  // With ten columns the units digit, here the 4, is in column 7, the third from the right: 50 + 7
  // * 26 + 2 = 234.
  panel().SetMoney(Yuan("1234.5"));
  // The units cell (234, 31, 258, 59) holds a 6 x 12 digit centred: 9 pixels either side,
  // 8 above and below; the point takes the cell from the digit's right edge.
  auto points = Points(Paint());
  ASSERT_EQ(points.size(), 1u);
  EXPECT_EQ(points[0].Rect, (TRect{249, 39, 258, 51}));
  // The mask includes the centring and right-hand flags to prove them absent: the point is set at
  // the left of its rectangle, close to the digit, and at the bottom.
  EXPECT_EQ(points[0].Flags & (tf::Bottom | tf::SingleLine | tf::Center | tf::Right | tf::VCenter),
            tf::Bottom | tf::SingleLine);
  EXPECT_EQ(points[0].Font.Color, clYellow);
  // A clear brush leaves the background alone, so drawing the point fills nothing behind it.
  EXPECT_EQ(points[0].Brush.Style, TBrushStyle::Clear);

  // A formal numeral is 12 wide, 6 pixels either side: the point starts 3 pixels later.
  panel().SetConvertToChinese(true);
  points = Points(Paint());
  ASSERT_EQ(points.size(), 1u);
  EXPECT_EQ(points[0].Rect, (TRect{252, 39, 258, 51}));

  // Three columns: the units column is the first.
  panel().SetConvertToChinese(false);
  panel().SetLineNum(3);
  points = Points(Paint());
  ASSERT_EQ(points.size(), 1u);
  // The units cell is now (52, 31, 76, 59): 9 pixels in, the digit begins at 61 and ends at 67,
  // where the point starts.
  EXPECT_EQ(points[0].Rect, (TRect{67, 39, 76, 51}));

  // Two columns hold only the fen places. Without a units column there is no digit for the point
  // to follow, so none is drawn.
  panel().SetLineNum(2);
  EXPECT_TRUE(Points(Paint()).empty());
  panel().SetLineNum(0);
  const auto canvas = Paint();
  EXPECT_TRUE(Points(canvas).empty());
  EXPECT_TRUE(canvas.CallsOf(TCanvasOp::Line).size() == 2u) << "only the two middle lines";
}

TEST_F(MoneyPanel, GridIsADoubleLineLeftOfEveryColumnAndAcrossTheMiddle) {
  struct TGeometry {
    int StartPos, LineSpace, LineNum, Width, Height;
  };
  // The second geometry has an odd height and a panel wider than its columns, which end at 40 + 14
  // * 22 = 348 of 422. That tells halving with the remainder dropped from rounding up, and lines
  // that end at the panel's edge from lines that end at the last column.
  for (const TGeometry g : {TGeometry{50, 24, 10, 310, 60}, TGeometry{40, 20, 14, 422, 61}}) {
    SCOPED_TRACE(g.LineNum);
    panel().SetStartPos(g.StartPos);
    panel().SetLineSpace(g.LineSpace);
    panel().SetLineNum(g.LineNum);
    panel().SetBounds(0, 0, g.Width, g.Height);
    panel().SetLineColor1(clNavy);
    panel().SetLineColor2(clTeal);
    const auto lines = Paint().CallsOf(TCanvasOp::Line);
    // Two lines a column and two across the middle: 22 for ten columns, 30 for fourteen. Fatal,
    // because the indexes below rely on the count.
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(2 * g.LineNum + 2));
    for (int k = 0; k < g.LineNum; ++k) {
      // For k = 1 in the first geometry x is 76: the pair stands at 76 and 77, and the digit cell
      // begins right after it at 78.
      const int x = g.StartPos + k * (g.LineSpace + 2);
      EXPECT_EQ(lines[2 * k].Points, (std::vector<TPoint>{{x, 1}, {x, g.Height - 1}}));
      EXPECT_EQ(lines[2 * k].Pen.Color, clNavy);
      EXPECT_EQ(lines[2 * k + 1].Points, (std::vector<TPoint>{{x + 1, 1}, {x + 1, g.Height - 1}}));
      EXPECT_EQ(lines[2 * k + 1].Pen.Color, clTeal);
    }
    // Whole-number division: 61 gives 30, so the pair lies at 29 and 30 and the digit cells start
    // at 31, just as with a height of 60.
    const int mid = g.Height / 2;
    EXPECT_EQ(lines[2 * g.LineNum].Points, (std::vector<TPoint>{{1, mid - 1}, {g.Width - 1, mid - 1}}));
    EXPECT_EQ(lines[2 * g.LineNum].Pen.Color, clNavy);
    EXPECT_EQ(lines[2 * g.LineNum + 1].Points, (std::vector<TPoint>{{1, mid}, {g.Width - 1, mid}}));
    EXPECT_EQ(lines[2 * g.LineNum + 1].Pen.Color, clTeal);
    // The digits sit in the cells of this geometry.
    const auto columns = DrawnColumns(Paint(), g.LineNum, g.StartPos, g.LineSpace, g.Height);
    EXPECT_EQ(columns.back(), "0");
    // Unused columns must still be drawn, as blanks, so that every cell has its call.
    EXPECT_EQ(std::count(columns.begin(), columns.end(), "<none>"), 0);
  }
}

TEST_F(MoneyPanel, TitlesRowCaptionAndCurrencyLabelInTheirColours) {
  const auto texts = Paint().CallsOf(TCanvasOp::TextRect);
  // Ten column titles, the row caption, the currency label, ten digits and the point.
  ASSERT_EQ(texts.size(), 23u);
  // Entry 0 is the row caption, which is drawn after the column titles. The loop therefore starts
  // at 1, and column title a is found at texts[a - 1].
  const std::vector<std::string> titles = {"金额", "千", "百", "十", "万", "千",
                                           "百",   "十", "元", "角", "分"};
  for (int a = 1; a <= 10; ++a) {
    SCOPED_TRACE(a);
    const TCanvasCall& call = texts[a - 1];
    EXPECT_EQ(call.Text, titles[a]);
    // One pixel further right than the digit cell beneath: 53 for the first column, where the cell
    // starts at 52. The width is the same 24.
    const int left = 50 + (a - 1) * 26 + 3;
    EXPECT_EQ(call.Rect, (TRect{left, 1, left + 24, 29}));
    EXPECT_EQ(call.Font.Color, kTitleRowColors[a]);
    EXPECT_EQ(call.Font.Name, "宋体");
    EXPECT_EQ(call.Flags & (tf::Center | tf::VCenter | tf::SingleLine),
              tf::Center | tf::VCenter | tf::SingleLine);
    EXPECT_EQ(call.Brush.Style, TBrushStyle::Clear);
  }
  EXPECT_EQ(texts[10].Text, "金额");
  EXPECT_EQ(texts[10].Rect, (TRect{1, 1, 50, 29}));
  EXPECT_EQ(texts[10].Font.Color, clYellow);
  EXPECT_EQ(texts[11].Text, "￥：");
  EXPECT_EQ(texts[11].Rect, (TRect{1, 33, 50, 59}));
  // Yellow occurs in the default title colours only as entry 0, so the label shares the row
  // caption's colour. The money colour is yellow as well; the test with the empty colour list
  // tells the two apart.
  EXPECT_EQ(texts[11].Font.Color, clYellow);
  EXPECT_EQ(texts[11].Brush.Style, TBrushStyle::Clear);
}

TEST_F(MoneyPanel, ShortTitleListsLeaveColumnsBareAndTheFontColourStandsIn) {
  // Entry 0 goes to the row caption, so three lines title only the first two columns and the other
  // eight stay bare.
  panel().SetTitleStr({"合计", "元", "角"});
  panel().SetTitleColor({"clRed", "255"});
  auto canvas = Paint();
  // The title row is known by its top edge at 1; digits, point and currency label all begin below
  // the middle lines.
  std::vector<TCanvasCall> upper;
  for (const TCanvasCall& call : canvas.CallsOf(TCanvasOp::TextRect))
    if (call.Rect.Top == 1) upper.push_back(call);
  ASSERT_EQ(upper.size(), 3u);
  EXPECT_EQ(upper[0].Text, "元");
  EXPECT_EQ(upper[0].Font.Color, clRed);  // the number 255
  EXPECT_EQ(upper[1].Text, "角");
  EXPECT_EQ(upper[1].Font.Color, clSilver);  // no colour line: the font's
  EXPECT_EQ(upper[2].Text, "合计");
  EXPECT_EQ(upper[2].Font.Color, clRed);
  // Missing titles must not disturb the amount: the digit cells are still filled.
  EXPECT_EQ(DrawnColumns(canvas, 10).back(), "0");

  // Without any line no title is drawn, and the currency label takes the font's colour.
  panel().SetTitleStr({});
  panel().SetTitleColor({});
  canvas = Paint();
  std::vector<std::string> drawn;
  for (const TCanvasCall& call : canvas.CallsOf(TCanvasOp::TextRect))
    if (call.Rect.Top == 1 || call.Text == "￥：") drawn.push_back(call.Text);
  // Comparing the whole list proves two things at once: nothing is left in the title row, and the
  // currency label is still drawn, exactly once.
  EXPECT_EQ(drawn, std::vector<std::string>{"￥："});
  for (const TCanvasCall& call : canvas.CallsOf(TCanvasOp::TextRect)) {
    if (call.Text == "￥：") {
      EXPECT_EQ(call.Font.Color, clSilver);
    }
  }
}

TEST_F(MoneyPanel, ATitleColourThatIsNoColourFailsThePainting) {
  // Stands outside the try on purpose: the setter has to accept any text, and the error comes only
  // when the painting turns it into a colour. An exception thrown here would fail the test.
  panel().SetTitleColor({"clYellow", "clLime", "淡绿"});
  try {
    Paint();
    FAIL() << "no error";
  } catch (const std::invalid_argument& e) {
    // The message must quote the offending entry, so that the wrong line in the list can be found.
    EXPECT_NE(std::string(e.what()).find("淡绿"), std::string::npos) << e.what();
  }
}

TEST_F(MoneyPanel, FrameIsAPanelsBevelOverTheFilledBackgroundBeneathEverythingElse) {
  // A panel's caption is empty by default, so one is set here; otherwise its absence from the
  // drawn texts would prove nothing.
  panel().SetCaption("不画");
  auto canvas = Paint();
  const auto& calls = canvas.Calls();
  ASSERT_GE(calls.size(), 3u);
  // Raised: highlight on the upper and left sides, shadow on the lower and right ones.
  ASSERT_EQ(calls[0].Op, TCanvasOp::Polyline);
  EXPECT_EQ(calls[0].Points, (std::vector<TPoint>{{0, 59}, {0, 0}, {309, 0}}));
  EXPECT_EQ(calls[0].Pen.Color, clBtnHighlight);
  ASSERT_EQ(calls[1].Op, TCanvasOp::Polyline);
  EXPECT_EQ(calls[1].Points, (std::vector<TPoint>{{309, 0}, {309, 59}, {-1, 59}}));
  EXPECT_EQ(calls[1].Pen.Color, clBtnShadow);
  ASSERT_EQ(calls[2].Op, TCanvasOp::FillRect);
  EXPECT_EQ(calls[2].Rect, (TRect{1, 1, 309, 59}));
  EXPECT_EQ(calls[2].Brush, (TBrush{clBlack, TBrushStyle::Solid}));
  // A single fill for the whole painting: neither cells nor titles paint a background of their own
  // over it.
  EXPECT_EQ(canvas.CallsOf(TCanvasOp::FillRect).size(), 1u);
  // Lines come after the fill, texts after the lines; the caption is never drawn.
  std::size_t firstLine = calls.size(), lastLine = 0, firstText = calls.size();
  for (std::size_t i = 0; i < calls.size(); ++i) {
    if (calls[i].Op == TCanvasOp::Line) firstLine = std::min(firstLine, i), lastLine = i;
    if (calls[i].Op == TCanvasOp::TextRect) firstText = std::min(firstText, i);
  }
  EXPECT_GT(firstLine, 2u);
  EXPECT_LT(lastLine, firstText);
  // firstText starts at calls.size() and stays there if no text was drawn, so this makes sure the
  // order check above had a text to compare with.
  EXPECT_LT(firstText, calls.size());
  const auto texts = canvas.Texts();
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "不画"), 0);

  // Lowered outer, a border of 2 in the panel's colour, a raised inner bevel.
  panel().SetBevelOuter(TBevelCut::Lowered);
  panel().SetBorderWidth(2);
  panel().SetBevelInner(TBevelCut::Raised);
  panel().SetColor(clNavy);
  canvas = Paint();
  const auto frames = canvas.CallsOf(TCanvasOp::Polyline);
  // Each ring is one pixel wide and takes two polylines, upper left and lower right: one ring for
  // the outer bevel, two for the border, one for the inner bevel. Each lies a pixel further in, at
  // 0, 1, 2 and 3, which leaves the fill to start at 4.
  ASSERT_EQ(frames.size(), 8u);
  EXPECT_EQ(frames[0].Pen.Color, clBtnShadow);
  EXPECT_EQ(frames[1].Pen.Color, clBtnHighlight);
  for (int i = 2; i < 6; ++i) EXPECT_EQ(frames[i].Pen.Color, clNavy) << i;
  EXPECT_EQ(frames[2].Points, (std::vector<TPoint>{{1, 58}, {1, 1}, {308, 1}}));
  EXPECT_EQ(frames[4].Points, (std::vector<TPoint>{{2, 57}, {2, 2}, {307, 2}}));
  EXPECT_EQ(frames[6].Points, (std::vector<TPoint>{{3, 56}, {3, 3}, {306, 3}}));
  EXPECT_EQ(frames[6].Pen.Color, clBtnHighlight);
  EXPECT_EQ(frames[7].Pen.Color, clBtnShadow);
  const auto fills = canvas.CallsOf(TCanvasOp::FillRect);
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_EQ(fills[0].Rect, (TRect{4, 4, 306, 56}));
  EXPECT_EQ(fills[0].Brush.Color, clNavy);

  panel().SetBevelOuter(TBevelCut::None);
  panel().SetBevelInner(TBevelCut::None);
  panel().SetBorderWidth(0);
  canvas = Paint();
  // Without bevels and border no ring is drawn at all, and the fill reaches the panel's very
  // edges.
  EXPECT_TRUE(canvas.CallsOf(TCanvasOp::Polyline).empty());
  EXPECT_EQ(canvas.CallsOf(TCanvasOp::FillRect).at(0).Rect, (TRect{0, 0, 310, 60}));
}

TEST_F(MoneyPanel, NewPanelDefaults) {
  EXPECT_EQ(panel().Width(), 310);
  EXPECT_EQ(panel().Height(), 60);
  // The name the panel was created with does not turn up as its caption.
  EXPECT_EQ(panel().Caption(), "");
  EXPECT_EQ(panel().Color(), clBlack);
  EXPECT_EQ(panel().Money(), TCurrency{});
  EXPECT_EQ(panel().MoneyColor(), clYellow);
  EXPECT_EQ(panel().StartPos(), 50);
  EXPECT_EQ(panel().LineSpace(), 24);
  EXPECT_EQ(panel().LineNum(), 10);
  EXPECT_FALSE(panel().ConvertToChinese());
  EXPECT_FALSE(panel().AutoSize());
  EXPECT_EQ(panel().LineColor1(), cl3DDkShadow);
  EXPECT_EQ(panel().LineColor2(), cl3DLight);
  EXPECT_EQ(panel().BevelOuter(), TBevelCut::Raised);
  EXPECT_EQ(panel().BevelInner(), TBevelCut::None);
  EXPECT_EQ(panel().TitleStr().size(), 11u);
  ASSERT_EQ(panel().TitleColor().size(), 11u);
  // The defaults are stored as text, so they are compared by the colour they stand for and not by
  // their spelling.
  for (std::size_t i = 0; i < 11; ++i)
    EXPECT_EQ(StringToColor(panel().TitleColor()[i]), kTitleRowColors[i]) << i;
}

TEST_F(MoneyPanel, AutoSizeFollowsTheColumnsAndLeavesTheHeight) {
  panel().SetHeight(70);
  panel().SetLineNum(14);
  EXPECT_EQ(panel().Width(), 310) << "not while off";
  panel().SetLineNum(10);
  panel().SetAutoSize(true);
  // Switching it on resizes at once. The width is StartPos + LineNum * (LineSpace + 2) + 1, here
  // 50 + 260 + 1, one pixel more than the default width of 310.
  EXPECT_EQ(panel().Width(), 311);
  panel().SetLineNum(14);
  EXPECT_EQ(panel().Width(), 415);
  panel().SetStartPos(60);
  EXPECT_EQ(panel().Width(), 425);
  panel().SetLineSpace(20);
  EXPECT_EQ(panel().Width(), 60 + 14 * 22 + 1);
  EXPECT_EQ(panel().Height(), 70);
  // A width set by hand does not stick while on.
  int resizes = 0;
  // Attached only now, so that the resizes above are not counted.
  panel().OnResize = [&](TComponent&) { ++resizes; };
  panel().SetBounds(5, 6, 100, 50);
  // Position and height are taken from the call; only the width of 100 is replaced, by 60 + 308 +
  // 1 = 369.
  EXPECT_EQ(panel().BoundsRect(), (TRect{5, 6, 5 + 60 + 14 * 22 + 1, 56}));
  // Correcting the width must not raise a second event.
  EXPECT_EQ(resizes, 1);
  panel().SetAutoSize(false);
  panel().SetWidth(100);
  EXPECT_EQ(panel().Width(), 100);
}

TEST_F(MoneyPanel, EverySetterRepaints) {
  form->ShowForm();
  // The setters run one after another on the same panel and their effects add up. Every value
  // differs from the default, so a setter that skips an unchanged value would still have to
  // repaint.
  const std::vector<std::function<void(TQxMoneyPanel&)>> setters = {
      [](TQxMoneyPanel& p) { p.SetMoney(TCurrency{123}); },
      [](TQxMoneyPanel& p) { p.SetMoneyColor(clRed); },
      [](TQxMoneyPanel& p) { p.SetTitleStr({"a"}); },
      [](TQxMoneyPanel& p) { p.SetTitleColor({"clRed"}); },
      [](TQxMoneyPanel& p) { p.SetStartPos(40); },
      [](TQxMoneyPanel& p) { p.SetLineSpace(20); },
      [](TQxMoneyPanel& p) { p.SetLineNum(12); },
      [](TQxMoneyPanel& p) { p.SetConvertToChinese(true); },
      [](TQxMoneyPanel& p) { p.SetLineColor1(clRed); },
      [](TQxMoneyPanel& p) { p.SetLineColor2(clRed); },
      [](TQxMoneyPanel& p) { p.SetAutoSize(true); },
      [](TQxMoneyPanel& p) { p.SetBevelOuter(TBevelCut::Lowered); },
      [](TQxMoneyPanel& p) { p.SetBevelInner(TBevelCut::Raised); },
      [](TQxMoneyPanel& p) { p.SetBevelWidth(2); },
      [](TQxMoneyPanel& p) { p.SetBorderWidth(1); },
  };
  for (std::size_t i = 0; i < setters.size(); ++i) {
    const int before = ui.InvalidateCount(panel());
    setters[i](panel());
    // Asks for at least one more invalidation, not exactly one, as a setter may cause several.
    EXPECT_GT(ui.InvalidateCount(panel()), before) << "setter " << i;
  }
  // The amount shown is the one set last.
  panel().SetMoney(Yuan("7.08"));
  // One of the setters above turned the Chinese numerals on, and the expected columns are plain
  // digits.
  panel().SetConvertToChinese(false);
  const auto columns = panel().ColumnTexts();
  EXPECT_EQ(std::vector<std::string>(columns.end() - 3, columns.end()),
            (std::vector<std::string>{"7", "0", "8"}));
}

}  // namespace
}  // namespace vantrel
