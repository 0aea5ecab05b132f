// A page control: the system's tab control with a tab per visible sheet; the sheets are
// its children and send it their native children's messages.

#include "win32/peers/native_peer.h"
// (needs the types of windows.h)
#include <commctrl.h>

#include <algorithm>
#include <memory>

#include "common/wide_text.h"
#include "ui/page_control.h"
#include "win32/win32_backend.h"

namespace vantrel {
namespace {

class TPageControlPeer final : public TNativePeer {
 public:
  using TNativePeer::TNativePeer;
  void Describe(TWindowPlan& plan) override {
    plan.Class = WC_TABCONTROLW;
    plan.Style |= WS_TABSTOP | WS_CLIPCHILDREN | TCS_TABS;
    if (pages_.TabPosition() == TTabPosition::Bottom) plan.Style |= TCS_BOTTOM;
  }
  void Apply(TProp what) override {
    switch (what) {
      case TProp::Style:
        SetStyleBits(TCS_BOTTOM, pages_.TabPosition() == TTabPosition::Bottom ? TCS_BOTTOM : 0);
        if (pages_.TabHeight() > 0)
          SendMessageW(wnd_, TCM_SETITEMSIZE, 0,
                       MAKELPARAM(0, backend_.ScaleOf(control_).ToDevice(pages_.TabHeight())));
        InvalidateRect(wnd_, nullptr, TRUE);
        break;
      case TProp::Pages: {
        SendMessageW(wnd_, TCM_DELETEALLITEMS, 0, 0);
        const auto tabs = pages_.VisibleTabs();
        for (size_t i = 0; i < tabs.size(); ++i) {
          std::wstring caption = WidenUtf8(tabs[i]->Caption());
          TCITEMW item{};
          item.mask = TCIF_TEXT;
          item.pszText = caption.data();
          SendMessageW(wnd_, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
        }
        SelectActiveTab();
        break;
      }
      case TProp::ActivePage:
        SelectActiveTab();
        break;
      default:
        TNativePeer::Apply(what);
        break;
    }
  }
  void Notify(const NMHDR& header, LPARAM /*lp*/) override {
    if (header.code != TCN_SELCHANGE) return;
    const int index = static_cast<int>(SendMessageW(header.hwndFrom, TCM_GETCURSEL, 0, 0));
    const auto tabs = pages_.VisibleTabs();
    if (index >= 0 && index < static_cast<int>(tabs.size()))
      pages_.NativePageSelected(tabs[index]->PageIndex());
  }
  bool OwnMessage(HWND /*wnd*/, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override {
    // The sheets' native children ask the tab control, their window's parent.
    if (msg != WM_NOTIFY && msg != WM_CTLCOLOREDIT && msg != WM_CTLCOLORSTATIC) return false;
    return backend_.ChildMessage(msg, wp, lp, result);
  }

 protected:
  void ApplyInitial() override { Apply(TProp::Pages); }

 private:
  void SelectActiveTab() {
    const auto tabs = pages_.VisibleTabs();
    const auto at = std::find(tabs.begin(), tabs.end(), pages_.ActivePage());
    SendMessageW(wnd_, TCM_SETCURSEL, at == tabs.end() ? static_cast<WPARAM>(-1) : at - tabs.begin(), 0);
  }

  TPageControl& pages_ = As<TPageControl>();
};

}  // namespace

std::unique_ptr<TNativePeer> MakePageControlPeer(TWin32Backend& backend, TControl& control) {
  return std::make_unique<TPageControlPeer>(backend, control);
}

}  // namespace vantrel
