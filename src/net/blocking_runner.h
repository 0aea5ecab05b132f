#pragma once

// Where a client runs the parts of its calls that wait for the network (the connect with
// its proxy handshake, a write, a read). A window sets one on the shared client so that
// the work goes to a worker thread while the window thread keeps answering; without one
// the work runs on the calling thread. Everything around the work (the client's events,
// closing after a failure) stays on the calling thread.

#include <functional>
#include <string_view>

namespace vantrel {

class IBlockingRunner {
 public:
  virtual ~IBlockingRunner() = default;
  // A request begins and ends: the waits between them are that request's (`caption`
  // names it to the user).
  virtual void BeginRequest(std::string_view caption) = 0;
  virtual void EndRequest() = 0;
  // Runs `work` to its end and returns, or rethrows on the calling thread what it threw.
  virtual void Run(const std::function<void()>& work) = 0;
};

}  // namespace vantrel
