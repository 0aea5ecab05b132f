#pragma once

// A group box: an etched frame with its caption on the top edge.

#include "win32/peers/container_peer.h"

namespace vantrel {

class TGroupBoxPeer final : public TContainerPeer {
 public:
  using TContainerPeer::TContainerPeer;

 protected:
  void PaintFace(HDC dc, RECT client, const std::wstring& caption) override;
};

}  // namespace vantrel
