#pragma once

// The kind-to-peer table: which peer realises each kind of control, and what the backend
// needs to know of a kind before it has a peer.

#include <memory>

#include "ui/control.h"
#include "win32/peers/native_peer.h"

namespace vantrel {

enum TPeerTrait : unsigned {
  // Has no window of its own: its parent's peer draws it (a tool bar's buttons).
  ptDrawnByParent = 1u << 0,
  // Its children's windows sit in its parent's window, placed relative to it.
  ptChildrenInParent = 1u << 1,
  // Its children have no windows; it is made whole, never for a new child.
  ptHoldsButtons = 1u << 2,
};

using TPeerMaker = std::unique_ptr<TNativePeer>(TWin32Backend& backend, TControl& control);

struct TPeerRow {
  TPeerMaker* Make;  // null for a kind drawn by its parent
  unsigned Traits;
};

// The row of a kind; every kind has one.
TPeerRow PeerRowOf(TControlKind kind);
inline unsigned PeerTraitsOf(const TControl& control) { return PeerRowOf(control.Kind()).Traits; }
// The peer of a control, or null for a kind drawn by its parent.
std::unique_ptr<TNativePeer> MakePeer(TWin32Backend& backend, TControl& control);

}  // namespace vantrel
