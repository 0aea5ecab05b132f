#include "win32/peers/radio_button_peer.h"

namespace vantrel {

void TRadioButtonPeer::Describe(TWindowSpec& spec) {
  spec.Class = L"BUTTON";
  spec.Style |= WS_TABSTOP | BS_RADIOBUTTON;
}

void TRadioButtonPeer::Apply(TProp what) {
  if (what == TProp::Checked)
    SendMessageW(wnd_, BM_SETCHECK, radio_.Checked() ? BST_CHECKED : BST_UNCHECKED, 0);
  else
    TNativePeer::Apply(what);
}

void TRadioButtonPeer::Command(UINT code, UINT /*id*/, HWND /*from*/) {
  if (code == BN_CLICKED) control_.NativeClick();
}

}  // namespace vantrel
