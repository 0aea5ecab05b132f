// A group box: an etched frame with its caption on the top edge.

#include <memory>

#include "win32/peers/container_peer.h"
#include "win32/peers/native_peer.h"
#include "win32/win32_backend.h"

namespace vantrel {
namespace {

class TGroupBoxPeer final : public TContainerPeer {
 public:
  using TContainerPeer::TContainerPeer;

 protected:
  void PaintFace(HDC dc, RECT r, const std::wstring& text) override {
    const TDpiScale scale = backend_.ScaleOf(control_);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    RECT frame = r;
    frame.top += tm.tmHeight / 2;
    DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
    if (!text.empty()) {
      SIZE size{};
      GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
      RECT caption{scale.ToDevice(8), 0, scale.ToDevice(8) + size.cx + scale.ToDevice(4), tm.tmHeight};
      FillRect(dc, &caption, backend_.BrushOf(backend_.BackgroundOf(control_)));
      OffsetRect(&caption, scale.ToDevice(2), 0);
      DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &caption,
                DT_SINGLELINE | DT_LEFT | DT_NOPREFIX);
    }
  }
};

}  // namespace

std::unique_ptr<TNativePeer> MakeGroupBoxPeer(TWin32Backend& backend, TControl& control) {
  return std::make_unique<TGroupBoxPeer>(backend, control);
}

}  // namespace vantrel
