#pragma once

// Where a request object reports its log blocks: the window that owns it. The Win32
// backend sends WM_TRANSFER_LOG / WM_TRANSFER_NOTIFY; tests and the command-line client
// collect the calls. Delivered synchronously: the receiver has handled the text when
// the call returns and must copy it.

#include <string>

namespace vantrel {

inline constexpr unsigned WM_USER_BASE = 0x0400;
inline constexpr unsigned WM_TRANSFER_LOG = WM_USER_BASE + 1001;
inline constexpr unsigned WM_TRANSFER_NOTIFY = WM_USER_BASE + 1002;

class ITransferSink {
 public:
  virtual ~ITransferSink() = default;
  // msg is WM_TRANSFER_LOG (text = the whole block) or WM_TRANSFER_NOTIFY (text = the
  // bare message); level 0, 1 or 2.
  virtual void Deliver(unsigned msg, const std::string& text, int level) = 0;
};

}  // namespace vantrel
