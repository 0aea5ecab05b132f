#pragma once

// A radio button: the system's button control in its radio style (the model groups them).

#include "ui/std_controls.h"
#include "win32/peers/native_peer.h"

namespace vantrel {

class TRadioButtonPeer final : public TNativePeer {
 public:
  TRadioButtonPeer(TWin32Backend& backend, TControl& control)
      : TNativePeer(backend, control), radio_(static_cast<TRadioButton&>(control)) {}
  void Describe(TWindowSpec& spec) override;
  void Apply(TProp what) override;
  void Command(UINT code, UINT id, HWND from) override;

 protected:
  void ApplyInitial() override { Apply(TProp::Checked); }

 private:
  TRadioButton& radio_;
};

}  // namespace vantrel
