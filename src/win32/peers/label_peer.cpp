#include "win32/peers/label_peer.h"

#include "common/wide_text.h"
#include "win32/win32_backend.h"

namespace vantrel {

void TLabelPeer::Describe(TWindowSpec& spec) {
  spec.Class = win32_names::LabelClass;
  spec.OwnClass = true;
}

void TLabelPeer::Apply(TProp what) {
  TNativePeer::Apply(what);
  if (what == TProp::Text) InvalidateRect(wnd_, nullptr, TRUE);
}

void TLabelPeer::Paint(HDC dc) {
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

}  // namespace vantrel
