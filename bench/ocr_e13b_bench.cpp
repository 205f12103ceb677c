// The optical E13B reader's first stages on synthetic cheques (full
// pages, 1-bit): loading a Group 4 memory TIFF at 200 and 300 dpi beside
// libtiff decoding the same page in the same binary, and the stages after
// it (speck removal, box search, structural and probe-line classifiers,
// both gap searches) per document. One iteration is one document; the
// documents (12 of the demonstration deck) are cycled. At the end the
// pages per second of the loads and their ratio ours / libtiff are
// printed.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"
#include "imaging/tiff_g4.h"
#include "platform/memory.h"
#include "platform/synth/synth.h"
#include "recognition/ocr/e13b_gaps.h"
#include "recognition/ocr/e13b_image.h"
#include "recognition/ocr/e13b_probe.h"
#include "recognition/ocr/e13b_struct.h"
#include "tests/codecs/bilevel/bw_fixtures.h"
#include "tests/codecs/bilevel/bw_libtiff.h"

namespace {

struct Document {
  std::vector<std::uint8_t> raw;     // the 1-bit RawImage record
  std::vector<std::uint8_t> memory;  // our Group 4 memory TIFF
  std::string name;                  // its "MD:" name
  std::vector<std::uint8_t> tiff;    // libtiff's TIFF of the same page
};

struct Corpus {
  std::vector<Document> at200, at300;
};

Document Make(const synth::DocumentSpec& spec) {
  Document d;
  d.raw = synth::RenderRawImage(spec, false);
  const auto* image = reinterpret_cast<const RawImage*>(d.raw.data());
  d.memory.resize(d.raw.size() + 4096);
  plat::RegisterBuffer(d.memory.data(), d.memory.size());
  char name[64];
  plat::FormatMemoryName(d.memory.data(), name, sizeof name);
  d.name = name;
  if (funcCompressImageMemTIFF(name, image) != 1) std::fprintf(stderr, "memory TIFF not written\n");
  bwtest::Page page(image->width, image->height);
  std::copy(RawRows(image), RawRows(image) + page.bits.size(), page.bits.begin());
  d.tiff = bwtest::libtiffEncodeTiff(page);
  return d;
}

Corpus& corpus() {
  static Corpus c = [] {
    Corpus k;
    synth::Deck deck = synth::DefaultDeck(41, 12);
    for (synth::DocumentSpec& spec : deck.docs) {
      spec.front.bitsPerPixel = 1;
      spec.front.dpi = 200;
      k.at200.push_back(Make(spec));
      spec.front.dpi = 300;
      k.at300.push_back(Make(spec));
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
