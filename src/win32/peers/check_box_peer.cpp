// A check box: the system's button control in its check box style.

#include <memory>

#include "ui/std_controls.h"
#include "win32/peers/button_class_peer.h"

namespace vantrel {
namespace {

class TCheckBoxPeer final : public TButtonClassPeer {
 public:
  using TButtonClassPeer::TButtonClassPeer;
  void Apply(TProp what) override {
    if (what != TProp::Style) {
      TButtonClassPeer::Apply(what);
      return;
    }
    SetStyleBits(BS_LEFTTEXT, box_.Alignment() == TAlignment::LeftJustify ? BS_LEFTTEXT : 0);
    InvalidateRect(wnd_, nullptr, TRUE);
  }

 protected:
  DWORD ButtonStyle() const override {
    return BS_CHECKBOX | (box_.Alignment() == TAlignment::LeftJustify ? BS_LEFTTEXT : 0);
  }
  std::optional<bool> CheckMark() const override { return box_.Checked(); }

 private:
  TCheckBox& box_ = As<TCheckBox>();
};

}  // namespace

std::unique_ptr<TNativePeer> MakeCheckBoxPeer(TWin32Backend& backend, TControl& control) {
  return std::make_unique<TCheckBoxPeer>(backend, control);
}

}  // namespace vantrel
