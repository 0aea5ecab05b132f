#pragma once

// A push button: the system's button control, with the pictures of its image list.

#include "ui/std_controls.h"
#include "win32/peers/native_peer.h"

namespace vantrel {

class TButtonPeer final : public TNativePeer {
 public:
  TButtonPeer(TWin32Backend& backend, TControl& control)
      : TNativePeer(backend, control), button_(static_cast<TButton&>(control)) {}
  void Describe(TWindowSpec& spec) override;
  void Apply(TProp what) override;
  void Command(UINT code, UINT id, HWND from) override;

 protected:
  void ApplyInitial() override { Apply(TProp::Images); }

 private:
  TButton& button_;
};

}  // namespace vantrel
