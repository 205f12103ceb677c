// The quality analysis on one 200-dpi front image of a cheque on the dark
// scanner track: the bitmap load from a memory TIFF, the geometry pass
// (crop, speckles, skew with the line search, corners, solid line, top edge,
// dark areas and bands, black share), the streak pass and the driver
// TestIQADocument with every test on (and with the best-image scan's
// default mask), with libtiff decoding the same TIFF file beside the load.
// Each pass's time is printed against the load's.
#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "imaging/raw_image.h"
#include "imaging/tiff/tiff_g4.h"
#include "platform/memory.h"
#include "platform/synth/synth.h"
#include "platform/testing/sandbox.h"
#include "recognition/iqa/iqa_bitmap.h"
#include "recognition/iqa/iqa_driver.h"
#include "recognition/iqa/iqa_geometry.h"
#include "recognition/iqa/iqa_streaks.h"

namespace {

struct Cheque {
  std::vector<std::uint8_t> raw;
  win::HGLOBAL block = nullptr;
  char name[64] = {};
  std::string file;  // host path of the same TIFF
};

Cheque& TheCheque() {
  static Cheque c = [] {
    Cheque k;
    // A cheque with its printed fields, as the default deck makes them.
    synth::DocumentSpec doc = synth::DefaultDeck(7, 1).docs[0];
    doc.front.bitsPerPixel = 1;
    doc.front.dpi = 200;
    doc.front.darkTrack = true;
    doc.front.skewDeg = 0.4;
    doc.front.speckles = 2.0;
    k.raw = synth::RenderRawImage(doc, false);
    const auto* image = reinterpret_cast<const RawImage*>(k.raw.data());
    k.block = win::GlobalAlloc(win::GPTR, 4u << 20);
    plat::FormatMemoryName(k.block, k.name, sizeof k.name);
    if (funcCompressImageMemTIFF(k.name, image, true) != 1) std::fprintf(stderr, "cheque not written\n");
    static plat::testing::Sandbox sb;
    k.file = sb.hostPath("cheque.tif");
    std::size_t coded = 0;
    funcCompressRowsTIFF("cheque.tif", G4Rows{RawRows(image), image->width, image->height, image->dpi}, 0, &coded, true);
    return k;
  }();
  return c;
}

void BM_Load(benchmark::State& state) {
  Cheque& c = TheCheque();
  for (auto _ : state) benchmark::DoNotOptimize(LoadIQAMemory(c.name, 1));
  state.counters["width"] = g_IQABitmap.width;
  state.counters["height"] = g_IQABitmap.height;
  IQAFreeBitmap();
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);

void BM_LoadLibtiff(benchmark::State& state) {
  Cheque& c = TheCheque();
  TIFFSetWarningHandler(nullptr);
  std::vector<std::uint8_t> rows;
  for (auto _ : state) {
    TIFF* t = TIFFOpen(c.file.c_str(), "r");
    std::uint32_t w = 0, h = 0;
    TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h);
    const std::size_t rb = (w + 7) / 8;
    rows.resize(rb * h);
    for (std::uint32_t y = 0; y < h; ++y) TIFFReadScanline(t, rows.data() + rb * y, y);
    TIFFClose(t);
    benchmark::DoNotOptimize(rows.data());
  }
}
BENCHMARK(BM_LoadLibtiff)->Unit(benchmark::kMillisecond);

// The loaded bitmap, kept to put back before each geometry pass (the crop
// and the speckle removal change it).
struct Saved {
  IQABitmap fields;
  std::vector<std::uint8_t> block;
};
Saved Keep() {
  Saved s{g_IQABitmap, {}};
  const std::size_t n = static_cast<std::size_t>(g_IQABitmap.bytesPerRow) * g_IQABitmap.height + kIQASlackBytes;
  s.block.assign(g_IQABitmap.bits, g_IQABitmap.bits + n);
  return s;
}
void Restore(const Saved& s) {
  std::uint8_t* bits = g_IQABitmap.bits;
  g_IQABitmap = s.fields;
  g_IQABitmap.bits = bits;
  std::memcpy(bits, s.block.data(), s.block.size());
}

void BM_GeometryPass(benchmark::State& state) {
  LoadIQAMemory(TheCheque().name, 1);
  const Saved saved = Keep();
  int crop = 0, speckles = 0, skew = 0, corner = 0, lines = 0, dark = 0, black = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Restore(saved);
    g_IQALineTable.count = 0;
    state.ResumeTiming();
    crop = IQAAutoCrop();
    speckles = CleanDocument(2, 2, 1);
    int slope = 0, c[4];
    skew = VerifySkew(&slope);
    if (skew >= 16) skew = IQAFindShortLines(skew);
    corner = VerifyCorners(&c[0], &c[1], &c[2], &c[3]);
    IQAFindSolidLine();
    IQADoubleTopEdge(0);
    IQAFindShortLines(0);
    lines = g_IQALineTable.count;
    const IQABitmap& b = g_IQABitmap;
    dark = IQACountDarkAreas(b.xResolution / 2, b.yResolution / 2, b.width, b.height) +
           IQACountDarkAreas(3 * b.xResolution, b.yResolution / 4, b.width, b.height);
    black = IQABlackPercent();
  }
  // What the pass found, to show it did its work.
  state.counters["crop"] = crop;
  state.counters["speckles"] = speckles;
  state.counters["skew"] = skew;
  state.counters["corner"] = corner;
  state.counters["lines"] = lines;
  state.counters["dark"] = dark;
  state.counters["black%"] = black;
  IQAFreeBitmap();
}
BENCHMARK(BM_GeometryPass)->Unit(benchmark::kMillisecond);

void BM_StreakPass(benchmark::State& state) {
  LoadIQAMemory(TheCheque().name, 1);
  int flags = 0;
  for (auto _ : state) flags |= IQAFindStreaks();
  benchmark::DoNotOptimize(flags);
  IQAFreeBitmap();
}
BENCHMARK(BM_StreakPass)->Unit(benchmark::kMillisecond);

// The driver on a freshly loaded bitmap (each run frees it); the load is
// left out of the time.
void Driver(benchmark::State& state, std::uint32_t mask) {
  IQARequest q;
  q.mask = mask;
  q.maxSpeckles = 1200;
  q.minQuality = 5;
  q.maxCorner = 60;
  q.codeLine = q.opticalLine = ":021000021: 123456789<";
  q.confidences = "4444444444444444444444";
  q.endorseLastRow = 400;
  q.endorseCharHeight = 21;
  q.endorseMinMarks = 8;
  IQAResults r{};
  int flags = 0;
  for (auto _ : state) {
    state.PauseTiming();
    LoadIQAMemory(TheCheque().name, 1);
    state.ResumeTiming();
    flags = TestIQADocument(kIQALeaveImage, nullptr, nullptr, q, &r);
  }
  state.counters["flags"] = flags;
  state.counters["lines"] = g_IQALineTable.count;
  state.counters["amount"] = r.slot[kIQASlotAmountBox];
  state.counters["payee"] = r.slot[kIQASlotPayee];
}
// Every test the driver makes (the gray call's own aside); the speckle
// removal at its highest level.
void BM_DriverEveryTest(benchmark::State& state) { Driver(state, 0x7FFFFFF & ~0x400000u); }
BENCHMARK(BM_DriverEveryTest)->Unit(benchmark::kMillisecond);
// The best-image scan's default front mask ("IQATests" 0x801AE5).
void BM_DriverDefaultMask(benchmark::State& state) { Driver(state, 0x801AE5); }
BENCHMARK(BM_DriverDefaultMask)->Unit(benchmark::kMillisecond);

// Collects the times to print each pass against the load.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter() : ConsoleReporter(OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) ms_[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const double load = ms_["BM_Load"];
    for (const char* pass : {"BM_LoadLibtiff", "BM_GeometryPass", "BM_StreakPass", "BM_DriverEveryTest",
                             "BM_DriverDefaultMask"})
      std::printf("%-20s %.3f ms, %.2f x the bitmap load (%.3f ms)\n", pass, ms_[pass],
                  load > 0 ? ms_[pass] / load : 0.0, load);
  }

 private:
  std::map<std::string, double> ms_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
