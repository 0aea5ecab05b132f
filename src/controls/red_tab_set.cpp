#include "controls/red_tab_set.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>

#include "controls/red_tab_set_accessible.h"

namespace vantrel {

// --- TTabList ------------------------------------------------------------------------------------

void TTabList::CheckIndex(int index, int limit) const {
  // The limit itself is allowed. Insert passes Count() so that it can append; the others pass
  // Count() - 1, which is -1 for an empty list and rejects every index.
  if (index < 0 || index > limit)
    throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
}

const std::string& TTabList::operator[](int index) const {
  CheckIndex(index, Count() - 1);
  return items_[static_cast<std::size_t>(index)];
}

int TTabList::IndexOf(std::string_view caption) const {
  const auto it = std::find(items_.begin(), items_.end(), caption);
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

int TTabList::Add(std::string caption) {
  items_.push_back(std::move(caption));
  // A tab added at the end moves neither the selection nor the first visible tab, so a repaint is
  // enough, unlike in Insert.
  strip_.Repaint();
  return Count() - 1;
}

void TTabList::Insert(int index, std::string caption) {
  CheckIndex(index, Count());
  items_.insert(items_.begin() + index, std::move(caption));
  strip_.TabInserted(index);
}

void TTabList::Delete(int index) {
  CheckIndex(index, Count() - 1);
  // The caption must go before the report, because TabDeleted takes Count() as the number of tabs
  // left.
  items_.erase(items_.begin() + index);
  strip_.TabDeleted(index);
}

void TTabList::Put(int index, std::string caption) {
  CheckIndex(index, Count() - 1);
  items_[static_cast<std::size_t>(index)] = std::move(caption);
  strip_.Repaint();
}

void TTabList::Clear() {
  items_.clear();
  strip_.TabsCleared();
}

void TTabList::AddStrings(const std::vector<std::string>& captions) {
  // One repaint for the lot, also when adding fails half way.
  struct TSuspend {
    TRedTabSet& strip;
    explicit TSuspend(TRedTabSet& s) : strip(s) { strip.BeginAddMany(); }
    ~TSuspend() { strip.EndAddMany(); }
  } suspend(strip_);
  // If one addition throws, the captions already added stay in the list.
  for (const std::string& caption : captions) Add(caption);
}

void TTabList::Move(int fromIndex, int toIndex) {
  if (fromIndex == toIndex) return;
  // Both indexes are checked before anything changes, so a bad target cannot lose the caption. The
  // target is the place in the finished list: moving 0 to 2 in A B C D leaves B C D, then gives B
  // C A D.
  CheckIndex(fromIndex, Count() - 1);
  CheckIndex(toIndex, Count() - 1);
  std::string caption = items_[static_cast<std::size_t>(fromIndex)];
  Delete(fromIndex);
  Insert(toIndex, std::move(caption));
}

void TTabList::Assign(const std::vector<std::string>& captions) {
  Clear();
  AddStrings(captions);
}

// --- TRedTabSet: properties ------------------------------------------------------------------------

TRedTabSet::TRedTabSet(TForm& owner, std::string name) : TPaintedControl(owner, std::move(name)) {
  // The platform's default font, not the parent's; the strip never takes the focus, so
  // the input the user works in keeps it while a filter tab is clicked.
  SetFont(TFont{});
  SetFocusable(false);
  SetTabStop(false);
  SetWantedKeys(wkAll);
  SetBounds(0, 0, 185, 21);
  RebuildEdges();
}

void TRedTabSet::SetTabs(const std::vector<std::string>& captions) {
  tabs_.Assign(captions);
  tabIndex_ = -1;
  if (!tabs_.Empty()) {
    // The index is -1 at this point, so selecting tab 0 counts as a change and raises OnChange and
    // Click. If OnChange refuses, no tab is selected.
    SetTabIndex(0);
  } else {
    Repaint();
  }
}

void TRedTabSet::SetTabIndex(int index) {
  if (index == tabIndex_) return;
  if (index < -1 || index >= tabs_.Count()) throw std::out_of_range("Tab index out of bounds");
  bool allow = true;
  if (OnChange) OnChange(*this, index, allow);
  if (!allow) return;
  tabIndex_ = index;
  BringSelectedIntoView();
  Changed(TProp::ItemIndex);  // the selected tab, for accessibility tools
  Click();
  Repaint();
}

std::unique_ptr<IAccessibleTree> TRedTabSet::MakeAccessibleTree() {
  return std::make_unique<TRedTabSetAccessible>(*this);
}

void TRedTabSet::SetStyle(TTabStyle style) {
  if (style == style_) return;
  const TTabStyle old = style_;
  style_ = style;
  try {
    // RebuildEdges throws for a height below 1, for instance when owner drawing is switched on
    // with a tab height of 0. The old style is then put back, so style and strip height still
    // match.
    RebuildEdges();
  } catch (...) {
    style_ = old;
    throw;
  }
  Repaint();
}

void TRedTabSet::SetTabHeight(int height) {
  if (height == tabHeight_) return;
  const int old = tabHeight_;
  // In the other styles the height follows the font and this value is only stored. A 0 set there
  // passes, and is rejected when the style becomes tsOwnerDraw.
  tabHeight_ = height;
  try {
    RebuildEdges();
  } catch (...) {
    tabHeight_ = old;
    throw;
  }
  Repaint();
}

namespace {

template <class T>
bool Store(T& field, T value) {
  // The result tells the setters whether anything changed, so assigning the same value causes no
  // repaint.
  if (field == value) return false;
  field = value;
  return true;
}

}  // namespace

// The edge pictures and the background pattern are drawn from these at painting time,
// so a change only needs the repaint.
void TRedTabSet::SetStartMargin(int margin) {
  if (Store(startMargin_, margin)) Repaint();
}
void TRedTabSet::SetEndMargin(int margin) {
  if (Store(endMargin_, margin)) Repaint();
}
void TRedTabSet::SetSelectedColor(TColor color) {
  if (Store(selectedColor_, color)) Repaint();
}
void TRedTabSet::SetUnselectedColor(TColor color) {
  if (Store(unselectedColor_, color)) Repaint();
}
void TRedTabSet::SetBackgroundColor(TColor color) {
  if (Store(backgroundColor_, color)) Repaint();
}
void TRedTabSet::SetDitherBackground(bool on) {
  if (Store(ditherBackground_, on)) Repaint();
}
void TRedTabSet::SetLineColor(TColor color) {
  if (Store(lineColor_, color)) Repaint();
}
void TRedTabSet::SetSelectedFontColor(TColor color) {
  if (Store(selectedFontColor_, color)) Repaint();
}
void TRedTabSet::SetSoftTop(bool on) {
  if (Store(softTop_, on)) Repaint();
}
void TRedTabSet::SetReverseFlag(bool on) {
  if (Store(reverseFlag_, on)) Repaint();
}

void TRedTabSet::SetAutoScroll(bool on) {
  if (!Store(autoScroll_, on)) return;
  // The arrows are hidden until the next Paint decides about them; meanwhile a click cannot hit
  // arrows left from the old layout.
  arrows_.Visible = false;
  Repaint();
}

void TRedTabSet::RebuildEdges() {
  // Outside owner drawing the height is the font's plus 4: a 13-pixel text gives 17. The member is
  // assigned only after the check, so a failure leaves the old height in force.
  const int height = style_ == TTabStyle::tsOwnerDraw ? tabHeight_ : MeasureText("T").Height + 4;
  if (height < 1) throw std::invalid_argument("Invalid tab height " + std::to_string(height));
  stripHeight_ = height;
}

void TRedTabSet::FontChanged() {
  RebuildEdges();
  Repaint();
}

// --- TTabList's reports ----------------------------------------------------------------------------

void TRedTabSet::Repaint() {
  // While AddStrings is running the counter is above zero, and the repaint is left to EndAddMany.
  if (redrawSuspended_ == 0) Invalidate();
}

void TRedTabSet::EndAddMany() {
  // The count must drop first, or Repaint would still be held back. As it is a counter, only the
  // outermost of nested batches repaints.
  --redrawSuspended_;
  Repaint();
}

void TRedTabSet::TabInserted(int index) {
  // The same tab stays selected under its new index: with 2 selected, inserting at 1 gives 3,
  // while inserting at 3 changes nothing. With no selection, -1 is below every valid index. The
  // selected tab is the same, so there is no Click.
  if (tabIndex_ >= index) ++tabIndex_;
  Repaint();
}

void TRedTabSet::TabDeleted(int index) {
  const int old = tabIndex_;
  const int count = tabs_.Count();
  // When the selected tab goes, its successor takes over the index, or the new last tab if it was
  // the last: with 3 tabs and 2 selected, deleting 2 selects 1. Deleting the only tab gives -1.
  tabIndex_ = old < count ? old : count - 1;
  // The first visible tab stays a tab, so the strip never scrolls past its end.
  if (topTab_ >= count) topTab_ = std::max(0, count - 1);
  Repaint();
  // The selection now stands for another tab, or none, so Click reports it. OnChange is not asked,
  // as the tab is already gone.
  if (index == old) Click();
}

void TRedTabSet::TabsCleared() {
  // Neither OnChange nor Click is raised; code that clears the list gets no notice from the strip.
  tabIndex_ = -1;
  topTab_ = 0;
  Repaint();
}

// --- Layout ------------------------------------------------------------------------------------------

int TRedTabSet::TabWidthOf(int index) {
  int width = MeasureText(tabs_[index]).Width;
  // The handler receives the caption's width as its starting value, so it may leave it or replace
  // it. The slanted edges are not part of the width.
  if (style_ == TTabStyle::tsOwnerDraw) MeasureTab(index, width);
  return width;
}

void TRedTabSet::MeasureTab(int Index, int& TabWidth) {
  if (OnMeasureTab) OnMeasureTab(*this, Index, TabWidth);
}

void TRedTabSet::DrawTab(TCanvas& TabCanvas, const TRect& R, int Index, bool Selected) {
  if (OnDrawTab) OnDrawTab(*this, TabCanvas, R, Index, Selected);
}

int TRedTabSet::LayoutTabs(int startX, int endX, int first) {
  slots_.clear();
  int x = startX;
  for (int i = first; x < endX && i < tabs_.Count(); ++i) {
    const int w = TabWidthOf(i);
    // Each tab needs its width plus one edge, and the first that does not fit whole ends the
    // layout. Taking 10 for the edge, widths of 30 between 20 and 100 give slots at 20 and 60: the
    // second ends exactly at 100 and still counts. If even the first is too wide, the result is 0.
    if (x + w + EdgeSize > endX) break;
    slots_.push_back({x, w});
    x += w + EdgeSize;
  }
  return static_cast<int>(slots_.size());
}

int TRedTabSet::LayoutView(int first) {
  const int count = tabs_.Count();
  arrows_.Left = ClientWidth() - ArrowsWidth - ArrowsRightGap;
  const int start = startMargin_ + EdgeSize;
  const int end = ClientWidth() - endMargin_;
  visibleTabs_ = LayoutTabs(start, end, first);
  arrows_.Visible = autoScroll_ && visibleTabs_ < count;
  if (arrows_.Visible) {
    visibleTabs_ = LayoutTabs(start, end - (ArrowsWidth - 4), first);
    arrows_.Min = 0;
    arrows_.Max = count - visibleTabs_;
    arrows_.Position = first;
  }
  return visibleTabs_;
}

void TRedTabSet::BringSelectedIntoView() {
  const int count = tabs_.Count();
  if (count == 0 || tabIndex_ < 0) return;
  if (tabIndex_ < topTab_) {
    topTab_ = tabIndex_;
    return;
  }
  if (!HasWindow()) return;
  // Tried on the painting's own layout, arrows and all: whether the arrows take their
  // room depends on the first tab, so no sum of widths can tell it beforehand. Dropping
  // a leading tab only frees room, so the first start that shows the selected tab whole
  // makes it the last visible one.
  int first = topTab_;
  while (first < tabIndex_ && first + LayoutView(first) <= tabIndex_) ++first;
  // A selected tab wider than the strip still starts the view.
  topTab_ = first;
  LayoutView(topTab_);
}

void TRedTabSet::BoundsChanged(bool resized) {
  TPaintedControl::BoundsChanged(resized);
  if (!resized) return;
  const int count = tabs_.Count();
  if (count > 1) {
    // The number of tabs, counted from tab 0, that the new width holds without arrows. If 5 of 8
    // fit where 4 showed before, the view moves to tab 3 so that the last tabs fill the strip; if
    // all fit, it returns to tab 0.
    const int fit = LayoutTabs(startMargin_ + EdgeSize, ClientWidth() - endMargin_, 0);
    if (tabIndex_ == count || fit > visibleTabs_ || fit == count) topTab_ = count - fit;
    // Paint brings the selected tab back into view, once it has counted the visible tabs and the
    // arrows' room for the new width.
    keepSelectedVisible_ = true;
  }
  Repaint();
}

// --- Painting ------------------------------------------------------------------------------------------

namespace {

std::optional<TRect> Intersect(const std::optional<TRect>& a, const TRect& b) {
  // No clip means no limit, so the other rectangle is the whole answer. Rectangles that do not
  // overlap give one with its edges crossed.
  if (!a) return b;
  return TRect{std::max(a->Left, b.Left), std::max(a->Top, b.Top), std::min(a->Right, b.Right),
               std::min(a->Bottom, b.Bottom)};
}

}  // namespace

void TRedTabSet::PaintBackground(TCanvas& canvas, const TRect& r) const {
  canvas.Brush = {backgroundColor_, TBrushStyle::Solid};
  canvas.FillRect(r);
  if (!ditherBackground_) return;
  // The pattern's white pixels, x + y even, lie on the diagonals x + y = c for even c;
  // one line each instead of a pixel each.
  canvas.Pen = {clWhite};
  // Right and Bottom lie just outside the rectangle, so its last pixel has the sum Right + Bottom
  // - 2. The first sum, Left + Top, must be even for the pattern to fall on even sums; Paint
  // passes 0 for both.
  for (int c = r.Left + r.Top; c <= r.Right + r.Bottom - 2; c += 2) {
    canvas.Line({c - r.Top, r.Top}, {c - r.Bottom, r.Bottom});
  }
}

// Picture `picture` (0 selected left, 1 unselected left, 2 selected right, 3 unselected
// right) with its top-left corner at (x, 0); what falls outside it is not drawn.
void TRedTabSet::DrawEdge(TCanvas& canvas, int picture, int x) const {
  const int h = stripHeight_ - 1;
  const std::optional<TRect> saved = canvas.ClipRect();
  // The picture's clip is cut with the current one, so an edge never draws outside the area the
  // canvas was already limited to; the saved clip is put back at the end.
  canvas.SetClipRect(Intersect(saved, RectOfSize(x, 0, EdgeSize, stripHeight_)));
  const auto p = [x](int px, int py) { return TPoint{x + px, py}; };
  const auto line = [&](TColor color, TPoint from, TPoint to) {
    canvas.Pen = {color};
    canvas.Line(from, to);
  };
  const auto polyline = [&](TColor color, std::initializer_list<TPoint> points) {
    canvas.Pen = {color};
    canvas.Polyline(std::span<const TPoint>(points.begin(), points.size()));
  };
  const auto polygon = [&](TColor color, std::initializer_list<TPoint> points) {
    canvas.Pen = {color};
    canvas.Brush = {color, TBrushStyle::Solid};
    canvas.Polygon(std::span<const TPoint>(points.begin(), points.size()));
  };
  switch (picture) {
    case 0:
      // The selected pictures are filled from row 0 and cover the line along the top, so the tab
      // opens upwards. The unselected ones start at row 1 and leave the line standing.
      polygon(selectedColor_, {p(4, 0), p(9, h), p(9, h), p(9, 0), p(4, 0)});
      line(lineColor_, p(0, 0), p(4, 0));
      // The end at h + 1 lies below the picture, where the clip cuts it, so the slope reaches the
      // bottom row.
      line(lineColor_, p(4, 1), p(9, h + 1));
      break;
    case 1:
      line(lineColor_, p(0, 0), p(10, 0));
      polygon(unselectedColor_, {p(3, 1), p(8, h), p(9, h), p(9, 1), p(3, 1)});
      if (softTop_) {
        // A soft top repaints the row under the line in the background colour, and the slope then
        // starts from there.
        line(backgroundColor_, p(4, 1), p(10, 1));
        polyline(lineColor_, {p(3, 1), p(8, h), p(9, h)});
      } else {
        line(lineColor_, p(3, 1), p(8, h + 1));
      }
      break;
    case 2:
      polygon(selectedColor_, {p(6, 1), p(2, h), p(0, h), p(0, 0), p(10, 0)});
      if (softTop_) {
        polyline(lineColor_, {p(7, 1), p(2, h), p(-1, h)});
      } else {
        polyline(lineColor_, {p(9, 0), p(7, 0), p(2, h), p(-1, h)});
      }
      break;
    default:
      line(lineColor_, p(-1, 0), p(10, 0));
      polygon(unselectedColor_, {p(6, 1), p(1, h), p(0, h), p(0, 1), p(6, 1)});
      line(lineColor_, p(-1, 0), p(10, 0));
      if (softTop_) line(backgroundColor_, p(0, 1), p(8, 1));
      polyline(lineColor_, {p(7, 1), p(2, h), p(-1, h)});
      break;
  }
  canvas.SetClipRect(saved);
}

// Paint sets arrows_.Left, so a click is tested against the place where the arrows were last
// drawn.
TRect TRedTabSet::LeftArrowRect() const { return RectOfSize(arrows_.Left, ArrowsTop, ArrowSize, ArrowSize); }

TRect TRedTabSet::RightArrowRect() const {
  return RectOfSize(arrows_.Left + ArrowSize, ArrowsTop, ArrowSize, ArrowSize);
}

void TRedTabSet::PaintArrows(TCanvas& canvas) const {
  for (const int side : {-1, 1}) {
    const TRect r = side < 0 ? LeftArrowRect() : RightArrowRect();
    // An arrow is greyed when its end of the range is reached: with Max 3 and Position 3 the right
    // one is grey and the left one live.
    const bool enabled = side < 0 ? arrows_.Position > arrows_.Min : arrows_.Position < arrows_.Max;
    const bool down = pressedArrow_ == side;
    canvas.Brush = {clBtnFace, TBrushStyle::Solid};
    canvas.FillRect(r);
    if (down) {
      canvas.Brush = {clBtnShadow, TBrushStyle::Solid};
      canvas.FrameRect(r);
    } else {
      // A raised button: light top and left, dark bottom and right.
      canvas.Pen = {clBtnHighlight};
      canvas.Line({r.Left, r.Bottom - 1}, {r.Left, r.Top});
      canvas.Line({r.Left, r.Top}, {r.Right - 1, r.Top});
      canvas.Pen = {cl3DDkShadow};
      canvas.Line({r.Right - 1, r.Top}, {r.Right - 1, r.Bottom - 1});
      canvas.Line({r.Right - 1, r.Bottom - 1}, {r.Left - 1, r.Bottom - 1});
      canvas.Pen = {clBtnShadow};
      canvas.Line({r.Right - 2, r.Top + 1}, {r.Right - 2, r.Bottom - 2});
      canvas.Line({r.Right - 2, r.Bottom - 2}, {r.Left, r.Bottom - 2});
    }
    // A pressed arrow's picture moves one pixel right and down along with the sunken frame.
    const int shift = down ? 1 : 0;
    const int cx = (r.Left + r.Right) / 2 + shift;
    const int cy = (r.Top + r.Bottom) / 2 + shift - 1;
    const TColor color = enabled ? clBtnText : clBtnShadow;
    canvas.Pen = {color};
    canvas.Brush = {color, TBrushStyle::Solid};
    const std::array<TPoint, 3> arrow =
        side < 0 ? std::array<TPoint, 3>{TPoint{cx + 1, cy - 3}, TPoint{cx + 1, cy + 3}, TPoint{cx - 2, cy}}
                 : std::array<TPoint, 3>{TPoint{cx - 2, cy - 3}, TPoint{cx - 2, cy + 3}, TPoint{cx + 1, cy}};
    canvas.Polygon(arrow);
  }
}

void TRedTabSet::Paint(TCanvas& canvas) {
  const int width = ClientWidth();
  LayoutView(topTab_);
  if (keepSelectedVisible_) {
    BringSelectedIntoView();
    LayoutView(topTab_);
    keepSelectedVisible_ = false;
  }

  // The model has no themed drawing: the strip always paints its own background, and
  // the line the tabs hang from along the top edge.
  PaintBackground(canvas, RectOfSize(0, 0, width, std::max(ClientHeight(), stripHeight_ + 5)));
  canvas.Pen = {lineColor_};
  canvas.Line({0, 0}, {width, 0});

  for (int n = 0; n < visibleTabs_; ++n) {
    const auto [x, w] = slots_[static_cast<std::size_t>(n)];
    const int t = topTab_ + n;
    const bool selected = t == tabIndex_;
    if (n == 0) {
      DrawEdge(canvas, selected ? 0 : 1, x - EdgeSize);
    } else if (t == tabIndex_ + 1) {
      DrawEdge(canvas, 1, x - EdgeSize);
      DrawEdge(canvas, 2, x - EdgeSize);
    } else if (selected) {
      DrawEdge(canvas, 3, x - EdgeSize);
      DrawEdge(canvas, 0, x - EdgeSize);
    } else {
      DrawEdge(canvas, 1, x - EdgeSize);
      DrawEdge(canvas, 3, x - EdgeSize);
    }
    TRect r{x, 0, x + w, stripHeight_};
    canvas.Brush = {selected ? selectedColor_ : unselectedColor_, TBrushStyle::Solid};
    canvas.FillRect(r);
    if (style_ == TTabStyle::tsOwnerDraw) {
      DrawTab(canvas, r, t, selected);
    } else {
      r.Top += 2;
      canvas.Font = Font();
      if (selected) canvas.Font.Color = selectedFontColor_;
      canvas.Brush.Style = TBrushStyle::Clear;
      // No NoPrefix: "&" underlines the accelerator.
      canvas.TextRect(r, tabs_[t], tf::Center | tf::SingleLine);
    }
    if (n == visibleTabs_ - 1) DrawEdge(canvas, selected ? 2 : 3, reverseFlag_ ? x - w : x + w);
    canvas.Pen = {lineColor_};
    canvas.Line({x, stripHeight_ - 1}, {x + w, stripHeight_ - 1});
    if (!selected) canvas.Line({x, 0}, {x + w + 1, 0});
  }

  if (arrows_.Visible) PaintArrows(canvas);
}

// --- Mouse and keys ----------------------------------------------------------------------------------

void TRedTabSet::ArrowClicked() {
  // Only the view moves; the selection stays and may scroll out of sight. The position is tested
  // because its range dates from the last painting, and the list may have become shorter since.
  if (arrows_.Position >= 0 && arrows_.Position < tabs_.Count()) topTab_ = arrows_.Position;
  Repaint();
}

void TRedTabSet::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == TMouseButton::Left) {
    const TPoint at{x, y};
    if (arrows_.Visible && (LeftArrowRect().Contains(at) || RightArrowRect().Contains(at))) {
      // A button at the end of the range is greyed and does nothing.
      const int side = LeftArrowRect().Contains(at) ? -1 : 1;
      const int next = arrows_.Position + side;
      if (next >= arrows_.Min && next <= arrows_.Max) {
        pressedArrow_ = side;
        arrows_.Position = next;
        ArrowClicked();
      }
    } else if (y <= stripHeight_) {
      // The slanted edges: a little more room around the caption near the bottom.
      const int widen = y < stripHeight_ / 2 ? 3 : 4;
      for (std::size_t n = 0; n < slots_.size(); ++n) {
        const TTabSlot& slot = slots_[n];
        // The slots do not include the slanted edges, so each is widened by 3 pixels in the upper
        // half and 4 in the lower. With a strip height of 17, y = 7 gives 3 and y = 8 gives 4.
        if (x >= slot.X - widen && x < slot.X + slot.Width + widen) {
          const int t = topTab_ + static_cast<int>(n);
          // The slots come from the last layout, so a tab deleted since then could still be hit;
          // the test ignores such a click.
          if (t < tabs_.Count()) SetTabIndex(t);
          break;
        }
      }
    }
  }
  TPaintedControl::MouseDown(button, shift, x, y);
}

void TRedTabSet::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  // The arrow pops out wherever the button is released. The scrolling was done on the press, one
  // tab each time.
  if (button == TMouseButton::Left && pressedArrow_ != 0) {
    pressedArrow_ = 0;
    Repaint();
  }
  TPaintedControl::MouseUp(button, shift, x, y);
}

bool TRedTabSet::DialogChar(char32_t ch) {
  for (int i = 0; i < tabs_.Count(); ++i) {
    if (IsAccelerator(ch, tabs_[i])) {
      // The first tab with the accelerator wins when several share it. The character counts as
      // used even if that tab is already selected or OnChange refuses the change.
      if (i != tabIndex_) SetTabIndex(i);
      return true;
    }
  }
  return false;
}

}  // namespace vantrel
