// The window procedures of the Win32 backend. Nothing escapes them: every body runs
// under a catch that logs, and a failed message gets the default handling.

#include <windows.h>
// (needs the types of windows.h)
#include <commctrl.h>
#include <windowsx.h>

#include <string>

#include "ui/form.h"
#include "ui/menus.h"
#include "ui/timer.h"
#include "win32/peers/native_peer.h"
#include "win32/web_host.h"
#include "win32/win32_backend.h"

namespace vantrel {
namespace {

// Turns Windows messages into calls on the model's controls and paints the windows that have no
// native control behind them. A procedure looks its control up through the live backend; a window
// with no control there gets mostly default handling. Forms, painted controls and native controls
// send key messages through RouteKey, while forms, containers and tab controls answer their
// children's notifications through HandleChildMessages. The windows drawn here share HandleMouse.
// Model handlers can destroy the very window whose message is running, so several paths test
// IsWindow before they go on. WM_NCDESTROY is where a window's name and its map entry are given
// up.
TWin32Backend* Backend() { return TWin32Backend::Current(); }

// Logs what a procedure threw (through the backend) and gives the default answer.
template <typename Body>
LRESULT Protected(const char* where, HWND wnd, UINT msg, WPARAM wp, LPARAM lp, Body&& body) {
  // A C++ exception must not unwind through the system frames that called the window procedure, so
  // the whole body runs inside this try.
  try {
    return body();
  } catch (...) {
    try {
      // Called inside the catch block, where the exception is still the current one. The backend
      // can be gone by now, in which case nothing is logged.
      if (TWin32Backend* b = Backend()) b->HandleException(where);
    } catch (...) {
      // Logging itself failed; the message still gets its default answer.
    }
    // The two teardown messages are answered with 0 and not handed on; for others the default
    // handling runs even if the body had done part of its work before it threw.
    return msg == WM_NCDESTROY || msg == WM_DESTROY ? 0 : DefWindowProcW(wnd, msg, wp, lp);
  }
}

TPoint MousePoint(TWin32Backend& b, const TControl& control, LPARAM lp) {
  // The GET_ macros keep the sign. While the mouse is captured, a point left of or above the
  // window is negative, and LOWORD would turn -5 into 65531. The scale then takes device pixels to
  // model units: at 144 DPI, pixel 150 is 100.
  return b.ScaleOf(control).ToLogical(POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
}

// Mouse messages of a window the backend draws itself: the events, and a click when the
// left button goes up over the window it went down on.
// `takeFocus`: a left click focuses the window (of the windows the backend draws, only
// painted controls take the focus).
bool HandleMouse(TWin32Backend& b, HWND wnd, TControl& control, bool takeFocus, UINT msg, WPARAM wp,
                 LPARAM lp) {
  TMouseButton button = TMouseButton::Left;
  switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: {
      button = msg == WM_LBUTTONDOWN   ? TMouseButton::Left
               : msg == WM_RBUTTONDOWN ? TMouseButton::Right
                                       : TMouseButton::Middle;
      if (msg == WM_LBUTTONDOWN) {
        if (takeFocus) SetFocus(wnd);
        SetCapture(wnd);
      }
      const TPoint p = MousePoint(b, control, lp);
      control.NativeMouseDown(button, MouseShift(wp), p.X, p.Y);
      return true;
    }
    case WM_LBUTTONDBLCLK: {
      const TPoint p = MousePoint(b, control, lp);
      control.NativeMouseDown(TMouseButton::Left, MouseShift(wp, true), p.X, p.Y);
      control.NativeDblClick();
      return true;
    }
    case WM_MOUSEMOVE: {
      const TPoint p = MousePoint(b, control, lp);
      control.NativeMouseMove(MouseShift(wp), p.X, p.Y);
      return true;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP: {
      button = msg == WM_LBUTTONUP   ? TMouseButton::Left
               : msg == WM_RBUTTONUP ? TMouseButton::Right
                                     : TMouseButton::Middle;
      const bool pressed = msg == WM_LBUTTONUP && GetCapture() == wnd;
      if (pressed) ReleaseCapture();
      const TPoint p = MousePoint(b, control, lp);
      control.NativeMouseUp(button, MouseShift(wp), p.X, p.Y);
      RECT client{};
      GetClientRect(wnd, &client);
      const POINT at{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      if (pressed && PtInRect(&client, at) && IsWindow(wnd)) control.NativeClick();
      if (msg == WM_RBUTTONUP && control.PopupMenu()) {
        POINT screen = at;
        ClientToScreen(wnd, &screen);
        const TPoint s = b.ScaleOf(control).ToLogical(screen);
        Application().Guard("Popup " + control.Name(), [&] { control.PopupMenu()->Popup(s.X, s.Y); });
      }
      return true;
    }
    default:
      return false;
  }
}

// Returns true only when it has set a cursor. False, for TCursor::Default or a point outside the
// client area, tells the caller to go on with the usual handling, which keeps the sizing cursors
// on a window's borders.
bool HandleCursor(const TControl& control, LPARAM lp) {
  if (LOWORD(lp) != HTCLIENT) return false;
  const wchar_t* id = nullptr;
  switch (control.Cursor()) {
    case TCursor::Default:
      return false;
    case TCursor::Arrow:
      id = IDC_ARROW;
      break;
    case TCursor::HandPoint:
      id = IDC_HAND;
      break;
    case TCursor::SizeAll:
      id = IDC_SIZEALL;
      break;
    case TCursor::IBeam:
      id = IDC_IBEAM;
      break;
    case TCursor::Wait:
      id = IDC_WAIT;
      break;
    case TCursor::Cross:
      id = IDC_CROSS;
      break;
  }
  // A null instance names the system's own cursors. These are shared, so the handle is not
  // destroyed afterwards.
  SetCursor(LoadCursorW(nullptr, id));
  return true;
}

// How a key message goes on after the model has seen it.
enum class TForward { Native, Model, Default };

// `held`: shift keys an injected key holds besides the physical ones.
LRESULT Forward(TForward how, HWND wnd, UINT msg, WPARAM wp, LPARAM lp, TControl& control,
                TShiftState held = 0) {
  switch (how) {
    // Continues down the subclass chain to the control's own procedure, which does the actual
    // typing, caret movement and so on.
    case TForward::Native:
      return DefSubclassProc(wnd, msg, wp, lp);
    case TForward::Default:
      return DefWindowProcW(wnd, msg, wp, lp);
    case TForward::Model:
      // A window the backend draws: the control's own key handling is the model's.
      // System keys (Alt combinations, F10) keep the window's own handling.
      if (msg == WM_KEYDOWN) {
        Application().Guard("DefaultKeyDown " + control.Name(), [&] {
          control.DefaultKeyDown(static_cast<TKeyCode>(wp), CurrentShiftState() | held);
        });
        return 0;
      }
      if (msg == WM_CHAR) {
        Application().Guard("DefaultChar " + control.Name(),
                            [&] { control.DefaultChar(static_cast<char32_t>(wp)); });
        return 0;
      }
      // Key-up and system key messages end here: the model has seen them through its dispatch
      // calls, and the rest, such as opening the system menu, is left to Windows.
      return DefWindowProcW(wnd, msg, wp, lp);
  }
  return 0;
}

// Steps 2 to 4 of the key chain (step 1 runs in the message loop), for the key messages
// and the model's injected keys. `handled` is false for any other message. `held`: shift
// keys an injected key holds besides the physical ones.
LRESULT RouteKey(TWin32Backend& b, HWND wnd, UINT msg, WPARAM wp, LPARAM lp, TControl& control, TForward how,
                 bool& handled, TShiftState held = 0) {
  handled = true;
  TForm& form = control.OwnerForm();
  TNativePeer* peer = b.PeerOf(control);
  TControl* target = &control == &form ? nullptr : &control;
  switch (msg) {
    case win32_names::WmInjectKeyDown: {
      const TKeyCode key = LOWORD(wp);
      const TShiftState shift = HIWORD(wp);
      bool taken = false;
      Application().Guard("DialogKey " + control.Name(),
                          [&] { taken = form.DialogKey(target, key, CurrentShiftState() | shift); });
      if (taken) return 0;
      return RouteKey(b, wnd, WM_KEYDOWN, key, lp, control, how, handled, shift);
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      TKeyCode key = static_cast<TKeyCode>(wp);
      Application().Guard("KeyDown " + control.Name(), [&] {
        if (peer) peer->ReportSelection(wnd);
        key = form.DispatchKeyDown(target, key, CurrentShiftState() | held);
      });
      if (key == 0 || !IsWindow(wnd)) return 0;
      return Forward(how, wnd, msg, key, lp, control, held);
    }
    case win32_names::WmInjectChar:
    case WM_CHAR: {
      char32_t ch = static_cast<char32_t>(wp);
      if (msg == WM_CHAR) {
        wchar_t& pending = b.PendingSurrogate();
        if (wp >= 0xD800 && wp <= 0xDBFF) {
          pending = static_cast<wchar_t>(wp);
          return 0;
        }
        if (wp >= 0xDC00 && wp <= 0xDFFF && pending) {
          ch = 0x10000 + ((static_cast<char32_t>(pending) - 0xD800) << 10) +
               (static_cast<char32_t>(wp) - 0xDC00);
        }
        pending = 0;
      }
      Application().Guard("KeyPress " + control.Name(), [&] {
        if (peer) peer->ReportSelection(wnd);
        ch = form.DispatchKeyPress(target, ch);
      });
      if (ch == 0 || !IsWindow(wnd)) return 0;
      // Numeric edits take characters by the model's rule (digits, one point, a sign).
      if (peer && peer->CharsByModel() && ch >= 32 && ch != 127) {
        Application().Guard("DefaultChar " + control.Name(), [&] { control.DefaultChar(ch); });
        return 0;
      }
      if (ch > 0xFFFF && how != TForward::Model) {
        const char32_t v = ch - 0x10000;
        Forward(how, wnd, WM_CHAR, 0xD800 + (v >> 10), lp, control);
        return Forward(how, wnd, WM_CHAR, 0xDC00 + (v & 0x3FF), lp, control);
      }
      return Forward(how, wnd, WM_CHAR, ch, lp, control);
    }
    case win32_names::WmInjectKeyUp:
      return RouteKey(b, wnd, WM_KEYUP, LOWORD(wp), lp, control, how, handled, HIWORD(wp));
    case WM_KEYUP:
    case WM_SYSKEYUP: {
      TKeyCode key = static_cast<TKeyCode>(wp);
      Application().Guard("KeyUp " + control.Name(),
                          [&] { form.DispatchKeyUp(target, key, CurrentShiftState() | held); });
      if (!IsWindow(wnd)) return 0;
      return Forward(how, wnd, msg == WM_SYSKEYUP ? WM_SYSKEYUP : WM_KEYUP, wp, lp, control);
    }
    default:
      handled = false;
      return 0;
  }
}

void FillBackground(TWin32Backend& b, HWND wnd, HDC dc, const TControl& control) {
  RECT r{};
  GetClientRect(wnd, &r);
  FillRect(dc, &r, b.BrushOf(b.BackgroundOf(control)));
}

// Shared end of a window's life, run on WM_NCDESTROY, the last message it gets. Releasing the name
// does not need the backend, so it happens even when none is alive.
LRESULT Destroyed(TWin32Backend* b, HWND wnd) {
  UnnameWindow(wnd);
  if (b) b->ForgetWindow(wnd);
  return 0;
}

}  // namespace

TShiftState MouseShift(WPARAM wp, bool dbl) {
  TShiftState shift = 0;
  if (wp & MK_SHIFT) shift |= ssShift;
  if (wp & MK_CONTROL) shift |= ssCtrl;
  if (GetKeyState(VK_MENU) < 0) shift |= ssAlt;
  if (wp & MK_LBUTTON) shift |= ssLeft;
  if (wp & MK_RBUTTON) shift |= ssRight;
  if (wp & MK_MBUTTON) shift |= ssMiddle;
  if (dbl) shift |= ssDouble;
  return shift;
}

// The messages a parent window gets about its native children: commands, notifications
// and the colours to draw them in, each answered by the sender's peer.
bool TWin32Backend::ChildMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
  switch (msg) {
    case WM_COMMAND: {
      HWND from = reinterpret_cast<HWND>(lp);
      if (!from) return false;
      TControl* control = ControlOf(from);
      if (!control) return false;
      result = 0;
      TNativePeer* peer = PeerOf(*control);
      if (peer && (!Updating() || peer->HearsUpdates())) peer->Command(HIWORD(wp), LOWORD(wp), from);
      return true;
    }
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lp);
      TControl* control = ControlOf(header->hwndFrom);
      if (!control) return false;
      result = 0;
      TNativePeer* peer = PeerOf(*control);
      if (peer && (!Updating() || peer->HearsUpdates())) peer->Notify(*header, lp);
      return true;
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
      TControl* control = ControlOf(reinterpret_cast<HWND>(lp));
      if (!control) return false;
      TNativePeer* peer = PeerOf(*control);
      HDC dc = reinterpret_cast<HDC>(wp);
      const COLORREF back = peer ? peer->ColourBehind() : BackgroundOf(*control);
      if (control->Enabled())
        SetTextColor(dc, ToColorRef(control->Font().Color, GetSysColor(COLOR_WINDOWTEXT)));
      SetBkColor(dc, back);
      result = reinterpret_cast<LRESULT>(BrushOf(back));
      return true;
    }
    default:
      return false;
  }
}

// --- forms ----------------------------------------------------------------------------------

LRESULT CALLBACK FormWindowProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
  return Protected("FormWindowProc", wnd, msg, wp, lp, [&]() -> LRESULT {
    TWin32Backend* b = Backend();
    if (msg == WM_NCDESTROY) return Destroyed(b, wnd);
    TForm* found = b ? b->FormOf(wnd) : nullptr;
    if (!found) return DefWindowProcW(wnd, msg, wp, lp);
    TForm& form = *found;
    LRESULT result = 0;
    if (b->ChildMessage(msg, wp, lp, result)) return result;
    bool keyHandled = false;
    const LRESULT keyResult = RouteKey(*b, wnd, msg, wp, lp, form, TForward::Default, keyHandled);
    if (keyHandled) return keyResult;
    switch (msg) {
      case WM_ERASEBKGND:
        FillBackground(*b, wnd, reinterpret_cast<HDC>(wp), form);
        return 1;
      case WM_ACTIVATE: {
        const bool active = LOWORD(wp) != WA_INACTIVE;
        form.NativeActivated(active);
        if (active && form.ActiveControl()) {
          if (HWND focus = b->WindowOf(*form.ActiveControl())) {
            SetFocus(focus);
            return 0;
          }
        }
        return DefWindowProcW(wnd, msg, wp, lp);
      }
      case WM_CLOSE:
        // The model decides: a modal form ends its showing, a modeless one hides or goes.
        form.NativeCloseClicked();
        return 0;
      case WM_SIZE:
      case WM_MOVE:
        if (!b->Updating()) b->ReportFormSize(form);
        return DefWindowProcW(wnd, msg, wp, lp);
      case 0x02E0:  // WM_DPICHANGED
        b->DpiChanged(form, HIWORD(wp), reinterpret_cast<const RECT*>(lp));
        return 0;
      case win32_names::WmProcessPosted:
        Application().Guard("ProcessPosted " + form.Name(), [&] { form.ProcessPosted(); });
        return 0;
      case WM_SETCURSOR:
        // The wait cursor covers the form's controls too while a request runs.
        if ((reinterpret_cast<HWND>(wp) == wnd || form.Cursor() == TCursor::Wait) && HandleCursor(form, lp))
          return TRUE;
        return DefWindowProcW(wnd, msg, wp, lp);
      case WM_GETOBJECT:
        if (TNativePeer* peer = b->PeerOf(form); peer && peer->AnswerGetObject(wp, lp, result)) return result;
        return DefWindowProcW(wnd, msg, wp, lp);
      default:
        if (HandleMouse(*b, wnd, form, false, msg, wp, lp)) return 0;
        return DefWindowProcW(wnd, msg, wp, lp);
    }
  });
}

// --- the windows the backend draws: panels, group boxes, tab sheets, labels, painted controls

LRESULT CALLBACK OwnWindowProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
  return Protected("OwnWindowProc", wnd, msg, wp, lp, [&]() -> LRESULT {
    TWin32Backend* b = Backend();
    TControl* control = b ? b->ControlOf(wnd) : nullptr;
    if (msg == WM_NCDESTROY) return Destroyed(b, wnd);
    TNativePeer* native = control ? b->PeerOf(*control) : nullptr;
    TOwnWindowPeer* peer = native ? native->OwnWindow() : nullptr;
    if (!peer) return DefWindowProcW(wnd, msg, wp, lp);
    LRESULT result = 0;
    if (peer->HoldsNativeChildren() && b->ChildMessage(msg, wp, lp, result)) return result;
    if (peer->KeysToModel()) {
      bool keyHandled = false;
      const LRESULT keyResult = RouteKey(*b, wnd, msg, wp, lp, *control, TForward::Model, keyHandled);
      if (keyHandled) return keyResult;
    }
    switch (msg) {
      case WM_ERASEBKGND:
        peer->EraseBackground(reinterpret_cast<HDC>(wp));
        return 1;
      case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(wnd, &ps);
        peer->Paint(dc);
        EndPaint(wnd, &ps);
        return 0;
      }
      case WM_SETTEXT: {
        const LRESULT r = DefWindowProcW(wnd, msg, wp, lp);
        if (peer->RepaintsOnSetText()) InvalidateRect(wnd, nullptr, TRUE);
        return r;
      }
      case WM_SETCURSOR:
        if (reinterpret_cast<HWND>(wp) == wnd && HandleCursor(*control, lp)) return TRUE;
        return DefWindowProcW(wnd, msg, wp, lp);
      case WM_GETOBJECT:
        if (peer->AnswerGetObject(wp, lp, result)) return result;
        return DefWindowProcW(wnd, msg, wp, lp);
      default:
        if (peer->Message(msg, wp, lp, result)) return result;
        if (HandleMouse(*b, wnd, *control, peer->FocusOnClick(), msg, wp, lp)) return 0;
        return DefWindowProcW(wnd, msg, wp, lp);
    }
  });
}

// --- web pages: the system's browser control, or a placeholder without one ------------------

LRESULT CALLBACK WebWindowProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
  return Protected("WebWindowProc", wnd, msg, wp, lp, [&]() -> LRESULT {
    TWin32Backend* b = Backend();
    TControl* control = b ? b->ControlOf(wnd) : nullptr;
    switch (msg) {
      case WM_SIZE:
        if (TWebHost* host = WebHostOf(wnd)) host->Resize();
        return 0;
      case WM_DESTROY:
        // While the control's own windows still exist.
        DetachWebHost(wnd);
        return 0;
      case WM_NCDESTROY:
        DetachWebHost(wnd);
        return Destroyed(b, wnd);
      default:
        break;
    }
    TNativePeer* native = control ? b->PeerOf(*control) : nullptr;
    TOwnWindowPeer* peer = native ? native->OwnWindow() : nullptr;
    if (!peer || msg != WM_PAINT || WebHostOf(wnd)) return DefWindowProcW(wnd, msg, wp, lp);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(wnd, &ps);
    peer->Paint(dc);
    EndPaint(wnd, &ps);
    return 0;
  });
}

// --- timers ---------------------------------------------------------------------------------

LRESULT CALLBACK TimerWindowProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
  return Protected("TimerWindowProc", wnd, msg, wp, lp, [&]() -> LRESULT {
    if (msg != WM_TIMER) return DefWindowProcW(wnd, msg, wp, lp);
    if (TWin32Backend* b = Backend())
      if (TTimer* timer = b->TimerOfId(wp)) timer->NativeTimer();
    // Runs after the timer's handler has returned, and also when the id matched no timer, so
    // released forms are freed from a regular tick.
    Application().Guard("FreeReleasedForms", [] { Application().FreeReleasedForms(); });
    return 0;
  });
}

// --- native controls ------------------------------------------------------------------------

LRESULT CALLBACK NativeControlSubclassProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id,
                                           DWORD_PTR data) {
  try {
    TWin32Backend* b = Backend();
    auto* control = reinterpret_cast<TControl*>(data);
    if (msg == WM_NCDESTROY) {
      RemoveWindowSubclass(wnd, NativeControlSubclassProc, id);
      Destroyed(b, wnd);
      return DefSubclassProc(wnd, msg, wp, lp);
    }
    if (!b || !control || b->ControlOf(wnd) != control) return DefSubclassProc(wnd, msg, wp, lp);
    if (TNativePeer* peer = b->PeerOf(*control)) {
      LRESULT result = 0;
      if (peer->OwnMessage(wnd, msg, wp, lp, result)) return result;
    }
    bool keyHandled = false;
    const LRESULT keyResult = RouteKey(*b, wnd, msg, wp, lp, *control, TForward::Native, keyHandled);
    if (keyHandled) return keyResult;
    switch (msg) {
      case WM_SETFOCUS: {
        const LRESULT r = DefSubclassProc(wnd, msg, wp, lp);
        control->NativeFocused();
        return r;
      }
      case WM_LBUTTONDBLCLK: {
        const LRESULT r = DefSubclassProc(wnd, msg, wp, lp);
        control->NativeDblClick();
        return r;
      }
      case WM_LBUTTONDOWN:
      case WM_LBUTTONUP:
      case WM_RBUTTONDOWN:
      case WM_RBUTTONUP: {
        const LRESULT r = DefSubclassProc(wnd, msg, wp, lp);
        if (!IsWindow(wnd)) return r;
        const TPoint p = MousePoint(*b, *control, lp);
        const TMouseButton button =
            msg == WM_LBUTTONDOWN || msg == WM_LBUTTONUP ? TMouseButton::Left : TMouseButton::Right;
        if (msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN)
          control->NativeMouseDown(button, MouseShift(wp), p.X, p.Y);
        else
          control->NativeMouseUp(button, MouseShift(wp), p.X, p.Y);
        return r;
      }
      case WM_SETCURSOR:
        if (reinterpret_cast<HWND>(wp) == wnd && HandleCursor(*control, lp)) return TRUE;
        break;
      case WM_CONTEXTMENU:
        if (control->PopupMenu()) {
          POINT screen{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
          const TPoint s = b->ScaleOf(*control).ToLogical(screen);
          Application().Guard("Popup " + control->Name(), [&] { control->PopupMenu()->Popup(s.X, s.Y); });
          return 0;
        }
        break;
      default:
        break;
    }
    return DefSubclassProc(wnd, msg, wp, lp);
  } catch (...) {
    try {
      if (TWin32Backend* b = Backend()) b->HandleException("NativeControlSubclassProc");
    } catch (...) {
      // Nothing more can be done; the control gets its own handling.
    }
    return DefSubclassProc(wnd, msg, wp, lp);
  }
}

}  // namespace vantrel
