#pragma once

// A page control: the system's tab control with a tab per visible sheet; the sheets are
// its children and send it their native children's messages.

#include "ui/page_control.h"
#include "win32/peers/native_peer.h"

namespace vantrel {

class TPageControlPeer final : public TNativePeer {
 public:
  TPageControlPeer(TWin32Backend& backend, TControl& control)
      : TNativePeer(backend, control), pages_(static_cast<TPageControl&>(control)) {}
  void Describe(TWindowSpec& spec) override;
  void Apply(TProp what) override;
  void Notify(const NMHDR& header, LPARAM lp) override;
  bool OwnMessage(HWND wnd, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

 protected:
  void ApplyInitial() override { Apply(TProp::Pages); }

 private:
  void SelectActiveTab();

  TPageControl& pages_;
};

}  // namespace vantrel
