#pragma once

// A spin edit: the system's edit control and an up-down control beside it, its buddy.

#include "ui/std_controls.h"
#include "win32/peers/native_peer.h"

namespace vantrel {

class TSpinEditPeer final : public TNativePeer {
 public:
  TSpinEditPeer(TWin32Backend& backend, TControl& control)
      : TNativePeer(backend, control), spin_(static_cast<TSpinEdit&>(control)) {}
  void Describe(TWindowSpec& spec) override;
  void Created(HWND parent, const RECT& bounds) override;
  void Apply(TProp what) override;
  void Command(UINT code, UINT id, HWND from) override;
  COLORREF ColourBehind() const override { return FieldColour(); }
  void DestroyParts() override;

 protected:
  void ApplyInitial() override { Apply(TProp::Value); }
  void PartsFollow(TProp what) override;

 private:
  int ArrowsWidth() const;

  TSpinEdit& spin_;
  HWND upDown_ = nullptr;
};

}  // namespace vantrel
