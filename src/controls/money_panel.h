#pragma once

// TQxMoneyPanel (unit QxMoneyPanel): an amount of money in boxed digit columns under a
// row of place-value titles ("千", "百", "十", "万" ... "元", "角", "分"), optionally in
// formal Chinese numerals. The funds form shows it beside the amount box and sets Money
// on every change of the box.
//
// The panel draws everything itself: its panel frame, a double-line grid (the upper half
// holds the titles, the lower half the digits), the titles, the currency label and the
// digits with the decimal point after the units column. The caption is never drawn.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "common/money.h"
#include "ui/painted_control.h"

namespace vantrel {

class TQxMoneyPanel final : public TPaintedControl {
 public:
  // 310 x 60, black, raised outer bevel, ten digit columns.
  TQxMoneyPanel(TForm& owner, std::string name);

  // --- Properties; every setter repaints.
  TCurrency Money() const { return money_; }
  void SetMoney(TCurrency money);
  // Digits and the decimal point.
  TColor MoneyColor() const { return moneyColor_; }
  void SetMoneyColor(TColor color);
  // Line 0: the row caption at the left; line a (a >= 1): the title of digit column a.
  const std::vector<std::string>& TitleStr() const { return titleStr_; }
  void SetTitleStr(std::vector<std::string> lines);
  // The colour of the title of the same index, by colour name ("clLime") or number; a
  // missing line means the font's colour. A line that is neither makes painting throw.
  const std::vector<std::string>& TitleColor() const { return titleColor_; }
  void SetTitleColor(std::vector<std::string> lines);
  // Pixels from the left edge to the first column line.
  int StartPos() const { return startPos_; }
  void SetStartPos(int pixels);
  // Width of one digit column, its double line not counted.
  int LineSpace() const { return lineSpace_; }
  void SetLineSpace(int pixels);
  // Number of digit columns; the last two are always 角 and 分.
  int LineNum() const { return lineNum_; }
  void SetLineNum(int columns);
  bool ConvertToChinese() const { return convertToChinese_; }
  void SetConvertToChinese(bool on);
  // The first (left, upper) and second (right, lower) line of each double line.
  TColor LineColor1() const { return lineColor1_; }
  void SetLineColor1(TColor color);
  TColor LineColor2() const { return lineColor2_; }
  void SetLineColor2(TColor color);
  // On: the width follows the columns (StartPos + LineNum x (LineSpace + 2) + 1); the
  // height is left alone.
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool on);
  // The frame, drawn as a panel draws it.
  TBevelCut BevelOuter() const { return bevelOuter_; }
  void SetBevelOuter(TBevelCut cut);
  TBevelCut BevelInner() const { return bevelInner_; }
  void SetBevelInner(TBevelCut cut);
  int BevelWidth() const { return bevelWidth_; }
  void SetBevelWidth(int width);
  int BorderWidth() const { return borderWidth_; }
  void SetBorderWidth(int width);

  // What each digit column shows, leftmost first: a digit, a minus sign or a blank; with
  // ConvertToChinese a formal numeral or a blank (also for the minus sign).
  std::vector<std::string> ColumnTexts() const;
  // The characters of the columns before any numerals replace them: digits, blanks, a
  // minus sign.
  std::string ShownDigits() const;
  // The cell of digit column `column` (0: the leftmost) in the lower half, where its text
  // is centred.
  TRect DigitRect(int column) const;

  void Paint(TCanvas& canvas) override;
  // A static text of the amount as shown.
  std::unique_ptr<IAccessibleTree> MakeAccessibleTree() override;

 protected:
  void BoundsChanged(bool resized) override;

 private:
  void ApplyAutoSize();
  void PaintFrame(TCanvas& canvas) const;
  void PaintGrid(TCanvas& canvas) const;
  void PaintTitles(TCanvas& canvas) const;
  void PaintAmount(TCanvas& canvas) const;
  TColor TitleColorAt(std::size_t index) const;

  TCurrency money_;
  TColor moneyColor_ = clYellow;
  std::vector<std::string> titleStr_;
  std::vector<std::string> titleColor_;
  int startPos_ = 50;
  int lineSpace_ = 24;
  int lineNum_ = 10;
  bool convertToChinese_ = false;
  TColor lineColor1_ = cl3DDkShadow;
  TColor lineColor2_ = cl3DLight;
  bool autoSize_ = false;
  TBevelCut bevelOuter_ = TBevelCut::Raised;
  TBevelCut bevelInner_ = TBevelCut::None;
  int bevelWidth_ = 1;
  int borderWidth_ = 0;
};

}  // namespace vantrel
