#include "win32/com_scope.h"

#include <windows.h>
// (needs the types of windows.h)
#include <objbase.h>
#include <ole2.h>

namespace vantrel {

TComScope::TComScope() {
  // S_OK and S_FALSE both count and must be balanced; RPC_E_CHANGED_MODE (the thread
  // is in another apartment already) leaves nothing to release.
  oleStarted_ = SUCCEEDED(OleInitialize(nullptr));
  comStarted_ = SUCCEEDED(CoInitialize(nullptr));
}

TComScope::~TComScope() {
  if (comStarted_) CoUninitialize();
  if (oleStarted_) OleUninitialize();
}

}  // namespace vantrel
