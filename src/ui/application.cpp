#include "ui/application.h"

#include <algorithm>
#include <exception>
#include <string>

#include "common/local_log.h"
#include "ui/form.h"

namespace vantrel {

namespace {

// Used while no platform is installed: realises nothing and answers every question
// with its first choice. Errors escaping handlers go to the local log.
class TSilentBackend final : public IBackend {
 public:
  void Realize(TForm& form) override { form.SetRealized(false); }
  void ControlCreated(TControl&) override {}
  void ControlDestroying(TControl&) override {}
  void FormDestroying(TForm&) override {}
  void Changed(TControl&, TProp) override {}
  void FocusChanged(TForm&, TControl*) override {}
  void Invalidate(TControl&) override {}
  TModalResult RunModal(TForm& form) override {
    // The result is stored in the form as well as returned, so code that reads either one sees a
    // cancelled showing.
    form.SetModalResult(mrCancel);
    return mrCancel;
  }
  void BringToFront(TForm&) override {}
  void ProcessMessages() override {}
  TPoint ClientToScreen(const TControl&, TPoint p) override { return p; }
  TSize TextExtent(const TFont& font, std::string_view text) override { return FixedTextExtent(font, text); }
  void SetMouseCapture(TControl*) override {}
  void BeginMoveDrag(TForm&) override {}
  void ShowPopupMenu(TPopupMenu&, TPoint) override {}
  void TimerChanged(TTimer&, bool) override {}
  void Navigate(TWebBrowser&, const TNavigation&) override {}
  void InjectKey(TControl&, const TKeyInjection&, bool) override {}
  void HandleException(std::string_view where) override {
    std::string what = "unknown error";
    try {
      // Rethrows the exception being handled to learn its type, so this may only be called from
      // within a catch block, as Guard does; with no active exception, a bare throw ends the
      // process. Anything not derived from std::exception keeps the text "unknown error".
      throw;
    } catch (const std::exception& e) {
      what = e.what();
    } catch (...) {
    }
    WriteLog("ui -> " + std::string(where) + " -> " + what);
  }
};

class TSilentServices final : public IServices {
 public:
  int ShowMessageDialog(TForm*, const std::string&, const std::string&, unsigned flags) override {
    return MessageBoxButtons(flags).front();
  }
  std::optional<TSaveDialogResult> SaveDialog(TForm*, const TSaveDialogOptions&) override {
    return std::nullopt;
  }
  std::optional<TFont> FontDialog(TForm*, const TFont&) override { return std::nullopt; }
  std::optional<TColor> ColorDialog(TForm*, TColor, bool) override { return std::nullopt; }
  // Kept in a member only: text set here can be read back through ClipboardText but never reaches
  // the system clipboard.
  void SetClipboardText(const std::string& text) override { clipboard_ = text; }
  std::string ClipboardText() override { return clipboard_; }
  void OpenUrl(TForm*, const std::string&) override {}
  TRect WorkArea() override { return {0, 0, 1280, 984}; }
  TSize ScreenSize() override { return {1280, 1024}; }
  TPoint CursorPos() override { return {0, 0}; }
  bool CapsLockOn() override { return false; }
  std::optional<TKeyStroke> KeyStrokeOf(char32_t) override { return std::nullopt; }
  void DebugOutput(std::string_view) override {}

 private:
  std::string clipboard_;
};

}  // namespace

// The silent objects are declared before the raw pointers and so are built first, which lets
// backend_ and services_ take their addresses here.
TApplication::TApplication()
    : nullBackend_(std::make_unique<TSilentBackend>()),
      nullServices_(std::make_unique<TSilentServices>()),
      backend_(nullBackend_.get()),
      services_(nullServices_.get()) {}

TApplication::~TApplication() {
  // Adopted forms go while the application can still hear about it.
  FreeAdoptedForms();
}

TApplication::TPlatform TApplication::Install(TPlatform platform) {
  // A silent part is reported as null, so handing the returned value back to Install restores
  // exactly the earlier state.
  TPlatform previous{backend_ == nullBackend_.get() ? nullptr : backend_,
                     services_ == nullServices_.get() ? nullptr : services_};
  // Neither pointer ever becomes null, which Backend and Services rely on when they dereference.
  // Installed objects are not owned and must stay alive until replaced.
  backend_ = platform.Backend != nullptr ? platform.Backend : nullBackend_.get();
  services_ = platform.Services != nullptr ? platform.Services : nullServices_.get();
  return previous;
}

TForm* TApplication::TopModalForm() const { return modalStack_.empty() ? nullptr : modalStack_.back(); }

TForm& TApplication::AdoptForm(std::unique_ptr<TForm> form) {
  // Taken before the move; the form itself stays where it is when ownership changes hands, so the
  // reference remains valid. The pointer passed in must not be null.
  TForm& ref = *form;
  adopted_.push_back(std::move(form));
  return ref;
}

bool TApplication::Owns(const TForm& form) const {
  return std::any_of(adopted_.begin(), adopted_.end(), [&](const auto& f) { return f.get() == &form; });
}

void TApplication::FreeReleasedForms() {
  // Taken out first: destroying one may release or adopt others.
  std::vector<std::unique_ptr<TForm>> released;
  for (auto it = adopted_.begin(); it != adopted_.end();) {
    // Never one under a running call of it: a handler that pumps may have released it.
    if ((*it)->ReleaseRequested() && !(*it)->Modal() && !(*it)->OperationRunning()) {
      released.push_back(std::move(*it));
      it = adopted_.erase(it);
    } else {
      ++it;
    }
  }
  released.clear();
}

void TApplication::FreeAdoptedForms() {
  // Emptied before any form is destroyed, so a destructor that calls back into Owns or AdoptForm
  // does not touch the vector being unwound. The forms then go one by one, last adopted first.
  auto forms = std::move(adopted_);
  adopted_.clear();
  while (!forms.empty()) forms.pop_back();
}

void TApplication::FormCreated(TForm& form) { forms_.push_back(&form); }

void TApplication::FormDestroyed(TForm& form) {
  forms_.erase(std::remove(forms_.begin(), forms_.end(), &form), forms_.end());
  // A form destroyed during its modal showing leaves the stack here, so a later ModalEnds for it
  // finds nothing and changes nothing.
  modalStack_.erase(std::remove(modalStack_.begin(), modalStack_.end(), &form), modalStack_.end());
}

void TApplication::ModalBegins(TForm& form) { modalStack_.push_back(&form); }

void TApplication::ModalEnds(TForm& form) {
  // Searches from the innermost showing outwards, so only the latest entry of a form is removed.
  const auto it = std::find(modalStack_.rbegin(), modalStack_.rend(), &form);
  // A reverse iterator's base() lies one element further on, so it is advanced first: for a match
  // at index 2 of three, it.base() is the end and next(it).base() is index 2.
  if (it != modalStack_.rend()) modalStack_.erase(std::next(it).base());
}

TApplication& Application() {
  // Built on the first call and destroyed at process exit, which is when the forms still adopted
  // are freed.
  static TApplication application;
  return application;
}

}  // namespace vantrel
