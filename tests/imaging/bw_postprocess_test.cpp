// Post-processing of black-and-white results. The word-at-a-time despeckle
// and smoothing are checked against a pixel-by-pixel reading of their rules
// on noise, across word boundaries; the black-level raise and the density
// count on small results with known answers.
#include "imaging/bw_postprocess.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/apilog.h"
#include "platform/testing/sandbox.h"

namespace {

// A result of j rows of wb bytes in a buffer of exactly that size.
struct Result {
  int rows, rowBytes, width;
  std::vector<std::uint8_t> bits;
  Result(int j, int wb, int p) : rows(j), rowBytes(wb), width(p), bits(static_cast<std::size_t>(j) * wb) {}
  BWResultRows view() { return {bits.data(), rows, rowBytes, width}; }
  bool get(int i, int b) const { return (bits[static_cast<std::size_t>(i) * rowBytes + b / 8] >> (7 - b % 8)) & 1; }
  void set(int i, int b, bool v = true) {
    std::uint8_t& byte = bits[static_cast<std::size_t>(i) * rowBytes + b / 8];
    const std::uint8_t m = static_cast<std::uint8_t>(0x80 >> (b % 8));
    byte = v ? byte | m : byte & ~m;
  }
  // Rows drawn as '#' (black) and '.', one string a row.
  static Result Draw(const std::vector<std::string>& art) {
    Result r(static_cast<int>(art.size()), static_cast<int>((art[0].size() + 7) / 8), static_cast<int>(art[0].size()));
    for (int i = 0; i < r.rows; ++i)
      for (int b = 0; b < r.width; ++b) r.set(i, b, art[i][b] == '#');
    return r;
  }
  std::vector<std::string> art() const {
    std::vector<std::string> a(rows, std::string(width, '.'));
    for (int i = 0; i < rows; ++i)
      for (int b = 0; b < width; ++b)
        if (get(i, b)) a[i][b] = '#';
    return a;
  }
};

Result Noise(int j, int wb, int p, std::uint32_t seed, int blackPercent) {
  Result r(j, wb, p);
  std::mt19937 rng(seed);
  for (int i = 0; i < j; ++i)
    for (int b = 0; b < wb * 8; ++b) r.set(i, b, static_cast<int>(rng() % 100) < blackPercent);
  return r;
}

// The rules read pixel by pixel, in their order; a band's first row has
// white above it.
void NaiveDespeckle(Result& r, bool band = false) {
  for (int i = band ? 0 : 1; i <= r.rows - 2; ++i)
    for (int b = 1; b <= r.width - 2; ++b)
      if (r.get(i, b) && !(i > 0 && r.get(i - 1, b)) && !r.get(i, b - 1) && !r.get(i, b + 1)) r.set(i, b, false);
}

void NaiveSmooth(Result& r) {
  for (int i = 2; i <= r.rows - 3; ++i)
    for (int b = 2; b <= r.width - 3; ++b) {
      auto p = [&](int y, int x) { return r.get(y, x); };
      auto n4 = [&] { return p(i - 1, b) + p(i, b - 1) + p(i, b + 1) + p(i + 1, b); };
      if (!p(i, b) && n4() >= 3) r.set(i, b);
      if (p(i, b) && n4() == 0) r.set(i, b, false);
      if (!p(i, b)) continue;
      bool left = true, right = true, below = true, above = true;
      for (int y = i - 1; y <= i + 1; ++y) {
        left = left && p(y, b - 1) && p(y, b - 2) && !p(y, b + 1);
        right = right && p(y, b + 1) && p(y, b + 2) && !p(y, b - 1);
      }
      left = left && !p(i - 1, b) && !p(i + 1, b);
      right = right && !p(i - 1, b) && !p(i + 1, b);
      for (int x = b - 1; x <= b + 1; ++x) {
        below = below && p(i + 1, x) && p(i + 2, x) && !p(i - 1, x);
        above = above && p(i - 1, x) && p(i - 2, x) && !p(i + 1, x);
      }
      below = below && !p(i, b - 1) && !p(i, b + 1);
      above = above && !p(i, b - 1) && !p(i, b + 1);
      if (left || right || below || above) r.set(i, b, false);
    }
}

class BWPostprocessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    funcSetLogLevel(0);
    // The density counters: a count over too few rows sets both to 0.
    Result none(1, 1, 8);
    funcCountDensityBW(none.view());
  }
};

TEST_F(BWPostprocessTest, WordPassesMatchThePixelRules) {
  for (auto [j, wb, p] : {std::tuple{9, 17, 130}, std::tuple{40, 8, 64}, std::tuple{12, 9, 65}, std::tuple{7, 3, 20},
                          std::tuple{30, 24, 190}, std::tuple{10, 17, 128}, std::tuple{10, 17, 129}}) {
    for (int density : {1, 8, 30, 50, 70, 92}) {
      SCOPED_TRACE(std::to_string(j) + " rows of " + std::to_string(wb) + " bytes, width " + std::to_string(p) +
                   ", " + std::to_string(density) + "% black");
      const auto seed = static_cast<std::uint32_t>(j * 1000 + p + density);
      Result fast = Noise(j, wb, p, seed, density), slow = fast;
      funcDespeckleBW(fast.view());
      NaiveDespeckle(slow);
      EXPECT_EQ(fast.bits, slow.bits) << "despeckle";
      fast = slow = Noise(j, wb, p, seed + 2, density);
      funcDespeckleBandBW(fast.view());
      NaiveDespeckle(slow, true);
      EXPECT_EQ(fast.bits, slow.bits) << "band despeckle";
      fast = slow = Noise(j, wb, p, seed + 1, density);
      funcSmoothBW(fast.view());
      NaiveSmooth(slow);
      EXPECT_EQ(fast.bits, slow.bits) << "smoothing";
    }
  }
}

TEST_F(BWPostprocessTest, DespeckleExamples) {
  Result r = Result::Draw({
      "..........",
      "...#......",
      "...#...##.",
      "...#...##.",
      "...#......",
      "......#...",
      "..........",
  });
  funcDespeckleBW(r.view());
  // The line is eaten from its top down; the lone pixel goes; the square stays.
  EXPECT_EQ(r.art(), (std::vector<std::string>{
                         "..........",
                         "..........",
                         ".......##.",
                         ".......##.",
                         "..........",
                         "..........",
                         "..........",
                     }));
}

TEST_F(BWPostprocessTest, SmoothingExamples) {
  Result r = Result::Draw({
      "...............",
      "...............",
      "..####.........",
      "..#.##.........",
      "..####......#..",
      "..####.........",
      "...............",
      "......###......",
      "......####.....",
      "......###......",
      "...............",
      "...............",
  });
  funcSmoothBW(r.view());
  // The hole is filled, the lone pixel removed, the spur cut, the solid
  // block kept.
  EXPECT_EQ(r.art(), (std::vector<std::string>{
                         "...............",
                         "...............",
                         "..####.........",
                         "..####.........",
                         "..####.........",
                         "..####.........",
                         "...............",
                         "......###......",
                         "......###......",
                         "......###......",
                         "...............",
                         "...............",
                     }));
}

TEST_F(BWPostprocessTest, PassesLeaveBitsFromTheWidthOn) {
  Result r(20, 4, 21);
  r.bits.assign(r.bits.size(), 0);
  for (int i = 0; i < 20; ++i)
    for (int b = 21; b < 32; b += 2) r.set(i, b);
  const auto before = r.bits;
  funcDespeckleBW(r.view());
  funcSmoothBW(r.view());
  EXPECT_EQ(r.bits, before);
}

class BlackLevelRaiseTest : public BWPostprocessTest {
 protected:
  plat::testing::Sandbox sandbox_;
  plat::testing::DebugCapture log_;
  int LowLines() const {
    int n = 0;
    for (const std::string& l : log_.lines()) n += l.find("Density Low!!") != std::string::npos;
    return n;
  }
};

// A uniform gray source of `rows` rows, `stride` bytes apart.
std::vector<std::uint8_t> Gray(int rows, int stride, std::uint8_t v) {
  return std::vector<std::uint8_t>(static_cast<std::size_t>(rows) * stride, v);
}

TEST_F(BlackLevelRaiseTest, OneStepFromBlackLevel192) {
  funcSetLogLevel(2);
  Result r(120, 25, 200);
  // Source pixels at 205: dark enough for the level 208 of the one step.
  auto gray = Gray(122, 200, 205);
  EXPECT_EQ(funcRaiseBlackLevelBW(r.view(), gray.data(), 200, 192), 208);
  EXPECT_EQ(LowLines(), 1);
  int black = 0, total = 0;
  funcGetEdgeDetectDensity(&black, &total);
  EXPECT_EQ(total, 120 * 25 * 8);
  // The margins (rows 0 to 117, bits 2-49 and 150-197) and the top band
  // (rows 0-49, bits 50-149).
  EXPECT_EQ(black, 118 * 48 * 2 + 50 * 100);
  EXPECT_TRUE(r.get(0, 2) && r.get(117, 49) && r.get(117, 150) && r.get(49, 149) && r.get(0, 197));
  EXPECT_FALSE(r.get(0, 1) || r.get(118, 2) || r.get(50, 100) || r.get(0, 198));
}

TEST_F(BlackLevelRaiseTest, InteriorFromTheFourthStep) {
  funcSetLogLevel(2);
  Result r(120, 25, 200);
  // Only pixels at 0 ever pass: from the fourth step on the interior at
  // level - 48 >= 0 is blackened too.
  auto gray = Gray(122, 200, 0);
  // Paper only: 255 everywhere but column 100 - 2 of the interior rows.
  for (int y = 0; y < 122; ++y)
    for (int x = 0; x < 200; ++x) gray[static_cast<std::size_t>(y) * 200 + x] = 255;
  for (int y = 52; y < 120; ++y) gray[static_cast<std::size_t>(y) * 200 + 98] = 0;
  funcRaiseBlackLevelBW(r.view(), gray.data(), 200, 0);
  EXPECT_EQ(LowLines(), 8);  // never dark enough: eight steps
  EXPECT_TRUE(r.get(50, 100) && r.get(117, 100));
  EXPECT_FALSE(r.get(118, 100));
}

TEST_F(BlackLevelRaiseTest, DarkEnoughResultIsLeftAlone) {
  funcSetLogLevel(2);
  Result r = Noise(110, 13, 100, 4, 10);
  const auto before = r.bits;
  auto gray = Gray(112, 100, 0);
  EXPECT_EQ(funcRaiseBlackLevelBW(r.view(), gray.data(), 100, 64), 64);
  EXPECT_EQ(r.bits, before);
  EXPECT_EQ(LowLines(), 0);
  int black = 0, total = 0;
  funcGetEdgeDetectDensity(&black, &total);
  EXPECT_EQ(total, 110 * 13 * 8);
  int want = 0;
  for (std::uint8_t b : before) want += __builtin_popcount(b);
  EXPECT_EQ(black, want);
}

TEST_F(BlackLevelRaiseTest, NarrowResultsStayInsideTheirRows) {
  // Margins of 50 bits on results under 100 (and under 52) bits wide are
  // kept to the bits 2 to P - 3; the source has exactly the rows and
  // columns the result stands for.
  for (int p : {5, 20, 51, 60, 99}) {
    const int wb = (p + 7) / 8, j = 30;
    Result r(j, wb, p);
    auto gray = Gray(j, p, 0);
    funcRaiseBlackLevelBW(r.view(), gray.data(), static_cast<std::size_t>(p), 100);
    for (int i = 0; i < j; ++i)
      for (int b = 0; b < wb * 8; ++b)
        ASSERT_EQ(r.get(i, b), i <= j - 3 && b >= 2 && b <= p - 3) << "width " << p << " at " << i << "," << b;
  }
}

TEST_F(BWPostprocessTest, DensityCountsTheMiddleOfThePage) {
  plat::testing::Sandbox sandbox;
  plat::testing::DebugCapture log;
  funcSetLogLevel(1);
  // The smallest result of the edge converter: rows 48 to 71.
  Result r(104, 20, 160);
  r.bits.assign(r.bits.size(), 0xFF);
  funcCountDensityBW(r.view());
  int black = 0, total = 0;
  EXPECT_EQ(funcGetEdgeDetectDensity(&black, &total), 100);
  EXPECT_EQ(total, 24 * (160 - 96));
  EXPECT_EQ(black, 24 * 8 * 8);
  bool logged = false;
  for (const std::string& l : log.lines()) logged |= l.find("Density On     1536, Total     1536, Percent 100") != std::string::npos;
  EXPECT_TRUE(logged);
  // Half the counted bytes black.
  for (int i = 0; i < 104; ++i)
    for (int k = 6; k < 14; k += 2) r.bits[static_cast<std::size_t>(i) * 20 + k] = 0;
  funcCountDensityBW(r.view());
  EXPECT_EQ(funcGetEdgeDetectDensity(nullptr, nullptr), 50);

  // 12 bytes a row count nothing; fewer give a negative total and 0.
  log.clear();
  for (int wb : {12, 10}) {
    Result narrow(104, wb, wb * 8);
    narrow.bits.assign(narrow.bits.size(), 0xFF);
    funcCountDensityBW(narrow.view());
    EXPECT_EQ(funcGetEdgeDetectDensity(&black, &total), 0);
    EXPECT_EQ(total, 24 * (wb * 8 - 96));
    EXPECT_EQ(black, 0);
  }
  for (const std::string& l : log.lines()) EXPECT_EQ(l.find("Density On"), std::string::npos) << l;
}

}  // namespace
