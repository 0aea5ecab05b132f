// A label: a window of the backend's label class that paints its caption.

#include <memory>

#include "common/wide_text.h"
#include "ui/std_controls.h"
#include "win32/peers/native_peer.h"
#include "win32/win32_backend.h"

namespace vantrel {
namespace {

class TLabelPeer final : public TOwnWindowPeer {
 public:
  using TOwnWindowPeer::TOwnWindowPeer;
  void Describe(TWindowPlan& plan) override {
    plan.Class = win32_names::LabelClass;
    plan.OwnClass = true;
  }
  void Paint(HDC dc) override {
    RECT r{};
    GetClientRect(wnd_, &r);
    FillRect(dc, &r, backend_.BrushOf(backend_.BackgroundOf(control_)));
    SelectObject(dc, backend_.Fonts().Get(control_.Font(), backend_.ScaleOf(control_).Dpi));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, control_.Enabled() ? ToColorRef(control_.Font().Color, GetSysColor(COLOR_WINDOWTEXT))
                                        : GetSysColor(COLOR_GRAYTEXT));
    UINT flags = label_.WordWrap() ? DT_WORDBREAK : DT_SINGLELINE;
    flags |= label_.Alignment() == TAlignment::Center         ? DT_CENTER
             : label_.Alignment() == TAlignment::RightJustify ? DT_RIGHT
                                                              : DT_LEFT;
    if (!label_.WordWrap()) {
      if (label_.Layout() == TVerticalAlignment::Center) flags |= DT_VCENTER;
      if (label_.Layout() == TVerticalAlignment::Bottom) flags |= DT_BOTTOM;
    }
    const std::wstring text = WidenUtf8(control_.Caption());
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, flags);
  }
  bool RepaintsOnSetText() const override { return true; }

 private:
  TLabel& label_ = As<TLabel>();
};

}  // namespace

std::unique_ptr<TNativePeer> MakeLabelPeer(TWin32Backend& backend, TControl& control) {
  return std::make_unique<TLabelPeer>(backend, control);
}

}  // namespace vantrel
