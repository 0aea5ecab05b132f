// A radio button: the system's button control in its radio style (the model groups them).

#include <memory>

#include "ui/std_controls.h"
#include "win32/peers/button_class_peer.h"

namespace vantrel {
namespace {

class TRadioButtonPeer final : public TButtonClassPeer {
 public:
  using TButtonClassPeer::TButtonClassPeer;

 protected:
  DWORD ButtonStyle() const override { return BS_RADIOBUTTON; }
  std::optional<bool> CheckMark() const override { return radio_.Checked(); }

 private:
  TRadioButton& radio_ = As<TRadioButton>();
};

}  // namespace

std::unique_ptr<TNativePeer> MakeRadioButtonPeer(TWin32Backend& backend, TControl& control) {
  return std::make_unique<TRadioButtonPeer>(backend, control);
}

}  // namespace vantrel
