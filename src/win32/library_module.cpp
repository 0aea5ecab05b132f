/*
 * Reports the module handle stored by SetLibraryModule or, with none stored, the module that
 * contains LibraryModule's own address, falling back to the executable.
 */
#include "win32/library_module.h"

namespace vantrel {
namespace {

HMODULE& Slot() {
  static HMODULE module = nullptr;
  return module;
}

}  // namespace

HMODULE LibraryModule() {
  if (Slot()) return Slot();
  HMODULE self = nullptr;
  if (GetModuleHandleExW(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          reinterpret_cast<LPCWSTR>(&LibraryModule), &self))
    return self;
  return GetModuleHandleW(nullptr);
}

void SetLibraryModule(HMODULE module) { Slot() = module; }

}  // namespace vantrel
