#pragma once

// A form: a top-level window of the backend's form class.

#include "ui/form.h"
#include "win32/peers/native_peer.h"

namespace vantrel {

class TFormPeer final : public TNativePeer {
 public:
  TFormPeer(TWin32Backend& backend, TControl& control);
  void Describe(TWindowSpec& spec) override;
  void Apply(TProp what) override;

 private:
  TForm& form_;
};

}  // namespace vantrel
