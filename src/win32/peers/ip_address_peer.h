#pragma once

// An IPv4 address box: the system's IP address control; its four field edits are parts of it.

#include "ui/std_controls.h"
#include "win32/peers/native_peer.h"

namespace vantrel {

class TIpAddressPeer final : public TNativePeer {
 public:
  TIpAddressPeer(TWin32Backend& backend, TControl& control)
      : TNativePeer(backend, control), box_(static_cast<TIpAddressBox&>(control)) {}
  void Describe(TWindowSpec& spec) override;
  void Created(HWND parent, const RECT& bounds) override;
  void Apply(TProp what) override;
  void Notify(const NMHDR& header, LPARAM lp) override;
  COLORREF ColourBehind() const override { return FieldColour(); }

 protected:
  void ApplyInitial() override { Apply(TProp::Value); }

 private:
  TIpAddressBox& box_;
};

}  // namespace vantrel
