// A push button: the system's button control, with the pictures of its image list.

#include "win32/peers/button_class_peer.h"
// (needs the types of windows.h)
#include <commctrl.h>

#include <memory>

#include "ui/std_controls.h"
#include "win32/win32_backend.h"

namespace vantrel {
namespace {

class TButtonPeer final : public TButtonClassPeer {
 public:
  using TButtonClassPeer::TButtonClassPeer;
  void Apply(TProp what) override {
    switch (what) {
      case TProp::Style:
        SetStyleBits(BS_TYPEMASK, button_.Default() ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        SetStyleBits(BS_FLAT, button_.Flat() ? BS_FLAT : 0);
        InvalidateRect(wnd_, nullptr, TRUE);
        break;
      case TProp::Images: {
        BUTTON_IMAGELIST list{};
        list.himl = button_.Images() && button_.ImageIndex() >= 0
                        ? backend_.NativeImages(*button_.Images(), backend_.ScaleOf(control_).Dpi)
                        : nullptr;
        list.uAlign = BUTTON_IMAGELIST_ALIGN_LEFT;
        if (list.himl || SendMessageW(wnd_, BCM_GETIMAGELIST, 0, 0))
          SendMessageW(wnd_, BCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(&list));
        break;
      }
      default:
        TButtonClassPeer::Apply(what);
        break;
    }
  }

 protected:
  void ApplyInitial() override { Apply(TProp::Images); }
  DWORD ButtonStyle() const override {
    return (button_.Default() ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | (button_.Flat() ? BS_FLAT : 0);
  }

 private:
  TButton& button_ = As<TButton>();
};

}  // namespace

std::unique_ptr<TNativePeer> MakeButtonPeer(TWin32Backend& backend, TControl& control) {
  return std::make_unique<TButtonPeer>(backend, control);
}

}  // namespace vantrel
