#pragma once

// A combo box: the system's combo box, its window tall enough for the dropped list, its
// inner edit part of it.

#include "ui/std_controls.h"
#include "win32/peers/native_peer.h"

namespace vantrel {

class TComboBoxPeer final : public TNativePeer {
 public:
  TComboBoxPeer(TWin32Backend& backend, TControl& control)
      : TNativePeer(backend, control), combo_(static_cast<TComboBox&>(control)) {}
  void Describe(TWindowSpec& spec) override;
  void Created(HWND parent, const RECT& bounds) override;
  void Apply(TProp what) override;
  void Command(UINT code, UINT id, HWND from) override;
  COLORREF ColourBehind() const override { return FieldColour(); }
  bool OwnMessage(HWND wnd, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

 protected:
  void ApplyInitial() override;

 private:
  // The height the dropped list adds to the window.
  int ListHeight() const;

  TComboBox& combo_;
};

}  // namespace vantrel
