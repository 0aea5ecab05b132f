/*
 * Stores the state of a tool bar and its buttons and reports changes through Changed. A user's
 * click on a Check button first toggles it through SetDown, which finds the neighbouring group
 * with GroupOf and settles the other buttons, and then runs Click.
 */
#include "ui/tool_bar.h"

#include <algorithm>

#include "ui/form.h"

namespace vantrel {

TToolBar::TToolBar(TForm& owner, std::string name) : TControl(owner, std::move(name), TControlKind::ToolBar) {
  SetBounds(0, 0, 150, 29);
}

void TToolBar::SetImages(TImageList* images) {
  images_ = images;
  Changed(TProp::Images);
}

void TToolBar::SetButtonSize(int width, int height) {
  buttonWidth_ = std::max(1, width);
  buttonHeight_ = std::max(1, height);
  Changed(TProp::Style);
}

void TToolBar::SetFlat(bool on) {
  if (on == flat_) return;
  flat_ = on;
  Changed(TProp::Style);
}

TToolButton::TToolButton(TForm& owner, std::string name)
    : TControl(owner, std::move(name), TControlKind::ToolButton) {
  SetKindFocusable(false);
  SetBounds(0, 0, 23, 22);
}

void TToolButton::SetStyle(TToolButtonStyle style) {
  if (style == style_) return;
  style_ = style;
  Changed(TProp::Style);
}

void TToolButton::SetImageIndex(int index) {
  if (index == imageIndex_) return;
  imageIndex_ = index;
  Changed(TProp::Images);
}

namespace {

// The grouped Check buttons next to `button` (itself included), in bar order.
std::vector<TToolButton*> GroupOf(TToolButton& button) {
  // The result starts with the button itself, then its left neighbours from nearest to farthest,
  // then the right ones: C in A B C D gives C B A D. A separator or an ungrouped button ends the
  // run on its side.
  std::vector<TToolButton*> group{&button};
  TControl* bar = button.Parent();
  if (bar == nullptr || !button.Grouped()) return group;
  const auto& all = bar->Controls();
  const auto self = std::find(all.begin(), all.end(), &button);
  auto inGroup = [](TControl* c) {
    if (c->Kind() != TControlKind::ToolButton) return false;
    auto* b = static_cast<TToolButton*>(c);
    return b->Grouped() && b->Style() == TToolButtonStyle::Check;
  };
  for (auto it = self; it != all.begin() && inGroup(*(it - 1)); --it)
    group.push_back(static_cast<TToolButton*>(*(it - 1)));
  for (auto it = self + 1; it != all.end() && inGroup(*it); ++it)
    group.push_back(static_cast<TToolButton*>(*it));
  return group;
}

}  // namespace

void TToolButton::SetDown(bool down) {
  if (down == down_) return;
  if (!down && grouped_ && !allowAllUp_ && style_ == TToolButtonStyle::Check) {
    // The last button down of a group that must keep one stays down.
    bool otherDown = false;
    for (TToolButton* b : GroupOf(*this)) otherDown = otherDown || (b != this && b->down_);
    // Clicking the only button down therefore leaves it down, though UserClick still raises the
    // click.
    if (!otherDown) return;
  }
  down_ = down;
  Changed(TProp::Checked);
  if (down && grouped_) {
    for (TToolButton* b : GroupOf(*this)) {
      if (b != this && b->down_) {
        b->down_ = false;
        // Each raised neighbour reports its own change, since its flag is set here directly and
        // not through SetDown.
        b->Changed(TProp::Checked);
      }
    }
  }
}

void TToolButton::UserClick() {
  if (style_ == TToolButtonStyle::Separator || style_ == TToolButtonStyle::Divider) return;
  if (style_ == TToolButtonStyle::Check) SetDown(!down_);
  Click();
}

}  // namespace vantrel
