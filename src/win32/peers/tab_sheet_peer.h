#pragma once

// A page of a page control: a plain container whose caption is its tab's.

#include "win32/peers/container_peer.h"

namespace vantrel {

class TTabSheetPeer final : public TContainerPeer {
 public:
  using TContainerPeer::TContainerPeer;
  void Apply(TProp what) override;
};

}  // namespace vantrel
