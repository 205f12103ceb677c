// The raw image services on a 200-dpi and a 300-dpi cheque side: the
// resolution reducers beside MagickCore's SampleImage (ScaleImage for the
// blending 300 -> 200) at the same target size, the quarter turns beside
// RotateImage, the half turn beside RotateImage by 180 degrees, and the
// black-and-white passes (no peer does the same work). Every benchmark
// reports the time per source pixel ("px"). The peer runs on one thread,
// as ours does.
#include <benchmark/benchmark.h>
#include <magick/MagickCore.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/apilog.h"
#include "imaging/bw_postprocess.h"
#include "imaging/raw_image.h"
#include "imaging/raw_rotate.h"
#include "imaging/reduce.h"
#include "platform/synth/synth.h"

namespace {

const RawImage* Cheque(int dpi, int bits) {
  static std::map<std::pair<int, int>, std::vector<std::uint8_t>> images;
  auto& image = images[{dpi, bits}];
  if (image.empty()) {
    synth::DocumentSpec doc;
    doc.seed = 7;
    doc.codeLine = "<021000021<123456789;0101";
    doc.front.dpi = dpi;
    doc.front.bitsPerPixel = bits;
    image = synth::RenderRawImage(doc, false);
  }
  return reinterpret_cast<const RawImage*>(image.data());
}

std::size_t Pixels(const RawImage* r) { return static_cast<std::size_t>(r->width) * static_cast<std::size_t>(r->height); }

void PerPixel(benchmark::State& state, const RawImage* source) {
  state.counters["px"] = benchmark::Counter(static_cast<double>(Pixels(source)),
                                            benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// MagickCore, started once, held to one thread.
struct Magick {
  Magick() {
    MagickCoreGenesis("bench_raw_image", MagickFalse);
    SetMagickResourceLimit(ThreadResource, 1);
  }
  ~Magick() { MagickCoreTerminus(); }
};

// The cheque as a MagickCore gray image (1-bit images as 0 and 255).
Image* MagickImage(const RawImage* r) {
  static Magick magick;
  std::vector<std::uint8_t> gray(Pixels(r));
  const std::size_t rb = RawRowBytes(r->width, r->bitsPerPixel);
  for (int y = 0; y < r->height; ++y)
    for (int x = 0; x < r->width; ++x) {
      const std::uint8_t* row = RawRows(r) + rb * static_cast<std::size_t>(y);
      gray[static_cast<std::size_t>(y) * r->width + x] =
          r->bitsPerPixel == 8 ? row[x] : ((row[x / 8] >> (7 - x % 8)) & 1) ? 0 : 255;
    }
  ExceptionInfo* e = AcquireExceptionInfo();
  Image* image = ConstituteImage(static_cast<size_t>(r->width), static_cast<size_t>(r->height), "I", CharPixel,
                                 gray.data(), e);
  DestroyExceptionInfo(e);
  return image;
}

using Reducer = int (*)(const RawImage*, RawImage*);

void Reduce(benchmark::State& state, Reducer fn, int dpi) {
  funcSetLogLevel(0);
  const RawImage* src = Cheque(dpi, 8);
  std::vector<std::uint8_t> dst(kRawImageHeader + Pixels(src));
  for (auto _ : state) benchmark::DoNotOptimize(fn(src, reinterpret_cast<RawImage*>(dst.data())));
  PerPixel(state, src);
}

// The peer at the size our reducer gives.
void MagickReduce(benchmark::State& state, Reducer fn, int dpi, bool blend) {
  const RawImage* src = Cheque(dpi, 8);
  std::vector<std::uint8_t> dst(kRawImageHeader + Pixels(src));
  fn(src, reinterpret_cast<RawImage*>(dst.data()));
  const RawImage* out = reinterpret_cast<const RawImage*>(dst.data());
  Image* image = MagickImage(src);
  ExceptionInfo* e = AcquireExceptionInfo();
  for (auto _ : state) {
    Image* r = blend ? ScaleImage(image, static_cast<size_t>(out->width), static_cast<size_t>(out->height), e)
                     : SampleImage(image, static_cast<size_t>(out->width), static_cast<size_t>(out->height), e);
    benchmark::DoNotOptimize(r);
    DestroyImage(r);
  }
  DestroyExceptionInfo(e);
  DestroyImage(image);
  PerPixel(state, src);
}

#define REDUCER(name, dpi, blend)                                                                   \
  BENCHMARK_CAPTURE(Reduce, name##_##dpi, name, dpi)->Unit(benchmark::kMicrosecond);              \
  BENCHMARK_CAPTURE(MagickReduce, name##_##dpi, name, dpi, blend)->Unit(benchmark::kMicrosecond)

REDUCER(funcImage300To240, 300, false);
REDUCER(funcImage300To200, 300, true);
REDUCER(funcImage300To120, 300, false);
REDUCER(funcImage300To100, 300, false);
REDUCER(funcImage200To120, 200, false);
REDUCER(funcImage200To100, 200, false);
REDUCER(funcImage200To100, 300, false);

void TurnLeft(benchmark::State& state, int dpi, int bits) {
  const RawImage* src = Cheque(dpi, bits);
  std::vector<std::uint8_t> dst(kRawImageHeader + RawRowBytes(src->height, bits) * static_cast<std::size_t>(src->width));
  auto* out = reinterpret_cast<RawImage*>(dst.data());
  for (auto _ : state)
    benchmark::DoNotOptimize(bits == 1 ? funcRotateImage1Left(src, out) : funcRotateImage8Left(src, out));
  PerPixel(state, src);
}

// The peer's turn by the degrees (clockwise).
void MagickRotate(benchmark::State& state, int dpi, int bits, double degrees) {
  const RawImage* src = Cheque(dpi, bits);
  Image* image = MagickImage(src);
  ExceptionInfo* e = AcquireExceptionInfo();
  for (auto _ : state) {
    Image* r = RotateImage(image, degrees, e);
    benchmark::DoNotOptimize(r);
    DestroyImage(r);
  }
  DestroyExceptionInfo(e);
  DestroyImage(image);
  PerPixel(state, src);
}

#define TURN(dpi, bits)                                                                        \
  BENCHMARK_CAPTURE(TurnLeft, bits##bit_##dpi, dpi, bits)->Unit(benchmark::kMicrosecond);     \
  BENCHMARK_CAPTURE(MagickRotate, bits##bit_##dpi, dpi, bits, 270.0)->Unit(benchmark::kMicrosecond)

TURN(200, 8);
TURN(300, 8);
TURN(200, 1);
TURN(300, 1);

// The half turn in place (each round turns the image back), beside
// RotateImage by 180 degrees on the 8-bit cheque.
void HalfTurn(benchmark::State& state, int dpi, int bits) {
  const RawImage* src = Cheque(dpi, bits);
  std::vector<std::uint8_t> image(reinterpret_cast<const std::uint8_t*>(src),
                                  reinterpret_cast<const std::uint8_t*>(src) + funcRawImageSize(src));
  for (auto _ : state) benchmark::DoNotOptimize(funcRotateImage180(reinterpret_cast<RawImage*>(image.data())));
  PerPixel(state, src);
}

BENCHMARK_CAPTURE(HalfTurn, 8bit_200, 200, 8)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(MagickRotate, half_8bit_200, 200, 8, 180.0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(HalfTurn, 8bit_300, 300, 8)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(MagickRotate, half_8bit_300, 300, 8, 180.0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(HalfTurn, 4bit_200, 200, 4)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(HalfTurn, 24bit_200, 200, 24)->Unit(benchmark::kMicrosecond);

// The black-and-white passes on the 1-bit cheque as a converter's result
// (j = h - 4 rows, P = w). Each round starts from a fresh copy of the
// rows; the copy is timed on its own as PassCopy.
enum class Pass { Copy, Despeckle, Smooth, Raise, Count };

void BWPass(benchmark::State& state, Pass pass, int dpi) {
  funcSetLogLevel(0);
  const RawImage* bw = Cheque(dpi, 1);
  const RawImage* gray = Cheque(dpi, 8);
  const int wb = static_cast<int>(RawRowBytes(bw->width, 1)), j = bw->height - 4;
  const std::size_t bytes = static_cast<std::size_t>(j) * static_cast<std::size_t>(wb);
  std::vector<std::uint8_t> rows(bytes);
  // The raise starts from a white result, so that it runs its steps.
  std::vector<std::uint8_t> start(RawRows(bw), RawRows(bw) + bytes);
  if (pass == Pass::Raise) start.assign(bytes, 0);
  const BWResultRows result{rows.data(), j, wb, bw->width};
  for (auto _ : state) {
    std::memcpy(rows.data(), start.data(), bytes);
    switch (pass) {
      case Pass::Copy: break;
      case Pass::Despeckle: funcDespeckleBW(result); break;
      case Pass::Smooth: funcSmoothBW(result); break;
      case Pass::Raise: funcRaiseBlackLevelBW(result, RawRows(gray), static_cast<std::size_t>(gray->width), 96); break;
      case Pass::Count: funcCountDensityBW(result); break;
    }
    benchmark::DoNotOptimize(rows.data());
  }
  PerPixel(state, bw);
}

#define PASS(p)                                                                               \
  BENCHMARK_CAPTURE(BWPass, p##_200, Pass::p, 200)->Unit(benchmark::kMicrosecond);            \
  BENCHMARK_CAPTURE(BWPass, p##_300, Pass::p, 300)->Unit(benchmark::kMicrosecond)

PASS(Copy);
PASS(Despeckle);
PASS(Smooth);
PASS(Raise);
PASS(Count);

}  // namespace

BENCHMARK_MAIN();
