#pragma once

// The headless backend: realises the model without windows, for the tests. A test makes
// one (it installs itself and restores the previous backend when it goes), then drives
// the forms as a user would and reads back what they show:
//  - Focus, Click, PressKey, TypeText, SetText, SelectItem, SelectPage, mouse actions,
//    CloseByUser: user actions, through the same model entry points and key chain the
//    Win32 backend uses;
//  - OnModal: code that runs inside the modal showing of a form of that name; it drives
//    the form and ends it by ModalResult (or Close). A showing without a handler ends at
//    once with mrCancel; a handler that leaves the form open is treated as the close
//    button (mrCancel). ModalShowings lists every modal showing;
//  - message boxes, save, font and colour dialogs and the print dialog answered by
//    scripted responders, and everything asked recorded (printed pages on recording
//    canvases);
//  - Paint gives the calls a painted control made on a recording canvas;
//  - ProcessPosted delivers the forms' posted messages, posted keys and releases;
//  - OnWait: code that runs inside each modal wait for a request's network part (the
//    user acting while the request runs: reading the wait strip, pressing 取消);
//  - QueueInput holds what the user does while a handler runs (the second click of a
//    double click, a key typed ahead): a handler's ProcessMessages delivers it, as the
//    platform's message pump does.
// Errors that escape event handlers are rethrown to the test.

#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/application.h"
#include "ui/backend.h"
#include "ui/canvas.h"

namespace vantrel {

class TEdit;
class TComboBox;
class TMenuItem;
class TPageControl;
class TPaintedControl;

class THeadlessBackend final : public IBackend, public IServices {
 public:
  THeadlessBackend();
  ~THeadlessBackend() override;
  THeadlessBackend(const THeadlessBackend&) = delete;
  THeadlessBackend& operator=(const THeadlessBackend&) = delete;

  // --- User actions
  // Focus by a mouse click into the control; false when it cannot take it.
  bool Focus(TControl& control);
  // A mouse click: the control must be visible and enabled up its parent chain (false
  // and nothing happens otherwise); a control that can take the focus gets it first.
  bool Click(TControl& control);
  bool DoubleClick(TControl& control);
  // A click on the button at the right end of an edit (the account inputs' drop button):
  // as Click, on the edit's button.
  bool ClickEditButton(TEdit& edit);
  // One key on the form's focused control (or the form), through the whole key chain.
  void PressKey(TForm& form, TKeyCode key, TShiftState shift = 0);
  // Each character as typed on the focused control: key down (of the keyboard layout's
  // key that gives it, with Shift where needed), the character, key up. Characters
  // without a key (Chinese text) come as the character alone, as an input method sends
  // them.
  void TypeText(TForm& form, std::string_view text);
  // The text as the user would leave it by pasting over everything (no key events;
  // OnChange as for any edit).
  void SetText(TControl& control, std::string text);
  void SelectItem(TComboBox& combo, int index);
  void Wheel(TComboBox& combo, int delta);
  void SelectPage(TPageControl& pages, int pageIndex);
  void ChooseMenuItem(TMenuItem& item);
  void MouseDown(TControl& control, TMouseButton button, int x, int y, TShiftState shift = 0);
  void MouseMove(TControl& control, int x, int y, TShiftState shift = 0);
  void MouseUp(TControl& control, TMouseButton button, int x, int y, TShiftState shift = 0);
  // The form's close button.
  void CloseByUser(TForm& form);
  void Activate(TForm& form);
  void Deactivate(TForm& form);

  // --- Modal showings
  using TModalHandler = std::function<void(TForm& form)>;
  void OnModal(std::string formName, TModalHandler handler);
  void RemoveModalHandler(const std::string& formName);
  const std::vector<std::string>& ModalShowings() const { return modalShowings_; }
  // The showings that did not end by themselves and were ended as by the close button.
  const std::vector<std::string>& ModalsLeftOpen() const { return modalsLeftOpen_; }

  // --- Modal waits (ModalWait): the handler runs once in every wait while its work runs
  // (the work may end meanwhile); the wait then waits for the work. When the handler
  // leaves the form's showing asked to end (CloseByUser), the wait's cancel runs first.
  using TWaitHandler = std::function<void(TForm& form)>;
  void OnWait(TWaitHandler handler) { waitHandler_ = std::move(handler); }
  std::size_t WaitCount() const { return waits_; }

  // --- Message boxes
  struct TMessageBoxCall {
    std::string Text;
    std::string Title;
    unsigned Flags = 0;
    std::string Owner;  // form name, empty without owner
    int Answer = 0;
  };
  using TMessageBoxResponder = std::function<int(const TMessageBoxCall& call)>;
  // Answers for the next boxes, in order; then the responder; then the first button.
  void QueueAnswer(int answer) { answers_.push_back(answer); }
  void SetMessageBoxResponder(TMessageBoxResponder responder) { responder_ = std::move(responder); }
  const std::vector<TMessageBoxCall>& MessageBoxes() const { return messageBoxes_; }
  void ClearMessageBoxes() { messageBoxes_.clear(); }

  // --- Dialogs: none (the default) cancels
  std::function<std::optional<TSaveDialogResult>(const TSaveDialogOptions&)> SaveDialogResponder;
  std::function<std::optional<TFont>(const TFont&)> FontDialogResponder;
  std::function<std::optional<TColor>(TColor initial, bool fullOpen)> ColorDialogResponder;
  const std::vector<TSaveDialogOptions>& SaveDialogs() const { return saveDialogs_; }

  // --- Printing: the responder answers the print dialog (true prints); none (the
  // default) cancels. Every request is recorded; a printed job has each page painted on
  // its own recording canvas.
  struct TPrintJob {
    std::string Owner;  // form name, empty without owner
    std::string Title;
    TSize PageSize;
    int PageCount = 0;
    bool Printed = false;
    std::vector<TRecordingCanvas> Pages;
  };
  std::function<bool(const TPrintJob& job)> PrintResponder;
  const std::vector<TPrintJob>& PrintJobs() const { return printJobs_; }
  int FontDialogCount() const { return fontDialogs_; }
  int ColorDialogCount() const { return colorDialogs_; }

  // --- System facts (defaults: a 1280 x 1024 screen, work area without a 40 pixel
  // task bar at the bottom, mouse at (100, 100), Caps Lock off)
  void SetScreenSize(TSize size) { screen_ = size; }
  void SetWorkArea(TRect area) { workArea_ = area; }
  void SetWebBrowserAvailable(bool on) { webBrowserAvailable_ = on; }
  void SetCursorPos(TPoint p) { cursor_ = p; }
  void SetCapsLock(bool on) { capsLock_ = on; }
  // The keyboard layout (KeyStrokeOf, and the keys TypeText presses); unset: the US
  // keyboard of KeyStrokeOfChar.
  std::function<std::optional<TKeyStroke>(char32_t ch)> KeyLayout;
  const std::vector<std::string>& OpenedUrls() const { return openedUrls_; }
  const std::vector<std::string>& DebugOutputs() const { return debugOutputs_; }

  // --- What the model reported
  // Runs the control's painting on a fresh recording canvas (its font set).
  TRecordingCanvas Paint(TPaintedControl& control);
  int InvalidateCount(const TControl& control) const;
  struct TChange {
    std::string Control;  // "form.control" ("form" for the form itself)
    TProp What;
  };
  const std::vector<TChange>& Changes() const { return changes_; }
  void ClearChanges() { changes_.clear(); }
  struct TPopupShown {
    std::string Menu;
    TPoint At;
  };
  const std::vector<TPopupShown>& PopupsShown() const { return popups_; }
  // Chooses an item while a menu is shown (during Popup); none by default.
  std::function<TMenuItem*(TPopupMenu& menu)> PopupResponder;
  const std::vector<TNavigation>& Navigations() const { return navigations_; }
  TControl* MouseCapture() const { return capture_; }
  const std::vector<std::string>& MoveDrags() const { return moveDrags_; }
  // Every key injected (InjectKey), posted ones included, in order.
  const std::vector<TKeyInjection>& InjectedKeys() const { return injectedKeys_; }

  // --- Queues
  // User input waiting in the message queue: the next ProcessMessages (a handler's
  // Application().ProcessMessages()) runs each action once, in order, then frees released
  // forms as the platform's pump does when idle. E.g. QueueInput([&] { ui.Click(button); }).
  void QueueInput(std::function<void()> action) { queuedInput_.push_back(std::move(action)); }
  std::size_t QueuedInputCount() const { return queuedInput_.size(); }
  // Delivers every form's posted messages and the posted keys, then frees released
  // forms; repeats while handlers post more (at most 1000 rounds). Returns the number
  // of messages and keys delivered.
  std::size_t ProcessPosted();
  // Raises OnTimer when the timer is enabled; false otherwise.
  bool FireTimer(TTimer& timer);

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
  void SetClipboardText(const std::string& text) override { clipboard_ = text; }
  std::string ClipboardText() override { return clipboard_; }
  void OpenUrl(TForm* owner, const std::string& url) override;
  bool WebBrowserAvailable() override { return webBrowserAvailable_; }
  TRect WorkArea() override { return workArea_; }
  TSize ScreenSize() override { return screen_; }
  TPoint CursorPos() override { return cursor_; }
  bool CapsLockOn() override { return capsLock_; }
  std::optional<TKeyStroke> KeyStrokeOf(char32_t ch) override;
  void DebugOutput(std::string_view text) override { debugOutputs_.emplace_back(text); }

 private:
  struct TPostedKey {
    TForm* Form = nullptr;
    std::string Control;
    TKeyInjection Key;
  };
  void Stroke(TForm& form, TKeyCode key, TShiftState shift, char32_t ch);
  void Inject(TControl& control, const TKeyInjection& key);
  void AssignHandles(TControl& control);
  static std::string PathOf(const TControl& control);

  TApplication::TPlatform previous_;
  std::map<std::string, TModalHandler> modalHandlers_;
  TWaitHandler waitHandler_;
  std::size_t waits_ = 0;
  std::vector<std::string> modalShowings_;
  std::vector<std::string> modalsLeftOpen_;
  std::deque<int> answers_;
  TMessageBoxResponder responder_;
  std::vector<TMessageBoxCall> messageBoxes_;
  std::vector<TSaveDialogOptions> saveDialogs_;
  std::vector<TPrintJob> printJobs_;
  int fontDialogs_ = 0;
  int colorDialogs_ = 0;
  TSize screen_{1280, 1024};
  TRect workArea_{0, 0, 1280, 984};
  bool webBrowserAvailable_ = true;
  TPoint cursor_{100, 100};
  bool capsLock_ = false;
  std::string clipboard_;
  std::vector<std::string> openedUrls_;
  std::vector<std::string> debugOutputs_;
  // By control, with its form: a form that was never realised is not reported when it
  // goes, so its controls may be gone when another form's are cleared.
  struct TInvalidations {
    const TForm* Form = nullptr;
    int Count = 0;
  };
  std::map<const TControl*, TInvalidations> invalidations_;
  std::vector<TChange> changes_;
  std::vector<TPopupShown> popups_;
  std::vector<TNavigation> navigations_;
  std::vector<std::string> moveDrags_;
  TControl* capture_ = nullptr;
  std::deque<TPostedKey> postedKeys_;
  std::deque<std::function<void()>> queuedInput_;
  std::vector<TKeyInjection> injectedKeys_;
  std::uintptr_t nextHandle_ = 0x10000;
};

}  // namespace vantrel
