#pragma once

// An edit: the system's edit control and, when the model shows one, its side button (a
// child window at the edit's right end that reports to the edit).

#include "ui/std_controls.h"
#include "win32/peers/native_peer.h"

namespace vantrel {

class TEditPeer final : public TNativePeer {
 public:
  TEditPeer(TWin32Backend& backend, TControl& control)
      : TNativePeer(backend, control), edit_(static_cast<TEdit&>(control)) {}
  void Describe(TWindowSpec& spec) override;
  void Apply(TProp what) override;
  void Command(UINT code, UINT id, HWND from) override;
  COLORREF ColourBehind() const override { return FieldColour(); }
  bool OwnMessage(HWND wnd, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
  bool CharsByModel() const override { return edit_.Numeric() != TNumericKind::None; }
  void ReportSelection(HWND wnd) override;
  void DestroyParts() override;

 protected:
  void ApplyInitial() override;
  void PartsFollow(TProp what) override;

 private:
  void ApplyStyle();

  TEdit& edit_;
  HWND button_ = nullptr;
};

}  // namespace vantrel
