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

// One target server: takes one connection and answers it with one byte after its delay.
class TDelayedServer {
 public:
  explicit TDelayedServer(std::chrono::milliseconds delay) : delay_(delay), thread_([this] { Serve(); }) {}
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
      std::this_thread::sleep_for(delay_);
      connection->WriteAll("!");
      answered_ = Clock::now();
      connection->ReadSome(1, kIoLimitMs);  // holds the connection until the proxy lets go
    } catch (...) {
    }
  }

  TTcpListener listener_{0, 4};
  std::chrono::milliseconds delay_;
  Clock::time_point answered_{};
  std::thread thread_;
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

// Keeps when each host's final state (connected or timed out) arrived.
class TFinalStates final : public IMessageSink {
 public:
  void Post(unsigned msg, std::intptr_t wParam, std::intptr_t lParam) override {
    if (msg != WM_HOSTSTATE || lParam < 1 || lParam > kServers) return;
    const std::uint16_t state = StateOfParam(wParam);
    if (state != host_state::Connected && state != host_state::TimedOut) return;
    std::lock_guard lock(mutex_);
    arrived_[static_cast<std::size_t>(lParam - 1)] = Clock::now();
    connected_ += state == host_state::Connected ? 1 : 0;
    ++finals_;
    changed_.notify_all();
  }
  bool WaitForAll(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [this] { return finals_ >= kServers; });
  }
  Clock::time_point Last() const {
    std::lock_guard lock(mutex_);
    return *std::max_element(arrived_.begin(), arrived_.end());
  }
  int Connected() const {
    std::lock_guard lock(mutex_);
    return connected_;
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Clock::time_point> arrived_ = std::vector<Clock::time_point>(kServers);
  int finals_ = 0;
  int connected_ = 0;
};

void BM_LastStateLag(benchmark::State& state) {
  double worstLagMs = 0, totalLagMs = 0, runMs = 0;
  int connected = kServers;
  for (auto _ : state) {
    TWaitingProxy proxy;
    std::vector<std::unique_ptr<TDelayedServer>> servers;
    for (int i = 0; i < kServers; ++i) servers.push_back(std::make_unique<TDelayedServer>(DelayOf(i)));
    TNetState net;
    TSocksParam socks;
    socks.UseSocks = true;
    socks.SocksType = 2;  // SOCKS 5
    socks.SocksHost = "127.0.0.1";
    socks.SocksPort = proxy.Port();
    socks.SocksAuth = false;
    net.SetSocksSettings(socks);
    TFinalStates sink;
    {
      THostRespondCheck check(net);
      check.SetNotifyWnd(&sink);
      for (int i = 0; i < kServers; ++i)
        check.AddHost(i + 1, "127.0.0.1", servers[static_cast<std::size_t>(i)]->Port());
      const auto started = Clock::now();
      check.Start(kServers, false);
      if (!sink.WaitForAll(std::chrono::milliseconds(kIoLimitMs))) {
        state.SkipWithError("not every server reached a final state");
        return;
      }
      runMs = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
      check.SetNotifyWnd(nullptr);
    }
    Clock::time_point slowest{};
    for (const auto& s : servers) slowest = std::max(slowest, s->Answered());
    const double lagMs = std::chrono::duration<double, std::milli>(sink.Last() - slowest).count();
    worstLagMs = std::max(worstLagMs, lagMs);
    totalLagMs += lagMs;
    connected = std::min(connected, sink.Connected());
  }
  state.counters["worst_lag_ms"] = worstLagMs;
  state.counters["mean_lag_ms"] = totalLagMs / static_cast<double>(state.iterations());
  state.counters["run_ms"] = runMs;
  state.counters["connected"] = connected;
}
BENCHMARK(BM_LastStateLag)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return vantrel::bench::RunWithGoals(
      argc, argv,
      {{"server check: last state after the slowest answer (100 servers)",
        "BM_LastStateLag/iterations:5/real_time", "", "worst_lag_ms", 50, " ms"}});
}
