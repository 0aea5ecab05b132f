// An IPv4 address box: the system's IP address control; its four field edits belong to it.

#include "win32/peers/native_peer.h"
// (needs the types of windows.h)
#include <commctrl.h>

#include <algorithm>
#include <memory>

#include "ui/std_controls.h"
#include "win32/win32_backend.h"

namespace vantrel {
namespace {

class TIpAddressPeer final : public TNativePeer {
 public:
  using TNativePeer::TNativePeer;
  void Describe(TWindowPlan& plan) override {
    plan.Class = WC_IPADDRESSW;
    plan.Style |= WS_TABSTOP;
  }
  void Created(HWND /*parent*/, const RECT& /*bounds*/) override {
    for (HWND field : FieldsOf(wnd_)) backend_.RegisterInner(control_, field);
  }
  void Apply(TProp what) override {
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
                     static_cast<LPARAM>(MAKEIPADDRESS(std::max(0, f[0]), std::max(0, f[1]),
                                                       std::max(0, f[2]), std::max(0, f[3]))));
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
  void Notify(const NMHDR& header, LPARAM lp) override {
    if (header.code != IPN_FIELDCHANGED) return;
    const auto* change = reinterpret_cast<const NMIPADDRESS*>(lp);
    const int value = change->iValue >= 0 && change->iValue <= 255 ? change->iValue : -1;
    box_.NativeFieldChanged(change->iField, value);
  }
  COLORREF ColourBehind() const override { return FieldColour(); }

 protected:
  void ApplyInitial() override { Apply(TProp::Value); }

 private:
  TIpAddressBox& box_ = As<TIpAddressBox>();
};

}  // namespace

std::unique_ptr<TNativePeer> MakeIpAddressPeer(TWin32Backend& backend, TControl& control) {
  return std::make_unique<TIpAddressPeer>(backend, control);
}

}  // namespace vantrel
