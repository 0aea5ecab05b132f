// A combo box: the system's combo box, its window tall enough for the dropped list, its
// inner edit part of it.

#include "win32/peers/native_peer.h"
// (needs the types of windows.h)
#include <commctrl.h>

#include <algorithm>
#include <memory>

#include "common/wide_text.h"
#include "ui/std_controls.h"
#include "win32/win32_backend.h"

namespace vantrel {
namespace {

class TComboBoxPeer final : public TNativePeer {
 public:
  using TNativePeer::TNativePeer;
  void Describe(TWindowPlan& plan) override {
    plan.Class = WC_COMBOBOXW;
    plan.Style |= WS_TABSTOP | WS_VSCROLL | CBS_AUTOHSCROLL |
                  (combo_.Style() == TComboStyle::DropDownList ? CBS_DROPDOWNLIST : CBS_DROPDOWN);
    plan.Bounds.bottom += ListHeight();
    plan.WithText = false;
  }
  void Created(HWND /*parent*/, const RECT& /*bounds*/) override {
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    if (GetComboBoxInfo(wnd_, &info) && info.hwndItem && info.hwndItem != wnd_)
      backend_.RegisterInner(control_, info.hwndItem);
  }
  void Apply(TProp what) override {
    switch (what) {
      case TProp::Bounds: {
        RECT r = backend_.DeviceBoundsOf(control_);
        r.bottom += ListHeight();
        SetWindowPos(wnd_, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        break;
      }
      case TProp::Text:
        if (combo_.Style() != TComboStyle::DropDownList) SetText();
        break;
      case TProp::Style: {
        const DWORD type = combo_.Style() == TComboStyle::DropDownList ? CBS_DROPDOWNLIST : CBS_DROPDOWN;
        if ((static_cast<DWORD>(GetWindowLongW(wnd_, GWL_STYLE)) & 3) != type) {
          backend_.Recreate(control_);
          return;
        }
        SendMessageW(wnd_, CB_SETMINVISIBLE, static_cast<WPARAM>(std::max(1, combo_.DropDownCount())), 0);
        if (combo_.DroppedDown() != (SendMessageW(wnd_, CB_GETDROPPEDSTATE, 0, 0) != 0))
          SendMessageW(wnd_, CB_SHOWDROPDOWN, combo_.DroppedDown(), 0);
        break;
      }
      case TProp::Items:
        SendMessageW(wnd_, CB_RESETCONTENT, 0, 0);
        for (const std::string& item : combo_.Items())
          SendMessageW(wnd_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(WidenUtf8(item).c_str()));
        SendMessageW(wnd_, CB_SETCURSEL, static_cast<WPARAM>(combo_.ItemIndex()), 0);
        if (combo_.Style() == TComboStyle::DropDown) SetWindowTextW(wnd_, WidenUtf8(combo_.Text()).c_str());
        break;
      case TProp::ItemIndex:
        SendMessageW(wnd_, CB_SETCURSEL, static_cast<WPARAM>(combo_.ItemIndex()), 0);
        break;
      default:
        TNativePeer::Apply(what);
        break;
    }
  }
  void Command(UINT code, UINT /*id*/, HWND from) override {
    if (code == CBN_SELCHANGE) {
      combo_.NativeItemSelected(static_cast<int>(SendMessageW(from, CB_GETCURSEL, 0, 0)));
    } else if (code == CBN_EDITCHANGE) {
      control_.NativeTextChanged(NarrowToUtf8(TextOfWindow(from)));
    } else if (code == CBN_DROPDOWN || code == CBN_CLOSEUP) {
      combo_.NativeDroppedDown(code == CBN_DROPDOWN);
    }
  }
  COLORREF ColourBehind() const override { return FieldColour(); }
  bool OwnMessage(HWND /*wnd*/, UINT msg, WPARAM /*wp*/, LPARAM /*lp*/, LRESULT& result) override {
    result = 0;
    return msg == WM_MOUSEWHEEL && combo_.IgnoreWheel();
  }

 protected:
  void ApplyInitial() override {
    Apply(TProp::Items);
    Apply(TProp::Text);
  }

 private:
  // The height the dropped list adds to the window.
  int ListHeight() const {
    return backend_.ScaleOf(control_).ToDevice(16) * std::max(1, combo_.DropDownCount());
  }

  TComboBox& combo_ = As<TComboBox>();
};

}  // namespace

std::unique_ptr<TNativePeer> MakeComboBoxPeer(TWin32Backend& backend, TControl& control) {
  return std::make_unique<TComboBoxPeer>(backend, control);
}

}  // namespace vantrel
