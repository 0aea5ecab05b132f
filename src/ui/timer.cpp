/*
 * Holds a timer's interval and enabled state and tells the backend of each change; ticks come back
 * through NativeTimer.
 */
#include "ui/timer.h"

#include <algorithm>

#include "ui/application.h"

namespace vantrel {

TTimer::TTimer(TForm& owner, std::string name) : TComponent(&owner, std::move(name)) {}

TTimer::~TTimer() {
  try {
    Application().Backend().TimerChanged(*this, false);
  } catch (...) {
    // Nothing may escape a destructor.
  }
}

void TTimer::SetInterval(int ms) {
  ms = std::max(0, ms);
  if (ms == interval_) return;
  interval_ = ms;
  Application().Backend().TimerChanged(*this, true);
}

void TTimer::SetEnabled(bool on) {
  if (on == enabled_) return;
  enabled_ = on;
  Application().Backend().TimerChanged(*this, true);
}

void TTimer::NativeTimer() {
  Application().Guard("NativeTimer " + Name(), [&] {
    // Checked again at the tick, so one arriving while disabled or with interval 0 raises nothing.
    if (enabled_ && interval_ > 0 && OnTimer) OnTimer(*this);
  });
}

}  // namespace vantrel
