// 16-bin histograms: full counts against an independent count, the sampled
// columns and the dark-top skip on images made so that only the pixels
// meant to be counted stand out, and the rectangle of the mini histogram.
#include "imaging/histogram.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

#include "core/apilog.h"
#include "imaging_support.h"

using imaging_test::AsRaw;
using imaging_test::MakeRaw;

namespace {

using Bins = std::array<int, kHistogramBins>;

class HistogramTest : public ::testing::Test {
 protected:
  void SetUp() override { funcSetLogLevel(0); }
};

std::vector<std::uint8_t> Random(int w, int h, int bits, std::uint32_t seed) {
  std::mt19937 rng(seed);
  return MakeRaw(w, h, bits, 200, [&](int, int) { return rng(); });
}

TEST_F(HistogramTest, EveryPixelMatchesAnIndependentCount) {
  for (int bits : {8, 4}) {
    for (int w : {1, 7, 64, 301}) {
      auto img = Random(w, 13, bits, static_cast<std::uint32_t>(w * bits));
      RawImage* r = AsRaw(img);
      Bins want{};
      // Whole bytes of the rows: an odd 4-bit width counts the unused low
      // nibble of each row's last byte (0) as well.
      const std::size_t rb = RawRowBytes(w, bits);
      for (int y = 0; y < 13; ++y)
        for (std::size_t i = 0; i < rb; ++i) {
          const std::uint8_t v = RawRows(r)[y * rb + i];
          if (bits == 8) {
            ++want[v >> 4];
          } else {
            ++want[v >> 4];
            ++want[v & 15];
          }
        }
      Bins got;
      got.fill(-7);
      EXPECT_EQ(funcGetHistogram(r, kHistogramFull, got.data()), 1);
      EXPECT_EQ(got, want) << bits << "-bit, width " << w;
      // Any mode other than 0 and 2 counts every pixel too.
      Bins other;
      funcGetHistogram(r, 9, other.data());
      EXPECT_EQ(other, want);
    }
  }
}

TEST_F(HistogramTest, SampledModeCountsEightColumnsARow) {
  // Only the sampled pixels are white: all eight samples of every row land
  // in bin 15, nothing else is counted.
  {
    const int w = 100, step = w / 9;
    auto img = MakeRaw(w, 10, 8, 200, [&](int x, int) { return x > 0 && x % step == 0 && x <= 8 * step ? 255 : 0; });
    Bins got;
    funcGetHistogram(AsRaw(img), kHistogramSampled, got.data());
    EXPECT_EQ(got[15], 80);
    EXPECT_EQ(got[0], 0);
  }
  {
    // 4-bit: the low nibble (right pixel) of bytes k x (w / 18).
    const int w = 40, step = w / 18;
    auto img = MakeRaw(w, 6, 4, 200, [&](int x, int) {
      const int byte = x / 2;
      return (x & 1) && byte % step == 0 && byte >= step && byte <= 8 * step ? 15 : 0;
    });
    Bins got;
    funcGetHistogram(AsRaw(img), kHistogramSampled, got.data());
    EXPECT_EQ(got[15], 48);
    EXPECT_EQ(got[0], 0);
  }
  {
    // Narrower than 9 pixels: step 0, pixel 0 is taken eight times.
    auto img = MakeRaw(8, 3, 8, 200, [](int x, int) { return x == 0 ? 0x35 : 0xF0; });
    Bins got;
    funcGetHistogram(AsRaw(img), kHistogramSampled, got.data());
    EXPECT_EQ(got[3], 24);
    EXPECT_EQ(got[15], 0);
  }
}

TEST_F(HistogramTest, DarkTopRowsAreSkipped) {
  struct Case {
    const char* name;
    int firstLight;  // first light row, -1 none
    int firstCounted;
  };
  const int h = 20;
  for (const Case& c : {Case{"light from row 5", 5, 6}, Case{"row 0 light", 0, 1},
                        Case{"top half dark", -1, h / 2}, Case{"light only below the top half", h / 2, h / 2}}) {
    // Each row's samples carry the row in their bin: light rows bins 9 and
    // up, dark rows bin 0 (rows are told apart by bin 9 + (y & 3) below).
    auto img = MakeRaw(90, h, 8, 200, [&](int, int y) {
      return c.firstLight >= 0 && y >= c.firstLight ? 144 + 16 * (y & 3) : 0;
    });
    Bins got;
    funcGetHistogram(AsRaw(img), kHistogramBelowDarkTop, got.data());
    Bins want{};
    for (int y = c.firstCounted; y < h; ++y) want[c.firstLight >= 0 && y >= c.firstLight ? 9 + (y & 3) : 0] += 8;
    EXPECT_EQ(got, want) << c.name;
  }
  // Two light samples in a row do not end the dark top.
  auto img = MakeRaw(90, h, 8, 200, [](int x, int y) { return y < 3 && (x == 10 || x == 20) ? 255 : 0; });
  Bins got;
  funcGetHistogram(AsRaw(img), kHistogramBelowDarkTop, got.data());
  EXPECT_EQ(got[0], 8 * (h - h / 2));
}

TEST_F(HistogramTest, MiniHistogramCountsItsRectangleClampedToTheImage) {
  auto img = MakeRaw(50, 30, 8, 200, [](int x, int y) { return x >= 10 && x < 20 && y >= 5 && y < 15 ? 200 : 30; });
  RawImage* r = AsRaw(img);
  Bins got;
  EXPECT_EQ(funcMiniGetHistogram(r, kHistogramFull, got.data(), 5, 10, 15, 20), 1);
  EXPECT_EQ(got[12], 100);
  EXPECT_EQ(got[1], 0);
  // Beyond the image: the part inside is counted, nothing outside is read.
  EXPECT_EQ(funcMiniGetHistogram(r, kHistogramFull, got.data(), -100, -100, 1000, 1000), 1);
  EXPECT_EQ(got[12], 100);
  EXPECT_EQ(got[1], 50 * 30 - 100);
  EXPECT_EQ(funcMiniGetHistogram(r, kHistogramFull, got.data(), 25, 45, 1000, 1000), 1);
  EXPECT_EQ(got[1], 5 * 5);
  // Mode 0 samples columns left + k x ((right - left) / 9).
  EXPECT_EQ(funcMiniGetHistogram(r, kHistogramSampled, got.data(), 0, 1, 30, 19), 1);
  EXPECT_EQ(got[12], 10 * 4);  // columns 11, 13, 15, 17 of rows 5 to 14
  EXPECT_EQ(got[1], 30 * 8 - 40);
  // Mode 2 is every pixel here.
  EXPECT_EQ(funcMiniGetHistogram(r, kHistogramBelowDarkTop, got.data(), 5, 10, 15, 20), 1);
  EXPECT_EQ(got[12], 100);

  // 4-bit: both nibbles of the bytes left / 2 to (right + 1) / 2 - 1.
  auto four = MakeRaw(9, 2, 4, 200, [](int x, int) { return x; });
  EXPECT_EQ(funcMiniGetHistogram(AsRaw(four), kHistogramFull, got.data(), 0, 3, 2, 7), 1);
  EXPECT_EQ(got, (Bins{0, 0, 2, 2, 2, 2, 2, 2}));
  // The odd width's unused nibble is counted where the range reaches it.
  EXPECT_EQ(funcMiniGetHistogram(AsRaw(four), kHistogramFull, got.data(), 0, 8, 1, 9), 1);
  EXPECT_EQ(got, (Bins{1, 0, 0, 0, 0, 0, 0, 0, 1}));
}

TEST_F(HistogramTest, MiniHistogramRefusals) {
  auto img = MakeRaw(40, 40, 8, 200, [](int, int) { return 255; });
  RawImage* r = AsRaw(img);
  Bins got;
  got.fill(-7);
  EXPECT_EQ(funcMiniGetHistogram(r, 1, got.data(), 10, 0, 10, 40), -552);
  EXPECT_EQ(funcMiniGetHistogram(r, 1, got.data(), 0, 30, 40, 12), -552);
  EXPECT_EQ(got[0], -7);
  // A column range that the test lets pass but that holds no pixel.
  EXPECT_EQ(funcMiniGetHistogram(r, 1, got.data(), 0, 30, 40, 13), 1);
  EXPECT_EQ(got, Bins{});
}

TEST_F(HistogramTest, OtherDepthsAndMissingArguments) {
  for (int bits : {1, 24}) {
    auto img = MakeRaw(16, 4, bits, 200, [](int, int) { return 0xFFFFFF; });
    Bins got;
    got.fill(-7);
    EXPECT_EQ(funcGetHistogram(AsRaw(img), 1, got.data()), 1);
    EXPECT_EQ(funcMiniGetHistogram(AsRaw(img), 1, got.data(), 0, 0, 4, 16), 1);
    EXPECT_EQ(got[0], -7);
    EXPECT_EQ(got[15], -7);
  }
  Bins got;
  EXPECT_EQ(funcGetHistogram(nullptr, 1, got.data()), -552);
  auto img = MakeRaw(16, 4, 8, 200, [](int, int) { return 0; });
  EXPECT_EQ(funcGetHistogram(AsRaw(img), 1, nullptr), -552);
}

}  // namespace
