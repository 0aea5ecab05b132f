#include "forms/host_verify.h"

namespace vantrel {
namespace {

struct THostVerifyState {
  THostWnd Wnd = 0;
  std::string RefusalText;
  THostVerifyChannel Channel;
};

THostVerifyState& State() {
  static THostVerifyState state;
  return state;
}

}  // namespace

THostWnd HostVerifyWnd() { return State().Wnd; }

const std::string& HostRefusalText() { return State().RefusalText; }

void SetHostVerify(THostWnd hostWnd, std::string_view refusalText) {
  State().Wnd = hostWnd;
  State().RefusalText.assign(refusalText);
}

void SetHostVerifyChannel(THostVerifyChannel channel) { State().Channel = std::move(channel); }

bool CheckHostVerify(THostWnd formWnd) {
  THostVerifyState& state = State();
  if (state.Wnd == 0 || !state.Channel.Ask) return true;
  if (state.Channel.Ask(state.Wnd, formWnd) == 0) return true;
  if (state.Channel.ShowRefusal) state.Channel.ShowRefusal(formWnd, state.RefusalText);
  return false;
}

}  // namespace vantrel
