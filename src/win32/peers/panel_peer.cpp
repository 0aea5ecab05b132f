// A panel: bevels on its chosen sides and a caption.

#include "win32/peers/native_peer.h"
// (needs the types of windows.h)
#include <algorithm>
#include <memory>

#include "ui/std_controls.h"
#include "win32/peers/container_peer.h"
#include "win32/win32_backend.h"

namespace vantrel {
namespace {

class TPanelPeer final : public TContainerPeer {
 public:
  using TContainerPeer::TContainerPeer;

 protected:
  void PaintFace(HDC dc, RECT r, const std::wstring& text) override {
    const TDpiScale scale = backend_.ScaleOf(control_);
    UINT sides = 0;
    if (panel_.BorderSides() & sdLeft) sides |= BF_LEFT;
    if (panel_.BorderSides() & sdTop) sides |= BF_TOP;
    if (panel_.BorderSides() & sdRight) sides |= BF_RIGHT;
    if (panel_.BorderSides() & sdBottom) sides |= BF_BOTTOM;
    auto bevel = [&](TBevelCut cut) {
      if (cut == TBevelCut::None) return;
      for (int i = 0; i < std::max(1, scale.ToDevice(panel_.BevelWidth())); ++i)
        DrawEdge(dc, &r, cut == TBevelCut::Raised ? BDR_RAISEDINNER : BDR_SUNKENOUTER, sides | BF_ADJUST);
    };
    bevel(panel_.BevelOuter());
    InflateRect(&r, -scale.ToDevice(panel_.BorderWidth()), -scale.ToDevice(panel_.BorderWidth()));
    bevel(panel_.BevelInner());
    if (!text.empty()) {
      UINT flags = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
      flags |= panel_.Alignment() == TAlignment::Center         ? DT_CENTER
               : panel_.Alignment() == TAlignment::RightJustify ? DT_RIGHT
                                                                : DT_LEFT;
      DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, flags);
    }
  }

 private:
  TPanel& panel_ = As<TPanel>();
};

}  // namespace

std::unique_ptr<TNativePeer> MakePanelPeer(TWin32Backend& backend, TControl& control) {
  return std::make_unique<TPanelPeer>(backend, control);
}

}  // namespace vantrel
