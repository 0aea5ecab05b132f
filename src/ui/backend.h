#pragma once

// The two interfaces a platform implements for the ui model.
//
// IBackend realises forms and controls: it is told when a form is to be shown for the
// first time (Realize: create everything the form holds now), when a control is added
// to or removed from a realised form, when a property changed (it reads the new value
// from the model), when a form is shown modally (RunModal runs the modal loop), and it
// reports what the user does through the Native* entry points of the model and the key
// chain of TForm.
//
// IServices are the system's dialogs and facts: message boxes, save, font and colour
// dialogs, printing, the clipboard, the shell's browser, the screen, the mouse, Caps Lock,
// the keyboard layout.
//
// All calls come on the interface thread. Coordinates are logical pixels at 96 DPI,
// screen coordinates included; the Win32 backend scales.

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "ui/canvas.h"
#include "ui/control.h"
#include "ui/font.h"
#include "ui/ui_types.h"
#include "ui/wait_signal.h"

namespace vantrel {

// The caption of the module's message boxes.
inline constexpr std::string_view PromptCaption = "系统提示";

class TForm;
class TPaintedControl;
class TPopupMenu;
class TTimer;
class TWebBrowser;
struct TNavigation;

// A key sent to a control as if typed (the on-screen keyboard).
struct TKeyInjection {
  enum class TKind { KeyDown, Char, KeyUp };
  TKind Kind = TKind::KeyDown;
  std::uint32_t Code = 0;     // the virtual key, or the character for Char
  std::uint32_t KeyData = 0;  // the lParam word of the key message (repeat count, scan code ...)
  TShiftState Shift = 0;      // KeyDown, KeyUp: shift keys held for it besides the physical ones
};

class IBackend {
 public:
  virtual ~IBackend() = default;

  // Creates the native form and every control it has now; sets the form's realised
  // flag (SetRealized) and the native handles. Called before the first showing.
  virtual void Realize(TForm& form) = 0;
  // A control made on a realised form (after its parent is set).
  virtual void ControlCreated(TControl& control) = 0;
  // A control of a realised form is about to be destroyed (its children were reported
  // before it).
  virtual void ControlDestroying(TControl& control) = 0;
  // A realised form is about to be destroyed (after its controls).
  virtual void FormDestroying(TForm& form) = 0;
  virtual void Changed(TControl& control, TProp what) = 0;
  // The model moved the focus to `control` (null: to the form itself).
  virtual void FocusChanged(TForm& form, TControl* control) = 0;
  virtual void Invalidate(TControl& control) = 0;

  // Shows the form modally (disabling its owner), runs the loop until
  // form.CheckModalEnd() is true after an event, hides the form and returns its
  // ModalResult. The model has already raised OnShow.
  virtual TModalResult RunModal(TForm& form) = 0;
  // Modeless showing and hiding go through Changed(form, TProp::Visible).
  virtual void BringToFront(TForm& form) = 0;
  // Handles pending native events, then returns (the platform's ProcessMessages).
  virtual void ProcessMessages() = 0;
  // While work on another thread runs (a request's network part): runs the platform's
  // events for `form` until `done` is set, so that the form repaints, its timers tick
  // and the one control it lets through its guard (SetOperationPass) can be clicked; the
  // caller has disabled the rest. When the form's showing is asked to end meanwhile (its
  // close button, the host closing it, the application quitting), `cancel` runs once
  // and the wait goes on until the work has ended. Without events to run (the default)
  // it only waits.
  virtual void ModalWait(TForm& /*form*/, TWaitSignal& done, const std::function<void()>& /*cancel*/) {
    done.Wait();
  }

  virtual TPoint ClientToScreen(const TControl& control, TPoint p) = 0;
  virtual TSize TextExtent(const TFont& font, std::string_view text) = 0;
  virtual void SetMouseCapture(TControl* control) = 0;  // null releases
  // Starts moving the form with the mouse, as a drag of its caption would.
  virtual void BeginMoveDrag(TForm& form) = 0;

  // Shows the menu and returns after the choice (the item's NativeClick has run) or
  // after it was dismissed.
  virtual void ShowPopupMenu(TPopupMenu& menu, TPoint screen) = 0;
  // Interval or Enabled changed, or the timer is going (destroyed: false).
  virtual void TimerChanged(TTimer& timer, bool alive) = 0;
  virtual void Navigate(TWebBrowser& browser, const TNavigation& navigation) = 0;
  // Sends a key to the control's window as typed; posted: queued, handled later in
  // order; otherwise handled before the call returns.
  virtual void InjectKey(TControl& control, const TKeyInjection& key, bool posted) = 0;

  // Called inside a catch block for an error that escaped an event handler; `where`
  // names the entry point. The headless backend rethrows; the Win32 one logs.
  virtual void HandleException(std::string_view where) = 0;
};

struct TSaveDialogOptions {
  std::string Title;
  // "日志文件(*.log)|*.log|RTF文件(*.rtf)|*.rtf": description and pattern pairs.
  std::string Filter;
  int FilterIndex = 1;  // 1-based
  std::string DefaultExt;
  std::string FileName;
  std::string InitialDir;
  bool OverwritePrompt = true;
};

struct TSaveDialogResult {
  std::string FileName;
  int FilterIndex = 1;
};

class IServices {
 public:
  virtual ~IServices() = default;

  // The application's message box: returns the identifier of the pressed button
  // (id::Ok, id::Yes ...). `owner` may be null.
  virtual int ShowMessageDialog(TForm* owner, const std::string& text, const std::string& title,
                                unsigned flags) = 0;
  // None when cancelled.
  virtual std::optional<TSaveDialogResult> SaveDialog(TForm* owner, const TSaveDialogOptions& options) = 0;
  virtual std::optional<TFont> FontDialog(TForm* owner, const TFont& initial) = 0;
  // fullOpen: with the custom colour part open.
  virtual std::optional<TColor> ColorDialog(TForm* owner, TColor initial, bool fullOpen) = 0;

  // Prints a document after the system's print dialog: `pageCount` pages of `pageSize`
  // (logical pixels at 96 DPI, the paper's size), each drawn by paintPage(pageIndex from
  // 0, canvas in those units); the platform scales to the printer. False when the user
  // cancelled the dialog, there is no printer, or printing failed. Services without a
  // printer (the silent ones) print nothing.
  using TPaintPage = std::function<void(int pageIndex, TCanvas& canvas)>;
  virtual bool PrintPages(TForm* /*owner*/, const std::string& /*jobTitle*/, TSize /*pageSize*/,
                          int /*pageCount*/, const TPaintPage& /*paintPage*/) {
    return false;
  }

  virtual void SetClipboardText(const std::string& text) = 0;
  virtual std::string ClipboardText() = 0;

  // The shell's "OPEN" of an address: the user's default browser.
  virtual void OpenUrl(TForm* owner, const std::string& url) = 0;
  // Whether a TWebBrowser can show pages here: the platform's browser control can be
  // created and has an engine behind it. Without one, callers open addresses with
  // OpenUrl instead.
  virtual bool WebBrowserAvailable() { return false; }

  // The screen without the task bar, and the whole screen.
  virtual TRect WorkArea() = 0;
  // The work area of the monitor that shows the control (the nearest one when it lies
  // on none); with one screen, WorkArea.
  virtual TRect WorkAreaOf(const TControl& /*control*/) { return WorkArea(); }
  virtual TSize ScreenSize() = 0;
  virtual TPoint CursorPos() = 0;
  virtual bool CapsLockOn() = 0;
  // How the active keyboard layout types `ch`; none when the layout has no key for it.
  virtual std::optional<TKeyStroke> KeyStrokeOf(char32_t ch) = 0;

  // Text for the debugger's output window.
  virtual void DebugOutput(std::string_view text) = 0;
};

}  // namespace vantrel
