// The gray-to-black-and-white converters on a 200-dpi and a 300-dpi 8-bit
// cheque (with a red-ink amount): the fixed threshold, the same with the
// red-ink filter, the edge converter into a raw image (the best-image
// scan's road) and into a Group 4 memory image, the adaptive area
// converter; the red-ink filter alone on pages of medium gray; MagickCore's
// BilevelImage and AdaptiveThresholdImage (15 x 15) on the same pixels.
// Each reports ns per source pixel ("px"); the lines printed at the end
// give every converter's time as a multiple of the fixed threshold's at
// the same resolution (from the median when repetitions are asked for).
#include <benchmark/benchmark.h>
#include <magick/MagickCore.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/apilog.h"
#include "core/param_ids.h"
#include "core/param_store.h"
#include "imaging/edge_detect.h"
#include "imaging/gray_area.h"
#include "imaging/gray_threshold.h"
#include "imaging/raw_image.h"
#include "imaging/red_filter.h"
#include "platform/memory.h"
#include "platform/synth/colour_ink.h"
#include "platform/synth/synth.h"
#include "platform/testing/sandbox.h"

namespace {

constexpr int kCallerOptions = 0x53;

std::vector<std::uint8_t>& Cheque(int dpi) {
  static std::map<int, std::vector<std::uint8_t>> images;
  auto& image = images[dpi];
  if (image.empty()) {
    synth::DocumentSpec doc;
    doc.seed = 7;
    doc.codeLine = "<021000021<123456789;0101";
    doc.front.dpi = dpi;
    doc.front.bitsPerPixel = 8;
    doc.front.noise = 0.03;
    doc.colourInk.push_back(synth::PenFigures("1,234.56", 4.4, 1.05, 0.18, 0.012, 3, synth::kRedPen));
    image = synth::RenderRawImage(doc, false);
  }
  return image;
}

RawImage* Raw(std::vector<std::uint8_t>& b) { return reinterpret_cast<RawImage*>(b.data()); }
std::size_t Pixels(const RawImage* r) { return static_cast<std::size_t>(r->width) * static_cast<std::size_t>(r->height); }

void PerPixel(benchmark::State& state, const RawImage* source) {
  state.counters["px"] = benchmark::Counter(static_cast<double>(Pixels(source)),
                                            benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void Quiet() {
  funcResetParamStore();
  funcSetLogLevel(0);
}

// The converters' settings at 200 dpi.
const GrayBWSettings kGray{};

void Threshold(benchmark::State& state, int dpi) {
  Quiet();
  RawImage* src = Raw(Cheque(dpi));
  std::vector<std::uint8_t> out(funcThresholdResultBytes(src->width, src->height));
  for (auto _ : state) benchmark::DoNotOptimize(funcConvGrayImageThresholdBW(src, 128, 0, Raw(out)));
  PerPixel(state, src);
}

// The filter paints the caller's image: every round converts a fresh copy
// (the copy alone is timed as Copy).
void ThresholdRedFilter(benchmark::State& state, int dpi, bool copyOnly) {
  Quiet();
  std::vector<std::uint8_t>& page = Cheque(dpi);
  std::vector<std::uint8_t> work(page.size());
  RawImage* src = Raw(work);
  std::memcpy(work.data(), page.data(), page.size());
  std::vector<std::uint8_t> out(funcThresholdResultBytes(src->width, src->height));
  for (auto _ : state) {
    std::memcpy(work.data(), page.data(), page.size());
    if (!copyOnly) benchmark::DoNotOptimize(funcConvGrayImageThresholdBW(src, 80, 2, Raw(out)));
    benchmark::DoNotOptimize(work.data());
  }
  PerPixel(state, src);
}

void EdgeDetect(benchmark::State& state, int dpi, int options) {
  Quiet();
  RawImage* src = Raw(Cheque(dpi));
  std::vector<std::uint8_t> out(funcEdgeDetectResultBytes(src->width, src->height));
  for (auto _ : state)
    benchmark::DoNotOptimize(funcConvGrayImageEdgeDetectBW(src, nullptr, 600, options, kGray, Raw(out)));
  PerPixel(state, src);
}

void EdgeDetectMemoryTiff(benchmark::State& state, int dpi) {
  Quiet();
  RawImage* src = Raw(Cheque(dpi));
  std::vector<std::uint8_t> block(Pixels(src) / 4 + 4096);
  plat::RegisterBuffer(block.data(), block.size());
  char name[64];
  plat::FormatMemoryName(block.data(), name, sizeof name);
  for (auto _ : state)
    benchmark::DoNotOptimize(funcConvGrayImageEdgeDetectBW(src, name, 600, kCallerOptions, kGray, nullptr));
  plat::UnregisterBuffer(block.data());
  PerPixel(state, src);
}

void Area(benchmark::State& state, int dpi) {
  Quiet();
  RawImage* src = Raw(Cheque(dpi));
  std::vector<std::uint8_t> out(funcConvGrayAreaResultBytes(src->width, src->height));
  for (auto _ : state) benchmark::DoNotOptimize(funcConvGrayArea(src, nullptr, Raw(out), 0x200, kGray));
  PerPixel(state, src);
}

// The red-ink filter on 2048 x 940 pages: a medium-gray block of 1500 x
// 600, and rows of short runs (every third pixel) above a wide block, where
// every mark of the short runs reaches down into the block.
void RedFilterPage(benchmark::State& state, bool combs) {
  Quiet();
  const int w = 2048, h = 940;
  std::vector<std::uint8_t> page(kRawImageHeader + static_cast<std::size_t>(w) * h);
  *Raw(page) = RawImage{w, h, 8, 200};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      bool medium = combs ? (y >= 400 && y < 700 && x >= 24 && x < 2024) || (y >= 100 && y < 400 && x % 3 == 0)
                          : x >= 200 && x < 1700 && y >= 100 && y < 700;
      page[kRawImageHeader + static_cast<std::size_t>(y) * w + x] = medium ? 100 : 240;
    }
  for (auto _ : state) benchmark::DoNotOptimize(funcThresholdRedFilter(Raw(page), 2));
  PerPixel(state, Raw(page));
}

struct Magick {
  Magick() {
    MagickCoreGenesis("bench_gray_to_bw", MagickFalse);
    SetMagickResourceLimit(ThreadResource, 1);
  }
  ~Magick() { MagickCoreTerminus(); }
};

Image* MagickGray(const RawImage* r) {
  static Magick magick;
  ExceptionInfo* e = AcquireExceptionInfo();
  Image* image = ConstituteImage(static_cast<size_t>(r->width), static_cast<size_t>(r->height), "I", CharPixel,
                                 RawRows(r), e);
  DestroyExceptionInfo(e);
  return image;
}

void MagickBilevel(benchmark::State& state, int dpi) {
  RawImage* src = Raw(Cheque(dpi));
  Image* image = MagickGray(src);
  ExceptionInfo* e = AcquireExceptionInfo();
  for (auto _ : state) {
    state.PauseTiming();
    Image* copy = CloneImage(image, 0, 0, MagickTrue, e);
    state.ResumeTiming();
    BilevelImage(copy, QuantumRange / 2);
    state.PauseTiming();
    DestroyImage(copy);
    state.ResumeTiming();
  }
  DestroyExceptionInfo(e);
  DestroyImage(image);
  PerPixel(state, src);
}

void MagickAdaptive(benchmark::State& state, int dpi) {
  RawImage* src = Raw(Cheque(dpi));
  Image* image = MagickGray(src);
  ExceptionInfo* e = AcquireExceptionInfo();
  for (auto _ : state) {
    Image* r = AdaptiveThresholdImage(image, 15, 15, 10, e);
    benchmark::DoNotOptimize(r);
    DestroyImage(r);
  }
  DestroyExceptionInfo(e);
  DestroyImage(image);
  PerPixel(state, src);
}

#define AT(fn, name, ...)                                                                    \
  BENCHMARK_CAPTURE(fn, name##_200, 200, ##__VA_ARGS__)->Unit(benchmark::kMicrosecond);      \
  BENCHMARK_CAPTURE(fn, name##_300, 300, ##__VA_ARGS__)->Unit(benchmark::kMicrosecond)

AT(Threshold, 128);
AT(ThresholdRedFilter, Copy, true);
AT(ThresholdRedFilter, 80, false);
AT(EdgeDetect, 0x53, kCallerOptions);
AT(EdgeDetect, 0x653, kCallerOptions | 0x600);
AT(EdgeDetectMemoryTiff, 0x53);
AT(Area, 0x200);
AT(MagickBilevel, Half);
AT(MagickAdaptive, 15x15);
BENCHMARK_CAPTURE(RedFilterPage, Block, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RedFilterPage, Combs, true)->Unit(benchmark::kMillisecond);

// Seconds per pixel of every run (the median of repetitions when there are
// any), and each converter's as a multiple of the threshold's.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter() : ConsoleReporter(OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
      if (r.run_type == Run::RT_Aggregate && !median) continue;
      auto it = r.counters.find("px");
      if (it == r.counters.end()) continue;
      std::string name = r.run_name.str();
      if (median || !perPixel_.count(name)) perPixel_[name] = it->second.value;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const auto& [name, seconds] : perPixel_) {
      const auto cut = name.rfind('_');
      auto base = cut == std::string::npos ? perPixel_.end() : perPixel_.find("Threshold/128" + name.substr(cut));
      if (base == perPixel_.end()) {
        std::printf("%-40s %8.3f ns/px\n", name.c_str(), seconds * 1e9);
        continue;
      }
      std::printf("%-40s %8.3f ns/px  %6.2f x threshold\n", name.c_str(), seconds * 1e9, seconds / base->second);
    }
  }

 private:
  std::map<std::string, double> perPixel_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // The parameter store writes its configuration file into the current
  // directory: a private one.
  plat::testing::Sandbox sandbox;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
