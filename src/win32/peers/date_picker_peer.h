#pragma once

// A date or time picker: the system's date and time picker control.

#include "ui/std_controls.h"
#include "win32/peers/native_peer.h"

namespace vantrel {

class TDatePickerPeer final : public TNativePeer {
 public:
  TDatePickerPeer(TWin32Backend& backend, TControl& control)
      : TNativePeer(backend, control), picker_(static_cast<TDatePicker&>(control)) {}
  void Describe(TWindowSpec& spec) override;
  void Apply(TProp what) override;
  void Notify(const NMHDR& header, LPARAM lp) override;

 protected:
  void ApplyInitial() override { Apply(TProp::Value); }

 private:
  TDatePicker& picker_;
};

}  // namespace vantrel
