#pragma once

// Message pumping for Windows tests that drive real windows: everything goes through
// the backend's own loop (and so its key pre-translation), and every wait is bounded in
// time, so a fault ends as a failed check instead of a hung test.

#include <windows.h>

#include <functional>

#include "win32/win32_backend.h"

namespace vantrel::testwin {

// Handles what is queued now, a few rounds, for messages that post further messages.
inline void Pump(TWin32Backend& backend, int rounds = 5) {
  for (int round = 0; round < rounds; ++round) backend.ProcessMessages();
}

// Keeps handling messages for about the given time: for painting and timers to settle.
inline void PumpFor(TWin32Backend& backend, DWORD milliseconds) {
  const ULONGLONG end = GetTickCount64() + milliseconds;
  do {
    backend.ProcessMessages();
    Sleep(5);
  } while (GetTickCount64() < end);
}

// Handles messages until the condition holds or the time is up; the condition's last word.
// The time is generous: a loaded machine running tests in parallel is slow, a fault is not.
inline bool PumpUntil(TWin32Backend& backend, const std::function<bool()>& condition,
                      DWORD milliseconds = 10'000) {
  const ULONGLONG end = GetTickCount64() + milliseconds;
  while (GetTickCount64() < end) {
    backend.ProcessMessages();
    if (condition()) return true;
    Sleep(5);
  }
  return condition();
}

}  // namespace vantrel::testwin
