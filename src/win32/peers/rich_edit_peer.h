#pragma once

// A rich edit: the newest rich edit control the system has, fed the model's rich text.

#include "ui/rich_edit.h"
#include "win32/peers/native_peer.h"

namespace vantrel {

class TRichEditPeer final : public TNativePeer {
 public:
  TRichEditPeer(TWin32Backend& backend, TControl& control)
      : TNativePeer(backend, control), rich_(static_cast<TRichEdit&>(control)) {}
  void Describe(TWindowSpec& spec) override;
  void Created(HWND parent, const RECT& bounds) override;
  void Apply(TProp what) override;
  void Notify(const NMHDR& header, LPARAM lp) override;
  void ReportSelection(HWND wnd) override;

 protected:
  void ApplyInitial() override { Apply(TProp::Content); }
  void PartsFollow(TProp what) override;

 private:
  void SetSelection();

  TRichEdit& rich_;
};

}  // namespace vantrel
