// One cheque per iteration through ZRNScan on the simulated RK200 scanner
// (virtual clock): the 200-dpi 8-bit gray scan, the contrast search over
// three contrasts, the kept front written as Group 4, the rear and the
// gray JPEG copy, the reports; beside it the parts of one candidate alone
// on the same front (the edge conversion, the optical read, the quality
// run), so that the scan's own cost shows against what it calls.
//
// Every candidate is made to cost (the black-percentage limit at 0), so
// the search always runs all three contrasts, and the best one (the
// first) is handed on as it was kept: three candidates a document, from
// one preparation of the front. Each time printed at the
// end is the CPU time of one document (one part), from the benchmark's
// rate: the median over --benchmark_repetitions.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "api/include/quorapi.h"
#include "api/library_reset.h"
#include "bench/ratio_reporter.h"
#include "bench/thread_times.h"
#include "core/state.h"
#include "devices/rk200/rk200_connect.h"
#include "imaging/edge_detect.h"
#include "platform/clock.h"
#include "platform/devices/zo2viv/zo2viv_sim.h"
#include "platform/devices/zo2viv/zo2viv_synth.h"
#include "platform/synth/synth.h"
#include "platform/testing/sandbox.h"
#include "recognition/iqa/iqa_status.h"
#include "recognition/ocr/e13b_read.h"
#include "recognition/zrnscan_buffers.h"

namespace {

constexpr int kCandidates = 3;   // three contrasts; the best is not made again

synth::DocumentSpec Spec() {
  synth::DocumentSpec doc = synth::DefaultDeck(11, 1).docs[0];
  doc.front.bitsPerPixel = doc.rear.bitsPerPixel = 8;
  doc.front.dpi = doc.rear.dpi = 200;
  return doc;
}

// The front as the scan holds it, and one candidate of it.
struct Front {
  std::vector<std::uint8_t> gray, bw;
};
const Front& TheFront() {
  static const Front f = [] {
    Front x;
    x.gray = synth::RenderRawImage(Spec(), false);
    const auto* g = reinterpret_cast<const RawImage*>(x.gray.data());
    x.bw.resize(funcEdgeDetectResultBytes(g->width, g->height));
    funcConvGrayImageEdgeDetectBW(g, nullptr, 450, kEdgeStandardOptions, reinterpret_cast<RawImage*>(x.bw.data()),
                                  x.bw.size());
    return x;
  }();
  return f;
}

void ZRNScanDocument(benchmark::State& state) {
  plat::testing::Sandbox sb;
  funcResetLibraryState();
  zo2viv::DeviceSetup setup;
  setup.model = zo2viv::Model::Rk230;
  zo2viv::Reset(setup);
  sb.writeFile(".\\rk4cfg.tmp", "");
  sb.writeFile("C:\\WINDOWS\\rivuzada.ini",
               "[SCANNER]\r\nType=200\r\n[ACQ. SETUP]\r\nDelay RK200=0\r\n[ZRNSCAN]\r\nMaxRawDensity=0\r\n");
  win::CreateDirectoryA(".\\images", nullptr);
  if (QUORInit() != 1) {
    state.SkipWithError("no device");
    return;
  }
  QUORSetParam(6, 1);
  // The device's pages and waveform rendered once, outside the timing.
  zo2viv::Document doc = zo2viv::FromSpec(Spec());
  doc.front = synth::RenderPackedDib(Spec(), false);
  doc.rear = synth::RenderPackedDib(Spec(), true);
  doc.waveform = doc.renderWaveform(zo2viv::WaveRequest{230, 0});
  doc.render = nullptr;
  doc.renderWaveform = nullptr;
  char front[] = ".\\images\\f.tif", rear[] = ".\\images\\b.tif", gray[] = ".\\images\\g.jpg";
  char line[256];
  int quality = 0, contrast = 0;
  bench::ThreadTimes sum;
  for (auto _ : state) {
    state.PauseTiming();
    zo2viv::AddDocuments({doc});
    plat::AdvanceClock(1000);
    state.ResumeTiming();
    const bool whole = state.range(0) != 0;
    const bench::ThreadTimes from = bench::ThreadTimes::Now();
    const int r = ZRNScan(whole ? front : nullptr, whole ? rear : nullptr, whole ? gray : nullptr, nullptr, line,
                          &quality, &contrast, nullptr);
    sum.AddSince(from);
    if (r != 0) {
      state.SkipWithError("scan failed");
      break;
    }
  }
  sum.Report(state);
  QUORExit();
  funcRK200Disconnect();
  zo2viv::Reset();
  ZRNScanReleaseMemory();
  funcResetLibraryState();
}
BENCHMARK(ZRNScanDocument)->Unit(benchmark::kMillisecond)->Arg(1);
// The gray scan alone (options 0, no names): what the device and the
// capture cost before the front search.
BENCHMARK(ZRNScanDocument)->Unit(benchmark::kMillisecond)->Arg(0);

void EdgeConversion(benchmark::State& state) {
  const Front& f = TheFront();
  std::vector<std::uint8_t> out(f.bw.size());
  for (auto _ : state)
    funcConvGrayImageEdgeDetectBW(reinterpret_cast<const RawImage*>(f.gray.data()), nullptr, 450, kEdgeStandardOptions,
                                  reinterpret_cast<RawImage*>(out.data()), out.size());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(EdgeConversion)->Unit(benchmark::kMillisecond);

// The front prepared for the search, and one contrast of it decided.
void EdgePrepare(benchmark::State& state) {
  const Front& f = TheFront();
  EdgeDetectPlan plan;
  for (auto _ : state)
    funcPrepareEdgeDetect(reinterpret_cast<const RawImage*>(f.gray.data()), kEdgeStandardOptions, &plan);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(EdgePrepare)->Unit(benchmark::kMillisecond);

void EdgePrepared(benchmark::State& state) {
  const Front& f = TheFront();
  EdgeDetectPlan plan;
  funcPrepareEdgeDetect(reinterpret_cast<const RawImage*>(f.gray.data()), kEdgeStandardOptions, &plan);
  std::vector<std::uint8_t> out(f.bw.size());
  for (auto _ : state)
    funcConvPreparedEdgeDetectBW(plan, nullptr, 450, reinterpret_cast<RawImage*>(out.data()), out.size());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(EdgePrepared)->Unit(benchmark::kMillisecond);

void OpticalRead(benchmark::State& state) {
  const Front& f = TheFront();
  char text[256], confidences[256];
  for (auto _ : state) funcOCRE13BImage(reinterpret_cast<const RawImage*>(f.bw.data()), text, confidences);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(OpticalRead)->Unit(benchmark::kMillisecond);

void QualityRun(benchmark::State& state) {
  const Front& f = TheFront();
  std::vector<std::uint8_t> work = f.bw;
  IQAResults results{};
  for (auto _ : state)
    IQAStatusMem(reinterpret_cast<RawImage*>(work.data()), 0, 0x801AE5, 1200, 5, 60, "E:021000021:", "", "", 0, 0,
                 0, 0, &results);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(QualityRun)->Unit(benchmark::kMillisecond);

// Prints the scan beside its candidates' parts, each as milliseconds of
// CPU time from its rate.
class PartsReporter : public bench::RatioReporter {
 public:
  void Finalize() override {
    bench::RatioReporter::Finalize();
    auto ms = [this](const char* name) {
      const double rate = Rate(name);
      return rate > 0 ? 1000.0 / rate : 0.0;
    };
    const double one = ms("EdgePrepared") + ms("OpticalRead") + ms("QualityRun");
    const double parts = ms("EdgePrepare") + kCandidates * one;
    const double whole = ms("ZRNScanDocument/1"), scan = ms("ZRNScanDocument/0");
    std::printf("ZRNScan %.2f ms CPU a document: the scan %.2f, the front's preparation %.2f and %d candidates %.2f "
                "(one: contrast %.2f, read %.2f, quality %.2f), the rest (rear, gray copy, writes, reports) %.2f; "
                "one conversion alone %.2f\n",
                whole, scan, ms("EdgePrepare"), kCandidates, kCandidates * one, ms("EdgePrepared"), ms("OpticalRead"),
                ms("QualityRun"), whole - scan - parts, ms("EdgeConversion"));
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  PartsReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
