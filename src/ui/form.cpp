#include "ui/form.h"

#include <algorithm>
#include <stdexcept>

#include "common/text.h"
#include "ui/application.h"
#include "ui/menus.h"
#include "ui/std_controls.h"

namespace vantrel {

// --- TPostQueue ---------------------------------------------------------------------------

void TPostQueue::Post(unsigned msg, std::intptr_t wParam, std::intptr_t lParam) {
  // The waker is copied under the lock but called after it is released, so it may use the queue
  // itself. The shared pointer keeps the function alive if SetWaker or Close drops it meanwhile,
  // so a call already under way can still finish after Close.
  std::shared_ptr<const std::function<void()>> waker;
  {
    std::lock_guard lock(mutex_);
    if (closed_) return;
    queue_.push_back({msg, wParam, lParam});
    waker = waker_;
  }
  if (waker && *waker) (*waker)();
}

// Empties the queue in one step, in posting order; whatever is posted afterwards waits for the
// next call.
std::vector<TPostedMessage> TPostQueue::Drain() {
  std::lock_guard lock(mutex_);
  std::vector<TPostedMessage> out(queue_.begin(), queue_.end());
  queue_.clear();
  return out;
}

std::size_t TPostQueue::Size() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

void TPostQueue::SetWaker(std::function<void()> waker) {
  // Wrapped before locking to keep the lock short. An empty function still gives a non-null
  // pointer, which is why Post tests both.
  auto shared = std::make_shared<const std::function<void()>>(std::move(waker));
  std::lock_guard lock(mutex_);
  waker_ = std::move(shared);
}

// Final: later posts are dropped silently, and messages still waiting are discarded.
void TPostQueue::Close() {
  std::lock_guard lock(mutex_);
  closed_ = true;
  queue_.clear();
  waker_.reset();
}

// --- TForm: life ---------------------------------------------------------------------------

TForm::TForm(std::string name)
    : TControl(*this, std::move(name), TControlKind::Form), postQueue_(std::make_shared<TPostQueue>()) {
  // A form starts hidden and has no parent to take font or colour from.
  visible_ = false;
  parentFont_ = false;
  parentColor_ = false;
  SetBounds(0, 0, 320, 240);
  // Comes last so that the application meets a form with its defaults set. The constructor body of
  // a derived class has not run yet at this point.
  Application().FormCreated(*this);
}

TForm::~TForm() {
  // The queue is shared and may outlive the form, so it is closed first and late posts go nowhere.
  postQueue_->Close();
  if (realized_) {
    try {
      Application().Backend().FormDestroying(*this);
    } catch (...) {
      // A destructor must not throw; the backend's own failure is not the form's.
    }
  }
  // Cleared before the components go, so that code running in their destructors makes no backend
  // calls through this form. The focus is dropped without an exit event.
  realized_ = false;
  destroying_ = true;
  activeControl_ = nullptr;
  // Later components may refer to earlier ones; destroy newest first.
  while (!components_.empty()) components_.pop_back();
  Application().FormDestroyed(*this);
}

void TForm::Adopt(std::unique_ptr<TComponent> component) {
  // Controls get a rising creation index; other components take only their place in the list,
  // whose order also decides lookup and destruction.
  if (auto* control = dynamic_cast<TControl*>(component.get()))
    control->creationIndex_ = nextCreationIndex_++;
  components_.push_back(std::move(component));
}

void TForm::DestroyComponent(TComponent& component) {
  if (&component == this) throw std::logic_error("a form cannot destroy itself as a component");
  auto it = std::find_if(components_.begin(), components_.end(),
                         [&](const std::unique_ptr<TComponent>& c) { return c.get() == &component; });
  if (it == components_.end()) throw std::invalid_argument("not a component of form " + Name());
  // Children go first, from the last one back, and each must be a component of this form or the
  // call throws. Focus is moved away while the control still exists, so its exit event can run,
  // and the backend is told before the control leaves its parent.
  if (auto* control = dynamic_cast<TControl*>(&component)) {
    while (!control->children_.empty()) DestroyComponent(*control->children_.back());
    if (activeControl_ == control) MoveFocus(nullptr, true);
    if (Realized()) Application().Backend().ControlDestroying(*control);
    control->DetachFromParent();
  }
  if (auto* item = dynamic_cast<TMenuItem*>(&component)) {
    if (item->ParentItem() != nullptr) item->ParentItem()->Remove(*item);
    item->ClearItems();
  }
  // Destroying children erased entries from the vector and the exit event may have changed it too,
  // so the earlier iterator can't be used.
  it = std::find_if(components_.begin(), components_.end(),
                    [&](const std::unique_ptr<TComponent>& c) { return c.get() == &component; });
  components_.erase(it);
}

// A snapshot in order of adoption. The form keeps ownership, so a pointer dangles once its
// component is destroyed.
std::vector<TComponent*> TForm::Components() const {
  std::vector<TComponent*> out;
  out.reserve(components_.size());
  for (const auto& c : components_) out.push_back(c.get());
  return out;
}

// Returns the first match in order of adoption, or null.
TComponent* TForm::FindComponent(std::string_view name) const {
  for (const auto& c : components_) {
    if (EqualsNoCase(c->Name(), name)) return c.get();
  }
  return nullptr;
}

void TForm::FinishCreate() {
  if (created_) return;
  // Set before the handler runs, so a nested call does nothing and OnCreate is not repeated even
  // if it throws.
  created_ = true;
  if (OnCreate) OnCreate(*this);
  AfterCreate();
}

// --- Window ---------------------------------------------------------------------------------

void TForm::SetBorderStyle(TBorderStyle style) {
  if (style == borderStyle_) return;
  borderStyle_ = style;
  // Until the window exists the frame is an estimate taken from the style. Afterwards
  // NativeResized supplies the measured one.
  if (!realized_) {
    frame_ = FrameExtent(style);
    UpdateClientFromOuter();
    Realign();
  }
  Changed(TProp::Style);
}

void TForm::SetPosition(TFormPosition position) {
  position_ = position;
  // Lets the next showing place the form again.
  placed_ = false;
}

void TForm::SetFormStyle(TFormStyle style) {
  if (style == formStyle_) return;
  formStyle_ = style;
  Changed(TProp::Style);
}

// Width and height that the frame adds in total, both sides together. A Sizeable form of 320 by
// 240 has a client area of 304 by 201.
TSize TForm::FrameExtent(TBorderStyle style) {
  switch (style) {
    case TBorderStyle::None:
      return {0, 0};
    case TBorderStyle::Single:
    case TBorderStyle::Dialog:
      return {14, 37};
    case TBorderStyle::ToolWindow:
      return {14, 29};
    case TBorderStyle::SizeToolWin:
      return {16, 31};
    case TBorderStyle::Sizeable:
      break;
  }
  return {16, 39};
}

void TForm::SetClientSize(int width, int height) {
  SetBounds(Left(), Top(), width + frame_.Width, height + frame_.Height);
  // SetBounds may leave another client size than the one asked for, for instance with a negative
  // value; then the request is stored, clamped to zero, and the children are realigned.
  if (clientWidth_ != width || clientHeight_ != height) {
    clientWidth_ = std::max(0, width);
    clientHeight_ = std::max(0, height);
    Realign();
  }
}

void TForm::UpdateClientFromOuter() {
  clientWidth_ = std::max(0, Width() - frame_.Width);
  clientHeight_ = std::max(0, Height() - frame_.Height);
}

void TForm::BoundsChanged(bool resized) {
  // Done before the base class reacts, so that it already finds the new client size.
  if (resized) UpdateClientFromOuter();
  TControl::BoundsChanged(resized);
}

void TForm::PlaceOnScreen() {
  // Places the form once per SetPosition, so a form the user has moved stays where it is when
  // shown again.
  if (placed_) return;
  placed_ = true;
  auto& app = Application();
  TRect area{0, 0, 0, 0};
  // Without another modal form to centre on, OwnerFormCenter falls through to the screen like the
  // other positions except Designed, which leaves the bounds alone.
  if (position_ == TFormPosition::OwnerFormCenter && app.TopModalForm() != nullptr &&
      app.TopModalForm() != this) {
    area = app.TopModalForm()->BoundsRect();
  } else if (position_ != TFormPosition::Designed) {
    const TSize screen = app.Services().ScreenSize();
    area = {0, 0, screen.Width, screen.Height};
  } else {
    return;
  }
  // A form of 320 by 240 on a 1920 by 1080 screen lands at 800, 420.
  SetBounds(area.Left + (area.Width() - Width()) / 2, area.Top + (area.Height() - Height()) / 2, Width(),
            Height());
}

// --- Showing --------------------------------------------------------------------------------

TModalResult TForm::ShowModal() {
  if (modal_) throw std::logic_error("form " + Name() + " is already shown modally");
  auto& app = Application();
  PlaceOnScreen();
  if (!realized_) app.Backend().Realize(*this);
  modalResult_ = mrNone;
  modal_ = true;
  app.ModalBegins(*this);
  // Pairs ModalEnds with ModalBegins on each way out, including an exception from OnShow or the
  // modal loop. On the normal way it runs after OnHide, so that handler still sees the form as
  // modal and visible.
  struct TModalScope {
    TForm& Form;
    ~TModalScope() {
      Form.modal_ = false;
      Form.visible_ = false;
      Form.active_ = false;
      Application().ModalEnds(Form);
    }
  } scope{*this};
  visible_ = true;
  // As the platform's forms: OnShow first, then the first tab stop takes the focus
  // unless OnShow placed it.
  if (OnShow) OnShow(*this);
  FocusFirst();
  const TModalResult result = app.Backend().RunModal(*this);
  // The form's own result wins over the backend's, and if neither has one the answer is mrCancel.
  if (modalResult_ == mrNone) modalResult_ = result == mrNone ? mrCancel : result;
  if (OnHide) OnHide(*this);
  return modalResult_;
}

void TForm::ShowForm() {
  auto& app = Application();
  PlaceOnScreen();
  if (!realized_) app.Backend().Realize(*this);
  // Showing the form again withdraws an earlier Release. If it is already visible it is just
  // raised, without a second OnShow.
  releaseRequested_ = false;
  if (visible_) {
    BringToFront();
    return;
  }
  SetVisible(true);
  if (OnShow) OnShow(*this);
  FocusFirst();
}

void TForm::HideForm() {
  // Keeps OnHide from firing for a form that is already hidden.
  if (!visible_) return;
  SetVisible(false);
  active_ = false;
  if (OnHide) OnHide(*this);
}

bool TForm::CloseQuery() {
  // With no handler the form may close.
  bool canClose = true;
  if (OnCloseQuery) OnCloseQuery(*this, canClose);
  return canClose;
}

void TForm::DoClose(TCloseAction& action) {
  if (OnClose) OnClose(*this, action);
}

void TForm::Close() {
  // Only records the wish, replacing any result set before. The close handlers run in
  // CheckModalEnd, so they are not asked twice.
  if (modal_) {
    modalResult_ = mrCancel;
    return;
  }
  if (!CloseQuery()) return;
  TCloseAction action = TCloseAction::Hide;
  DoClose(action);
  switch (action) {
    case TCloseAction::None:
      return;
    case TCloseAction::Hide:
    // Minimize is treated as Hide.
    case TCloseAction::Minimize:
      HideForm();
      return;
    case TCloseAction::Free:
      Release();
      return;
  }
}

// Marks the form and does not delete it, so handlers still running on it can return. A modal form
// keeps a result already chosen; otherwise it gets mrCancel.
void TForm::Release() {
  if (modal_) {
    if (modalResult_ == mrNone) modalResult_ = mrCancel;
  } else {
    HideForm();
  }
  releaseRequested_ = true;
}

void TForm::BringToFront() {
  if (realized_) Application().Backend().BringToFront(*this);
}

bool TForm::CheckModalEnd() {
  if (modalResult_ == mrNone && modalParent_ != nullptr && modalParent_->Modal() &&
      modalParent_->ModalResult() != mrNone)
    modalResult_ = mrCancel;
  if (modalResult_ == mrNone) return false;
  // The closing is an operation too: a handler that pumps while the form closes (one
  // that waits for its threads) lets no click of the form start. While another runs,
  // the showing ends at a later check.
  bool ended = false;
  RunOperation([&] {
    if (!CloseQuery()) {
      modalResult_ = mrNone;
      return;
    }
    TCloseAction action = TCloseAction::Hide;
    DoClose(action);
    if (action == TCloseAction::None) {
      modalResult_ = mrNone;
      return;
    }
    if (action == TCloseAction::Free) releaseRequested_ = true;
    ended = true;
  });
  return ended;
}

// --- Operations -----------------------------------------------------------------------------

bool TForm::RunOperation(const std::function<void()>& action, const TControl* source) {
  if (operationRunning_) {
    if (source == nullptr || source != operationPass_) return false;
    action();  // inside the operation that waits; it goes on once this returns
    return true;
  }
  operationRunning_ = true;
  struct TEnd {
    bool& Running;
    ~TEnd() { Running = false; }
  } end{operationRunning_};
  action();
  return true;
}

// --- Focus ----------------------------------------------------------------------------------

bool TForm::SetActiveControl(TControl* control) {
  if (control == nullptr) {
    MoveFocus(nullptr, true);
    return true;
  }
  // Refuses a control of another form or one that can't take the focus. Asking for the control
  // that already has it succeeds without events.
  if (&control->OwnerForm() != this || !control->CanFocus()) return false;
  if (control != activeControl_) MoveFocus(control, true);
  return true;
}

void TForm::MoveFocus(TControl* control, bool tellBackend) {
  TControl* old = activeControl_;
  if (old == control) return;
  // Updated before the events, so handlers already see the new control. The exit handler may move
  // the focus again, which is why the enter event is checked against activeControl_ once more.
  activeControl_ = control;
  if (tellBackend && realized_ && !destroying_) Application().Backend().FocusChanged(*this, control);
  if (old != nullptr) old->DoExit();
  if (control != nullptr && activeControl_ == control) control->DoEnter();
}

namespace {

void AddTabOrder(const TControl& parent, std::vector<TControl*>& out) {
  std::vector<TControl*> windowed;
  for (TControl* child : parent.Controls()) {
    if (child->IsWindowed()) windowed.push_back(child);
  }
  // Stable, so controls with equal tab order keep their order in the parent. Each control is
  // followed by its own children: A, A's children, then B.
  std::stable_sort(windowed.begin(), windowed.end(),
                   [](const TControl* a, const TControl* b) { return a->TabOrder() < b->TabOrder(); });
  for (TControl* child : windowed) {
    out.push_back(child);
    AddTabOrder(*child, out);
  }
}

}  // namespace

std::vector<TControl*> TForm::TabOrderList() const {
  std::vector<TControl*> out;
  AddTabOrder(*this, out);
  return out;
}

TControl* TForm::FindNextControl(TControl* from, bool forward, bool checkTabStop) const {
  const auto list = TabOrderList();
  const int n = static_cast<int>(list.size());
  if (n == 0) return nullptr;
  const auto found = std::find(list.begin(), list.end(), from);
  // Without a start the search begins at the first (or last) control.
  const int start = found == list.end() ? (forward ? n - 1 : 0) : static_cast<int>(found - list.begin());
  for (int step = 1; step <= n; ++step) {
    // The remainder of a negative number is negative in C++, so n is added: with n = 3, going back
    // from 0 gives -1, then 2. After n steps the circle is complete, and null means that no
    // control other than the start qualifies.
    const int index = ((start + (forward ? step : -step)) % n + n) % n;
    TControl* candidate = list[index];
    if (candidate == from) continue;
    if (checkTabStop && !candidate->TabStop()) continue;
    if (candidate->CanFocus()) return candidate;
  }
  return nullptr;
}

void TForm::SelectNext(TControl* from, bool forward, bool checkTabStop) {
  if (TControl* next = FindNextControl(from, forward, checkTabStop)) SetActiveControl(next);
}

void TForm::FocusFirst() {
  // Leaves alone a focus that OnShow has already placed.
  if (activeControl_ != nullptr) return;
  if (TControl* first = FindNextControl(nullptr, true, true)) MoveFocus(first, true);
}

void TForm::NativeFocusChanged(TControl* control) {
  Application().Guard("NativeFocusChanged " + Name(), [&] {
    if (control == activeControl_) return;
    if (control != nullptr && &control->OwnerForm() != this) return;
    // True only while the exit and enter events of a native change run, and reset on an exception
    // too. The backend is not told, since the change came from there.
    focusByUser_ = true;
    try {
      MoveFocus(control, false);
    } catch (...) {
      focusByUser_ = false;
      throw;
    }
    focusByUser_ = false;
  });
}

// --- Keys -----------------------------------------------------------------------------------

bool TForm::DialogKey(TControl* target, TKeyCode key, TShiftState shift) {
  bool taken = true;  // swallowed while another operation runs
  RunOperation([&] { taken = TakeDialogKey(target, key, shift); });
  return taken;
}

TKeyCode TForm::DispatchKeyDown(TControl* target, TKeyCode key, TShiftState shift) {
  TKeyCode rest = 0;
  RunOperation([&] { rest = KeyDownChain(target, key, shift); });
  return rest;
}

char32_t TForm::DispatchKeyPress(TControl* target, char32_t ch) {
  char32_t typed = 0;
  RunOperation([&] { typed = KeyPressChain(target, ch); });
  return typed;
}

void TForm::DispatchKeyUp(TControl* target, TKeyCode key, TShiftState shift) {
  RunOperation([&] { KeyUpChain(target, key, shift); });
}

bool TForm::TakeDialogKey(TControl* target, TKeyCode key, TShiftState shift) {
  TControl* control = target != nullptr ? target : this;
  const TWantedKeys wanted = target != nullptr ? control->WantedKeys() : 0;
  if (shift & ssAlt) return false;
  switch (key) {
    case vk::Tab:
      if ((wanted & wkTab) || (shift & ssCtrl)) return false;
      SelectNext(activeControl_, (shift & ssShift) == 0, true);
      return true;
    case vk::Left:
    case vk::Right:
    case vk::Up:
    case vk::Down:
      if ((wanted & wkArrows) || activeControl_ == nullptr) return false;
      SelectNext(activeControl_, key == vk::Right || key == vk::Down, true);
      return true;
    case vk::Return: {
      if ((wanted & wkReturn) || shift != 0) return false;
      TButton* button = nullptr;
      if (activeControl_ != nullptr && activeControl_->Kind() == TControlKind::Button) {
        button = static_cast<TButton*>(activeControl_);
      } else {
        for (const auto& c : components_) {
          auto* candidate = dynamic_cast<TButton*>(c.get());
          if (candidate != nullptr && candidate->Default() && candidate->CanFocus()) {
            button = candidate;
            break;
          }
        }
      }
      if (button == nullptr) return false;
      button->Click();
      return true;
    }
    case vk::Escape: {
      if ((wanted & wkEscape) || shift != 0) return false;
      for (const auto& c : components_) {
        auto* candidate = dynamic_cast<TButton*>(c.get());
        if (candidate != nullptr && candidate->Cancel() && candidate->CanFocus()) {
          candidate->Click();
          return true;
        }
      }
      return false;
    }
    default:
      return false;
  }
}

TKeyCode TForm::KeyDownChain(TControl* target, TKeyCode key, TShiftState shift) {
  if (keyPreview_ || target == nullptr || target == this) {
    TControl::KeyDown(key, shift);
    if (key == 0 || target == nullptr || target == this) return key;
  }
  target->KeyDown(key, shift);
  return key;
}

char32_t TForm::KeyPressChain(TControl* target, char32_t ch) {
  if (target != nullptr && target != this && (target->WantedKeys() & wkChars) == 0) {
    for (const auto& c : components_) {
      auto* control = dynamic_cast<TControl*>(c.get());
      if (control != nullptr && control != this && control->VisibleChain() && control->EnabledChain() &&
          control->DialogChar(ch)) {
        return 0;
      }
    }
  }
  if (keyPreview_ || target == nullptr || target == this) {
    TControl::KeyPress(ch);
    if (ch == 0 || target == nullptr || target == this) return ch;
  }
  target->KeyPress(ch);
  return ch;
}

void TForm::KeyUpChain(TControl* target, TKeyCode key, TShiftState shift) {
  if (keyPreview_ || target == nullptr || target == this) {
    TControl::KeyUp(key, shift);
    if (key == 0 || target == nullptr || target == this) return;
  }
  target->KeyUp(key, shift);
}

// --- Messages -------------------------------------------------------------------------------

void TForm::SetMessageHandler(unsigned msg, TMessageHandler handler) { handlers_[msg] = std::move(handler); }

void TForm::RemoveMessageHandler(unsigned msg) { handlers_.erase(msg); }

bool TForm::HasMessageHandler(unsigned msg) const { return handlers_.count(msg) != 0; }

bool TForm::Send(unsigned msg, std::intptr_t wParam, std::intptr_t lParam, std::string text) {
  const auto it = handlers_.find(msg);
  // An empty handler counts as none, and false tells the caller that nothing ran.
  if (it == handlers_.end() || !it->second) return false;
  // A copy: the handler may replace itself.
  const TMessageHandler handler = it->second;
  handler(TMessage{msg, wParam, lParam, std::move(text)});
  return true;
}

bool TForm::SendText(unsigned msg, std::string_view text, int level) {
  // The handler can tell empty text by wParam 0 and finds the level in lParam.
  return Send(msg, text.empty() ? 0 : 1, level, std::string(text));
}

void TForm::Post(unsigned msg, std::intptr_t wParam, std::intptr_t lParam) {
  postQueue_->Post(msg, wParam, lParam);
}

std::size_t TForm::ProcessPosted() {
  // Taken out before any handler runs, so messages posted by handlers wait for the next call and
  // this loop ends. The count includes messages without a handler.
  const auto messages = postQueue_->Drain();
  for (const auto& m : messages) Send(m.Msg, m.WParam, m.LParam);
  return messages.size();
}

// --- Native entry points --------------------------------------------------------------------

void TForm::NativeActivated(bool active) {
  Application().Guard("NativeActivated " + Name(), [&] {
    // Repeated reports of the same state raise no event.
    if (active == active_) return;
    active_ = active;
    if (active) {
      if (OnActivate) OnActivate(*this);
    } else if (OnDeactivate) {
      OnDeactivate(*this);
    }
  });
}

void TForm::NativeCloseClicked() {
  Application().Guard("NativeCloseClicked " + Name(), [&] { Close(); });
}

void TForm::NativeResized(int width, int height, int clientWidth, int clientHeight) {
  Application().Guard("NativeResized " + Name(), [&] {
    // Compared before the fields are overwritten, or a change could no longer be seen.
    const bool resized =
        width != width_ || height != height_ || clientWidth != clientWidth_ || clientHeight != clientHeight_;
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    clientWidth_ = std::max(0, clientWidth);
    clientHeight_ = std::max(0, clientHeight);
    // The measured frame replaces the estimate: 336 by 279 outside and 320 by 240 inside gives 16
    // by 39. It is updated even when the sizes are unchanged.
    frame_ = {width_ - clientWidth_, height_ - clientHeight_};
    if (!resized) return;
    Realign();
    if (OnResize) OnResize(*this);
  });
}

void TForm::NativeMoved(int left, int top) {
  // Stored directly, not through SetBounds, because the window has already moved.
  left_ = left;
  top_ = top;
}

}  // namespace vantrel
