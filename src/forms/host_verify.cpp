/*
 * Refuses an operation only when a host window is set, an Ask function is installed and its answer
 * is not zero.
 */
#include "forms/host_verify.h"

namespace vantrel {

void THostVerify::SetHostVerify(THostWnd hostWnd, std::string_view refusalText) {
  wnd_ = hostWnd;
  refusalText_.assign(refusalText);
}

bool THostVerify::CheckHostVerify(THostWnd formWnd) const {
  if (wnd_ == 0 || !channel_.Ask) return true;
  if (channel_.Ask(wnd_, formWnd) == 0) return true;
  if (channel_.ShowRefusal) channel_.ShowRefusal(formWnd, refusalText_);
  return false;
}

}  // namespace vantrel
