#pragma once

// A check box: the system's button control in its check box style.

#include "ui/std_controls.h"
#include "win32/peers/native_peer.h"

namespace vantrel {

class TCheckBoxPeer final : public TNativePeer {
 public:
  TCheckBoxPeer(TWin32Backend& backend, TControl& control)
      : TNativePeer(backend, control), box_(static_cast<TCheckBox&>(control)) {}
  void Describe(TWindowSpec& spec) override;
  void Apply(TProp what) override;
  void Command(UINT code, UINT id, HWND from) override;

 protected:
  void ApplyInitial() override { Apply(TProp::Checked); }

 private:
  TCheckBox& box_;
};

}  // namespace vantrel
