// One cheque per iteration through the whole capture: RIVUZada(7) on the
// simulated RK200 scanner (virtual clock), both 200-dpi sides thresholded
// and written as Group 4 TIFF files with the code line formatted, each
// replacing the file the iteration before wrote; beside it libtiff writing
// the same two black-and-white images over the same two files, as it
// does (truncated and rewritten in place), and as the capture does (each
// written whole beside its name and renamed over it, so that the old file
// stays whole until the new one replaces it). The ratio lines at the end
// are cheques a CPU second, ours / libtiff's: the whole capture's
// ("capture", "whole") and that of the capture's own part, without the
// simulated scanner's work on each document ("own", "own whole"). The
// counters user_us and sys_us split each iteration's CPU time into the
// program's own and the kernel's (the file system's work on the two files,
// the memory the simulated scanner takes for its pages).
#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "api/include/quorapi.h"
#include "api/library_reset.h"
#include "api/scan_outputs.h"
#include "bench/ratio_reporter.h"
#include "bench/thread_times.h"
#include "core/backend.h"
#include "core/param_store.h"
#include "core/state.h"
#include "devices/rk200/rk200_backend.h"
#include "devices/rk200/rk200_callbacks.h"
#include "devices/rk200/rk200_capture.h"
#include "devices/rk200/rk200_connect.h"
#include "devices/rk200/rk200_session.h"
#include "imaging/dib_crop.h"
#include "imaging/dib_output.h"
#include "imaging/dibutil.h"
#include "imaging/tiff/tiff_g4.h"
#include "platform/clock.h"
#include "platform/devices/zo2viv/zo2viv_sim.h"
#include "platform/memory.h"
#include "platform/paths.h"
#include "platform/synth/synth.h"
#include "platform/testing/sandbox.h"

namespace {

synth::DocumentSpec Spec(bool gray) {
  synth::DocumentSpec doc;
  doc.seed = 11;
  doc.codeLine = "<021000021<123456789;0101";
  doc.front.bitsPerPixel = doc.rear.bitsPerPixel = gray ? 8 : 1;
  doc.front.threshold = doc.rear.threshold = 144;
  return doc;
}

// The device's two 8-bit pages and the 1-bit raw images libtiff writes.
struct Pages {
  std::vector<std::uint8_t> front, rear;          // packed DIBs
  std::vector<std::uint8_t> frontBW, rearBW;      // RawImage records
};
const Pages& Cheque() {
  static const Pages pages = [] {
    Pages p;
    p.front = synth::RenderPackedDib(Spec(true), false);
    p.rear = synth::RenderPackedDib(Spec(true), true);
    p.frontBW = synth::RenderRawImage(Spec(false), false);
    p.rearBW = synth::RenderRawImage(Spec(false), true);
    return p;
  }();
  return pages;
}

// state.range(0): the API log level (0 silent, 2 the level at load).
void Capture(benchmark::State& state) {
  plat::testing::Sandbox sb;
  funcResetLibraryState();
  zo2viv::DeviceSetup setup;
  setup.model = zo2viv::Model::Rk230;
  zo2viv::Reset(setup);
  g_iScannerType = 200;
  g_iScannerModel = 230;
  funcSetParamString(159, "MRV");
  if (funcRK200Init("rivuzada.ini", nullptr) != 0) {
    state.SkipWithError("no device");
    return;
  }
  funcSelectBackEnd(&kRK200BackEnd);
  g_bInitialised = true;
  QUORSetParam(6, 1);
  QUORSetParam(11, 8);
  QUORSetParam(12, 8);
  QUORSetParam(105, 1);
  QUORSetParam(165, static_cast<int>(state.range(0)));
  win::CreateDirectoryA(".\\images", nullptr);
  zo2viv::Document doc;
  doc.codeline = ":021000021: 123456789;0101";
  doc.front = Cheque().front;
  doc.rear = Cheque().rear;
  char frontSize[16], rearSize[16], line[128], length[16];
  bench::ThreadTimes sum;
  for (auto _ : state) {
    state.PauseTiming();
    zo2viv::AddDocuments({doc});
    plat::AdvanceClock(1000);
    state.ResumeTiming();
    const bench::ThreadTimes from = bench::ThreadTimes::Now();
    const int r = RIVUZada(7, ".\\images\\f0000000.tif", frontSize, ".\\images\\b0000000.tif", rearSize, line, length);
    sum.AddSince(from);
    if (r != 0) {
      state.SkipWithError("scan failed");
      break;
    }
  }
  sum.Report(state);
  funcRK200Disconnect();
  zo2viv::Reset();
  g_bInitialised = false;
}
BENCHMARK(Capture)->Arg(0)->Arg(2)->Unit(benchmark::kMicrosecond);

// The capture's own part of the same cheque, without the simulated device
// (its events, its copies of the pages): the two names checked and staged,
// each side's 8-bit page auto-cropped, thresholded and written as a Group
// 4 TIFF file, the front's code line checked against its image, and both
// put in place together, over the files the iteration before wrote.
void CaptureOutputs(benchmark::State& state) {
  plat::testing::Sandbox sb;
  funcResetLibraryState();
  win::CreateDirectoryA(".\\images", nullptr);
  const int threshold = (16 - 8) * 16;
  std::vector<std::uint8_t> pages[2];
  char line[128];
  bench::ThreadTimes sum;
  for (auto _ : state) {
    state.PauseTiming();
    pages[0] = Cheque().front;
    pages[1] = Cheque().rear;
    std::strcpy(line, "E:021000021:123456789;0101");
    state.ResumeTiming();
    const bench::ThreadTimes from = bench::ThreadTimes::Now();
    ScanOutputs outputs;
    int r = outputs.Prepare(7, ".\\images\\f0000000.tif", ".\\images\\b0000000.tif");
    for (int side = 0; side < 2 && r == 0; ++side) {
      DIBCrop(1, 0, pages[side].data(), side == 0 ? 1 : 0);
      r = KZ_CompressDIB(pages[side].data(), side == 0 ? outputs.front() : outputs.rear(), 1, 1, 0, threshold, 200,
                         side == 0 ? line : nullptr, funcRK200OutputSettings());
      if (r > 0) r = 0;
    }
    if (!outputs.Finish(r == 0) || r != 0) {
      state.SkipWithError("capture failed");
      break;
    }
    sum.AddSince(from);
  }
  sum.Report(state);
}
BENCHMARK(CaptureOutputs)->Unit(benchmark::kMicrosecond);

void WriteWithLibtiff(const std::string& path, const std::vector<std::uint8_t>& raw) {
  const auto* img = reinterpret_cast<const std::int16_t*>(raw.data());
  const std::uint32_t width = static_cast<std::uint32_t>(img[0]), height = static_cast<std::uint32_t>(img[1]);
  const std::size_t rb = (width + 7) / 8;
  TIFF* t = TIFFOpen(path.c_str(), "w");
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, height);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, height);
  TIFFSetField(t, TIFFTAG_XRESOLUTION, 200.0f);
  TIFFSetField(t, TIFFTAG_YRESOLUTION, 200.0f);
  TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  std::vector<std::uint8_t> row(rb);
  for (std::uint32_t y = 0; y < height; ++y) {
    std::memcpy(row.data(), raw.data() + 8 + rb * y, rb);
    TIFFWriteScanline(t, row.data(), y, 0);
  }
  TIFFClose(t);
}

// state.range(0): 0 each file rewritten in place, 1 written beside its
// name and renamed over it.
void LibtiffTwoSides(benchmark::State& state) {
  plat::testing::Sandbox sb;
  TIFFSetWarningHandler(nullptr);
  const bool whole = state.range(0) != 0;
  const std::string front = sb.hostPath("front.tif"), rear = sb.hostPath("rear.tif");
  const std::string beside = sb.hostPath(".front.tif.new");
  bench::ThreadTimes sum;
  for (auto _ : state) {
    const bench::ThreadTimes from = bench::ThreadTimes::Now();
    for (const auto& [name, side] : {std::pair{&front, &Cheque().frontBW}, std::pair{&rear, &Cheque().rearBW}}) {
      WriteWithLibtiff(whole ? beside : *name, *side);
      if (whole && std::rename(beside.c_str(), name->c_str()) != 0) state.SkipWithError("rename failed");
    }
    sum.AddSince(from);
  }
  sum.Report(state);
}
BENCHMARK(LibtiffTwoSides)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The capture's own work on the two sides, each part alone: the threshold
// of the device's 8-bit pages, the image CRC of the header, and the Group 4
// coding of the rows into memory.
void Threshold(benchmark::State& state) {
  std::vector<std::uint8_t> out[2];
  const std::vector<std::uint8_t>* pages[2] = {&Cheque().front, &Cheque().rear};
  for (int i = 0; i < 2; ++i)
    out[i].resize(8 + (DIBPixelWidth(pages[i]->data()) + 7) / 8 * static_cast<std::size_t>(DIBPixelHeight(pages[i]->data())));
  for (auto _ : state)
    for (int i = 0; i < 2; ++i) {
      const std::uint8_t* dib = pages[i]->data();
      const int w = DIBPixelWidth(dib), h = DIBPixelHeight(dib);
      funcDIBThresholdToRawImage(DIBBitsPtr(dib), reinterpret_cast<RawImage*>(out[i].data()), w, h, 8,
                                 static_cast<int>(DIBStride(w, 8)), 200, 128);
    }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(Threshold)->Unit(benchmark::kMicrosecond);

void ImageCrc(benchmark::State& state) {
  int crc = 0;
  for (auto _ : state)
    for (const auto* side : {&Cheque().frontBW, &Cheque().rearBW})
      benchmark::DoNotOptimize(crc += funcImageCRC16(reinterpret_cast<const RawImage*>(side->data())));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ImageCrc)->Unit(benchmark::kMicrosecond);

void Group4ToMemory(benchmark::State& state) {
  std::vector<std::uint8_t> block(1 << 20);
  plat::RegisterBuffer(block.data(), block.size());
  char name[64];
  plat::FormatMemoryName(block.data(), name, sizeof name);
  for (auto _ : state)
    for (const auto* side : {&Cheque().frontBW, &Cheque().rearBW})
      funcCompressImageMemTIFF(name, reinterpret_cast<const RawImage*>(side->data()), true);
  plat::UnregisterBuffer(block.data());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(Group4ToMemory)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  bench::RatioReporter reporter("libtiff", "cheques/s",
                                {{"capture", "Capture/0", "LibtiffTwoSides/0"},
                                 {"logged", "Capture/2", "LibtiffTwoSides/0"},
                                 {"whole", "Capture/0", "LibtiffTwoSides/1"},
                                 {"own", "CaptureOutputs", "LibtiffTwoSides/0"},
                                 {"own whole", "CaptureOutputs", "LibtiffTwoSides/1"}});
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
