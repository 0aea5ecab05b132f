// One request round trip to the middleware simulator on loopback (the market funds
// query of a logged-in trader, connection kept open), against a raw socket echo that
// moves the same number of bytes each way. The ratio is what framing, encoding,
// decoding and the record set add to the bare network exchange.

#include <benchmark/benchmark.h>
#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "bench_goal.h"
#include "common/file_system.h"
#include "common/paths.h"
#include "net/socket_connection.h"
#include "protocol/requests_funds.h"
#include "protocol/requests_session.h"
#include "protocol/session.h"
#include "protocol/wire.h"
#include "vantrel-middleware/middleware_server.h"

namespace {

using namespace vantrel;
using vantrel::bench::ReportAlternation;
using vantrel::bench::TimeInAlternation;

// A home with a Bank.ini that keeps the connection open and points at the simulator.
std::string PrepareHome(int port) {
  const auto dir = std::filesystem::temp_directory_path() / "vantrel-round-trip-bench";
  std::filesystem::create_directories(dir);
  WriteFileAtomic((dir / "Bank.ini").string(), "[system]\r\nHost=127.0.0.1\r\nPort=" + std::to_string(port) +
                                                   "\r\nConnectStyle=1\r\nReadTimeOut=5000\r\n");
  SetAppPath(dir.string());
  return dir.string();
}

// A trader logged in at `port` (home prepared for it) and the market funds query, asked
// again at each call; the first failure is kept in Error and ends the asking.
class TLoggedInQuery {
 public:
  void LogIn(int port) {
    PrepareHome(port);
    TBankLogin login(session_);
    login.LogEnabled = false;
    login.Paras.CustTradeID = "A001";
    login.Paras.CustMoneyPwd = "123456";
    if (!login.Execute()) Error = "login failed: " + login.LastMsg;
    query_.LogEnabled = false;
    query_.Paras.CustTradeID = "A001";
    query_.CustTradeID = "A001";
    query_.CustMoneyPwd = "123456";
  }
  void Close() { session_.Close(); }
  void operator()() {
    if (!Error.empty()) return;
    if (!query_.Execute()) Error = "query failed: " + query_.LastMsg;
    benchmark::DoNotOptimize(query_.DataSet.RecordCount());
  }

  std::string Error;

 private:
  TNetState net_;
  TSession session_{net_};
  TQueryMarketMoney query_{session_};
};

middleware::TServerOptions AnyPortOptions() {
  middleware::TServerOptions options;
  options.Port = 0;
  return options;
}

// The simulator with the shipped scenario, a logged-in trader and the market funds query.
class TQueryExchange {
 public:
  TQueryExchange() : server_(middleware::ShippedScenario(), AnyPortOptions()) {
    server_.Start();
    client_.LogIn(server_.Port());
  }
  ~TQueryExchange() {
    client_.Close();
    server_.Stop();
  }
  void operator()() { client_(); }
  const std::string& Error() const { return client_.Error; }

 private:
  middleware::TMiddlewareServer server_;
  TLoggedInQuery client_;
};

// About the sizes of one market funds exchange (prefix, header and body each way).
struct TExchangeSize {
  std::size_t Request = 0;
  std::size_t Reply = 0;
};
constexpr TExchangeSize kMarketFundsSize{220, 260};

// --- Pinned to one CPU, against a server that sends a canned reply ---

// Keeps the calling thread on one CPU while it lives, and puts it back where it may run.
class TPinnedThread {
 public:
  explicit TPinnedThread(int cpu) {
    pthread_getaffinity_np(pthread_self(), sizeof before_, &before_);
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    pthread_setaffinity_np(pthread_self(), sizeof one, &one);
  }
  ~TPinnedThread() { pthread_setaffinity_np(pthread_self(), sizeof before_, &before_); }
  TPinnedThread(const TPinnedThread&) = delete;
  TPinnedThread& operator=(const TPinnedThread&) = delete;

 private:
  cpu_set_t before_{};
};

// A blocking ping-pong: a peer that answers each request-sized message with a reply-sized
// one, its thread on the CPU given (if any).
class TPingPong {
 public:
  explicit TPingPong(TExchangeSize size, std::optional<int> cpu = std::nullopt)
      : size_(size), request_(size.Request, 'q') {
    peer_ = std::thread([this, cpu] {
      std::optional<TPinnedThread> pinned;
      if (cpu) pinned.emplace(*cpu);
      auto conn = listener_.Accept(5000);
      if (!conn) return;
      const std::string reply(size_.Reply, 'r');
      try {
        // Until the client closes its end.
        while (true) {
          conn->ReadExact(size_.Request, 5000);
          conn->WriteAll(reply);
        }
      } catch (...) {
      }
    });
    client_.Open("127.0.0.1", listener_.Port(), 5000);
  }
  ~TPingPong() {
    client_.Close();
    peer_.join();
  }
  TPingPong(const TPingPong&) = delete;
  TPingPong& operator=(const TPingPong&) = delete;
  void operator()() {
    client_.WriteAll(request_);
    benchmark::DoNotOptimize(client_.ReadExact(size_.Reply, 5000));
  }

 private:
  TExchangeSize size_;
  std::string request_;
  TTcpListener listener_{0};
  std::thread peer_;
  TSocketConnection client_;
};

// One packet as a middleware frames it: the 6-byte prefix and the data it counts.
std::string ReadPacket(TSocketConnection& from, bool request) {
  std::string packet = from.ReadExact(PrefixSize, 5000);
  const auto length = request ? ParseRequestPrefixLength(packet) : ParsePrefixLength(packet);
  if (!length) throw std::runtime_error("not a packet");
  packet += from.ReadExact(*length, 5000);
  return packet;
}

// Between the client and the simulator: forwards the login and a first query as they
// are (so that the session and its key are the simulator's), keeping the query's reply;
// from then on answers every request itself with that reply, read and sent unchanged.
// Its thread runs on the CPU given.
class TCannedServer {
 public:
  TCannedServer(int simulatorPort, int cpu) : simulatorPort_(simulatorPort), cpu_(cpu) {
    thread_ = std::thread([this] { Serve(); });
  }
  ~TCannedServer() {
    listener_.Abort();
    if (client_) client_->Abort();
    thread_.join();
  }
  int Port() const { return listener_.Port(); }
  // From the next request on, the last reply is the canned one.
  void Can() { canned_ = true; }
  TExchangeSize Size() const { return {requestSize_, reply_.size()}; }

 private:
  void Serve() {
    TPinnedThread pinned(cpu_);
    try {
      client_ = listener_.Accept(5000);
      if (!client_) return;
      TSocketConnection simulator;
      simulator.Open("127.0.0.1", simulatorPort_, 5000);
      while (!canned_) {
        const std::string request = ReadPacket(*client_, true);
        simulator.WriteAll(request);
        reply_ = ReadPacket(simulator, false);
        requestSize_ = request.size();
        client_->WriteAll(reply_);
      }
      // The same query each time: a request of the same size, read as the ping-pong reads
      // its bytes, its framing checked.
      while (true) {
        const std::string request = client_->ReadExact(requestSize_, 5000);
        if (ParseRequestPrefixLength(request.substr(0, PrefixSize)) != requestSize_ - PrefixSize)
          throw std::runtime_error("a request of another size");
        client_->WriteAll(reply_);
      }
    } catch (...) {
    }
  }

  int simulatorPort_;
  int cpu_;
  TTcpListener listener_{0};
  std::unique_ptr<TSocketConnection> client_;
  std::atomic<bool> canned_{false};
  std::size_t requestSize_ = 0;
  std::string reply_;
  std::thread thread_;
};

// The market funds query of a logged-in trader against the canned server, the client on
// the CPU of the server.
class TCannedQuery {
 public:
  explicit TCannedQuery(int cpu)
      : simulator_(middleware::ShippedScenario(), AnyPortOptions()),
        canned_((simulator_.Start(), simulator_.Port()), cpu) {
    client_.LogIn(canned_.Port());
    (*this)();  // the reply that is canned
    canned_.Can();
  }
  ~TCannedQuery() {
    client_.Close();
    simulator_.Stop();
  }
  void operator()() { client_(); }
  const std::string& Error() const { return client_.Error; }
  TExchangeSize Size() const { return canned_.Size(); }

 private:
  middleware::TMiddlewareServer simulator_;
  TCannedServer canned_;
  TLoggedInQuery client_;
};

// The goal's ratio: the request and the ping-pong of its bytes in alternation, every
// thread of both on the CPU the benchmark started on.
void BM_PinnedRoundTripVersusPingPong(benchmark::State& state) {
  const int cpu = sched_getcpu();
  TPinnedThread pinned(cpu);
  TCannedQuery query(cpu);
  TPingPong pingPong(query.Size(), cpu);
  for (auto _ : state) ReportAlternation(state, TimeInAlternation(query, pingPong, 40, 250));
  if (!query.Error().empty()) state.SkipWithError(query.Error().c_str());
  state.counters["request_bytes"] = static_cast<double>(query.Size().Request);
  state.counters["reply_bytes"] = static_cast<double>(query.Size().Reply);
}

void BM_RequestRoundTrip(benchmark::State& state) {
  TQueryExchange exchange;
  for (auto _ : state) {
    exchange();
    if (!exchange.Error().empty()) {
      state.SkipWithError(exchange.Error().c_str());
      break;
    }
  }
}

void BM_RawSocketEcho(benchmark::State& state) {
  TPingPong echo(
      TExchangeSize{static_cast<std::size_t>(state.range(0)), static_cast<std::size_t>(state.range(1))});
  for (auto _ : state) echo();
}

// The goal's ratio: the request and the echo in alternation, the fastest round of each.
void BM_RoundTripVersusEcho(benchmark::State& state) {
  TQueryExchange exchange;
  TPingPong echo(kMarketFundsSize);
  for (auto _ : state) ReportAlternation(state, TimeInAlternation(exchange, echo, 40, 250));
  if (!exchange.Error().empty()) state.SkipWithError(exchange.Error().c_str());
}

}  // namespace

BENCHMARK(BM_RequestRoundTrip)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawSocketEcho)
    ->Args({kMarketFundsSize.Request, kMarketFundsSize.Reply})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RoundTripVersusEcho)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PinnedRoundTripVersusPingPong)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
  return vantrel::bench::RunWithGoals(argc, argv,
                                      {{"request round trip, canned reply, one CPU / ping-pong of its bytes",
                                        "BM_PinnedRoundTripVersusPingPong/iterations:1", "", "ratio", 1.2}});
}
