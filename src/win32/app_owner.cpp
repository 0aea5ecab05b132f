/*
 * Reads and sets the owner window held by the application object; one remembered copy lives in a
 * function static, null until RememberApplicationOwner runs.
 */
#include "win32/app_owner.h"

#include "ui/application.h"

namespace vantrel {
namespace {

HWND& AtLoad() {
  static HWND owner = nullptr;
  return owner;
}

}  // namespace

HWND ApplicationOwner() { return reinterpret_cast<HWND>(Application().OwnerWindow()); }

void SetApplicationOwner(HWND owner) {
  Application().SetOwnerWindow(reinterpret_cast<std::uintptr_t>(owner));
}

void RememberApplicationOwner() { AtLoad() = ApplicationOwner(); }

void RestoreApplicationOwner() { SetApplicationOwner(AtLoad()); }

}  // namespace vantrel
