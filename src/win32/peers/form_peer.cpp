// A form: a top-level window of the backend's form class.

#include <memory>

#include "ui/form.h"
#include "win32/peers/native_peer.h"
#include "win32/win32_backend.h"

namespace vantrel {
namespace {

DWORD FormStyleOf(const TForm& form, DWORD& exStyle) {
  exStyle = 0;
  DWORD style = WS_CLIPCHILDREN;
  switch (form.BorderStyle()) {
    case TBorderStyle::None:
      style |= WS_POPUP;
      break;
    case TBorderStyle::Single:
      style |= WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
      break;
    case TBorderStyle::Sizeable:
      style |= WS_OVERLAPPEDWINDOW;
      break;
    case TBorderStyle::Dialog:
      style |= WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
      exStyle |= WS_EX_DLGMODALFRAME;
      break;
    case TBorderStyle::ToolWindow:
      style |= WS_POPUP | WS_CAPTION | WS_SYSMENU;
      exStyle |= WS_EX_TOOLWINDOW;
      break;
    case TBorderStyle::SizeToolWin:
      style |= WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
      exStyle |= WS_EX_TOOLWINDOW;
      break;
  }
  if (form.FormStyle() == TFormStyle::StayOnTop) exStyle |= WS_EX_TOPMOST;
  return style;
}

class TFormPeer final : public TNativePeer {
 public:
  using TNativePeer::TNativePeer;
  void Describe(TWindowPlan& plan) override {
    plan.Class = win32_names::FormClass;
    plan.Style = FormStyleOf(form_, plan.ExStyle);
    plan.OwnClass = true;
  }
  void Apply(TProp what) override {
    switch (what) {
      case TProp::Bounds: {
        TWin32Backend::TNativeForm* native = backend_.NativeFormOf(form_);
        if (!native) return;
        const RECT r = native->Scale.ToDevice(form_.BoundsRect());
        SetWindowPos(wnd_, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        break;
      }
      case TProp::Visible:
        if (form_.Visible()) {
          ShowWindow(wnd_, SW_SHOWNORMAL);
          backend_.ApplyPendingFocus(form_);
        } else {
          ShowWindow(wnd_, SW_HIDE);
        }
        break;
      case TProp::Style: {
        DWORD exStyle = 0;
        const DWORD style = FormStyleOf(form_, exStyle);
        const DWORD keep = WS_VISIBLE | WS_DISABLED | WS_MINIMIZE | WS_MAXIMIZE;
        SetWindowLongW(wnd_, GWL_STYLE, static_cast<LONG>(style | (GetWindowLongW(wnd_, GWL_STYLE) & keep)));
        SetWindowLongW(wnd_, GWL_EXSTYLE,
                       static_cast<LONG>(exStyle | (GetWindowLongW(wnd_, GWL_EXSTYLE) & WS_EX_APPWINDOW)));
        SetWindowPos(wnd_, form_.FormStyle() == TFormStyle::StayOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0,
                     0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_FRAMECHANGED);
        backend_.ReportFormSize(form_);
        break;
      }
      case TProp::Hint:
      case TProp::Parent:
        break;  // a form has no hint window and no parent window
      default:
        TNativePeer::Apply(what);
        break;
    }
  }

 private:
  TForm& form_ = As<TForm>();
};

}  // namespace

std::unique_ptr<TNativePeer> MakeFormPeer(TWin32Backend& backend, TControl& control) {
  return std::make_unique<TFormPeer>(backend, control);
}

}  // namespace vantrel
