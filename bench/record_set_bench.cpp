// Record set at reply scale: 1,000,000 rows of 10 string fields declared with 600
// characters each and holding 5 to 20, appended, filtered, sorted and read back the way
// a grid draws its visible rows. Memory is counted by a replaced global operator new
// (real block sizes, allocator rounding included) and compared with the raw size of
// the values; the process's peak resident size is reported as well.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "bench_goal.h"
#include "common/record_set.h"
#include "heap_counter.h"

namespace {

using vantrel::TFieldType;
using vantrel::TIndexOptions;
using vantrel::TRecordSet;
using vantrel::bench::ReportAlternation;

constexpr int kRows = 1'000'000;
constexpr int kFields = 10;
// Values made on the fly from a per-row generator, so that producing them costs little
// and touches no memory: field 0 holds 5-digit codes (numeric filters), the others
// letters and digits, 5 to 20 characters.
class RowValues {
 public:
  explicit RowValues(std::uint32_t row) : state_(row * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull) {}

  std::string_view Next(int field) {
    static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_.";
    std::uint64_t r = Random();
    if (field == 0) {
      const auto code = static_cast<unsigned>(10000 + r % 90000);
      const auto [end, ec] = std::to_chars(buffer_, buffer_ + sizeof buffer_, code);
      return {buffer_, static_cast<std::size_t>(end - buffer_)};
    }
    const std::size_t length = 5 + (r & 15);
    r >>= 4;
    for (std::size_t i = 0; i < length; ++i) {
      if (i == 10) r = Random();
      buffer_[i] = kChars[r & 63];
      r >>= 6;
    }
    return {buffer_, length};
  }

 private:
  std::uint64_t Random() {  // xorshift64*
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return state_ * 0x2545F4914F6CDD1Dull;
  }
  std::uint64_t state_;
  char buffer_[24];
};

// Fills the record set and returns the raw size of the values in bytes.
std::int64_t Fill(TRecordSet& rs) {
  rs.Close();
  rs.ClearFieldDefs();
  for (int f = 0; f < kFields; ++f)
    rs.AddFieldDef(std::string("F").append(std::to_string(f)), TFieldType::String, 600);
  rs.CreateDataSet();
  vantrel::TDisableControlsScope quiet(rs);
  std::int64_t raw = 0;
  for (std::uint32_t r = 0; r < kRows; ++r) {
    RowValues values(r);
    rs.Append();
    for (int f = 0; f < kFields; ++f) {
      const std::string_view v = values.Next(f);
      raw += static_cast<std::int64_t>(v.size());
      rs.SetText(f, v);
    }
  }
  rs.Post();
  return raw;
}

std::int64_t sharedRaw = 0;

// One filled record set shared by the read-side benchmarks.
TRecordSet& Shared() {
  static TRecordSet rs;
  static const bool ready = [] {
    sharedRaw = Fill(rs);
    rs.AddIndex("F2_DOWN", "F2");
    rs.AddIndex("F2_UP", "F2", {.Descending = true});
    rs.AddIndex("F2_CI", "F2", {.CaseInsensitive = true});
    return true;
  }();
  static_cast<void>(ready);
  return rs;
}

void ReportMemory(benchmark::State& state, std::int64_t before, std::int64_t raw) {
  const std::int64_t peak = heapPeak.load() - before;
  state.counters["raw_bytes"] = static_cast<double>(raw);
  state.counters["peak_heap_bytes"] = static_cast<double>(peak);
  state.counters["peak_per_raw"] = static_cast<double>(peak) / static_cast<double>(raw);
}

void BM_Append1M(benchmark::State& state) {
  std::int64_t raw = 0, retained = 0, before = 0;
  std::size_t own = 0;
  for (auto _ : state) {
    state.PauseTiming();
    before = heapNow.load();
    heapPeak = before;
    state.ResumeTiming();
    {
      TRecordSet rs;
      raw = Fill(rs);
      benchmark::DoNotOptimize(rs.RecordCount());
      state.PauseTiming();
      retained = heapNow.load() - before;
      own = rs.MemoryBytes();
    }
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRows);
  ReportMemory(state, before, raw);
  state.counters["retained_heap_bytes"] = static_cast<double>(retained);
  state.counters["retained_per_raw"] = static_cast<double>(retained) / static_cast<double>(raw);
  state.counters["MemoryBytes"] = static_cast<double>(own);
}
BENCHMARK(BM_Append1M)->Unit(benchmark::kMillisecond)->Iterations(3);

// Each pass evaluates the filter over every row ("F0<50000" keeps about half).
void BM_Filter1M(benchmark::State& state) {
  TRecordSet& rs = Shared();
  rs.SetIndexName("");
  const std::int64_t before = heapNow.load();
  heapPeak = before;
  rs.SetFiltered(true);
  bool low = true;
  for (auto _ : state) {
    rs.SetFilter(low ? "F0<50000" : "F0>=50000");
    benchmark::DoNotOptimize(rs.RecordCount());
    low = !low;
  }
  state.counters["visible_rows"] = rs.RecordCount();
  ReportMemory(state, before, sharedRaw);
  rs.SetFiltered(false);
}
BENCHMARK(BM_Filter1M)->Unit(benchmark::kMillisecond);

// Each pass sorts all rows by a text field (ascending and descending alternately).
void BM_SortIndex1M(benchmark::State& state) {
  TRecordSet& rs = Shared();
  rs.SetFiltered(false);
  const std::int64_t before = heapNow.load();
  heapPeak = before;
  const bool caseInsensitive = state.range(0) != 0;
  bool up = false;
  for (auto _ : state) {
    rs.SetIndexName(caseInsensitive ? (up ? "F2_CI" : "F2_UP") : (up ? "F2_DOWN" : "F2_UP"));
    benchmark::DoNotOptimize(rs.RecordCount());
    up = !up;
  }
  ReportMemory(state, before, sharedRaw);
  rs.SetIndexName("");
}
BENCHMARK(BM_SortIndex1M)->Arg(0)->Arg(1)->ArgName("ci")->Unit(benchmark::kMillisecond);

// The reference of the index sort: std::sort of the same keys, views of the texts of F2
// taken from the record set once, each pass sorting a fresh copy in arrival order
// (ascending and descending alternately, as the index passes do). Views sort faster here
// than copies of the texts, so they are the stricter reference.
void BM_StdSortKeys1M(benchmark::State& state) {
  TRecordSet& rs = Shared();
  rs.SetFiltered(false);
  rs.SetIndexName("");
  std::vector<std::string_view> keys;
  keys.reserve(static_cast<std::size_t>(rs.RecordCount()));
  for (int row = 0; row < rs.RecordCount(); ++row) keys.emplace_back(rs.CellText(row, 2));
  std::vector<std::string_view> work;
  bool up = false;
  for (auto _ : state) {
    state.PauseTiming();
    work = keys;
    state.ResumeTiming();
    if (up) {
      std::sort(work.begin(), work.end());
    } else {
      std::sort(work.begin(), work.end(), std::greater<>());
    }
    benchmark::DoNotOptimize(work.data());
    up = !up;
  }
}
BENCHMARK(BM_StdSortKeys1M)->Unit(benchmark::kMillisecond);

// --- The index sort against honest references, for each kind of key a grid sorts by ---

// 1,000,000 rows of the four kinds: random text (as F2 above), 19-digit account numbers
// sharing "6222020200", dates of one year's trading days (about 4,000 rows each) and money
// (a Float field, yuan with fen), with the same keys kept aside for the references:
// views of the stored texts, and the money as int64 fen.
enum TKeyKind : int { kRandomText, kAccountNumber, kTradeDate, kMoney };
constexpr const char* kKindField[] = {"Text", "Account", "Day", "Money"};

struct TSortKeys {
  TRecordSet Rows;
  std::vector<std::string_view> Texts[3];  // of the text, account and date fields
  std::vector<std::int64_t> Fen;
};

TSortKeys& SortKeys() {
  static TSortKeys keys;
  static const bool ready = [] {
    TRecordSet& rs = keys.Rows;
    rs.AddFieldDef("Text", TFieldType::String, 600);
    rs.AddFieldDef("Account", TFieldType::String, 19);
    rs.AddFieldDef("Day", TFieldType::Date);
    rs.AddFieldDef("Money", TFieldType::Float);
    rs.CreateDataSet();
    std::uint64_t random = 88172645463325252ull;
    const auto next = [&random] {
      random ^= random << 13;
      random ^= random >> 7;
      random ^= random << 17;
      return random;
    };
    {
      vantrel::TDisableControlsScope quiet(rs);
      for (std::uint32_t r = 0; r < kRows; ++r) {
        RowValues text(r);
        char account[20];
        std::snprintf(account, sizeof account, "6222020200%09llu",
                      static_cast<unsigned long long>(next() % 1000000000));
        const int day = static_cast<int>(next() % 250);  // trading days of 2026, five a week
        const int dayOfYear = day / 5 * 7 + day % 5;
        int month = 0, dayOfMonth = dayOfYear;
        static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        while (dayOfMonth >= kDays[month]) dayOfMonth -= kDays[month++];
        char date[32];  // room for any int, as the compiler counts
        std::snprintf(date, sizeof date, "2026-%02d-%02d", month + 1, dayOfMonth + 1);
        const auto fen = static_cast<std::int64_t>(next() % 1000000000) - 100000000;
        const std::string money = std::to_string(fen / 100) + "." + std::to_string(std::abs(fen % 100) / 10) +
                                  std::to_string(std::abs(fen % 10));
        rs.Append();
        rs.SetText(0, text.Next(1));
        rs.SetText(1, account);
        rs.SetText(2, date);
        rs.SetText(3, fen < 0 && fen > -100 ? "-" + money : money);
        keys.Fen.push_back(fen);
      }
      rs.Post();
    }
    for (int kind = 0; kind < 4; ++kind) rs.AddIndex(kKindField[kind], kKindField[kind]);
    for (int kind = 0; kind < 3; ++kind) {
      keys.Texts[kind].reserve(kRows);
      for (int row = 0; row < kRows; ++row) keys.Texts[kind].emplace_back(rs.CellText(row, kind));
    }
    return true;
  }();
  static_cast<void>(ready);
  return keys;
}

// The index built from arrival order, against std::sort of the same keys from arrival
// order (views of the texts; the money as int64), each given unsorted input untimed.
void BM_IndexVersusStdSort(benchmark::State& state) {
  TSortKeys& keys = SortKeys();
  const auto kind = static_cast<int>(state.range(0));
  TRecordSet& rs = keys.Rows;
  std::vector<std::string_view> views;
  std::vector<std::int64_t> fen;
  const auto unsorted = [&] {
    rs.SetIndexName("");
    benchmark::DoNotOptimize(rs.RecordCount());
  };
  const auto index = [&] {
    rs.SetIndexName(kKindField[kind]);
    benchmark::DoNotOptimize(rs.RecordCount());
  };
  const auto copyKeys = [&] {
    if (kind == kMoney) {
      fen = keys.Fen;
    } else {
      views = keys.Texts[kind];
    }
  };
  const auto stdSort = [&] {
    if (kind == kMoney) {
      std::sort(fen.begin(), fen.end());
    } else {
      std::sort(views.begin(), views.end());
    }
    benchmark::DoNotOptimize(views.data());
    benchmark::DoNotOptimize(fen.data());
  };
  for (auto _ : state)
    ReportAlternation(state, vantrel::bench::TimeSetUpInAlternation(unsorted, index, copyKeys, stdSort, 7));
  rs.SetIndexName("");
}
BENCHMARK(BM_IndexVersusStdSort)
    ->Arg(kRandomText)
    ->Arg(kAccountNumber)
    ->Arg(kTradeDate)
    ->Arg(kMoney)
    ->ArgName("kind")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The random text's index against a hand-written sort of (8-byte prefix, row) pairs of
// the same texts, the pairs made from the views inside the timed call, prefix ties settled
// by the texts and then the rows (the order the index gives).
void BM_IndexVersusPrefixPairs(benchmark::State& state) {
  TSortKeys& keys = SortKeys();
  TRecordSet& rs = keys.Rows;
  const std::vector<std::string_view>& texts = keys.Texts[kRandomText];
  std::vector<std::pair<std::uint64_t, std::uint32_t>> pairs;
  const auto unsorted = [&] {
    rs.SetIndexName("");
    benchmark::DoNotOptimize(rs.RecordCount());
  };
  const auto index = [&] {
    rs.SetIndexName(kKindField[kRandomText]);
    benchmark::DoNotOptimize(rs.RecordCount());
  };
  const auto prefixSort = [&] {
    pairs.resize(texts.size());
    for (std::uint32_t row = 0; row < texts.size(); ++row) {
      const std::string_view t = texts[row];
      std::uint64_t prefix = 0;
      for (std::size_t i = 0; i < 8; ++i)
        prefix = (prefix << 8) | (i < t.size() ? static_cast<unsigned char>(t[i]) : 0u);
      pairs[row] = {prefix, row};
    }
    std::sort(pairs.begin(), pairs.end(), [&texts](const auto& a, const auto& b) {
      if (a.first != b.first) return a.first < b.first;
      const int c = texts[a.second].compare(texts[b.second]);
      return c != 0 ? c < 0 : a.second < b.second;
    });
    benchmark::DoNotOptimize(pairs.data());
  };
  for (auto _ : state)
    ReportAlternation(state, vantrel::bench::TimeSetUpInAlternation(
                                 unsorted, index, [] {}, prefixSort, 7));
  rs.SetIndexName("");
}
BENCHMARK(BM_IndexVersusPrefixPairs)->Unit(benchmark::kMillisecond)->Iterations(1);

// Filter and index together, as a filtered grid sorted by a title click.
void BM_FilterAndSort1M(benchmark::State& state) {
  TRecordSet& rs = Shared();
  rs.SetIndexName("");
  rs.SetFilter("F0<50000");
  rs.SetFiltered(true);
  bool up = false;
  for (auto _ : state) {
    rs.SetIndexName(up ? "F2_DOWN" : "F2_UP");
    benchmark::DoNotOptimize(rs.RecordCount());
    up = !up;
  }
  rs.SetIndexName("");
  rs.SetFiltered(false);
}
BENCHMARK(BM_FilterAndSort1M)->Unit(benchmark::kMillisecond);

// What a grid does per repaint: 40 visible rows x 10 cells at some scroll position of a
// filtered and sorted million-row view.
void BM_DrawVisibleRows(benchmark::State& state) {
  TRecordSet& rs = Shared();
  rs.SetFilter("F0<50000");
  rs.SetFiltered(true);
  rs.SetIndexName("F2_DOWN");
  const int count = rs.RecordCount();
  std::uint32_t top = 12345;
  for (auto _ : state) {
    top = (top * 1103515245u + 12345u) % static_cast<std::uint32_t>(count - 40);
    std::size_t bytes = 0;
    for (int row = 0; row < 40; ++row)
      for (int f = 0; f < kFields; ++f) bytes += rs.CellText(static_cast<int>(top) + row, f).size();
    benchmark::DoNotOptimize(bytes);
  }
  state.SetItemsProcessed(state.iterations() * 40 * kFields);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["process_maxrss_bytes"] = static_cast<double>(usage.ru_maxrss) * 1024.0;
  rs.SetIndexName("");
  rs.SetFiltered(false);
}
BENCHMARK(BM_DrawVisibleRows);

}  // namespace

int main(int argc, char** argv) {
  const auto ratio = [](const char* what, const char* kind) {
    return vantrel::bench::TGoal{std::string("index sort of 1,000,000 rows, ") + what,
                                 std::string("BM_IndexVersusStdSort/kind:") + kind + "/iterations:1", "",
                                 "ratio", 1.3};
  };
  return vantrel::bench::RunWithGoals(
      argc, argv,
      {ratio("random text / std::sort of the views", "0"),
       ratio("accounts sharing 10 digits / std::sort of the views", "1"),
       ratio("dates, ~4,000 rows each / std::sort of the views", "2"),
       ratio("money as numbers / std::sort of int64", "3"),
       {"index sort of 1,000,000 rows, random text / (prefix, row) pairs sorted by hand",
        "BM_IndexVersusPrefixPairs/iterations:1", "", "ratio", 1.0}});
}
