#pragma once

// A tool bar: the system's tool bar control; its buttons have no windows of their own,
// they are the bar's items, numbered from 1 in the bar's child order.

#include <string>

#include "ui/tool_bar.h"
#include "win32/peers/native_peer.h"

namespace vantrel {

class TToolBarPeer final : public TNativePeer {
 public:
  TToolBarPeer(TWin32Backend& backend, TControl& control)
      : TNativePeer(backend, control), bar_(static_cast<TToolBar&>(control)) {}
  void Describe(TWindowSpec& spec) override;
  void Created(HWND parent, const RECT& bounds) override;
  void ChildrenMade() override { Rebuild(); }
  void Apply(TProp what) override;
  void ChildChanged(TControl& child, TProp what) override;
  void ChildGoing(TControl& child) override;
  void Command(UINT code, UINT id, HWND from) override;
  void Notify(const NMHDR& header, LPARAM lp) override;
  // The bar's buttons click and show their hints while the backend updates it, too.
  bool HearsUpdates() const override { return true; }

 private:
  void Rebuild();
  // The item number of a child, or 0.
  WPARAM IdOf(const TControl& child) const;
  TControl* ButtonOf(UINT id) const;

  TToolBar& bar_;
  std::wstring hint_;  // the text the tooltip reads after the notification
};

}  // namespace vantrel
