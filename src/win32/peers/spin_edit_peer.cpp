// A spin edit: the system's edit control and an up-down control beside it, its buddy.

#include "win32/peers/native_peer.h"
// (needs the types of windows.h)
#include <commctrl.h>

#include <algorithm>
#include <climits>
#include <cwchar>
#include <memory>

#include "ui/std_controls.h"
#include "win32/win32_backend.h"

namespace vantrel {
namespace {

constexpr int SpinButtonWidth = 16;  // logical width of the arrows

class TSpinEditPeer final : public TNativePeer {
 public:
  using TNativePeer::TNativePeer;
  // Takes the arrows' width off the right of the planned bounds. The backend hands these same
  // narrowed bounds to Created, where r.right is therefore the left edge of the arrows.
  void Describe(TWindowPlan& plan) override {
    plan.Class = L"EDIT";
    plan.Style |= WS_TABSTOP | ES_AUTOHSCROLL;
    plan.ExStyle |= WS_EX_CLIENTEDGE;
    plan.Bounds.right -= ArrowsWidth();
    // The window starts empty; ApplyInitial writes the number through the Value case.
    plan.WithText = false;
  }
  void Created(HWND parent, const RECT& r) override {
    // UDS_SETBUDDYINT lets the arrows write their position into the edit as text. UDS_NOTHOUSANDS
    // matters to Command: it reads the whole text as one number, and "1,234" would stop at the
    // comma and be ignored.
    upDown_ = CreateWindowExW(
        0, UPDOWN_CLASSW, L"",
        WS_CHILD | (control_.Visible() ? WS_VISIBLE : 0) | UDS_SETBUDDYINT | UDS_ARROWKEYS | UDS_NOTHOUSANDS,
        r.right, r.top, ArrowsWidth(), r.bottom - r.top, parent, nullptr, backend_.Instance(), nullptr);
    backend_.RegisterSideWindow(control_, upDown_);
    SendMessageW(upDown_, UDM_SETBUDDY, reinterpret_cast<WPARAM>(wnd_), 0);
  }
  void Apply(TProp what) override {
    switch (what) {
      case TProp::Bounds: {
        // At 144 DPI the arrows take 24 pixels, so a control 150 pixels wide leaves 126 to the
        // edit and puts the arrows right after it.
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
          // Limits of 0 and 0 stand for no limits. The halved extremes are used then because their
          // distance, 1073741823 + 1073741824, still just fits an int.
          const bool bounded = spin_.MinValue() != 0 || spin_.MaxValue() != 0;
          SendMessageW(upDown_, UDM_SETRANGE32, bounded ? spin_.MinValue() : INT_MIN / 2,
                       bounded ? spin_.MaxValue() : INT_MAX / 2);
          // One step size from the first second on, and at least 1, so an increment of 0 still
          // moves the value.
          UDACCEL accel{0, static_cast<UINT>(std::max(1, spin_.Increment()))};
          SendMessageW(upDown_, UDM_SETACCEL, 1, reinterpret_cast<LPARAM>(&accel));
        }
        break;
      case TProp::Value: {
        const std::wstring text = std::to_wstring(spin_.Value());
        // Writing the same text again would move the caret and send another EN_CHANGE, so the edit
        // is left alone while it already shows the value.
        if (TextOfWindow(wnd_) != text) SetWindowTextW(wnd_, text.c_str());
        if (upDown_) SendMessageW(upDown_, UDM_SETPOS32, 0, spin_.Value());
        break;
      }
      default:
        TNativePeer::Apply(what);
        break;
    }
  }
  void Command(UINT code, UINT /*id*/, HWND from) override {
    if (code != EN_CHANGE) return;
    const std::wstring text = TextOfWindow(from);
    wchar_t* end = nullptr;
    const long value = std::wcstol(text.c_str(), &end, 10);
    // Only a text that is a number to its last character reaches the model. An empty edit, a lone
    // "-" or "12a" on the way to something else leaves the old value in place.
    if (!text.empty() && end && *end == L'\0') spin_.NativeValueChanged(static_cast<int>(value));
  }
  COLORREF ColourBehind() const override { return FieldColour(); }
  void DestroySideWindows() override {
    if (upDown_) DestroyWindow(upDown_);
    // Cleared because the peer can outlive its windows during Recreate; Apply and Follow test the
    // handle before they use it.
    upDown_ = nullptr;
  }

 protected:
  void ApplyInitial() override { Apply(TProp::Value); }
  void Follow(TProp what) override {
    if (!upDown_) return;
    SideWindowFollows(upDown_, what);
    // The up-down sits beside its edit and moves with it.
    if (what == TProp::Parent) SetParent(upDown_, backend_.NativeParentOf(control_));
  }

 private:
  int ArrowsWidth() const { return backend_.ScaleOf(control_).ToDevice(SpinButtonWidth); }

  TSpinEdit& spin_ = As<TSpinEdit>();
  HWND upDown_ = nullptr;
};

}  // namespace

std::unique_ptr<TNativePeer> MakeSpinEditPeer(TWin32Backend& backend, TControl& control) {
  return std::make_unique<TSpinEditPeer>(backend, control);
}

}  // namespace vantrel
