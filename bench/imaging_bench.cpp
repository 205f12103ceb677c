// One 200-dpi black-and-white cheque side written as a Group 4 TIFF: our
// writer (file and memory image) against libtiff writing the same rows.
#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/param_store.h"
#include "imaging/raw_image.h"
#include "imaging/tiff/tiff_g4.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/synth/synth.h"
#include "platform/testing/sandbox.h"

namespace {

// Renders one seeded cheque on the first call and keeps it in a function static, so the three
// benchmarks compress identical pixels. Image() hands out a pointer into this vector, which stays
// valid because the vector is const and lives until the process ends.
const std::vector<std::uint8_t>& Cheque() {
  static const std::vector<std::uint8_t> image = [] {
    synth::DocumentSpec doc;
    doc.seed = 3;
    doc.codeLine = "<021000021<123456789;0101";
    doc.front.bitsPerPixel = 1;
    return synth::RenderRawImage(doc, false);
  }();
  return image;
}
const RawImage* Image() { return reinterpret_cast<const RawImage*>(Cheque().data()); }

// Opening and closing are timed along with the compression, to match TIFFOpen and TIFFClose in
// Libtiff. oTrunc makes each pass start from an empty file.
void OursFile(benchmark::State& state) {
  plat::testing::Sandbox sb;
  funcSetParam(105, 1);
  for (auto _ : state) {
    int fd = win::_open("ours.tif", win::oWrOnly | win::oCreat | win::oTrunc | win::oBinary);
    benchmark::DoNotOptimize(funcCompressImageTIFF(fd, 0, Image(), true));
    win::_close(fd);
  }
}
BENCHMARK(OursFile)->Unit(benchmark::kMicrosecond);

void OursMemory(benchmark::State& state) {
  // One block of 4 << 20 = 4,194,304 bytes serves every pass. It must outlive the loop, since the
  // name formatted from its address is all the writer receives.
  win::HGLOBAL h = win::GlobalAlloc(win::GPTR, 4 << 20);
  char name[64];
  plat::FormatMemoryName(win::GlobalLock(h), name, sizeof name);
  for (auto _ : state) benchmark::DoNotOptimize(funcCompressImageMemTIFF(name, Image(), true));
  win::GlobalFree(h);
}
BENCHMARK(OursMemory)->Unit(benchmark::kMicrosecond);

void Libtiff(benchmark::State& state) {
  plat::testing::Sandbox sb;
  const std::string path = sb.hostPath("libtiff.tif");
  const RawImage* img = Image();
  const std::size_t rb = RawRowBytes(img->width, 1);
  std::vector<std::uint8_t> row(rb);
  TIFFSetWarningHandler(nullptr);
  for (auto _ : state) {
    TIFF* t = TIFFOpen(path.c_str(), "w");
    // TIFFSetField is variadic, so the casts give the 32-bit type libtiff reads back for these
    // tags.
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(img->width));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(img->height));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    // Puts the whole image in one strip, so the Group 4 coding is not restarted part way down.
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, static_cast<std::uint32_t>(img->height));
    TIFFSetField(t, TIFFTAG_XRESOLUTION, 200.0f);
    TIFFSetField(t, TIFFTAG_YRESOLUTION, 200.0f);
    TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    for (int y = 0; y < img->height; ++y) {
      // TIFFWriteScanline takes a non-const buffer, so each row is copied out of the shared image
      // first.
      std::memcpy(row.data(), RawRows(img) + rb * y, rb);
      TIFFWriteScanline(t, row.data(), static_cast<std::uint32_t>(y), 0);
    }
    // Closing writes out the pending strip and the directory, so it belongs inside the timed loop.
    TIFFClose(t);
  }
}
BENCHMARK(Libtiff)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
