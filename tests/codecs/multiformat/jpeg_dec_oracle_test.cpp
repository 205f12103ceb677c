// The JPEG reader against libjpeg-turbo: pixels near djpeg's (fast IDCT,
// no fancy upsampling), coefficients equal to jpeg_read_coefficients,
// scaled and cropped output equal to decimation, replication and
// sub-rectangles of the full decode.
#include <gtest/gtest.h>

#include <cstdio>

#include "codecs/multiformat/jpeg_dec.h"
#include "tests/codecs/multiformat/jpeg_dec_test_util.h"
// After the platform types, whose TRUE and FALSE jpeglib.h then leaves alone.
#include <jpeglib.h>

using namespace jpeg_test;
using codec_test::Picture;

namespace {

struct OracleCase {
  const char* name;
  int w, h, channels;
  std::string cjpeg, jpegtran;
  // The plain IDCT rounds its last descale and truncates its products
  // toward zero where djpeg's fast IDCT shifts both down: up to half a
  // level per plane, which the colour matrix carries to 3, and on the
  // busiest (quality 95 and up) files to 5. On a picture of a few dozen
  // pixels that bias alone brings the PSNR under 45 dB. The lane form
  // shifts as djpeg does and stays within 3.
  int plainMax = 3;
  double plainPsnr = 45.0;
};

std::vector<OracleCase> OracleCases() {
  const std::string multi = ScanScript("0;\n1;\n2;\n");
  const std::string mixed = ScanScript("0;\n1 2;\n");
  const std::string prog = ScanScript(
      "0 1 2: 0-0, 0, 1;\n0: 1-5, 0, 2;\n2: 1-63, 0, 1;\n1: 1-63, 0, 1;\n0: 6-63, 0, 2;\n"
      "0: 1-63, 2, 1;\n0 1 2: 0-0, 1, 0;\n0: 1-63, 1, 0;\n1: 1-63, 1, 0;\n2: 1-63, 1, 0;\n");
  const std::string grayProg = ScanScript("0: 0-0, 0, 2;\n0: 0-0, 2, 1;\n0: 1-63, 0, 3;\n"
                                          "0: 0-0, 1, 0;\n0: 1-63, 3, 2;\n0: 1-63, 2, 1;\n0: 1-63, 1, 0;\n");
  return {
      {"s2x2", 123, 77, 3, "-sample 2x2", ""},
      {"s2x1", 64, 40, 3, "-sample 2x1", ""},
      {"s1x1", 50, 33, 3, "-sample 1x1", ""},
      {"s1x2", 41, 66, 3, "-sample 1x2", ""},
      {"s4x1", 77, 20, 3, "-sample 4x1", ""},
      {"gray", 61, 45, 1, "-grayscale", ""},
      {"restart1", 100, 52, 3, "-restart 1", ""},
      {"restart3B", 97, 60, 3, "-restart 3B", ""},
      {"grayRestart", 70, 33, 1, "-restart 5B", ""},
      {"multiScan", 90, 70, 3, "-scans " + multi, ""},
      {"mixedScans", 70, 50, 3, "-sample 1x1 -scans " + mixed, ""},
      {"optimized", 300, 20, 3, "-optimize -quality 97", ""},
      {"progressive", 130, 90, 3, "-progressive", ""},
      {"progressiveScript", 99, 71, 3, "-sample 1x1", "-scans " + prog},
      {"progressiveRestart", 99, 71, 3, "-progressive -restart 2", ""},
      {"grayProgressive", 87, 300, 1, "-grayscale", "-scans " + grayProg},
      // Mostly flat, so that AC first scans carry long end-of-band runs.
      {"flatProgressive", 600, 40, 1, "-grayscale -quality 30 -progressive", ""},
      {"wideWindow", 1500, 30, 3, "-quality 100 -sample 1x1", "", 5},
      {"sevenByFive", 7, 5, 3, "", "", 3, 43.0},
      {"chequeQuality95", 1700, 800, 3, "-quality 95", "", 5},
  };
}

class JpegOracle : public ::testing::TestWithParam<OracleCase> {};

TEST_P(JpegOracle, NearDjpegInBothIdctForms) {
  const OracleCase& c = GetParam();
  Picture src = Synth(c.w, c.h, c.channels, 5);
  if (std::string(c.name) == "flatProgressive")
    for (std::size_t i = 0; i < src.pixels.size(); ++i) src.pixels[i] = i % 600 < 300 ? 90 : 91;
  const Bytes jpeg = MakeJpeg(src, c.cjpeg, c.jpegtran);
  ASSERT_FALSE(jpeg.empty());
  const Picture want = Djpeg(jpeg);
  ASSERT_EQ(want.width, c.w);
  for (int mmx : {0, 1}) {
    Options o;
    o.mmx = mmx;
    o.outputKind = c.channels == 3 ? 3 : 1;
    Result r = Decode(jpeg, o);
    ASSERT_EQ(r.init, 1);
    ASSERT_EQ(r.decode, 0) << "code " << r.error << " mmx " << mmx;
    EXPECT_FALSE(r.badCallback);
    ASSERT_EQ(r.picture.width, c.w);
    ASSERT_EQ(r.picture.height, c.h);
    Difference d = Compare(r.picture.pixels, want.pixels);
    const int allowed = c.channels == 1 ? 1 : (mmx == 0 ? c.plainMax : 3);
    EXPECT_LE(d.maxAbs, allowed) << "mmx " << mmx;
    EXPECT_GE(d.psnr, mmx == 0 ? c.plainPsnr : 45.0) << "mmx " << mmx;
  }
}

INSTANTIATE_TEST_SUITE_P(Files, JpegOracle, ::testing::ValuesIn(OracleCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Coefficients as libjpeg reads them, per component and block.
struct Coefficients {
  int components = 0;
  std::vector<int> wide, high;
  std::vector<std::vector<std::int16_t>> blocks;   // [component][(row * wide + col) * 64 + natural]
};

Coefficients LibjpegCoefficients(const Bytes& jpeg) {
  Coefficients out;
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, jpeg.data(), jpeg.size());
  jpeg_read_header(&cinfo, TRUE);
  jvirt_barray_ptr* arrays = jpeg_read_coefficients(&cinfo);
  out.components = cinfo.num_components;
  for (int k = 0; k < cinfo.num_components; ++k) {
    const jpeg_component_info& ci = cinfo.comp_info[k];
    out.wide.push_back(static_cast<int>(ci.width_in_blocks));
    out.high.push_back(static_cast<int>(ci.height_in_blocks));
    std::vector<std::int16_t> all(ci.width_in_blocks * ci.height_in_blocks * 64);
    for (JDIMENSION row = 0; row < ci.height_in_blocks; ++row) {
      JBLOCKARRAY line = cinfo.mem->access_virt_barray(reinterpret_cast<j_common_ptr>(&cinfo),
                                                        arrays[k], row, 1, FALSE);
      for (JDIMENSION col = 0; col < ci.width_in_blocks; ++col)
        for (int i = 0; i < 64; ++i)
          all[(row * ci.width_in_blocks + col) * 64 + i] = line[0][col][i];
    }
    out.blocks.push_back(std::move(all));
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return out;
}

Coefficients* gSeen = nullptr;
void SeeBlock(int k, std::uint32_t row, std::uint32_t col, const std::int16_t* coef) {
  if (row >= static_cast<std::uint32_t>(gSeen->high[k]) || col >= static_cast<std::uint32_t>(gSeen->wide[k]))
    return;
  std::memcpy(&gSeen->blocks[k][(row * gSeen->wide[k] + col) * 64], coef, 128);
}

// The progressive store seen through the caller's callbacks.
struct Store {
  std::vector<std::int16_t> units;
  std::uint32_t unitSize = 0;
  int released = 0;
  std::uint32_t failAt = 0xFFFFFFFF;
} gStore;
std::uintptr_t StoreAllocate(std::uint32_t count, std::uint32_t unitSize) {
  gStore.unitSize = unitSize;
  gStore.units.assign(static_cast<std::size_t>(count) * unitSize / 2, 0);
  return 1;
}
void* StoreGet(std::uint32_t, std::uint32_t unitSize, std::uintptr_t, std::uint32_t index) {
  if (index == gStore.failAt) return nullptr;
  return gStore.units.data() + static_cast<std::size_t>(index) * unitSize / 2;
}
int StoreRelease(std::uint32_t, std::uint32_t, std::uintptr_t) {
  ++gStore.released;
  return 1;
}

TEST(JpegCoefficients, EqualLibjpegForBaselineAndProgressive) {
  const Picture src = Synth(83, 51, 3, 9);
  struct {
    std::string args;
    bool progressive;
    int h0, v0;   // luma factors; chroma 1x1
  } cases[] = {{"-sample 2x2", false, 2, 2},
               {"-sample 2x1 -restart 2", false, 2, 1},
               {"-sample 2x2 -progressive", true, 2, 2},
               {"-sample 1x2 -progressive -restart 3", true, 1, 2}};
  for (const auto& c : cases) {
    const Bytes jpeg = MakeJpeg(src, c.args);
    ASSERT_FALSE(jpeg.empty());
    const Coefficients want = LibjpegCoefficients(jpeg);
    Coefficients got = want;
    for (auto& b : got.blocks) std::fill(b.begin(), b.end(), std::int16_t{0x5555});
    if (c.progressive) {
      gStore = {};
      DecompStruct ds;
      funcClearDecompStruct(&ds);
      ds.memBase = jpeg.data();
      ds.memSize = static_cast<std::int64_t>(jpeg.size());
      ds.outputKind = 3;
      ds.allocateBlocks = StoreAllocate;
      ds.getBlocks = StoreGet;
      ds.releaseBlocks = StoreRelease;
      ASSERT_EQ(funcInitDecomp(&ds), 1);
      ds.rowCallback = [](int, int, int, int, unsigned char*, std::uintptr_t) { return 0; };
      ASSERT_EQ(funcDecomp(&ds), 0) << funcGetCodecError();
      EXPECT_EQ(gStore.released, 1);
      // A unit holds the components' H x V blocks in frame order.
      const int hs[3] = {c.h0, 1, 1}, vs[3] = {c.v0, 1, 1};
      const int mcusPerRow = (83 + 8 * c.h0 - 1) / (8 * c.h0);
      const int blocksPerMcu = c.h0 * c.v0 + 2;
      ASSERT_EQ(gStore.unitSize, static_cast<std::uint32_t>(blocksPerMcu * 128));
      for (int k = 0; k < 3; ++k) {
        const int offset = k == 0 ? 0 : c.h0 * c.v0 + (k - 1);
        for (int row = 0; row < want.high[k]; ++row)
          for (int col = 0; col < want.wide[k]; ++col) {
            const int mcu = row / vs[k] * mcusPerRow + col / hs[k];
            const int b = offset + row % vs[k] * hs[k] + col % hs[k];
            std::memcpy(&got.blocks[k][(static_cast<std::size_t>(row) * want.wide[k] + col) * 64],
                        &gStore.units[(static_cast<std::size_t>(mcu) * blocksPerMcu + b) * 64], 128);
          }
      }
    } else {
      gSeen = &got;
      gJpegBlockHook = SeeBlock;
      const Result r = Decode(jpeg);
      gJpegBlockHook = nullptr;
      ASSERT_EQ(r.decode, 0) << r.error;
    }
    for (int k = 0; k < 3; ++k) EXPECT_EQ(got.blocks[k], want.blocks[k]) << c.args << " component " << k;
  }
}

TEST(JpegCoefficients, MultiScanSequentialThroughTheHook) {
  const Picture src = Synth(75, 41, 3, 4);
  const Bytes jpeg = MakeJpeg(src, "-sample 2x1 -scans " + ScanScript("0;\n2;\n1;\n"));
  const Coefficients want = LibjpegCoefficients(jpeg);
  Coefficients got = want;
  for (auto& b : got.blocks) std::fill(b.begin(), b.end(), std::int16_t{0x5555});
  gSeen = &got;
  gJpegBlockHook = SeeBlock;
  Options o;
  o.store = false;   // sequential frames need no caller store
  Result r = Decode(jpeg, o);
  gJpegBlockHook = nullptr;
  ASSERT_EQ(r.decode, 0) << r.error;
  for (int k = 0; k < 3; ++k) EXPECT_EQ(got.blocks[k], want.blocks[k]) << "component " << k;
}

// Output pixel (x, y) of a picture.
const std::uint8_t* Px(const Picture& p, int x, int y) {
  return p.pixels.data() + (static_cast<std::size_t>(y) * p.width + x) * p.channels;
}

TEST(JpegScale, ReductionIsDecimationAndEnlargementIsReplication) {
  struct {
    const char* args;
    int channels;
  } files[] = {{"-sample 2x2", 3}, {"-sample 1x1", 3}, {"-grayscale", 1}, {"-sample 2x1 -progressive", 3}};
  for (const auto& f : files) {
    const Picture src = Synth(69, 45, f.channels, 2);
    const Bytes jpeg = MakeJpeg(src, f.args);
    Options o;
    o.outputKind = f.channels == 3 ? 3 : 1;
    const Result full = Decode(jpeg, o);
    ASSERT_EQ(full.decode, 0);
    for (int scale : {1024, 512, 256, 4096, 8192, 16384}) {
      const bool colourEight = f.channels == 3 && scale == 16384 && std::string(f.args).find("1x1") == std::string::npos;
      Options s = o;
      s.scaleX = s.scaleY = scale;
      const Result r = Decode(jpeg, s);
      if (colourEight) {   // chroma would have to grow 16 times
        EXPECT_EQ(r.error, 39) << f.args;
        continue;
      }
      ASSERT_EQ(r.decode, 0) << f.args << " scale " << scale << " code " << r.error;
      const int w = (69 * scale + 2047) / 2048, h = (45 * scale + 2047) / 2048;
      ASSERT_EQ(r.picture.width, w);
      ASSERT_EQ(r.picture.height, h);
      bool same = true;
      for (int y = 0; y < h && same; ++y)
        for (int x = 0; x < w && same; ++x) {
          const int sx = scale < 2048 ? x * (2048 / scale) : x / (scale / 2048);
          const int sy = scale < 2048 ? y * (2048 / scale) : y / (scale / 2048);
          same = std::memcmp(Px(r.picture, x, y), Px(full.picture, sx, sy), static_cast<std::size_t>(f.channels)) == 0;
        }
      EXPECT_TRUE(same) << f.args << " scale " << scale;
    }
  }
}

TEST(JpegScale, InexactRatiosAreRefused) {
  const Bytes jpeg = MakeJpeg(Synth(40, 40, 3, 1), "-sample 2x2");
  struct {
    int sx, sy, code;
  } cases[] = {{1536, 2048, 39}, {2048, 1536, 40}, {128, 2048, 39}, {3072, 2048, 39}, {2048, 6144, 40}};
  for (const auto& c : cases) {
    Options o;
    o.scaleX = c.sx;
    o.scaleY = c.sy;
    EXPECT_EQ(Decode(jpeg, o).error, c.code) << c.sx << "x" << c.sy;
  }
  // Three across (or down) against one: no whole ratio for the chroma,
  // which the frame header already tells.
  struct {
    const char* sampling;
    int code;
  } thirds[] = {{"-sample 3x1", kCodecScaleX}, {"-sample 1x3", kCodecScaleY}};
  for (const auto& t : thirds) {
    const Result r = Decode(MakeJpeg(Synth(40, 40, 3, 1), t.sampling));
    EXPECT_LT(r.init, 0) << t.sampling;
    EXPECT_EQ(r.error, t.code) << t.sampling;
  }
}

TEST(JpegCrop, CropsAreSubRectangles) {
  struct {
    const char* args;
    int channels;
  } files[] = {{"-sample 2x2", 3}, {"-grayscale -restart 1", 1}, {"-progressive -sample 2x1", 3}};
  for (const auto& f : files) {
    const Bytes jpeg = MakeJpeg(Synth(90, 70, f.channels, 8), f.args);
    Options o;
    o.outputKind = f.channels == 3 ? 3 : 1;
    const Result full = Decode(jpeg, o);
    ASSERT_EQ(full.decode, 0);
    struct {
      int x, y, w, h;
    } crops[] = {{0, 20, 0, 0}, {13, 5, 40, 30}, {89, 69, 0, 0}, {30, 31, 500, 9}, {1, 0, 89, 70}};
    for (const auto& c : crops) {
      Options co = o;
      co.firstColumn = c.x;
      co.firstRow = c.y;
      co.outWidth = c.w;
      co.outHeight = c.h;
      const Result r = Decode(jpeg, co);
      ASSERT_EQ(r.decode, 0) << r.error;
      const int w = std::min(c.w ? c.w : 90 - c.x, 90 - c.x);
      const int h = std::min(c.h ? c.h : 70 - c.y, 70 - c.y);
      ASSERT_EQ(r.picture.width, w);
      ASSERT_EQ(r.picture.height, h);
      ASSERT_FALSE(r.strips.empty());
      EXPECT_EQ(r.strips.front().first, 0);
      bool same = true;
      for (int y = 0; y < h && same; ++y)
        same = std::memcmp(Px(r.picture, 0, y), Px(full.picture, c.x, c.y + y),
                           static_cast<std::size_t>(w) * f.channels) == 0;
      EXPECT_TRUE(same) << f.args << " crop " << c.x << "," << c.y;
    }
  }
}

// djpeg's pixels with its accurate integer IDCT: its fast one wraps on
// the strongest patterns these files hold.
Picture DjpegAccurate(const Bytes& jpeg) {
  static int serial = 0;
  const std::string base = codec_test::Scratch("dja" + std::to_string(serial++));
  codec_test::WriteFile(base + ".jpg", jpeg);
  codec_test::Tool("djpeg -dct int -nosmooth -pnm -outfile '" + base + ".pnm' '" + base + ".jpg'");
  return ReadPnm(base + ".pnm");
}

// Frames coded without the colour transform (cjpeg -rgb: an Adobe marker
// with transform 0 and component ids 'R' 'G' 'B') are read as R, G, B;
// which frames these are follows libjpeg: a JFIF marker means YCbCr, else
// the Adobe marker's flag, else the component ids.
TEST(JpegColourConvention, RgbFramesAreNotConverted) {
  const Picture src = Synth(61, 37, 3, 21);
  const Bytes rgb = MakeJpeg(src, "-rgb");
  ASSERT_FALSE(rgb.empty());
  ASSERT_EQ(rgb[3], 0xEE);   // Adobe APP14 first
  const std::size_t app14 = 4u + ((rgb[4] << 8) | rgb[5]);
  const Bytes jfif = {0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0};
  // The file with its first segment replaced by `head` (SOI kept).
  auto recut = [&](const Bytes& head, std::size_t from) {
    Bytes b(2 + head.size() + rgb.size() - from);
    std::copy(rgb.begin(), rgb.begin() + 2, b.begin());
    std::copy(head.begin(), head.end(), b.begin() + 2);
    std::copy(rgb.begin() + static_cast<std::ptrdiff_t>(from), rgb.end(),
              b.begin() + 2 + static_cast<std::ptrdiff_t>(head.size()));
    return b;
  };
  const Bytes idsOnly = recut({}, app14);
  const Bytes withJfif = recut(jfif, 2);
  Bytes transformOne = rgb;
  transformOne[app14 - 1] = 1;
  const struct {
    const char* name;
    const Bytes& bytes;
    bool asRgb;
  } files[] = {{"cjpeg -rgb", rgb, true},
               {"ids only", idsOnly, true},
               {"JFIF", withJfif, false},
               {"Adobe transform 1", transformOne, false}};
  for (const auto& f : files) {
    const Picture want = DjpegAccurate(f.bytes);
    ASSERT_EQ(want.width, src.width);
    for (int kind : {3, 4}) {
      Options o;
      o.outputKind = kind;
      const Result r = Decode(f.bytes, o);
      ASSERT_EQ(r.decode, 0) << r.error;
      // Chroma order does not apply to R, G, B; kind 4 swaps it on the others.
      if (f.asRgb || kind == 3) {
        const Difference d = Compare(r.picture.pixels, want.pixels);
        EXPECT_LE(d.maxAbs, 3) << f.name << " kind " << kind;
        EXPECT_GE(d.psnr, 45.0) << f.name << " kind " << kind;
      }
      if (f.asRgb) {
        EXPECT_GE(Compare(r.picture.pixels, src.pixels).psnr, 30.0) << f.name;
      }
    }
  }
  // Gray of an RGB frame: the luminance of its RGB pixels.
  Options o;
  const Result colour = Decode(rgb, o);
  o.outputKind = 1;
  const Result gray = Decode(rgb, o);
  ASSERT_EQ(gray.decode, 0) << gray.error;
  ASSERT_EQ(gray.picture.pixels.size() * 3, colour.picture.pixels.size());
  for (std::size_t i = 0; i < gray.picture.pixels.size(); ++i) {
    const std::uint8_t* p = &colour.picture.pixels[3 * i];
    ASSERT_EQ(gray.picture.pixels[i], (77 * p[0] + 150 * p[1] + 29 * p[2] + 128) >> 8) << i;
  }
}

}  // namespace
