// One login and one transfer details query against the middleware simulator, with the
// shipped Bank.ini in the home folder: how long they take and how many times Bank.ini is
// read from disk for them. The file is kept parsed while it does not change, so the
// dozens of look-ups of the two requests share one read.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "bench_goal.h"
#include "common/file_system.h"
#include "common/ini_file.h"
#include "common/paths.h"
#include "protocol/requests_funds.h"
#include "protocol/requests_session.h"
#include "protocol/session.h"
#include "vantrel-middleware/middleware_server.h"

namespace {

using namespace vantrel;

// A home with the shipped Bank.ini, aimed at the simulator, old enough for its stamp to
// count (a file written a moment ago is read every time, as another write may follow).
std::string PrepareHome(int port) {
  const auto dir = std::filesystem::temp_directory_path() / "vantrel-settings-bench";
  std::filesystem::create_directories(dir);
  std::string text = ReadWholeFile(std::string(VANTREL_SOURCE_DIR) + "/config/Bank.ini").value_or("");
  text += "\r\n[system]\r\nHost=127.0.0.1\r\nPort=" + std::to_string(port) + "\r\n";
  const std::string path = (dir / "Bank.ini").string();
  WriteFileAtomic(path, text);
  SetAppPath(dir.string());
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < limit && !FileStampOf(path).value_or(TFileStamp{}).Settled)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  return path;
}

middleware::TServerOptions Options() {
  middleware::TServerOptions options;
  options.Port = 0;
  return options;
}

void BM_LoginAndQuery(benchmark::State& state) {
  middleware::TMiddlewareServer server(middleware::ShippedScenario(), Options());
  server.Start();
  PrepareHome(server.Port());
  TNetState net;
  double mostReads = 0;
  for (auto _ : state) {
    const std::uint64_t before = TIniFile::FileReads();
    TSession session(net);
    TBankLogin login(session);
    login.LogEnabled = false;
    login.Paras.Host = "127.0.0.1";
    login.Paras.Port = server.Port();
    login.Paras.CustTradeID = "A001";
    login.Paras.CustMoneyPwd = "123456";
    if (!login.Execute()) {
      state.SkipWithError(("login failed: " + login.LastMsg).c_str());
      break;
    }
    TQueryTransferMore details(session);
    details.LogEnabled = false;
    details.Paras.CustTradeID = "A001";
    details.CustTradeID = "A001";
    details.CustMoneyPwd = "123456";
    details.BankID = "002";
    if (!details.Execute()) {
      state.SkipWithError(("details failed: " + details.LastMsg).c_str());
      break;
    }
    benchmark::DoNotOptimize(details.DataSet.RecordCount());
    // The first round reads the file; a later one finds it parsed: the most counts.
    mostReads = std::max(mostReads, static_cast<double>(TIniFile::FileReads() - before));
  }
  state.counters["bank_ini_reads"] = mostReads;
  server.Stop();
}

}  // namespace

BENCHMARK(BM_LoginAndQuery)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  return vantrel::bench::RunWithGoals(argc, argv,
                                      {{"Bank.ini reads from disk for one login and one query",
                                        "BM_LoginAndQuery", "", "bank_ini_reads", 2, ""}});
}
