#pragma once

// A listener with backlog 0 that never accepts, its queue filled by the library's own
// connections: further connects to it hang until their time-out. For the server check
// and the speed test, whose probes must meet a server that never answers.

#include <memory>
#include <vector>

#include "net/net_error.h"
#include "net/socket_connection.h"

namespace vantrel::nettest {

class THangingServer {
 public:
  THangingServer() {
    for (int i = 0; i < 64; ++i) {
      auto filler = std::make_unique<TSocketConnection>();
      try {
        filler->Open("127.0.0.1", listener_.Port(), 300);
      } catch (const TNetError& e) {
        full_ = e.Kind() == TNetError::TKind::Timeout;
        return;
      }
      fillers_.push_back(std::move(filler));
    }
  }
  int Port() const { return listener_.Port(); }
  bool Full() const { return full_; }

 private:
  TTcpListener listener_{0, 0};
  std::vector<std::unique_ptr<TSocketConnection>> fillers_;
  bool full_ = false;
};

}  // namespace vantrel::nettest
