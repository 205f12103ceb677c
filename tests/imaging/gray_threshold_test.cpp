// The fixed-threshold conversion: exact against ImageMagick's -threshold on
// 8-bit pages, the 4-bit and colour pixel rules, the result's framing, and
// the red-ink filter running first.
#include "imaging/gray_threshold.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "core/apilog.h"
#include "core/param_ids.h"
#include "core/param_store.h"
#include "imaging/byte_luma.h"
#include "platform/synth/synth.h"
#include "platform/testing/sandbox.h"
#include "tests/imaging/imaging_support.h"

using namespace imaging_test;

namespace {

class GrayThreshold : public ::testing::Test {
 protected:
  void SetUp() override {
    funcResetParamStore();
    funcSetLogLevel(0);
  }
  void TearDown() override { funcResetParamStore(); }
  std::vector<std::uint8_t> Convert(std::vector<std::uint8_t>& image, int level, int* status = nullptr,
                                    int redFilter = 0) {
    const RawImage* img = AsRaw(image);
    std::vector<std::uint8_t> out(std::max<std::size_t>(8, funcThresholdResultBytes(img->width, img->height)) + 16, 0xEE);
    const int r = funcConvGrayImageThresholdBW(AsRaw(image), level, redFilter, AsRaw(out));
    if (status) *status = r;
    else EXPECT_EQ(r, 0);
    return out;
  }
  plat::testing::Sandbox sb_;
};

TEST_F(GrayThreshold, EightBitAsImageMagickThresholds) {
  synth::DocumentSpec doc;
  doc.seed = 5;
  doc.codeLine = "<021000021<123456789;0101";
  doc.front.bitsPerPixel = 8;
  doc.front.noise = 0.05;
  std::vector<std::vector<std::uint8_t>> pages = {
      synth::RenderRawImage(doc, false),
      MakeRaw(256, 3, 8, 200, [](int x, int) { return static_cast<std::uint32_t>(x); }),
      MakeRaw(37, 19, 8, 200, [](int x, int y) { return static_cast<std::uint32_t>((x * 97 + y * 31) % 256); }),
  };
  for (auto& page : pages) {
    WriteHostFile(sb_.hostPath("page.pgm"), ToPgm(AsRaw(page)));
    for (int level : {0, 63, 64, 127, 128, 200, 254}) {
      SCOPED_TRACE(std::to_string(AsRaw(page)->width) + " wide at " + std::to_string(level));
      // Half a level above: pixels at or below the level are black.
      char percent[32];
      std::snprintf(percent, sizeof percent, "%.6f%%", (level + 0.5) * 100.0 / 255.0);
      int status = 0;
      RunTool("convert " + sb_.hostPath("page.pgm") + " -threshold " + percent + " " + sb_.hostPath("im.pbm"), &status);
      ASSERT_EQ(status, 0);
      auto want = FromPnm(ReadHostFile(sb_.hostPath("im.pbm")), AsRaw(page)->dpi);
      ASSERT_FALSE(want.empty());
      auto got = Convert(page, level);
      got.resize(got.size() - 16);
      EXPECT_EQ(got, want);
    }
  }
  // Values 0 to 255 at 128: black exactly for 0 to 128.
  auto ramp = MakeRaw(256, 1, 8, 200, [](int x, int) { return static_cast<std::uint32_t>(x); });
  auto out = Convert(ramp, 128);
  for (int x = 0; x < 256; ++x) EXPECT_EQ(RawPixel(AsRaw(out), x, 0), x <= 128 ? 1u : 0u) << x;
}

TEST_F(GrayThreshold, FourBitAndColourPixels) {
  // The pair 0x5F at 80: 5 x 16 = 80 is black, 15 x 16 = 240 white.
  auto pair = MakeRaw(2, 1, 4, 200, [](int x, int) { return x == 0 ? 5u : 15u; });
  auto out = Convert(pair, 80);
  EXPECT_EQ(out[8], 0x80);
  // Odd widths and every nibble.
  for (int w : {1, 7, 8, 9, 13, 17}) {
    auto img = MakeRaw(w, 16, 4, 200, [](int x, int y) { return static_cast<std::uint32_t>((x + y) % 16); });
    for (int level : {-1, 0, 79, 80, 128, 239, 240}) {
      out = Convert(img, level);
      for (int y = 0; y < 16; ++y)
        for (int x = 0; x < w; ++x)
          ASSERT_EQ(RawPixel(AsRaw(out), x, y), static_cast<std::uint32_t>(((x + y) % 16) * 16 <= level)) << w << " " << x;
      for (int y = 0; y < 16 && w % 8; ++y) EXPECT_EQ(out[8 + RawRowBytes(w, 1) * (y + 1) - 1] & (0xFF >> (w % 8)), 0);
    }
  }
  // Colour: the byte luma tables; white is 255, black 0.
  auto colours = MakeRaw(13, 2, 24, 300, [](int x, int y) -> std::uint32_t {
    if (y == 0) return x == 0 ? 0xFFFFFF : x == 1 ? 0 : static_cast<std::uint32_t>(x * 0x131F07);
    return static_cast<std::uint32_t>(x * 0x0A0B0C);
  });
  for (int level : {0, 100, 254, 255}) {
    out = Convert(colours, level);
    EXPECT_EQ(AsRaw(out)->width, 13);
    EXPECT_EQ(AsRaw(out)->dpi, 300);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 13; ++x) {
        const std::uint32_t c = RawPixel(AsRaw(colours), x, y);
        const int gray = ByteLumaGray(static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                                      static_cast<std::uint8_t>(c));
        EXPECT_EQ(RawPixel(AsRaw(out), x, y), static_cast<std::uint32_t>(gray <= level)) << x << " " << y;
      }
    EXPECT_EQ(RawPixel(AsRaw(out), 0, 0), level >= 255 ? 1u : 0u);
    EXPECT_EQ(RawPixel(AsRaw(out), 1, 0), 1u);
    // Width 13: rows of 2 bytes, the last 3 bits 0.
    EXPECT_EQ(out[9] & 7, 0);
    EXPECT_EQ(out[11] & 7, 0);
  }
}

TEST_F(GrayThreshold, LevelsOutsideTheRange) {
  auto img = MakeRaw(21, 5, 8, 200, [](int x, int y) { return static_cast<std::uint32_t>(x * 12 + y); });
  auto out = Convert(img, -1);
  EXPECT_TRUE(std::all_of(out.begin() + 8, out.end() - 16, [](std::uint8_t b) { return b == 0; }));
  out = Convert(img, 255);
  for (int y = 0; y < 5; ++y) EXPECT_EQ(out[8 + 3 * y + 2], 0xF8);
  out = Convert(img, 100000);
  EXPECT_EQ(out[8], 0xFF);
  EXPECT_EQ(out[8 + 3 * 5], 0xEE);   // nothing behind the result
}

TEST_F(GrayThreshold, RefusedImagesAndResults) {
  auto img = MakeRaw(40, 10, 8, 200, [](int, int) { return 0u; });
  AsRaw(img)->bitsPerPixel = 16;
  int status = 0;
  auto out = Convert(img, 128, &status);
  EXPECT_EQ(status, -552);
  // The header is written all the same, no rows.
  EXPECT_EQ(AsRaw(out)->width, 40);
  EXPECT_EQ(AsRaw(out)->bitsPerPixel, 1);
  EXPECT_EQ(out[8], 0xEE);
  AsRaw(img)->bitsPerPixel = 8;
  std::vector<std::uint8_t> small(funcThresholdResultBytes(40, 10) - 1, 0x33);
  EXPECT_EQ(funcConvGrayImageThresholdBW(AsRaw(img), 128, 0, AsRaw(small), small.size()), -552);
  EXPECT_TRUE(std::all_of(small.begin(), small.end(), [](std::uint8_t b) { return b == 0x33; }));
  EXPECT_EQ(funcConvGrayImageThresholdBW(nullptr, 128, 0, AsRaw(small)), -552);
  EXPECT_EQ(funcConvGrayImageThresholdBW(AsRaw(img), 128, 0, nullptr), -552);
}

// With the red filter set, a red stroke (medium gray) is painted black in
// the caller's image first, and so survives a low level.
TEST_F(GrayThreshold, RedFilterRunsFirst) {
  auto img = MakeRaw(300, 300, 8, 200, [](int x, int y) {
    return x >= 50 && x < 53 && y >= 50 && y < 90 ? 100u : 240u;
  });
  auto out = Convert(img, 80);
  EXPECT_EQ(RawPixel(AsRaw(out), 51, 60), 0u);
  EXPECT_EQ(RawPixel(AsRaw(img), 51, 60), 100u);
  out = Convert(img, 80, nullptr, 2);
  EXPECT_EQ(RawPixel(AsRaw(out), 51, 60), 1u);
  EXPECT_EQ(RawPixel(AsRaw(img), 51, 60), 0u);
}

// The filter follows the setting passed: the parameter store asking for
// the whole image changes nothing while the call says 0.
TEST_F(GrayThreshold, RedFilterFollowsTheSettingPassed) {
  auto img = MakeRaw(300, 300, 8, 200, [](int x, int y) {
    return x >= 50 && x < 53 && y >= 50 && y < 90 ? 100u : 240u;
  });
  funcSetParam(kParamThresholdRedFilter, 2);
  auto out = Convert(img, 80, nullptr, 0);
  EXPECT_EQ(RawPixel(AsRaw(out), 51, 60), 0u);
  EXPECT_EQ(RawPixel(AsRaw(img), 51, 60), 100u);
}

}  // namespace
