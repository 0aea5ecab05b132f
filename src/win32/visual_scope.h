#pragma once

// What the library's windows need around one opening call on the host's thread: the
// common-controls v6 activation context from the library's manifest (a DLL does not
// get it from the host), per-monitor DPI awareness for the windows created during the
// call, and the control classes registered.

#include <windows.h>

namespace vantrel {

class TVisualScope {
 public:
  TVisualScope();
  ~TVisualScope();
  TVisualScope(const TVisualScope&) = delete;
  TVisualScope& operator=(const TVisualScope&) = delete;

 private:
  HANDLE actCtx_ = INVALID_HANDLE_VALUE;
  ULONG_PTR cookie_ = 0;
  bool activated_ = false;
  void* previousDpi_ = nullptr;  // DPI_AWARENESS_CONTEXT of the thread before the call
};

// Registers the common control classes (under the current activation context) and loads
// the rich edit module.
void EnsureControlClasses();

}  // namespace vantrel
