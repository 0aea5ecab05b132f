#include "controls/money_panel.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <utility>

#include "controls/money_panel_accessible.h"

namespace vantrel {

namespace {

// Indexed by the digit's value, so the order must stay 0 to 9.
constexpr std::array<const char*, 10> kFormalNumerals = {"零", "壹", "贰", "叁", "肆",
                                                         "伍", "陆", "柒", "捌", "玖"};

// Centred on one line; "&" has no meaning in a title.
constexpr unsigned kCellFlags = tf::Center | tf::VCenter | tf::SingleLine | tf::NoPrefix;

// One line per width step: the upper and left sides in `upper`, the lower and right in
// `lower`, then one pixel further in. `r` ends as the rectangle inside the frame.
void Frame3D(TCanvas& canvas, TRect& r, TColor upper, TColor lower, int width) {
  canvas.Pen = TPen{};
  // Right and Bottom lie just outside the rectangle. They are moved onto the last pixels for
  // drawing and moved back after the loop.
  --r.Right;
  --r.Bottom;
  for (; width > 0; --width) {
    canvas.Pen.Color = upper;
    const TPoint upperSides[] = {{r.Left, r.Bottom}, {r.Left, r.Top}, {r.Right, r.Top}};
    canvas.Polyline(upperSides);
    canvas.Pen.Color = lower;
    // Ends one pixel beyond the corner, so that the lower left pixel is covered even though a line
    // leaves out its end point.
    const TPoint lowerSides[] = {{r.Right, r.Top}, {r.Right, r.Bottom}, {r.Left - 1, r.Bottom}};
    canvas.Polyline(lowerSides);
    r = r.Inflate(-1, -1);
  }
  ++r.Right;
  ++r.Bottom;
}

void Bevel(TCanvas& canvas, TRect& r, TBevelCut cut, int width) {
  // Without a bevel the rectangle stays as it is, so no space is taken for one.
  if (cut == TBevelCut::None) return;
  const bool raised = cut == TBevelCut::Raised;
  Frame3D(canvas, r, raised ? clBtnHighlight : clBtnShadow, raised ? clBtnShadow : clBtnHighlight, width);
}

}  // namespace

TQxMoneyPanel::TQxMoneyPanel(TForm& owner, std::string name)
    : TPaintedControl(owner, std::move(name)),
      titleStr_{"金额", "千", "百", "十", "万", "千", "百", "十", "元", "角", "分"},
      titleColor_{"clYellow", "clLime", "clWhite", "clWhite", "clLime", "clWhite",
                  "clWhite",  "clLime", "clWhite", "clWhite", "clWhite"} {
  // Ten default columns would need 50 + 10 * 26 + 1 = 311 pixels; with AutoSize off the width
  // stays 310.
  SetBounds(0, 0, 310, 60);
  SetColor(clBlack);
}

void TQxMoneyPanel::SetMoney(TCurrency money) {
  money_ = money;
  Invalidate();
  Changed(TProp::Value);  // for accessibility tools
}

void TQxMoneyPanel::SetMoneyColor(TColor color) {
  moneyColor_ = color;
  Invalidate();
}

void TQxMoneyPanel::SetTitleStr(std::vector<std::string> lines) {
  titleStr_ = std::move(lines);
  Invalidate();
}

void TQxMoneyPanel::SetTitleColor(std::vector<std::string> lines) {
  titleColor_ = std::move(lines);
  Invalidate();
}

void TQxMoneyPanel::SetStartPos(int pixels) {
  startPos_ = pixels;
  ApplyAutoSize();
  Invalidate();
}

void TQxMoneyPanel::SetLineSpace(int pixels) {
  lineSpace_ = pixels;
  ApplyAutoSize();
  Invalidate();
}

void TQxMoneyPanel::SetLineNum(int columns) {
  // Never negative, because ColumnTexts converts the number to an unsigned size.
  lineNum_ = std::max(0, columns);
  ApplyAutoSize();
  Invalidate();
}

void TQxMoneyPanel::SetConvertToChinese(bool on) {
  convertToChinese_ = on;
  Invalidate();
  Changed(TProp::Value);
}

std::unique_ptr<IAccessibleTree> TQxMoneyPanel::MakeAccessibleTree() {
  return std::make_unique<TQxMoneyPanelAccessible>(*this);
}

void TQxMoneyPanel::SetLineColor1(TColor color) {
  lineColor1_ = color;
  Invalidate();
}

void TQxMoneyPanel::SetLineColor2(TColor color) {
  lineColor2_ = color;
  Invalidate();
}

void TQxMoneyPanel::SetAutoSize(bool on) {
  autoSize_ = on;
  ApplyAutoSize();
  Invalidate();
}

void TQxMoneyPanel::SetBevelOuter(TBevelCut cut) {
  bevelOuter_ = cut;
  Invalidate();
}

void TQxMoneyPanel::SetBevelInner(TBevelCut cut) {
  bevelInner_ = cut;
  Invalidate();
}

void TQxMoneyPanel::SetBevelWidth(int width) {
  bevelWidth_ = std::max(0, width);
  Invalidate();
}

void TQxMoneyPanel::SetBorderWidth(int width) {
  borderWidth_ = std::max(0, width);
  Invalidate();
}

void TQxMoneyPanel::ApplyAutoSize() {
  if (!autoSize_) return;
  const int width = startPos_ + lineNum_ * (lineSpace_ + 2) + 1;
  // Setting the width leads back to BoundsChanged, which then finds the right width and passes the
  // change on to the base class.
  if (Width() != width) SetWidth(width);
}

void TQxMoneyPanel::BoundsChanged(bool resized) {
  // A width other than the columns' comes back at once, reported only once corrected.
  if (autoSize_ && Width() != startPos_ + lineNum_ * (lineSpace_ + 2) + 1) {
    ApplyAutoSize();
    return;
  }
  TPaintedControl::BoundsChanged(resized);
}

std::string TQxMoneyPanel::ShownDigits() const {
  const auto columns = static_cast<std::size_t>(lineNum_);
  // Two decimals, right-aligned in one character more than the columns (the point),
  // without the point; an amount too wide loses its highest places.
  std::string text = FenToYuan(money_.ToFen());
  if (text.size() < columns + 1) text.insert(0, columns + 1 - text.size(), ' ');
  std::erase(text, '.');
  if (text.size() > columns) text.erase(0, text.size() - columns);
  return text;
}

std::vector<std::string> TQxMoneyPanel::ColumnTexts() const {
  const auto columns = static_cast<std::size_t>(lineNum_);
  const std::string text = ShownDigits();
  std::vector<std::string> out;
  out.reserve(columns);
  for (char c : text) {
    if (!convertToChinese_) {
      out.emplace_back(1, c);
    } else if (c >= '0' && c <= '9') {
      out.emplace_back(kFormalNumerals[c - '0']);
    } else {
      out.emplace_back(" ");
    }
  }
  return out;
}

TRect TQxMoneyPanel::DigitRect(int column) const {
  // The 2 skips the double line at the column's left. With the defaults column 0 runs from 52 to
  // 76, where the next double line begins.
  const int left = startPos_ + column * (lineSpace_ + 2) + 2;
  return {left, ClientHeight() / 2 + 1, left + lineSpace_, ClientHeight() - 1};
}

TColor TQxMoneyPanel::TitleColorAt(std::size_t index) const {
  // A list shorter than the titles is allowed; the titles beyond its end take the font's colour.
  if (index >= titleColor_.size()) return Font().Color;
  if (const auto color = StringToColor(titleColor_[index])) return *color;
  throw std::invalid_argument("“" + titleColor_[index] + "”不是有效的颜色值");
}

void TQxMoneyPanel::Paint(TCanvas& canvas) {
  // Comes first, since its fill would cover anything drawn earlier inside the frame.
  PaintFrame(canvas);
  PaintGrid(canvas);
  canvas.Brush.Style = TBrushStyle::Clear;  // every text on a transparent background
  PaintTitles(canvas);
  PaintAmount(canvas);
}

void TQxMoneyPanel::PaintFrame(TCanvas& canvas) const {
  TRect r = ClientRect();
  Bevel(canvas, r, bevelOuter_, bevelWidth_);
  // The border is a ring in the panel's own colour: not visible as a line, but it moves the inner
  // bevel inwards by borderWidth_ pixels.
  Frame3D(canvas, r, Color(), Color(), borderWidth_);
  Bevel(canvas, r, bevelInner_, bevelWidth_);
  canvas.Brush = TBrush{Color(), TBrushStyle::Solid};
  canvas.FillRect(r);
}

void TQxMoneyPanel::PaintGrid(TCanvas& canvas) const {
  const int width = ClientWidth();
  const int height = ClientHeight();
  const int mid = height / 2;
  canvas.Pen = TPen{};
  // Each column gets a double line at its left only. With the defaults they start at 50, 76 and so
  // on up to 284, and nothing closes the last column at the right.
  for (int k = 0; k < lineNum_; ++k) {
    const int x = startPos_ + k * (lineSpace_ + 2);
    canvas.Pen.Color = lineColor1_;
    canvas.Line({x, 1}, {x, height - 1});
    canvas.Pen.Color = lineColor2_;
    canvas.Line({x + 1, 1}, {x + 1, height - 1});
  }
  canvas.Pen.Color = lineColor1_;
  canvas.Line({1, mid - 1}, {width - 1, mid - 1});
  canvas.Pen.Color = lineColor2_;
  canvas.Line({1, mid}, {width - 1, mid});
}

void TQxMoneyPanel::PaintTitles(TCanvas& canvas) const {
  const int height = ClientHeight();
  const int mid = height / 2;
  auto draw = [&](const TRect& r, const std::string& text, std::size_t colorIndex) {
    // The font is copied afresh for each text, so the colour set next changes the canvas and not
    // the control's own font.
    canvas.Font = Font();
    canvas.Font.Color = TitleColorAt(colorIndex);
    canvas.TextRect(r, text, kCellFlags);
  };
  // Line a stands over digit column a - 1. The loop follows the number of titles and not lineNum_,
  // so a change of the column count needs a matching TitleStr.
  for (std::size_t a = 1; a < titleStr_.size(); ++a) {
    const int left = startPos_ + static_cast<int>(a - 1) * (lineSpace_ + 2) + 3;
    draw({left, 1, left + lineSpace_, mid - 1}, titleStr_[a], a);
  }
  if (!titleStr_.empty()) draw({1, 1, startPos_, mid - 1}, titleStr_[0], 0);
  draw({1, mid + 3, startPos_, height - 1}, "￥：", 0);
}

void TQxMoneyPanel::PaintAmount(TCanvas& canvas) const {
  canvas.Font = Font();
  canvas.Font.Color = moneyColor_;
  const std::vector<std::string> texts = ColumnTexts();
  for (std::size_t i = 0; i < texts.size(); ++i)
    canvas.TextRect(DigitRect(static_cast<int>(i)), texts[i], kCellFlags);
  // With fewer than three columns there is no units column to put a point after.
  if (lineNum_ < 3) return;

  // The point sits after the units digit: from the right edge of the digit's text box
  // (centred in its cell as drawn) to the cell's right edge, at the box's bottom.
  const int units = lineNum_ - 3;
  const TRect cell = DigitRect(units);
  const TSize digit = canvas.TextExtent(texts[static_cast<std::size_t>(units)]);
  // Half of the free width: a digit 8 pixels wide in a cell of 24 leaves 8 at each side, and the
  // point gets the right 8.
  const int dx = (cell.Width() - digit.Width) / 2;
  const int dy = (cell.Height() - digit.Height) / 2;
  canvas.TextRect({cell.Right - dx, cell.Top + dy, cell.Right, cell.Bottom - dy}, ".",
                  tf::Bottom | tf::SingleLine | tf::NoPrefix);
}

}  // namespace vantrel
