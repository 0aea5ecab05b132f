#pragma once

// Goals of a benchmark program: a ratio of one benchmark's time to a reference beside it
// in the same run, or a counter, against a limit (with --benchmark_repetitions, the
// fastest repetition of each benchmark and the highest value of each counter). After the benchmarks have run,
// each goal is printed on a line of its own:
//   GOAL | <what> | <measured> | <= <limit> | met
// (bench/run_all.sh collects these lines into its table).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace vantrel::bench {

struct TGoal {
  std::string What;
  std::string Measured;   // the benchmark's name as reported, e.g. "ScrollPageAndRepaint/1000000"
  std::string Reference;  // its reference; empty: the goal is the counter below of Measured
  std::string Counter;
  double Limit = 0;
  const char* Unit = "x";
};

// The console output as usual, keeping each run's real time and counters for the goals.
class TGoalReporter : public benchmark::ConsoleReporter {
 public:
  TGoalReporter() : ConsoleReporter(OO_Tabular) {}  // no colours: the output is read by scripts too

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
      // With repetitions the fastest run counts (the others met more of the machine's
      // load), and the highest value of a counter (the goals on counters are bounds).
      TResult& r = results_[run.benchmark_name()];
      const double seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
      if (r.Seconds == 0 || seconds < r.Seconds) r.Seconds = seconds;
      for (const auto& [name, counter] : run.counters) {
        const auto [it, added] = r.Counters.try_emplace(name, counter.value);
        if (!added) it->second = std::max(it->second, counter.value);
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // Prints every goal; returns how many were not met (or could not be measured).
  int PrintGoals(const std::vector<TGoal>& goals) const {
    int missed = 0;
    for (const TGoal& goal : goals) {
      double value = 0;
      bool known = false;
      const auto measured = results_.find(goal.Measured);
      if (measured != results_.end()) {
        if (goal.Reference.empty()) {
          const auto counter = measured->second.Counters.find(goal.Counter);
          known = counter != measured->second.Counters.end();
          if (known) value = counter->second;
        } else if (const auto reference = results_.find(goal.Reference);
                   reference != results_.end() && reference->second.Seconds > 0) {
          value = measured->second.Seconds / reference->second.Seconds;
          known = true;
        }
      }
      const bool met = known && value <= goal.Limit;
      missed += met ? 0 : 1;
      if (known) {
        std::printf("GOAL | %s | %.3g%s | <= %g%s | %s\n", goal.What.c_str(), value, goal.Unit, goal.Limit,
                    goal.Unit, met ? "met" : "NOT met");
      } else {
        std::printf("GOAL | %s | not measured | <= %g%s | NOT met\n", goal.What.c_str(), goal.Limit,
                    goal.Unit);
      }
    }
    std::fflush(stdout);
    return missed;
  }

 private:
  struct TResult {
    double Seconds = 0;
    std::map<std::string, double> Counters;
  };
  std::map<std::string, TResult> results_;
};

// Two operations timed in alternation, round after round, so that both meet the same
// load of the machine; each side's figure is its fastest round, per call. What the
// separate benchmarks of a pair cannot give when other work comes and goes between them.
struct TAlternation {
  double Measured = 0;   // seconds per call
  double Reference = 0;  // seconds per call
  double Ratio() const { return Reference > 0 ? Measured / Reference : 0; }
};

template <typename TMeasured, typename TReference>
TAlternation TimeInAlternation(TMeasured&& measured, TReference&& reference, int rounds, int callsPerRound) {
  using Clock = std::chrono::steady_clock;
  const auto round = [callsPerRound](auto& operation) {
    const auto start = Clock::now();
    for (int i = 0; i < callsPerRound; ++i) operation();
    return std::chrono::duration<double>(Clock::now() - start).count() / callsPerRound;
  };
  TAlternation best{1e300, 1e300};
  for (int r = 0; r < rounds; ++r) {
    best.Measured = std::min(best.Measured, round(measured));
    best.Reference = std::min(best.Reference, round(reference));
  }
  return best;
}

// The same for operations that each need their input set up afresh before every call
// (a sort needs unsorted data): the setup runs untimed before each timed call.
template <typename TSetUpMeasured, typename TMeasured, typename TSetUpReference, typename TReference>
TAlternation TimeSetUpInAlternation(TSetUpMeasured&& setUpMeasured, TMeasured&& measured,
                                    TSetUpReference&& setUpReference, TReference&& reference, int rounds) {
  using Clock = std::chrono::steady_clock;
  const auto once = [](auto& setUp, auto& operation) {
    setUp();
    const auto start = Clock::now();
    operation();
    return std::chrono::duration<double>(Clock::now() - start).count();
  };
  TAlternation best{1e300, 1e300};
  for (int r = 0; r < rounds; ++r) {
    best.Measured = std::min(best.Measured, once(setUpMeasured, measured));
    best.Reference = std::min(best.Reference, once(setUpReference, reference));
  }
  return best;
}

// The counters of an alternation: "ratio", and each side per call in microseconds.
inline void ReportAlternation(benchmark::State& state, const TAlternation& a) {
  state.counters["ratio"] = a.Ratio();
  state.counters["measured_us"] = a.Measured * 1e6;
  state.counters["reference_us"] = a.Reference * 1e6;
}

// A main for a benchmark program with goals. The exit code is 0 even when a goal is
// missed: the figures are for reading, not a test.
inline int RunWithGoals(int argc, char** argv, const std::vector<TGoal>& goals) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  TGoalReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  reporter.PrintGoals(goals);
  return 0;
}

}  // namespace vantrel::bench
