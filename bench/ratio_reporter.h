// A console reporter that keeps every benchmark's rate as it is reported,
// for the ratio lines ours / peer library the benchmarks print at the end.
// Under --benchmark_repetitions a rate is the median of the repetitions
// (the "median" aggregate, or the median of the repetitions themselves when
// only those are reported), else the one run; spread aggregates (stddev,
// cv) are never taken for a rate. Given pairs, it prints their lines
// itself when the run ends.
#pragma once
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace bench {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  struct Pair {
    std::string label;   // printed first, e.g. "decode"
    std::string ours;    // benchmark names
    std::string theirs;
  };

  // `counter`: the user counter that holds the rate (items_per_second,
  // bytes_per_second).
  explicit RatioReporter(std::string counter = "items_per_second")
      : ConsoleReporter(OO_Tabular), counter_(std::move(counter)) {}
  RatioReporter(std::string peer, std::string unit, std::vector<Pair> pairs)
      : ConsoleReporter(OO_Tabular),
        counter_("items_per_second"),
        peer_(std::move(peer)),
        unit_(std::move(unit)),
        pairs_(std::move(pairs)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.error_occurred) continue;
      const auto it = r.counters.find(counter_);
      if (it == r.counters.end()) continue;
      const std::string key = Key(r);
      if (r.run_type == Run::RT_Aggregate) {
        if (r.aggregate_name == "median") medians_[key] = it->second.value;
      } else {
        samples_[key].push_back(it->second.value);
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const Pair& p : pairs_)
      std::printf("%-8s ours %.1f %s, %s %.1f %s, ratio %.2f\n", p.label.c_str(), Rate(p.ours), unit_.c_str(),
                  peer_.c_str(), Rate(p.theirs), unit_.c_str(), Ratio(p.ours, p.theirs));
  }

  // The rate of the benchmark `name`: its function name, then "/" and its
  // arguments when it has any. 0 when it did not run.
  double Rate(const std::string& name) const {
    if (const auto m = medians_.find(name); m != medians_.end()) return m->second;
    const auto s = samples_.find(name);
    if (s == samples_.end() || s->second.empty()) return 0;
    std::vector<double> v = s->second;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  }

  // Rate(ours) / Rate(peer), 0 when either is missing.
  double Ratio(const std::string& ours, const std::string& peer) const {
    const double a = Rate(ours), b = Rate(peer);
    return a > 0 && b > 0 ? a / b : 0;
  }

 private:
  static std::string Key(const Run& r) {
    return r.run_name.args.empty() ? r.run_name.function_name
                                   : r.run_name.function_name + "/" + r.run_name.args;
  }

  std::string counter_;
  std::string peer_, unit_;
  std::vector<Pair> pairs_;
  std::map<std::string, double> medians_;
  std::map<std::string, std::vector<double>> samples_;
};

}  // namespace bench
