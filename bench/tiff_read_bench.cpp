// TIFF reading beside libtiff: the multi-format codec's reader and
// libtiff's scanline reader on the same files, in one binary. Uncompressed
// and PackBits pages of 24-bit colour (2400 x 1600, strips of libtiff's
// default size) and of 8-bit gray (a cheque at 200 dpi, strips of 16
// rows). Each benchmark warms up first; the ratios ours / libtiff of the
// byte rates are printed at the end, a line a page (medians under
// --benchmark_repetitions). Run it pinned to one core (taskset -c N).
#include <benchmark/benchmark.h>
#include <tiffio.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"
#include "codecs/multiformat/codec.h"
#include "platform/files.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Samples are 8 bits wide and interleaved, so a row takes width x channels bytes with no padding:
// 2400 x 3 = 7200 for the colour page.
struct Page {
  int width, height, channels;
};
constexpr Page kColour{2400, 1600, 3};
constexpr Page kGray{1200, 560, 1};

// A scanned-looking page: smooth background, strokes, a little noise.
Bytes Pixels(const Page& p) {
  Bytes px(static_cast<std::size_t>(p.width) * p.height * p.channels);
  // The fixed seed gives the same noise in every run, so the page, and with it the length of its
  // PackBits data, stays comparable between runs.
  std::mt19937 rng(1234);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      for (int c = 0; c < p.channels; ++c) {
        // The background climbs one level every 40 steps along the diagonal and wraps after 40
        // levels, staying within 180 to 219: x = 100, y = 60, c = 1 gives 180 / 40 = 4, so 184.
        int v = 180 + (x + y + 20 * c) / 40 % 40;
        // Cells of 9 x 13 pixels turn dark where their column and row numbers add up to a multiple
        // of 17, which draws slanted strokes.
        if ((x / 9 + y / 13) % 17 == 0) v = 30 + 10 * c;
        v += static_cast<int>(rng() % 7) - 3;
        // With these constants v runs from 27 to 222, so the clamp acts only if they are changed.
        px[(static_cast<std::size_t>(y) * p.width + x) * p.channels + c] =
            static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
      }
  return px;
}

// What both readers answer: the first byte of each row, summed.
std::uint32_t FirstBytes(const Page& p, const Bytes& px) {
  std::uint32_t sum = 0;
  for (int y = 0; y < p.height; ++y) sum += px[static_cast<std::size_t>(y) * p.width * p.channels];
  return sum;
}

// The files are made in the temporary folder once and removed at the end.
struct File {
  std::string path;
  Page page;
  std::uint32_t expected = 0;
  // A copy of a File would delete the file when it dies, so pass it by reference, as Files does.
  // An empty path means Make never filled this entry.
  ~File() {
    if (!path.empty()) std::remove(path.c_str());
  }
};

void Make(File* f, const Page& p, int compression, int rowsPerStrip) {
  f->page = p;
  // Channels and compression tell the four files apart; the process id keeps two runs at once from
  // sharing them.
  f->path = std::filesystem::temp_directory_path().string() + "/quor_tiffread_" + std::to_string(p.channels) +
            "_" + std::to_string(compression) + "_" + std::to_string(::getpid()) + ".tif";
  const Bytes px = Pixels(p);
  f->expected = FirstBytes(p, px);
  TIFF* t = TIFFOpen(f->path.c_str(), "w");
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, p.width);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, p.height);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, p.channels);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, p.channels == 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
  TIFFSetField(t, TIFFTAG_COMPRESSION, compression);
  // This comes after the size, sample and compression fields because libtiff works out its default
  // strip from them. All the fields must be set before the first scanline is written.
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, rowsPerStrip ? rowsPerStrip : TIFFDefaultStripSize(t, 0));
  const std::size_t row = static_cast<std::size_t>(p.width) * p.channels;
  for (int y = 0; y < p.height; ++y)
    TIFFWriteScanline(t, const_cast<std::uint8_t*>(px.data()) + y * row, static_cast<std::uint32_t>(y), 0);
  TIFFClose(t);
}

// The first call makes all four files, and Read calls this before its timing loop, so no writing
// is timed.
const File& Files(int which) {
  static File files[4];
  static bool made = false;
  if (!made) {
    Make(&files[0], kColour, COMPRESSION_NONE, 0);
    Make(&files[1], kColour, COMPRESSION_PACKBITS, 0);
    Make(&files[2], kGray, COMPRESSION_NONE, 16);
    Make(&files[3], kGray, COMPRESSION_PACKBITS, 16);
    made = true;
  }
  return files[which];
}

// The codec may hand over several rows at once: rows points at firstRow, not at the top of the
// page. user carries the address of two values, the running sum in s[0] and the channels in s[1],
// from which the stride follows.
int Sum(int, int firstRow, int endColumn, int endRow, unsigned char* rows, std::uintptr_t user) {
  auto* s = reinterpret_cast<std::uint32_t*>(user);
  const std::size_t stride = static_cast<std::size_t>(endColumn) * s[1];
  for (int y = 0; y < endRow - firstRow; ++y) s[0] += rows[y * stride];
  return 0;
}

std::uint32_t Ours(const File& f) {
  DecompStruct ds;
  funcClearDecompStruct(&ds);
  static std::uint8_t palette[768];
  ds.handle = win::_open(f.path.c_str(), win::oRdOnly | win::oBinary);
  ds.paletteOut = palette;
  // This must agree with the channel count put in s[1] below, or Sum would step through the rows
  // with the wrong stride.
  ds.outputKind = f.page.channels == 3 ? 3 : 1;
  std::uint32_t s[2] = {0, static_cast<std::uint32_t>(f.page.channels)};
  // If the start fails the answer stays 0, which no page here sums to, so the check in Read
  // catches it.
  if (funcInitDecomp(&ds) >= 0) {
    ds.rowCallback = Sum;
    ds.userData = reinterpret_cast<std::uintptr_t>(s);
    funcDecomp(&ds);
  }
  win::_close(ds.handle);
  return s[0];
}

std::uint32_t Libtiff(const File& f) {
  TIFF* t = TIFFOpen(f.path.c_str(), "r");
  // Opening, the row buffer and closing are part of each call, just as Ours opens and closes its
  // file each time.
  std::vector<std::uint8_t> row(static_cast<std::size_t>(TIFFScanlineSize(t)));
  std::uint32_t sum = 0;
  for (int y = 0; y < f.page.height; ++y) {
    TIFFReadScanline(t, row.data(), static_cast<std::uint32_t>(y), 0);
    sum += row[0];
  }
  TIFFClose(t);
  return sum;
}

void Read(benchmark::State& state, int which, bool ours) {
  const File& f = Files(which);
  auto read = [&] { return ours ? Ours(f) : Libtiff(f); };
  // This untimed read proves the reader right before it is measured; the timed reads are not
  // compared. A run that ends here is skipped by the reporter, and its ratio prints as 0.
  if (read() != f.expected) {
    state.SkipWithError("the rows read differ from the page");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(read());
  // Items are the page's bytes, for the ratio lines.
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * f.page.width * f.page.height *
                          f.page.channels);
}

// The index must follow the order in which Files makes its pages.
void BM_TiffRgbRaw_Ours(benchmark::State& s) { Read(s, 0, true); }
void BM_TiffRgbRaw_Libtiff(benchmark::State& s) { Read(s, 0, false); }
void BM_TiffRgbPackBits_Ours(benchmark::State& s) { Read(s, 1, true); }
void BM_TiffRgbPackBits_Libtiff(benchmark::State& s) { Read(s, 1, false); }
void BM_TiffGrayRaw_Ours(benchmark::State& s) { Read(s, 2, true); }
void BM_TiffGrayRaw_Libtiff(benchmark::State& s) { Read(s, 2, false); }
void BM_TiffGrayPackBits_Ours(benchmark::State& s) { Read(s, 3, true); }
void BM_TiffGrayPackBits_Libtiff(benchmark::State& s) { Read(s, 3, false); }

// The warm-up setting is kept apart from the function name in a run's name, so the reporter's keys
// stay the bare names that main pairs up.
BENCHMARK(BM_TiffRgbRaw_Ours)->MinWarmUpTime(0.2);
BENCHMARK(BM_TiffRgbRaw_Libtiff)->MinWarmUpTime(0.2);
BENCHMARK(BM_TiffRgbPackBits_Ours)->MinWarmUpTime(0.2);
BENCHMARK(BM_TiffRgbPackBits_Libtiff)->MinWarmUpTime(0.2);
BENCHMARK(BM_TiffGrayRaw_Ours)->MinWarmUpTime(0.2);
BENCHMARK(BM_TiffGrayRaw_Libtiff)->MinWarmUpTime(0.2);
BENCHMARK(BM_TiffGrayPackBits_Ours)->MinWarmUpTime(0.2);
BENCHMARK(BM_TiffGrayPackBits_Libtiff)->MinWarmUpTime(0.2);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  bench::RatioReporter reporter("libtiff", "bytes/s",
                                {{"RGB raw 2400x1600", "BM_TiffRgbRaw_Ours", "BM_TiffRgbRaw_Libtiff"},
                                 {"RGB PackBits 2400x1600", "BM_TiffRgbPackBits_Ours", "BM_TiffRgbPackBits_Libtiff"},
                                 {"gray raw 1200x560", "BM_TiffGrayRaw_Ours", "BM_TiffGrayRaw_Libtiff"},
                                 {"gray PackBits 1200x560", "BM_TiffGrayPackBits_Ours", "BM_TiffGrayPackBits_Libtiff"}});
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
