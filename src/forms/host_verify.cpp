#include "forms/host_verify.h"

namespace vantrel {

void THostVerify::SetHostVerify(THostWnd hostWnd, std::string_view refusalText) {
  wnd_ = hostWnd;
  owner_ = hostWnd != 0 && channel_.OwnerOf ? channel_.OwnerOf(hostWnd) : std::nullopt;
  refusalText_.assign(refusalText);
}

bool THostVerify::CheckHostVerify(THostWnd formWnd) const {
  if (wnd_ == 0) return true;
  if (HostAllows(formWnd)) return true;
  if (channel_.ShowRefusal) channel_.ShowRefusal(formWnd, refusalText_);
  return false;
}

bool THostVerify::HostAllows(THostWnd formWnd) const {
  if (!channel_.Ask) return false;
  if (channel_.OwnerOf) {
    // The handle must still name the window registered: closed, or now another
    // program's window, it is asked nothing.
    const std::optional<THostWindowOwner> now = channel_.OwnerOf(wnd_);
    if (!owner_ || !now || *now != *owner_) return false;
  }
  const std::optional<std::intptr_t> answer = channel_.Ask(wnd_, formWnd);
  return answer && *answer == 0;
}

}  // namespace vantrel
