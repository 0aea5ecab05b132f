#pragma once

// TControl: the common part of every visible thing of a form — name, parent, bounds,
// alignment, caption or text, visibility, enabled state, font, colours, hint, tab order,
// focus, and the events click, double click, enter, exit, key down/press/up and mouse
// down/move/up.
//
// The model is the truth. Code changes a property through its setter, which tells the
// backend (once the form is realised) what changed; the backend reads the new value
// back. What the user does natively comes in through the Native* entry points, which
// update the model without echoing the change to the backend and raise the events.
// Every Native* entry point catches what a handler throws and hands it to the backend's
// HandleException (the headless backend rethrows, the Win32 one logs).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/accessible.h"
#include "ui/component.h"
#include "ui/font.h"
#include "ui/ui_types.h"

namespace vantrel {

class TPopupMenu;

enum class TControlKind {
  Form,
  Panel,
  Label,
  Edit,
  Button,
  CheckBox,
  RadioButton,
  GroupBox,
  ComboBox,
  PageControl,
  TabSheet,
  DatePicker,
  SpinEdit,
  RichEdit,
  IpAddress,
  ToolBar,
  ToolButton,
  WebBrowser,
  Painted,
};

// What the backend is told has changed; it reads the new state from the model.
enum class TProp {
  Bounds,  // Left, Top, Width, Height (also after alignment)
  Text,    // caption or text
  Visible,
  Enabled,
  Font,
  Color,  // Color, Transparent
  Hint,
  TabOrder,  // TabOrder, TabStop
  Parent,
  Cursor,
  Style,      // any kind-specific look: read-only, password char, max length, default/cancel,
              // alignment, bevels, border style, tab position, char case ...
  Items,      // combo box items
  ItemIndex,  // combo box selection
  Checked,    // check box, radio button, tool button Down
  Value,      // spin edit, date picker, ip address fields
  Selection,  // SelStart / SelLength of edits and the rich edit
  Pages,      // page control: pages added, removed, reordered, tab captions, TabVisible
  ActivePage,
  Content,  // rich edit text or formatting
  Images,   // image list assigned or changed
};

// Keys a control handles itself instead of leaving them to the form's dialog keys.
using TWantedKeys = unsigned;
inline constexpr TWantedKeys wkArrows = 1;
inline constexpr TWantedKeys wkTab = 2;
inline constexpr TWantedKeys wkReturn = 4;
inline constexpr TWantedKeys wkEscape = 8;
inline constexpr TWantedKeys wkChars = 16;  // typed characters (not only dialog characters)
inline constexpr TWantedKeys wkAll = 31;

class TControl : public TComponent {
 public:
  // Controls are made by TForm::Make, which sets the parent.
  TControl(TForm& owner, std::string name, TControlKind kind);
  ~TControl() override;

  TControlKind Kind() const { return kind_; }

  // --- Tree
  TControl* Parent() const { return parent_; }
  void SetParent(TControl* parent);
  // Children in creation (z) order.
  const std::vector<TControl*>& Controls() const { return children_; }
  bool Contains(const TControl& other) const;  // itself or a descendant

  // --- Bounds, relative to the parent's client area (a form: screen position, outer size)
  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  TRect BoundsRect() const { return RectOfSize(left_, top_, width_, height_); }
  void SetBounds(int left, int top, int width, int height);
  void SetLeft(int v) { SetBounds(v, top_, width_, height_); }
  void SetTop(int v) { SetBounds(left_, v, width_, height_); }
  void SetWidth(int v) { SetBounds(left_, top_, v, height_); }
  void SetHeight(int v) { SetBounds(left_, top_, width_, v); }
  virtual int ClientWidth() const { return width_; }
  virtual int ClientHeight() const { return height_; }
  TRect ClientRect() const { return {0, 0, ClientWidth(), ClientHeight()}; }
  // The part of the client area that aligned children share (a panel's bevel taken off).
  virtual TRect AlignArea() const { return ClientRect(); }

  TAlign Align() const { return align_; }
  void SetAlign(TAlign align);
  // Lays out the aligned children again: top, bottom, left, right, then client, each
  // group in the order of its design position (ties in creation order), as the
  // platform's forms do. The design position is the one last given by SetBounds, not
  // one the alignment gave: a group stays in its design order however often and in
  // whatever order its members are aligned. Runs by itself when sizes, alignment or
  // visibility change.
  void Realign();

  // --- Text: the caption of labels, buttons, panels and forms, the text of edits
  const std::string& Text() const { return text_; }
  void SetText(std::string text);
  const std::string& Caption() const { return text_; }
  void SetCaption(std::string caption) { SetText(std::move(caption)); }

  // --- State
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Visible and enabled together with every parent up to the form (the form's own
  // visibility does not count, so a form not yet shown can place its focus).
  bool VisibleChain() const;
  bool EnabledChain() const;

  // --- Focus and tab order
  // A windowed control that is focusable, visible and enabled up the parent chain.
  bool CanFocus() const;
  bool Focused() const;
  // Moves the focus here when CanFocus; false (nothing changes) otherwise.
  bool SetFocus();
  // Whether the control may take the focus at all (keyboard buttons that never do: false).
  bool Focusable() const { return focusable_; }
  void SetFocusable(bool focusable) { focusable_ = focusable; }
  int TabOrder() const { return tabOrder_; }
  void SetTabOrder(int order);
  bool TabStop() const { return tabStop_; }
  void SetTabStop(bool tabStop);
  // Labels, tool buttons: false; they never take the focus or keys.
  virtual bool IsWindowed() const { return true; }
  virtual TWantedKeys WantedKeys() const { return 0; }

  // --- Look
  const TFont& Font() const { return font_; }
  void SetFont(const TFont& font);  // also ends ParentFont
  bool ParentFont() const { return parentFont_; }
  void SetParentFont(bool parentFont);
  TColor Color() const { return color_; }
  void SetColor(TColor color);  // also ends ParentColor
  bool ParentColor() const { return parentColor_; }
  void SetParentColor(bool parentColor);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool transparent);
  const std::string& Hint() const { return hint_; }
  void SetHint(std::string hint);
  bool ShowHint() const { return showHint_; }
  void SetShowHint(bool show) {
    if (show == showHint_) return;
    showHint_ = show;
    Changed(TProp::Hint);
  }
  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor cursor);
  TPopupMenu* PopupMenu() const { return popupMenu_; }
  void SetPopupMenu(TPopupMenu* menu) { popupMenu_ = menu; }
  bool DoubleBuffered() const { return doubleBuffered_; }
  void SetDoubleBuffered(bool on) { doubleBuffered_ = on; }

  // --- Backend link
  // The native window (HWND) once realised; 0 headless until the backend sets one.
  std::uintptr_t NativeHandle() const { return nativeHandle_; }
  void SetNativeHandle(std::uintptr_t handle) { nativeHandle_ = handle; }
  // A control that has been destroyed is never reported again; this tells whether the
  // form is realised, i.e. the backend wants change reports.
  bool Realized() const;
  // Screen position of a client point, through the backend.
  TPoint ClientToScreen(TPoint p) const;
  // Asks the backend to repaint the control.
  void Invalidate();

  // --- Programmatic actions
  // Runs the click behaviour as code does (VCL Click): OnClick; buttons also pass their
  // ModalResult to the form.
  virtual void Click();

  // --- Events
  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;
  TNotifyEvent OnResize;
  TKeyEvent OnKeyDown;
  TKeyPressEvent OnKeyPress;
  TKeyEvent OnKeyUp;
  TMouseEvent OnMouseDown;
  TMouseMoveEvent OnMouseMove;
  TMouseEvent OnMouseUp;

  // --- Native entry points (backends call these; each guards against handler errors)
  // The user clicked (BN_CLICKED and the like): check boxes toggle, radio buttons
  // check, buttons click. Nothing when the control is disabled or invisible.
  void NativeClick();
  void NativeDblClick();
  void NativeMouseDown(TMouseButton button, TShiftState shift, int x, int y);
  void NativeMouseMove(TShiftState shift, int x, int y);
  void NativeMouseUp(TMouseButton button, TShiftState shift, int x, int y);
  // The wheel turned over the control (or while it has the focus); `delta` in the
  // platform's units, 120 a notch, positive away from the user.
  void NativeMouseWheel(int delta, TShiftState shift);
  // The native control took the focus (the user clicked into it).
  void NativeFocused();
  // The native text changed (the user typed or pasted): updates the model, then the
  // kind's change handling (OnChange of edits).
  void NativeTextChanged(std::string text);

  // --- Behaviour of a plain control, for backends without a native one (headless):
  // what the control does with a key that went through the handlers unconsumed.
  virtual void DefaultKeyDown(TKeyCode key, TShiftState shift);
  virtual void DefaultChar(char32_t ch);
  // A dialog character (an accelerator) offered by the form when the focused control
  // does not take characters; true when taken.
  virtual bool DialogChar(char32_t ch);

  // --- Accessibility
  // The tree that tells screen readers what a control painting itself shows, made fresh
  // for the backend's accessible object; null for controls the platform describes itself.
  virtual std::unique_ptr<IAccessibleTree> MakeAccessibleTree() { return nullptr; }

  // The key and mouse steps of the key chain (TForm drives them); overridable by own
  // components, which call the base to raise the events.
  virtual void KeyDown(TKeyCode& key, TShiftState shift);
  virtual void KeyPress(char32_t& key);
  virtual void KeyUp(TKeyCode& key, TShiftState shift);
  virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
  virtual void MouseMove(TShiftState shift, int x, int y);
  virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
  // The default does nothing; controls that scroll themselves override it.
  virtual void MouseWheel(int delta, TShiftState shift);
  virtual void DoEnter();
  virtual void DoExit();

 protected:
  // Tells the backend, when realised.
  void Changed(TProp what);
  // Hooks after a change of the model's state.
  virtual void TextChanged() {}
  virtual void BoundsChanged(bool resized);
  virtual void FontChanged() {}
  // What the user's click does (see NativeClick); default Click().
  virtual void UserClick() { Click(); }
  // A child was added or removed.
  virtual void ChildAdded(TControl& /*child*/) {}
  virtual void ChildRemoved(TControl& /*child*/) {}
  // The model changes text without reporting it (native changes).
  void StoreText(std::string text) { text_ = std::move(text); }
  // True while NativeTextChanged runs the change handling.
  bool InNativeChange() const { return nativeChange_; }
  void SetKindFocusable(bool windowed) { focusable_ = windowed; }

 private:
  friend class TForm;
  void DetachFromParent();
  void PropagateFont();
  void PropagateColor();
  void LostFocusWithin();

  TControlKind kind_;
  TControl* parent_ = nullptr;
  std::vector<TControl*> children_;
  int left_ = 0;
  int top_ = 0;
  int width_ = 0;
  int height_ = 0;
  TAlign align_ = TAlign::None;
  bool aligning_ = false;
  int designLeft_ = 0;  // the position given, for the order of an aligned group
  int designTop_ = 0;
  std::string text_;
  bool visible_ = true;
  bool enabled_ = true;
  bool focusable_ = true;
  int tabOrder_ = 0;
  bool tabStop_ = false;
  TFont font_;
  bool parentFont_ = true;
  TColor color_ = clBtnFace;
  bool parentColor_ = true;
  bool transparent_ = false;
  std::string hint_;
  bool showHint_ = false;
  TCursor cursor_ = TCursor::Default;
  TPopupMenu* popupMenu_ = nullptr;
  bool doubleBuffered_ = false;
  std::uintptr_t nativeHandle_ = 0;
  int creationIndex_ = 0;
  bool everParented_ = false;
  bool nativeChange_ = false;
};

}  // namespace vantrel
