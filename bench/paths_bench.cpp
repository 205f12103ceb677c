// Creating N files in one folder through the platform layer, as a long
// scan run fills "Images\": each name is new, so each look-up of it must
// answer that no spelling of it exists. Beside them the same files made
// with plain POSIX calls (open, close) on the translated names: the ratio
// ours / POSIX shows what the translator costs, and it must not fall as N
// grows. Items are files, so the rates read as files per second.
//
// The Uncached runs switch off the kept names of the folders, so that every
// look-up reads its folder, as the translator did before it kept them: they
// run at N = 1,000 and 5,000, and at 20,000 only with --uncached-20000
// (about a minute on its own).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/ratio_reporter.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/testing/sandbox.h"

namespace {

namespace fs = std::filesystem;

// The Windows-style name of file i, spelt as the application spells it
// (the folder was made as "Images").
std::string WinName(long i) {
  char name[64];
  std::snprintf(name, sizeof name, ".\\images\\f%07ld.tif", i);
  return name;
}

// An empty "Images" folder for each round, made outside the timing.
template <typename Create>
void CreateFiles(benchmark::State& state, Create create) {
  plat::testing::Sandbox sb;
  const fs::path images = fs::path(sb.cwd()) / "Images";
  const long n = state.range(0);
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(images);
    fs::create_directory(images);
    state.ResumeTiming();
    for (long i = 0; i < n; ++i)
      if (!create(i)) {
        state.SkipWithError("a file could not be made");
        return;
      }
  }
  state.SetItemsProcessed(state.iterations() * n);
}

bool OpenNew(long i) {
  const int fd = win::_open(WinName(i).c_str(), win::oWrOnly | win::oCreat | win::oTrunc | win::oBinary);
  return fd >= 0 && win::_close(fd) == 0;
}

// The runtime's _open through the translator.
void OpenThroughPlatform(benchmark::State& state) { CreateFiles(state, OpenNew); }

void OpenThroughPlatformUncached(benchmark::State& state) {
  plat::testing::UseFolderNameCache(false);
  CreateFiles(state, OpenNew);
  plat::testing::UseFolderNameCache(true);
}

// The library's output road: a staged file put in place under its name.
void OutputThroughPlatform(benchmark::State& state) {
  CreateFiles(state, [](long i) {
    return plat::WriteOutputFile(WinName(i).c_str(), win::sIRead | win::sIWrite, false, -1, -2,
                                 [](int fd) { return win::_write(fd, "x", 1) == 1 ? 0 : -3; }) == 0;
  });
}

// The peer: plain POSIX calls on the host names.
void OpenPosix(benchmark::State& state) {
  CreateFiles(state, [](long i) {
    char name[64];
    std::snprintf(name, sizeof name, "Images/f%07ld.tif", i);
    const int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    return fd >= 0 && ::close(fd) == 0;
  });
}

#define FILE_COUNTS Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime()
BENCHMARK(OpenThroughPlatform)->FILE_COUNTS;
BENCHMARK(OutputThroughPlatform)->FILE_COUNTS;
BENCHMARK(OpenPosix)->FILE_COUNTS;

}  // namespace

int main(int argc, char** argv) {
  bool slow = false;
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]) == "--uncached-20000") {
      slow = true;
      for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
      --argc;
      break;
    }
  auto* uncached = benchmark::RegisterBenchmark("OpenThroughPlatformUncached", OpenThroughPlatformUncached);
  uncached->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime();
  if (slow) uncached->Arg(20000);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  bench::RatioReporter reporter("POSIX", "files/s",
                                {{"open/1000", "OpenThroughPlatform/1000", "OpenPosix/1000"},
                                 {"open/20000", "OpenThroughPlatform/20000", "OpenPosix/20000"},
                                 {"out/1000", "OutputThroughPlatform/1000", "OpenPosix/1000"},
                                 {"out/20000", "OutputThroughPlatform/20000", "OpenPosix/20000"},
                                 {"uncached/1000", "OpenThroughPlatformUncached/1000", "OpenPosix/1000"},
                                 {"uncached/20000", "OpenThroughPlatformUncached/20000", "OpenPosix/20000"}});
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
