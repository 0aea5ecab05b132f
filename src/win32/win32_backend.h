#pragma once

// The Win32 backend of the ui model: real windows, one native control per model control
// where one fits (edit, button, check box, radio button, combo box, tab control, date
// picker, up-down, rich edit, IPv4 address), own window classes for forms, panels,
// group boxes, labels and painted controls (drawn through a GDI canvas). Model bounds
// are scaled from 96 DPI to the DPI of the form's monitor. Every window carries the
// window property "VantrelName", a global atom of its model name.
//
// One backend is alive at a time on the interface thread; it registers its window
// classes when made and unregisters them when it goes, so a library that is unloaded
// leaves no class behind.

#include <windows.h>
// (needs the types of windows.h)
#include <commctrl.h>

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "ui/application.h"
#include "ui/backend.h"
#include "ui/form.h"
#include "win32/dpi_scale.h"
#include "win32/gdi_resources.h"
#include "win32/peers/native_peer.h"

namespace vantrel {

class TImageList;

// The property every window of the model carries.
inline constexpr wchar_t VantrelNameProperty[] = L"VantrelName";

class TWin32Backend final : public IBackend, public IServices {
 public:
  TWin32Backend();
  ~TWin32Backend() override;
  TWin32Backend(const TWin32Backend&) = delete;
  TWin32Backend& operator=(const TWin32Backend&) = delete;

  // The backend alive now, or null.
  static TWin32Backend* Current();

  // The native window of a control or form (labels and panels included), or null.
  HWND WindowOf(const TControl& control) const;
  // The model control a window (or an inner part of a native control) belongs to.
  TControl* ControlOf(HWND wnd) const;
  TDpiScale ScaleOf(const TControl& control) const;

  // --- IBackend
  void Realize(TForm& form) override;
  void ControlCreated(TControl& control) override;
  void ControlDestroying(TControl& control) override;
  void FormDestroying(TForm& form) override;
  void Changed(TControl& control, TProp what) override;
  void FocusChanged(TForm& form, TControl* control) override;
  void Invalidate(TControl& control) override;
  TModalResult RunModal(TForm& form) override;
  void BringToFront(TForm& form) override;
  void ProcessMessages() override;
  void ModalWait(TForm& form, TWaitSignal& done, const std::function<void()>& cancel) override;
  TPoint ClientToScreen(const TControl& control, TPoint p) override;
  TSize TextExtent(const TFont& font, std::string_view text) override;
  void SetMouseCapture(TControl* control) override;
  void BeginMoveDrag(TForm& form) override;
  void ShowPopupMenu(TPopupMenu& menu, TPoint screen) override;
  void TimerChanged(TTimer& timer, bool alive) override;
  void Navigate(TWebBrowser& browser, const TNavigation& navigation) override;
  void InjectKey(TControl& control, const TKeyInjection& key, bool posted) override;
  void HandleException(std::string_view where) override;

  // --- IServices
  int ShowMessageDialog(TForm* owner, const std::string& text, const std::string& title,
                        unsigned flags) override;
  std::optional<TSaveDialogResult> SaveDialog(TForm* owner, const TSaveDialogOptions& options) override;
  std::optional<TFont> FontDialog(TForm* owner, const TFont& initial) override;
  std::optional<TColor> ColorDialog(TForm* owner, TColor initial, bool fullOpen) override;
  bool PrintPages(TForm* owner, const std::string& jobTitle, TSize pageSize, int pageCount,
                  const TPaintPage& paintPage) override;
  void SetClipboardText(const std::string& text) override;
  std::string ClipboardText() override;
  void OpenUrl(TForm* owner, const std::string& url) override;
  bool WebBrowserAvailable() override;
  TRect WorkArea() override;
  TRect WorkAreaOf(const TControl& control) override;
  TSize ScreenSize() override;
  TPoint CursorPos() override;
  bool CapsLockOn() override;
  std::optional<TKeyStroke> KeyStrokeOf(char32_t ch) override;
  void DebugOutput(std::string_view text) override;

  // --- For the window procedures (win32_procs.cpp) and the peers
  struct TNative {
    TControl* Control = nullptr;
    HWND Wnd = nullptr;
    TDpiScale Scale;
    std::unique_ptr<TNativePeer> Peer;
  };
  struct TNativeForm {
    TForm* Form = nullptr;
    HWND Wnd = nullptr;
    HWND Tooltip = nullptr;
    TDpiScale Scale;
    TControl* PendingFocus = nullptr;  // focus asked for while the window was hidden
    bool FocusPending = false;
    std::unique_ptr<TNativePeer> Peer;
  };
  // Counts programmatic updates so that the notifications they cause are not reported.
  class TUpdating {
   public:
    explicit TUpdating(TWin32Backend& backend) : backend_(backend) { ++backend_.updating_; }
    ~TUpdating() { --backend_.updating_; }
    TUpdating(const TUpdating&) = delete;
    TUpdating& operator=(const TUpdating&) = delete;

   private:
    TWin32Backend& backend_;
  };
  TNative* NativeOf(const TControl& control);
  TNativeForm* NativeFormOf(const TControl& form);
  // The form whose window this is, or null.
  TForm* FormOf(HWND wnd) const;
  // The peer of a control or form, or null while it has no window.
  TNativePeer* PeerOf(const TControl& control);
  HINSTANCE Instance() const { return instance_; }
  TFontCache& Fonts() { return fonts_; }
  // A solid brush of this colour, kept by the backend.
  HBRUSH BrushOf(COLORREF colour);
  // The colour behind a control: its own, or its parent's when transparent.
  COLORREF BackgroundOf(const TControl& control) const;
  // Programmatic updates of native controls raise notifications the model must not see.
  bool Updating() const { return updating_ > 0; }
  // Step 1 of the key chain, run by the message loops before TranslateMessage: true when
  // the model took the key.
  bool PreTranslate(MSG& msg);
  // Pending high surrogate of a WM_CHAR pair.
  wchar_t& PendingSurrogate() { return pendingSurrogate_; }
  TTimer* TimerOfId(UINT_PTR id) const;
  void ForgetWindow(HWND wnd);
  void DpiChanged(TForm& form, int dpi, const RECT* suggested);
  void ReportFormSize(TForm& form);
  // A child's WM_COMMAND, WM_NOTIFY or WM_CTLCOLOR*, handed to the sender's peer: true when
  // it was one of the backend's, with the answer in `result`.
  bool ChildMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result);
  // Where a control's window goes: the window of its nearest parent that holds windows,
  // and its bounds there in device pixels.
  HWND NativeParentOf(const TControl& control) const;
  RECT DeviceBoundsOf(const TControl& control) const;
  // A window beside a control's main one (a side button, an up-down, a tooltip) that
  // belongs to the control; an inner window of a native control that routes its input too.
  void RegisterSideWindow(TControl& control, HWND part);
  void ForgetSideWindow(HWND part);
  void RegisterInner(TControl& control, HWND inner);
  // Makes a control's windows again, for a look that cannot change in place (its children
  // move along). The old peer lives on until the change that asked for it is done.
  void Recreate(TControl& control);
  void ApplyHint(TControl& control);
  void ApplyPendingFocus(TForm& form);
  HIMAGELIST NativeImages(const TImageList& images, int dpi);

 private:
  void CreateTree(TControl& control);
  void CreateNative(TControl& control);
  HWND OwnerWindowOf(const TForm& form) const;
  TNativePeer& Register(TControl& control, HWND wnd, TDpiScale scale, std::unique_ptr<TNativePeer> peer);
  // Takes a control's windows out of the backend's tables; the peer is handed back.
  std::unique_ptr<TNativePeer> Unregister(TControl& control);
  void DestroyNative(TControl& control);
  void Apply(TControl& control, TProp what);
  void ScanTimers(TForm& form);
  void StartTimer(TTimer& timer);
  void StopTimer(TTimer& timer);
  void RunIdle();

  HINSTANCE instance_;
  std::vector<std::wstring> classes_;
  TFontCache fonts_;
  std::unordered_map<const TControl*, TNative> natives_;
  std::unordered_map<const TControl*, TNativeForm> forms_;
  std::unordered_map<HWND, TControl*> byWindow_;
  std::unordered_map<COLORREF, HBRUSH> brushes_;
  HWND timerWindow_ = nullptr;
  std::unordered_map<const TTimer*, UINT_PTR> timerIds_;
  std::unordered_map<UINT_PTR, TTimer*> timersById_;
  UINT_PTR nextTimerId_ = 1;
  struct TNativeImages {
    HIMAGELIST List = nullptr;
    int Revision = -1;
    int Dpi = 0;
  };
  std::unordered_map<const TImageList*, TNativeImages> imageLists_;
  int updating_ = 0;
  int applying_ = 0;
  std::vector<std::unique_ptr<TNativePeer>> retired_;  // peers replaced while they applied a change
  wchar_t pendingSurrogate_ = 0;
};

// Makes a backend the application's for the life of this object; what was installed
// before comes back (after the forms the application adopted are freed).
class TWin32Installation {
 public:
  explicit TWin32Installation(TWin32Backend& backend);
  ~TWin32Installation();
  TWin32Installation(const TWin32Installation&) = delete;
  TWin32Installation& operator=(const TWin32Installation&) = delete;

 private:
  TApplication::TPlatform previous_;
};

// The names of the window classes and private messages shared with the procedures.
namespace win32_names {
inline constexpr wchar_t FormClass[] = L"VantrelForm";
inline constexpr wchar_t ContainerClass[] = L"VantrelContainer";
inline constexpr wchar_t LabelClass[] = L"VantrelLabel";
inline constexpr wchar_t PaintedClass[] = L"VantrelPainted";
inline constexpr wchar_t WebClass[] = L"VantrelWebView";
inline constexpr wchar_t TimerClass[] = L"VantrelTimers";
// Posted to a form window when its queue has messages.
inline constexpr UINT WmProcessPosted = WM_APP + 0x311;
// Keys injected by the model (on-screen keyboard): wParam the key or character (for
// the key messages, the low word the key and the high word the shift keys held for it),
// lParam the key data; they run through the key chain as typed ones do.
inline constexpr UINT WmInjectKeyDown = WM_APP + 0x312;
inline constexpr UINT WmInjectChar = WM_APP + 0x313;
inline constexpr UINT WmInjectKeyUp = WM_APP + 0x314;
}  // namespace win32_names

// Window procedures (win32_procs.cpp).
LRESULT CALLBACK FormWindowProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp);
// The windows the backend draws (containers, labels, painted controls), through their peers.
LRESULT CALLBACK OwnWindowProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp);
LRESULT CALLBACK WebWindowProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp);
LRESULT CALLBACK TimerWindowProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp);
LRESULT CALLBACK NativeControlSubclassProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id,
                                           DWORD_PTR data);

// The four field edits of an IPv4 address control, left to right.
std::vector<HWND> FieldsOf(HWND address);

std::wstring TextOfWindow(HWND wnd);

// The shift state of the keyboard now; of a mouse message's key state.
TShiftState CurrentShiftState();
TShiftState MouseShift(WPARAM wp, bool dbl = false);

// Names a window for drivers in other processes; Unname releases the atom.
//
// The name travels as a global atom, and atoms match without regard to case: while
// "ChkAuto" lives in any process, adding "chkAuto" would hand back "ChkAuto". So the
// atom's text is the name, a U+001F separator and one '0' or '1' per character telling
// which are capitals; WindowNameOf reads it back with its own case.
std::wstring WindowNameAtomText(const std::wstring& name);
std::wstring WindowNameFromAtomText(const std::wstring& text);
void NameWindow(HWND wnd, const std::string& name);
void UnnameWindow(HWND wnd);
// Names a part window of a composite control (an edit's side button); the name goes
// with the window.
void NamePartWindow(HWND wnd, const std::string& name);
std::wstring WindowNameOf(HWND wnd);

}  // namespace vantrel
