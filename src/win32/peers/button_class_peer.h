#pragma once

// What the kinds made of the system's button control share (push buttons, check boxes,
// radio buttons): the class, a tab stop, the click they report, and the check mark of
// those that have one.

#include <optional>

#include "win32/peers/native_peer.h"

namespace vantrel {

class TButtonClassPeer : public TNativePeer {
 public:
  using TNativePeer::TNativePeer;

  void Describe(TWindowPlan& plan) override {
    plan.Class = L"BUTTON";
    plan.Style |= WS_TABSTOP | ButtonStyle();
  }
  void Apply(TProp what) override {
    const std::optional<bool> checked = CheckMark();
    if (what == TProp::Checked && checked)
      SendMessageW(wnd_, BM_SETCHECK, *checked ? BST_CHECKED : BST_UNCHECKED, 0);
    else
      TNativePeer::Apply(what);
  }
  void Command(UINT code, UINT /*id*/, HWND /*from*/) override {
    if (code == BN_CLICKED) control_.NativeClick();
  }

 protected:
  void ApplyInitial() override {
    if (CheckMark()) Apply(TProp::Checked);
  }
  // The type and look bits of the button's style.
  virtual DWORD ButtonStyle() const = 0;
  virtual std::optional<bool> CheckMark() const { return std::nullopt; }
};

}  // namespace vantrel
