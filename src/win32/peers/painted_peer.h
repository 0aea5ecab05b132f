#pragma once

// A painted control: a window of the backend's painted class, drawn by the model on a GDI
// canvas, its keys handled by the model.

#include "ui/painted_control.h"
#include "win32/peers/native_peer.h"

namespace vantrel {

class TPaintedPeer final : public TOwnWindowPeer {
 public:
  TPaintedPeer(TWin32Backend& backend, TControl& control)
      : TOwnWindowPeer(backend, control), painted_(static_cast<TPaintedControl&>(control)) {}
  void Describe(TWindowSpec& spec) override;
  void Paint(HDC dc) override;
  bool KeysToModel() const override { return true; }
  bool FocusOnClick() const override { return painted_.CanFocus() && painted_.Focusable(); }
  bool Message(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

 private:
  TPaintedControl& painted_;
};

}  // namespace vantrel
