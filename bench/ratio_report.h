// Figures of a benchmark run against references measured in the same run. The
// benchmarks run as usual (scripts/bench.sh repeats them with the repetitions
// interleaved at random, so that both sides of a ratio meet the same load);
// at the end each figure is printed from the medians as one line
//   figure[GOAL]: <measure> = <value> (goal <= <target>, met); spread +-S %; load L
// which scripts/bench.sh collects into its table and its verdicts, one per
// GOAL (a goal is met when all its figures are). The spread is half the range
// of the repetitions of the figure's sides, relative to their median (the
// larger of the sides); the load is the machine's when the figures are printed.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "processes.h"

namespace zkv::bench {

// Keeps each benchmark's real time per iteration in seconds: the median when
// the run was repeated, else the one measurement, and every repetition.
class MedianCollector : public benchmark::ConsoleReporter {
 public:
  // Counters in columns, no colours (the output is read by scripts/bench.sh).
  MedianCollector() : ConsoleReporter(OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const double seconds =
          run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
      // The function and its arguments ("BM_StartUp/1000"), without the
      // run's settings (iterations, time kind, repetitions).
      std::string name = run.run_name.function_name;
      if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
      if (run.run_type == Run::RT_Aggregate) {
        if (run.aggregate_name == "median") medians_[name] = seconds;
      } else if (!run.error_occurred) {
        singles_[name].push_back(seconds);
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // The median time of a benchmark, named by its function and arguments
  // ("BM_StartUp/1000"); 0 when it did not run.
  double Seconds(const std::string& name) const {
    if (const auto it = medians_.find(name); it != medians_.end()) return it->second;
    const auto it = singles_.find(name);
    if (it == singles_.end() || it->second.empty()) return 0;
    std::vector<double> values = it->second;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
  }

  // Half the range of the repetitions over their median; 0 for one run.
  double Spread(const std::string& name) const {
    const auto it = singles_.find(name);
    const double median = Seconds(name);
    if (it == singles_.end() || it->second.size() < 2 || !(median > 0)) return 0;
    const auto [low, high] = std::minmax_element(it->second.begin(), it->second.end());
    return (*high - *low) / 2 / median;
  }

 private:
  std::map<std::string, double> medians_;
  std::map<std::string, std::vector<double>> singles_;
};

// kNone: a figure shown for what it tells, without a goal.
enum class Goal { kAtMost, kAtLeast, kNone };

// One line of the table: the figure, its goal and whether it is met, its
// spread (a fraction) and the load.
inline void PrintFigure(const std::string& goal_key, const std::string& measure, double value,
                        Goal goal, double target, double spread = 0) {
  const std::string load = LoadText();
  if (!(value > 0)) {
    std::printf("figure[%s]: %s = n/a (not measured)%s; %s\n", goal_key.c_str(), measure.c_str(),
                goal == Goal::kNone ? "" : " (NOT met)", load.c_str());
    return;
  }
  char spread_text[32] = "";
  if (spread > 0)
    std::snprintf(spread_text, sizeof spread_text, "; spread +-%.0f %%", spread * 100);
  if (goal == Goal::kNone) {
    std::printf("figure[%s]: %s = %.2f%s; %s\n", goal_key.c_str(), measure.c_str(), value,
                spread_text, load.c_str());
    return;
  }
  const bool met = goal == Goal::kAtMost ? value <= target : value >= target;
  std::printf("figure[%s]: %s = %.2f (goal %s %g, %s)%s; %s\n", goal_key.c_str(), measure.c_str(),
              value, goal == Goal::kAtMost ? "<=" : ">=", target, met ? "met" : "NOT met",
              spread_text, load.c_str());
}

// A count (0 is a value here), with the most it may be.
inline void PrintCount(const std::string& goal_key, const std::string& measure, double count,
                       double most) {
  std::printf("figure[%s]: %s = %g (goal <= %g, %s); %s\n", goal_key.c_str(), measure.c_str(),
              count, most, count <= most ? "met" : "NOT met", LoadText().c_str());
}

// The time of `numerator` over the time of `denominator`.
inline void PrintRatio(const MedianCollector& medians, const std::string& goal_key,
                       const std::string& measure, const std::string& numerator,
                       const std::string& denominator, Goal goal, double target) {
  const double top = medians.Seconds(numerator);
  const double bottom = medians.Seconds(denominator);
  PrintFigure(goal_key, measure, bottom > 0 ? top / bottom : 0, goal, target,
              std::max(medians.Spread(numerator), medians.Spread(denominator)));
}

// The growth of the part that grows: (numerator - fixed) over (denominator -
// fixed), where `fixed` is the same work without what grows (the fixed
// start-up of a program), so that a fixed cost does not hide a quadratic one.
inline void PrintGrowth(const MedianCollector& medians, const std::string& goal_key,
                        const std::string& measure, const std::string& numerator,
                        const std::string& denominator, const std::string& fixed, Goal goal,
                        double target) {
  const double base = medians.Seconds(fixed);
  const double top = medians.Seconds(numerator) - base;
  const double bottom = medians.Seconds(denominator) - base;
  // The spread of the differences, relative to the smaller one.
  const double spread =
      bottom > 0 ? std::max(medians.Spread(numerator) * medians.Seconds(numerator) / top,
                            medians.Spread(denominator) * medians.Seconds(denominator) / bottom)
                 : 0;
  PrintFigure(goal_key, measure, bottom > 0 && top > 0 ? top / bottom : 0, goal, target, spread);
}

// Runs the benchmarks the command line selected (benchmark::Initialize was
// called) with the collector as the console reporter, then prints the figures.
inline void RunAndReportFigures(const std::function<void(const MedianCollector&)>& figures) {
  MedianCollector collector;
  std::printf("%s at the start\n", LoadText().c_str());
  benchmark::RunSpecifiedBenchmarks(&collector);
  std::fflush(stdout);
  figures(collector);
  std::fflush(stdout);
}

// The whole main of a benchmark program that needs no set-up of its own.
inline int RunAndReport(int argc, char** argv,
                        const std::function<void(const MedianCollector&)>& figures) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RunAndReportFigures(figures);
  benchmark::Shutdown();
  return 0;
}

}  // namespace zkv::bench
