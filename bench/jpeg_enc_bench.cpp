// Baseline JPEG encoding, quality 75, memory to memory, one thread: ours
// on the plain and on the 16-bit lane path, libjpeg-turbo with its SIMD
// and without (a second copy of the library loaded in its own link
// namespace with JSIMD_FORCENONE=1, so both run in this one process), on
// 1700 x 800 gray and colour cheque images, a 4000 x 3000 colour image
// and the 200-dpi gray front that bench_zrnscan scans (its gray copy is
// this encode at the same quality).
// libjpeg-turbo runs its fast integer DCT, the same arithmetic as our
// plain path: the output sizes printed at the end must be equal. The
// ratios ours / peer of the pixel rates are printed at the end, from the
// medians under --benchmark_repetitions; each benchmark warms up first
// (the first one would otherwise pay for the process's cold start). The writer takes the lane path
// on Intel processors only: elsewhere the processor is presented to it as
// Intel (every other CPUID answer its own), so that the lanes rows measure
// the lane path.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"
#include "codecs/multiformat/codec.h"
#include "codecs/multiformat/codec_cpu.h"
#include "imaging/raw_image.h"
#include "platform/synth/synth.h"
#include "platform/system.h"
#include "tests/codecs/multiformat/jpeg_enc_test_util.h"

namespace {

using codec_test::Bytes;
using codec_test::Picture;

// The libjpeg calls the peer encoder needs, from either copy.
struct Libjpeg {
  jpeg_error_mgr* (*std_error)(jpeg_error_mgr*);
  void (*create)(j_compress_ptr, int, size_t);
  void (*mem_dest)(j_compress_ptr, unsigned char**, unsigned long*);
  void (*set_defaults)(j_compress_ptr);
  void (*set_quality)(j_compress_ptr, int, boolean);
  void (*start)(j_compress_ptr, boolean);
  JDIMENSION (*write)(j_compress_ptr, JSAMPARRAY, JDIMENSION);
  void (*finish)(j_compress_ptr);
  void (*destroy)(j_compress_ptr);
  bool ok = false;
};

Libjpeg Linked() {
  return {jpeg_std_error, jpeg_CreateCompress, jpeg_mem_dest, jpeg_set_defaults, jpeg_set_quality,
          jpeg_start_compress, jpeg_write_scanlines, jpeg_finish_compress, jpeg_destroy_compress, true};
}

Libjpeg Scalar() {
  Libjpeg l{};
  void* h = dlmopen(LM_ID_NEWLM, "libjpeg.so.62", RTLD_NOW | RTLD_LOCAL);
  if (h == nullptr) return l;
  auto sym = [&](auto& f, const char* name) { f = reinterpret_cast<std::remove_reference_t<decltype(f)>>(dlsym(h, name)); return f != nullptr; };
  l.ok = sym(l.std_error, "jpeg_std_error") && sym(l.create, "jpeg_CreateCompress") && sym(l.mem_dest, "jpeg_mem_dest") &&
         sym(l.set_defaults, "jpeg_set_defaults") && sym(l.set_quality, "jpeg_set_quality") &&
         sym(l.start, "jpeg_start_compress") && sym(l.write, "jpeg_write_scanlines") &&
         sym(l.finish, "jpeg_finish_compress") && sym(l.destroy, "jpeg_destroy_compress");
  return l;
}

std::size_t PeerEncode(const Libjpeg& api, const Picture& p, unsigned char** buffer, unsigned long* size) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = api.std_error(&err);
  api.create(&c, JPEG_LIB_VERSION, sizeof c);
  api.mem_dest(&c, buffer, size);
  c.image_width = static_cast<JDIMENSION>(p.width);
  c.image_height = static_cast<JDIMENSION>(p.height);
  c.input_components = p.channels;
  c.in_color_space = p.channels == 3 ? JCS_RGB : JCS_GRAYSCALE;
  api.set_defaults(&c);
  api.set_quality(&c, 75, TRUE);
  c.dct_method = JDCT_IFAST;
  api.start(&c, TRUE);
  const std::size_t stride = static_cast<std::size_t>(p.width) * p.channels;
  while (c.next_scanline < c.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(p.pixels.data() + stride * c.next_scanline);
    api.write(&c, &row, 1);
  }
  api.finish(&c);
  api.destroy(&c);
  return *size;
}

std::size_t OurEncode(const Picture& p, int useMmx, Bytes& out) {
  CompStruct cs;
  funcClearCompStruct(&cs);
  cs.memBase = out.data();
  cs.windowSize = static_cast<std::int64_t>(out.size());
  cs.quality = 75;
  cs.useMmx = static_cast<std::uint8_t>(useMmx);
  if (codec_test::Feed(cs, p, p.channels == 3 ? "JPEG" : "JPEGG", p.channels == 3 ? 24 : 8, 16) != 0) return 0;
  return static_cast<std::size_t>(cs.writePos);
}

struct Image {
  std::string name;
  Picture picture;
};

// The first cheque of bench_zrnscan's deck as its 200-dpi 8-bit gray front.
Picture ScannedFront() {
  synth::DocumentSpec doc = synth::DefaultDeck(11, 1).docs[0];
  doc.front.bitsPerPixel = 8;
  doc.front.dpi = 200;
  const std::vector<std::uint8_t> raw = synth::RenderRawImage(doc, false);
  const auto* image = reinterpret_cast<const RawImage*>(raw.data());
  Picture p;
  p.width = image->width;
  p.height = image->height;
  p.channels = 1;
  // Indexes into a gray ramp, as the scan's gray writer hands them over.
  for (int i = 0; i < 256; ++i) p.palette.insert(p.palette.end(), 3, static_cast<std::uint8_t>(i));
  const std::size_t rowBytes = RawRowBytes(image->width, 8);
  for (int y = 0; y < p.height; ++y) {
    const std::uint8_t* row = RawRows(image) + rowBytes * static_cast<std::size_t>(y);
    p.pixels.insert(p.pixels.end(), row, row + p.width);
  }
  return p;
}

std::vector<Image>& Images() {
  static std::vector<Image> images = [] {
    std::vector<Image> v;
    v.push_back({"cheque_gray_1700x800", jpeg_test::Cheque(1700, 800, 1, 1)});
    v.push_back({"cheque_colour_1700x800", jpeg_test::Cheque(1700, 800, 3, 2)});
    v.push_back({"colour_4000x3000", jpeg_test::Cheque(4000, 3000, 3, 3)});
    v.push_back({"front_gray_200dpi", ScannedFront()});
    return v;
  }();
  return images;
}

Libjpeg& ScalarPeer() {
  static Libjpeg l = Scalar();
  return l;
}

std::map<std::string, std::size_t> gSize;   // "variant/image" -> bytes of the output

void Report(benchmark::State& state, const std::string& key, const Picture& p, std::size_t bytes) {
  const double pixels = static_cast<double>(p.width) * p.height;
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * pixels));
  state.counters["bytes"] = static_cast<double>(bytes);
  gSize[key] = bytes;
}

void BM_Ours(benchmark::State& state, int image, int useMmx) {
  const Image& im = Images()[static_cast<std::size_t>(image)];
  Bytes out(static_cast<std::size_t>(im.picture.width) * im.picture.height * 4 + 65536);
  std::size_t n = 0;
  for (auto _ : state) benchmark::DoNotOptimize(n = OurEncode(im.picture, useMmx, out));
  Report(state, std::string(useMmx ? "ours_lanes/" : "ours_plain/") + im.name, im.picture, n);
}

void BM_Peer(benchmark::State& state, int image, bool simd) {
  const Image& im = Images()[static_cast<std::size_t>(image)];
  const Libjpeg api = simd ? Linked() : ScalarPeer();
  if (!api.ok) {
    state.SkipWithError("no second libjpeg copy");
    return;
  }
  // The output goes to a buffer of ours that is never outgrown, so the
  // library never allocates or frees it (the second copy has its own heap).
  Bytes out(static_cast<std::size_t>(im.picture.width) * im.picture.height * 4 + 65536);
  std::size_t n = 0;
  for (auto _ : state) {
    unsigned char* buffer = out.data();
    unsigned long size = static_cast<unsigned long>(out.size());
    benchmark::DoNotOptimize(n = PeerEncode(api, im.picture, &buffer, &size));
  }
  Report(state, std::string(simd ? "turbo_simd/" : "turbo_scalar/") + im.name, im.picture, n);
}

// The processor's own CPUID answers, its vendor read as "GenuineIntel".
bool IntelVendor(unsigned leaf, unsigned regs[4]) { return codec_test::PresentedAsIntel(leaf, regs); }

}  // namespace

int main(int argc, char** argv) {
  funcIdentifyCPU();
  if (!funcCPUDescription().vendorIntel) {
    plat::SetCpuidHook(IntelVendor);
    funcResetMmxCache();
  }
  // The scalar copy reads JSIMD_FORCENONE once, at its first encode.
  setenv("JSIMD_FORCENONE", "1", 1);
  if (ScalarPeer().ok) {
    Bytes out(65536);
    unsigned char* b = out.data();
    unsigned long s = static_cast<unsigned long>(out.size());
    PeerEncode(ScalarPeer(), jpeg_test::Cheque(16, 16, 3, 0), &b, &s);
  }
  unsetenv("JSIMD_FORCENONE");
  for (int i = 0; i < static_cast<int>(Images().size()); ++i) {
    const std::string name = Images()[static_cast<std::size_t>(i)].name;
    benchmark::RegisterBenchmark(("ours_plain/" + name).c_str(), BM_Ours, i, 0)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.2);
    benchmark::RegisterBenchmark(("ours_lanes/" + name).c_str(), BM_Ours, i, 1)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.2);
    benchmark::RegisterBenchmark(("turbo_simd/" + name).c_str(), BM_Peer, i, true)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.2);
    benchmark::RegisterBenchmark(("turbo_scalar/" + name).c_str(), BM_Peer, i, false)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.2);
  }
  benchmark::Initialize(&argc, argv);
  bench::RatioReporter reporter("items_per_second");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::printf("\n%-24s %12s %12s %12s %12s   %s\n", "image", "plain/scalar", "lanes/simd", "plain/simd",
              "lanes/scalar", "bytes ours plain / libjpeg-turbo");
  for (const Image& im : Images()) {
    auto ratio = [&](const char* a, const char* b) {
      return reporter.Ratio(std::string(a) + "/" + im.name, std::string(b) + "/" + im.name);
    };
    const std::size_t ours = gSize["ours_plain/" + im.name], theirs = gSize["turbo_simd/" + im.name];
    // Frames whose size is no multiple of the MCU carry padding blocks,
    // which libjpeg-turbo codes as flat blocks and we code from the
    // repeated edge pixels: only there may the sizes differ.
    const bool padded = im.picture.width % (im.picture.channels == 3 ? 16 : 8) != 0 ||
                        im.picture.height % (im.picture.channels == 3 ? 16 : 8) != 0;
    std::printf("%-24s %11.2fx %11.2fx %11.2fx %11.2fx   %zu / %zu%s\n", im.name.c_str(), ratio("ours_plain", "turbo_scalar"),
                ratio("ours_lanes", "turbo_simd"), ratio("ours_plain", "turbo_simd"), ratio("ours_lanes", "turbo_scalar"),
                ours, theirs, ours == theirs ? " equal" : (padded ? " (padding blocks differ)" : " DIFFER"));
  }
  return 0;
}
