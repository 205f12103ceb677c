// The optical E13B reader on synthetic cheques (full pages, 1-bit):
// loading a Group 4 memory TIFF at 200 and 300 dpi beside libtiff
// decoding the same page in the same binary, the stages after it (speck
// removal, box search, structural and probe-line classifiers, both gap
// searches) per document, and whole code-line reads, load included, from
// a Group 4 file and from a raw image, clean and degraded. One iteration
// is one document; the documents (12 of the demonstration deck) are
// cycled. At the end the pages per second of the loads and their ratio
// ours / libtiff are printed.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"
#include "imaging/tiff/tiff_g4.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/paths.h"
#include "platform/synth/synth.h"
#include "recognition/ocr/e13b_gaps.h"
#include "recognition/ocr/e13b_image.h"
#include "recognition/ocr/e13b_probe.h"
#include "recognition/ocr/e13b_read.h"
#include "recognition/ocr/e13b_struct.h"
#include "tests/codecs/bilevel/bw_fixtures.h"
#include "tests/codecs/bilevel/bw_libtiff.h"
#include "tests/recognition/ocr/e13b_degrade.h"

namespace {

struct Document {
  std::vector<std::uint8_t> raw;     // the 1-bit RawImage record
  std::vector<std::uint8_t> memory;  // our Group 4 memory TIFF
  std::string name;                  // its "MD:" name
  std::vector<std::uint8_t> tiff;    // libtiff's TIFF of the same page
  std::string file;                  // our Group 4 TIFF file (a Windows path), for the reads
};

struct Corpus {
  std::vector<Document> at200, at300;
  std::vector<Document> degraded200, degraded300;
};

// The folder of the Group 4 files, removed at exit.
const std::string& FileFolder() {
  static const std::string folder = [] {
    std::string f = std::filesystem::temp_directory_path().string() + "/ocr_e13b_bench_" + std::to_string(::getpid());
    std::filesystem::create_directories(f);
    std::atexit([] { std::filesystem::remove_all(FileFolder()); });
    return f;
  }();
  return folder;
}

std::string WriteFile(const RawImage* image) {
  static int n = 0;
  const std::string file = plat::HostToWinPath(FileFolder() + "/page" + std::to_string(n++) + ".tif");
  const int fd = win::_open(file.c_str(), win::oWrOnly | win::oCreat | win::oTrunc | win::oBinary,
                            win::sIRead | win::sIWrite);
  if (fd < 0 || funcCompressImageTIFF(fd, 0, image, true) < 0) std::fprintf(stderr, "page file not written\n");
  if (fd >= 0) win::_close(fd);
  return file;
}

Document Make(const synth::DocumentSpec& spec) {
  Document d;
  d.raw = synth::RenderRawImage(spec, false);
  const auto* image = reinterpret_cast<const RawImage*>(d.raw.data());
  d.memory.resize(d.raw.size() + 4096);
  plat::RegisterBuffer(d.memory.data(), d.memory.size());
  char name[64];
  plat::FormatMemoryName(d.memory.data(), name, sizeof name);
  d.name = name;
  if (funcCompressImageMemTIFF(name, image, true) != 1) std::fprintf(stderr, "memory TIFF not written\n");
  bwtest::Page page(image->width, image->height);
  std::copy(RawRows(image), RawRows(image) + page.bits.size(), page.bits.begin());
  d.tiff = bwtest::libtiffEncodeTiff(page);
  d.file = WriteFile(image);
  return d;
}

Corpus& corpus() {
  static Corpus c = [] {
    Corpus k;
    synth::Deck deck = synth::DefaultDeck(41, 12);
    synth::Rng rng(2027);
    for (synth::DocumentSpec& spec : deck.docs) {
      spec.front.bitsPerPixel = 1;
      spec.front.dpi = 200;
      k.at200.push_back(Make(spec));
      spec.front.dpi = 300;
      k.at300.push_back(Make(spec));
      e13b_test::Degrade(spec, rng);
      k.degraded300.push_back(Make(spec));
      spec.front.dpi = 200;
      spec.front.blurSigma = spec.front.blurSigma * 200 / 300;
      k.degraded200.push_back(Make(spec));
    }
    return k;
  }();
  return c;
}

void Load(benchmark::State& state, std::vector<Document>& docs) {
  std::size_t i = 0;
  for (auto _ : state) {
    if (funcOCRLoadTIFF(docs[i].name.c_str(), 1, 0) != kOCRLoaded) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(funcOCRWorkImage().bits);
    funcOCRFreeImage();
    i = (i + 1) % docs.size();
  }
  state.SetItemsProcessed(state.iterations());
}

void LoadLibtiff(benchmark::State& state, std::vector<Document>& docs) {
  std::vector<std::uint8_t> rows;
  std::size_t i = 0;
  for (auto _ : state) {
    bwtest::libtiffDecodeTiff(docs[i].tiff, rows);
    benchmark::DoNotOptimize(rows.data());
    i = (i + 1) % docs.size();
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_Load200Ours(benchmark::State& s) { Load(s, corpus().at200); }
void BM_Load200Libtiff(benchmark::State& s) { LoadLibtiff(s, corpus().at200); }
void BM_Load300Ours(benchmark::State& s) { Load(s, corpus().at300); }
void BM_Load300Libtiff(benchmark::State& s) { LoadLibtiff(s, corpus().at300); }

// Everything after the load, on the loaded page; the page is loaded again
// outside the timing.
void BM_SegmentAndClassify(benchmark::State& state) {
  std::vector<Document>& docs = corpus().at200;
  std::size_t i = 0, boxes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    funcOCRLoadRawImage(reinterpret_cast<const RawImage*>(docs[i].raw.data()));
    state.ResumeTiming();
    funcOCRRemoveSpecks();
    funcOCRFindBoxes();
    funcOCRStructClassify();
    funcOCRSearchGaps(0);
    boxes += static_cast<std::size_t>(funcOCRSearchGaps(1));
    i = (i + 1) % docs.size();
  }
  funcOCRFreeImage();
  state.SetItemsProcessed(state.iterations());
  state.counters["cells"] = benchmark::Counter(static_cast<double>(boxes), benchmark::Counter::kAvgIterations);
}

// The probe-line classifier alone, on every box the box search finds.
void BM_ProbeClassifyCell(benchmark::State& state) {
  std::vector<Document>& docs = corpus().at200;
  funcOCRLoadRawImage(reinterpret_cast<const RawImage*>(docs[0].raw.data()));
  funcOCRRemoveSpecks();
  const int n = funcOCRFindBoxes();
  const OCRCharBoxList boxes = funcOCRBoxList();
  int k = 0;
  for (auto _ : state) {
    OCRCharBox cell = boxes.boxes[k];
    funcOCRProbeClassify(&cell);
    benchmark::DoNotOptimize(cell);
    k = (k + 1) % (n > 0 ? n : 1);
  }
  funcOCRFreeImage();
  state.SetItemsProcessed(state.iterations());
}

// A whole read, load included: from the Group 4 file, or from the raw
// image. Reads that found a code line are counted.
void Read(benchmark::State& state, std::vector<Document>& docs, bool fromFile) {
  char text[256], confidences[256];
  std::size_t i = 0, read = 0;
  for (auto _ : state) {
    const Document& d = docs[i];
    const int r = fromFile ? funcOCRE13BFile(d.file.c_str(), 1, 0, text, confidences, 0)
                           : funcOCRE13BImage(reinterpret_cast<const RawImage*>(d.raw.data()), text, confidences, 0);
    read += r == kOCRRead ? 1 : 0;
    benchmark::DoNotOptimize(text);
    i = (i + 1) % docs.size();
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["read"] = benchmark::Counter(static_cast<double>(read), benchmark::Counter::kAvgIterations);
}

void BM_Read200CleanFile(benchmark::State& s) { Read(s, corpus().at200, true); }
void BM_Read200CleanRaw(benchmark::State& s) { Read(s, corpus().at200, false); }
void BM_Read200DegradedFile(benchmark::State& s) { Read(s, corpus().degraded200, true); }
void BM_Read200DegradedRaw(benchmark::State& s) { Read(s, corpus().degraded200, false); }
void BM_Read300CleanFile(benchmark::State& s) { Read(s, corpus().at300, true); }
void BM_Read300CleanRaw(benchmark::State& s) { Read(s, corpus().at300, false); }
void BM_Read300DegradedFile(benchmark::State& s) { Read(s, corpus().degraded300, true); }
void BM_Read300DegradedRaw(benchmark::State& s) { Read(s, corpus().degraded300, false); }

BENCHMARK(BM_Read200CleanFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read200CleanRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read200DegradedFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read200DegradedRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read300CleanFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read300CleanRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read300DegradedFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read300DegradedRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load200Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load200Libtiff)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load300Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load300Libtiff)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SegmentAndClassify)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProbeClassifyCell)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  bench::RatioReporter reporter("libtiff", "pages/s",
                               {{"load 200 dpi", "BM_Load200Ours", "BM_Load200Libtiff"},
                                {"load 300 dpi (ours reduced to 200)", "BM_Load300Ours", "BM_Load300Libtiff"}});
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
