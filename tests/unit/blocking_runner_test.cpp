// The shared client with a runner: each wait of a connect, write and read runs where the
// runner puts it (here a thread of its own), the client's state and events stay on the
// calling thread, and Abort from the calling thread ends a wait blocked on the other.

#include "net/blocking_runner.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "hanging_server.h"
#include "net/net_error.h"
#include "net/proxy_tcp_client.h"
#include "net_test_support.h"

namespace vantrel {
namespace {

using nettest::TLoopbackServer;
using nettest::TTestSocket;

// Runs each work on a thread of its own, optionally aborting the client from the calling
// thread while it runs, and records where the work ran.
class TThreadRunner final : public IBlockingRunner {
 public:
  explicit TThreadRunner(TProxyTCPClient& client) : client_(client) {}
  void BeginRequest(std::string_view) override {}
  void EndRequest() override {}
  void Run(const std::function<void()>& work) override {
    std::exception_ptr failure;
    std::thread worker([&] {
      workThreads.push_back(std::this_thread::get_id());
      try {
        work();
      } catch (...) {
        failure = std::current_exception();
      }
    });
    if (abortWhileRunning) client_.Abort();
    worker.join();
    if (failure) std::rethrow_exception(failure);
  }
  bool abortWhileRunning = false;
  std::vector<std::thread::id> workThreads;

 private:
  TProxyTCPClient& client_;
};

TNetError::TKind AbortedKind(const std::function<void()>& body) {
  try {
    body();
  } catch (const TNetError& e) {
    return e.Kind();
  }
  ADD_FAILURE() << "nothing was thrown";
  return TNetError::TKind::Usage;
}

TEST(BlockingRunner, EachWaitRunsOnTheRunnersThreadAndTheEventsOnTheCallersThread) {
  TLoopbackServer server(nettest::EchoUntilClosed);
  TProxyTCPClient client;
  TThreadRunner runner(client);
  client.SetRunner(&runner);
  const std::thread::id caller = std::this_thread::get_id();
  std::vector<std::string> events;
  client.OnConnected = [&] {
    EXPECT_EQ(std::this_thread::get_id(), caller);
    events.push_back("connected");
  };
  client.OnDisconnected = [&] {
    EXPECT_EQ(std::this_thread::get_id(), caller);
    events.push_back("disconnected");
  };
  client.SetHost("127.0.0.1");
  client.SetPort(server.Port());
  client.Connect(5000);
  std::size_t written = 0;
  client.WriteAll("abc", written);
  EXPECT_EQ(written, 3u);
  EXPECT_EQ(client.ReadExact(3), "abc");
  client.Disconnect();
  EXPECT_EQ(events, (std::vector<std::string>{"connected", "disconnected"}));
  ASSERT_EQ(runner.workThreads.size(), 3u);  // the connect, the write, the read
  for (const std::thread::id id : runner.workThreads) EXPECT_NE(id, caller);
  client.SetRunner(nullptr);
}

TEST(BlockingRunner, AbortFromTheCallersThreadEndsTheWaitOnTheOtherAndStaysUntilCleared) {
  nettest::THangingServer hanging;
  TLoopbackServer silent([](TTestSocket& socket) {
    while (!socket.RecvSome().empty()) {
    }
  });
  struct TCase {
    const char* Name;
    bool Connecting;  // else a read of a connection that never answers
  };
  for (const TCase c : {TCase{"a connect that hangs", true}, TCase{"a read that is never answered", false}}) {
    SCOPED_TRACE(c.Name);
    if (c.Connecting && !hanging.Full()) continue;  // the system accepts every connect
    TProxyTCPClient client;
    TThreadRunner runner(client);
    client.SetRunner(&runner);
    int disconnected = 0;
    client.OnDisconnected = [&] { ++disconnected; };
    client.SetHost("127.0.0.1");
    client.SetPort(c.Connecting ? hanging.Port() : silent.Port());
    if (!c.Connecting) client.Connect(5000);
    runner.abortWhileRunning = true;
    EXPECT_EQ(AbortedKind([&] { c.Connecting ? client.Connect(60000) : void(client.ReadExact(1)); }),
              TNetError::TKind::Aborted);
    EXPECT_TRUE(client.Aborted());
    EXPECT_FALSE(client.Connected());
    EXPECT_EQ(disconnected, c.Connecting ? 0 : 1);
    // Every later wait fails the same way until the next request clears it.
    runner.abortWhileRunning = false;
    client.SetPort(silent.Port());
    EXPECT_EQ(AbortedKind([&] { client.Connect(5000); }), TNetError::TKind::Aborted);
    client.ClearAbort();
    client.Connect(5000);
    EXPECT_TRUE(client.Connected());
    client.Disconnect();
    client.SetRunner(nullptr);
  }
}

}  // namespace
}  // namespace vantrel
