#include "win32/peers/ip_address_peer.h"

#include <commctrl.h>

#include <algorithm>

#include "win32/win32_backend.h"

namespace vantrel {

void TIpAddressPeer::Describe(TWindowSpec& spec) {
  spec.Class = WC_IPADDRESSW;
  spec.Style |= WS_TABSTOP;
}

void TIpAddressPeer::Created(HWND /*parent*/, const RECT& /*bounds*/) {
  for (HWND field : FieldsOf(wnd_)) backend_.RegisterInner(control_, field);
}

void TIpAddressPeer::Apply(TProp what) {
  switch (what) {
    case TProp::Text:
      break;  // the fields show the value
    case TProp::Value: {
      if (box_.Blank()) {
        SendMessageW(wnd_, IPM_CLEARADDRESS, 0, 0);
        break;
      }
      const auto& f = box_.Fields();
      SendMessageW(wnd_, IPM_SETADDRESS, 0,
                   static_cast<LPARAM>(MAKEIPADDRESS(std::max(0, f[0]), std::max(0, f[1]), std::max(0, f[2]),
                                                     std::max(0, f[3]))));
      // Fields the model keeps empty are emptied one by one, left to right.
      const std::vector<HWND> edits = FieldsOf(wnd_);
      for (size_t i = 0; i < edits.size() && i < f.size(); ++i)
        if (f[i] < 0) SetWindowTextW(edits[i], L"");
      break;
    }
    default:
      TNativePeer::Apply(what);
      break;
  }
}

void TIpAddressPeer::Notify(const NMHDR& header, LPARAM lp) {
  if (header.code != IPN_FIELDCHANGED) return;
  const auto* change = reinterpret_cast<const NMIPADDRESS*>(lp);
  const int value = change->iValue >= 0 && change->iValue <= 255 ? change->iValue : -1;
  box_.NativeFieldChanged(change->iField, value);
}

}  // namespace vantrel
