#include "win32/peers/native_peer.h"

#include "common/wide_text.h"
#include "win32/win32_backend.h"

namespace vantrel {

void TNativePeer::ApplyAll() {
  Apply(TProp::Font);
  Apply(TProp::Style);
  ApplyInitial();
  Apply(TProp::Hint);
}

void TNativePeer::SetText() {
  const std::wstring text = WidenUtf8(control_.Text());
  if (TextOfWindow(wnd_) != text) SetWindowTextW(wnd_, text.c_str());
}

bool TNativePeer::SetStyleBits(DWORD mask, DWORD bits) {
  const DWORD old = static_cast<DWORD>(GetWindowLongW(wnd_, GWL_STYLE));
  const DWORD now = (old & ~mask) | bits;
  if (now != old) SetWindowLongW(wnd_, GWL_STYLE, static_cast<LONG>(now));
  return now != old;
}

COLORREF TNativePeer::ColourBehind() const { return backend_.BackgroundOf(control_); }

WPARAM TNativePeer::FontParam() const {
  return reinterpret_cast<WPARAM>(backend_.Fonts().Get(control_.Font(), backend_.ScaleOf(control_).Dpi));
}

void TNativePeer::SideWindowFollows(HWND part, TProp what) const {
  if (what == TProp::Visible) ShowWindow(part, control_.Visible() ? SW_SHOWNA : SW_HIDE);
  if (what == TProp::Enabled) EnableWindow(part, control_.Enabled());
}

COLORREF TNativePeer::FieldColour() const { return ToColorRef(control_.Color(), GetSysColor(COLOR_WINDOW)); }

void TNativePeer::Apply(TProp what) {
  switch (what) {
    case TProp::Bounds: {
      const RECT r = backend_.DeviceBoundsOf(control_);
      SetWindowPos(wnd_, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      break;
    }
    case TProp::Text:
      SetText();
      break;
    case TProp::Visible:
      ShowWindow(wnd_, control_.Visible() ? SW_SHOWNA : SW_HIDE);
      Follow(what);
      break;
    case TProp::Enabled:
      EnableWindow(wnd_, control_.Enabled());
      Follow(what);
      InvalidateRect(wnd_, nullptr, TRUE);
      break;
    case TProp::Font:
      SendMessageW(wnd_, WM_SETFONT, FontParam(), TRUE);
      Follow(what);
      InvalidateRect(wnd_, nullptr, TRUE);
      break;
    case TProp::Color:
      InvalidateRect(wnd_, nullptr, TRUE);
      break;
    case TProp::Hint:
      backend_.ApplyHint(control_);
      break;
    case TProp::Parent:
      SetParent(wnd_, backend_.NativeParentOf(control_));
      Follow(what);
      Apply(TProp::Bounds);
      break;
    case TProp::Style:
      InvalidateRect(wnd_, nullptr, TRUE);
      break;
    default:
      break;  // the model decides the tab order; WM_SETCURSOR reads the cursor; the rest is the kind's
  }
}

void TOwnWindowPeer::Apply(TProp what) {
  TNativePeer::Apply(what);
  if (what == TProp::Text && RepaintsOnSetText()) InvalidateRect(wnd_, nullptr, TRUE);
}

}  // namespace vantrel
