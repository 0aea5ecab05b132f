#pragma once

// Servers that never answer. THangingServer: a listener with backlog 0 that never
// accepts, its queue filled by the library's own connections: further connects to it
// hang until their time-out. For the server check and the speed test, whose probes must
// meet a server that never answers. TSilentServer: accepts at once and then says nothing,
// as a stalled proxy does, so a client hangs in its proxy handshake.

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "net/net_error.h"
#include "net/socket_connection.h"
#include "net_test_support.h"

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

// Reads and drops whatever a client sends, never writing a byte. A connection is closed
// when the client closes it or, as a real proxy eventually gives up, after `giveUp`; so a
// client that is not bounded fails late instead of hanging its test for ever.
class TSilentServer : public TLoopbackServer {
 public:
  explicit TSilentServer(std::chrono::milliseconds giveUp = std::chrono::seconds(20))
      : TLoopbackServer([giveUp](TTestSocket& socket) {
          const auto end = std::chrono::steady_clock::now() + giveUp;
          for (;;) {
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0) return;
            if (socket.WaitReadable(std::min<std::chrono::milliseconds>(left, std::chrono::seconds(1))) &&
                socket.RecvSome().empty()) {
              return;
            }
          }
        }) {}
};

}  // namespace vantrel::nettest
