#pragma once

// The native side of one model control: the windows the Win32 backend makes for it, the
// property changes it applies to them and the messages those windows send their parent
// (commands, notifications, the colours to draw them in). One peer class per control kind;
// the kind-to-peer table (peer_table.h) says which.

#include <windows.h>

#include <string>

#include "ui/control.h"
#include "win32/accessible_object.h"

namespace vantrel {

class TOwnWindowPeer;
class TWin32Backend;

// How a peer's main window is made: CreateNative fills in the common style bits and the
// bounds, the peer its class and its own bits.
struct TWindowPlan {
  const wchar_t* Class = nullptr;
  DWORD Style = 0;
  DWORD ExStyle = 0;
  RECT Bounds{};          // device pixels in the parent's window
  bool WithText = true;   // made with the control's text
  bool OwnClass = false;  // one of the backend's own classes, not subclassed
};

class TNativePeer {
 public:
  TNativePeer(TWin32Backend& backend, TControl& control) : backend_(backend), control_(control) {}
  virtual ~TNativePeer() = default;
  TNativePeer(const TNativePeer&) = delete;
  TNativePeer& operator=(const TNativePeer&) = delete;

  TControl& Control() const { return control_; }
  // The control as the kind of this peer (for the peer's own members only).
  template <class TKind>
  TKind& As() const {
    return static_cast<TKind&>(control_);
  }
  HWND Wnd() const { return wnd_; }
  void SetWnd(HWND wnd) { wnd_ = wnd; }

  // --- making: the main window's class and style, then the side windows beside it
  virtual void Describe(TWindowPlan& plan) = 0;
  virtual void Created(HWND /*parent*/, const RECT& /*bounds*/) {}
  // After the children of the control are made.
  virtual void ChildrenMade() {}
  // Every property once, after the windows are made.
  void ApplyAll();

  // --- one property of the model changed
  virtual void Apply(TProp what);
  // A control without a window of its own, drawn by this one, changed or goes.
  virtual void ChildChanged(TControl& /*child*/, TProp /*what*/) {}
  virtual void ChildGoing(TControl& /*child*/) {}

  // --- messages the peer's windows send their parent
  virtual void Command(UINT /*code*/, UINT /*id*/, HWND /*from*/) {}
  virtual void Notify(const NMHDR& /*header*/, LPARAM /*lp*/) {}
  // Whether commands and notifications reach the peer while the backend updates windows.
  virtual bool HearsUpdates() const { return false; }
  // The background a parent paints the peer's windows on (WM_CTLCOLOR*).
  virtual COLORREF ColourBehind() const;

  // --- messages of the peer's own (subclassed) windows, before the model's key chain:
  // true when taken, with the answer in `result`.
  virtual bool OwnMessage(HWND /*wnd*/, UINT /*msg*/, WPARAM /*wp*/, LPARAM /*lp*/, LRESULT& /*result*/) {
    return false;
  }
  // Whether the model takes printable characters itself (numeric edits).
  virtual bool CharsByModel() const { return false; }
  // The selection as the user left it, told to the model before a key is handled.
  virtual void ReportSelection(HWND /*wnd*/) {}
  // Step 1 of the key chain for a key down in the peer's windows, before the message loop
  // translates it: true when the peer routed it, with `taken` telling whether it was used.
  virtual bool PreTranslateKey(MSG& /*msg*/, bool& /*taken*/) { return false; }
  // The window procedure skeleton of the backend's own classes, or null.
  virtual TOwnWindowPeer* OwnWindow() { return nullptr; }

  // --- going: the windows beside the main one (the backend destroys the main one)
  virtual void DestroySideWindows() {}

  // --- WM_GETOBJECT: the client object of a control with an accessible tree (painted
  // controls, the on-screen keyboard); false for the system's own description.
  bool AnswerGetObject(WPARAM wp, LPARAM lp, LRESULT& result) {
    return accessible_.Answer(control_, wnd_, wp, lp, result);
  }

 protected:
  // Properties the kind applies at creation, between the style and the hint.
  virtual void ApplyInitial() {}
  // What follows a generic change of the main window (shown, enabled, font, parent): the
  // windows beside it, or what the kind redoes.
  virtual void Follow(TProp /*what*/) {}
  void SetText();
  // The font handle of the control at its window's DPI, for WM_SETFONT.
  WPARAM FontParam() const;
  // A window beside the main one shown and enabled with it.
  void SideWindowFollows(HWND part, TProp what) const;
  // The background of a field the user types into: the control's colour over the window colour.
  COLORREF FieldColour() const;
  // Sets or clears style bits of the main window; true when they changed.
  bool SetStyleBits(DWORD mask, DWORD bits);

  TWin32Backend& backend_;
  TControl& control_;
  HWND wnd_ = nullptr;
  TAccessibleHost accessible_;  // its objects lose the control when the peer goes
};

// A peer whose window is of one of the backend's own classes (containers, labels, painted
// controls): the shared window procedure asks it how to paint and what else to do.
class TOwnWindowPeer : public TNativePeer {
 public:
  using TNativePeer::TNativePeer;
  TOwnWindowPeer* OwnWindow() override { return this; }
  void Apply(TProp what) override;

  virtual void EraseBackground(HDC /*dc*/) {}
  virtual void Paint(HDC dc) = 0;
  // Native children send their commands, notifications and colour questions here.
  virtual bool HoldsNativeChildren() const { return false; }
  virtual bool RepaintsOnSetText() const { return false; }
  // Keys go to the model's own handling rather than the default window procedure.
  virtual bool KeysToModel() const { return false; }
  virtual bool FocusOnClick() const { return false; }
  // Messages of the kind besides the shared ones: true when taken.
  virtual bool Message(UINT /*msg*/, WPARAM /*wp*/, LPARAM /*lp*/, LRESULT& /*result*/) { return false; }
};

}  // namespace vantrel
