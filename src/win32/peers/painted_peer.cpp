// A painted control: a window of the backend's painted class, drawn by the model on a GDI
// canvas, its keys handled by the model.

#include "win32/peers/native_peer.h"
// (needs the types of windows.h)
#include <windowsx.h>

#include <algorithm>
#include <memory>

#include "ui/menus.h"
#include "ui/painted_control.h"
#include "win32/gdi_canvas.h"
#include "win32/win32_backend.h"

namespace vantrel {
namespace {

class TPaintedPeer final : public TOwnWindowPeer {
 public:
  using TOwnWindowPeer::TOwnWindowPeer;
  void Describe(TWindowPlan& plan) override {
    plan.Class = win32_names::PaintedClass;
    plan.OwnClass = true;
  }
  // Drawn off screen and copied to `dc` in one go, so the control never flickers.
  void Paint(HDC dc) override {
    RECT r{};
    GetClientRect(wnd_, &r);
    HDC mem = CreateCompatibleDC(dc);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, std::max<LONG>(1, r.right), std::max<LONG>(1, r.bottom));
    HGDIOBJ old = SelectObject(mem, bitmap);
    FillRect(mem, &r, backend_.BrushOf(backend_.BackgroundOf(painted_)));
    {
      TGdiCanvas canvas(mem, backend_.ScaleOf(painted_), backend_.Fonts());
      canvas.Font = painted_.Font();
      canvas.Brush.Color = painted_.Color();
      painted_.NativePaint(canvas);
    }
    BitBlt(dc, 0, 0, r.right, r.bottom, mem, 0, 0, SRCCOPY);
    SelectObject(mem, old);
    DeleteObject(bitmap);
    DeleteDC(mem);
  }
  void Apply(TProp what) override {
    TOwnWindowPeer::Apply(what);
    accessible_.Changed(painted_, wnd_, what);
  }
  bool KeysToModel() const override { return true; }
  bool FocusOnClick() const override { return painted_.CanFocus() && painted_.Focusable(); }
  bool Message(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override {
    result = 0;
    switch (msg) {
      case WM_PRINTCLIENT:
        // Drawing into a caller's device context (PrintWindow, window captures).
        Paint(reinterpret_cast<HDC>(wp));
        return true;
      case WM_SETFOCUS:
        painted_.NativeFocused();
        accessible_.Focused(painted_, wnd_);
        return true;
      case WM_GETDLGCODE:
        result = DLGC_WANTALLKEYS | DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_WANTTAB;
        return true;
      case WM_MOUSEWHEEL:
        painted_.NativeMouseWheel(GET_WHEEL_DELTA_WPARAM(wp), MouseShift(GET_KEYSTATE_WPARAM(wp)));
        return true;
      case WM_CONTEXTMENU: {
        // The right button's menu opens on its release; this is the keyboard's menu key or
        // Shift+F10, placed at the control's top-left corner.
        if (!painted_.PopupMenu()) return false;
        POINT screen{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        if (lp == -1) {
          screen = POINT{0, 0};
          ClientToScreen(wnd_, &screen);
        }
        const TPoint s = backend_.ScaleOf(painted_).ToLogical(screen);
        TPaintedControl& painted = painted_;
        Application().Guard("Popup " + painted.Name(), [&] { painted.PopupMenu()->Popup(s.X, s.Y); });
        return true;
      }
      default:
        return false;
    }
  }

 private:
  TPaintedControl& painted_ = As<TPaintedControl>();
};

}  // namespace

std::unique_ptr<TNativePeer> MakePaintedPeer(TWin32Backend& backend, TControl& control) {
  return std::make_unique<TPaintedPeer>(backend, control);
}

}  // namespace vantrel
