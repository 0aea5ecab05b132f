#include "win32/peers/button_peer.h"

#include <commctrl.h>

#include "win32/win32_backend.h"

namespace vantrel {

void TButtonPeer::Describe(TWindowSpec& spec) {
  spec.Class = L"BUTTON";
  spec.Style |= WS_TABSTOP | (button_.Default() ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
  if (button_.Flat()) spec.Style |= BS_FLAT;
}

void TButtonPeer::Apply(TProp what) {
  switch (what) {
    case TProp::Style:
      SetStyleBits(BS_TYPEMASK, button_.Default() ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
      SetStyleBits(BS_FLAT, button_.Flat() ? BS_FLAT : 0);
      InvalidateRect(wnd_, nullptr, TRUE);
      break;
    case TProp::Images: {
      BUTTON_IMAGELIST list{};
      list.himl = button_.Images() && button_.ImageIndex() >= 0
                      ? backend_.NativeImages(*button_.Images(), backend_.ScaleOf(control_).Dpi)
                      : nullptr;
      list.uAlign = BUTTON_IMAGELIST_ALIGN_LEFT;
      if (list.himl || SendMessageW(wnd_, BCM_GETIMAGELIST, 0, 0))
        SendMessageW(wnd_, BCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(&list));
      break;
    }
    default:
      TNativePeer::Apply(what);
      break;
  }
}

void TButtonPeer::Command(UINT code, UINT /*id*/, HWND /*from*/) {
  if (code == BN_CLICKED) control_.NativeClick();
}

}  // namespace vantrel
