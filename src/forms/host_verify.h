#pragma once

// The host verify values of the session: the host window that is asked before every
// money-moving operation and the text shown when it refuses. The question itself is a
// window message, sent by the platform through the channel it installs here.
//
// The check fails closed: only a host window that still exists, still belongs to the
// process and thread that owned it at registration, receives the question and answers 0
// allows the operation. A window that went (another program may close it), a handle now
// of another owner, a question that could not be delivered: each refuses.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace vantrel {

// A window handle as the platform gives it; 0 is no window.
using THostWnd = std::uintptr_t;

// The process and thread that own a window.
struct THostWindowOwner {
  std::uint32_t ProcessId = 0;
  std::uint32_t ThreadId = 0;
  bool operator==(const THostWindowOwner&) const = default;
};

// How the platform asks the host and shows a refusal.
struct THostVerifyChannel {
  // Sends the question to `host` on behalf of `formWnd`: the host's answer, 0 = allowed;
  // none when it could not be delivered (no such window, a hung host, any failure).
  std::function<std::optional<std::intptr_t>(THostWnd host, THostWnd formWnd)> Ask;
  // Shows the refusal text to the user over `formWnd`.
  std::function<void(THostWnd formWnd, const std::string& refusalText)> ShowRefusal;
  // Who owns the window `host` now; none when there is no such window. Empty: the
  // platform has no owners to tell (the check then rests on Ask alone).
  std::function<std::optional<THostWindowOwner>(THostWnd host)> OwnerOf = {};
};

class THostVerify {
 public:
  // Zero until the host registers a window; zero again switches the check off.
  THostWnd HostVerifyWnd() const { return wnd_; }
  // UTF-8; empty until the host registers a text.
  const std::string& HostRefusalText() const { return refusalText_; }

  // SetVantrelVerify: keeps the window, its owner as the channel tells it now (install the
  // channel first) and a copy of the text.
  void SetHostVerify(THostWnd hostWnd, std::string_view refusalText);
  // The owner kept at registration; none without a window or when it had none.
  const std::optional<THostWindowOwner>& HostVerifyOwner() const { return owner_; }

  // Replaces the channel; with an empty one (the default) a registered host window
  // refuses every operation, as nobody can be asked.
  void SetChannel(THostVerifyChannel channel) { channel_ = std::move(channel); }

  // The verify check: true at once without a host window. Otherwise true only when the
  // window still has the owner kept at registration and the host, asked, answers 0; in
  // every other case it shows HostRefusalText and returns false.
  bool CheckHostVerify(THostWnd formWnd) const;

 private:
  bool HostAllows(THostWnd formWnd) const;

  THostWnd wnd_ = 0;
  std::optional<THostWindowOwner> owner_;
  std::string refusalText_;
  THostVerifyChannel channel_;
};

}  // namespace vantrel
