// Decoding a 10 MB reply of many packets into the record set: unformatted against
// splitting the same packet bodies into items with memchr, with the funds requests'
// formatting against unformatted, and a first decode into fresh memory against one into
// a reused record set. The heap the decoding adds at its peak is counted beside the data.
// (The bare count of 0x08 bytes is kept as a figure of memory speed only.)

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bench_goal.h"
#include "heap_counter.h"
#include "protocol/bank_transfer.h"
#include "protocol/wire.h"

namespace {

using namespace vantrel;
using vantrel::bench::ReportAlternation;
using vantrel::bench::TimeInAlternation;

class TBenchTransfer : public TBankTransfer {
 public:
  using TBankTransfer::FillDataSet;
  using TBankTransfer::TBankTransfer;
};

const std::vector<std::string>& Names() {
  static const std::vector<std::string> names = {
      "TradeDate",   "TradeTime", "CompWaterID", "BankWaterID", "CustBankAcctNo",
      "CustTradeID", "TradeType", "ChangeMoney", "WaterState",  "Memo"};
  return names;
}

// Packet bodies of at most 9899 bytes (a 100-byte header leaves that much of a
// 9999-byte packet), each repeating the names, about 10 MB in all.
const std::vector<std::string>& PacketBodies() {
  static const std::vector<std::string> bodies = [] {
    std::vector<std::string> out;
    std::string names;
    for (const auto& n : Names()) names += n + FieldSeparator;
    std::string body = names;
    std::size_t total = 0;
    for (std::uint64_t row = 0; total < 10'000'000; ++row) {
      std::string record;
      for (const std::string& v :
           {std::string("20261222"), std::string("093005"), std::to_string(100000000 + row),
            std::to_string(900000000 + row), std::string("6222020200112233445"), std::string("A001"),
            std::to_string(row % 2), std::to_string(row * 37 % 10000000), std::string("1"),
            std::string("\xD7\xAA\xD5\xCB")})  // GBK text in the memo
        record += v + FieldSeparator;
      if (body.size() + record.size() > MaxPacketData - HeaderSize) {
        total += body.size();
        out.push_back(std::move(body));
        body = names;
      }
      body += record;
    }
    out.push_back(std::move(body));
    return out;
  }();
  return bodies;
}

std::int64_t TotalBytes() {
  std::int64_t n = 0;
  for (const auto& b : PacketBodies()) n += static_cast<std::int64_t>(b.size());
  return n;
}

// Every 0x08 of every body counted, nothing built: memory speed.
void SplitOnly() {
  std::size_t items = 0;
  for (const auto& body : PacketBodies())
    for (char c : body) items += c == FieldSeparator;
  benchmark::DoNotOptimize(items);
}

void BM_SplitOnlyBaseline(benchmark::State& state) {
  for (auto _ : state) SplitOnly();
  state.SetBytesProcessed(state.iterations() * TotalBytes());
}

// The whole reply into the transfer's record set, packet by packet, as SendRequest does.
void DecodeReply(TBenchTransfer& transfer) {
  bool first = true;
  for (const auto& body : PacketBodies()) {
    transfer.FillDataSet(transfer.DataSet, std::string_view(body), Names().size(), first);
    first = false;
  }
  benchmark::DoNotOptimize(transfer.DataSet.RecordCount());
}

void DecodeAll(benchmark::State& state, std::uint8_t decodeMode) {
  TNetState net;
  TSession session(net);
  TBenchTransfer transfer(session);
  transfer.LogEnabled = false;
  transfer.DecodeMode = decodeMode;
  transfer.Paras.MoneyFields = {"ChangeMoney"};
  transfer.Paras.DataFields = {"TradeDate"};
  transfer.Paras.TimeFields = {"TradeTime"};
  for (auto _ : state) DecodeReply(transfer);
  state.SetBytesProcessed(state.iterations() * TotalBytes());
  state.counters["rows"] = static_cast<double>(transfer.DataSet.RecordCount());
}

// One decoding of the whole reply into a fresh record set, as SendRequest decodes it: the
// heap added at the peak and kept afterwards, per byte of packet bodies. Runs first, so
// nothing an earlier benchmark left behind serves it.
void BM_DecodeMemory(benchmark::State& state) {
  const auto& bodies = PacketBodies();
  TNetState net;
  TSession session(net);
  std::int64_t peak = 0, kept = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto transfer = std::make_unique<TBenchTransfer>(session);
    transfer->LogEnabled = false;
    const std::int64_t before = heapNow.load();
    heapPeak = before;
    state.ResumeTiming();
    bool first = true;
    for (const auto& body : bodies) {
      transfer->FillDataSet(transfer->DataSet, std::string_view(body), Names().size(), first);
      first = false;
    }
    state.PauseTiming();
    peak = heapPeak.load() - before;
    kept = heapNow.load() - before;
    transfer.reset();
    state.ResumeTiming();
  }
  const auto data = static_cast<double>(TotalBytes());
  state.counters["data_bytes"] = data;
  state.counters["peak_added_bytes"] = static_cast<double>(peak);
  state.counters["peak_per_data"] = static_cast<double>(peak) / data;
  state.counters["kept_per_data"] = static_cast<double>(kept) / data;
}

void BM_DecodeAsReceived(benchmark::State& state) { DecodeAll(state, 0); }

void BM_DecodeFormatted(benchmark::State& state) { DecodeAll(state, 1); }

// A transfer set to decode as the funds requests do: the money, date and time columns
// that Bank.ini names formatted (DecodeMode 1 to 7 all format), or as received.
std::unique_ptr<TBenchTransfer> MakeTransfer(TSession& session, bool formatted) {
  auto transfer = std::make_unique<TBenchTransfer>(session);
  transfer->LogEnabled = false;
  transfer->DecodeMode = formatted ? 1 : 0;
  transfer->Paras.MoneyFields = {"ChangeMoney"};
  transfer->Paras.DataFields = {"TradeDate"};
  transfer->Paras.TimeFields = {"TradeTime"};
  return transfer;
}

// The reference of the decoding: every body split into its items with memchr, into a
// vector of views that keeps its storage from call to call.
void SplitWithMemchr(std::vector<std::string_view>& items) {
  items.clear();
  for (const auto& body : PacketBodies()) {
    const char* p = body.data();
    const char* const end = p + body.size();
    while (p < end) {
      const auto* at =
          static_cast<const char*>(std::memchr(p, FieldSeparator, static_cast<std::size_t>(end - p)));
      if (at == nullptr) at = end;
      items.emplace_back(p, static_cast<std::size_t>(at - p));
      p = at + 1;
    }
  }
  benchmark::DoNotOptimize(items.data());
}

void BM_DecodeVersusMemchrSplit(benchmark::State& state) {
  TNetState net;
  TSession session(net);
  const auto transfer = MakeTransfer(session, false);
  std::vector<std::string_view> items;
  for (auto _ : state) {
    ReportAlternation(
        state, TimeInAlternation([&] { DecodeReply(*transfer); }, [&] { SplitWithMemchr(items); }, 30, 1));
  }
}

void BM_FormattedVersusUnformatted(benchmark::State& state) {
  TNetState net;
  TSession session(net);
  const auto formatted = MakeTransfer(session, true);
  const auto plain = MakeTransfer(session, false);
  for (auto _ : state) {
    ReportAlternation(
        state, TimeInAlternation([&] { DecodeReply(*formatted); }, [&] { DecodeReply(*plain); }, 30, 1));
  }
}

// A first decode, into a new transfer whose record set never held rows, against the same
// decode into one that is reused. The new transfers of all rounds stay alive until the end,
// so no round's memory comes from one before it.
void BM_FreshVersusReused(benchmark::State& state) {
  TNetState net;
  TSession session(net);
  const auto reused = MakeTransfer(session, true);
  std::vector<std::unique_ptr<TBenchTransfer>> fresh;
  for (auto _ : state) {
    ReportAlternation(
        state, vantrel::bench::TimeSetUpInAlternation([&] { fresh.push_back(MakeTransfer(session, true)); },
                                                      [&] { DecodeReply(*fresh.back()); }, [] {},
                                                      [&] { DecodeReply(*reused); }, 15));
  }
}

}  // namespace

BENCHMARK(BM_DecodeMemory)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SplitOnlyBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeAsReceived)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeFormatted)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeVersusMemchrSplit)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FormattedVersusUnformatted)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FreshVersusReused)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
  return vantrel::bench::RunWithGoals(argc, argv,
                                      {{"decode a 10 MB reply, unformatted / memchr split into views",
                                        "BM_DecodeVersusMemchrSplit/iterations:1", "", "ratio", 1.0},
                                       {"decode with the funds requests' formatting / unformatted",
                                        "BM_FormattedVersusUnformatted/iterations:1", "", "ratio", 1.3},
                                       {"first decode into fresh memory / into a reused record set",
                                        "BM_FreshVersusReused/iterations:1", "", "ratio", 1.3},
                                       {"decode a 10 MB reply: peak heap added / data",
                                        "BM_DecodeMemory/iterations:1", "", "peak_per_data", 1.5}});
}
