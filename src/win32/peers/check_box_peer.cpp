#include "win32/peers/check_box_peer.h"

namespace vantrel {

void TCheckBoxPeer::Describe(TWindowSpec& spec) {
  spec.Class = L"BUTTON";
  spec.Style |= WS_TABSTOP | BS_CHECKBOX;
  if (box_.Alignment() == TAlignment::LeftJustify) spec.Style |= BS_LEFTTEXT;
}

void TCheckBoxPeer::Apply(TProp what) {
  switch (what) {
    case TProp::Style:
      SetStyleBits(BS_LEFTTEXT, box_.Alignment() == TAlignment::LeftJustify ? BS_LEFTTEXT : 0);
      InvalidateRect(wnd_, nullptr, TRUE);
      break;
    case TProp::Checked:
      SendMessageW(wnd_, BM_SETCHECK, box_.Checked() ? BST_CHECKED : BST_UNCHECKED, 0);
      break;
    default:
      TNativePeer::Apply(what);
      break;
  }
}

void TCheckBoxPeer::Command(UINT code, UINT /*id*/, HWND /*from*/) {
  if (code == BN_CLICKED) control_.NativeClick();
}

}  // namespace vantrel
