// GIF writing and reading beside giflib, TIFF LZW and PackBits reading
// beside libtiff, BMP writing and reading: the same picture for both
// sides, in one binary. The ratios ours / peer of the byte rates are
// printed at the end, from the medians under --benchmark_repetitions;
// each benchmark warms up first.
#include <benchmark/benchmark.h>
#include <gif_lib.h>
#include <tiffio.h>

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
constexpr int kWidth = 1200, kHeight = 560;   // a cheque at 200 dpi, gray

// A scanned-looking gray page: smooth background, strokes, a little noise.
const Bytes& Page() {
  // Built on the first call and then shared. The fixed seed gives the same picture in every run,
  // so rates can be compared between runs.
  static Bytes page = [] {
    Bytes p(static_cast<std::size_t>(kWidth) * kHeight);
    std::mt19937 rng(1234);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        // The background steps up by one every 40 pixels along x + y and wraps after 40 steps, so
        // it lies in 180 to 219: x + y = 1000 gives 180 + 25 = 205.
        int v = 180 + (x + y) / 40 % 40;
        // Cells of 9 by 13 pixels are dark where the sum of their column and row numbers is a
        // multiple of 17, which makes slanting strokes: the cells at x = 0 and x = 153 of the top
        // row are both dark.
        if ((x / 9 + y / 13) % 17 == 0) v = 30;
        // Noise of -3 to 3 leaves values from 27 to 222. As no pixel is 0, the sum in Expected
        // cannot be 0 either.
        v += static_cast<int>(rng() % 7) - 3;
        p[static_cast<std::size_t>(y) * kWidth + x] = static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
      }
    return p;
  }();
  return page;
}

const Bytes& GrayPalette() {
  static Bytes pal = [] {
    Bytes p(768);
    // Entry i is the gray (i, i, i), so a pixel's palette index and its gray value are the same
    // number.
    for (int i = 0; i < 256; ++i) p[3 * i] = p[3 * i + 1] = p[3 * i + 2] = static_cast<std::uint8_t>(i);
    return p;
  }();
  return pal;
}

// Compresses the page into memory and returns just the bytes of the file, or an empty vector if
// the codec refuses the parameters. The buffer has two bytes per pixel plus 64 KiB, 1409536 in
// all, as noisy pixels can grow under LZW.
Bytes OurEncode(const char* tag) {
  Bytes out(static_cast<std::size_t>(kWidth) * kHeight * 2 + 65536);
  CompStruct cs;
  funcClearCompStruct(&cs);
  cs.memBase = out.data();
  cs.windowSize = static_cast<std::int64_t>(out.size());
  std::strcpy(cs.formatTag, tag);
  cs.width = kWidth;
  cs.height = kHeight;
  cs.bitsPerPixel = 8;
  cs.rowsPerCall = 16;
  cs.palette = GrayPalette().data();
  cs.paletteInput = 1;
  if (funcInitComp(&cs) != 0) return {};
  // Rows go in bands of 16, the same number as rowsPerCall. 560 rows make 35 full bands; the min
  // keeps the last band inside the page if kHeight stops being a multiple of 16.
  for (int y = 0; y < kHeight; y += 16)
    cs.lineFunc(0, y, kWidth, std::min(y + 16, kHeight), Page().data() + static_cast<std::size_t>(y) * kWidth);
  funcEndComp(&cs);
  // The length is read after funcEndComp: for BMP from windowSize, which held the buffer's
  // capacity on the way in, for the other formats from writePos.
  out.resize(static_cast<std::size_t>(std::strcmp(tag, "BMP") == 0 ? cs.windowSize : cs.writePos));
  return out;
}

// Receives a band of decoded rows, endColumn bytes apart, and adds the first pixel of each to the
// sum whose address travels in user. It adds across calls, so the size of the bands does not
// change the answer.
int Sink(int, int firstRow, int endColumn, int endRow, unsigned char* rows, std::uintptr_t user) {
  for (int y = 0; y < endRow - firstRow; ++y)
    *reinterpret_cast<std::uint32_t*>(user) += rows[static_cast<std::size_t>(y) * endColumn];
  return 0;
}

// Expects ds cleared and its source, memory or handle, already set. A refused file gives 0, which
// never equals Expected. ds keeps the address of the local sum, so it must not be decoded again
// after the return without setting userData anew.
std::uint32_t OurDecode(DecompStruct& ds) {
  static std::uint8_t palette[768];
  ds.paletteOut = palette;
  ds.outputKind = 1;
  if (funcInitDecomp(&ds) < 0) return 0;
  std::uint32_t sum = 0;
  ds.rowCallback = Sink;
  ds.userData = reinterpret_cast<std::uintptr_t>(&sum);
  funcDecomp(&ds);
  return sum;
}

std::uint32_t OurDecodeMemory(const Bytes& b) {
  DecompStruct ds;
  funcClearDecompStruct(&ds);
  ds.memBase = b.data();
  ds.memSize = static_cast<std::int64_t>(b.size());
  return OurDecode(ds);
}

// What every decoder must answer: the first pixel of each row, summed.
std::uint32_t Expected() {
  std::uint32_t sum = 0;
  for (int y = 0; y < kHeight; ++y) sum += Page()[static_cast<std::size_t>(y) * kWidth];
  return sum;
}

// Runs `decode` once before timing it; a wrong answer ends the benchmark.
template <typename F>
void Timed(benchmark::State& state, F decode) {
  // This first run also builds the shared page and tables outside the timing. Only its answer is
  // checked; the timed runs are not compared.
  if (decode() != Expected()) {
    state.SkipWithError("decoded pixels differ from the picture");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(decode());
  // Counts decoded pixels, 672000 bytes an iteration, and not the compressed size, so both sides
  // of a pair are measured by the same yardstick.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kWidth * kHeight);
}

// ---- GIF ----

struct Buffer {
  Bytes bytes;
  std::size_t pos = 0;
};

int GifWriteToBuffer(GifFileType* gif, const GifByteType* data, int n) {
  auto* b = static_cast<Buffer*>(gif->UserData);
  b->bytes.insert(b->bytes.end(), data, data + n);
  return n;
}

// Hands out at most what is left; a count smaller than n tells giflib that the data has ended.
int GifReadFromBuffer(GifFileType* gif, GifByteType* data, int n) {
  auto* b = static_cast<Buffer*>(gif->UserData);
  const std::size_t left = b->bytes.size() - b->pos;
  const std::size_t k = static_cast<std::size_t>(n) < left ? static_cast<std::size_t>(n) : left;
  std::memcpy(data, b->bytes.data() + b->pos, k);
  b->pos += k;
  return static_cast<int>(k);
}

Bytes GiflibEncode() {
  Buffer buffer;
  int error = 0;
  GifFileType* gif = EGifOpen(&buffer, GifWriteToBuffer, &error);
  ColorMapObject* map = GifMakeMapObject(256, nullptr);
  for (int i = 0; i < 256; ++i) map->Colors[i] = GifColorType{static_cast<GifByteType>(i), static_cast<GifByteType>(i), static_cast<GifByteType>(i)};
  EGifPutScreenDesc(gif, kWidth, kHeight, 8, 0, map);
  EGifPutImageDesc(gif, 0, 0, kWidth, kHeight, false, nullptr);
  std::vector<GifPixelType> row(kWidth);
  for (int y = 0; y < kHeight; ++y) {
    // EGifPutLine takes a writable row, so the shared page is copied and never handed over itself.
    std::memcpy(row.data(), Page().data() + static_cast<std::size_t>(y) * kWidth, kWidth);
    EGifPutLine(gif, row.data(), kWidth);
  }
  // Closing writes the GIF trailer through the callback, so the buffer is a complete file only
  // after this. giflib keeps its own copy of the colour map, which is why ours is freed
  // separately.
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  return buffer.bytes;
}

std::uint32_t GiflibDecode(const Bytes& file) {
  Buffer buffer{file, 0};
  int error = 0;
  GifFileType* gif = DGifOpen(&buffer, GifReadFromBuffer, &error);
  std::uint32_t sum = 0;
  GifRecordType type;
  std::vector<GifPixelType> row(kWidth);
  // Ends at the first image, at the trailer or at the first record that cannot be read.
  while (DGifGetRecordType(gif, &type) == GIF_OK && type != TERMINATE_RECORD_TYPE) {
    if (type == IMAGE_DESC_RECORD_TYPE) {
      DGifGetImageDesc(gif);
      // row holds kWidth pixels, so the image must not be wider; files from GiflibEncode fit
      // exactly.
      for (int y = 0; y < gif->Image.Height; ++y) {
        DGifGetLine(gif, row.data(), gif->Image.Width);
        sum += row[0];
      }
      break;
    }
    if (type == EXTENSION_RECORD_TYPE) {
      int code;
      GifByteType* ext;
      // All sub-blocks of an extension have to be read before the next record type can be asked
      // for; ext becomes null after the last one.
      DGifGetExtension(gif, &code, &ext);
      while (ext) DGifGetExtensionNext(gif, &ext);
    }
  }
  DGifCloseFile(gif, &error);
  return sum;
}

void BM_GifEncode_Ours(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(OurEncode("GIF"));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kWidth * kHeight);
}
void BM_GifEncode_Giflib(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(GiflibEncode());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kWidth * kHeight);
}
// Both GIF readers get the file giflib wrote, so they decode identical bytes, and making it stays
// outside the timing.
void BM_GifDecode_Ours(benchmark::State& state) {
  const Bytes file = GiflibEncode();
  Timed(state, [&] { return OurDecodeMemory(file); });
}
void BM_GifDecode_Giflib(benchmark::State& state) {
  const Bytes file = GiflibEncode();
  Timed(state, [&] { return GiflibDecode(file); });
}

// ---- TIFF ----

std::string TiffFile(int compression, int rowsPerStrip) {
  // The process id keeps two runs at the same time from writing over each other's files.
  const std::string path = std::filesystem::temp_directory_path().string() + "/quor_bench_" +
                           std::to_string(compression) + "_" + std::to_string(rowsPerStrip) + "_" +
                           std::to_string(::getpid()) + ".tif";
  TIFF* t = TIFFOpen(path.c_str(), "w");
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, kWidth);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, kHeight);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
  TIFFSetField(t, TIFFTAG_COMPRESSION, compression);
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
  std::vector<std::uint8_t> row(kWidth);
  for (int y = 0; y < kHeight; ++y) {
    std::memcpy(row.data(), Page().data() + static_cast<std::size_t>(y) * kWidth, kWidth);
    TIFFWriteScanline(t, row.data(), static_cast<std::uint32_t>(y), 0);
  }
  // The directory is written on closing, so the file can be read only from here on.
  TIFFClose(t);
  return path;
}

std::uint32_t LibtiffRead(const std::string& path) {
  TIFF* t = TIFFOpen(path.c_str(), "r");
  std::vector<std::uint8_t> row(TIFFScanlineSize(t));
  std::uint32_t sum = 0;
  // Rows are read in order, as libtiff cannot jump freely inside a compressed strip.
  for (int y = 0; y < kHeight; ++y) {
    TIFFReadScanline(t, row.data(), static_cast<std::uint32_t>(y), 0);
    sum += row[0];
  }
  TIFFClose(t);
  return sum;
}

// Opens and closes the file on each call, as LibtiffRead does, so both rates include that work.
std::uint32_t OurReadFile(const std::string& path) {
  DecompStruct ds;
  funcClearDecompStruct(&ds);
  ds.handle = win::_open(path.c_str(), win::oRdOnly | win::oBinary);
  const std::uint32_t sum = OurDecode(ds);
  win::_close(ds.handle);
  return sum;
}

// The two files are made once per run and go with the program.
struct BenchFiles {
  std::string paths[2];
  ~BenchFiles() {
    for (const std::string& p : paths)
      if (!p.empty()) std::remove(p.c_str());
  }
};

// The first benchmark that needs a file makes it, before the timing, and its peer reads the same
// one. The slot depends on the compression alone: a second strip size for the same compression
// would silently get the first file.
void TiffPair(benchmark::State& state, int compression, int rowsPerStrip, bool ours) {
  static BenchFiles files;
  std::string& path = files.paths[compression == COMPRESSION_LZW ? 0 : 1];
  if (path.empty()) path = TiffFile(compression, rowsPerStrip);
  Timed(state, [&] { return ours ? OurReadFile(path) : LibtiffRead(path); });
}

// LZW is read as one strip of the whole page, PackBits as 35 strips of 16 rows.
void BM_TiffLzwRead_Ours(benchmark::State& s) { TiffPair(s, COMPRESSION_LZW, kHeight, true); }
void BM_TiffLzwRead_Libtiff(benchmark::State& s) { TiffPair(s, COMPRESSION_LZW, kHeight, false); }
void BM_TiffPackBitsRead_Ours(benchmark::State& s) { TiffPair(s, COMPRESSION_PACKBITS, 16, true); }
void BM_TiffPackBitsRead_Libtiff(benchmark::State& s) { TiffPair(s, COMPRESSION_PACKBITS, 16, false); }

// ---- BMP (no peer library) ----

void BM_BmpEncode_Ours(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(OurEncode("BMP"));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kWidth * kHeight);
}
// With no peer to write the file, the decoder reads our own encoder's output, so the check in
// Timed covers the two together.
void BM_BmpDecode_Ours(benchmark::State& state) {
  const Bytes file = OurEncode("BMP");
  Timed(state, [&] { return OurDecodeMemory(file); });
}

BENCHMARK(BM_GifEncode_Ours)->MinWarmUpTime(0.2);
BENCHMARK(BM_GifEncode_Giflib)->MinWarmUpTime(0.2);
BENCHMARK(BM_GifDecode_Ours)->MinWarmUpTime(0.2);
BENCHMARK(BM_GifDecode_Giflib)->MinWarmUpTime(0.2);
BENCHMARK(BM_TiffLzwRead_Ours)->MinWarmUpTime(0.2);
BENCHMARK(BM_TiffLzwRead_Libtiff)->MinWarmUpTime(0.2);
BENCHMARK(BM_TiffPackBitsRead_Ours)->MinWarmUpTime(0.2);
BENCHMARK(BM_TiffPackBitsRead_Libtiff)->MinWarmUpTime(0.2);
BENCHMARK(BM_BmpEncode_Ours)->MinWarmUpTime(0.2);
BENCHMARK(BM_BmpDecode_Ours)->MinWarmUpTime(0.2);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  bench::RatioReporter reporter("bytes_per_second");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  // Each entry is the printed label, our benchmark and its peer. The names must follow the
  // functions above if those are renamed. BMP has no entry, having nothing to be divided by.
  static const char* const kPairs[][3] = {{"GIF encode", "BM_GifEncode_Ours", "BM_GifEncode_Giflib"},
                                          {"GIF decode", "BM_GifDecode_Ours", "BM_GifDecode_Giflib"},
                                          {"TIFF LZW read", "BM_TiffLzwRead_Ours", "BM_TiffLzwRead_Libtiff"},
                                          {"TIFF PackBits read", "BM_TiffPackBitsRead_Ours", "BM_TiffPackBitsRead_Libtiff"}};
  std::printf("\n%-20s %10s\n", "path", "ours/peer");
  for (const auto& p : kPairs) std::printf("%-20s %9.2fx\n", p[0], reporter.Ratio(p[1], p[2]));
  return 0;
}
