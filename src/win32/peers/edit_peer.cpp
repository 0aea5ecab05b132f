// An edit: the system's edit control and, when the model shows one, its side button (a
// child window at the edit's right end that reports to the edit).

#include "win32/peers/native_peer.h"
// (needs the types of windows.h)
#include <imm.h>

#include <memory>

#include "common/utf8.h"
#include "common/wide_text.h"
#include "ui/std_controls.h"
#include "win32/win32_backend.h"

namespace vantrel {
namespace {

// Positions count code points in the model, UTF-16 units in the control.
int CodePointsIn(const std::wstring& text, size_t units) {
  int count = 0;
  for (size_t i = 0; i < units && i < text.size(); ++i)
    if (!(text[i] >= 0xDC00 && text[i] <= 0xDFFF)) ++count;
  return count;
}

class TEditPeer final : public TNativePeer {
 public:
  using TNativePeer::TNativePeer;
  void Describe(TWindowPlan& plan) override {
    plan.Class = L"EDIT";
    plan.Style |= WS_TABSTOP | ES_AUTOHSCROLL;
    plan.ExStyle |= WS_EX_CLIENTEDGE;
    if (edit_.PasswordChar()) plan.Style |= ES_PASSWORD;
    if (edit_.ReadOnly()) plan.Style |= ES_READONLY;
    if (edit_.CharCase() == TEditCharCase::Upper) plan.Style |= ES_UPPERCASE;
    if (edit_.CharCase() == TEditCharCase::Lower) plan.Style |= ES_LOWERCASE;
    if (edit_.Alignment() == TAlignment::Center) plan.Style |= ES_CENTER;
    if (edit_.Alignment() == TAlignment::RightJustify) plan.Style |= ES_RIGHT;
  }
  void Apply(TProp what) override {
    switch (what) {
      case TProp::Bounds:
        TNativePeer::Apply(what);
        if (button_) ApplyStyle();
        break;
      case TProp::Style:
        ApplyStyle();
        break;
      case TProp::Selection: {
        // Positions count code points; the control counts UTF-16 units.
        const std::wstring before =
            WidenUtf8(edit_.Text().substr(0, utf8::Offset(edit_.Text(), edit_.SelStart())));
        const std::wstring selected = WidenUtf8(edit_.SelText());
        SendMessageW(wnd_, EM_SETSEL, before.size(), before.size() + selected.size());
        break;
      }
      default:
        TNativePeer::Apply(what);
        break;
    }
  }
  void Command(UINT code, UINT /*id*/, HWND from) override {
    if (code == EN_CHANGE) control_.NativeTextChanged(NarrowToUtf8(TextOfWindow(from)));
  }
  COLORREF ColourBehind() const override { return FieldColour(); }
  bool OwnMessage(HWND /*wnd*/, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override {
    result = 0;
    switch (msg) {
      case WM_PASTE:
        // Paste from the menu, Ctrl+V and Shift+Insert alike.
        return edit_.PasteRefused();
      case WM_KEYDOWN:
        return edit_.PasteRefused() && wp == VK_INSERT && GetKeyState(VK_SHIFT) < 0;
      case WM_DRAWITEM: {
        // The side button: a push button face with "…", pressed while held.
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
        if (!item || !button_ || item->hwndItem != button_) return false;
        RECT r = item->rcItem;
        UINT state = DFCS_BUTTONPUSH;
        if (item->itemState & ODS_SELECTED) state |= DFCS_PUSHED;
        if (item->itemState & ODS_DISABLED) state |= DFCS_INACTIVE;
        DrawFrameControl(item->hDC, &r, DFC_BUTTON, state);
        SetBkMode(item->hDC, TRANSPARENT);
        SetTextColor(item->hDC, GetSysColor(item->itemState & ODS_DISABLED ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
        DrawTextW(item->hDC, L"…", 1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        result = TRUE;
        return true;
      }
      case WM_COMMAND:
        // The side button reports to the edit it sits in.
        if (HIWORD(wp) != BN_CLICKED || !button_ || reinterpret_cast<HWND>(lp) != button_) return false;
        edit_.NativeButtonClick();
        return true;
      default:
        return false;
    }
  }
  bool CharsByModel() const override { return edit_.Numeric() != TNumericKind::None; }
  void ReportSelection(HWND wnd) override {
    DWORD start = 0, end = 0;
    SendMessageW(wnd, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    const std::wstring text = TextOfWindow(wnd);
    const int from = CodePointsIn(text, start);
    edit_.NativeSelectionChanged(from, CodePointsIn(text, end) - from);
  }
  void DestroySideWindows() override {
    if (button_) DestroyWindow(button_);
    button_ = nullptr;
  }

 protected:
  void ApplyInitial() override {
    Apply(TProp::Items);
    Apply(TProp::Text);
  }
  void Follow(TProp what) override {
    if (!button_) return;
    // The side button is the edit's own child and moves with it.
    SideWindowFollows(button_, what);
    if (what == TProp::Font) SendMessageW(button_, WM_SETFONT, FontParam(), TRUE);
  }

 private:
  void ApplyStyle() {
    const DWORD align = edit_.Alignment() == TAlignment::Center         ? ES_CENTER
                        : edit_.Alignment() == TAlignment::RightJustify ? ES_RIGHT
                                                                        : ES_LEFT;
    const DWORD caseBits = edit_.CharCase() == TEditCharCase::Upper   ? ES_UPPERCASE
                           : edit_.CharCase() == TEditCharCase::Lower ? ES_LOWERCASE
                                                                      : 0;
    const bool passwordChanged =
        ((GetWindowLongW(wnd_, GWL_STYLE) & ES_PASSWORD) != 0) != (edit_.PasswordChar() != 0);
    if (SetStyleBits(ES_CENTER | ES_RIGHT, align) || passwordChanged) {
      backend_.Recreate(control_);  // alignment and the password style are fixed at creation
      return;
    }
    SetStyleBits(ES_UPPERCASE | ES_LOWERCASE, caseBits);
    SendMessageW(wnd_, EM_SETREADONLY, edit_.ReadOnly(), 0);
    if (edit_.PasswordChar())
      SendMessageW(wnd_, EM_SETPASSWORDCHAR, static_cast<WPARAM>(edit_.PasswordChar()), 0);
    // The limit is in UTF-16 units; the model keeps the exact count in characters.
    SendMessageW(wnd_, EM_LIMITTEXT, edit_.MaxLength() > 0 ? static_cast<WPARAM>(edit_.MaxLength()) : 0, 0);
    ImmAssociateContextEx(wnd_, nullptr, edit_.ImeDisabled() ? 0 : IACE_DEFAULT);
    // The side button sits inside the edit at its right end.
    if (edit_.ButtonVisible()) {
      RECT client{};
      GetClientRect(wnd_, &client);
      const int side = client.bottom;
      if (!button_) {
        // The edit paints its whole client area; clipping its children keeps the button.
        SetWindowLongW(wnd_, GWL_STYLE, GetWindowLongW(wnd_, GWL_STYLE) | WS_CLIPCHILDREN);
        // Drawn by the edit's procedure (WM_DRAWITEM): a themed button asks its parent, here
        // the edit, to paint its background into it and may then draw no face of its own.
        button_ = CreateWindowExW(0, L"BUTTON", L"…", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 0, 0, 0, 0, wnd_,
                                  nullptr, backend_.Instance(), nullptr);
        backend_.RegisterSideWindow(control_, button_);
        // Drivers and screen readers find the side button by the edit's name + "Button".
        NamePartWindow(button_, control_.Name() + "Button");
        SendMessageW(button_, WM_SETFONT, FontParam(), FALSE);
      }
      SetWindowPos(button_, nullptr, client.right - side, 0, side, side, SWP_NOZORDER | SWP_NOACTIVATE);
      SendMessageW(wnd_, EM_SETMARGINS, EC_RIGHTMARGIN, MAKELPARAM(0, side));
    } else if (button_) {
      backend_.ForgetSideWindow(button_);
      DestroyWindow(button_);
      button_ = nullptr;
      SendMessageW(wnd_, EM_SETMARGINS, EC_RIGHTMARGIN, MAKELPARAM(0, 0));
    }
  }

  TEdit& edit_ = As<TEdit>();
  HWND button_ = nullptr;
};

}  // namespace

std::unique_ptr<TNativePeer> MakeEditPeer(TWin32Backend& backend, TControl& control) {
  return std::make_unique<TEditPeer>(backend, control);
}

}  // namespace vantrel
