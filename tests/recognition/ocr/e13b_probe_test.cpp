// The probe-line classifier's dash test and the gap search on drawn
// fixtures: the windows' ink counts, the blanks' spacing, where the passes
// stop, and the list's limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "recognition/ocr/e13b_gaps.h"
#include "recognition/ocr/e13b_image.h"
#include "recognition/ocr/e13b_image_internal.h"
#include "recognition/ocr/e13b_probe.h"
#include "tests/recognition/ocr/e13b_support.h"

using namespace e13b_test;

namespace {

using E13BProbe = E13BFixture;
using E13BGaps = E13BFixture;

TEST_F(E13BProbe, InkBandAcrossTheCellIsADash) {
  // A bar that nothing else matches is a dash when its ink rows are 9 to
  // 15 apart (10 to 16 rows) and it is 18 pixels wide (last - first of
  // the columns before the cell's right 16, within 18 +- 3).
  struct Case {
    int width, rows;
    bool dash;
  } cases[] = {
      {18, 12, true}, {18, 10, true}, {18, 14, true}, {18, 9, false}, {13, 12, false},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> raw = BlankRaw(400, 200, 200);
    FillRect(raw, 100, 150, 100 + c.width - 1, 150 + c.rows - 1);
    ASSERT_EQ(funcOCRLoadRawImage(AsRaw(raw)), kOCRLoaded);
    OCRCharBox cell{0, 100, 150 + c.rows / 2 - 12, 100 + c.width - 1, 150 + c.rows / 2 + 11, 0};
    EXPECT_EQ(funcOCRProbeClassify(&cell), 0);
    if (c.dash) {
      EXPECT_EQ(cell.ch, '=') << c.width << "x" << c.rows;
      EXPECT_EQ(cell.confidence, 2) << c.width << "x" << c.rows;
      // The origin moves to the dash's first column, 12 rows above its middle row.
      EXPECT_EQ(funcOCRBestOrigin().x, 100);
      EXPECT_EQ(funcOCRBestOrigin().y, 150 + (c.rows - 1) / 2 - 12);
    } else {
      EXPECT_LT(cell.confidence, 2) << c.width << "x" << c.rows;
    }
  }
}

TEST_F(E13BProbe, EmptyCellIsARejectOfNoConfidence) {
  std::vector<std::uint8_t> raw = BlankRaw(400, 200, 200);
  ASSERT_EQ(funcOCRLoadRawImage(AsRaw(raw)), kOCRLoaded);
  OCRCharBox cell{0, 100, 150, 118, 173, 3};
  funcOCRProbeClassify(&cell);
  EXPECT_EQ(cell.ch, '@');
  EXPECT_EQ(cell.confidence, 0);
  EXPECT_EQ(funcOCRBestOrigin().x, 114);  // the search's starting origin
  EXPECT_EQ(funcOCRBestOrigin().y, 156);
}

TEST_F(E13BProbe, ReadThatLeavesTheCellsInkUnreadIsAReject) {
  // Cuts from real code lines, each cell the box the box search grew on
  // the character. The template that won reads only part of the ink:
  struct Case {
    const char* cut;
    OCRCharBox cell;
    char guess;  // what the search alone makes of it, and at what score
    int score;
  } cases[] = {
      // a '0' broken down its right side: the '4' placed five rows down
      // matches its left side and bottom, its foot below the ink;
      {"zero_broken_right", {0, 1565, 669, 1585, 694, 0}, '4', 2},
      // a '3' with the bar of the transit symbol after it: the on-us
      // symbol placed eight rows below the top of the ink;
      {"three_before_transit", {0, 1240, 673, 1252, 695, 0}, '<', 2},
      // an '8' whose middle bar is broken matches the '0', but it has
      // no hole.
      {"eight_broken_middle", {0, 1147, 672, 1165, 696, 0}, '0', 3},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> raw = RealCutPage(c.cut);
    ASSERT_EQ(funcOCRLoadRawImage(AsRaw(raw)), kOCRLoaded);
    OCRCharBox cell = c.cell;
    funcOCRProbeClassify(&cell);
    EXPECT_EQ(cell.ch, '@') << c.cut << ": not " << c.guess;
    EXPECT_EQ(cell.confidence, c.score) << c.cut;
  }
}

// Paints rows of '#' (black) and '.' from column x0, row y0.
void Paint(std::vector<std::uint8_t>& raw, int x0, int y0, std::initializer_list<const char*> rows) {
  int y = y0;
  for (const char* row : rows) {
    for (int x = 0; row[x]; ++x)
      if (row[x] == '#') SetPixel(raw, x0 + x, y);
    ++y;
  }
}

TEST_F(E13BProbe, InkTheCharacterAccountsForStaysRead) {
  // What the reads above look at, on characters whose cell holds a little
  // more than the character (from synthetic cheques through the edge
  // conversion): a '0' with a spot of ink in its hole, and an on-us
  // symbol whose cell reaches up to a speck above it.
  std::vector<std::uint8_t> raw = BlankRaw(1000, 760, 200);
  const char* side = "....###.............##";
  const char* spot = "....###....####.....##";
  Paint(raw, 594, 675,
        {".....################", ".....#################", "....##################", side, side, side, side,
         side, side, spot, spot, spot, spot, side, side, side, side, side, side, side, side,
         "....##################", ".....################", "......########.######"});
  const char* bars = "....###..###";
  Paint(raw, 851, 529,
        {"...........##", "..........##", "...........#", "", "", "", "", "", "...............#######",
         "...............#######", "....###..###...#######", "....###..###...#######", "....###..###...#######",
         "....###..###...#######", "....###...##...#######", "....###..###...#######", "....###..###..########",
         "....###...##", "....###...##", bars, bars, bars, bars, bars, bars, bars});
  ASSERT_EQ(funcOCRLoadRawImage(AsRaw(raw)), kOCRLoaded);
  struct Case {
    OCRCharBox cell;
    char ch;
    int confidence;
  } cases[] = {{{0, 598, 675, 615, 698, 0}, '0', 2}, {{0, 855, 529, 872, 554, 0}, '<', 3}};
  for (const Case& c : cases) {
    OCRCharBox cell = c.cell;
    funcOCRProbeClassify(&cell);
    EXPECT_EQ(cell.ch, c.ch);
    EXPECT_EQ(cell.confidence, c.confidence) << c.ch;
  }
}

// A page with the box list holding the given boxes, all on rows 150..173.
void Page(std::vector<std::uint8_t>& raw, std::initializer_list<int> lefts) {
  ASSERT_EQ(funcOCRLoadRawImage(AsRaw(raw)), kOCRLoaded);
  OCRCharBoxList& list = funcOCRBoxList();
  list.count = 0;
  for (int left : lefts) {
    list.boxes[list.count++] = {'5', left, 150, left + 13, 173, 4};
  }
}

TEST_F(E13BGaps, WindowInkDecidesTheBlank) {
  // The window right of a box: columns right + 5 .. right + 28, rows
  // cy - 15 .. cy + 15.
  struct Case {
    int black;
    char ch;
    int confidence, answer;
  } cases[] = {
      {0, ' ', 3, 1}, {24, ' ', 3, 1}, {25, ' ', 2, 1}, {75, ' ', 2, 1}, {550, ' ', 0, 0}, {744, ' ', 0, 0},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> raw = BlankRaw(400, 200, 200);
    int n = 0;
    for (int y = 161 - 15; y <= 161 + 15 && n < c.black; ++y)
      for (int x = 118 + 5; x <= 118 + 28 && n < c.black; ++x, ++n) SetPixel(raw, x, y);
    ASSERT_EQ(funcOCRLoadRawImage(AsRaw(raw)), kOCRLoaded);
    OCRCharBox cell{'5', 100, 150, 118, 173, 4};
    EXPECT_EQ(funcOCRLookRight(&cell, 0), c.answer) << c.black;
    EXPECT_EQ(cell.ch, c.ch) << c.black;
    EXPECT_EQ(cell.confidence, c.confidence) << c.black;
    EXPECT_EQ(cell.left, 123);
    EXPECT_EQ(cell.right, 143);
    EXPECT_EQ(cell.top, 150);  // a blank keeps the rows
    EXPECT_EQ(cell.bottom, 173);
  }
}

TEST_F(E13BGaps, BlanksAndWhereThePassesStop) {
  std::vector<std::uint8_t> raw = BlankRaw(700, 200, 200);
  Page(raw, {100, 400});  // boxes 100..113 and 400..413
  std::vector<int> expected;
  // Left of the first box: from its middle 39 pixels back, then 29 apart,
  // until less than 20 pixels from the edge.
  for (int left : {67, 38, 9}) expected.push_back(left);
  // Left of the second: the same until within 25 pixels of the first box.
  for (int left = 367; left >= 135; left -= 29) expected.push_back(left);
  // Right of the first box: 5 pixels after it, then 25 apart, until within
  // 25 pixels of the next box.
  for (int left = 118; left <= 368; left += 25) expected.push_back(left);
  // Right of the last box: until within 30 pixels of the right edge.
  for (int left = 418; left <= 668; left += 25) expected.push_back(left);

  const int total = funcOCRSearchGaps(0);
  const OCRCharBoxList& list = funcOCRBoxList();
  ASSERT_EQ(list.count, total);
  ASSERT_EQ(total, 2 + static_cast<int>(expected.size()));
  for (int k = 2; k < total; ++k) {
    const OCRCharBox& b = list.boxes[k];
    EXPECT_EQ(b.left, expected[static_cast<std::size_t>(k - 2)]) << k;
    EXPECT_EQ(b.right - b.left, 20);
    EXPECT_EQ(b.ch, ' ');
    EXPECT_EQ(b.confidence, 3);
  }
}

TEST_F(E13BGaps, AppendsNoMoreThanTheListHolds) {
  // A long blank page: the left pass alone would find some 300 blanks.
  std::vector<std::uint8_t> raw = BlankRaw(9000, 200, 200);
  Page(raw, {8800});
  EXPECT_EQ(funcOCRSearchGaps(0), kOCRMaxBoxes);
  EXPECT_EQ(funcOCRBoxList().count, kOCRMaxBoxes);
  EXPECT_EQ(funcOCRBoxList().boxes[0].left, 8800);
  EXPECT_EQ(funcOCRBoxList().boxes[kOCRMaxBoxes - 1].ch, ' ');
}

TEST_F(E13BGaps, CharacterInAGapIsNoneOfTheBoxesBesideIt) {
  // A cut from a real code line: a '3' and a '0' that the box search found
  // and read, the dash between them printed as one block. Looking right
  // of the '3', the window's ink (the dash and the '3''s last column)
  // matches the on-us symbol with its bars on the '3' and its square on
  // the dash: a read of the box it looked from, not of the gap.
  std::vector<std::uint8_t> raw = RealCutPage("dash_after_three");
  ASSERT_EQ(funcOCRLoadRawImage(AsRaw(raw)), kOCRLoaded);
  OCRCharBoxList& list = funcOCRBoxList();
  list.count = 2;
  list.boxes[0] = {'3', 1445, 670, 1460, 695, 4};
  list.boxes[1] = {'0', 1490, 670, 1509, 695, 4};
  OCRCharBox cell = list.boxes[0];
  funcOCRLookRight(&cell, 0);
  EXPECT_FALSE(cell.ch == '<' && cell.confidence >= 2);
  funcOCRSearchGaps(0);
  for (int k = 2; k < list.count; ++k) {
    const OCRCharBox& b = list.boxes[k];
    EXPECT_FALSE(b.ch == '<' && b.confidence >= 2) << "at " << b.left;
  }
}

TEST_F(E13BGaps, CharacterInAGapIsReadAndPlaced) {
  // A printed line with one digit's box missing: the gap search finds it
  // beside its neighbours.
  synth::DocumentSpec doc = CleanCheque(21, "1234567", 200);
  std::vector<std::uint8_t> raw = RenderFront(doc);
  const std::vector<TruthBox> truth = TruthBoxes(doc);
  ASSERT_EQ(funcOCRLoadRawImage(AsRaw(raw)), kOCRLoaded);
  OCRCharBoxList& list = funcOCRBoxList();
  list.count = 0;
  for (const TruthBox& t : truth)
    if (t.ch != '4') list.boxes[list.count++] = {t.ch, t.left, t.top, t.right, t.bottom, 4};
  const int before = list.count;
  funcOCRSearchGaps(0);
  int found = 0;
  for (int k = before; k < list.count; ++k) {
    const OCRCharBox& b = list.boxes[k];
    if (b.ch == ' ') continue;
    EXPECT_EQ(b.ch, '4');
    EXPECT_GE(b.confidence, 2);
    EXPECT_NEAR(b.left, truth[3].left, 2);
    EXPECT_EQ(b.right - b.left, E13BDigitWidths[4]);
    EXPECT_EQ(b.bottom - b.top, 24);
    ++found;
  }
  EXPECT_EQ(found, 2);  // from both sides; the merge of the read keeps one
}

}  // namespace

namespace {

TEST_F(E13BProbe, BitsPastTheWidthReadWhite) {
  // A '0' without its right side at the right edge of a working image 203
  // pixels wide, whose rows' last bits (columns 203 to 207, past the
  // width) are set, as a turn of the whole block leaves them: they must
  // not stand in for the missing side.
  std::vector<std::uint8_t> raw = BlankRaw(203, 200, 200);
  FillRect(raw, 188, 150, 202, 152);
  FillRect(raw, 188, 168, 202, 170);
  FillRect(raw, 188, 150, 190, 170);
  ASSERT_EQ(funcOCRLoadRawImage(AsRaw(raw)), kOCRLoaded);
  OCRWorkImage& work = e13b::WorkImage();
  for (int y = 0; y < work.height; ++y) work.bits[static_cast<std::size_t>(y) * 26 + 25] |= 0x1F;
  OCRCharBox cell{0, 188, 150, 202, 170, 0};
  funcOCRProbeClassify(&cell);
  EXPECT_FALSE(cell.ch == '0' && cell.confidence == 3);
}

}  // namespace

namespace {

// The probe-line search as its rules read: every step of every probe
// walked, pixel by pixel, at every origin the search visits.
class RuleSearch {
 public:
  static OCRProbeSearch Run(const OCRCharBox& cell) {
    OCRPoint best{cell.left + 14, cell.top + 6};
    int bestScore = 0;
    unsigned bestSet = 0, perfect = 0;
    for (int oy = cell.top; oy <= cell.top + 7; ++oy) {
      if (oy >= best.y + 3 && bestScore >= 3) break;
      for (int ox = cell.left; ox <= cell.left + 13 && ox < best.x + 3; ++ox)
        for (int m = 0; m < kE13BClasses; ++m) {
          if (bestScore >= 3 && (bestSet & (1u << m))) continue;
          const int score = Score(m, ox, oy, ox < cell.left + 8 ? 3 : 2, &perfect);
          if (score <= 1 || score < bestScore) continue;
          if (score > bestScore) {
            bestSet = 1u << m;
            best = {ox, oy};
          } else if (m == 8 || bestSet == 1u << 8) {
            bestSet = 1u << 8;
            if (m == 8) best = {ox, oy};
          } else if (!(bestSet == 1u << 3 && m == 1)) {
            bestSet |= 1u << m;
            best = {ox, oy};
          }
          bestScore = score;
        }
    }
    if (bestSet == 0 && perfect != 0) return {perfect, 1, best};
    return {bestSet, bestScore, best};
  }

 private:
  static bool Unused(const E13BSegment& g) { return g.x0 == 0 && g.y0 == 0 && g.x1 == 0 && g.y1 == 0; }

  // Misses of an ink probe (its three pixels all white), hits of a paper
  // one (all black).
  static int Walk(const E13BSegment& g, int ox, int oy, bool ink) {
    int x0 = ox + g.x0, y0 = oy + g.y0, x1 = ox + g.x1, y1 = oy + g.y1;
    int count = 0;
    auto step = [&](int a, int b, int c) {
      const int black = a + b + c;
      count += ink ? black == 0 : black == 3;
    };
    if (x0 == x1) {
      for (int y = std::min(y0, y1); y <= std::max(y0, y1); ++y)
        step(WorkBlack(x0 - 1, y), WorkBlack(x0, y), WorkBlack(x0 + 1, y));
      return count;
    }
    if (x0 > x1) {
      std::swap(x0, x1);
      std::swap(y0, y1);
    }
    const int slope = (y1 - y0) * 8192 / (x1 - x0);
    for (int i = 0; i <= x1 - x0; ++i) {
      const int x = x0 + i, y = y0 + i * slope / 8192;
      step(WorkBlack(x, y - 1), WorkBlack(x, y), WorkBlack(x, y + 1));
    }
    return count;
  }

  static int Score(int m, int ox, int oy, int score, unsigned* perfect) {
    int faults = 0;
    int s = 0;
    for (; s < 6 && score >= 2; ++s) {
      if (Unused(E13BProbeSegments[m][s])) continue;
      const int misses = Walk(E13BProbeSegments[m][s], ox, oy, true);
      faults += misses;
      score -= misses > 0;
    }
    bool exempt = false;
    if (s == 6 && score == 3) {
      exempt = m == 8 || m == 13;
      if (m == 8 || *perfect == 0 || *perfect == 1u << 1) *perfect = 1u << m;
      else if (*perfect != 1u << 8) *perfect |= 1u << m;
    }
    for (int p = 6; p < 10 && score >= 1; ++p) {
      if (Unused(E13BProbeSegments[m][p])) continue;
      const int hits = Walk(E13BProbeSegments[m][p], ox, oy, false);
      faults += hits;
      score -= hits > 0;
    }
    if (!exempt && faults > 4) --score;
    return score;
  }
};

void ExpectSearchesAgree(const OCRCharBox& cell, int* ranked) {
  const OCRProbeSearch got = funcOCRProbeSearch(cell), want = RuleSearch::Run(cell);
  const std::string at = std::to_string(cell.left) + "," + std::to_string(cell.top);
  EXPECT_EQ(got.classes, want.classes) << at;
  EXPECT_EQ(got.score, want.score) << at;
  EXPECT_EQ(got.origin.x, want.origin.x) << at;
  EXPECT_EQ(got.origin.y, want.origin.y) << at;
  *ranked += want.score >= 2;
}

TEST_F(E13BProbe, SearchScoresAsItsProbesWalk) {
  // Cells on and beside the characters of degraded cheques (what the
  // structural classifier hands on and what the gap search reads), and
  // cells anywhere on a page of random ink.
  int ranked = 0, cells = 0;
  synth::Rng rng(58);
  for (std::uint32_t seed : {3u, 4u, 5u}) {
    synth::DocumentSpec doc = CleanCheque(seed, ":123456780: 0012<34=567; ;9876543210;", 200);
    Degrade(doc, rng);
    std::vector<std::uint8_t> raw = RenderFront(doc);
    ASSERT_EQ(funcOCRLoadRawImage(AsRaw(raw)), kOCRLoaded);
    for (const TruthBox& t : TruthBoxes(doc))
      for (int dx : {-9, -2, 0, 3})
        for (int dy : {-5, 0, 2}) {
          ExpectSearchesAgree({0, t.left + dx, t.top + dy, t.right + dx, t.bottom + dy, 0}, &ranked);
          ++cells;
        }
  }
  std::vector<std::uint8_t> noise = BlankRaw(300, 120, 200);
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 300; ++x)
      if (rng.Chance(x < 150 ? 0.35 : 0.6)) SetPixel(noise, x, y);
  ASSERT_EQ(funcOCRLoadRawImage(AsRaw(noise)), kOCRLoaded);
  for (int k = 0; k < 200; ++k, ++cells) {
    const int x = rng.Int(-20, 300), y = rng.Int(-20, 120);
    ExpectSearchesAgree({0, x, y, x + 17, y + 23, 0}, &ranked);
  }
  // Enough of them ranked a class for the comparison to mean something.
  EXPECT_GT(ranked, cells / 2);
}

TEST_F(E13BProbe, RowWordsHoldTheRowsPixels) {
  // Sixty-four pixels of a row from any column, on the page and off it,
  // as the pixel test sees them: the bits past the width (set here, as a
  // turn of the block leaves them) white.
  std::vector<std::uint8_t> raw = BlankRaw(203, 20, 200);
  synth::Rng rng(7);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 203; ++x)
      if (rng.Chance(0.5)) SetPixel(raw, x, y);
  ASSERT_EQ(funcOCRLoadRawImage(AsRaw(raw)), kOCRLoaded);
  OCRWorkImage& work = e13b::WorkImage();
  for (int y = 0; y < work.height; ++y) work.bits[static_cast<std::size_t>(y) * 26 + 25] |= 0x1F;
  for (int y = -1; y <= 20; ++y)
    for (int x0 = -70; x0 <= 210; ++x0) {
      const std::uint64_t word = OCRRowBits(work, x0, y);
      for (int k = 0; k < 64; ++k)
        ASSERT_EQ((word >> (63 - k)) & 1, OCRIsBlack(work, x0 + k, y) ? 1u : 0u) << x0 << "+" << k << ", " << y;
    }
}

}  // namespace
