#pragma once

// Windows tests that show windows, take the focus or read the screen share one desktop
// (one Xvfb display under Wine) while CTest runs test programs in parallel. A test holds
// this lock, first of its fixture's members, for as long as its windows live, so another
// program's windows never take the activation or the focus from it midway.

#include <windows.h>

namespace vantrel::testwin {

class TDesktopLock {
 public:
  TDesktopLock() : mutex_(CreateMutexW(nullptr, FALSE, L"Local\\VantrelTestDesktop")) {
    // Abandoned by a crashed test program: ours now, the desktop is free.
    if (mutex_) owned_ = WaitForSingleObject(mutex_, 600'000) != WAIT_TIMEOUT;
  }
  ~TDesktopLock() {
    if (!mutex_) return;
    if (owned_) ReleaseMutex(mutex_);
    CloseHandle(mutex_);
  }
  TDesktopLock(const TDesktopLock&) = delete;
  TDesktopLock& operator=(const TDesktopLock&) = delete;

 private:
  HANDLE mutex_;
  bool owned_ = false;
};

}  // namespace vantrel::testwin
