// A page of a page control: a plain container whose caption is its tab's.

#include <memory>

#include "win32/peers/container_peer.h"
#include "win32/peers/native_peer.h"
#include "win32/win32_backend.h"

namespace vantrel {
namespace {

class TTabSheetPeer final : public TContainerPeer {
 public:
  using TContainerPeer::TContainerPeer;
  void Apply(TProp what) override {
    if (what != TProp::Text) {
      TContainerPeer::Apply(what);
      return;
    }
    // The caption shows on the page control's tab.
    if (TControl* parent = control_.Parent())
      if (TNativePeer* pages = backend_.PeerOf(*parent)) pages->Apply(TProp::Pages);
  }
};

}  // namespace

std::unique_ptr<TNativePeer> MakeTabSheetPeer(TWin32Backend& backend, TControl& control) {
  return std::make_unique<TTabSheetPeer>(backend, control);
}

}  // namespace vantrel
