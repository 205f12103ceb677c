// JPEG decoding speed beside libjpeg-turbo, same files, one thread.
// Run once as it is (libjpeg-turbo with its SIMD) and once with
// JSIMD_FORCENONE=1 (its plain C paths); items are pixels, so the rates
// read as pixels per second. The ratios ours / libjpeg-turbo are printed
// at the end, from the medians under --benchmark_repetitions; each
// benchmark warms up first.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

#include "bench/ratio_reporter.h"
#include "codecs/multiformat/codec.h"
#include "codecs/multiformat/codec_block_store.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Holds one JPEG in memory with the size and channel count it was made from. Make() draws and
// encodes the picture, Get() keeps three of them for the whole run, and Ours and Libjpeg decode
// the same bytes, so their pixel rates can be divided in main.
struct File {
  Bytes bytes;
  int width, height, channels;
};

// A cheque-sized picture: smooth shapes, print-like edges, light noise.
File Make(int w, int h, int channels, bool progressive) {
  std::vector<JSAMPLE> px(static_cast<std::size_t>(w) * h * channels);
  // The fixed seed makes the noise, and so the JPEG bytes, the same on every run with the same
  // library.
  unsigned seed = 7;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < channels; ++c) {
        seed = seed * 1103515245u + 12345u;
        // The noise term runs from -4 to 4, so v stays between 106 and 234 before the dark cells
        // are set.
        double v = 170 + 60 * std::sin(x * 0.013 + c) * std::cos(y * 0.021) + ((seed >> 16) % 9) - 4.0;
        // Cells are 9 pixels wide and 13 high, and those whose column and row numbers add up to a
        // multiple of 11 turn dark. On row 0, x = 0 to 8 is dark, then x = 99 to 107, since 99 / 9
        // = 11.
        if ((x / 9 + y / 13) % 11 == 0) v = 40;
        px[(static_cast<std::size_t>(y) * w + x) * channels + c] =
            static_cast<JSAMPLE>(v < 0 ? 0 : (v > 255 ? 255 : v));
      }
  jpeg_compress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  // With a null buffer and size 0 the library allocates the output itself and enlarges it as
  // needed, which leaves the caller to free it.
  jpeg_mem_dest(&cinfo, &out, &size);
  cinfo.image_width = static_cast<JDIMENSION>(w);
  cinfo.image_height = static_cast<JDIMENSION>(h);
  cinfo.input_components = channels;
  cinfo.in_color_space = channels == 3 ? JCS_RGB : JCS_GRAYSCALE;
  // The defaults depend on in_color_space, so that is set first; quality and progression come
  // after, or this call would reset them.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 80, TRUE);
  if (progressive) jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = &px[static_cast<std::size_t>(cinfo.next_scanline) * w * channels];
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  // out and size are final only after jpeg_finish_compress, and the bytes are copied before the
  // buffer is freed.
  File f{Bytes(out, out + size), w, h, channels};
  std::free(out);
  jpeg_destroy_compress(&cinfo);
  return f;
}

// The first call encodes all three files. Both benchmarks call this ahead of their loops, so the
// encoding is not timed.
const File& Get(int which) {
  static const File files[] = {Make(1700, 800, 3, false), Make(1700, 800, 1, false),
                               Make(1700, 800, 3, true)};
  return files[which];
}

// Adds the first byte of the rows it is given to the counter whose address travels in userData, so
// the decoded output is used without the cost of storing it.
int Sink(int, int, int, int, unsigned char* rows, std::uintptr_t user) {
  *reinterpret_cast<unsigned*>(user) += rows[0];
  return 0;
}

void Ours(benchmark::State& state) {
  const File& f = Get(static_cast<int>(state.range(0)));
  const int mmx = static_cast<int>(state.range(1));
  unsigned sink = 0;
  for (auto _ : state) {
    DecompStruct ds;
    funcClearDecompStruct(&ds);
    ds.memBase = f.bytes.data();
    ds.memSize = static_cast<std::int64_t>(f.bytes.size());
    ds.allocateBlocks = funcHeapAllocateBlocks;
    ds.getBlocks = funcHeapGetBlocks;
    ds.releaseBlocks = funcHeapReleaseBlocks;
    ds.outputKind = f.channels == 3 ? 3 : 1;
    if (funcInitDecomp(&ds) != 1) state.SkipWithError("header");
    // Set after funcInitDecomp, so the benchmark argument overrides whatever that call leaves in
    // the field.
    ds.useMmx = static_cast<std::uint8_t>(mmx);
    ds.rowCallback = Sink;
    ds.userData = reinterpret_cast<std::uintptr_t>(&sink);
    if (funcDecomp(&ds) != 0) state.SkipWithError("decode");
  }
  benchmark::DoNotOptimize(sink);
  // Counts pixels, not samples: 1700 x 800 = 1,360,000 per pass for gray and colour alike.
  state.SetItemsProcessed(state.iterations() * f.width * f.height);
}

void Libjpeg(benchmark::State& state) {
  const File& f = Get(static_cast<int>(state.range(0)));
  // Room for 16 rows of three channels; a gray file fills only the first third of each row.
  std::vector<JSAMPLE> row(static_cast<std::size_t>(f.width) * 3 * 16);
  for (auto _ : state) {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, f.bytes.data(), f.bytes.size());
    jpeg_read_header(&cinfo, TRUE);
    // The same work as ours: fast integer IDCT, replicated chroma.
    cinfo.dct_method = JDCT_IFAST;
    cinfo.do_fancy_upsampling = FALSE;
    jpeg_start_decompress(&cinfo);
    JSAMPROW rows[16];
    // A read may return fewer than 16 rows, so the loop below follows output_scanline. Each read
    // starts again at the first row and overwrites the last batch.
    for (int i = 0; i < 16; ++i) rows[i] = &row[static_cast<std::size_t>(i) * f.width * 3];
    while (cinfo.output_scanline < cinfo.output_height) jpeg_read_scanlines(&cinfo, rows, 16);
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    benchmark::DoNotOptimize(row.data());
  }
  state.SetItemsProcessed(state.iterations() * f.width * f.height);
}

}  // namespace

// Files: 0 colour 2x2 baseline, 1 gray baseline, 2 colour progressive.
BENCHMARK(Ours)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.2);
BENCHMARK(Libjpeg)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.2);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // The reporter compares the rate that SetItemsProcessed produces in both benchmarks.
  bench::RatioReporter reporter("items_per_second");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  static const char* const kFiles[] = {"colour 4:2:0 1700x800", "gray 1700x800", "colour progressive 1700x800"};
  std::printf("\n%-28s %12s %12s\n", "file", "plain/turbo", "lanes/turbo");
  for (int f = 0; f < 3; ++f) {
    // The names carry the benchmark arguments: Ours/2/1 is file 2 with useMmx 1, set against
    // Libjpeg/2.
    const std::string peer = "Libjpeg/" + std::to_string(f);
    std::printf("%-28s %11.2fx %11.2fx\n", kFiles[f], reporter.Ratio("Ours/" + std::to_string(f) + "/0", peer),
                reporter.Ratio("Ours/" + std::to_string(f) + "/1", peer));
  }
  return 0;
}
