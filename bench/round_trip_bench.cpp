// One request round trip to the middleware simulator on loopback (the market funds
// query of a logged-in trader, connection kept open), against a raw socket echo that
// moves the same number of bytes each way. The ratio is what framing, encoding,
// decoding and the record set add to the bare network exchange.

#include <benchmark/benchmark.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "bench_goal.h"
#include "common/file_system.h"
#include "common/paths.h"
#include "net/socket_connection.h"
#include "protocol/requests_funds.h"
#include "protocol/requests_session.h"
#include "protocol/session.h"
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

// The simulator with the shipped scenario, a logged-in trader and the market funds query.
class TQueryExchange {
 public:
  TQueryExchange() : server_(middleware::ShippedScenario(), Options()) {
    server_.Start();
    PrepareHome(server_.Port());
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
  ~TQueryExchange() {
    session_.Close();
    server_.Stop();
  }
  void operator()() {
    if (!Error.empty()) return;
    if (!query_.Execute()) Error = "query failed: " + query_.LastMsg;
    benchmark::DoNotOptimize(query_.DataSet.RecordCount());
  }

  std::string Error;

 private:
  static middleware::TServerOptions Options() {
    middleware::TServerOptions options;
    options.Port = 0;
    return options;
  }
  middleware::TMiddlewareServer server_;
  TNetState net_;
  TSession session_{net_};
  TQueryMarketMoney query_{session_};
};

// About the sizes of one market funds exchange (prefix, header and body each way).
struct TExchangeSize {
  std::size_t Request = 0;
  std::size_t Reply = 0;
};
constexpr TExchangeSize kMarketFundsSize{220, 260};

// A raw socket echo: a peer that answers each request-sized message with a reply-sized one.
class TEchoExchange {
 public:
  explicit TEchoExchange(TExchangeSize size) : size_(size), request_(size.Request, 'q') {
    peer_ = std::thread([this] {
      auto conn = listener_.Accept(5000);
      if (!conn) return;
      const std::string reply(size_.Reply, 'r');
      try {
        while (!stop_) {
          conn->ReadExact(size_.Request, 5000);
          conn->WriteAll(reply);
        }
      } catch (...) {
      }
    });
    client_.Open("127.0.0.1", listener_.Port(), 5000);
  }
  ~TEchoExchange() {
    stop_ = true;
    client_.Close();
    peer_.join();
  }
  void operator()() {
    client_.WriteAll(request_);
    benchmark::DoNotOptimize(client_.ReadExact(size_.Reply, 5000));
  }

 private:
  TExchangeSize size_;
  std::string request_;
  TTcpListener listener_{0};
  std::atomic<bool> stop_{false};
  std::thread peer_;
  TSocketConnection client_;
};

void BM_RequestRoundTrip(benchmark::State& state) {
  TQueryExchange exchange;
  for (auto _ : state) {
    exchange();
    if (!exchange.Error.empty()) {
      state.SkipWithError(exchange.Error.c_str());
      break;
    }
  }
}

void BM_RawSocketEcho(benchmark::State& state) {
  TEchoExchange echo(
      TExchangeSize{static_cast<std::size_t>(state.range(0)), static_cast<std::size_t>(state.range(1))});
  for (auto _ : state) echo();
}

// The goal's ratio: the request and the echo in alternation, the fastest round of each.
void BM_RoundTripVersusEcho(benchmark::State& state) {
  TQueryExchange exchange;
  TEchoExchange echo(kMarketFundsSize);
  for (auto _ : state) ReportAlternation(state, TimeInAlternation(exchange, echo, 40, 250));
  if (!exchange.Error.empty()) state.SkipWithError(exchange.Error.c_str());
}

}  // namespace

BENCHMARK(BM_RequestRoundTrip)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawSocketEcho)
    ->Args({kMarketFundsSize.Request, kMarketFundsSize.Reply})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RoundTripVersusEcho)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
  return vantrel::bench::RunWithGoals(argc, argv,
                                      {{"request round trip / raw socket echo of the same bytes",
                                        "BM_RoundTripVersusEcho/iterations:1", "", "ratio", 1.05}});
}
