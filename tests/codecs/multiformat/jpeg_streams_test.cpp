// The JPEG writer's streams and the reader's pixels, pinned by checksums
// taken from the codec before its kernels were reworked for speed: every
// vector level this processor runs (AVX2, and SSE2 presented through the
// CPUID seam), in both forms (plain and 16-bit lanes), must give these
// bytes and only these. The lane form has no outside oracle, and the plain
// form's oracle (cjpeg) covers only small frames; these cover frames wide
// and tall enough for every batch, buffer and bit-writer boundary.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "codecs/multiformat/codec_block_store.h"
#include "codecs/multiformat/codec_cpu.h"
#include "platform/system.h"
#include "tests/codecs/multiformat/jpeg_dec_test_util.h"
#include "tests/codecs/multiformat/jpeg_enc_test_util.h"

namespace {

using codec_test::Bytes;
using codec_test::Picture;

std::uint64_t Fnv(const std::uint8_t* p, std::size_t n, std::uint64_t h = 1469598103934665603ull) {
  for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

// The processor as it is, presented as Intel, and without AVX when `gAvx`
// is false.
bool gAvx = true;
bool Presented(unsigned leaf, unsigned r[4]) { return codec_test::PresentedAsIntel(leaf, r, gAvx); }

// The vector levels to run, each selected through the seam while it lives.
struct Level {
  const char* name;
  bool avx;
  int expect;
};
std::vector<Level> Levels() {
  std::vector<Level> v{{"sse2", false, kCodecSimdSse2}};
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2")) v.push_back({"avx2", true, kCodecSimdAvx2});
  return v;
}

struct Seam {
  explicit Seam(const Level& l) {
    gAvx = l.avx;
    plat::SetCpuidHook(Presented);
    funcResetMmxCache();
    funcResetCodecSimd();
  }
  ~Seam() {
    plat::SetCpuidHook(nullptr);
    funcResetMmxCache();
    funcResetCodecSimd();
  }
};

enum Source { kCheque, kNoise, kIndexed };

struct EncodeCase {
  const char* name;
  Source source;
  int width, height, channels;
  const char* tag;
  int quality, mmx, restartHeader;
  std::size_t size;
  std::uint64_t hash;
};

Picture Make(Source s, int w, int h, int channels) {
  switch (s) {
    case kNoise: return codec_test::RandomRgb(w, h, 77);
    case kIndexed: return codec_test::RandomIndexed(w, h, 8, 78);
    default: return jpeg_test::Cheque(w, h, channels, 79);
  }
}

Bytes Encode(const Picture& p, const char* tag, int quality, int mmx, int restartHeader) {
  Bytes out(static_cast<std::size_t>(p.width) * p.height * 4 + 65536);
  CompStruct cs;
  funcClearCompStruct(&cs);
  cs.memBase = out.data();
  cs.windowSize = static_cast<std::int64_t>(out.size());
  cs.quality = static_cast<std::uint16_t>(quality);
  cs.useMmx = static_cast<std::uint8_t>(mmx);
  cs.restartHeader = static_cast<std::uint16_t>(restartHeader);
  cs.allocateBlocks = funcHeapAllocateBlocks;
  cs.getBlocks = funcHeapGetBlocks;
  cs.releaseBlocks = funcHeapReleaseBlocks;
  const int depth = p.channels == 3 ? 24 : 8;
  EXPECT_EQ(codec_test::Feed(cs, p, tag, depth, 16), 0) << funcGetCodecError();
  EXPECT_EQ(cs.useMmx, mmx);
  out.resize(static_cast<std::size_t>(cs.writePos));
  return out;
}

// Colour and gray from every input kind, both forms, qualities that make
// long zero runs (10) and large coefficients (95, noise), progressive and
// the restart-header form.
const EncodeCase kEncodeCases[] = {
    {"ChequeColour", kCheque, 333, 217, 3, "JPEG", 75, 0, 0, 25067, 0xcda58551686215fbull},
    {"ChequeColourLanes", kCheque, 333, 217, 3, "JPEG", 75, 1, 0, 25079, 0x28a007c76a8afd2aull},
    {"ChequeColourWide", kCheque, 1203, 40, 3, "JPEG", 75, 0, 0, 18966, 0xdb680eee98a925acull},
    {"ChequeColourWideLanes", kCheque, 1203, 40, 3, "JPEG", 75, 1, 0, 18936, 0x27941f3304272843ull},
    {"ChequeGray", kCheque, 333, 217, 1, "JPEGG", 75, 0, 0, 22903, 0x67ce46343eb1b8b0ull},
    {"ChequeGrayLanes", kCheque, 333, 217, 1, "JPEGG", 75, 1, 0, 22913, 0xa9f13774498e7219ull},
    {"ChequeGrayQ10", kCheque, 640, 97, 1, "JPEGG", 10, 0, 0, 6608, 0xac7f679f8f5d66e7ull},
    {"ChequeGrayRestart", kCheque, 250, 66, 1, "JPEGG", 75, 1, 1, 5663, 0x91ec92552bfa1d0eull},
    {"NoiseColourQ95", kNoise, 97, 61, 3, "JPEG", 95, 0, 0, 8256, 0x64cf0f2dbdc02d52ull},
    {"NoiseColourQ95Lanes", kNoise, 97, 61, 3, "JPEG", 95, 1, 0, 8268, 0x8bfc95f21e379aa2ull},
    {"NoiseGrayFromRgb", kNoise, 130, 45, 3, "JPEGG", 60, 0, 0, 2852, 0xced6370d7d26f54cull},
    {"NoiseGrayFromRgbLanes", kNoise, 130, 45, 3, "JPEGG", 60, 1, 0, 2854, 0xaeff04838a3fcde5ull},
    {"IndexedColour", kIndexed, 170, 50, 1, "JPEG", 75, 0, 0, 6599, 0x5742bb7853512f87ull},
    {"ProgColour", kCheque, 201, 118, 3, "PROG", 75, 1, 0, 8025, 0x1dcef12fb3e7e44eull},
    {"ProgGray", kCheque, 201, 118, 1, "PROGG", 75, 0, 0, 7075, 0x19ebbd469d59b9ecull},
};

TEST(JpegStreams, WriterBytesAtEveryLevel) {
  for (const Level& level : Levels()) {
    Seam seam(level);
    ASSERT_EQ(funcCodecSimd(), level.expect);
    for (const EncodeCase& c : kEncodeCases) {
      const Bytes b = Encode(Make(c.source, c.width, c.height, c.channels), c.tag, c.quality, c.mmx, c.restartHeader);
      EXPECT_EQ(b.size(), c.size) << c.name << " at " << level.name;
      EXPECT_EQ(Fnv(b.data(), b.size()), c.hash) << c.name << " at " << level.name << std::hex << " 0x"
                                                 << Fnv(b.data(), b.size());
    }
  }
}

// The reader on streams of the writer (by the encode cases' index) and on
// the seed files of the reader's fuzzer, through every output road.
struct DecodeCase {
  const char* name;
  int encoded;        // index into kEncodeCases, or -1
  const char* file;   // under fuzz/seeds/jpeg_dec_diff/
  jpeg_test::Options options;
  std::uint64_t hash;
};

jpeg_test::Options Opt(int kind, int mmx, int dither = 0) {
  jpeg_test::Options o;
  o.outputKind = kind;
  o.mmx = mmx;
  o.dither = dither;
  return o;
}

jpeg_test::Options Crop(int kind, int mmx, int row, int column, int w, int h) {
  jpeg_test::Options o = Opt(kind, mmx);
  o.firstRow = row;
  o.firstColumn = column;
  o.outWidth = w;
  o.outHeight = h;
  return o;
}

jpeg_test::Options Scaled(int kind, int mmx, int sx, int sy) {
  jpeg_test::Options o = Opt(kind, mmx);
  o.scaleX = sx;
  o.scaleY = sy;
  return o;
}

jpeg_test::Options Adjusted(int kind, int mmx) {
  jpeg_test::Options o = Opt(kind, mmx);
  o.adjust[1] = 40;     // red addition
  o.adjust[4] = 2300;   // all-channel multiplier
  return o;
}

const DecodeCase kDecodeCases[] = {
    {"ColourRgb", 0, nullptr, Opt(3, 0), 0x4a9dd2fc69a9d5ull},
    {"ColourRgbLanes", 0, nullptr, Opt(3, 1), 0xe3d4f6349ff80208ull},
    {"ColourWideRgb", 2, nullptr, Opt(3, 0), 0x1a410f047ad31abfull},
    {"ColourWideRgbLanes", 3, nullptr, Opt(3, 1), 0xffb4fda3c0237e80ull},
    {"ColourSwapped", 0, nullptr, Opt(4, 0), 0xfd6ca9a4e3a10b91ull},
    {"ColourGray", 0, nullptr, Opt(1, 0), 0x31a89dbb52ab652aull},
    {"ColourPalette", 0, nullptr, Opt(0, 0), 0xb1af4ffc4f22bb30ull},
    {"ColourPaletteDiffused", 1, nullptr, Opt(0, 1, 2), 0x1eac1dd905d54495ull},
    {"ColourCropOdd", 0, nullptr, Crop(3, 0, 19, 33, 201, 150), 0xffe30600ccd1ec11ull},
    {"ColourCropOddLanes", 1, nullptr, Crop(3, 1, 19, 33, 201, 150), 0x99a56fd25e0e977ull},
    {"ColourHalfScale", 0, nullptr, Scaled(3, 0, 1024, 1024), 0xa8e18207c3b34228ull},
    {"ColourDoubleScaleLanes", 1, nullptr, Scaled(3, 1, 4096, 4096), 0x8271961d705f387ull},
    {"ColourAdjusted", 0, nullptr, Adjusted(3, 0), 0xae87af3e90197363ull},
    {"NoiseRgb", 8, nullptr, Opt(3, 0), 0xc242e1f51786eefbull},
    {"NoiseRgbLanes", 9, nullptr, Opt(3, 1), 0x94a55581ac57373dull},
    {"GrayOut", 4, nullptr, Opt(1, 0), 0x75265686fd0c3dcbull},
    {"GrayOutLanes", 5, nullptr, Opt(1, 1), 0xc4b4790d3f76fd0bull},
    {"GrayRgb", 6, nullptr, Opt(3, 0), 0x4c2badc02bf05909ull},
    {"GrayCropLanes", 5, nullptr, Crop(1, 1, 7, 5, 300, 200), 0x2ad1acccec7ce874ull},
    {"GrayRestartLanes", 7, nullptr, Opt(1, 1), 0xc5330b878cbd277dull},
    {"GrayFromRgb", 10, nullptr, Opt(1, 0), 0x3df54180cf669316ull},
    {"ProgressiveColour", 13, nullptr, Opt(3, 0), 0x5b54382650a47622ull},
    {"ProgressiveColourLanes", 13, nullptr, Opt(3, 1), 0xbd64f44a7e0e783dull},
    {"ProgressiveGray", 14, nullptr, Opt(1, 0), 0x2034bcafa033c65dull},
    {"SeedBaseline2x2", -1, "baseline_2x2.jpg", Opt(3, 0), 0xc547e898aa826ca4ull},
    {"SeedBaseline2x2Lanes", -1, "baseline_2x2.jpg", Opt(3, 1), 0xc4b9cd8373decad6ull},
    {"SeedGrayRestart", -1, "gray_restart.jpg", Opt(1, 0), 0x19e7a766218cc513ull},
    {"SeedProgressive", -1, "progressive.jpg", Opt(3, 0), 0xc547e898aa826ca4ull},
    {"SeedTwoScans", -1, "two_scans.jpg", Opt(3, 1), 0xc4b9cd8373decad6ull},
};

TEST(JpegStreams, ReaderPixelsAtEveryLevel) {
  // The streams come from the writer at the processor's own level; their
  // bytes are pinned above.
  std::vector<Bytes> streams;
  {
    Seam seam(Levels().back());
    for (const EncodeCase& c : kEncodeCases)
      streams.push_back(Encode(Make(c.source, c.width, c.height, c.channels), c.tag, c.quality, c.mmx, c.restartHeader));
  }
  for (const Level& level : Levels()) {
    Seam seam(level);
    ASSERT_EQ(funcCodecSimd(), level.expect);
    for (const DecodeCase& c : kDecodeCases) {
      const Bytes file = c.file ? codec_test::ReadFile(std::string(QUOR_SOURCE_DIR) + "/fuzz/seeds/jpeg_dec_diff/" + c.file)
                                : streams[static_cast<std::size_t>(c.encoded)];
      ASSERT_FALSE(file.empty()) << c.name;
      const jpeg_test::Result r = jpeg_test::Decode(file, c.options);
      ASSERT_EQ(r.decode, 0) << c.name << " code " << r.error;
      std::uint64_t h = Fnv(r.picture.pixels.data(), r.picture.pixels.size());
      if (c.options.outputKind == 0) h = Fnv(jpeg_test::gPalette, sizeof jpeg_test::gPalette, h);
      h = Fnv(reinterpret_cast<const std::uint8_t*>(&r.picture.width), sizeof r.picture.width, h);
      EXPECT_EQ(h, c.hash) << c.name << " at " << level.name << std::hex << " 0x" << h;
    }
  }
}

}  // namespace
