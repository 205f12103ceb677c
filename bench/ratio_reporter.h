// A console reporter that keeps every benchmark's items per second and, at
// the end, prints ours beside the peer library's for the given pairs.
#pragma once
#include <benchmark/benchmark.h>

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
  RatioReporter(std::string peer, std::string unit, std::vector<Pair> pairs)
      : ConsoleReporter(OO_Tabular), peer_(std::move(peer)), unit_(std::move(unit)), pairs_(std::move(pairs)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      auto it = r.counters.find("items_per_second");
      const std::string name = r.benchmark_name();
      if (it != r.counters.end()) rate_[name.substr(0, name.find('/'))] = it->second.value;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const Pair& p : pairs_) {
      const double a = rate_[p.ours], b = rate_[p.theirs];
      std::printf("%-8s ours %.1f %s, %s %.1f %s, ratio %.2f\n", p.label.c_str(), a, unit_.c_str(), peer_.c_str(), b,
                  unit_.c_str(), b > 0 ? a / b : 0.0);
    }
  }

 private:
  std::string peer_, unit_;
  std::vector<Pair> pairs_;
  std::map<std::string, double> rate_;
};

}  // namespace bench
