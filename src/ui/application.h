#pragma once

// The application object: which backend and services are in use, the application's
// owner window (the host's window while an opening call runs), the forms alive, and
// forms the application itself owns (the account picker, the on-screen keyboard).
//
// Without an installed backend a silent one is used: nothing is realised, modal
// showings return mrCancel at once, message boxes return their first button.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "ui/backend.h"

namespace vantrel {

class TForm;

class TApplication {
 public:
  TApplication();
  ~TApplication();
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;

  IBackend& Backend() const { return *backend_; }
  IServices& Services() const { return *services_; }

  struct TPlatform {
    IBackend* Backend = nullptr;
    IServices* Services = nullptr;
  };
  // Installs a backend (null parts: the silent ones); returns what was installed before.
  TPlatform Install(TPlatform platform);

  // The owner window of the library's forms (a host window handle, 0 for none).
  std::uintptr_t OwnerWindow() const { return ownerWindow_; }
  void SetOwnerWindow(std::uintptr_t window) { ownerWindow_ = window; }

  // Every form alive, in creation order.
  const std::vector<TForm*>& Forms() const { return forms_; }
  // The innermost form being shown modally, null when none.
  TForm* TopModalForm() const;
  const std::vector<TForm*>& ModalStack() const { return modalStack_; }

  // Takes ownership of a form (one the application owns, freed by Release or at the
  // end); returns it.
  TForm& AdoptForm(std::unique_ptr<TForm> form);
  bool Owns(const TForm& form) const;
  // Frees the adopted forms that asked for release, except one shown modally or running
  // an operation (they go at a later call); the backends call this when idle and in
  // ProcessMessages, the headless one also in ProcessPosted.
  void FreeReleasedForms();
  // Frees every adopted form.
  void FreeAdoptedForms();

  void ProcessMessages() { backend_->ProcessMessages(); }

  // Runs `f`; an escaping error goes to the backend's HandleException with `where`.
  template <class F>
  void Guard(std::string_view where, F&& f) {
    try {
      f();
    } catch (...) {
      backend_->HandleException(where);
    }
  }

 private:
  friend class TForm;
  void FormCreated(TForm& form);
  void FormDestroyed(TForm& form);
  void ModalBegins(TForm& form);
  void ModalEnds(TForm& form);

  std::unique_ptr<IBackend> nullBackend_;
  std::unique_ptr<IServices> nullServices_;
  IBackend* backend_;
  IServices* services_;
  std::uintptr_t ownerWindow_ = 0;
  std::vector<TForm*> forms_;
  std::vector<TForm*> modalStack_;
  std::vector<std::unique_ptr<TForm>> adopted_;
};

// The one application object of the process (interface thread only).
TApplication& Application();

}  // namespace vantrel
