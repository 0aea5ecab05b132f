#include "win32/peers/spin_edit_peer.h"

#include <commctrl.h>

#include <algorithm>
#include <climits>
#include <cwchar>

#include "win32/win32_backend.h"

namespace vantrel {
namespace {

constexpr int SpinButtonWidth = 16;  // logical width of the arrows

}  // namespace

int TSpinEditPeer::ArrowsWidth() const { return backend_.ScaleOf(control_).ToDevice(SpinButtonWidth); }

void TSpinEditPeer::Describe(TWindowSpec& spec) {
  spec.Class = L"EDIT";
  spec.Style |= WS_TABSTOP | ES_AUTOHSCROLL;
  spec.ExStyle |= WS_EX_CLIENTEDGE;
  spec.Bounds.right -= ArrowsWidth();
  spec.WithText = false;
}

void TSpinEditPeer::Created(HWND parent, const RECT& r) {
  upDown_ = CreateWindowExW(
      0, UPDOWN_CLASSW, L"",
      WS_CHILD | (control_.Visible() ? WS_VISIBLE : 0) | UDS_SETBUDDYINT | UDS_ARROWKEYS | UDS_NOTHOUSANDS,
      r.right, r.top, ArrowsWidth(), r.bottom - r.top, parent, nullptr, backend_.Instance(), nullptr);
  backend_.RegisterPart(control_, upDown_);
  SendMessageW(upDown_, UDM_SETBUDDY, reinterpret_cast<WPARAM>(wnd_), 0);
}

void TSpinEditPeer::Apply(TProp what) {
  switch (what) {
    case TProp::Bounds: {
      RECT r = backend_.DeviceBoundsOf(control_);
      const int arrows = ArrowsWidth();
      r.right -= arrows;
      if (upDown_)
        SetWindowPos(upDown_, nullptr, r.right, r.top, arrows, r.bottom - r.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
      SetWindowPos(wnd_, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      break;
    }
    case TProp::Text:
      break;  // the edit shows the value
    case TProp::Style:
      if (upDown_) {
        const bool bounded = spin_.MinValue() != 0 || spin_.MaxValue() != 0;
        SendMessageW(upDown_, UDM_SETRANGE32, bounded ? spin_.MinValue() : INT_MIN / 2,
                     bounded ? spin_.MaxValue() : INT_MAX / 2);
        UDACCEL accel{0, static_cast<UINT>(std::max(1, spin_.Increment()))};
        SendMessageW(upDown_, UDM_SETACCEL, 1, reinterpret_cast<LPARAM>(&accel));
      }
      break;
    case TProp::Value: {
      const std::wstring text = std::to_wstring(spin_.Value());
      if (TextOfWindow(wnd_) != text) SetWindowTextW(wnd_, text.c_str());
      if (upDown_) SendMessageW(upDown_, UDM_SETPOS32, 0, spin_.Value());
      break;
    }
    default:
      TNativePeer::Apply(what);
      break;
  }
}

void TSpinEditPeer::PartsFollow(TProp what) {
  if (!upDown_) return;
  switch (what) {
    case TProp::Visible:
      ShowWindow(upDown_, control_.Visible() ? SW_SHOWNA : SW_HIDE);
      break;
    case TProp::Enabled:
      EnableWindow(upDown_, control_.Enabled());
      break;
    case TProp::Parent:
      // The up-down sits beside its edit and moves with it.
      SetParent(upDown_, backend_.NativeParentOf(control_));
      break;
    default:
      break;
  }
}

void TSpinEditPeer::Command(UINT code, UINT /*id*/, HWND from) {
  if (code != EN_CHANGE) return;
  const std::wstring text = TextOfWindow(from);
  wchar_t* end = nullptr;
  const long value = std::wcstol(text.c_str(), &end, 10);
  if (!text.empty() && end && *end == L'\0') spin_.NativeValueChanged(static_cast<int>(value));
}

void TSpinEditPeer::DestroyParts() {
  if (upDown_) DestroyWindow(upDown_);
  upDown_ = nullptr;
}

}  // namespace vantrel
