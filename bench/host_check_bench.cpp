// The server check over 100 loopback servers that answer after different delays (5 to
// 500 ms): how long after the slowest server answered its final state reaches the
// receiver. A connect on loopback completes at once, so the delays are made where the
// check waits for a peer anyway: the probes go through a SOCKS 5 proxy on loopback (as
// with a configured proxy), which answers a probe's CONNECT only once the target server
// has answered the proxy's own connection, by sending one byte after its delay.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench_goal.h"
#include "common/message_sink.h"
#include "net/socket_connection.h"
#include "net/socks_param.h"
#include "servers/host_check.h"

namespace {

using namespace vantrel;
using Clock = std::chrono::steady_clock;

constexpr int kServers = 100;
constexpr int kIoLimitMs = 10000;  // only a hang ever reaches it

std::chrono::milliseconds DelayOf(int index) {  // 5 to 500 ms, in a scattered order
  return std::chrono::milliseconds(5 * ((index * 37) % kServers + 1));
}

// One target server: takes one connection and answers it with one byte after its delay
// (never, for a server that never answers). Answered() is when it accepted (the answer
// of a direct connection) or wrote its byte (the answer a proxy waits for).
class TDelayedServer {
 public:
  TDelayedServer(std::chrono::milliseconds delay, bool answers)
      : delay_(delay), answers_(answers), thread_([this] { Serve(); }) {}
  ~TDelayedServer() {
    listener_.Abort();
    thread_.join();
  }
  int Port() const { return listener_.Port(); }
  Clock::time_point Answered() const { return answered_; }  // once the run is over

 private:
  void Serve() {
    try {
      auto connection = listener_.Accept(kIoLimitMs);
      if (!connection) return;
      answered_ = Clock::now();
      if (!answers_) {
        connection->ReadSome(1, kIoLimitMs);  // silent until the proxy lets go
        return;
      }
      std::this_thread::sleep_for(delay_);
      connection->WriteAll("!");
      answered_ = Clock::now();
      connection->ReadSome(1, kIoLimitMs);  // holds the connection until the proxy lets go
    } catch (...) {
    }
  }

  TTcpListener listener_{0, 4};
  std::chrono::milliseconds delay_;
  bool answers_;
  Clock::time_point answered_{};
  std::thread thread_;
};

// A server that never completes a connection: a listener whose queue of connections is
// already full (the fillers), so the system drops a new connect's SYN and the connect
// waits until its time-out.
class TFullServer {
 public:
  TFullServer() {
    for (int i = 0; i < 8; ++i) {
      auto filler = std::make_unique<TSocketConnection>();
      try {
        filler->Open("127.0.0.1", listener_.Port(), 50);
      } catch (...) {
        return;  // the queue is full
      }
      fillers_.push_back(std::move(filler));
    }
  }
  int Port() const { return listener_.Port(); }

 private:
  TTcpListener listener_{0, 0};
  std::vector<std::unique_ptr<TSocketConnection>> fillers_;
};

// A SOCKS 5 proxy without authentication that answers CONNECT once the target has
// answered it.
class TWaitingProxy {
 public:
  TWaitingProxy() : thread_([this] { AcceptAll(); }) {}
  ~TWaitingProxy() {
    listener_.Abort();
    thread_.join();
    for (auto& t : sessions_) t.join();
  }
  int Port() const { return listener_.Port(); }

 private:
  void AcceptAll() {
    while (auto connection = listener_.Accept(kIoLimitMs)) {
      std::shared_ptr<TSocketConnection> client = std::move(connection);
      sessions_.emplace_back([client] { Session(*client); });
    }
  }

  static void Session(TSocketConnection& client) {
    try {
      const std::string greeting = client.ReadExact(2, kIoLimitMs);
      client.ReadExact(static_cast<unsigned char>(greeting[1]), kIoLimitMs);
      client.WriteAll(std::string("\x05\x00", 2));
      const std::string head = client.ReadExact(4, kIoLimitMs);
      if (head[3] != '\x01') return;  // the probes name their targets by IPv4 address
      client.ReadExact(4, kIoLimitMs);
      const std::string port = client.ReadExact(2, kIoLimitMs);
      TSocketConnection target;
      target.Open("127.0.0.1",
                  static_cast<unsigned char>(port[0]) * 256 + static_cast<unsigned char>(port[1]),
                  kIoLimitMs);
      target.ReadExact(1, kIoLimitMs);  // the target's answer
      client.WriteAll(std::string("\x05\x00\x00\x01\x7f\x00\x00\x01\x00\x00", 10));
      client.ReadSome(1, kIoLimitMs);  // until the probe closes
    } catch (...) {
    }
  }

  TTcpListener listener_{0, 256};  // the probes all connect at once
  std::vector<std::thread> sessions_;
  std::thread thread_;
};

// Keeps when each host's final state (connected or timed out) arrived, and when its last
// attempt began (its last "testing" state).
class TFinalStates final : public IMessageSink {
 public:
  void Post(unsigned msg, std::intptr_t wParam, std::intptr_t lParam) override {
    if (msg != WM_HOSTSTATE || lParam < 1 || lParam > kServers) return;
    const std::uint16_t state = StateOfParam(wParam);
    const auto at = static_cast<std::size_t>(lParam - 1);
    std::lock_guard lock(mutex_);
    // A failed attempt says "testing" once more as it ends: only the first of an attempt counts.
    const std::uint16_t attempt = static_cast<std::uint16_t>(wParam & 0xFFFF);
    if (state == host_state::Testing && attempt > attempts_[at]) {
      attempts_[at] = attempt;
      attempted_[at] = Clock::now();
    }
    if (state != host_state::Connected && state != host_state::TimedOut) return;
    arrived_[at] = Clock::now();
    connected_ += state == host_state::Connected ? 1 : 0;
    // The waiting thread is woken once, by the last: a wake-up per state would charge the
    // check with this sink's own system calls.
    if (++finals_ == kServers) changed_.notify_all();
  }
  bool WaitForAll(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [this] { return finals_ >= kServers; });
  }
  Clock::time_point Last() const {
    std::lock_guard lock(mutex_);
    return *std::max_element(arrived_.begin(), arrived_.end());
  }
  // The latest final state after its attempt's time-out ran out, in milliseconds.
  double WorstTimeOutLagMs(std::chrono::milliseconds timeOut) const {
    std::lock_guard lock(mutex_);
    double worst = -1e9;
    for (std::size_t i = 0; i < arrived_.size(); ++i)
      worst = std::max(
          worst, std::chrono::duration<double, std::milli>(arrived_[i] - (attempted_[i] + timeOut)).count());
    return worst;
  }
  int Connected() const {
    std::lock_guard lock(mutex_);
    return connected_;
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Clock::time_point> arrived_ = std::vector<Clock::time_point>(kServers);
  std::vector<Clock::time_point> attempted_ = std::vector<Clock::time_point>(kServers);
  std::vector<std::uint16_t> attempts_ = std::vector<std::uint16_t>(kServers);
  int finals_ = 0;
  int connected_ = 0;
};

// How the probes reach their servers, and whether these answer.
enum TScenario : int {
  kProxyAnswering,  // through the SOCKS 5 proxy, servers answering after 5 to 500 ms
  kDirect,          // straight to servers that accept at once
  kProxySilent,     // through the proxy, servers that never answer: every probe times out
  kDirectSilent,    // straight to servers whose connection queue is full: the connects time out
};

void BM_LastStateLag(benchmark::State& state) {
  const auto scenario = static_cast<TScenario>(state.range(0));
  const bool viaProxy = scenario == kProxyAnswering || scenario == kProxySilent;
  const bool timesOut = scenario == kProxySilent || scenario == kDirectSilent;
  constexpr int kTimeOutSeconds = 1;
  double worstLagMs = -1e9, totalLagMs = 0, runMs = 0;
  int connected = kServers;
  for (auto _ : state) {
    std::unique_ptr<TWaitingProxy> proxy;
    if (viaProxy) proxy = std::make_unique<TWaitingProxy>();
    std::vector<std::unique_ptr<TDelayedServer>> servers;
    std::vector<std::unique_ptr<TFullServer>> fullServers;
    std::vector<int> ports;
    for (int i = 0; i < kServers; ++i) {
      if (scenario == kDirectSilent) {
        fullServers.push_back(std::make_unique<TFullServer>());
        ports.push_back(fullServers.back()->Port());
      } else {
        servers.push_back(std::make_unique<TDelayedServer>(DelayOf(i), !timesOut));
        ports.push_back(servers.back()->Port());
      }
    }
    TNetState net;
    if (viaProxy) {
      TSocksParam socks;
      socks.UseSocks = true;
      socks.SocksType = 2;  // SOCKS 5
      socks.SocksHost = "127.0.0.1";
      socks.SocksPort = proxy->Port();
      socks.SocksAuth = false;
      net.SetSocksSettings(socks);
    }
    TFinalStates sink;
    {
      THostRespondCheck check(net);
      check.TimeOut = kTimeOutSeconds;
      check.SetNotifyWnd(&sink);
      for (int i = 0; i < kServers; ++i)
        check.AddHost(i + 1, "127.0.0.1", ports[static_cast<std::size_t>(i)]);
      const auto started = Clock::now();
      check.Start(kServers, false);
      if (!sink.WaitForAll(std::chrono::milliseconds(kIoLimitMs))) {
        state.SkipWithError("not every server reached a final state");
        return;
      }
      runMs = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
      check.SetNotifyWnd(nullptr);
    }
    double lagMs = 0;
    if (timesOut) {
      lagMs = sink.WorstTimeOutLagMs(std::chrono::seconds(kTimeOutSeconds));
    } else {
      Clock::time_point slowest{};
      for (const auto& s : servers) slowest = std::max(slowest, s->Answered());
      lagMs = std::chrono::duration<double, std::milli>(sink.Last() - slowest).count();
    }
    worstLagMs = std::max(worstLagMs, lagMs);
    totalLagMs += lagMs;
    connected = std::min(connected, sink.Connected());
  }
  state.counters["worst_lag_ms"] = worstLagMs;
  state.counters["mean_lag_ms"] = totalLagMs / static_cast<double>(state.iterations());
  state.counters["run_ms"] = runMs;
  state.counters["connected"] = connected;
}
BENCHMARK(BM_LastStateLag)
    ->Arg(kProxyAnswering)
    ->Arg(kDirect)
    ->Arg(kProxySilent)
    ->Arg(kDirectSilent)
    ->ArgName("scenario")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  const auto lag = [](const char* what, const char* scenario) {
    return vantrel::bench::TGoal{
        std::string("server check, 100 servers: last state after ") + what,
        std::string("BM_LastStateLag/scenario:") + scenario + "/iterations:3/real_time",
        "",
        "worst_lag_ms",
        1,
        " ms"};
  };
  return vantrel::bench::RunWithGoals(
      argc, argv,
      {lag("the slowest answer, SOCKS 5, answers after 5-500 ms", "0"),
       lag("the slowest accept, direct", "1"), lag("the time-out, SOCKS 5, servers that never answer", "2"),
       lag("the time-out, direct, servers that never accept", "3")});
}
