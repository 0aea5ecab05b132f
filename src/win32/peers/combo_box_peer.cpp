#include "win32/peers/combo_box_peer.h"

#include <commctrl.h>

#include <algorithm>

#include "common/wide_text.h"
#include "win32/win32_backend.h"

namespace vantrel {

int TComboBoxPeer::ListHeight() const {
  return backend_.ScaleOf(control_).ToDevice(16) * std::max(1, combo_.DropDownCount());
}

void TComboBoxPeer::Describe(TWindowSpec& spec) {
  spec.Class = WC_COMBOBOXW;
  spec.Style |= WS_TABSTOP | WS_VSCROLL | CBS_AUTOHSCROLL |
                (combo_.Style() == TComboStyle::DropDownList ? CBS_DROPDOWNLIST : CBS_DROPDOWN);
  spec.Bounds.bottom += ListHeight();
  spec.WithText = false;
}

void TComboBoxPeer::Created(HWND /*parent*/, const RECT& /*bounds*/) {
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  if (GetComboBoxInfo(wnd_, &info) && info.hwndItem && info.hwndItem != wnd_)
    backend_.RegisterInner(control_, info.hwndItem);
}

void TComboBoxPeer::ApplyInitial() {
  Apply(TProp::Items);
  Apply(TProp::Text);
}

void TComboBoxPeer::Apply(TProp what) {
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

void TComboBoxPeer::Command(UINT code, UINT /*id*/, HWND from) {
  if (code == CBN_SELCHANGE) {
    combo_.NativeItemSelected(static_cast<int>(SendMessageW(from, CB_GETCURSEL, 0, 0)));
  } else if (code == CBN_EDITCHANGE) {
    control_.NativeTextChanged(NarrowToUtf8(TextOfWindow(from)));
  } else if (code == CBN_DROPDOWN || code == CBN_CLOSEUP) {
    combo_.NativeDroppedDown(code == CBN_DROPDOWN);
  }
}

bool TComboBoxPeer::OwnMessage(HWND /*wnd*/, UINT msg, WPARAM /*wp*/, LPARAM /*lp*/, LRESULT& result) {
  result = 0;
  return msg == WM_MOUSEWHEEL && combo_.IgnoreWheel();
}

}  // namespace vantrel
