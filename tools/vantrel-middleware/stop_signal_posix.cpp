#include <pthread.h>
#include <signal.h>

#include "stop_signal.h"

namespace vantrel::middleware {
namespace {

sigset_t StopSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  return set;
}

}  // namespace

// The signals stay blocked in every thread and are taken by sigwait, so no handler runs
// in the middle of a thread's work. A shell starts background programs with SIGINT
// ignored, and an ignored signal is discarded before sigwait could take it: the default
// disposition comes back (after blocking, so a signal in between stays pending).
void InstallStopHandler() {
  const sigset_t set = StopSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

std::string WaitForStopRequest() {
  const sigset_t set = StopSignals();
  int signal = 0;
  while (sigwait(&set, &signal) != 0) {
  }
  return signal == SIGINT ? "SIGINT" : "SIGTERM";
}

void StopFinished() {}

}  // namespace vantrel::middleware
