#pragma once

// A panel: bevels on its chosen sides and a caption.

#include "ui/std_controls.h"
#include "win32/peers/container_peer.h"

namespace vantrel {

class TPanelPeer final : public TContainerPeer {
 public:
  TPanelPeer(TWin32Backend& backend, TControl& control)
      : TContainerPeer(backend, control), panel_(static_cast<TPanel&>(control)) {}

 protected:
  void PaintFace(HDC dc, RECT client, const std::wstring& caption) override;

 private:
  TPanel& panel_;
};

}  // namespace vantrel
