// Captured-bitmap output: raw images of every depth against the
// synthesiser's own raw rendering, the threshold rules, and Group 4 TIFF
// files read back through libtiff.
#include <gtest/gtest.h>

#include <cctype>

#include <cstring>

#include "core/apilog.h"
#include "core/param_ids.h"
#include "core/param_store.h"
#include "imaging/dib_output.h"
#include "imaging/dibutil.h"
#include "imaging/gray_writers.h"
#include "platform/memory.h"
#include "platform/synth/synth.h"
#include "platform/testing/sandbox.h"
#include "tests/imaging/imaging_support.h"
#include "tests/imaging/vector_levels.h"

using namespace imaging_test;

namespace {

// The outputs' settings: no optical check, the codec's JPEG quality.
const DibOutputSettings kOutput{};

synth::DocumentSpec Cheque(int bits) {
  synth::DocumentSpec doc;
  doc.seed = 7;
  doc.codeLine = "<021000021<123456789;0101";
  doc.widthIn = 3.1;   // an odd width in pixels at 200 dpi (620 + ...)
  doc.heightIn = 1.2;
  doc.front.bitsPerPixel = bits;
  return doc;
}

class DibOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    funcResetParamStore();
  }
  void TearDown() override { funcResetParamStore(); }
  plat::testing::Sandbox sb;
};

// The copy mode gives the synthesiser's own raw image, every depth; 1-bit
// copies keep the bitmap's own values (its colour 0 is black), and mode 1
// turns them to 1 = black.
TEST_F(DibOutput, RawImagesOfEveryDepthMatchAnIndependentRendering) {
  for (int bits : {1, 4, 8, 24}) {
    SCOPED_TRACE(bits);
    auto doc = Cheque(bits);
    auto dib = synth::RenderPackedDib(doc, false);
    auto want = synth::RenderRawImage(doc, false);
    std::vector<std::uint8_t> out(want.size() + 64, 0xCC);
    int size = funcDIBToRawImage(dib.data(), AsRaw(out), 0, 1, 80, 128, 200, nullptr, kOutput);
    ASSERT_EQ(size, static_cast<int>(want.size()));
    EXPECT_EQ(std::memcmp(out.data(), want.data(), 8), 0);
    if (bits == 1) {
      for (std::size_t i = 8; i < want.size(); ++i) want[i] = static_cast<std::uint8_t>(~want[i]);
      // The unused low bits of each row are the bitmap's own padding.
      const std::size_t rb = RawRowBytes(AsRaw(want)->width, 1);
      const int spare = (8 - AsRaw(want)->width % 8) % 8;
      for (std::size_t i = 8 + rb - 1; i < want.size(); i += rb) {
        out[i] = static_cast<std::uint8_t>(out[i] >> spare);
        want[i] = static_cast<std::uint8_t>(want[i] >> spare);
      }
    }
    EXPECT_TRUE(std::equal(want.begin() + 8, want.end(), out.begin() + 8));
    EXPECT_EQ(out[want.size()], 0xCC);   // nothing past the record
    if (bits == 24) {
      // The caller's bitmap now reads R, G, B.
      const std::uint8_t* rows = DIBBitsPtr(dib.data());
      const int h = AsRaw(want)->height;
      EXPECT_EQ(std::memcmp(rows + (h - 1) * DIBStride(AsRaw(want)->width, 24), want.data() + 8, 3 * 10), 0);
    }
  }
  // Mode 1 of a 1-bit bitmap: 1 = black, the spare bits white.
  auto doc = Cheque(1);
  auto dib = synth::RenderPackedDib(doc, false);
  auto want = synth::RenderRawImage(doc, false);
  std::vector<std::uint8_t> out(want.size());
  ASSERT_EQ(funcDIBToRawImage(dib.data(), AsRaw(out), 1, 0, 0, 128, 200, nullptr, kOutput), static_cast<int>(want.size()));
  EXPECT_EQ(out, want);
}

TEST_F(DibOutput, ThresholdRules) {
  struct Case {
    const char* what;
    int bits, width;
    std::vector<std::uint32_t> pixels;   // one row
    int threshold;
    std::vector<std::uint8_t> expect;
  } cases[] = {
      {"8-bit 128 black, 129 white", 8, 2, {128, 129}, 128, {0x80}},
      {"4-bit level 128 black (0x8F)", 4, 2, {8, 15}, 128, {0x80}},
      {"4-bit level 128 black (0x81), right 16 black", 4, 2, {8, 1}, 128, {0xC0}},
      {"4-bit level 144 white (0x90)", 4, 2, {9, 0}, 128, {0x40}},
      {"width 13 masked with 0xF8", 8, 13, std::vector<std::uint32_t>(13, 0), 0, {0xFF, 0xF8}},
      {"threshold 255 makes all black", 8, 3, {255, 0, 77}, 255, {0xE0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto dib = MakeDib(c.width, 3, c.bits, [&](int x, int) { return c.pixels[x]; });
    std::vector<std::uint8_t> out(8 + 3 * c.expect.size());
    int size = funcDIBToRawImage(dib.data(), AsRaw(out), 1, 0, 0, c.threshold, 300, nullptr, kOutput);
    ASSERT_EQ(size, static_cast<int>(out.size()));
    EXPECT_EQ(AsRaw(out)->bitsPerPixel, 1);
    EXPECT_EQ(AsRaw(out)->dpi, 300);
    for (int y = 0; y < 3; ++y)
      EXPECT_EQ(std::vector<std::uint8_t>(out.begin() + 8 + y * c.expect.size(),
                                          out.begin() + 8 + (y + 1) * c.expect.size()),
                c.expect);
  }
  // Rows are read from the top of the picture (the last stored row).
  auto dib = MakeDib(8, 2, 8, [](int, int y) { return y == 0 ? 0u : 255u; });
  std::vector<std::uint8_t> out(8 + 2);
  funcDIBToRawImage(dib.data(), AsRaw(out), 1, 0, 0, 100, 200, nullptr, kOutput);
  EXPECT_EQ(out[8], 0xFF);
  EXPECT_EQ(out[9], 0x00);
}

// 8-bit rows of every width from 1 to 70 against the rule pixel by pixel:
// at or below the threshold is black, leftmost pixel in the high bit;
// with the AVX2 kernel and with its SSE2 twin.
TEST_F(DibOutput, EightBitThresholdMatchesThePixelRule) {
  OnBothVectorLevels([](bool avx2) {
    SCOPED_TRACE(avx2 ? "AVX2" : "SSE2");
    std::uint32_t seed = 12345;
    for (int width = 1; width <= 70; ++width) {
      std::vector<std::uint8_t> row(static_cast<std::size_t>(width) + 32);
      for (auto& v : row) v = static_cast<std::uint8_t>((seed = seed * 1103515245u + 12345u) >> 24);
      for (int threshold : {-1, 0, 1, 127, 128, 254, 255, 256, 1000}) {
        SCOPED_TRACE(std::to_string(width) + "/" + std::to_string(threshold));
        const std::size_t rb = RawRowBytes(width, 1);
        std::vector<std::uint8_t> out(8 + rb, 0xCC), want(rb, 0);
        for (int x = 0; x < width; ++x)
          if (threshold >= row[static_cast<std::size_t>(x)]) want[static_cast<std::size_t>(x / 8)] |= 0x80 >> (x % 8);
        EXPECT_EQ(funcDIBThresholdToRawImage(row.data(), AsRaw(out), width, 1, 8, width + 32, 200, threshold),
                  static_cast<int>(8 + rb));
        EXPECT_EQ(std::vector<std::uint8_t>(out.begin() + 8, out.end()), want);
      }
    }
  });
}

TEST_F(DibOutput, RawImageRefusals) {
  auto dib = MakeDib(10, 4, 24, [](int, int) { return 0x808080u; });
  std::vector<std::uint8_t> out(8 + 200, 0xCC);
  EXPECT_EQ(funcDIBToRawImage(dib.data(), nullptr, 0, 0, 0, 128, 200, nullptr, kOutput), -102);
  EXPECT_EQ(funcDIBToRawImage(nullptr, AsRaw(out), 0, 0, 0, 128, 200, nullptr, kOutput), -105);
  // Mode 1 of a 24-bit bitmap: the header alone, and it says 0 rows.
  EXPECT_EQ(funcDIBToRawImage(dib.data(), AsRaw(out), 1, 0, 0, 128, 200, nullptr, kOutput), 8);
  EXPECT_EQ(AsRaw(out)->width, 10);
  EXPECT_EQ(AsRaw(out)->height, 0);
  EXPECT_EQ(AsRaw(out)->bitsPerPixel, 1);
  EXPECT_EQ(out[8], 0xCC);
  EXPECT_EQ(funcDIBThresholdToRawImage(nullptr, AsRaw(out), 10, 4, 8, 12, 200, 128), -102);
}

// Modes 0 and 1: a Group 4 TIFF by threshold; the result is the file's
// length and libtiff reads the thresholded pixels.
TEST_F(DibOutput, TiffByThreshold) {
  for (int bits : {8, 4, 1}) {
    SCOPED_TRACE(bits);
    auto doc = Cheque(bits);
    doc.front.threshold = 128;
    auto dib = synth::RenderPackedDib(doc, false);
    const int w = DIBPixelWidth(dib.data()), h = DIBPixelHeight(dib.data());
    // The reference: this module's own raw threshold, checked above.
    std::vector<std::uint8_t> bw(8 + RawRowBytes(w, 1) * h);
    ASSERT_GT(funcDIBToRawImage(dib.data(), AsRaw(bw), 1, 0, 0, 100, 200, nullptr, kOutput), 0);
    char code[80] = "<021000021<123456789;0101";
    int len = KZ_CompressDIB(dib.data(), "front.tif", bits == 8 ? 0 : 1, 1, 80, 100, 200, code, kOutput);
    ASSERT_GT(len, 512);
    EXPECT_EQ(static_cast<std::size_t>(len), sb.readFile("front.tif").size());
    EXPECT_STREQ(code, "<021000021<123456789;0101");
    TiffInfo t = ReadTiff(sb.hostPath("front.tif"));
    ASSERT_TRUE(t.ok);
    EXPECT_EQ(t.width, static_cast<std::uint32_t>(w));
    EXPECT_EQ(t.length, static_cast<std::uint32_t>(h));
    EXPECT_EQ(t.compression, 4);
    EXPECT_EQ(t.xres, 200);
    EXPECT_TRUE(std::equal(t.rows.begin(), t.rows.end(), bw.begin() + 8));
  }
}

TEST_F(DibOutput, CompressRefusals) {
  auto gray = MakeDib(64, 8, 8, [](int x, int) { return static_cast<std::uint32_t>(x * 4); });
  auto colour = MakeDib(64, 8, 24, [](int, int) { return 0x102030u; });
  struct Case {
    const char* what;
    std::vector<std::uint8_t>* dib;
    const char* file;
    int mode, expect;
  } cases[] = {
      {"24-bit TIFF", &colour, "c.tif", 0, -104},
      {"24-bit GIF", &colour, "c.gif", 5, -104},
      {"no name", &gray, nullptr, 0, -552},
      {"empty name", &gray, "", 1, -552},
      {"memory name", &gray, "MD:123456", 0, -552},
      {"missing folder", &gray, "no\\such\\dir\\x.tif", 0, -105},
      {"no bitmap", nullptr, "x.tif", 0, -105},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(KZ_CompressDIB(c.dib ? c.dib->data() : nullptr, c.file, c.mode, 0, 0, 128, 200, nullptr, kOutput), c.expect);
  }
  for (const char* f : {"c.tif", "c.gif", "MD:123456"}) EXPECT_FALSE(sb.exists(f)) << f;
}

// The BMP and codec outputs, read back by netpbm; each answers the length
// of the file it wrote.
TEST_F(DibOutput, BmpGifAndPcxOutputs) {
  auto value = [](int x, int y) { return static_cast<std::uint32_t>((x * 5 + y * 3) & 15); };
  auto gray8 = MakeDib(21, 6, 8, value);
  auto gray4 = MakeDib(21, 6, 4, value);
  struct Case {
    std::vector<std::uint8_t>* dib;
    int mode;
    const char* file;
    const char* tool;
  } cases[] = {
      {&gray8, 3, "g8.bmp", "bmptopnm"}, {&gray4, 3, "g4.bmp", "bmptopnm"},
      {&gray8, 5, "g8.gif", "giftopnm"}, {&gray4, 5, "g4.gif", "giftopnm"},
      {&gray8, 6, "g8.pcx", "pcxtoppm"}, {&gray4, 6, "g4.pcx", "pcxtoppm"},
      {&gray8, 11, "g8c.bmp", "bmptopnm"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    int r = KZ_CompressDIB(c.dib->data(), c.file, c.mode, 0, 0, 128, 200, nullptr, kOutput);
    ASSERT_GT(r, 0);
    EXPECT_EQ(static_cast<std::size_t>(r), imaging_test::ReadHostFile(sb.hostPath(c.file)).size());
    int status = 0;
    std::string pnm = imaging_test::RunTool(std::string(c.tool) + " '" + sb.hostPath(c.file) + "' 2>/dev/null | pnmtoplainpnm", &status);
    ASSERT_EQ(status, 0);
    // The gray levels of MakeDib's table, first channel of each pixel.
    std::vector<int> v;
    std::size_t at = 0;
    for (int field = 0; at < pnm.size();) {
      while (at < pnm.size() && std::isspace(static_cast<unsigned char>(pnm[at]))) ++at;
      std::size_t end = at;
      while (end < pnm.size() && !std::isspace(static_cast<unsigned char>(pnm[end]))) ++end;
      if (end == at) break;
      if (field++ >= 4) v.push_back(std::stoi(pnm.substr(at, end - at)));
      at = end;
    }
    int channels = pnm.rfind("P3", 0) == 0 ? 3 : 1;
    ASSERT_EQ(v.size(), 21u * 6 * channels);
    int maxIndex = c.dib == &gray8 ? 255 : 15;
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 21; ++x)
        ASSERT_EQ(v[(y * 21 + x) * channels], static_cast<int>(value(x, y) * 255 / maxIndex)) << x << "," << y;
  }
  // The BMP path leaves the library's mark in the green of colour 0.
  EXPECT_EQ(gray8[41], 53);
  EXPECT_EQ(static_cast<unsigned char>(imaging_test::ReadHostFile(sb.hostPath("g8.bmp"))[55]), 53u);
}

TEST_F(DibOutput, StartLineLogged) {
  funcSetLogLevel(1);
  plat::testing::DebugCapture dbg;
  auto gray = MakeDib(64, 8, 8, [](int, int) { return 200u; });
  EXPECT_GT(KZ_CompressDIB(gray.data(), "s.tif", 0, 0, 0, 128, 200, nullptr, kOutput), 0);
  bool start = false, detail = false;
  for (const auto& l : dbg.lines()) {
    start |= l.find("Starting KZ_CompressDIB") != std::string::npos;
    detail |= l.find("Compressing TIFF") != std::string::npos;
  }
  EXPECT_TRUE(start);
  EXPECT_FALSE(detail);   // detail lines from level 2
  funcSetLogLevel(2);
}

}  // namespace

// The JPEG outputs of captured bitmaps, sequential and progressive, read
// by djpeg at the bitmap's size.
TEST_F(DibOutput, JpegOutputsOfEveryKind) {
  auto gray8 = MakeDib(40, 24, 8, [](int x, int y) { return static_cast<std::uint32_t>(60 + x * 3 + y); });
  auto gray4 = MakeDib(41, 24, 4, [](int x, int) { return static_cast<std::uint32_t>(x & 15); });
  auto colour = MakeDib(40, 24, 24, [](int x, int y) { return static_cast<std::uint32_t>((x * 5) << 16 | (y * 9) << 8 | 77); });
  struct Case {
    std::vector<std::uint8_t>* dib;
    int mode;
    const char* file;
    int width;
  } cases[] = {
      {&gray8, 4, "g8.jpg", 40}, {&gray8, 7, "g8c.jpg", 40}, {&gray8, 8, "g8p.jpg", 40}, {&gray8, 9, "g8pg.jpg", 40},
      {&gray4, 4, "g4.jpg", 41}, {&colour, 3, "c3.jpg", 40}, {&colour, 4, "c4.jpg", 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    int r = KZ_CompressDIB(c.dib->data(), c.file, c.mode, 0, 0, 128, 200, nullptr, kOutput);
    ASSERT_GT(r, 0);
    int status = 0;
    std::string size = imaging_test::RunTool("djpeg -pnm '" + sb.hostPath(c.file) + "' 2>/dev/null | pnmfile", &status);
    ASSERT_EQ(status, 0);
    EXPECT_NE(size.find(std::to_string(c.width) + " by 24"), std::string::npos) << size;
  }
}

// The Group 4 files carry the private code-line tag by the settings, the
// store saying the opposite: 19 directory entries with it, 18 without.
TEST_F(DibOutput, MicrTagComesFromTheSettings) {
  auto gray8 = MakeDib(64, 32, 8, [](int x, int y) { return static_cast<std::uint32_t>((x * 7 + y * 13) & 255); });
  for (const bool tag : {false, true}) {
    SCOPED_TRACE(tag);
    funcSetParam(kParamTiffMicrTag, tag ? 0 : 1);
    DibOutputSettings settings;
    settings.micrTag = tag;
    ASSERT_GT(KZ_CompressDIB(gray8.data(), "t.tif", 1, 0, 0, 128, 200, nullptr, settings), 0);
    const std::string file = sb.readFile("t.tif");
    ASSERT_GT(file.size(), 512u);
    EXPECT_EQ(static_cast<unsigned char>(file[8]), tag ? 19u : 18u);
    EXPECT_TRUE(ReadTiff(sb.hostPath("t.tif")).ok);
  }
}

// The outputs follow the settings they are handed, whatever the store
// holds: the JPEG quality as ImageMagick reads it from the file's tables
// (the codec's 75 below 0), the store's own quality set far off.
TEST_F(DibOutput, JpegQualityComesFromTheSettings) {
  funcSetParam(kParamJpegQuality, 95);
  auto gray8 = MakeDib(64, 32, 8, [](int x, int y) { return static_cast<std::uint32_t>((x * 7 + y * 13) & 255); });
  auto colour = MakeDib(64, 32, 24, [](int x, int y) { return static_cast<std::uint32_t>((x * 5) << 16 | (y * 9) << 8 | 77); });
  struct Case {
    std::vector<std::uint8_t>* dib;
    int mode, quality, expect;
  } cases[] = {{&gray8, 4, 30, 30}, {&gray8, 8, 60, 60}, {&colour, 4, 20, 20}, {&gray8, 4, -1, 75}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + " at " + std::to_string(c.quality));
    DibOutputSettings settings;
    settings.jpegQuality = c.quality;
    ASSERT_GT(KZ_CompressDIB(c.dib->data(), "q.jpg", c.mode, 0, 0, 128, 200, nullptr, settings), 0);
    int status = 0;
    const std::string q = imaging_test::RunTool("identify -format %Q '" + sb.hostPath("q.jpg") + "'", &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(std::atoi(q.c_str()), c.expect) << q;
  }
}

// "Pelvo JPEG" in the settings: a gray JPEG in the restart form (no JFIF
// header, a restart interval of one row of blocks), else with the JFIF
// header; the store's switch, on, is not consulted.
TEST_F(DibOutput, PelvoJpegComesFromTheSettings) {
  funcSetPelvoJPEG(1);
  auto gray8 = MakeDib(64, 16, 8, [](int x, int y) { return static_cast<std::uint32_t>((x + y) * 3); });
  const std::string interval("\xFF\xDD\x00\x04\x00\x08", 6);   // DRI, (64 + 7) / 8
  for (int pelvo : {1, 0}) {
    SCOPED_TRACE(pelvo);
    DibOutputSettings settings;
    settings.pelvoJPEG = pelvo;
    ASSERT_GT(KZ_CompressDIB(gray8.data(), "p.jpg", 4, 0, 0, 128, 200, nullptr, settings), 0);
    const std::string bytes = sb.readFile("p.jpg");
    ASSERT_EQ(bytes.substr(0, 2), "\xFF\xD8");
    EXPECT_EQ(bytes.find("JFIF") == std::string::npos, pelvo == 1);
    EXPECT_EQ(bytes.find(interval) != std::string::npos, pelvo == 1);
  }
  funcSetPelvoJPEG(0);
}

namespace {

int g_checks = 0;
CodeLineCheckSettings g_checkSettings{};  // what the last check was handed
int CountCheck(const RawImage*, char*, const CodeLineCheckSettings& s) { return g_checkSettings = s, ++g_checks, 0; }
int CountDibCheck(const std::uint8_t*, int, int, int, int, int, char*, const CodeLineCheckSettings& s) {
  return g_checkSettings = s, ++g_checks, 0;
}

}  // namespace

// The optical check of the code line runs when the settings ask for it
// ("OCR MICR Verify" on with the E13B font), on a 200 dpi image with a
// code-line buffer; the store, which asks for it, is not consulted. The
// check gets the gray threshold and the Hong Kong rules of the settings,
// not the store's (0 and 0 here).
TEST_F(DibOutput, CodeLineCheckFollowsTheSettings) {
  funcSetParam(kParamOcrMicrVerify, 1);
  funcSetParam(kParamMicrFont, 1);
  const CodeLineImageCheck counting{&CountCheck, &CountCheck, &CountDibCheck};
  funcSetCodeLineImageCheck(&counting);
  auto gray8 = MakeDib(64, 16, 8, [](int x, int) { return static_cast<std::uint32_t>(x * 4); });
  struct Case {
    int verify, font, dpi;
    bool checked;
  } cases[] = {{1, 1, 200, true}, {3, 1, 200, true}, {0, 1, 200, false}, {1, 2, 200, false}, {1, 1, 300, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.verify) + " " + std::to_string(c.font) + " " + std::to_string(c.dpi));
    const DibOutputSettings settings{c.verify, c.font, -1, 0, {77, 1}};
    char line[80] = "<021000021<123456789;0101";
    std::vector<std::uint8_t> out(8 + 64 * 16);
    for (int mode : {1, 0}) {
      g_checks = 0;
      g_checkSettings = {};
      ASSERT_GT(funcDIBToRawImage(gray8.data(), AsRaw(out), mode, 0, 0, 128, c.dpi, line, settings), 0);
      EXPECT_EQ(g_checks, c.checked ? 1 : 0) << "raw image, mode " << mode;
      EXPECT_EQ(g_checkSettings.grayThreshold, c.checked ? 77 : 0);
      EXPECT_EQ(g_checkSettings.hongKongRules, c.checked ? 1 : 0);
    }
    for (int mode : {1, 3, 4}) {
      g_checks = 0;
      g_checkSettings = {};
      ASSERT_GT(KZ_CompressDIB(gray8.data(), "c.img", mode, 0, 0, 128, c.dpi, line, settings), 0);
      EXPECT_EQ(g_checks, c.checked ? 1 : 0) << "file, mode " << mode;
      EXPECT_EQ(g_checkSettings.grayThreshold, c.checked ? 77 : 0);
    }
    // Without a code-line buffer nothing is checked.
    g_checks = 0;
    ASSERT_GT(KZ_CompressDIB(gray8.data(), "c.img", 1, 0, 0, 128, c.dpi, nullptr, settings), 0);
    EXPECT_EQ(g_checks, 0);
  }
  funcSetCodeLineImageCheck(nullptr);
}
