// Group 4 (T.6) encode and decode of 200-dpi A4 and cheque pages, ours
// beside libtiff's in the same binary, memory to memory, one thread.
// Before timing, every page's stream is checked to be libtiff's byte for
// byte and to decode back to the page. One iteration codes one page; the
// pages (10 A4, 10 cheques) are cycled. At the end the pages per second
// and the ratio ours / libtiff are printed for both directions.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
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

Corpus& corpus() {
  static Corpus c = [] {
    Corpus k;
    for (unsigned i = 0; i < 10; ++i) {
      Page a4 = bwtest::textPage(1728, 2339, 100 + i);
      if (i % 3 == 1) {
        const Page form = bwtest::chequePage(1728, 2339, 200 + i);
        for (std::size_t b = 0; b < a4.bits.size(); ++b) a4.bits[b] |= form.bits[b];
      }
      k.pages.push_back(std::move(a4));
      k.pages.push_back(bwtest::chequePage(1700, 760, 300 + i));
    }
    for (const Page& p : k.pages) {
      k.ours.push_back(bwtest::encodeOurs(p, BWCompT6));
      k.tiffs.push_back(bwtest::libtiffEncodeTiff(p));
    }
    k.out.resize(1728 * 2339 / 2);
    return k;
  }();
  return c;
}

// The streams are libtiff's, and both decoders give the page back.
bool verify() {
  Corpus& c = corpus();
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
  std::printf("%zu pages checked: streams identical to libtiff's: %s\n", c.pages.size(),
              ok ? "yes" : "NO");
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
  Corpus& c = corpus();
  std::size_t i = 0, bytes = 0;
  for (auto _ : state) {
    bytes += encodeOnce(c.pages[i], c.out);
    i = (i + 1) % c.pages.size();
  }
  state.SetItemsProcessed(state.iterations());
  benchmark::DoNotOptimize(bytes);
}

void BM_EncodeLibtiff(benchmark::State& state) {
  Corpus& c = corpus();
  std::size_t i = 0, bytes = 0;
  for (auto _ : state) {
    bytes += bwtest::libtiffEncodeTiff(c.pages[i]).size();
    i = (i + 1) % c.pages.size();
  }
  state.SetItemsProcessed(state.iterations());
  benchmark::DoNotOptimize(bytes);
}

void BM_DecodeOurs(benchmark::State& state) {
  Corpus& c = corpus();
  std::vector<std::uint8_t> rows;
  std::size_t i = 0;
  for (auto _ : state) {
    decodeOnce(c.ours[i], c.pages[i].width, c.pages[i].height, rows);
    benchmark::DoNotOptimize(rows.data());
    i = (i + 1) % c.pages.size();
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_DecodeLibtiff(benchmark::State& state) {
  Corpus& c = corpus();
  std::vector<std::uint8_t> rows;
  std::size_t i = 0;
  for (auto _ : state) {
    bwtest::libtiffDecodeTiff(c.tiffs[i], rows);
    benchmark::DoNotOptimize(rows.data());
    i = (i + 1) % c.pages.size();
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_EncodeOurs)->Unit(benchmark::kMillisecond)->Iterations(1000);
BENCHMARK(BM_EncodeLibtiff)->Unit(benchmark::kMillisecond)->Iterations(1000);
BENCHMARK(BM_DecodeOurs)->Unit(benchmark::kMillisecond)->Iterations(1000);
BENCHMARK(BM_DecodeLibtiff)->Unit(benchmark::kMillisecond)->Iterations(1000);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (!verify()) return 1;
  bench::RatioReporter reporter("libtiff", "pages/s",
                               {{"encode", "BM_EncodeOurs", "BM_EncodeLibtiff"}, {"decode", "BM_DecodeOurs", "BM_DecodeLibtiff"}});
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
