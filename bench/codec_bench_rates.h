// Rates of the codec benchmarks gathered as they are reported, for the
// ratio lines the benchmarks print at the end: under
// --benchmark_repetitions the median of the repetitions (the "median"
// aggregate, or the median of the repetitions themselves when only those
// are reported), else the one run. Spread aggregates (stddev, cv) are
// never taken for a rate.
#pragma once
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace codec_bench {

class RateReporter : public benchmark::ConsoleReporter {
 public:
  // `counter`: the user counter that holds the rate (items_per_second,
  // bytes_per_second).
  explicit RateReporter(std::string counter)
      : ConsoleReporter(OO_Tabular), counter_(std::move(counter)) {}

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
  std::map<std::string, double> medians_;
  std::map<std::string, std::vector<double>> samples_;
};

}  // namespace codec_bench
