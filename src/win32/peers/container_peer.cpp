#include "win32/peers/container_peer.h"

#include "common/wide_text.h"
#include "win32/win32_backend.h"

namespace vantrel {

void TContainerPeer::Describe(TWindowPlan& plan) {
  plan.Class = win32_names::ContainerClass;
  plan.Style |= WS_CLIPCHILDREN;
  plan.OwnClass = true;
}

void TContainerPeer::EraseBackground(HDC dc) {
  RECT r{};
  GetClientRect(wnd_, &r);
  FillRect(dc, &r, backend_.BrushOf(backend_.BackgroundOf(control_)));
}

void TContainerPeer::Paint(HDC dc) {
  RECT r{};
  GetClientRect(wnd_, &r);
  SelectObject(dc, backend_.Fonts().Get(control_.Font(), backend_.ScaleOf(control_).Dpi));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, control_.Enabled() ? ToColorRef(control_.Font().Color, GetSysColor(COLOR_BTNTEXT))
                                      : GetSysColor(COLOR_GRAYTEXT));
  PaintFace(dc, r, WidenUtf8(control_.Caption()));
}

}  // namespace vantrel
