#include "ui/control.h"

#include <algorithm>
#include <stdexcept>

#include "ui/application.h"
#include "ui/form.h"

namespace vantrel {

TControl::TControl(TForm& owner, std::string name, TControlKind kind)
    : TComponent(&owner, std::move(name)), kind_(kind) {}

TControl::~TControl() = default;

void TControl::SetParent(TControl* parent) {
  if (parent == parent_) return;
  if (kind_ == TControlKind::Form) throw std::logic_error("a form has no parent");
  // Refusing itself and its own descendants keeps the tree free of cycles, which would make the
  // walks up parent_ endless. The checks come before any change, so a refused call leaves the
  // control where it was.
  if (parent != nullptr && (parent == this || Contains(*parent) || &parent->OwnerForm() != &OwnerForm())) {
    throw std::invalid_argument("control " + Name() + ": invalid parent");
  }
  // Read before everParented_ is set below; it decides at the end between ControlCreated and a
  // Parent change.
  const bool first = !everParented_;
  LostFocusWithin();
  DetachFromParent();
  parent_ = parent;
  if (parent_ != nullptr) {
    everParented_ = true;
    // The control goes last in the tab order: with two windowed siblings it gets 2. The count runs
    // before push_back, so it does not include the control itself.
    int windowedSiblings = 0;
    for (const TControl* sibling : parent_->children_) {
      if (sibling->IsWindowed()) ++windowedSiblings;
    }
    tabOrder_ = windowedSiblings;
    parent_->children_.push_back(this);
    if (parentFont_ && font_ != parent_->font_) {
      font_ = parent_->font_;
      FontChanged();
      PropagateFont();
    }
    if (parentColor_ && color_ != parent_->color_) {
      color_ = parent_->color_;
      PropagateColor();
    }
    parent_->ChildAdded(*this);
    if (align_ != TAlign::None) parent_->Realign();
  }
  if (Realized()) {
    // Placing a control again after a removal counts as a Parent change, because everParented_ is
    // never reset here.
    if (first && parent_ != nullptr) {
      Application().Backend().ControlCreated(*this);
    } else {
      Changed(TProp::Parent);
    }
  }
}

void TControl::DetachFromParent() {
  if (parent_ == nullptr) return;
  TControl* old = parent_;
  auto& siblings = old->children_;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  // Cleared before ChildRemoved, so the hook sees the child already out of both the list and the
  // tree. The Realign after it lets the remaining siblings take the freed room.
  parent_ = nullptr;
  old->ChildRemoved(*this);
  if (align_ != TAlign::None) old->Realign();
}

// Walks up from the other control, so a control also contains itself.
bool TControl::Contains(const TControl& other) const {
  for (const TControl* c = &other; c != nullptr; c = c->parent_) {
    if (c == this) return true;
  }
  return false;
}

void TControl::SetBounds(int left, int top, int width, int height) {
  width = std::max(0, width);
  height = std::max(0, height);
  if (parent_ == nullptr || !parent_->aligning_) {
    designLeft_ = left;
    designTop_ = top;
  }
  if (left == left_ && top == top_ && width == width_ && height == height_) return;
  const bool resized = width != width_ || height != height_;
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  BoundsChanged(resized);
}

// The order matters: the backend first, then the children, then the parent's layout, and OnResize
// last, when the bounds have settled. The parent may correct an aligned control: one aligned to
// the top keeps a new height but gets its position and width back. A plain move neither realigns
// the children nor raises OnResize.
void TControl::BoundsChanged(bool resized) {
  Changed(TProp::Bounds);
  if (resized) Realign();
  if (align_ != TAlign::None && parent_ != nullptr) parent_->Realign();
  if (resized && OnResize) OnResize(*this);
}

// Changing to None leaves the control where the last layout put it; only its siblings move.
void TControl::SetAlign(TAlign align) {
  if (align == align_) return;
  align_ = align;
  if (parent_ != nullptr) parent_->Realign();
}

void TControl::Realign() {
  if (aligning_) return;
  aligning_ = true;
  try {
    TRect area = AlignArea();
    std::vector<TControl*> group[5];
    for (TControl* child : children_) {
      if (!child->visible_) continue;
      switch (child->align_) {
        case TAlign::Top:
          group[0].push_back(child);
          break;
        case TAlign::Bottom:
          group[1].push_back(child);
          break;
        case TAlign::Left:
          group[2].push_back(child);
          break;
        case TAlign::Right:
          group[3].push_back(child);
          break;
        case TAlign::Client:
          group[4].push_back(child);
          break;
        case TAlign::None:
          break;
      }
    }
    // Each group in the order of the design positions, nearest its own edge first.
    std::stable_sort(group[0].begin(), group[0].end(),
                     [](const TControl* a, const TControl* b) { return a->designTop_ < b->designTop_; });
    std::stable_sort(group[1].begin(), group[1].end(), [](const TControl* a, const TControl* b) {
      return a->designTop_ + a->height_ > b->designTop_ + b->height_;
    });
    std::stable_sort(group[2].begin(), group[2].end(),
                     [](const TControl* a, const TControl* b) { return a->designLeft_ < b->designLeft_; });
    std::stable_sort(group[3].begin(), group[3].end(), [](const TControl* a, const TControl* b) {
      return a->designLeft_ + a->width_ > b->designLeft_ + b->width_;
    });
    for (TControl* c : group[0]) {
      c->SetBounds(area.Left, area.Top, area.Width(), c->height_);
      area.Top += c->height_;
    }
    for (TControl* c : group[1]) {
      c->SetBounds(area.Left, area.Bottom - c->height_, area.Width(), c->height_);
      area.Bottom -= c->height_;
    }
    for (TControl* c : group[2]) {
      c->SetBounds(area.Left, area.Top, c->width_, area.Height());
      area.Left += c->width_;
    }
    for (TControl* c : group[3]) {
      c->SetBounds(area.Right - c->width_, area.Top, c->width_, area.Height());
      area.Right -= c->width_;
    }
    for (TControl* c : group[4]) c->SetBounds(area.Left, area.Top, area.Width(), area.Height());
  } catch (...) {
    aligning_ = false;
    throw;
  }
  aligning_ = false;
}

void TControl::SetText(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  Changed(TProp::Text);
  TextChanged();
}

void TControl::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  // Runs after visible_ is cleared, so CanFocus already refuses this control and everything in it
  // while the focus moves away. Showing it again does not bring the focus back.
  if (!visible) LostFocusWithin();
  Changed(TProp::Visible);
  if (align_ != TAlign::None && parent_ != nullptr) parent_->Realign();
}

void TControl::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  if (!enabled) LostFocusWithin();
  Changed(TProp::Enabled);
}

void TControl::LostFocusWithin() {
  if (kind_ == TControlKind::Form) return;
  TForm& form = OwnerForm();
  if (form.activeControl_ != nullptr && Contains(*form.activeControl_)) form.MoveFocus(nullptr, true);
}

// The form's own visible_ is not tested, so a control on a form not yet shown can count as visible
// and take the focus. EnabledChain differs: it does test the form's enabled_.
bool TControl::VisibleChain() const {
  for (const TControl* c = this; c != nullptr; c = c->parent_) {
    if (c->kind_ == TControlKind::Form) return true;
    if (!c->visible_) return false;
  }
  return false;  // not placed on a form
}

bool TControl::EnabledChain() const {
  for (const TControl* c = this; c != nullptr; c = c->parent_) {
    if (!c->enabled_) return false;
    if (c->kind_ == TControlKind::Form) return true;
  }
  return false;
}

bool TControl::CanFocus() const {
  return kind_ != TControlKind::Form && IsWindowed() && focusable_ && VisibleChain() && EnabledChain();
}

bool TControl::Focused() const { return OwnerForm().ActiveControl() == this; }

bool TControl::SetFocus() { return CanFocus() && OwnerForm().SetActiveControl(this); }

void TControl::SetTabOrder(int order) {
  if (order == tabOrder_) return;
  tabOrder_ = order;
  Changed(TProp::TabOrder);
}

void TControl::SetTabStop(bool tabStop) {
  if (tabStop == tabStop_) return;
  tabStop_ = tabStop;
  Changed(TProp::TabOrder);
}

void TControl::SetFont(const TFont& font) {
  // Cleared even when the font is equal, so that later changes of the parent's font pass this
  // control by.
  parentFont_ = false;
  if (font == font_) return;
  font_ = font;
  Changed(TProp::Font);
  FontChanged();
  PropagateFont();
}

// Switching off keeps the current font. Switching on without a parent only sets the flag;
// SetParent then takes over the font.
void TControl::SetParentFont(bool parentFont) {
  parentFont_ = parentFont;
  if (parentFont && parent_ != nullptr && font_ != parent_->font_) {
    font_ = parent_->font_;
    Changed(TProp::Font);
    FontChanged();
    PropagateFont();
  }
}

void TControl::PropagateFont() {
  for (TControl* child : children_) {
    // A child with its own font shields its subtree, whose controls follow that child instead. A
    // child that already has this font needs no visit.
    if (!child->parentFont_ || child->font_ == font_) continue;
    child->font_ = font_;
    child->Changed(TProp::Font);
    child->FontChanged();
    child->PropagateFont();
  }
}

void TControl::SetColor(TColor color) {
  parentColor_ = false;
  if (color == color_) return;
  color_ = color;
  Changed(TProp::Color);
  PropagateColor();
}

void TControl::SetParentColor(bool parentColor) {
  parentColor_ = parentColor;
  if (parentColor && parent_ != nullptr && color_ != parent_->color_) {
    color_ = parent_->color_;
    Changed(TProp::Color);
    PropagateColor();
  }
}

void TControl::PropagateColor() {
  for (TControl* child : children_) {
    if (!child->parentColor_ || child->color_ == color_) continue;
    child->color_ = color_;
    child->Changed(TProp::Color);
    child->PropagateColor();
  }
}

// Reported as Color: there is no separate notice for transparency here.
void TControl::SetTransparent(bool transparent) {
  if (transparent == transparent_) return;
  transparent_ = transparent;
  Changed(TProp::Color);
}

void TControl::SetHint(std::string hint) {
  if (hint == hint_) return;
  hint_ = std::move(hint);
  Changed(TProp::Hint);
}

void TControl::SetCursor(TCursor cursor) {
  if (cursor == cursor_) return;
  cursor_ = cursor;
  Changed(TProp::Cursor);
}

// False again once the form is being destroyed, which keeps property changes during teardown away
// from the backend.
bool TControl::Realized() const {
  const TForm& form = OwnerForm();
  return form.realized_ && !form.destroying_;
}

TPoint TControl::ClientToScreen(TPoint p) const { return Application().Backend().ClientToScreen(*this, p); }

void TControl::Invalidate() {
  // Only destruction is checked, not realized_, so this call can reach the backend before the form
  // is realised.
  if (!OwnerForm().destroying_) Application().Backend().Invalidate(*this);
}

void TControl::Changed(TProp what) {
  // A control the backend has not been told of yet (not placed) has nothing to update.
  if ((everParented_ || kind_ == TControlKind::Form) && Realized())
    Application().Backend().Changed(*this, what);
}

void TControl::Click() {
  if (OnClick) OnClick(*this);
}

void TControl::NativeClick() {
  Application().Guard("NativeClick " + Name(), [&] {
    if (VisibleChain() && EnabledChain()) OwnerForm().RunOperation([&] { UserClick(); }, this);
  });
}

void TControl::NativeDblClick() {
  Application().Guard("NativeDblClick " + Name(), [&] {
    if (OnDblClick && VisibleChain() && EnabledChain()) OwnerForm().RunOperation([&] { OnDblClick(*this); });
  });
}

void TControl::NativeMouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  Application().Guard("NativeMouseDown " + Name(),
                      [&] { OwnerForm().RunOperation([&] { MouseDown(button, shift, x, y); }); });
}

void TControl::NativeMouseMove(TShiftState shift, int x, int y) {
  Application().Guard("NativeMouseMove " + Name(), [&] { MouseMove(shift, x, y); });
}

void TControl::NativeMouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  Application().Guard("NativeMouseUp " + Name(),
                      [&] { OwnerForm().RunOperation([&] { MouseUp(button, shift, x, y); }); });
}

void TControl::NativeMouseWheel(int delta, TShiftState shift) {
  Application().Guard("NativeMouseWheel " + Name(), [&] {
    if (VisibleChain() && EnabledChain()) OwnerForm().RunOperation([&] { MouseWheel(delta, shift); });
  });
}

void TControl::NativeFocused() {
  Application().Guard("NativeFocused " + Name(), [&] { OwnerForm().NativeFocusChanged(this); });
}

// Takes over text the native control already shows, so unlike SetText it does not call Changed,
// which would send the same text back. nativeChange_ is true only while TextChanged runs, letting
// that code tell typing from a set value. It is cleared on an exception too, or later SetText
// calls would look like typing.
void TControl::NativeTextChanged(std::string text) {
  Application().Guard("NativeTextChanged " + Name(), [&] {
    if (text == text_) return;
    text_ = std::move(text);
    nativeChange_ = true;
    try {
      TextChanged();
    } catch (...) {
      nativeChange_ = false;
      throw;
    }
    nativeChange_ = false;
  });
}

void TControl::DefaultKeyDown(TKeyCode /*key*/, TShiftState /*shift*/) {}

void TControl::DefaultChar(char32_t /*ch*/) {}

bool TControl::DialogChar(char32_t /*ch*/) { return false; }

// The key is passed on by reference, so a handler's change or 0 reaches the caller.
void TControl::KeyDown(TKeyCode& key, TShiftState shift) {
  if (OnKeyDown) OnKeyDown(*this, key, shift);
}

void TControl::KeyPress(char32_t& key) {
  if (OnKeyPress) OnKeyPress(*this, key);
}

void TControl::KeyUp(TKeyCode& key, TShiftState shift) {
  if (OnKeyUp) OnKeyUp(*this, key, shift);
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseDown) OnMouseDown(*this, button, shift, x, y);
}

void TControl::MouseMove(TShiftState shift, int x, int y) {
  if (OnMouseMove) OnMouseMove(*this, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseUp) OnMouseUp(*this, button, shift, x, y);
}

// The wheel has no event of its own here; a control that scrolls overrides this.
void TControl::MouseWheel(int /*delta*/, TShiftState /*shift*/) {}

void TControl::DoEnter() {
  if (OnEnter) OnEnter(*this);
}

void TControl::DoExit() {
  if (OnExit) OnExit(*this);
}

}  // namespace vantrel
