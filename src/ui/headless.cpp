#include "ui/headless.h"

#include <algorithm>
#include <exception>

#include "common/utf8.h"
#include "ui/form.h"
#include "ui/menus.h"
#include "ui/page_control.h"
#include "ui/painted_control.h"
#include "ui/std_controls.h"
#include "ui/timer.h"
#include "ui/web_browser.h"

namespace vantrel {

// One object serves as both backend and services. What Install hands back is kept for the
// destructor, so nested backends have to go in reverse order of creation.
THeadlessBackend::THeadlessBackend() { previous_ = Application().Install({this, this}); }

THeadlessBackend::~THeadlessBackend() {
  // Forms the application adopted while this backend ran must not outlive it.
  Application().FreeAdoptedForms();
  // Last, so that this backend is still the installed one while those forms are destroyed.
  Application().Install(previous_);
}

// --- User actions ------------------------------------------------------------------------------

namespace {

// A mouse click into a control: an edit gets its caret at the end of its text, then
// the focus.
void ClickFocus(TControl& control) {
  if (!control.CanFocus()) return;
  if (control.Kind() == TControlKind::Edit) {
    auto& edit = static_cast<TEdit&>(control);
    // For a text of length 5 this is (5, 0): caret behind the last character, nothing selected. It
    // precedes the focus change, so code run by that change finds the caret already moved.
    edit.NativeSelectionChanged(edit.TextLength(), 0);
  }
  control.NativeFocused();
}

}  // namespace

bool THeadlessBackend::Focus(TControl& control) {
  if (!control.CanFocus()) return false;
  ClickFocus(control);
  // Asked again afterwards, because handlers run by the focus change may have moved the focus on.
  return control.Focused();
}

bool THeadlessBackend::Click(TControl& control) {
  if (!control.VisibleChain() || !control.EnabledChain()) return false;
  ClickFocus(control);
  // A control that cannot take the focus is still clicked; the focus then stays where it was.
  control.NativeClick();
  return true;
}

bool THeadlessBackend::ClickEditButton(TEdit& edit) {
  if (!edit.VisibleChain() || !edit.EnabledChain()) return false;
  // Unlike Click, this does not call ClickFocus first.
  edit.NativeButtonClick();
  return true;
}

bool THeadlessBackend::DoubleClick(TControl& control) {
  if (!control.VisibleChain() || !control.EnabledChain()) return false;
  ClickFocus(control);
  control.NativeDblClick();
  return true;
}

namespace {

// Looks the address up among the form's components without reading through it, so it can be asked
// about a control that a handler has just destroyed. Null stands for the form itself; the form
// must still exist.
bool IsAlive(TForm& form, const TControl* control) {
  if (control == nullptr || control == &form) return true;
  const auto components = form.Components();
  return std::find(components.begin(), components.end(), control) != components.end();
}

}  // namespace

// The focused control is read once: key down, character and key up all go to it even if a handler
// moves the focus in between. A zero key leaves out key down and key up, a zero character leaves
// out the typing step.
void THeadlessBackend::Stroke(TForm& form, TKeyCode key, TShiftState shift, char32_t ch) {
  TControl* target = form.ActiveControl();
  TControl* receiver = target != nullptr ? target : &form;
  if (key != 0) {
    if (form.DialogKey(target, key, shift)) {
      // The release goes to whatever has the focus now: when Tab moves from one edit to the next,
      // the second one gets the key up. No character follows a key taken here.
      form.DispatchKeyUp(form.ActiveControl(), key, shift);
      return;
    }
    const TKeyCode rest = form.DispatchKeyDown(target, key, shift);
    // The handlers may have replaced the key, so the control handles the rest, not the key
    // pressed; it is skipped if they destroyed the control.
    if (rest != 0 && IsAlive(form, target)) receiver->DefaultKeyDown(rest, shift);
  }
  // The character was made from the key as pressed and goes to the control that had
  // the focus then.
  if (ch != 0 && IsAlive(form, target)) {
    const char32_t typed = form.DispatchKeyPress(target, ch);
    if (typed != 0 && IsAlive(form, target)) receiver->DefaultChar(typed);
  }
  if (key != 0 && IsAlive(form, target)) form.DispatchKeyUp(target, key, shift);
}

void THeadlessBackend::PressKey(TForm& form, TKeyCode key, TShiftState shift) {
  char32_t ch = CharOfControlKey(key);
  if (key >= vk::KeyA && key <= vk::KeyA + 25 && (shift & (ssCtrl | ssAlt)) == 0) {
    // KeyA + 2 gives 'c', or 'C' with Shift. The Caps Lock setting is not consulted.
    ch = static_cast<char32_t>((shift & ssShift) ? 'A' + (key - vk::KeyA) : 'a' + (key - vk::KeyA));
  } else if (key >= vk::Key0 && key <= vk::Key0 + 9 && shift == 0) {
    // Only without modifiers, so Shift with a digit key does not type the digit.
    ch = static_cast<char32_t>('0' + (key - vk::Key0));
  }
  // Also drops a character that CharOfControlKey gave: with Ctrl or Alt only the key events
  // remain.
  if (shift & (ssCtrl | ssAlt)) ch = 0;
  Stroke(form, key, shift, ch);
}

void THeadlessBackend::TypeText(TForm& form, std::string_view text) {
  for (char32_t ch : utf8::Decode(text)) {
    const TKeyStroke stroke = KeyStrokeOf(ch).value_or(TKeyStroke{});
    // Stroke reads the focused control anew for each character, so when a handler moves the focus
    // after the third, the fourth goes to the new control.
    Stroke(form, stroke.Key, stroke.Shift, ch);
  }
}

void THeadlessBackend::SetText(TControl& control, std::string text) {
  control.NativeTextChanged(std::move(text));
}

void THeadlessBackend::SelectItem(TComboBox& combo, int index) { combo.NativeItemSelected(index); }

void THeadlessBackend::Wheel(TComboBox& combo, int delta) { combo.NativeWheel(delta); }

void THeadlessBackend::SelectPage(TPageControl& pages, int pageIndex) { pages.NativePageSelected(pageIndex); }

void THeadlessBackend::ChooseMenuItem(TMenuItem& item) { item.NativeClick(); }

// The mouse methods pass the event on without the visible and enabled tests of Click and without
// moving the focus.
void THeadlessBackend::MouseDown(TControl& control, TMouseButton button, int x, int y, TShiftState shift) {
  control.NativeMouseDown(button, shift, x, y);
}

void THeadlessBackend::MouseMove(TControl& control, int x, int y, TShiftState shift) {
  control.NativeMouseMove(shift, x, y);
}

void THeadlessBackend::MouseUp(TControl& control, TMouseButton button, int x, int y, TShiftState shift) {
  control.NativeMouseUp(button, shift, x, y);
}

void THeadlessBackend::CloseByUser(TForm& form) { form.NativeCloseClicked(); }

void THeadlessBackend::Activate(TForm& form) { form.NativeActivated(true); }

void THeadlessBackend::Deactivate(TForm& form) { form.NativeActivated(false); }

// --- Modal showings ------------------------------------------------------------------------------

void THeadlessBackend::OnModal(std::string formName, TModalHandler handler) {
  // A second handler for the same name replaces the first.
  modalHandlers_[std::move(formName)] = std::move(handler);
}

void THeadlessBackend::RemoveModalHandler(const std::string& formName) { modalHandlers_.erase(formName); }

TModalResult THeadlessBackend::RunModal(TForm& form) {
  // Recorded before the handler runs, so a showing nested inside it is listed after this one.
  modalShowings_.push_back(form.Name());
  form.NativeActivated(true);
  const auto it = modalHandlers_.find(form.Name());
  if (it != modalHandlers_.end() && it->second) {
    // A copy: the handler may register others.
    const TModalHandler handler = it->second;
    handler(form);
  }
  if (!form.CheckModalEnd()) {
    // Left open: as if the user pressed the close button.
    modalsLeftOpen_.push_back(form.Name());
    form.NativeCloseClicked();
    // Ends the showing even when the form refuses to close: if OnCloseQuery says no, CheckModalEnd
    // clears the result and returns false, and mrCancel is set here without asking again. The
    // caller thus gets a non-zero result.
    if (!form.CheckModalEnd()) form.SetModalResult(mrCancel);
  }
  form.NativeActivated(false);
  return form.ModalResult();
}

void THeadlessBackend::ModalWait(TForm& form, TWaitSignal& done, const std::function<void()>& cancel) {
  ++waits_;
  if (waitHandler_) {
    const TWaitHandler handler = waitHandler_;  // a copy: the handler may replace it
    handler(form);
  }
  const bool ending = form.ModalResult() != mrNone;
  if (ending && cancel) cancel();
  done.Wait();
}

// --- Services ------------------------------------------------------------------------------------

int THeadlessBackend::ShowMessageDialog(TForm* owner, const std::string& text, const std::string& title,
                                        unsigned flags) {
  TMessageBoxCall call{text, title, flags, owner != nullptr ? owner->Name() : std::string(), 0};
  if (!answers_.empty()) {
    call.Answer = answers_.front();
    answers_.pop_front();
  } else if (responder_) {
    // The responder sees Answer still 0. The box is recorded only after it returns, so boxes it
    // raises itself come earlier in the list.
    call.Answer = responder_(call);
  } else {
    call.Answer = MessageBoxButtons(flags).front();
  }
  messageBoxes_.push_back(call);
  return call.Answer;
}

std::optional<TSaveDialogResult> THeadlessBackend::SaveDialog(TForm* /*owner*/,
                                                              const TSaveDialogOptions& options) {
  // Recorded before the responder is asked, so a cancelled dialog is listed too.
  saveDialogs_.push_back(options);
  return SaveDialogResponder ? SaveDialogResponder(options) : std::nullopt;
}

bool THeadlessBackend::PrintPages(TForm* owner, const std::string& jobTitle, TSize pageSize, int pageCount,
                                  const TPaintPage& paintPage) {
  TPrintJob job;
  job.Owner = owner ? owner->Name() : std::string();
  job.Title = jobTitle;
  job.PageSize = pageSize;
  job.PageCount = pageCount;
  // With no pages the responder is not asked. When it is, it sees the job with Printed false and
  // Pages empty.
  job.Printed = pageCount > 0 && PrintResponder && PrintResponder(job);
  if (job.Printed) {
    for (int i = 0; i < pageCount; ++i) {
      // The reference holds only until the next emplace_back, which may move the pages already
      // painted.
      TRecordingCanvas& canvas = job.Pages.emplace_back();
      paintPage(i, canvas);
    }
  }
  // Read before the job is moved into the list.
  const bool printed = job.Printed;
  printJobs_.push_back(std::move(job));
  return printed;
}

std::optional<TFont> THeadlessBackend::FontDialog(TForm* /*owner*/, const TFont& initial) {
  // Counted even when no responder is set and the dialog counts as cancelled.
  ++fontDialogs_;
  return FontDialogResponder ? FontDialogResponder(initial) : std::nullopt;
}

std::optional<TColor> THeadlessBackend::ColorDialog(TForm* /*owner*/, TColor initial, bool fullOpen) {
  ++colorDialogs_;
  return ColorDialogResponder ? ColorDialogResponder(initial, fullOpen) : std::nullopt;
}

void THeadlessBackend::OpenUrl(TForm* /*owner*/, const std::string& url) { openedUrls_.push_back(url); }

// --- Painting and records --------------------------------------------------------------------------

TRecordingCanvas THeadlessBackend::Paint(TPaintedControl& control) {
  TRecordingCanvas canvas;
  control.NativePaint(canvas);
  return canvas;
}

int THeadlessBackend::InvalidateCount(const TControl& control) const {
  // A find rather than an index, so asking about a control never adds an entry.
  const auto it = invalidations_.find(&control);
  return it == invalidations_.end() ? 0 : it->second.Count;
}

std::string THeadlessBackend::PathOf(const TControl& control) {
  if (control.Kind() == TControlKind::Form) return control.Name();
  // Edit1 on the form Login gives "Login.Edit1" however deeply it is nested, as the containers
  // between are left out.
  return control.OwnerForm().Name() + "." + control.Name();
}

// --- Queues -----------------------------------------------------------------------------------------

std::size_t THeadlessBackend::ProcessPosted() {
  std::size_t delivered = 0;
  // Each round delivers messages, then keys, then frees forms. Two messages of which one posts a
  // third give rounds of 2, 1 and 0: the empty round ends the loop and 3 is returned.
  for (int round = 0; round < 1000; ++round) {
    std::size_t now = 0;
    // A copy: handlers may create or destroy forms.
    const std::vector<TForm*> forms = Application().Forms();
    for (TForm* form : forms) {
      const auto& alive = Application().Forms();
      // An earlier handler may have destroyed this form; its address is compared with the current
      // list before it is used.
      if (std::find(alive.begin(), alive.end(), form) == alive.end()) continue;
      now += form->ProcessPosted();
    }
    while (!postedKeys_.empty()) {
      TPostedKey key = std::move(postedKeys_.front());
      // Removed before delivery, so a handler that posts keys or calls ProcessPosted again does
      // not meet this key a second time. Keys it adds are taken in this same round.
      postedKeys_.pop_front();
      const auto& alive = Application().Forms();
      if (std::find(alive.begin(), alive.end(), key.Form) == alive.end()) continue;
      // The name is looked up only now, so a control destroyed since the posting gives null and
      // its key is dropped.
      TControl* control = key.Control.empty() ? key.Form : key.Form->Find<TControl>(key.Control);
      if (control != nullptr) Inject(*control, key.Key);
      ++now;
    }
    // After the deliveries, so a form released in this round still receives what was queued for
    // it.
    Application().FreeReleasedForms();
    delivered += now;
    if (now == 0) break;
  }
  return delivered;
}

bool THeadlessBackend::FireTimer(TTimer& timer) {
  if (!timer.Enabled() || timer.Interval() <= 0) return false;
  timer.NativeTimer();
  return true;
}

// --- IBackend ---------------------------------------------------------------------------------------

void THeadlessBackend::AssignHandles(TControl& control) {
  // Existing handles are kept, so a repeated call numbers only the new controls: the first gets
  // 0x10000, the next 0x10001.
  if (control.IsWindowed() && control.NativeHandle() == 0) control.SetNativeHandle(nextHandle_++);
  // Goes below controls without a window too, as their children may be windowed.
  for (TControl* child : control.Controls()) AssignHandles(*child);
}

void THeadlessBackend::Realize(TForm& form) {
  AssignHandles(form);
  form.SetRealized(true);
}

void THeadlessBackend::ControlCreated(TControl& control) { AssignHandles(control); }

void THeadlessBackend::ControlDestroying(TControl& control) {
  // The map is keyed by address: an entry left behind would lend its count to a later control
  // created at the same place.
  invalidations_.erase(&control);
  if (capture_ == &control) capture_ = nullptr;
}

void THeadlessBackend::FormDestroying(TForm& form) {
  for (auto it = invalidations_.begin(); it != invalidations_.end();) {
    // The loop head does not advance, because erase already returns the following entry.
    it = it->second.Form == &form ? invalidations_.erase(it) : std::next(it);
  }
  // This reads through capture_, so the captured control must still exist here or have been
  // cleared by ControlDestroying.
  if (capture_ != nullptr && &capture_->OwnerForm() == &form) capture_ = nullptr;
}

// Kept as text, so the record stays readable after the control has gone.
void THeadlessBackend::Changed(TControl& control, TProp what) { changes_.push_back({PathOf(control), what}); }

void THeadlessBackend::FocusChanged(TForm& /*form*/, TControl* /*control*/) {}

void THeadlessBackend::Invalidate(TControl& control) {
  auto& entry = invalidations_[&control];
  entry.Form = &control.OwnerForm();
  ++entry.Count;
}

void THeadlessBackend::BringToFront(TForm& /*form*/) {}

void THeadlessBackend::ProcessMessages() {
  // Taken out one at a time: an action's own handler may pump again.
  while (!queuedInput_.empty()) {
    const std::function<void()> action = std::move(queuedInput_.front());
    queuedInput_.pop_front();
    action();
  }
  Application().FreeReleasedForms();
}

TPoint THeadlessBackend::ClientToScreen(const TControl& control, TPoint p) {
  for (const TControl* c = &control; c != nullptr; c = c->Parent()) {
    if (c->Kind() == TControlKind::Form) {
      const auto& form = static_cast<const TForm&>(*c);
      // The client area starts inside the frame: half the frame width at the left,
      // the rest of the frame height (caption and border) at the top.
      const int side = (form.Width() - form.ClientWidth()) / 2;
      // A 416 x 438 form with a 400 x 400 client area has side 8 and top 30. At (100, 50), the
      // origin of a child at (10, 20) becomes (118, 100).
      const int top = form.Height() - form.ClientHeight() - side;
      return {p.X + form.Left() + side, p.Y + form.Top() + top};
    }
    p.X += c->Left();
    p.Y += c->Top();
  }
  // Reached only when no form is in the parent chain; the result is then relative to the topmost
  // control's container.
  return p;
}

TSize THeadlessBackend::TextExtent(const TFont& font, std::string_view text) {
  return FixedTextExtent(font, text);
}

void THeadlessBackend::SetMouseCapture(TControl* control) { capture_ = control; }

void THeadlessBackend::BeginMoveDrag(TForm& form) { moveDrags_.push_back(form.Name()); }

void THeadlessBackend::ShowPopupMenu(TPopupMenu& menu, TPoint screen) {
  popups_.push_back({menu.Name(), screen});
  if (PopupResponder) {
    // The item is clicked before this call returns; null from the responder closes the menu
    // without a choice.
    if (TMenuItem* item = PopupResponder(menu)) item->NativeClick();
  }
}

// No clock runs here: timers are raised through FireTimer.
void THeadlessBackend::TimerChanged(TTimer& /*timer*/, bool /*alive*/) {}

void THeadlessBackend::Navigate(TWebBrowser& /*browser*/, const TNavigation& navigation) {
  navigations_.push_back(navigation);
}

void THeadlessBackend::Inject(TControl& control, const TKeyInjection& key) {
  TForm& form = control.OwnerForm();
  // The key chain expects null for the form itself.
  TControl* target = &control == &form ? nullptr : &control;
  TControl& receiver = control;
  switch (key.Kind) {
    case TKeyInjection::TKind::KeyDown: {
      const auto code = static_cast<TKeyCode>(key.Code);
      // Each injected event stands alone: unlike in Stroke, no character or key up follows a key
      // down.
      if (form.DialogKey(target, code, key.Shift)) return;
      const TKeyCode rest = form.DispatchKeyDown(target, code, key.Shift);
      if (rest != 0 && IsAlive(form, target)) receiver.DefaultKeyDown(rest, key.Shift);
      return;
    }
    case TKeyInjection::TKind::Char: {
      const char32_t typed = form.DispatchKeyPress(target, static_cast<char32_t>(key.Code));
      if (typed != 0 && IsAlive(form, target)) receiver.DefaultChar(typed);
      return;
    }
    case TKeyInjection::TKind::KeyUp:
      form.DispatchKeyUp(target, static_cast<TKeyCode>(key.Code), key.Shift);
      return;
  }
}

void THeadlessBackend::InjectKey(TControl& control, const TKeyInjection& key, bool posted) {
  // Recorded when requested, so a posted key that is later dropped is listed as well.
  injectedKeys_.push_back(key);
  if (posted) {
    TForm& form = control.OwnerForm();
    postedKeys_.push_back({&form, &control == &form ? std::string() : control.Name(), key});
    return;
  }
  Inject(control, key);
}

// Rethrows the exception being handled, so it must be called from inside a catch block; elsewhere
// the program would terminate.
void THeadlessBackend::HandleException(std::string_view /*where*/) { throw; }

std::optional<TKeyStroke> THeadlessBackend::KeyStrokeOf(char32_t ch) {
  // A layout that is set replaces the built-in table entirely; its empty answer is final.
  if (KeyLayout) return KeyLayout(ch);
  const TKeyStroke stroke = KeyStrokeOfChar(ch);
  if (stroke.Key == 0) return std::nullopt;
  return stroke;
}

}  // namespace vantrel
