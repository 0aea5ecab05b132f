#pragma once

// A timer raising OnTimer every Interval milliseconds while Enabled, on the interface
// thread. The headless backend fires it only when a test asks.

#include <string>

#include "ui/component.h"

namespace vantrel {

class TTimer : public TComponent {
 public:
  TTimer(TForm& owner, std::string name);
  ~TTimer() override;

  int Interval() const { return interval_; }
  void SetInterval(int ms);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool on);

  TNotifyEvent OnTimer;
  // The backend's tick: raises OnTimer when enabled; guarded.
  void NativeTimer();

 private:
  int interval_ = 1000;
  bool enabled_ = true;
};

}  // namespace vantrel
