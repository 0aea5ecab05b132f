// The command-line client writing a funds details reply of 1,500 rows as JSON to its
// standard output (redirected to /dev/null while timed), against the same JSON writer
// formatting into a string: what the client's output buffer and the writes add to the
// formatting itself. Timed in alternation.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "bench_goal.h"
#include "cli.h"
#include "common/console_text.h"

namespace {

using namespace vantrel;
using vantrel::bench::ReportAlternation;
using vantrel::bench::TimeInAlternation;

constexpr int kRows = 1500;

// The grid of a details reply: names and rows of about 150 bytes.
const cli::TTextTable& Grid() {
  static const cli::TTextTable grid = [] {
    cli::TTextTable g;
    g.Headers = {"TradeDate",   "TradeTime", "CompWaterID", "BankWaterID", "CustBankAcctNo",
                 "CustTradeID", "TradeType", "ChangeMoney", "WaterState",  "Memo"};
    for (int r = 0; r < kRows; ++r)
      g.Rows.push_back({"2026-12-22", "09:30:05", std::to_string(100000000 + r),
                        std::to_string(900000000 + r), "6222020200112233445", "A001", r % 2 ? "1" : "0",
                        std::to_string(r * 37 % 100000) + ".25", "1",
                        r % 3 ? "银行转证券" : "证券转银行 \"月末\""});
    return g;
  }();
  return grid;
}

// The answer's JSON as the client writes it: the outcome, the fields, the rows.
void WriteJson(std::ostream& out) {
  const cli::TTextTable& grid = Grid();
  cli::TJsonWriter json(out);
  json.BeginObject();
  json.Field("ok", true);
  json.Field("lastMsg", "查询成功");
  json.Key("fields");
  json.BeginArray();
  for (const auto& name : grid.Headers) json.String(name);
  json.EndArray();
  json.Key("rows");
  json.BeginArray();
  for (const auto& row : grid.Rows) {
    json.BeginArray();
    for (const auto& value : row) json.String(value);
    json.EndArray();
  }
  json.EndArray();
  json.EndObject();
}

void BM_ClientJsonVersusString(benchmark::State& state) {
  std::size_t bytes = 0;
  const auto toString = [&] {
    std::ostringstream out;
    WriteJson(out);
    const std::string text = out.str();
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  };
  const auto toStdOut = [] {
    WriteJson(StdOut());
    StdOut() << std::flush;
  };
  // Standard output goes to /dev/null while the client writes; the report comes after.
  std::fflush(stdout);
  const int saved = ::dup(STDOUT_FILENO);
  const int null = ::open("/dev/null", O_WRONLY);
  ::dup2(null, STDOUT_FILENO);
  vantrel::bench::TAlternation a;
  for (auto _ : state) a = TimeInAlternation(toStdOut, toString, 30, 4);
  ::dup2(saved, STDOUT_FILENO);
  ::close(saved);
  ::close(null);
  ReportAlternation(state, a);
  state.counters["json_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ClientJsonVersusString)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  return vantrel::bench::RunWithGoals(argc, argv,
                                      {{"client writing 1,500 rows as JSON / the same JSON into a string",
                                        "BM_ClientJsonVersusString/iterations:1", "", "ratio", 1.2}});
}
