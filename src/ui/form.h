#pragma once

// TForm: a window of the system. It owns its components (controls, image lists, menus,
// timers) in creation order, lays out its aligned controls, keeps the focus, runs the key
// chain, shows itself modally or not, and receives the system's own messages.
//
// Creation. A derived form builds its controls in its constructor; FinishCreate (called
// by CreateForm once the most derived constructor is done) raises OnCreate and then
// AfterCreate, so OnCreate sees the whole layout, as with the old creation order.
//
// Keys, as on Windows with the platform's forms:
//  1. Dialog keys first: Tab, the arrows, Enter and Esc that the focused control does
//     not want (WantedKeys) go to DialogKey: Tab moves to the next tab stop (Shift+Tab
//     back), the arrows to the next or previous control, Enter clicks the focused button
//     or else the default button, Esc the cancel button. Taken there, the key ends.
//  2. Key down: the form's OnKeyDown when KeyPreview, then the control's; either may
//     change the key or consume it (0). A key still there gets the control's own
//     handling (DefaultKeyDown; natively the control's window procedure).
//  3. The character of the key, made from the key as pressed (as TranslateMessage does,
//     so consuming the key in step 2 does not stop it), goes to the same control: the
//     form's OnKeyPress when KeyPreview, then the control's; either may change it or
//     drop it (0). If the control takes no characters, the form first offers it to its
//     controls as a dialog character (accelerators). A character still there is typed
//     (DefaultChar; natively the window procedure).
//  4. Key up: the form's OnKeyUp when KeyPreview, then the control's.
// The Win32 backend runs step 1 in its message loop before TranslateMessage and steps
// 2 to 4 in the window procedures; the headless backend runs them all in TypeKey.
//
// Messages. Handlers are registered by message number. Send delivers at once (the
// request objects' WM_TRANSFER_LOG and WM_TRANSFER_NOTIFY); Post, callable from any
// thread, queues (the server check's probes), and ProcessPosted delivers the queue on
// the interface thread: the Win32 backend when woken, the tests when they pump.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "common/message_sink.h"
#include "ui/control.h"

namespace vantrel {

enum class TBorderStyle { None, Single, Sizeable, Dialog, ToolWindow, SizeToolWin };
enum class TFormPosition { Designed, ScreenCenter, OwnerFormCenter };
enum class TFormStyle { Normal, StayOnTop };
enum class TCloseAction { None, Hide, Free, Minimize };

struct TMessage {
  unsigned Msg = 0;
  std::intptr_t WParam = 0;
  std::intptr_t LParam = 0;
  std::string Text;  // text carried by Send (a text message's WParam is 1, 0 when empty)
};
using TMessageHandler = std::function<void(const TMessage& message)>;

// The queue behind a form's Post; shared so that a late post after the form has gone
// is dropped safely.
class TPostQueue final : public IMessageSink {
 public:
  void Post(unsigned msg, std::intptr_t wParam, std::intptr_t lParam) override;
  std::vector<TPostedMessage> Drain();
  std::size_t Size() const;
  // Called (on the posting thread, outside the queue's lock) after every post; the
  // Win32 backend posts a window message that makes the interface thread drain.
  void SetWaker(std::function<void()> waker);
  // No more posts are kept or woken for.
  void Close();

 private:
  mutable std::mutex mutex_;
  std::deque<TPostedMessage> queue_;
  std::shared_ptr<const std::function<void()>> waker_;
  bool closed_ = false;
};

class TForm : public TControl {
 public:
  explicit TForm(std::string name);
  ~TForm() override;

  // --- Components
  // A control of type T with this form as owner, inside `parent` (the form itself or
  // one of its controls). Extra arguments go to T's constructor after (form, name).
  template <class T, class... Args>
  T& Make(TControl& parent, std::string name, Args&&... args) {
    static_assert(std::is_base_of_v<TControl, T>);
    auto control = std::make_unique<T>(*this, std::move(name), std::forward<Args>(args)...);
    T& ref = *control;
    Adopt(std::move(control));
    ref.SetParent(&parent);
    return ref;
  }
  // A component that is not a control (image list, menu, menu item, timer).
  template <class T, class... Args>
  T& MakeComponent(std::string name, Args&&... args) {
    static_assert(std::is_base_of_v<TComponent, T>);
    auto component = std::make_unique<T>(*this, std::move(name), std::forward<Args>(args)...);
    T& ref = *component;
    Adopt(std::move(component));
    return ref;
  }
  // Destroys a component (a control with its children), telling the backend first.
  void DestroyComponent(TComponent& component);
  // In creation order.
  std::vector<TComponent*> Components() const;
  // By name, without regard to case; null when there is none.
  TComponent* FindComponent(std::string_view name) const;
  template <class T>
  T* Find(std::string_view name) const {
    return dynamic_cast<T*>(FindComponent(name));
  }

  // --- Creation
  // Raises OnCreate, then AfterCreate; once.
  void FinishCreate();
  bool Created() const { return created_; }
  TNotifyEvent OnCreate;
  // There is no destroy event: a derived form's members are gone before the base could
  // raise one, so derived forms release what they own in their destructors.

  // --- Window
  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle style);
  TFormPosition Position() const { return position_; }
  void SetPosition(TFormPosition position);
  TFormStyle FormStyle() const { return formStyle_; }
  void SetFormStyle(TFormStyle style);
  bool KeyPreview() const { return keyPreview_; }
  void SetKeyPreview(bool on) { keyPreview_ = on; }
  // The client area; the outer size minus the frame of the border style, until the
  // backend reports the real one.
  int ClientWidth() const override { return clientWidth_; }
  int ClientHeight() const override { return clientHeight_; }
  void SetClientSize(int width, int height);
  // Frame of a border style in logical pixels (extra width, extra height) as the model
  // assumes it before the backend reports the real client size.
  static TSize FrameExtent(TBorderStyle style);
  // The native owner window (the host's window handle) for a top form; 0: the
  // application's owner window, or the form shown modally below this one.
  std::uintptr_t OwnerWindow() const { return ownerWindow_; }
  void SetOwnerWindow(std::uintptr_t window) { ownerWindow_ = window; }
  // The native window handle (same as NativeHandle), what request objects and the
  // host verify check are given.
  std::uintptr_t Handle() const { return NativeHandle(); }

  // --- Showing
  // Realises the form if needed, shows it modally and returns when it closes: the
  // modal result (mrCancel when closed by its close button or Close).
  TModalResult ShowModal();
  bool Modal() const { return modal_; }
  TModalResult ModalResult() const { return modalResult_; }
  // A non-zero result ends a modal showing once the current event handler returns.
  void SetModalResult(TModalResult result) { modalResult_ = result; }
  // The form this one is shown modally over, whose end it shares: once that form's own
  // showing is asked to end (a host message or a timer closing it while this one runs),
  // this one's ends too, so that the loop below can end. Null (the default): none. The
  // other form must outlive this one's showing.
  void SetModalParent(TForm* form) { modalParent_ = form; }
  // Modeless showing.
  void ShowForm();
  void HideForm();
  // Modal: ModalResult := mrCancel. Modeless: OnCloseQuery, OnClose (default action
  // Hide), then hides or releases.
  void Close();
  // Hides the form and asks for its destruction: an application-adopted form is freed
  // at the next idle moment (TApplication::FreeReleasedForms), any other is only hidden
  // and ReleaseRequested tells its holder.
  void Release();
  bool ReleaseRequested() const { return releaseRequested_; }
  bool Active() const { return active_; }
  void BringToFront();
  TNotifyEvent OnShow;
  TNotifyEvent OnHide;
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;
  std::function<void(TComponent& sender, TCloseAction& action)> OnClose;
  std::function<void(TComponent& sender, bool& canClose)> OnCloseQuery;

  // --- Modal loop support (for backends)
  // After every event while modal: when ModalResult is set, runs the closing (OnCloseQuery;
  // OnClose with action Hide; action None or a refused query clears ModalResult again).
  // True when the modal loop should end.
  bool CheckModalEnd();

  // --- Operations
  // What the user starts on the form (a click, a key, a choice in a list, a page, a menu
  // item, an edit's button) runs as one operation at a time. A handler that lets pending
  // events in (a message pump, a nested loop) would otherwise start a second one under the
  // first, which may free what the first is using: while one runs, the user's input to
  // the form is dropped. The native entry points and the key chain run their handlers
  // through RunOperation; it runs `action` and returns true, or returns false at once
  // while another operation of the form runs.
  // `source` is the control whose click it is: the one control set by SetOperationPass
  // runs while another operation waits (the cancel button of a request's wait).
  bool RunOperation(const std::function<void()>& action, const TControl* source = nullptr);
  bool OperationRunning() const { return operationRunning_; }
  void SetOperationPass(const TControl* control) { operationPass_ = control; }

  // --- Focus
  TControl* ActiveControl() const { return activeControl_; }
  // Moves the focus (OnExit of the old, OnEnter of the new control); null clears it.
  // A control that cannot take the focus is refused (false).
  bool SetActiveControl(TControl* control);
  // Controls in tab order: depth first, siblings by TabOrder (ties in creation order).
  std::vector<TControl*> TabOrderList() const;
  // The next (or previous) control after `from` in tab order that can take the focus,
  // with a tab stop when checkTabStop; wraps around; null when there is none.
  TControl* FindNextControl(TControl* from, bool forward, bool checkTabStop) const;
  // Moves the focus to FindNextControl's result, if any.
  void SelectNext(TControl* from, bool forward, bool checkTabStop);
  // Focuses the first tab stop when nothing has the focus (before showing).
  void FocusFirst();
  // True while the focus moves because the user clicked (NativeFocusChanged); edits
  // select their whole text on entering only when it is not.
  bool FocusingByUser() const { return focusByUser_; }

  // --- Key chain (see the top of this file). `target` null means the form itself. Each
  // step is an operation (RunOperation): while another runs, the key is swallowed (step 1
  // takes it, steps 2 and 3 consume it). Code inside a key handler that wants a dialog
  // key's effect calls what it does (SelectNext, a button's Click).
  // Step 1: true when the key was taken.
  bool DialogKey(TControl* target, TKeyCode key, TShiftState shift);
  // Step 2: the key that goes on to the control's own handling, 0 when consumed.
  TKeyCode DispatchKeyDown(TControl* target, TKeyCode key, TShiftState shift);
  // Step 3: the character to type, 0 when dropped or taken as a dialog character.
  char32_t DispatchKeyPress(TControl* target, char32_t ch);
  // Step 4.
  void DispatchKeyUp(TControl* target, TKeyCode key, TShiftState shift);
  // With KeyPreview the form's own OnKeyDown, OnKeyPress and OnKeyUp (those of
  // TControl) see every key first.

  // --- Messages
  void SetMessageHandler(unsigned msg, TMessageHandler handler);
  void RemoveMessageHandler(unsigned msg);
  bool HasMessageHandler(unsigned msg) const;
  // Delivers at once; false when no handler is registered.
  bool Send(unsigned msg, std::intptr_t wParam, std::intptr_t lParam, std::string text = {});
  // A text message: WParam 1 (0 for an empty text), LParam the level.
  bool SendText(unsigned msg, std::string_view text, int level);
  // Any thread.
  void Post(unsigned msg, std::intptr_t wParam, std::intptr_t lParam);
  // The form's queue as the sink that posting code (the server check) is given.
  IMessageSink& PostSink() { return *postQueue_; }
  std::shared_ptr<TPostQueue> PostQueue() const { return postQueue_; }
  // Interface thread: delivers what is queued now, in order; returns the number.
  std::size_t ProcessPosted();

  // --- Native entry points
  void NativeActivated(bool active);
  // The window's close button (or Alt+F4).
  void NativeCloseClicked();
  // The real outer and client size after the backend placed the window (logical pixels).
  void NativeResized(int width, int height, int clientWidth, int clientHeight);
  void NativeMoved(int left, int top);
  // The backend realised the form (from Realize).
  void SetRealized(bool on) { realized_ = on; }
  bool IsRealized() const { return realized_; }
  // The control that has the native focus changed (null: none of this form's).
  void NativeFocusChanged(TControl* control);

 protected:
  // After OnCreate (TfrmNoneForm applies its dialog border here).
  virtual void AfterCreate() {}
  void BoundsChanged(bool resized) override;

 private:
  friend class TControl;
  void Adopt(std::unique_ptr<TComponent> component);
  void ControlDestroyed(TControl& control);
  void MoveFocus(TControl* control, bool tellBackend);
  void UpdateClientFromOuter();
  void PlaceOnScreen();
  void DoClose(TCloseAction& action);
  bool CloseQuery();
  // The key chain's steps themselves (see DialogKey ...).
  bool TakeDialogKey(TControl* target, TKeyCode key, TShiftState shift);
  TKeyCode KeyDownChain(TControl* target, TKeyCode key, TShiftState shift);
  char32_t KeyPressChain(TControl* target, char32_t ch);
  void KeyUpChain(TControl* target, TKeyCode key, TShiftState shift);

  std::vector<std::unique_ptr<TComponent>> components_;
  int nextCreationIndex_ = 1;
  bool created_ = false;
  TBorderStyle borderStyle_ = TBorderStyle::Sizeable;
  TFormPosition position_ = TFormPosition::Designed;
  TFormStyle formStyle_ = TFormStyle::Normal;
  bool keyPreview_ = false;
  int clientWidth_ = 0;
  int clientHeight_ = 0;
  TSize frame_ = FrameExtent(TBorderStyle::Sizeable);
  std::uintptr_t ownerWindow_ = 0;
  bool modal_ = false;
  TModalResult modalResult_ = mrNone;
  TForm* modalParent_ = nullptr;
  bool active_ = false;
  bool realized_ = false;
  bool releaseRequested_ = false;
  bool destroying_ = false;
  bool focusByUser_ = false;
  bool placed_ = false;
  bool operationRunning_ = false;
  const TControl* operationPass_ = nullptr;
  TControl* activeControl_ = nullptr;
  std::map<unsigned, TMessageHandler> handlers_;
  std::shared_ptr<TPostQueue> postQueue_;
};

// Constructs a form of type F and finishes its creation (OnCreate).
template <class F, class... Args>
std::unique_ptr<F> CreateForm(Args&&... args) {
  auto form = std::make_unique<F>(std::forward<Args>(args)...);
  form->FinishCreate();
  return form;
}

}  // namespace vantrel
