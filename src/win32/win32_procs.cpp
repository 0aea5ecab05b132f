// The window procedures of the Win32 backend. Nothing escapes them: every body runs
// under a catch that logs, and a failed message gets the default handling.

#include <windows.h>
// (needs the types of windows.h)
#include <commctrl.h>
#include <richedit.h>
#include <windowsx.h>

#include <string>

#include "common/wide_text.h"
#include "ui/menus.h"
#include "ui/page_control.h"
#include "ui/painted_control.h"
#include "ui/rich_edit.h"
#include "ui/std_controls.h"
#include "ui/timer.h"
#include "ui/tool_bar.h"
#include "win32/gdi_canvas.h"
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

// Builds the model's shift set from the MK_ flags of a mouse message: MK_SHIFT | MK_LBUTTON gives
// ssShift | ssLeft. On a button-up message Windows has already cleared the flag of the released
// button, so that button is missing from the set.
TShiftState MouseShift(WPARAM wp, bool dbl = false) {
  TShiftState shift = 0;
  if (wp & MK_SHIFT) shift |= ssShift;
  if (wp & MK_CONTROL) shift |= ssCtrl;
  // Mouse messages carry no flag for Alt, so it is read from the keyboard state that belongs to
  // the message being handled.
  if (GetKeyState(VK_MENU) < 0) shift |= ssAlt;
  if (wp & MK_LBUTTON) shift |= ssLeft;
  if (wp & MK_RBUTTON) shift |= ssRight;
  if (wp & MK_MBUTTON) shift |= ssMiddle;
  if (dbl) shift |= ssDouble;
  return shift;
}

TPoint MousePoint(TWin32Backend& b, const TControl& control, LPARAM lp) {
  // The GET_ macros keep the sign. While the mouse is captured, a point left of or above the
  // window is negative, and LOWORD would turn -5 into 65531. The scale then takes device pixels to
  // model units: at 144 DPI, pixel 150 is 100.
  return b.ScaleOf(control).ToLogical(POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
}

// Mouse messages of a window the backend draws itself: the events, and a click when the
// left button goes up over the window it went down on.
bool HandleMouse(TWin32Backend& b, HWND wnd, TControl& control, UINT msg, WPARAM wp, LPARAM lp) {
  TMouseButton button = TMouseButton::Left;
  switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: {
      button = msg == WM_LBUTTONDOWN   ? TMouseButton::Left
               : msg == WM_RBUTTONDOWN ? TMouseButton::Right
                                       : TMouseButton::Middle;
      // Only the left button takes the capture, and the release uses that capture to recognise a
      // click. Right and middle presses are just reported.
      if (msg == WM_LBUTTONDOWN) {
        // Of the windows the backend draws, only painted controls take the focus.
        if (control.Kind() == TControlKind::Painted && control.CanFocus() && control.Focusable())
          SetFocus(wnd);
        SetCapture(wnd);
      }
      const TPoint p = MousePoint(b, control, lp);
      control.NativeMouseDown(button, MouseShift(wp), p.X, p.Y);
      return true;
    }
    // Windows sends this in place of the second button-down, so the model is given that press
    // first, marked ssDouble, and the double click after it. No capture is taken here, so the
    // release that follows reports a mouse-up but no second click.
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
      // Must be read before ReleaseCapture, which would make the comparison fail. Holding the
      // capture shows that the press began on this window and that nothing took the mouse away
      // since.
      const bool pressed = msg == WM_LBUTTONUP && GetCapture() == wnd;
      // Released before the model is told, so a handler that opens a window or a menu does not run
      // with the mouse still captured here.
      if (pressed) ReleaseCapture();
      const TPoint p = MousePoint(b, control, lp);
      control.NativeMouseUp(button, MouseShift(wp), p.X, p.Y);
      RECT client{};
      GetClientRect(wnd, &client);
      const POINT at{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      // The capture also delivers releases outside the window, hence the test against the client
      // area. The mouse-up handler has run by now and may have destroyed the window, hence
      // IsWindow. The order the model sees is up, then click.
      if (pressed && PtInRect(&client, at) && IsWindow(wnd)) control.NativeClick();
      // The menu opens here because the callers return without default handling after HandleMouse,
      // and it is that handling of a right-button release that would raise WM_CONTEXTMENU. Popup
      // takes screen coordinates in model units, so the point goes to the screen first and is
      // scaled afterwards.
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

// Positions count code points in the model, UTF-16 units in the control.
int CodePointsIn(const std::wstring& text, size_t units) {
  // Counts the units before the position but skips low surrogates, so a pair counts once. In "a",
  // U+1F600, "b" (four units) position 3 gives 2. A position past the end of the text counts the
  // whole text.
  int count = 0;
  for (size_t i = 0; i < units && i < text.size(); ++i)
    if (!(text[i] >= 0xDC00 && text[i] <= 0xDFFF)) ++count;
  return count;
}

std::wstring TextOfWindow(HWND wnd) {
  const int n = GetWindowTextLengthW(wnd);
  // One unit more than the length, for the terminator that GetWindowTextW writes. The reported
  // length can be larger than the real text, so the string is cut to what was actually copied; a
  // failed or empty read gives an empty string.
  std::wstring text(static_cast<size_t>(n) + 1, L'\0');
  const int got = GetWindowTextW(wnd, text.data(), n + 1);
  text.resize(static_cast<size_t>(std::max(0, got)));
  return text;
}

// The control's selection as the user left it, so that key handlers see it.
void ReportSelection(HWND wnd, TControl& control) {
  if (control.Kind() == TControlKind::Edit) {
    // The message fills two 32-bit values through the pointers; its return value packs both
    // positions into 16 bits each and could not describe a selection beyond 65535.
    DWORD start = 0, end = 0;
    SendMessageW(wnd, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    const std::wstring text = TextOfWindow(wnd);
    // Both ends are converted before subtracting, since the length must be in code points too.
    // With units 1 to 3 selected in "a", U+1F600, "b", the start is 1, the end is 2 and the length
    // is 1, not 2.
    const int from = CodePointsIn(text, start);
    static_cast<TEdit&>(control).NativeSelectionChanged(from, CodePointsIn(text, end) - from);
  } else if (control.Kind() == TControlKind::RichEdit) {
    CHARRANGE range{};
    SendMessageW(wnd, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range));
    static_cast<TRichEdit&>(control).NativeSelectionChanged(range.cpMin, range.cpMax - range.cpMin);
  }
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
  // For keys that arrive at the form's own window there is no target control, and the dispatch
  // calls get null.
  TControl* target = &control == &form ? nullptr : &control;
  switch (msg) {
    case win32_names::WmInjectKeyDown: {
      const TKeyCode key = LOWORD(wp);
      const TShiftState shift = HIWORD(wp);
      bool taken = false;
      Application().Guard("DialogKey " + control.Name(),
                          [&] { taken = form.DialogKey(target, key, CurrentShiftState() | shift); });
      // An injected key does not pass through the message loop's translation step, so the dialog
      // keys are offered to the form here. Once it takes the key, no key-down follows.
      if (taken) return 0;
      // Runs the ordinary key-down path with the plain key from the low word. The shift keys of
      // the high word travel as `held`, because GetKeyState knows nothing of them.
      return RouteKey(b, wnd, WM_KEYDOWN, key, lp, control, how, handled, shift);
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      TKeyCode key = static_cast<TKeyCode>(wp);
      Application().Guard("KeyDown " + control.Name(), [&] {
        // The selection is reported first, so that a handler reading it sees where the caret is
        // now and not where it was at the last report.
        ReportSelection(wnd, control);
        key = form.DispatchKeyDown(target, key, CurrentShiftState() | held);
      });
      // Zero means that a handler swallowed the key. The window is tested as well because a
      // handler may have closed the form; `control` must not be touched after that.
      if (key == 0 || !IsWindow(wnd)) return 0;
      // Forwards `key`, not `wp`, so a handler that replaced the key changes what the control
      // receives.
      return Forward(how, wnd, msg, key, lp, control, held);
    }
    case win32_names::WmInjectChar:
    case WM_CHAR: {
      char32_t ch = static_cast<char32_t>(wp);
      // Typed characters arrive as UTF-16 units and may need pairing. An injected character
      // carries its whole code point in wParam and leaves the pending half alone.
      if (msg == WM_CHAR) {
        wchar_t& pending = b.PendingSurrogate();
        // The first half of a pair is only stored; nothing is dispatched until the second half
        // arrives in the next WM_CHAR.
        if (wp >= 0xD800 && wp <= 0xDBFF) {
          pending = static_cast<wchar_t>(wp);
          return 0;
        }
        if (wp >= 0xDC00 && wp <= 0xDFFF && pending) {
          // For 0xD83D followed by 0xDE00: 0x3D shifted left by 10 is 0xF400, the low half adds
          // 0x200, and with 0x10000 the sum is U+1F600.
          ch = 0x10000 + ((static_cast<char32_t>(pending) - 0xD800) << 10) +
               (static_cast<char32_t>(wp) - 0xDC00);
        }
        // Cleared by whatever character comes next, so that a high half left without its partner
        // cannot join a low half typed later.
        pending = 0;
      }
      Application().Guard("KeyPress " + control.Name(), [&] {
        ReportSelection(wnd, control);
        ch = form.DispatchKeyPress(target, ch);
      });
      if (ch == 0 || !IsWindow(wnd)) return 0;
      // Numeric edits take characters by the model's rule (digits, one point, a sign).
      if (control.Kind() == TControlKind::Edit &&
          static_cast<TEdit&>(control).Numeric() != TNumericKind::None && ch >= 32 && ch != 127) {
        Application().Guard("DefaultChar " + control.Name(), [&] { control.DefaultChar(ch); });
        return 0;
      }
      // Native windows take UTF-16 units, so a character beyond 0xFFFF goes on as two messages:
      // U+1F600 leaves 0xF600, which splits into 0xD83D and 0xDE00. DefaultChar takes a whole code
      // point, so the model path skips the split.
      if (ch > 0xFFFF && how != TForward::Model) {
        const char32_t v = ch - 0x10000;
        Forward(how, wnd, WM_CHAR, 0xD800 + (v >> 10), lp, control);
        return Forward(how, wnd, WM_CHAR, 0xDC00 + (v & 0x3FF), lp, control);
      }
      // Sent as WM_CHAR even for an injected character, since the private message means nothing to
      // the control.
      return Forward(how, wnd, WM_CHAR, ch, lp, control);
    }
    case win32_names::WmInjectKeyUp:
      return RouteKey(b, wnd, WM_KEYUP, LOWORD(wp), lp, control, how, handled, HIWORD(wp));
    case WM_KEYUP:
    case WM_SYSKEYUP: {
      TKeyCode key = static_cast<TKeyCode>(wp);
      // A key-up cannot be swallowed or replaced: the dispatch gives nothing back, and the
      // original `wp` goes on to the window.
      Application().Guard("KeyUp " + control.Name(),
                          [&] { form.DispatchKeyUp(target, key, CurrentShiftState() | held); });
      if (!IsWindow(wnd)) return 0;
      return Forward(how, wnd, msg == WM_SYSKEYUP ? WM_SYSKEYUP : WM_KEYUP, wp, lp, control);
    }
    default:
      // Tells the calling procedure to go on with its own switch; the 0 returned with it has no
      // meaning.
      handled = false;
      return 0;
  }
}

void ReportNativeText(HWND wnd, TControl& control) {
  control.NativeTextChanged(NarrowToUtf8(TextOfWindow(wnd)));
}

// Copies the calendar and clock fields; the day of the week is dropped, as it follows from the
// date.
LocalDateTime FromSystemTime(const SYSTEMTIME& st) {
  LocalDateTime t;
  t.Year = st.wYear;
  t.Month = st.wMonth;
  t.Day = st.wDay;
  t.Hour = st.wHour;
  t.Minute = st.wMinute;
  t.Second = st.wSecond;
  t.Millisecond = st.wMilliseconds;
  return t;
}

// The messages a parent window gets about its native children: commands, notifications
// and the colours to draw them in.
bool HandleChildMessages(TWin32Backend& b, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
  switch (msg) {
    case WM_COMMAND: {
      HWND from = reinterpret_cast<HWND>(lp);
      // Commands from menus and accelerators have no window in lParam; returning false leaves them
      // to the caller's further handling.
      if (!from) return false;
      TControl* control = b.ControlOf(from);
      if (!control) return false;
      const UINT code = HIWORD(wp);
      result = 0;
      // The low word of a tool bar's command is the button's id, which leads to the model's
      // button. This comes before the Updating test, so button clicks are passed on even during an
      // update.
      if (control->Kind() == TControlKind::ToolBar) {
        if (TControl* button = b.ToolButtonOf(from, LOWORD(wp))) button->NativeClick();
        return true;
      }
      // The message still counts as handled, so a notification raised by the backend's own update
      // stops here and does not come back to the model as a user's change.
      if (b.Updating()) return true;
      switch (control->Kind()) {
        case TControlKind::Button:
        case TControlKind::CheckBox:
        case TControlKind::RadioButton:
          if (code == BN_CLICKED) control->NativeClick();
          break;
        case TControlKind::Edit:
          if (code == EN_CHANGE) ReportNativeText(from, *control);
          break;
        case TControlKind::SpinEdit:
          if (code == EN_CHANGE) {
            const std::wstring text = TextOfWindow(from);
            wchar_t* end = nullptr;
            const long value = std::wcstol(text.c_str(), &end, 10);
            // The whole text must be a number: "-5" is reported, while an empty box, a lone "-" or
            // "12a" is not, so the model keeps its value during half-finished typing. Out-of-range
            // input is clamped by wcstol, and long has 32 bits on Windows, so the cast to int
            // loses nothing.
            if (!text.empty() && end && *end == L'\0')
              static_cast<TSpinEdit*>(control)->NativeValueChanged(static_cast<int>(value));
          }
          break;
        case TControlKind::ComboBox: {
          auto* combo = static_cast<TComboBox*>(control);
          if (code == CBN_SELCHANGE) {
            // The index is asked from the list because the text in the edit part has not been
            // updated yet when CBN_SELCHANGE arrives. The message returns -1 when nothing is
            // selected.
            combo->NativeItemSelected(static_cast<int>(SendMessageW(from, CB_GETCURSEL, 0, 0)));
          } else if (code == CBN_EDITCHANGE) {
            ReportNativeText(from, *control);
          } else if (code == CBN_DROPDOWN || code == CBN_CLOSEUP) {
            combo->NativeDroppedDown(code == CBN_DROPDOWN);
          }
          break;
        }
        default:
          break;
      }
      return true;
    }
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lp);
      TControl* control = b.ControlOf(header->hwndFrom);
      if (!control) return false;
      result = 0;
      if (header->code == TTN_GETDISPINFOW && control->Kind() == TControlKind::ToolBar) {
        auto* info = reinterpret_cast<NMTTDISPINFOW*>(lp);
        // Static because the tooltip reads the text through the pointer after this function has
        // returned. The next request overwrites it, which is enough while the windows all live on
        // one interface thread.
        static std::wstring hint;
        // The sender of this notification is the tooltip, not the tool bar, so the bar's own
        // window is fetched to look up the button. `idFrom` holds the id of the button under the
        // mouse.
        HWND bar = b.WindowOf(*control);
        TControl* button = b.ToolButtonOf(bar, static_cast<int>(header->idFrom));
        hint = button ? WidenUtf8(button->Hint()) : L"";
        info->lpszText = hint.data();
        return true;
      }
      if (b.Updating()) return true;
      switch (control->Kind()) {
        case TControlKind::PageControl:
          if (header->code == TCN_SELCHANGE) {
            auto* pages = static_cast<TPageControl*>(control);
            const int index = static_cast<int>(SendMessageW(header->hwndFrom, TCM_GETCURSEL, 0, 0));
            // The native control knows only the tabs that are shown, so its index must be mapped
            // to the page's own. With pages 0, 1 and 2 and page 1 hidden, native tab 1 is page 2.
            // The range test also rejects -1, no selection.
            const auto tabs = pages->VisibleTabs();
            if (index >= 0 && index < static_cast<int>(tabs.size()))
              pages->NativePageSelected(tabs[index]->PageIndex());
          }
          break;
        case TControlKind::DatePicker:
          if (header->code == DTN_DATETIMECHANGE) {
            const auto* change = reinterpret_cast<const NMDATETIMECHANGE*>(lp);
            // A notification flagged GDT_NONE carries no usable date in `st`, so it is not
            // reported.
            if (change->dwFlags == GDT_VALID)
              static_cast<TDatePicker*>(control)->NativeDateChanged(FromSystemTime(change->st));
          }
          break;
        case TControlKind::IpAddress:
          if (header->code == IPN_FIELDCHANGED) {
            const auto* change = reinterpret_cast<const NMIPADDRESS*>(lp);
            // The model gets 0 to 255, or -1 for a value outside that range: 300 becomes -1.
            const int value = change->iValue >= 0 && change->iValue <= 255 ? change->iValue : -1;
            static_cast<TIpAddressBox*>(control)->NativeFieldChanged(change->iField, value);
          }
          break;
        case TControlKind::RichEdit:
          if (header->code == EN_SELCHANGE) {
            const auto* change = reinterpret_cast<const SELCHANGE*>(lp);
            static_cast<TRichEdit*>(control)->NativeSelectionChanged(change->chrg.cpMin,
                                                                     change->chrg.cpMax - change->chrg.cpMin);
          }
          break;
        default:
          break;
      }
      return true;
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
      TControl* control = b.ControlOf(reinterpret_cast<HWND>(lp));
      if (!control) return false;
      HDC dc = reinterpret_cast<HDC>(wp);
      const bool boxed = control->Kind() == TControlKind::Edit || control->Kind() == TControlKind::ComboBox ||
                         control->Kind() == TControlKind::SpinEdit ||
                         control->Kind() == TControlKind::IpAddress;
      // Controls with an input box use their own colour, with the system's window colour as the
      // fallback; others, such as check boxes, blend into what lies behind them.
      const COLORREF back =
          boxed ? ToColorRef(control->Color(), GetSysColor(COLOR_WINDOW)) : b.BackgroundOf(*control);
      // A disabled control keeps the text colour already set in the device context, so it does not
      // look enabled.
      if (control->Enabled())
        SetTextColor(dc, ToColorRef(control->Font().Color, GetSysColor(COLOR_WINDOWTEXT)));
      SetBkColor(dc, back);
      // The text background and the returned brush must be the same colour, or the letters would
      // stand in visible boxes. Windows uses the brush after this call and does not delete it,
      // which is why it comes from the brushes the backend keeps.
      result = reinterpret_cast<LRESULT>(b.BrushOf(back));
      return true;
    }
    default:
      return false;
  }
}

void FillBackground(TWin32Backend& b, HWND wnd, HDC dc, const TControl& control) {
  RECT r{};
  GetClientRect(wnd, &r);
  FillRect(dc, &r, b.BrushOf(b.BackgroundOf(control)));
}

// A panel's bevels (on its chosen sides) and caption; a group box's frame and caption.
void PaintContainer(TWin32Backend& b, HWND wnd, HDC dc, TControl& control) {
  RECT r{};
  GetClientRect(wnd, &r);
  const TDpiScale scale = b.ScaleOf(control);
  SelectObject(dc, b.Fonts().Get(control.Font(), scale.Dpi));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, control.Enabled() ? ToColorRef(control.Font().Color, GetSysColor(COLOR_BTNTEXT))
                                     : GetSysColor(COLOR_GRAYTEXT));
  const std::wstring text = WidenUtf8(control.Caption());
  if (control.Kind() == TControlKind::Panel) {
    auto& panel = static_cast<TPanel&>(control);
    // Only the chosen sides get an edge; the set is used for both the outer and the inner bevel.
    UINT sides = 0;
    if (panel.BorderSides() & sdLeft) sides |= BF_LEFT;
    if (panel.BorderSides() & sdTop) sides |= BF_TOP;
    if (panel.BorderSides() & sdRight) sides |= BF_RIGHT;
    if (panel.BorderSides() & sdBottom) sides |= BF_BOTTOM;
    // BF_ADJUST shrinks `r` by each edge drawn, so repeated turns nest inward and build up the
    // width. A width of 2 at 144 DPI gives three rings, and a width that scales to 0 still draws
    // one. What is left of `r` holds the next bevel and finally the caption.
    auto bevel = [&](TBevelCut cut) {
      if (cut == TBevelCut::None) return;
      for (int i = 0; i < std::max(1, scale.ToDevice(panel.BevelWidth())); ++i)
        DrawEdge(dc, &r, cut == TBevelCut::Raised ? BDR_RAISEDINNER : BDR_SUNKENOUTER, sides | BF_ADJUST);
    };
    bevel(panel.BevelOuter());
    InflateRect(&r, -scale.ToDevice(panel.BorderWidth()), -scale.ToDevice(panel.BorderWidth()));
    bevel(panel.BevelInner());
    if (!text.empty()) {
      UINT flags = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
      flags |= panel.Alignment() == TAlignment::Center         ? DT_CENTER
               : panel.Alignment() == TAlignment::RightJustify ? DT_RIGHT
                                                               : DT_LEFT;
      DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, flags);
    }
  } else if (control.Kind() == TControlKind::GroupBox) {
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    RECT frame = r;
    // The frame starts half a text height down, so its top line runs through the middle of the
    // caption: with a text height of 16 it lies at 8.
    frame.top += tm.tmHeight / 2;
    DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
    if (!text.empty()) {
      SIZE size{};
      GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
      RECT caption{scale.ToDevice(8), 0, scale.ToDevice(8) + size.cx + scale.ToDevice(4), tm.tmHeight};
      // Wipes the part of the frame line behind the caption. At 96 DPI with a text 50 pixels wide
      // this clears 8 to 62; the shift by 2 then starts the text at 10 and ends it at 60, leaving
      // a gap of 2 on each side.
      FillRect(dc, &caption, b.BrushOf(b.BackgroundOf(control)));
      OffsetRect(&caption, scale.ToDevice(2), 0);
      DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &caption,
                DT_SINGLELINE | DT_LEFT | DT_NOPREFIX);
    }
  }
}

void PaintLabel(TWin32Backend& b, HWND wnd, HDC dc, TControl& control) {
  auto& label = static_cast<TLabel&>(control);
  RECT r{};
  GetClientRect(wnd, &r);
  FillRect(dc, &r, b.BrushOf(b.BackgroundOf(control)));
  const TDpiScale scale = b.ScaleOf(control);
  SelectObject(dc, b.Fonts().Get(control.Font(), scale.Dpi));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, control.Enabled() ? ToColorRef(control.Font().Color, GetSysColor(COLOR_WINDOWTEXT))
                                     : GetSysColor(COLOR_GRAYTEXT));
  UINT flags = label.WordWrap() ? DT_WORDBREAK : DT_SINGLELINE;
  flags |= label.Alignment() == TAlignment::Center         ? DT_CENTER
           : label.Alignment() == TAlignment::RightJustify ? DT_RIGHT
                                                           : DT_LEFT;
  // DrawTextW honours DT_VCENTER and DT_BOTTOM only together with DT_SINGLELINE, so a wrapped
  // label starts at the top whatever its layout says.
  if (!label.WordWrap()) {
    if (label.Layout() == TVerticalAlignment::Center) flags |= DT_VCENTER;
    if (label.Layout() == TVerticalAlignment::Bottom) flags |= DT_BOTTOM;
  }
  const std::wstring text = WidenUtf8(control.Caption());
  // Without DT_NOPREFIX, unlike the captions of panels and group boxes: "&Name" shows an
  // underlined N, and a visible ampersand is written "&&".
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, flags);
}

// Shared end of a window's life, run on WM_NCDESTROY, the last message it gets. Releasing the name
// does not need the backend, so it happens even when none is alive.
LRESULT Destroyed(TWin32Backend* b, HWND wnd) {
  UnnameWindow(wnd);
  if (b) b->ForgetWindow(wnd);
  return 0;
}

}  // namespace

// --- forms ----------------------------------------------------------------------------------

LRESULT CALLBACK FormWindowProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
  return Protected("FormWindowProc", wnd, msg, wp, lp, [&]() -> LRESULT {
    TWin32Backend* b = Backend();
    TControl* control = b ? b->ControlOf(wnd) : nullptr;
    // Tested before the control is looked at, because the clean-up is due even when the model's
    // form is already gone from the map.
    if (msg == WM_NCDESTROY) return Destroyed(b, wnd);
    // Messages sent before the window is registered, such as those during its creation, also take
    // this way out.
    if (!control || control->Kind() != TControlKind::Form) return DefWindowProcW(wnd, msg, wp, lp);
    auto& form = static_cast<TForm&>(*control);
    LRESULT result = 0;
    if (HandleChildMessages(*b, msg, wp, lp, result)) return result;
    bool keyHandled = false;
    // Keys reach the form's own window when no child has the focus. They are dispatched without a
    // target control, and what the model leaves over gets the default handling.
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
          // The focus goes back to the control that had it in the model. The default handling is
          // skipped after that, since it would move the focus to the form window itself.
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
        // When the backend itself moves or sizes the window, the model already has the numbers;
        // reporting them back would feed scaled and rounded values into it.
        if (!b->Updating()) b->ReportFormSize(form);
        return DefWindowProcW(wnd, msg, wp, lp);
      case 0x02E0:  // WM_DPICHANGED
        // The high word is the new DPI, and lParam points to the window rectangle that Windows
        // suggests for it.
        b->DpiChanged(form, HIWORD(wp), reinterpret_cast<const RECT*>(lp));
        return 0;
      case win32_names::WmProcessPosted:
        Application().Guard("ProcessPosted " + form.Name(), [&] { form.ProcessPosted(); });
        return 0;
      case WM_SETCURSOR:
        // Children pass this message up to their parents, with wParam naming the window really
        // under the mouse. Without the comparison the form's cursor would also be forced on its
        // children.
        if (reinterpret_cast<HWND>(wp) == wnd && HandleCursor(form, lp)) return TRUE;
        return DefWindowProcW(wnd, msg, wp, lp);
      default:
        if (HandleMouse(*b, wnd, form, msg, wp, lp)) return 0;
        return DefWindowProcW(wnd, msg, wp, lp);
    }
  });
}

// --- panels, group boxes, tab sheets --------------------------------------------------------

LRESULT CALLBACK ContainerWindowProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
  return Protected("ContainerWindowProc", wnd, msg, wp, lp, [&]() -> LRESULT {
    TWin32Backend* b = Backend();
    TControl* control = b ? b->ControlOf(wnd) : nullptr;
    if (msg == WM_NCDESTROY) return Destroyed(b, wnd);
    if (!control) return DefWindowProcW(wnd, msg, wp, lp);
    LRESULT result = 0;
    // Native controls notify their direct parent, which is often a panel or sheet and not the
    // form, so containers need the same answers as forms.
    if (HandleChildMessages(*b, msg, wp, lp, result)) return result;
    switch (msg) {
      case WM_ERASEBKGND:
        FillBackground(*b, wnd, reinterpret_cast<HDC>(wp), *control);
        return 1;
      case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(wnd, &ps);
        PaintContainer(*b, wnd, dc, *control);
        EndPaint(wnd, &ps);
        return 0;
      }
      case WM_SETTEXT: {
        const LRESULT r = DefWindowProcW(wnd, msg, wp, lp);
        // The default handling stores the new caption but does not redraw the client area, where
        // PaintContainer draws it. TRUE also erases, so the old text does not show through.
        InvalidateRect(wnd, nullptr, TRUE);
        return r;
      }
      case WM_SETCURSOR:
        if (reinterpret_cast<HWND>(wp) == wnd && HandleCursor(*control, lp)) return TRUE;
        return DefWindowProcW(wnd, msg, wp, lp);
      default:
        if (HandleMouse(*b, wnd, *control, msg, wp, lp)) return 0;
        return DefWindowProcW(wnd, msg, wp, lp);
    }
  });
}

// --- labels ---------------------------------------------------------------------------------

LRESULT CALLBACK LabelWindowProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
  return Protected("LabelWindowProc", wnd, msg, wp, lp, [&]() -> LRESULT {
    TWin32Backend* b = Backend();
    TControl* control = b ? b->ControlOf(wnd) : nullptr;
    if (msg == WM_NCDESTROY) return Destroyed(b, wnd);
    if (!control) return DefWindowProcW(wnd, msg, wp, lp);
    switch (msg) {
      case WM_ERASEBKGND:
        // Claims the background as erased; PaintLabel fills it just before drawing the text, so
        // there is no blank moment between two messages.
        return 1;
      case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(wnd, &ps);
        PaintLabel(*b, wnd, dc, *control);
        EndPaint(wnd, &ps);
        return 0;
      }
      case WM_SETTEXT: {
        const LRESULT r = DefWindowProcW(wnd, msg, wp, lp);
        InvalidateRect(wnd, nullptr, TRUE);
        return r;
      }
      case WM_SETCURSOR:
        if (reinterpret_cast<HWND>(wp) == wnd && HandleCursor(*control, lp)) return TRUE;
        return DefWindowProcW(wnd, msg, wp, lp);
      default:
        if (HandleMouse(*b, wnd, *control, msg, wp, lp)) return 0;
        return DefWindowProcW(wnd, msg, wp, lp);
    }
  });
}

// --- painted controls -----------------------------------------------------------------------

namespace {

// Draws a painted control off screen and copies it to `dc` in one go, so the control
// never flickers.
void PaintBuffered(TWin32Backend& b, HWND wnd, TPaintedControl& painted, HDC dc) {
  RECT r{};
  GetClientRect(wnd, &r);
  HDC mem = CreateCompatibleDC(dc);
  // Made from `dc`, not from `mem`: a fresh memory context holds a monochrome bitmap, and one
  // compatible with it would lose the colours. The minimum of 1 gives a control of zero width or
  // height a usable bitmap.
  HBITMAP bitmap = CreateCompatibleBitmap(dc, std::max<LONG>(1, r.right), std::max<LONG>(1, r.bottom));
  HGDIOBJ old = SelectObject(mem, bitmap);
  FillRect(mem, &r, b.BrushOf(b.BackgroundOf(painted)));
  {
    // The canvas lives in its own block, so it is gone before the picture is copied and the
    // context under it is deleted. It starts with the control's font and colour, which the drawing
    // code can then change.
    TGdiCanvas canvas(mem, b.ScaleOf(painted), b.Fonts());
    canvas.Font = painted.Font();
    canvas.Brush.Color = painted.Color();
    painted.NativePaint(canvas);
  }
  BitBlt(dc, 0, 0, r.right, r.bottom, mem, 0, 0, SRCCOPY);
  // The old bitmap goes back first, because a bitmap still selected into a device context cannot
  // be deleted.
  SelectObject(mem, old);
  DeleteObject(bitmap);
  DeleteDC(mem);
}

}  // namespace

LRESULT CALLBACK PaintedWindowProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
  return Protected("PaintedWindowProc", wnd, msg, wp, lp, [&]() -> LRESULT {
    TWin32Backend* b = Backend();
    TControl* control = b ? b->ControlOf(wnd) : nullptr;
    if (msg == WM_NCDESTROY) return Destroyed(b, wnd);
    if (!control || control->Kind() != TControlKind::Painted) return DefWindowProcW(wnd, msg, wp, lp);
    auto& painted = static_cast<TPaintedControl&>(*control);
    bool keyHandled = false;
    // There is no native control to fall back on, so with TForward::Model the keys and characters
    // that handlers leave over go to the control's own DefaultKeyDown and DefaultChar.
    const LRESULT keyResult = RouteKey(*b, wnd, msg, wp, lp, painted, TForward::Model, keyHandled);
    if (keyHandled) return keyResult;
    switch (msg) {
      case WM_ERASEBKGND:
        return 1;
      case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(wnd, &ps);
        PaintBuffered(*b, wnd, painted, dc);
        EndPaint(wnd, &ps);
        return 0;
      }
      case WM_PRINTCLIENT:
        // Drawing into a caller's device context (PrintWindow, window captures).
        PaintBuffered(*b, wnd, painted, reinterpret_cast<HDC>(wp));
        return 0;
      case WM_SETFOCUS:
        painted.NativeFocused();
        return 0;
      case WM_GETDLGCODE:
        // Claims arrows, Tab and the other keys for the control, so dialog-style navigation does
        // not take them before they arrive as key messages.
        return DLGC_WANTALLKEYS | DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_WANTTAB;
      case WM_SETCURSOR:
        if (reinterpret_cast<HWND>(wp) == wnd && HandleCursor(painted, lp)) return TRUE;
        return DefWindowProcW(wnd, msg, wp, lp);
      case WM_MOUSEWHEEL:
        // The delta is signed, positive when the wheel turns away from the user, and one notch is
        // 120. The mouse point is not passed on.
        painted.NativeMouseWheel(GET_WHEEL_DELTA_WPARAM(wp), MouseShift(GET_KEYSTATE_WPARAM(wp)));
        return 0;
      case WM_CONTEXTMENU:
        // The right button's menu opens on its release (HandleMouse); this is the
        // keyboard's menu key or Shift+F10, placed at the control's top-left corner.
        if (painted.PopupMenu()) {
          POINT screen{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
          // Windows sends -1 when the menu was asked for by keyboard and there is no mouse point
          // to use.
          if (lp == -1) {
            screen = POINT{0, 0};
            ClientToScreen(wnd, &screen);
          }
          const TPoint s = b->ScaleOf(painted).ToLogical(screen);
          Application().Guard("Popup " + painted.Name(), [&] { painted.PopupMenu()->Popup(s.X, s.Y); });
          return 0;
        }
        return DefWindowProcW(wnd, msg, wp, lp);
      default:
        if (HandleMouse(*b, wnd, painted, msg, wp, lp)) return 0;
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
        // The browser's own window does not follow its parent by itself, so the host is told to
        // fit the new size.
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
    // The placeholder is painted only while no browser is hosted. Messages for sizing and teardown
    // were dealt with above and do not need the control.
    if (!control || msg != WM_PAINT || WebHostOf(wnd)) return DefWindowProcW(wnd, msg, wp, lp);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(wnd, &ps);
    RECT r{};
    GetClientRect(wnd, &r);
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SelectObject(dc, b->Fonts().Get(control->Font(), b->ScaleOf(*control).Dpi));
    SetBkMode(dc, TRANSPARENT);
    const auto* native = b->NativeOf(*control);
    // The last address is shown after a short label; until there is one, the area stays plain
    // white.
    const std::wstring text = native && !native->Url.empty() ? L"网页：" + native->Url : L"";
    InflateRect(&r, -8, -8);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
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
  // Written out instead of using Protected, because the fallback here must be DefSubclassProc;
  // DefWindowProcW would bypass the native control's own procedure.
  try {
    TWin32Backend* b = Backend();
    auto* control = reinterpret_cast<TControl*>(data);
    if (msg == WM_NCDESTROY) {
      // The subclass must be taken off before the window is gone. The message is still passed on
      // afterwards, so the control can free its own data.
      RemoveWindowSubclass(wnd, NativeControlSubclassProc, id);
      Destroyed(b, wnd);
      return DefSubclassProc(wnd, msg, wp, lp);
    }
    // Compares the pointer with the map before anything is read through it. If the window has been
    // forgotten or now belongs to another control, `data` may point to a freed object and must not
    // be used.
    if (!b || !control || b->ControlOf(wnd) != control) return DefSubclassProc(wnd, msg, wp, lp);
    if (control->Kind() == TControlKind::Edit && static_cast<TEdit*>(control)->PasteRefused()) {
      // Paste from the menu, Ctrl+V and Shift+Insert alike.
      if (msg == WM_PASTE) return 0;
      // Caught before RouteKey, so the model's key handlers do not see this key-down either.
      if (msg == WM_KEYDOWN && wp == VK_INSERT && GetKeyState(VK_SHIFT) < 0) return 0;
    }
    bool keyHandled = false;
    const LRESULT keyResult = RouteKey(*b, wnd, msg, wp, lp, *control, TForward::Native, keyHandled);
    if (keyHandled) return keyResult;
    switch (msg) {
      case WM_SETFOCUS: {
        // The control handles the message first, so it already has its caret and focus look when
        // the model's focus handler runs.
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
        // The control acts first. A native button sends its click notification while it handles
        // the release, so here the model sees the click before the mouse-up, the reverse of
        // HandleMouse.
        const LRESULT r = DefSubclassProc(wnd, msg, wp, lp);
        // That click may have destroyed the window, and then neither the control nor its scale may
        // be used.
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
      case WM_MOUSEWHEEL:
        // Swallowing the message keeps a wheel turn over the page from changing the selected item
        // by accident.
        if (control->Kind() == TControlKind::ComboBox && static_cast<TComboBox*>(control)->IgnoreWheel())
          return 0;
        break;
      case WM_SETCURSOR:
        if (reinterpret_cast<HWND>(wp) == wnd && HandleCursor(*control, lp)) return TRUE;
        break;
      case WM_CONTEXTMENU:
        if (control->PopupMenu()) {
          POINT screen{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
          const TPoint s = b->ScaleOf(*control).ToLogical(screen);
          Application().Guard("Popup " + control->Name(), [&] { control->PopupMenu()->Popup(s.X, s.Y); });
          // Returning here keeps the control's built-in menu, such as an edit's cut and paste
          // menu, from opening as well.
          return 0;
        }
        break;
      case WM_DRAWITEM: {
        // The side button of an edit: a push button face with "…", pressed while held.
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
        const auto* native = b->NativeOf(*control);
        // An owner-drawn button sends this to its parent, which is the edit, so the edit's
        // subclass does the drawing. The window must be the stored extra one; items of other
        // windows go on to the default handling.
        if (control->Kind() == TControlKind::Edit && native && item && item->hwndItem == native->Extra) {
          RECT r = item->rcItem;
          UINT state = DFCS_BUTTONPUSH;
          if (item->itemState & ODS_SELECTED) state |= DFCS_PUSHED;
          if (item->itemState & ODS_DISABLED) state |= DFCS_INACTIVE;
          DrawFrameControl(item->hDC, &r, DFC_BUTTON, state);
          SetBkMode(item->hDC, TRANSPARENT);
          SetTextColor(item->hDC,
                       GetSysColor(item->itemState & ODS_DISABLED ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
          DrawTextW(item->hDC, L"…", 1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
          return TRUE;
        }
        break;
      }
      case WM_COMMAND:
        // The side button of an edit reports to the edit it sits in.
        if (control->Kind() == TControlKind::Edit && HIWORD(wp) == BN_CLICKED) {
          const auto* native = b->NativeOf(*control);
          // Only a click of the stored side button is taken; other commands continue to the edit's
          // own procedure.
          if (native && reinterpret_cast<HWND>(lp) == native->Extra) {
            static_cast<TEdit*>(control)->NativeButtonClick();
            return 0;
          }
        }
        break;
      case WM_NOTIFY:
      case WM_CTLCOLOREDIT:
      case WM_CTLCOLORSTATIC: {
        // Containers among the native controls (the tab control holds the sheets).
        LRESULT result = 0;
        // The sheets and their controls lie inside the tab control, so messages about them can
        // stop at this window, which has no procedure of the backend's own. The tab control then
        // answers them as a panel would.
        if (control->Kind() == TControlKind::PageControl && HandleChildMessages(*b, msg, wp, lp, result))
          return result;
        break;
      }
      default:
        break;
    }
    // Reached by the cases that break out of the switch: the model has nothing to add, and the
    // native control does its normal work.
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
