// The red-ink filter: against its rules followed literally (measuring every
// mark from each of its pixels) on random pages of marks, the shapes the
// rules are made for, the search windows, and a page of medium gray.
#include "imaging/red_filter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "core/apilog.h"
#include "core/param_ids.h"
#include "core/param_store.h"
#include "platform/testing/sandbox.h"
#include "tests/imaging/imaging_support.h"

using namespace imaging_test;

namespace {

bool Medium(int v) { return v >= 64 && v <= 128; }

// The rules as they read, on a copy; answers the pixels painted and puts
// the copy back when at most an eighth of the area was painted.
long RuleFilter(std::vector<std::uint8_t>& image, int setting) {
  RawImage* img = AsRaw(image);
  const int w = img->width, h = img->height;
  if (!(setting & 3) || img->bitsPerPixel != 8 || (w < 100 && h > 100)) return -1;
  std::vector<std::uint8_t> copy = image;
  auto px = [&](int m, int c) -> std::uint8_t& { return copy[8 + static_cast<std::size_t>(m) * w + c]; };
  int x0 = 0, x1 = w, y0 = 0, y1 = h;
  if (setting & 1) x0 = w / 2, x1 = w - 40, y0 = h / 2, y1 = h - 32;
  // One row: steps 5.1 and 5.2; false when the mark ends.
  auto step = [&](int m, int& left, int& right) {
    right = std::min(right + 1, x1 - 1);
    if (left > 0) left -= 1;
    if (Medium(px(m, left))) {
      int last = -1;
      for (int c = left; c >= 1 && Medium(px(m, c)); --c) last = c;
      if (last < 0) return false;
      left = last;
      return true;
    }
    for (int c = left; c <= std::min(right + 1, w - 1); ++c)
      if (Medium(px(m, c))) {
        left = c;
        return true;
      }
    return false;
  };
  auto run = [&](int m, int left) {
    int n = 0;
    for (int c = left; c < x1 && Medium(px(m, c)); ++c) ++n;
    return n;
  };
  long total = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      if (!Medium(px(y, x))) continue;
      int left = x, right = x, area = 0, width = 0, rows = 0, n = 1;
      for (int m = y; m < y1 && n > 0 && width < 300 && area <= 512 && (width < 20 || rows < 20 || 3 * area < width * rows);
           ++m) {
        if (!step(m, left, right)) break;
        n = run(m, left);
        right = left + n - 1;
        rows = m - y + 1;
        area += n;
        if (n > 0) width = std::max(width, right - left + 1);
      }
      bool ok = area >= 32 && area < 512 && width < 300;
      const bool solid = 3 * area >= width * rows;
      if (solid && ((y + rows >= h - 75 && width > 8) || (width >= 20 && rows >= 20))) ok = false;
      if (!ok) continue;
      left = right = x;
      n = 1;
      for (int m = y; m < y1 && n > 0; ++m) {
        if (!step(m, left, right)) break;
        n = 0;
        for (int c = left; c < x1 && Medium(px(m, c)); ++c, ++n) px(m, c) = 0;
        right = left + n - 1;
        total += n;
      }
    }
  if (static_cast<long>(x1 - x0) * (y1 - y0) / 8 >= total) image = copy;
  return total;
}

// A page of random marks in medium gray (some values just outside it).
std::vector<std::uint8_t> Marks(int w, int h, std::uint32_t seed, int count) {
  std::mt19937 rng(seed);
  std::vector<std::uint8_t> b(8 + static_cast<std::size_t>(w) * h);
  *AsRaw(b) = RawImage{static_cast<std::int16_t>(w), static_cast<std::int16_t>(h), 8, 200};
  auto at = [&](int x, int y) -> std::uint8_t& { return b[8 + static_cast<std::size_t>(y) * w + x]; };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) at(x, y) = static_cast<std::uint8_t>(170 + rng() % 86);
  for (int k = 0; k < count; ++k) {
    const int kind = static_cast<int>(rng() % 5);
    int mw = 0, mh = 0;
    switch (kind) {
      case 0: mw = 2 + rng() % 5, mh = 2 + rng() % 5; break;       // dots
      case 1: mw = 2 + rng() % 3, mh = 10 + rng() % 60; break;     // vertical strokes
      case 2: mw = 10 + rng() % 60, mh = 2 + rng() % 3; break;     // horizontal strokes
      case 3: mw = 15 + rng() % 30, mh = 15 + rng() % 30; break;   // squares
      default: mw = 40 + rng() % 300, mh = 5 + rng() % 40; break;  // blocks
    }
    const int x0 = static_cast<int>(rng() % w), y0 = static_cast<int>(rng() % h);
    const int slant = static_cast<int>(rng() % 3) - 1;
    for (int y = y0; y < std::min(h, y0 + mh); ++y)
      for (int x = x0 + slant * (y - y0) / 2; x < x0 + slant * (y - y0) / 2 + mw; ++x)
        if (x >= 0 && x < w) at(x, y) = static_cast<std::uint8_t>(rng() % 23 == 0 ? 60 + rng() % 80 : 64 + rng() % 65);
  }
  return b;
}

class RedFilter : public ::testing::Test {
 protected:
  void SetUp() override {
    funcResetParamStore();
    funcSetLogLevel(1);
  }
  void TearDown() override { funcResetParamStore(); }
  // Filters with the setting; answers the count the log line reports.
  long Filter(std::vector<std::uint8_t>& image, int setting) {
    log_.clear();
    EXPECT_EQ(funcThresholdRedFilter(AsRaw(image), setting), 0);
    long count = -1, eighth = -1;
    ScanLastLine(log_.lines(), "iSetCountTotal", "iSetCountTotal = %ld, 12%% Dark => %ld", &count, &eighth);
    lastEighth_ = eighth;
    return count;
  }
  long lastEighth_ = -1;
  plat::testing::Sandbox sb_;
  plat::testing::DebugCapture log_;
};

TEST_F(RedFilter, FollowsItsRules) {
  long painted = 0;
  for (int setting : {1, 2, 3})
    for (std::uint32_t seed = 1; seed <= 12; ++seed) {
      const int w = 180 + static_cast<int>(seed * 37 % 200), h = 120 + static_cast<int>(seed * 13 % 120);
      auto image = Marks(w, h, seed, static_cast<int>(10 + seed * 7));
      auto want = image;
      const long count = RuleFilter(want, setting);
      SCOPED_TRACE("setting " + std::to_string(setting) + " seed " + std::to_string(seed));
      EXPECT_EQ(Filter(image, setting), count);
      EXPECT_EQ(image, want);
      painted += count;
    }
  EXPECT_GT(painted, 1000);
}

// A white page with one medium-gray shape at (x, y).
std::vector<std::uint8_t> Shape(int w, int h, int x, int y, int sw, int sh, std::uint8_t v = 100) {
  return MakeRaw(w, h, 8, 200, [=](int px, int py) {
    return px >= x && px < x + sw && py >= y && py < y + sh ? v : 240u;
  });
}

long Painted(const std::vector<std::uint8_t>& image, int x, int y, int sw, int sh) {
  long n = 0;
  for (int py = y; py < y + sh; ++py)
    for (int px = x; px < x + sw; ++px) n += RawPixel(reinterpret_cast<const RawImage*>(image.data()), px, py) == 0;
  return n;
}

TEST_F(RedFilter, ShapesOfMarks) {
  // A dot is left alone, a stroke painted.
  auto dot = Shape(300, 300, 50, 50, 5, 5);
  EXPECT_EQ(Filter(dot, 2), 0);
  EXPECT_EQ(Painted(dot, 50, 50, 5, 5), 0);
  auto stroke = Shape(300, 300, 50, 50, 3, 40);
  EXPECT_EQ(Filter(stroke, 2), 120);
  EXPECT_EQ(Painted(stroke, 50, 50, 3, 40), 120);
  // A solid square of 25 keeps its top 6 rows: measured from them it is a
  // solid mark of 20 rows; from the seventh on it is 19 rows (475 pixels).
  auto square = Shape(300, 300, 50, 50, 25, 25);
  EXPECT_EQ(Filter(square, 2), 475);
  EXPECT_EQ(Painted(square, 50, 50, 25, 6), 0);
  EXPECT_EQ(Painted(square, 50, 56, 25, 19), 475);
  // Solid and wider than 8 within 75 rows of the bottom: left alone.
  auto low = Shape(300, 300, 50, 240, 12, 12);
  EXPECT_EQ(Filter(low, 2), 0);
  // Nothing medium: 0, and the page as it was.
  auto blank = Shape(300, 300, 0, 0, 0, 0);
  auto before = blank;
  EXPECT_EQ(Filter(blank, 2), 0);
  EXPECT_EQ(blank, before);
  // More than an eighth of the area painted: the page stays as it was, the
  // count is still reported.
  auto many = MakeRaw(120, 120, 8, 200, [](int x, int) { return x % 6 < 3 ? 100u : 240u; });
  before = many;
  EXPECT_GT(Filter(many, 2), 120 * 120 / 8);
  EXPECT_EQ(many, before);
}

TEST_F(RedFilter, WhichImagesAreFiltered) {
  // Narrower than 100 and taller than 100 rows: never. 90 x 100: yes.
  auto tall = Shape(90, 200, 20, 20, 3, 40);
  EXPECT_EQ(Filter(tall, 2), -1);
  EXPECT_EQ(Painted(tall, 20, 20, 3, 40), 0);
  auto small = Shape(90, 100, 20, 10, 3, 20);
  EXPECT_EQ(Filter(small, 2), 60);
  // Not 8-bit, or no area chosen: nothing, no log line.
  auto four = MakeRaw(300, 300, 4, 200, [](int, int) { return 6u; });
  EXPECT_EQ(Filter(four, 2), -1);
  auto stroke = Shape(300, 300, 50, 50, 3, 40);
  EXPECT_EQ(Filter(stroke, 0), -1);
  EXPECT_EQ(Filter(stroke, 4), -1);
  EXPECT_EQ(Painted(stroke, 50, 50, 3, 40), 0);
  EXPECT_EQ(funcThresholdRedFilter(nullptr, 2), 0);
}

// Bit 0x1 on 1000 x 400 searches columns 500 to 959 and rows 200 to 367.
TEST_F(RedFilter, LowerRightWindow) {
  auto image = MakeRaw(1000, 400, 8, 200, [](int x, int y) {
    const bool inside = x >= 700 && x < 703 && y >= 250 && y < 290;       // painted
    const bool across = x >= 958 && x < 961 && y >= 300 && y < 380;       // painted up to column 959, row 367
    const bool left = x >= 400 && x < 403 && y >= 250 && y < 290;         // outside
    return inside || across || left ? 100u : 240u;
  });
  EXPECT_EQ(Filter(image, 1), 120 + 2 * 68);
  EXPECT_EQ(lastEighth_, 460L * 168 / 8);
  EXPECT_EQ(Painted(image, 700, 250, 3, 40), 120);
  EXPECT_EQ(Painted(image, 958, 300, 2, 68), 136);
  EXPECT_EQ(Painted(image, 960, 300, 1, 80), 0);
  EXPECT_EQ(Painted(image, 958, 368, 3, 12), 0);
  EXPECT_EQ(Painted(image, 400, 250, 3, 40), 0);
}

// A mark along the right edge down to the last row: the search for its
// run reaches past the last column there, and must stay inside the row (the
// buffer ends right behind the last row).
TEST_F(RedFilter, MarksAtTheImageEdges) {
  auto image = Shape(300, 200, 297, 150, 3, 50);
  auto want = image;
  RuleFilter(want, 2);
  EXPECT_EQ(Filter(image, 2), 150);
  EXPECT_EQ(image, want);
  // Column 0 is never counted leftwards.
  auto edge = Shape(300, 200, 0, 20, 3, 40);
  want = edge;
  const long count = RuleFilter(want, 2);
  EXPECT_EQ(Filter(edge, 2), count);
  EXPECT_EQ(edge, want);
}

// Medium gray over most of the largest page: measured row by row, the block
// is too wide to be a mark; and a page of short runs over a wide one, where
// every mark of the short runs reaches down into the wide one.
TEST_F(RedFilter, PagesOfMediumGray) {
  auto block = Shape(2048, 940, 200, 100, 1500, 600);
  auto before = block;
  EXPECT_EQ(Filter(block, 2), 0);
  EXPECT_EQ(block, before);
  auto combs = MakeRaw(2048, 940, 8, 200, [](int x, int y) {
    if (y >= 400 && y < 700 && x >= 24 && x < 2024) return 100u;
    return y >= 100 && y < 400 && x % 3 == 0 ? 100u : 240u;
  });
  auto small = MakeRaw(300, 200, 8, 200, [](int x, int y) {
    if (y >= 120 && y < 180 && x >= 4 && x < 296) return 100u;
    return y >= 40 && y < 120 && x % 3 == 0 ? 100u : 240u;
  });
  auto want = small;
  const long count = RuleFilter(want, 2);
  EXPECT_EQ(Filter(small, 2), count);
  EXPECT_EQ(small, want);
  Filter(combs, 2);
  EXPECT_GT(lastEighth_, 0);
}

}  // namespace
