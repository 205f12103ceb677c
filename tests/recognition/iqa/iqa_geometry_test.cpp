// The geometry tests on canvases of a black track around white paper,
// written by libtiff and loaded through the TIFF loader.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "core/param_store.h"
#include "recognition/iqa/iqa_bitmap.h"
#include "recognition/iqa/iqa_blob.h"
#include "recognition/iqa/iqa_geometry.h"
#include "recognition/iqa/iqa_status.h"
#include "tests/imaging/imaging_support.h"
#include "tests/recognition/iqa/iqa_support.h"

using namespace iqa_test;

namespace {

using CropTest = IqaTest;

TEST_F(CropTest, LeftBorderWidths) {
  struct Case {
    int border, cropped;
  } cases[] = {{5, 0}, {8, 0}, {9, 8}, {30, 24}, {99, 96}, {100, 0}, {120, 0}};
  for (const Case& c : cases) {
    Page p = bwtest::blankPage(1000, 400);
    p.fillRect(0, 0, c.border, 400);
    p.set(500, 200);
    ASSERT_EQ(Load(p), IQALoaded);
    EXPECT_EQ(IQAAutoCrop(), c.cropped) << c.border;
    EXPECT_EQ(g_IQABitmap.width, 1000 - c.cropped);
    EXPECT_EQ(g_IQABitmap.bytesPerRow, (1000 - c.cropped) / 8);
    EXPECT_EQ(g_IQABitmap.height, 400);
    EXPECT_EQ(IQAGetPixel(200, 500 - c.cropped), 1) << "content moves with the crop";
  }
}

TEST_F(CropTest, AllFourSidesAndTheMovedRows) {
  // Left 30, right 20, top 25, bottom 40. The right and bottom runs start
  // 8 pixels in from the edge, and the sides go by whole bytes.
  Page p = Track(1200, 600, 30, 25, 1200 - 20, 600 - 40);
  p.fillRect(300, 100, 302, 102);
  ASSERT_EQ(Load(p), IQALoaded);
  const int left = 24, right = 8, top = 25, bottom = 33;
  EXPECT_EQ(IQAAutoCrop(), left + right + top + bottom);
  EXPECT_EQ(g_IQABitmap.width, 1200 - left - right);
  EXPECT_EQ(g_IQABitmap.height, 600 - top - bottom);
  const Page got = BitmapPage();
  long wrong = 0;
  for (int y = 0; y < got.height; ++y)
    for (int x = 0; x < got.width; ++x) wrong += got.get(x, y) != p.get(x + left, y + top);
  EXPECT_EQ(wrong, 0);
  // Behind the new last row the block is zero again.
  const std::uint8_t* end = g_IQABitmap.bits + static_cast<std::size_t>(g_IQABitmap.bytesPerRow) * got.height;
  long dirty = 0;
  for (std::size_t i = 0; i < kIQASlackBytes; ++i) dirty += end[i] != 0;
  EXPECT_EQ(dirty, 0);
}

TEST_F(CropTest, AStampAtTheEdgeCancelsThatSide) {
  Page p = Track(1000, 400, 30, 0, 1000, 400);
  // The third left probe row is y = 64 + 2 * ((400 - 128) / 8) = 132.
  p.fillRect(0, 130, 110, 135);
  ASSERT_EQ(Load(p), IQALoaded);
  EXPECT_EQ(IQAAutoCrop(), 0);
  EXPECT_EQ(g_IQABitmap.width, 1000);
}

TEST_F(CropTest, SmallBitmapsAndNoBitmap) {
  EXPECT_EQ(IQAAutoCrop(), 0);
  ASSERT_EQ(Load(Track(199, 400, 30, 30, 170, 370)), IQALoaded);  // 200 wide after rounding
  EXPECT_GT(IQAAutoCrop(), 0);
  ASSERT_EQ(Load(Track(192, 400, 30, 30, 170, 370)), IQALoaded);
  EXPECT_EQ(IQAAutoCrop(), 0);
  ASSERT_EQ(LoadRaw(Track(400, 199, 30, 30, 370, 170)), IQALoaded);
  EXPECT_EQ(IQAAutoCrop(), 0);
}

// Independent speck oracle: 8-connected components by flood fill.
struct Component {
  int x0, y0, x1, y1;
  long pixels;
};
std::vector<Component> Components(const Page& p) {
  std::vector<char> seen(static_cast<std::size_t>(p.width) * p.height, 0);
  std::vector<Component> out;
  std::vector<std::pair<int, int>> stack;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      if (!p.get(x, y) || seen[static_cast<std::size_t>(y) * p.width + x]) continue;
      Component c{x, y, x, y, 0};
      stack.push_back({x, y});
      seen[static_cast<std::size_t>(y) * p.width + x] = 1;
      while (!stack.empty()) {
        auto [cx, cy] = stack.back();
        stack.pop_back();
        ++c.pixels;
        c.x0 = std::min(c.x0, cx), c.x1 = std::max(c.x1, cx), c.y0 = std::min(c.y0, cy), c.y1 = std::max(c.y1, cy);
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = cx + dx, ny = cy + dy;
            if (nx < 0 || ny < 0 || nx >= p.width || ny >= p.height || !p.get(nx, ny)) continue;
            char& s = seen[static_cast<std::size_t>(ny) * p.width + nx];
            if (!s) s = 1, stack.push_back({nx, ny});
          }
      }
      out.push_back(c);
    }
  return out;
}

// Random 8-connected blobs (random walks) of up to 12 x 12 pixels, one in
// each 24-pixel cell, so that no two lie near each other.
Page Specks(int width, int height, unsigned seed) {
  Page p = bwtest::blankPage(width, height);
  std::mt19937 rng(seed);
  for (int cy = 0; cy + 24 <= height; cy += 24)
    for (int cx = 0; cx + 24 <= width; cx += 24) {
      const int size = 1 + static_cast<int>(rng() % 12), steps = 1 + static_cast<int>(rng() % 30);
      int x = 0, y = 0;
      for (int s = 0; s < steps; ++s) {
        p.set(cx + 6 + x, cy + 6 + y);
        x = std::clamp(x + static_cast<int>(rng() % 3) - 1, 0, size - 1);
        y = std::clamp(y + static_cast<int>(rng() % 3) - 1, 0, size - 1);
      }
    }
  return p;
}

using SpeckleTest = IqaTest;

TEST_F(SpeckleTest, ErasesExactlyTheComponentsThatFitTheLevel) {
  const Page p = Specks(960, 480, 21);
  const std::vector<Component> all = Components(p);
  for (int level = 1; level <= 10; ++level) {
    ASSERT_EQ(Load(p), IQALoaded);
    long expected = 0, kept = 0;
    Page left = p;
    for (const Component& c : all) {
      if (c.x1 - c.x0 < level && c.y1 - c.y0 < level) {
        expected += static_cast<long>(c.x1 - c.x0 + 1) * (c.y1 - c.y0 + 1);  // the box, white pixels included
        Clear(left, c.x0, c.y0, c.x1 + 1, c.y1 + 1);
      } else {
        ++kept;
      }
    }
    EXPECT_EQ(CleanDocument(level, level, 0), expected) << level;
    EXPECT_EQ(Differences(BitmapPage(), left), 0) << level;
    if (level == 1) {
      EXPECT_GT(kept, 0);
    }
  }
}

// The speck search pixel by pixel, as the erasing must come out: each
// black pixel not yet erased, left to right and top to bottom, starts a
// box around its run that grows while it fits the level.
int PixelWalk(int maxWidth, int maxHeight, int x0, int x1, int y0, int y1) {
  const IQAArea a{x0, x1, y0, y1};
  int count = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      if (!IQABlack(x, y)) continue;
      IQABox k{x, y, x, y};
      while (k.right + 1 < x1 && IQABlack(k.right + 1, y)) ++k.right;
      while (k.right - k.left < maxWidth && k.bottom - k.top < maxHeight && IQAGrowBox(k, a)) {
      }
      if (k.right - k.left < maxWidth && k.bottom - k.top < maxHeight) {
        for (int r = k.top; r <= k.bottom; ++r)
          for (int c = k.left; c <= k.right; ++c) IQAClearPixel(r, c);
        count += (k.right - k.left + 1) * (k.bottom - k.top + 1);
      }
      x = k.right;
    }
  return count;
}

// Pages where specks touch strokes and each other, and runs cross the
// ends of bytes and words: the erasing is the pixel walk's, to the pixel.
TEST_F(SpeckleTest, CrowdedPagesComeOutAsThePixelWalk) {
  std::mt19937 rng(5);
  for (int density : {2, 10, 35, 60}) {
    Page p = bwtest::blankPage(1003, 300);
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x)
        if (static_cast<int>(rng() % 100) < density) p.set(x, y);
    for (int i = 0; i < 40; ++i) {   // strokes of 1 to 4 pixels across
      const int x = static_cast<int>(rng() % 990), y = static_cast<int>(rng() % 290), t = 1 + static_cast<int>(rng() % 4);
      p.fillRect(x, y, x + t, y + 10);
    }
    for (int level : {1, 2, 3, 6, 10})
      for (int spare : {0, 1}) {
        SCOPED_TRACE(testing::Message() << density << "% level " << level << " margins " << spare);
        ASSERT_EQ(Load(p), IQALoaded);
        const IQABitmap& b = g_IQABitmap;
        const int side = spare ? 50 : 0, bottom = spare ? 25 : 0;
        const int expected = PixelWalk(level, level, side, b.width - side, side, b.height - bottom);
        const Page walked = BitmapPage();
        ASSERT_EQ(Load(p), IQALoaded);
        EXPECT_EQ(CleanDocument(level, level, spare), expected);
        EXPECT_EQ(Differences(BitmapPage(), walked), 0);
      }
  }
}

TEST_F(SpeckleTest, SmallShapes) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> pixels;
    int level, erased;
  } cases[] = {
      {"lone pixel", {{0, 0}}, 1, 1},
      {"2x2 at level 1", {{0, 0}, {1, 0}, {0, 1}, {1, 1}}, 1, 0},
      {"2x2 at level 2", {{0, 0}, {1, 0}, {0, 1}, {1, 1}}, 2, 4},
      {"3x1 at level 2", {{0, 0}, {1, 0}, {2, 0}}, 2, 0},
      {"3x1 at level 3", {{0, 0}, {1, 0}, {2, 0}}, 3, 3},
      {"diagonal pair", {{0, 0}, {1, 1}}, 2, 4},
      {"anti-diagonal pair", {{1, 0}, {0, 1}}, 2, 4},
      {"pair apart", {{0, 0}, {2, 0}}, 1, 2},
  };
  for (const Case& c : cases) {
    Page p = bwtest::blankPage(400, 200);
    for (auto [x, y] : c.pixels) p.set(200 + x, 100 + y);
    ASSERT_EQ(Load(p), IQALoaded);
    EXPECT_EQ(CleanDocument(c.level, c.level, 0), c.erased) << c.name;
  }
}

TEST_F(SpeckleTest, LevelsOutsideOneToTenDoNothing) {
  Page p = bwtest::blankPage(400, 200);
  p.set(100, 100);
  ASSERT_EQ(Load(p), IQALoaded);
  for (auto [w, h] : {std::pair{0, 1}, {1, 0}, {11, 1}, {1, 11}, {-3, -3}}) EXPECT_EQ(CleanDocument(w, h, 0), 0);
  EXPECT_EQ(IQAGetPixel(100, 100), 1);
}

TEST_F(SpeckleTest, MarginsAreSparedAtTheKnownResolutions) {
  // Single pixels near each edge; (x, y) and whether it stays at 200 and at 240 dpi.
  const int w = 800, h = 400;
  struct Spot {
    int x, y;
    bool keptAt200, keptAt240;
  } spots[] = {
      {20, 200, true, true},      {55, 200, false, true},     {100, 200, false, false},
      {w - 45, 200, true, true},  {w - 55, 200, false, true}, {400, 20, true, true},
      {400, 55, false, true},     {400, h - 20, true, true},  {400, h - 28, false, true},
      {400, h - 40, false, false},
  };
  for (int dpi : {200, 240, 100}) {
    Page p = bwtest::blankPage(w, h);
    for (const Spot& s : spots) p.set(s.x, s.y);
    TiffOptions o;
    o.xResolution = o.yResolution = static_cast<float>(dpi == 100 ? 200 : dpi);
    if (dpi == 100) o.xResolution = 100;  // an unknown horizontal resolution: the whole bitmap
    ASSERT_EQ(Load(p, o), IQALoaded);
    CleanDocument(1, 1, 1);
    for (const Spot& s : spots) {
      const bool kept = dpi == 200 ? s.keptAt200 : dpi == 240 ? s.keptAt240 : false;
      EXPECT_EQ(IQAGetPixel(s.y, s.x), kept ? 1 : 0) << dpi << " dpi at " << s.x << "," << s.y;
    }
  }
}

using SkewTest = IqaTest;

TEST_F(SkewTest, BottomBands) {
  struct Case {
    const char* name;
    int width, leftRows, middleRows, rightRows, skew, slopeIndex;
  } cases[] = {
      {"10-row band", 1704, 10, 10, 10, 0, 0},
      {"level 20-row band", 1704, 20, 20, 20, 0, 0},
      {"70 rows at the left, 10 elsewhere", 1704, 70, 10, 10, 70, 60 * 256 / 1576},
      {"outer edges 30 rows apart", 1128, 40, 25, 10, 30, 7},
      {"70 at the right", 1704, 10, 10, 70, 70, 60 * 256 / 1576},
  };
  for (const Case& c : cases) {
    const int h = 600;
    Page p = bwtest::blankPage(c.width, h);
    // Three regions along the bottom, each as deep as its probe's band.
    p.fillRect(0, h - c.leftRows, c.width / 3, h);
    p.fillRect(c.width / 3, h - c.middleRows, 2 * c.width / 3, h);
    p.fillRect(2 * c.width / 3, h - c.rightRows, c.width, h);
    ASSERT_EQ(Load(p), IQALoaded);
    int index = -1;
    EXPECT_EQ(VerifySkew(&index), c.skew) << c.name;
    EXPECT_EQ(index, c.slopeIndex) << c.name;
  }
  EXPECT_EQ(IQASkewAngleTable[7], 16);
}

TEST_F(SkewTest, TurnedDocumentsGiveTheirAngle) {
  for (double degrees : {0.5, 1.0, 2.0, 3.0, 4.0, 5.0, -2.0}) {
    const Page p = SkewedDocument(1704, 1000, 1700, 600, degrees);
    ASSERT_EQ(Load(p), IQALoaded);
    int index = -1;
    EXPECT_GT(VerifySkew(&index), 16) << degrees;
    const double expected = 256 * std::tan(std::abs(degrees) * M_PI / 180);
    EXPECT_NEAR(index, expected, 1.2) << degrees;
    EXPECT_NEAR(IQASkewAngleTable[index], 10 * std::abs(degrees), 3.0) << degrees;
  }
}

TEST_F(SkewTest, AngleTableIsTheCeilingOfTenthsOfADegree) {
  for (int i = 0; i < 256; ++i) {
    const double tenths = 10 * std::atan(i / 256.0) * 180 / M_PI;
    ASSERT_EQ(IQASkewAngleTable[i], static_cast<int>(std::ceil(tenths - 1e-9))) << i;
  }
  EXPECT_EQ(IQASkewAngleTable[255], 449);
}

TEST_F(SkewTest, NarrowBitmapsAndANullSlope) {
  ASSERT_EQ(LoadRaw(bwtest::blackPage(16, 400)), IQALoaded);
  int index = 5;
  EXPECT_EQ(VerifySkew(&index), 0);
  EXPECT_EQ(index, 0);
  ASSERT_EQ(LoadRaw(SkewedDocument(1704, 1000, 1700, 600, 3)), IQALoaded);
  EXPECT_GT(VerifySkew(nullptr), 16);
}

// A 200-dpi cheque with `lines` printed lines of two inches across the
// probe columns, each drifting `drift` rows over its length, or dashed
// with gaps of `gap` columns.
Page ChequeWithLines(int lines, int drift, int gap = 0) {
  Page p = bwtest::blankPage(1704, 800);
  for (int i = 0; i < lines; ++i) {
    const int y = 250 + 60 * i;
    if (gap != 0) {
      for (int x = 300; x < 700; x += 10 + gap) Line(p, x, y, x + 9, y, 2);
    } else {
      Line(p, 300, y, 700, y + drift, drift == 0 ? 2 : 1);
    }
  }
  return p;
}

using ShortLineTest = IqaTest;

TEST_F(ShortLineTest, ThreeLevelLinesDismissTheSkew) {
  struct Case {
    int lines, drift, gap, result;
  } cases[] = {
      {3, 0, 0, 0},
      {2, 0, 0, 40},
      {3, 8, 0, 0},    // 4 rows per inch still counts as level
      {3, 10, 0, 40},  // 5 rows per inch does not
      {3, 0, 3, 0},    // gaps of 3 columns are bridged
      {3, 0, 4, 40},   // of 4 they are not: the dashes are too short
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Load(ChequeWithLines(c.lines, c.drift, c.gap)), IQALoaded);
    g_IQALineTable.count = 0;
    EXPECT_EQ(IQAFindShortLines(40), c.result) << c.lines << " lines, drift " << c.drift << ", gap " << c.gap;
  }
}

TEST_F(ShortLineTest, TheTableHoldsTheLinesAndIsNotSearchedAgain) {
  ASSERT_EQ(Load(ChequeWithLines(3, 0)), IQALoaded);
  EXPECT_EQ(IQAFindShortLines(40), 0);
  ASSERT_GE(g_IQALineTable.count, 3);
  int found = 0;
  for (int i = 0; i < g_IQALineTable.count; ++i) {
    const IQALine& l = g_IQALineTable.lines[i];
    EXPECT_LE(l.xStart, l.xEnd);
    for (int k = 0; k < 3; ++k)
      if (std::abs(l.xStart - 300) <= 1 && std::abs(l.xEnd - 700) <= 1 && std::abs(l.yStart - (250 + 60 * k)) <= 2)
        ++found;
  }
  EXPECT_EQ(found, 3);
  // With lines in the table it answers the skew at once.
  const int count = g_IQALineTable.count;
  EXPECT_EQ(IQAFindShortLines(33), 33);
  EXPECT_EQ(g_IQALineTable.count, count);
}

TEST_F(ShortLineTest, WithoutSkewOnlyNearLevelLinesAreKept) {
  // Lines drifting 20 rows: kept with a skew, left out without one.
  ASSERT_EQ(Load(ChequeWithLines(3, 20)), IQALoaded);
  EXPECT_EQ(IQAFindShortLines(0), 0);
  EXPECT_EQ(g_IQALineTable.count, 0);
  g_IQALineTable.count = 0;
  EXPECT_EQ(IQAFindShortLines(40), 40);
  EXPECT_GE(g_IQALineTable.count, 3);
}

TEST_F(ShortLineTest, AHorizontalResolutionOfZeroOrOneStillEnds) {
  for (float x : {0.0f, 1.0f}) {
    TiffOptions o;
    o.xResolution = x;
    ASSERT_EQ(Load(ChequeWithLines(3, 0), o), IQALoaded);
    g_IQALineTable.count = 0;
    EXPECT_EQ(IQAFindShortLines(40), 0) << x;  // searched at the vertical 200 dpi
  }
  // Whatever set it, a step of 0 is never taken.
  g_IQABitmap.xResolution = 1;
  g_IQALineTable.count = 0;
  EXPECT_EQ(IQAFindShortLines(40), 40);
}

using CornerTest = IqaTest;

TEST_F(CornerTest, FoldedAndTornCorners) {
  const int w = 1000, h = 500;
  Page p = bwtest::blankPage(w, h);
  // Top left: the triangle x + y < 40, the walk stops at (20, 20).
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40 - y; ++x) p.set(x, y);
  // Top right folded away: (w - 1 - x) + y < 60, black while 2i + 7 < 60.
  for (int y = 0; y < 60; ++y)
    for (int x = w - 60 + y; x < w; ++x) p.set(x, y);
  // Bottom right torn: a ragged bite reaching about 70 pixels along the diagonal.
  std::mt19937 rng(4);
  for (int y = h - 110; y < h; ++y)
    for (int x = w - 110; x < w; ++x) {
      const int in = (w - 1 - x) + (h - 1 - y);
      if (in < 140 + static_cast<int>(rng() % 7) - 3) p.set(x, y);
    }
  // Bottom left: white.
  ASSERT_EQ(Load(p), IQALoaded);
  int tl = -1, tr = -1, bl = -1, br = -1;
  const int largest = VerifyCorners(&tl, &tr, &bl, &br);
  EXPECT_EQ(tl, 20);
  EXPECT_EQ(tr, 27);
  EXPECT_EQ(bl, 0);
  EXPECT_NEAR(br, 63, 3);  // (w - i - 8) + ... : 2i + 14 < 140 give or take the tear
  EXPECT_EQ(largest, br);
}

TEST_F(CornerTest, CleanAndAllBlack) {
  ASSERT_EQ(Load(bwtest::blankPage(400, 200)), IQALoaded);
  int v[4] = {-1, -1, -1, -1};
  EXPECT_EQ(VerifyCorners(&v[0], &v[1], &v[2], &v[3]), 0);
  for (int x : v) EXPECT_EQ(x, 0);
  // All black: each walk runs to its bound.
  ASSERT_EQ(Load(bwtest::blackPage(400, 200)), IQALoaded);
  EXPECT_EQ(VerifyCorners(&v[0], &v[1], &v[2], &v[3]), 200);
  EXPECT_EQ(v[0], 200);
  EXPECT_EQ(v[1], 200);
  EXPECT_EQ(v[2], 192);
  EXPECT_EQ(v[3], 192);
}

using SolidLineTest = IqaTest;

TEST_F(SolidLineTest, RowsFromSixtyFourToSixtyFourAboveTheFoot) {
  struct Case {
    int row, x0, x1, found;
  } cases[] = {
      {63, 0, 1000, 0}, {64, 0, 1000, 64}, {300, 16, 984, 300},  {300, 17, 984, 0},
      {300, 16, 983, 0}, {400 - 65, 0, 1000, 400 - 65},          {400 - 64, 0, 1000, 0},
  };
  for (const Case& c : cases) {
    Page p = bwtest::blankPage(1000, 400);
    p.fillRect(c.x0, c.row, c.x1, c.row + 1);
    ASSERT_EQ(Load(p), IQALoaded);
    EXPECT_EQ(IQAFindSolidLine(), c.found) << c.row << " " << c.x0 << ".." << c.x1;
  }
  // A bitmap of 32 pixels has no inner byte to test.
  ASSERT_EQ(LoadRaw(bwtest::blackPage(32, 400)), IQALoaded);
  EXPECT_EQ(IQAFindSolidLine(), 0);
}

using TopEdgeTest = IqaTest;

TEST_F(TopEdgeTest, ASecondDocumentOnTop) {
  const int w = 1704, h = 700;
  // Probe columns x_k = k * (w - 128) / 15 + 64.
  auto probe = [&](int k) { return k * (w - 128) / 15 + 64; };
  struct Case {
    const char* name;
    int lowered, result;
  } cases[] = {{"even", 0, 0}, {"one probe lower", 1, 0}, {"two probes lower", 2, 2}};
  for (const Case& c : cases) {
    Page p = Track(w, h, 0, 30, w, h);
    for (int k = 0; k < c.lowered; ++k) p.fillRect(probe(5 + k) - 3, 30, probe(5 + k) + 3, 50);
    ASSERT_EQ(Load(p), IQALoaded);
    EXPECT_EQ(IQADoubleTopEdge(0), c.result) << c.name;
  }
  // A second document lies offset on the first: its top edge 40 rows lower
  // over the right third.
  Page p = Track(w, h, 0, 30, w, h);
  p.fillRect(2 * w / 3, 30, w, 70);
  ASSERT_EQ(Load(p), IQALoaded);
  // The debug line follows the setting handed in, not the store's.
  funcSetParam(117, 2);
  EXPECT_EQ(IQADoubleTopEdge(0), 2);
  EXPECT_FALSE(sb.exists("C:\\TEMP\\quorapi.log") &&
               sb.readFile("C:\\TEMP\\quorapi.log").find("IQADoubleTopEdge 30") != std::string::npos);
  funcSetParam(117, 0);
  EXPECT_EQ(IQADoubleTopEdge(2), 2);
  EXPECT_NE(sb.readFile("C:\\TEMP\\quorapi.log").find("IQADoubleTopEdge 30,30,30"), std::string::npos);
  ASSERT_EQ(LoadRaw(bwtest::blankPage(120, 400)), IQALoaded);
  EXPECT_EQ(IQADoubleTopEdge(0), 1);
  ASSERT_EQ(LoadRaw(bwtest::blankPage(400, 160)), IQALoaded);
  EXPECT_EQ(IQADoubleTopEdge(0), 0);
}

// The file road under the entry point hands the "OCR MICR Verify Log" its
// caller read to the test; the store's is not the one that counts.
TEST_F(TopEdgeTest, TheFileRoadFollowsTheVerifyLogItIsGiven) {
  const int w = 1704, h = 700;
  Page p = Track(w, h, 0, 30, w, h);
  p.fillRect(2 * w / 3, 30, w, 70);
  WriteTiff(sb.hostPath("ragged.tif"), p, {});
  for (int bits : {0, 2}) {
    SCOPED_TRACE(bits);
    funcSetParam(117, 2 - bits);
    IQAResults r{};
    funcIQAStatusFile("ragged.tif", 1, 0, nullptr, kIQATestTopEdge, 0, 0, 0, nullptr, nullptr, nullptr, 0, 0, 0, 0, &r,
                      IQAEntrySettings{bits, kGrayThreshold});
    EXPECT_EQ(r.slot[kIQASlotTopEdge], 2);
    const bool logged = sb.exists("C:\\TEMP\\quorapi.log") &&
                        sb.readFile("C:\\TEMP\\quorapi.log").find("IQADoubleTopEdge 30") != std::string::npos;
    EXPECT_EQ(logged, bits == 2);
  }
  funcSetParam(117, 0);
}

using DarkAreaTest = IqaTest;

TEST_F(DarkAreaTest, AreasJustAboveAndBelowTheLimits) {
  // At 200 dpi the driver counts areas of half an inch (X / 2, Y / 2, W, H)
  // and bands of three inches by a quarter (3 X, Y / 4, W, H). A box of n
  // pixels measures n - 1. A box grows square until it is more than half
  // the minimum across, so a band must be over 300 rows high to be found.
  const int w = 1704, h = 800;
  struct Case {
    const char* name;
    int width, height, areas, bands;
  } cases[] = {
      {"square of 101", 101, 101, 1, 0},  {"square of 100", 100, 100, 0, 0},
      {"101 x 100", 101, 100, 0, 0},      {"100 x 101", 100, 101, 0, 0},
      {"601 x 350", 601, 350, 1, 1},      {"600 x 350", 600, 350, 1, 0},
      {"601 x 300", 601, 300, 1, 0},      {"thin band 1200 x 60", 1200, 60, 0, 0},
  };
  for (const Case& c : cases) {
    Page p = bwtest::blankPage(w, h);
    p.fillRect(300, 200, 300 + c.width, 200 + c.height);
    ASSERT_EQ(Load(p), IQALoaded);
    EXPECT_EQ(IQACountDarkAreas(100, 100, w, h), c.areas) << c.name;
    EXPECT_EQ(IQACountDarkAreas(600, 50, w, h), c.bands) << c.name;
    // Bounded by an inch, as the driver's own description has it, no band
    // could ever be counted.
    EXPECT_EQ(IQACountDarkAreas(600, 50, w, 200), 0) << c.name;
  }
  // The maxima bound the box: an area as large as the limit is not counted.
  Page p = bwtest::blankPage(w, h);
  p.fillRect(300, 200, 420, 320);
  ASSERT_EQ(Load(p), IQALoaded);
  EXPECT_EQ(IQACountDarkAreas(100, 100, 120, h), 1);
  EXPECT_EQ(IQACountDarkAreas(100, 100, 119, h), 0);
}

TEST_F(DarkAreaTest, HalfDarkAreasAndSeveralOfThem) {
  const int w = 1704, h = 800;
  struct Case {
    const char* name;
    bool mottled, beside, below, dots;
    int count;
  } cases[] = {
      {"a mottled patch, three quarters black", true, false, false, false, 1},
      {"sparse dots are not dark", false, false, false, true, 0},
      // A counted area sends the scan to the row below it: one beside it in
      // the same rows is passed over, one below is counted.
      {"mottled with a block beside it", true, true, false, false, 1},
      {"mottled with blocks beside and below", true, true, true, true, 2},
  };
  for (const Case& c : cases) {
    Page p = bwtest::blankPage(w, h);
    std::mt19937 rng(9);
    if (c.mottled)
      for (int y = 150; y < 330; ++y)
        for (int x = 200; x < 400; ++x)
          if (rng() % 4) p.set(x, y);
    if (c.beside) p.fillRect(900, 150, 1050, 300);
    if (c.below) p.fillRect(900, 450, 1050, 600);
    if (c.dots)
      for (int y = 450; y < 650; y += 3)
        for (int x = 200; x < 400; x += 3) p.set(x, y);
    ASSERT_EQ(Load(p), IQALoaded);
    EXPECT_EQ(IQACountDarkAreas(100, 100, w, h), c.count) << c.name;
  }
}

TEST_F(DarkAreaTest, MinimumsOfOneAreTakenAsFour) {
  const int w = 800, h = 400;
  Page p = bwtest::blankPage(w, h);
  p.fillRect(200, 150, 206, 156);
  p.fillRect(400, 150, 402, 152);
  ASSERT_EQ(Load(p), IQALoaded);
  // A step of half of 1 would stand still.
  EXPECT_EQ(IQACountDarkAreas(1, 1, w, h), IQACountDarkAreas(4, 4, w, h));
  EXPECT_EQ(IQACountDarkAreas(0, 1, w, h), 1);
  EXPECT_EQ(IQACountDarkAreas(1, -7, w, h), 1);
}

using BlackPercentTest = IqaTest;

TEST_F(BlackPercentTest, AgainstImageMagicksMean) {
  for (double density : {0.0, 0.013, 0.27, 0.5, 0.915}) {
    Page p = bwtest::noisePage(1704, 800, density, 17);
    p.fillRect(0, 0, 200, 800);
    if (density == 0.0) p = bwtest::blankPage(1704, 800);
    ASSERT_EQ(Load(p), IQALoaded);
    int status = 0;
    const std::string mean = imaging_test::RunTool(
        "convert '" + sb.hostPath("canvas.tif") + "' -precision 15 -format '%[fx:mean]' info:", &status);
    ASSERT_EQ(status, 0);
    const double black = 1.0 - std::stod(mean);
    EXPECT_EQ(IQABlackPercent(), static_cast<int>(std::floor(black * 100 + 1e-6))) << density << " mean " << mean;
  }
  // Over the rounded width: 1001 black columns of 1008.
  ASSERT_EQ(Load(bwtest::blackPage(1001, 200)), IQALoaded);
  EXPECT_EQ(IQABlackPercent(), 99);
  g_IQABitmap.height = 0;
  EXPECT_EQ(IQABlackPercent(), -1);
}

}  // namespace
