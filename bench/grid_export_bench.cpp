// The grid's exports (Excel 97-2003, HTML, tab-separated GBK text) of a full sheet of
// 65,535 rows x 10 columns of a funds details reply, each against the bare encoding of
// the same cells to GBK, appended to one buffer: what any export of these cells costs at
// the least. Timed in alternation; the milliseconds of both sides are reported beside.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_goal.h"
#include "common/restrict_warning.h"
#include "common/text.h"
#include "controls/grid_export.h"

namespace {

using namespace vantrel;
using vantrel::bench::ReportAlternation;
using vantrel::bench::TimeInAlternation;

constexpr int kRows = 65535;  // the sheet's rows beside its title row

const TGridTable& Table() {
  static const TGridTable table = [] {
    TGridTable t;
    t.Titles = {"交易日期", "交易时间", "流水号",   "银行流水号", "银行账号",
                "交易商号", "交易类型", "发生金额", "状态",       "备注"};
    t.Alignments.assign(t.Titles.size(), TAlignment::LeftJustify);
    t.Alignments[7] = TAlignment::RightJustify;
    t.Numeric.assign(t.Titles.size(), false);
    t.Numeric[7] = true;
    t.DisplayFormats.assign(t.Titles.size(), "");
    t.DisplayFormats[7] = "#,##0.00";
    t.Widths.assign(t.Titles.size(), 80);
    for (int c = 0; c < 10; ++c) t.GridColumns.push_back(c);
    static const char* const kMemos[] = {"银行转证券", "证券转银行", "网上银行转账", "柜台转账：月末结算"};
    for (std::uint64_t r = 0; r < kRows; ++r) {
      const std::uint64_t fen = r * 7919 % 100000000;
      std::string money =
          std::to_string(fen / 100) + "." + std::to_string(fen % 100 / 10) + std::to_string(fen % 10);
      // GCC 12: -Wrestrict in libstdc++ (see restrict_warning.h)
      VANTREL_STRING_COPY_BEGIN
      for (std::size_t at = money.find('.'); at > 3; at -= 3) money.insert(at - 3, ",");
      VANTREL_STRING_COPY_END
      t.Rows.push_back({"2026-12-" + std::to_string(10 + r % 20), "09:" + std::to_string(10 + r % 50) + ":05",
                        std::to_string(100000000 + r), std::to_string(900000000 + r * 3),
                        "62220202" + std::to_string(10000000000 + r * 13), "A00" + std::to_string(r % 7),
                        r % 2 ? "转入" : "转出", money, "成功", kMemos[r % 4]});
    }
    return t;
  }();
  return table;
}

// The reference: every title and cell in GBK, one after another in one buffer.
void EncodeCells() {
  const TGridTable& t = Table();
  std::string out;
  for (const std::string& title : t.Titles) AppendUtf8AsGbk(out, title);
  for (const auto& row : t.Rows)
    for (const std::string& cell : row) AppendUtf8AsGbk(out, cell);
  benchmark::DoNotOptimize(out.data());
}

template <std::string (*Export)(const TGridTable&)>
void BM_ExportVersusEncoding(benchmark::State& state) {
  const TGridTable& t = Table();
  std::size_t bytes = 0;
  for (auto _ : state) {
    ReportAlternation(state, TimeInAlternation(
                                 [&] {
                                   const std::string file = Export(t);
                                   bytes = file.size();
                                   benchmark::DoNotOptimize(file.data());
                                 },
                                 EncodeCells, 10, 1));
  }
  state.counters["file_bytes"] = static_cast<double>(bytes);
  state.counters["measured_ms"] = state.counters["measured_us"] / 1000;
  state.counters["reference_ms"] = state.counters["reference_us"] / 1000;
}

std::string Html(const TGridTable& t) { return HtmlPageOf(t); }

}  // namespace

BENCHMARK(BM_ExportVersusEncoding<ExcelFileOf>)
    ->Name("BM_ExcelVersusEncoding")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_ExportVersusEncoding<Html>)
    ->Name("BM_HtmlVersusEncoding")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_ExportVersusEncoding<TextFileOf>)
    ->Name("BM_TextVersusEncoding")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

int main(int argc, char** argv) {
  return vantrel::bench::RunWithGoals(argc, argv,
                                      {{"Excel export of 65,535 x 10 cells / their GBK encoding",
                                        "BM_ExcelVersusEncoding/iterations:1", "", "ratio", 4},
                                       {"HTML export of 65,535 x 10 cells / their GBK encoding",
                                        "BM_HtmlVersusEncoding/iterations:1", "", "ratio", 4},
                                       {"text export of 65,535 x 10 cells / their GBK encoding",
                                        "BM_TextVersusEncoding/iterations:1", "", "ratio", 4}});
}
