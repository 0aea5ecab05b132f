#pragma once

// TRedTabSet (URedTabSet): a painted strip of tabs hanging from a line, with slanted tab
// edges, used as a filter selector (the funds form's direction strip "全部", "入金",
// "出金"). Its captions live in a TTabList, which tells the strip of every change so that
// it repaints and keeps its selection consistent. When not every tab fits, a pair of
// arrow buttons painted at the right end scrolls the first visible tab.
//
// Geometry: a tab of caption width w takes w + EdgeSize pixels; the slanted edges are
// drawn from four small pictures EdgeSize pixels wide, one between each pair of tabs
// and one at either end.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/canvas.h"
#include "ui/painted_control.h"
#include "ui/tab_strip.h"

namespace vantrel {

class TRedTabSet;

// The captions of a strip. Changes report to the strip:
//  - Add, Put: repaint;
//  - Insert at i: a selected index >= i grows by one (the same tab stays selected);
//  - Delete at i: the selected index stays where it was, or falls back to the new last
//    tab, and a deleted selected tab raises the strip's OnClick;
//  - Clear: no tab selected;
//  - AddStrings: one repaint after all are added.
// Move is Delete followed by Insert, with both of their effects. Duplicates are kept.
// An index out of range throws std::out_of_range and changes nothing.
class TTabList {
 public:
  explicit TTabList(TRedTabSet& strip) : strip_(strip) {}
  TTabList(const TTabList&) = delete;
  TTabList& operator=(const TTabList&) = delete;

  TRedTabSet& Strip() const { return strip_; }
  int Count() const { return static_cast<int>(items_.size()); }
  bool Empty() const { return items_.empty(); }
  const std::vector<std::string>& Items() const { return items_; }
  const std::string& operator[](int index) const;
  // The first tab with exactly this caption, -1 when none.
  int IndexOf(std::string_view caption) const;

  int Add(std::string caption);
  void Insert(int index, std::string caption);
  void Delete(int index);
  void Put(int index, std::string caption);
  void Clear();
  void AddStrings(const std::vector<std::string>& captions);
  void Move(int fromIndex, int toIndex);
  // The list's content replaced as a list assignment does it: Clear, then AddStrings.
  void Assign(const std::vector<std::string>& captions);

 private:
  void CheckIndex(int index, int limit) const;

  TRedTabSet& strip_;
  std::vector<std::string> items_;
};

enum class TTabStyle { tsStandard, tsOwnerDraw };

// Asked before the selection changes to NewTab; clearing AllowChange keeps the old one.
using TTabChangeEvent = std::function<void(TComponent& Sender, int NewTab, bool& AllowChange)>;
using TDrawTabEvent =
    std::function<void(TComponent& Sender, TCanvas& TabCanvas, const TRect& R, int Index, bool Selected)>;
using TMeasureTabEvent = std::function<void(TComponent& Sender, int Index, int& TabWidth)>;

class TRedTabSet : public TPaintedControl, public ITabStrip {
 public:
  static constexpr int EdgeSize = 9;
  // Each arrow button is a square of this side; the pair sits 3 pixels below the top
  // and 2 pixels inside the right edge.
  static constexpr int ArrowSize = 13;
  static constexpr int ArrowsWidth = 2 * ArrowSize;
  static constexpr int ArrowsTop = 3;
  static constexpr int ArrowsRightGap = 2;

  TRedTabSet(TForm& owner, std::string name);

  // --- Tabs and selection
  TTabList& Tabs() { return tabs_; }
  const TTabList& Tabs() const { return tabs_; }
  // Copies the captions, then selects the first tab (through SetTabIndex) if there is one.
  void SetTabs(const std::vector<std::string>& captions);
  int TabIndex() const { return tabIndex_; }
  // Nothing when unchanged; below -1 or past the last tab throws std::out_of_range
  // ("Tab index out of bounds"). Otherwise OnChange may refuse; an allowed change is
  // stored, scrolled into view, and OnClick is raised.
  void SetTabIndex(int index);
  // A second list kept with the strip for its users; the strip does not read it.
  const std::vector<std::string>& Values() const { return values_; }
  void SetValues(std::vector<std::string> values) { values_ = std::move(values); }

  // --- Look
  TTabStyle Style() const { return style_; }
  void SetStyle(TTabStyle style);
  // The height of the tabs in owner-draw style (standard style: the font's).
  int TabHeight() const { return tabHeight_; }
  void SetTabHeight(int height);
  int StartMargin() const { return startMargin_; }
  void SetStartMargin(int margin);
  int EndMargin() const { return endMargin_; }
  void SetEndMargin(int margin);
  TColor SelectedColor() const { return selectedColor_; }
  void SetSelectedColor(TColor color);
  TColor UnselectedColor() const { return unselectedColor_; }
  void SetUnselectedColor(TColor color);
  TColor BackgroundColor() const { return backgroundColor_; }
  void SetBackgroundColor(TColor color);
  bool DitherBackground() const { return ditherBackground_; }
  void SetDitherBackground(bool on);
  TColor LineColor() const { return lineColor_; }
  void SetLineColor(TColor color);
  TColor SelectedFontColor() const { return selectedFontColor_; }
  void SetSelectedFontColor(TColor color);
  bool SoftTop() const { return softTop_; }
  void SetSoftTop(bool on);
  bool AutoScroll() const { return autoScroll_; }
  void SetAutoScroll(bool on);
  // The closing edge of the last tab at its left end instead of its right.
  bool ReverseFlag() const { return reverseFlag_; }
  void SetReverseFlag(bool on);

  // --- Layout of the last painting
  int VisibleTabs() const { return visibleTabs_; }
  int TopTab() const { return topTab_; }
  int StripHeight() const { return stripHeight_; }
  struct TTabSlot {
    int X = 0;
    int Width = 0;
    bool operator==(const TTabSlot&) const = default;
  };
  const std::vector<TTabSlot>& TabSlots() const { return slots_; }
  // The caption's width in the strip's font; owner-draw style lets MeasureTab change it.
  int TabWidthOf(int index);
  // Scrolls so that the selected tab is shown whole: a tab after the last visible one
  // becomes the last visible, one before the first becomes the first.
  void BringSelectedIntoView();

  // The arrow buttons: shown while tabs are left out, Position is the first visible tab.
  struct TArrows {
    bool Visible = false;
    int Min = 0;
    int Max = 0;
    int Position = 0;
    int Left = 0;  // x of the left button
  };
  const TArrows& Arrows() const { return arrows_; }
  TRect LeftArrowRect() const;
  TRect RightArrowRect() const;

  // --- Owner drawing
  TTabChangeEvent OnChange;
  TDrawTabEvent OnDrawTab;
  TMeasureTabEvent OnMeasureTab;
  // OnClick (TControl's) follows every change of the selection.
  virtual void DrawTab(TCanvas& TabCanvas, const TRect& R, int Index, bool Selected);
  virtual void MeasureTab(int Index, int& TabWidth);

  // --- ITabStrip: the list assignment of the base form, which leaves no tab selected.
  void ReplaceTabs(const std::vector<std::string>& captions) override { tabs_.Assign(captions); }
  std::vector<std::string> TabCaptions() const override { return tabs_.Items(); }

  // --- Painted control
  void Paint(TCanvas& canvas) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  bool DialogChar(char32_t ch) override;
  // A page tab list of the tabs.
  std::unique_ptr<IAccessibleTree> MakeAccessibleTree() override;

 protected:
  void BoundsChanged(bool resized) override;
  void FontChanged() override;
  // A click on the strip is not a selection: OnClick comes from SetTabIndex.
  void UserClick() override {}

 private:
  friend class TTabList;

  // TTabList's reports.
  void TabInserted(int index);
  void TabDeleted(int index);
  void TabsCleared();
  void BeginAddMany() { ++redrawSuspended_; }
  void EndAddMany();
  void Repaint();

  // Lays the tabs from `first` into [startX, endX); the number laid out.
  int LayoutTabs(int startX, int endX, int first);
  // The strip's layout from `first` as it is painted: the arrows, when tabs are left
  // out, take their room at the right end. Sets VisibleTabs and the arrows; the number
  // of tabs shown.
  int LayoutView(int first);
  // StripHeight for the style and font; throws when the edge pictures cannot be that high.
  void RebuildEdges();
  void ArrowClicked();
  bool HasWindow() const { return NativeHandle() != 0; }

  void PaintBackground(TCanvas& canvas, const TRect& r) const;
  void DrawEdge(TCanvas& canvas, int picture, int x) const;
  void PaintArrows(TCanvas& canvas) const;

  TTabList tabs_{*this};
  std::vector<std::string> values_;
  int tabIndex_ = -1;
  TTabStyle style_ = TTabStyle::tsStandard;
  int tabHeight_ = 20;
  int startMargin_ = 5;
  int endMargin_ = 5;
  TColor selectedColor_ = clBtnFace;
  TColor unselectedColor_ = clWindow;
  TColor backgroundColor_ = clBtnFace;
  bool ditherBackground_ = true;
  TColor lineColor_ = clRed;
  TColor selectedFontColor_ = clRed;
  bool softTop_ = false;
  bool autoScroll_ = true;
  bool reverseFlag_ = false;

  int visibleTabs_ = 0;
  int topTab_ = 0;
  int stripHeight_ = 0;
  std::vector<TTabSlot> slots_;
  TArrows arrows_;
  int pressedArrow_ = 0;  // -1 left, 1 right, 0 none
  bool keepSelectedVisible_ = false;
  int redrawSuspended_ = 0;
};

}  // namespace vantrel
