#pragma once

// The host verify values of the session: the host window that is asked before every
// money-moving operation and the text shown when it refuses. The question itself is a
// window message, sent by the platform through the channel it installs here.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace vantrel {

// A window handle as the platform gives it; 0 is no window.
using THostWnd = std::uintptr_t;

// How the platform asks the host and shows a refusal.
struct THostVerifyChannel {
  // Sends the question to `host` on behalf of `formWnd`; the host's answer, 0 = allowed.
  std::function<std::intptr_t(THostWnd host, THostWnd formWnd)> Ask;
  // Shows the refusal text to the user over `formWnd`.
  std::function<void(THostWnd formWnd, const std::string& refusalText)> ShowRefusal;
};

class THostVerify {
 public:
  // Zero until the host registers a window; zero again switches the check off.
  THostWnd HostVerifyWnd() const { return wnd_; }
  // UTF-8; empty until the host registers a text.
  const std::string& HostRefusalText() const { return refusalText_; }

  // SetVantrelVerify: keeps the window and a copy of the text.
  void SetHostVerify(THostWnd hostWnd, std::string_view refusalText);

  // Replaces the channel; an empty one (the default) allows every operation without
  // asking.
  void SetChannel(THostVerifyChannel channel) { channel_ = std::move(channel); }

  // The verify check: true at once without a host window; otherwise asks the host and,
  // on any non-zero answer, shows HostRefusalText and returns false.
  bool CheckHostVerify(THostWnd formWnd) const;

 private:
  THostWnd wnd_ = 0;
  std::string refusalText_;
  THostVerifyChannel channel_;
};

}  // namespace vantrel
