// GBK <-> UTF-8 throughput on about 1 MB of mixed Chinese and ASCII text (a transfer log), and
// the cost of one short wire field, where the per-call overhead shows.

#include <benchmark/benchmark.h>

#include <string>

#include "common/text.h"

namespace {

// The text is built once, on first use, by repeating one block until it reaches 1 << 20 bytes.
// Whole blocks are appended, so no multi-byte character is cut, and the result may run over 1 MB
// by less than a block.
const std::string& MixedUtf8() {
  static const std::string text = [] {
    const std::string block =
        "2024-03-18  09:31:05  交易商号 10086 入金 1,000.00 元，银行账号 6222020200112233445，"
        "返回代码 00000：划转成功。Bank=ICBC Host=127.0.0.1:7000 余额查询：可用资金 52,318.16 元\n"
        "2024-03-18  09:31:07  出金申请已受理，请等待银行处理；memo=\"下午两点前到账\" TradeDate=20240318\n";
    std::string s;
    while (s.size() < (1 << 20)) s += block;
    return s;
  }();
  return text;
}

const std::string& MixedGbk() {
  // Both directions convert the same characters, and this conversion runs before the timed loop
  // that needs it.
  static const std::string text = vantrel::Utf8ToGbk(MixedUtf8());
  return text;
}

void BM_GbkToUtf8(benchmark::State& state) {
  const std::string& gbk = MixedGbk();
  for (auto _ : state) benchmark::DoNotOptimize(vantrel::GbkToUtf8(gbk));
  // Throughput counts input bytes: GBK here, UTF-8 in the opposite direction. A common Chinese
  // character takes 2 bytes in one and 3 in the other, so equal MB/s isn't equal characters per
  // second.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * gbk.size()));
}
BENCHMARK(BM_GbkToUtf8);

void BM_Utf8ToGbk(benchmark::State& state) {
  const std::string& utf8 = MixedUtf8();
  for (auto _ : state) benchmark::DoNotOptimize(vantrel::Utf8ToGbk(utf8));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * utf8.size()));
}
BENCHMARK(BM_Utf8ToGbk);

void BM_Utf8ToGbkAscii(benchmark::State& state) {
  const std::string ascii(1 << 20, 'x');
  for (auto _ : state) benchmark::DoNotOptimize(vantrel::Utf8ToGbk(ascii));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * ascii.size()));
}
BENCHMARK(BM_Utf8ToGbkAscii);

// Eight characters, 24 bytes in UTF-8 and 16 in GBK, go both ways in each iteration.
void BM_ShortFieldRoundTrip(benchmark::State& state) {
  const std::string field = "工商银行北京分行";
  for (auto _ : state) benchmark::DoNotOptimize(vantrel::GbkToUtf8(vantrel::Utf8ToGbk(field)));
}
BENCHMARK(BM_ShortFieldRoundTrip);

}  // namespace

BENCHMARK_MAIN();
