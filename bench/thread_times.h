// The calling thread's user and system CPU time, for benchmarks that show
// how much of an iteration the kernel took (the file system's work on the
// files an iteration writes): counters user_us and sys_us, a mean per
// iteration.
#pragma once
#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace bench {

struct ThreadTimes {
  double user = 0, system = 0;   // microseconds
  static ThreadTimes Now() {
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return {u.ru_utime.tv_sec * 1e6 + u.ru_utime.tv_usec, u.ru_stime.tv_sec * 1e6 + u.ru_stime.tv_usec};
  }
  // Adds the time from `from` to now.
  void AddSince(const ThreadTimes& from) {
    const ThreadTimes now = Now();
    user += now.user - from.user;
    system += now.system - from.system;
  }
  // The counters, and one item an iteration for the rate.
  void Report(benchmark::State& state) const {
    const double n = static_cast<double>(state.iterations());
    if (n == 0) return;
    state.counters["user_us"] = user / n;
    state.counters["sys_us"] = system / n;
    state.SetItemsProcessed(state.iterations());
  }
};

}  // namespace bench
