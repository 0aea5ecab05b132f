/*
 * Hands console events, which Windows delivers on a thread of its own, to the thread blocked in
 * WaitForStopRequest, through flags guarded by stopMutex, and holds a closing console until
 * StopFinished reports back.
 */
#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "stop_signal.h"

namespace vantrel::middleware {
namespace {

std::mutex stopMutex;
std::condition_variable stopChanged;
DWORD stopEvent = 0;
bool stopAsked = false;
bool stopDone = false;

BOOL WINAPI OnConsoleEvent(DWORD event) {
  {
    std::lock_guard lock(stopMutex);
    // The first event is kept, so a second Ctrl+C does not change the reported reason.
    if (!stopAsked) stopEvent = event;
    stopAsked = true;
  }
  stopChanged.notify_all();
  // For a closing console the process ends when this returns: give the server the time
  // to stop its connections first.
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
    std::unique_lock lock(stopMutex);
    stopChanged.wait_for(lock, std::chrono::milliseconds(4000), [] { return stopDone; });
  }
  // TRUE marks the event as handled; otherwise the default handler would end the process at once
  // on Ctrl+C.
  return TRUE;
}

}  // namespace

void InstallStopHandler() { SetConsoleCtrlHandler(OnConsoleEvent, TRUE); }

std::string WaitForStopRequest() {
  std::unique_lock lock(stopMutex);
  stopChanged.wait(lock, [] { return stopAsked; });
  switch (stopEvent) {
    case CTRL_C_EVENT:
      return "Ctrl+C";
    case CTRL_BREAK_EVENT:
      return "Ctrl+Break";
    default:
      return "控制台关闭";
  }
}

void StopFinished() {
  {
    std::lock_guard lock(stopMutex);
    stopDone = true;
  }
  stopChanged.notify_all();
}

}  // namespace vantrel::middleware
