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

// A home with a Bank.ini that keeps the connection open and points at the simulator.
std::string PrepareHome(int port) {
  const auto dir = std::filesystem::temp_directory_path() / "vantrel-round-trip-bench";
  std::filesystem::create_directories(dir);
  WriteFileAtomic((dir / "Bank.ini").string(), "[system]\r\nHost=127.0.0.1\r\nPort=" + std::to_string(port) +
                                                   "\r\nConnectStyle=1\r\nReadTimeOut=5000\r\n");
  SetAppPath(dir.string());
  return dir.string();
}

void BM_RequestRoundTrip(benchmark::State& state) {
  middleware::TServerOptions options;
  options.Port = 0;
  middleware::TMiddlewareServer server(middleware::ShippedScenario(), options);
  server.Start();
  PrepareHome(server.Port());

  TNetState net;
  TSession session(net);
  TBankLogin login(session);
  login.LogEnabled = false;
  login.Paras.CustTradeID = "A001";
  login.Paras.CustMoneyPwd = "123456";
  if (!login.Execute()) {
    state.SkipWithError(("login failed: " + login.LastMsg).c_str());
    return;
  }
  TQueryMarketMoney query(session);
  query.LogEnabled = false;
  query.Paras.CustTradeID = "A001";
  query.CustTradeID = "A001";
  query.CustMoneyPwd = "123456";
  for (auto _ : state) {
    if (!query.Execute()) {
      state.SkipWithError(("query failed: " + query.LastMsg).c_str());
      break;
    }
    benchmark::DoNotOptimize(query.DataSet.RecordCount());
  }
  session.Close();
  server.Stop();
}

// About the sizes of one market funds exchange (prefix, header and body each way).
struct TExchangeSize {
  std::size_t Request = 0;
  std::size_t Reply = 0;
};

void BM_RawSocketEcho(benchmark::State& state) {
  // The echo server answers each request-sized message with a reply-sized one.
  const TExchangeSize size{static_cast<std::size_t>(state.range(0)),
                           static_cast<std::size_t>(state.range(1))};
  TTcpListener listener(0);
  std::atomic<bool> stop{false};
  std::thread peer([&] {
    auto conn = listener.Accept(5000);
    if (!conn) return;
    const std::string reply(size.Reply, 'r');
    try {
      while (!stop) {
        conn->ReadExact(size.Request, 5000);
        conn->WriteAll(reply);
      }
    } catch (...) {
    }
  });
  TSocketConnection client;
  client.Open("127.0.0.1", listener.Port(), 5000);
  const std::string request(size.Request, 'q');
  for (auto _ : state) {
    client.WriteAll(request);
    benchmark::DoNotOptimize(client.ReadExact(size.Reply, 5000));
  }
  stop = true;
  client.Close();
  peer.join();
}

}  // namespace

BENCHMARK(BM_RequestRoundTrip)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawSocketEcho)->Args({220, 260})->Unit(benchmark::kMicrosecond);
int main(int argc, char** argv) {
  return vantrel::bench::RunWithGoals(argc, argv,
                                      {{"request round trip / raw socket echo of the same bytes",
                                        "BM_RequestRoundTrip", "BM_RawSocketEcho/220/260", "", 1.05}});
}
