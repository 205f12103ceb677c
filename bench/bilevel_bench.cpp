// Group 4 (T.6) encode and decode of 200-dpi A4 and cheque pages, ours
// beside libtiff's in the same binary, memory to memory, one thread.
// Two sets of pages: text and cheques (10 A4, 10 cheques; argument 0),
// and dense halftones, the worst case (3 A4 pages of ordered dither, 3 of
// error diffusion; argument 1). Before timing, every page's stream is
// checked to be libtiff's byte for byte and to decode back to the page.
// One iteration codes one page; the pages are cycled. At the end the
// pages per second and the ratio ours / libtiff are printed for both
// directions and both sets, from the medians under
// --benchmark_repetitions. Each benchmark warms up first on one cycle of
// its pages, untimed (the iterations are fixed, so the library's own
// warm-up cannot be asked for).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"
#include "codecs/bilevel/bw_encoder.h"
#include "codecs/bilevel/bw_view.h"
#include "tests/codecs/bilevel/bw_fixtures.h"
#include "tests/codecs/bilevel/bw_libtiff.h"

namespace {

using bwtest::Page;

struct Corpus {
  std::vector<Page> pages;
  std::vector<std::vector<std::uint8_t>> ours;   // our T.6 streams
  std::vector<std::vector<std::uint8_t>> tiffs;  // libtiff's files
  std::vector<std::uint8_t> out;                 // encoder output buffer
};

enum Set { kText = 0, kHalftone = 1 };
constexpr const char* kSetName[] = {"text", "halftone"};

Corpus build(Set set) {
  Corpus k;
  if (set == kText) {
    for (unsigned i = 0; i < 10; ++i) {
      Page a4 = bwtest::textPage(1728, 2339, 100 + i);
      if (i % 3 == 1) {
        const Page form = bwtest::chequePage(1728, 2339, 200 + i);
        for (std::size_t b = 0; b < a4.bits.size(); ++b) a4.bits[b] |= form.bits[b];
      }
      k.pages.push_back(std::move(a4));
      k.pages.push_back(bwtest::chequePage(1700, 760, 300 + i));
    }
  } else {
    for (unsigned i = 0; i < 3; ++i) {
      k.pages.push_back(bwtest::halftonePage(1728, 2339, 400 + i, false));
      k.pages.push_back(bwtest::halftonePage(1728, 2339, 500 + i, true));
    }
  }
  for (const Page& p : k.pages) {
    k.ours.push_back(bwtest::encodeOurs(p, BWCompT6));
    k.tiffs.push_back(bwtest::libtiffEncodeTiff(p));
  }
  std::size_t largest = 0;
  for (const auto& s : k.ours) largest = std::max(largest, s.size());
  k.out.resize(std::max<std::size_t>(1728 * 2339 / 2, 2 * largest));
  return k;
}

Corpus& corpus(int set) {
  static Corpus c[2] = {build(kText), build(kHalftone)};
  return c[set];
}

// The streams are libtiff's, and both decoders give the page back.
bool verify(int set) {
  Corpus& c = corpus(set);
  bool ok = true;
  for (std::size_t i = 0; i < c.pages.size(); ++i) {
    const Page& p = c.pages[i];
    const auto theirs = bwtest::libtiffEncode(p, bwtest::Fax::G4);
    if (theirs != c.ours[i]) {
      std::fprintf(stderr, "page %zu: stream differs from libtiff's\n", i);
      ok = false;
    }
    if (!p.samePixels(bwtest::decodeOurs(c.ours[i], p.width, p.height, BWCompT6))) {
      std::fprintf(stderr, "page %zu: our decoding differs\n", i);
      ok = false;
    }
    std::vector<std::uint8_t> rows;
    if (!bwtest::libtiffDecodeTiff(c.tiffs[i], rows) || rows != p.bits) {
      std::fprintf(stderr, "page %zu: libtiff's decoding differs\n", i);
      ok = false;
    }
  }
  std::printf("%zu %s pages checked: streams identical to libtiff's: %s\n", c.pages.size(),
              kSetName[set], ok ? "yes" : "NO");
  return ok;
}

std::size_t encodeOnce(const Page& p, std::vector<std::uint8_t>& out) {
  BWEncoder enc{};
  std::memcpy(enc.name, kBWMemoryDirect, sizeof kBWMemoryDirect);
  enc.compression = BWCompT6;
  enc.width = p.width;
  enc.offset = reinterpret_cast<std::uintptr_t>(out.data());
  enc.memoryLimit = out.size();
  enc.kFactor = 4;
  if (BWCompStart(&enc) != 0) return 0;
  for (int y = 0; y < p.height; ++y) BWCompLine(&enc, p.row(y));
  BWCompEnd(&enc);
  return enc.totalBytes;
}

void decodeOnce(const std::vector<std::uint8_t>& data, int width, int height,
                std::vector<std::uint8_t>& rows) {
  BWView v{};
  v.fd = -1;
  v.source = reinterpret_cast<std::uintptr_t>(data.data());
  v.bytesLeft = static_cast<std::int32_t>(data.size());
  v.imageWidth = width;
  v.imageHeight = height;
  v.viewWidth = (width + 7) & ~7;
  v.viewHeight = height;
  v.zoomX = v.zoomY = 2048;
  v.compression = BWCompT6;
  v.control = BWViewInit | BWViewBytesLeftSet;
  const std::size_t rowBytes = v.viewWidth / 8;
  rows.resize(rowBytes * height);
  std::uint8_t* at = rows.data();
  while (BWDecompBand(&v) == BWBandReady) {
    const std::size_t n = std::min<std::size_t>(v.bandRows * rowBytes, rows.data() + rows.size() - at);
    std::memcpy(at, v.band, n);
    at += n;
  }
}

void BM_EncodeOurs(benchmark::State& state) {
  Corpus& c = corpus(static_cast<int>(state.range(0)));
  std::size_t i = 0, bytes = 0;
  for (const Page& p : c.pages) bytes += encodeOnce(p, c.out);
  for (auto _ : state) {
    bytes += encodeOnce(c.pages[i], c.out);
    i = (i + 1) % c.pages.size();
  }
  state.SetItemsProcessed(state.iterations());
  benchmark::DoNotOptimize(bytes);
}

void BM_EncodeLibtiff(benchmark::State& state) {
  Corpus& c = corpus(static_cast<int>(state.range(0)));
  std::size_t i = 0, bytes = 0;
  for (const Page& p : c.pages) bytes += bwtest::libtiffEncodeTiff(p).size();
  for (auto _ : state) {
    bytes += bwtest::libtiffEncodeTiff(c.pages[i]).size();
    i = (i + 1) % c.pages.size();
  }
  state.SetItemsProcessed(state.iterations());
  benchmark::DoNotOptimize(bytes);
}

void BM_DecodeOurs(benchmark::State& state) {
  Corpus& c = corpus(static_cast<int>(state.range(0)));
  std::vector<std::uint8_t> rows;
  std::size_t i = 0;
  for (std::size_t k = 0; k < c.pages.size(); ++k) decodeOnce(c.ours[k], c.pages[k].width, c.pages[k].height, rows);
  for (auto _ : state) {
    decodeOnce(c.ours[i], c.pages[i].width, c.pages[i].height, rows);
    benchmark::DoNotOptimize(rows.data());
    i = (i + 1) % c.pages.size();
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_DecodeLibtiff(benchmark::State& state) {
  Corpus& c = corpus(static_cast<int>(state.range(0)));
  std::vector<std::uint8_t> rows;
  std::size_t i = 0;
  for (const auto& t : c.tiffs) bwtest::libtiffDecodeTiff(t, rows);
  for (auto _ : state) {
    bwtest::libtiffDecodeTiff(c.tiffs[i], rows);
    benchmark::DoNotOptimize(rows.data());
    i = (i + 1) % c.pages.size();
  }
  state.SetItemsProcessed(state.iterations());
}

// Whole cycles of each set: 50 of the text pages, 20 of the halftones.
void Sets(benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond); }
BENCHMARK(BM_EncodeOurs)->Apply(Sets)->Arg(kText)->Iterations(1000);
BENCHMARK(BM_EncodeLibtiff)->Apply(Sets)->Arg(kText)->Iterations(1000);
BENCHMARK(BM_DecodeOurs)->Apply(Sets)->Arg(kText)->Iterations(1000);
BENCHMARK(BM_DecodeLibtiff)->Apply(Sets)->Arg(kText)->Iterations(1000);
BENCHMARK(BM_EncodeOurs)->Apply(Sets)->Arg(kHalftone)->Iterations(120);
BENCHMARK(BM_EncodeLibtiff)->Apply(Sets)->Arg(kHalftone)->Iterations(120);
BENCHMARK(BM_DecodeOurs)->Apply(Sets)->Arg(kHalftone)->Iterations(120);
BENCHMARK(BM_DecodeLibtiff)->Apply(Sets)->Arg(kHalftone)->Iterations(120);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (!verify(kText) || !verify(kHalftone)) return 1;
  bench::RatioReporter reporter("items_per_second");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (int set : {kText, kHalftone})
    for (const char* way : {"Encode", "Decode"}) {
      char ours[64], theirs[64];
      std::snprintf(ours, sizeof ours, "BM_%sOurs/%d", way, set);
      std::snprintf(theirs, sizeof theirs, "BM_%sLibtiff/%d", way, set);
      std::printf("%-8s %-8s ours %.1f pages/s, libtiff %.1f pages/s, ratio %.2f\n", way, kSetName[set],
                  reporter.Rate(ours), reporter.Rate(theirs), reporter.Ratio(ours, theirs));
    }
  benchmark::Shutdown();
  return 0;
}
