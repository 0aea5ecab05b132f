#include "win32/peers/tab_sheet_peer.h"

#include "win32/win32_backend.h"

namespace vantrel {

void TTabSheetPeer::Apply(TProp what) {
  if (what != TProp::Text) {
    TContainerPeer::Apply(what);
    return;
  }
  // The caption shows on the page control's tab.
  if (TControl* parent = control_.Parent())
    if (TNativePeer* pages = backend_.PeerOf(*parent)) pages->Apply(TProp::Pages);
}

}  // namespace vantrel
