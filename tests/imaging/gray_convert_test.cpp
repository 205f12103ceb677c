// Colour to gray against the 16.16 luma formula, and the gray saturation
// at its limits.
#include "imaging/gray_convert.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>
#include <vector>

#include "core/apilog.h"
#include "imaging/gray_saturate.h"
#include "imaging_support.h"
#include "platform/testing/sandbox.h"

using imaging_test::AsRaw;
using imaging_test::MakeRaw;
using imaging_test::RawPixel;

namespace {

// 0.299, 0.587 and 0.114 of 65536, rounded by half of it.
int Luma(std::uint32_t rgb) {
  const int r = (rgb >> 16) & 255, g = (rgb >> 8) & 255, b = rgb & 255;
  return (r * 19595 + g * 38470 + b * 7471 + 32768) >> 16;
}

class GrayConvertTest : public ::testing::Test {
 protected:
  void SetUp() override { funcSetLogLevel(0); }
};

std::vector<std::uint8_t> RandomColour(int w, int h, std::uint32_t seed) {
  std::mt19937 rng(seed);
  return MakeRaw(w, h, 24, 300, [&](int, int) { return rng() & 0xFFFFFF; });
}

TEST_F(GrayConvertTest, EachDepthFollowsTheLumaFormula) {
  for (int w : {1, 8, 13, 64}) {
    auto src = RandomColour(w, 5, static_cast<std::uint32_t>(w));
    const RawImage* s = AsRaw(src);
    for (int depth : {8, 4, 1}) {
      const int threshold = 100;
      // Exactly the target's size: a row written too far is caught.
      std::vector<std::uint8_t> dst(kRawImageHeader + RawRowBytes(w, depth) * 5, 0xAA);
      ASSERT_EQ(funcConvColorImageToGray(s, AsRaw(dst), depth, threshold), 1);
      const RawImage* d = AsRaw(dst);
      EXPECT_EQ(d->width, w);
      EXPECT_EQ(d->height, 5);
      EXPECT_EQ(d->bitsPerPixel, depth);
      EXPECT_EQ(d->dpi, 300);
      // Widths not filling the last byte: a row is the image of its own
      // pixels, with the unused bits 0.
      const std::vector<std::uint8_t> want = MakeRaw(w, 5, depth, 300, [&](int x, int y) -> std::uint32_t {
        const int g = Luma(RawPixel(s, x, y));
        return depth == 8 ? g : depth == 4 ? g >> 4 : g < threshold;
      });
      EXPECT_EQ(dst, want) << "width " << w << ", depth " << depth;
    }
  }
}

TEST_F(GrayConvertTest, LimitsOfTheScaleAndTheThreshold) {
  auto src = MakeRaw(11, 1, 24, 200, [](int x, int) { return x < 6 ? 0xFFFFFFu : 0u; });
  std::vector<std::uint8_t> gray(8 + 11);
  ASSERT_EQ(funcConvColorImageToGray(AsRaw(src), AsRaw(gray), 8, 0), 1);
  EXPECT_EQ(gray[8], 255);
  EXPECT_EQ(gray[8 + 10], 0);
  std::vector<std::uint8_t> bw(8 + 2);
  funcConvColorImageToGray(AsRaw(src), AsRaw(bw), 1, 0);
  EXPECT_EQ(bw[8] | bw[9], 0);  // threshold 0: nothing is black
  funcConvColorImageToGray(AsRaw(src), AsRaw(bw), 1, 256);
  EXPECT_EQ(bw[8], 0xFF);       // threshold 256: everything is
  EXPECT_EQ(bw[9], 0xE0);       // the three pixels left, then 0
}

TEST_F(GrayConvertTest, InPlaceGivesTheSameImage) {
  auto src = RandomColour(37, 9, 5);
  for (int depth : {8, 4, 1}) {
    std::vector<std::uint8_t> apart(kRawImageHeader + RawRowBytes(37, depth) * 9);
    funcConvColorImageToGray(AsRaw(src), AsRaw(apart), depth, 128);
    auto same = src;
    ASSERT_EQ(funcConvColorImageToGray(AsRaw(same), AsRaw(same), depth, 128), 1);
    same.resize(apart.size());
    EXPECT_EQ(same, apart) << depth;
  }
}

TEST_F(GrayConvertTest, RefusalsLeaveTheTargetUntouched) {
  auto gray = MakeRaw(4, 4, 8, 200, [](int, int) { return 9; });
  auto colour = RandomColour(4, 4, 1);
  std::vector<std::uint8_t> dst(8 + 48, 0x5A);
  const auto before = dst;
  EXPECT_EQ(funcConvColorImageToGray(AsRaw(gray), AsRaw(dst), 8, 0), -102);
  for (int depth : {0, 2, 24})
    EXPECT_EQ(funcConvColorImageToGray(AsRaw(colour), AsRaw(dst), depth, 0), -102) << depth;
  EXPECT_EQ(funcConvColorImageToGray(nullptr, AsRaw(dst), 8, 0), -102);
  EXPECT_EQ(funcConvColorImageToGray(AsRaw(colour), nullptr, 8, 0), -102);
  EXPECT_EQ(dst, before);
}

// QUORGraySaturate.

class GraySaturateTest : public ::testing::Test {
 protected:
  void SetUp() override { funcSetLogLevel(1); }
  plat::testing::Sandbox sandbox_;
  plat::testing::DebugCapture log_;
  // The final levels the call logged.
  std::string Levels() const {
    for (const std::string& l : log_.lines())
      if (auto at = l.find("QUORGraySaturate2 "); at != std::string::npos) return l.substr(at + 18);
    return "";
  }
};

std::vector<std::uint8_t> Ramp() { return MakeRaw(256, 1, 8, 200, [](int x, int) { return x; }); }

TEST_F(GraySaturateTest, StretchBetweenTheLevels) {
  auto img = Ramp();
  ASSERT_EQ(funcQUORGraySaturate(AsRaw(img), 40, 200, 1, 0), 1);
  EXPECT_EQ(Levels(), "iMin 40, iMax 200");
  for (int v = 0; v < 256; ++v) {
    const int want = v <= 40 ? 0 : v >= 200 ? 255 : (v - 40) * 256 / 160;
    ASSERT_EQ(img[8 + v], want) << v;
  }
  // Both levels at 128: the spread is opened to 112..144.
  img = Ramp();
  log_.clear();
  funcQUORGraySaturate(AsRaw(img), 128, 128, 1, 0);
  EXPECT_EQ(Levels(), "iMin 112, iMax 144");
  EXPECT_EQ(img[8 + 112], 0);
  EXPECT_EQ(img[8 + 128], 128);
  EXPECT_EQ(img[8 + 144], 255);
}

TEST_F(GraySaturateTest, LevelsAreBroughtIntoRange) {
  struct Case {
    int iMin, iMax;
    const char* levels;
  };
  for (const Case& c : {Case{200, 10, "iMin 112, iMax 144"}, Case{-50, 400, "iMin 0, iMax 255"},
                        Case{120, 130, "iMin 104, iMax 146"}, Case{INT_MIN, INT_MAX, "iMin 0, iMax 255"},
                        Case{INT_MAX, INT_MIN, "iMin 112, iMax 144"}}) {
    log_.clear();
    auto img = Ramp();
    EXPECT_EQ(funcQUORGraySaturate(AsRaw(img), c.iMin, c.iMax, 1, 0), 1);
    EXPECT_EQ(Levels(), c.levels) << c.iMin << " " << c.iMax;
  }
}

TEST_F(GraySaturateTest, ClipWithoutStretching) {
  auto img = Ramp();
  funcQUORGraySaturate(AsRaw(img), 50, 200, 0, 0);
  for (int v = 0; v < 256; ++v) ASSERT_EQ(img[8 + v], v <= 50 ? 0 : v >= 200 ? 255 : v) << v;
  // 0 and 255 clip nothing.
  img = Ramp();
  funcQUORGraySaturate(AsRaw(img), 0, 255, 0, 0);
  EXPECT_EQ(img, Ramp());
}

TEST_F(GraySaturateTest, FourBitNibblesAreMappedAsLevels) {
  // Every nibble pair once: byte value f at pixel pair f.
  auto img = MakeRaw(512, 1, 4, 200, [](int x, int) { return (x & 1) ? (x / 2) & 15 : (x / 2) >> 4; });
  auto clip = img;
  funcQUORGraySaturate(AsRaw(img), 40, 200, 1, 0);
  funcQUORGraySaturate(AsRaw(clip), 40, 200, 0, 0);
  auto stretch = [](int n) { const int l = 16 * n; return l <= 40 ? 0 : l >= 200 ? 15 : ((l - 40) * 256 / 160) >> 4; };
  auto clipped = [](int n) { const int l = 16 * n; return l <= 40 ? 0 : l >= 200 ? 15 : n; };
  for (int f = 0; f < 256; ++f) {
    ASSERT_EQ(img[8 + f], (stretch(f >> 4) << 4) | stretch(f & 15)) << f;
    ASSERT_EQ(clip[8 + f], (clipped(f >> 4) << 4) | clipped(f & 15)) << f;
  }
}

TEST_F(GraySaturateTest, HistogramTailsMoveTheLevels) {
  // 1024 pixels, a 32nd is 32: 40 in bin 0 (lo = 1 bin), 900 in bin 8, 84
  // in bin 15 (the lightest 32nd begins at bin 15: hi = 14).
  auto img = MakeRaw(32, 32, 8, 200, [](int x, int y) {
    const int i = y * 32 + x;
    return i < 40 ? 8 : i < 940 ? 128 : 250;
  });
  ASSERT_EQ(funcQUORGraySaturate(AsRaw(img), 0, 0, 1, 1), 1);
  EXPECT_EQ(Levels(), "iMin 16, iMax 224");
  EXPECT_EQ(img[8], 0);
  EXPECT_EQ(img[8 + 500], (128 - 16) * 256 / 208);
  EXPECT_EQ(img[8 + 1000], 255);
  // The offsets are added to the levels found.
  log_.clear();
  img = MakeRaw(32, 32, 8, 200, [](int, int) { return 128; });
  funcQUORGraySaturate(AsRaw(img), 10, -20, 1, 1);
  // One bin holds everything: lo = 9 bins, hi = 7, so 154 and 92; opened
  // by 16 to 138 and 108, clamped to 128 and 128, opened again.
  EXPECT_EQ(Levels(), "iMin 112, iMax 144");
  // Under 32 pixels nothing is a 32nd: the high level jumps to the top.
  log_.clear();
  img = MakeRaw(5, 5, 8, 200, [](int x, int) { return x * 40; });
  funcQUORGraySaturate(AsRaw(img), 30, 0, 1, 1);
  EXPECT_EQ(Levels(), "iMin 30, iMax 255");
}

TEST_F(GraySaturateTest, OtherDepthsAreRefused) {
  for (int bits : {1, 24}) {
    auto img = MakeRaw(8, 2, bits, 200, [](int x, int) { return x * 30; });
    const auto before = img;
    EXPECT_EQ(funcQUORGraySaturate(AsRaw(img), 10, 200, 1, 1), -552);
    EXPECT_EQ(img, before);
  }
  EXPECT_EQ(funcQUORGraySaturate(nullptr, 10, 200, 1, 1), -552);
}

}  // namespace
