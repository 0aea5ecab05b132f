#pragma once

// What the container kinds share (panels, group boxes, tab sheets): a window of the
// backend's container class that holds native children and paints its background, face
// and caption.

#include <string>

#include "win32/peers/native_peer.h"

namespace vantrel {

class TContainerPeer : public TOwnWindowPeer {
 public:
  using TOwnWindowPeer::TOwnWindowPeer;
  void Describe(TWindowPlan& plan) override;
  void EraseBackground(HDC dc) override;
  void Paint(HDC dc) override;
  bool HoldsNativeChildren() const override { return true; }
  bool RepaintsOnSetText() const override { return true; }

 protected:
  // The kind's face inside the client rectangle, with the font and text colour chosen.
  virtual void PaintFace(HDC /*dc*/, RECT /*client*/, const std::wstring& /*caption*/) {}
};

}  // namespace vantrel
