#pragma once

// A label: a window of the backend's label class that paints its caption.

#include "ui/std_controls.h"
#include "win32/peers/native_peer.h"

namespace vantrel {

class TLabelPeer final : public TOwnWindowPeer {
 public:
  TLabelPeer(TWin32Backend& backend, TControl& control)
      : TOwnWindowPeer(backend, control), label_(static_cast<TLabel&>(control)) {}
  void Describe(TWindowSpec& spec) override;
  void Apply(TProp what) override;
  void Paint(HDC dc) override;
  bool RepaintsOnSetText() const override { return true; }

 private:
  TLabel& label_;
};

}  // namespace vantrel
