// Streak analysis on drawn canvases.
#include <gtest/gtest.h>

#include <string>

#include "recognition/iqa/iqa_bitmap.h"
#include "recognition/iqa/iqa_streaks.h"
#include "tests/recognition/iqa/iqa_support.h"

using namespace iqa_test;

namespace {

using StreakTest = IqaTest;

// `count` horizontal rules 30 rows apart from row 100, x0 to x1 inclusive.
Page Rules(int width, int height, int count, int x0, int x1) {
  Page p = bwtest::blankPage(width, height);
  for (int i = 0; i < count; ++i) Line(p, x0, 100 + 30 * i, x1, 100 + 30 * i, 2);
  return p;
}

TEST_F(StreakTest, BlankAndPlainCheques) {
  ASSERT_EQ(Load(bwtest::blankPage(1704, 800)), IQALoaded);
  EXPECT_EQ(IQAFindStreaks(), 0);
  // A cheque's few printed lines are no streak.
  Page p = bwtest::blankPage(1704, 800);
  Line(p, 200, 300, 900, 300, 2);
  Line(p, 200, 450, 1500, 450, 2);
  Line(p, 1100, 650, 1600, 650, 2);
  ASSERT_EQ(Load(p), IQALoaded);
  EXPECT_EQ(IQAFindStreaks(), 0);
}

TEST_F(StreakTest, SixLongRulesAgainstFive) {
  ASSERT_EQ(Load(Rules(1704, 800, 6, 100, 1600)), IQALoaded);
  EXPECT_EQ(IQAFindStreaks(), IQAStreakLongRows);
  ASSERT_EQ(Load(Rules(1704, 800, 5, 100, 1600)), IQALoaded);
  EXPECT_EQ(IQAFindStreaks(), 0);
  // Six rules no longer than half the width.
  ASSERT_EQ(Load(Rules(1704, 800, 6, 100, 952)), IQALoaded);
  EXPECT_EQ(IQAFindStreaks(), 0);
}

TEST_F(StreakTest, SegmentsOfLessThan200AreLeftOut) {
  // On a bitmap 384 wide (probe columns 100 and 200), six rules of 200
  // columns are longer than half the width: traced xr - xl = 199 they are
  // not kept, 200 they are.
  ASSERT_EQ(Load(Rules(384, 400, 6, 60, 259)), IQALoaded);
  EXPECT_EQ(IQAFindStreaks(), 0);
  ASSERT_EQ(Load(Rules(384, 400, 6, 60, 260)), IQALoaded);
  EXPECT_EQ(IQAFindStreaks(), IQAStreakLongRows);
}

TEST_F(StreakTest, DottedRulesBridgeGapsOfTwo) {
  for (int gap : {1, 2, 3}) {
    Page p = bwtest::blankPage(1000, 400);
    for (int i = 0; i < 6; ++i) {
      const int y = 100 + 30 * i;
      for (int x = 40; x < 960; x += 10 + gap) Line(p, x, y, std::min(x + 9, 959), y, 1);
    }
    // The straightness samples of the whole rule must fall on ink for the
    // canvas to show the bridging alone.
    ASSERT_EQ(Load(p), IQALoaded);
    EXPECT_EQ(IQAFindStreaks(), gap <= 2 ? IQAStreakLongRows : 0) << gap;
  }
}

TEST_F(StreakTest, TracesThatBendAwayAreNotStraight) {
  // Six long traces with a detour 33 rows deep around x = 850, where the
  // fourth of the six samples along them looks: nine white rows there.
  for (bool detour : {false, true}) {
    Page p = bwtest::blankPage(1704, 800);
    for (int i = 0; i < 6; ++i) {
      const int y = 100 + 80 * i;
      if (detour) {
        Line(p, 100, y, 800, y, 1);
        Line(p, 800, y, 840, y + 33, 1);
        Line(p, 840, y + 33, 860, y + 33, 1);
        Line(p, 860, y + 33, 900, y, 1);
        Line(p, 900, y, 1600, y, 1);
      } else {
        Line(p, 100, y, 1600, y, 1);
      }
    }
    ASSERT_EQ(Load(p), IQALoaded);
    EXPECT_EQ(IQAFindStreaks(), detour ? 0 : IQAStreakLongRows) << detour;
  }
}

TEST_F(StreakTest, CrossingDoubledAndMixedRules) {
  {
    // Five tilted rules 25 rows apart: each one's box overlaps the others'.
    Page p = bwtest::blankPage(1704, 800);
    for (int i = 0; i < 5; ++i) Line(p, 200, 200 + 25 * i, 1000, 400 + 25 * i, 1);
    ASSERT_EQ(Load(p), IQALoaded);
    EXPECT_EQ(IQAFindStreaks(), IQAStreakCrossedRows);
  }
  {
    // Doubled rules: four pairs, each of a rule and its copy 8 rows lower
    // that starts just before the first ends (found from other probe
    // columns, since a probe skips 19 rows after a line).
    Page p = bwtest::blankPage(1704, 800);
    for (int i = 0; i < 4; ++i) {
      Line(p, 150, 120 + 100 * i, 820, 120 + 100 * i, 1);
      Line(p, 810, 128 + 100 * i, 1500, 128 + 100 * i, 1);
    }
    ASSERT_EQ(Load(p), IQALoaded);
    EXPECT_EQ(IQAFindStreaks(), IQAStreakDoubledRows);
  }
  {
    // Three tilted and three level rules, far apart.
    Page p = bwtest::blankPage(1704, 900);
    for (int i = 0; i < 3; ++i) Line(p, 150, 100 + 60 * i, 650, 100 + 60 * i, 1);
    for (int i = 0; i < 3; ++i) Line(p, 150, 450 + 100 * i, 650, 490 + 100 * i, 1);  // 8 percent
    ASSERT_EQ(Load(p), IQALoaded);
    EXPECT_EQ(IQAFindStreaks(), IQAStreakMixedTilt);
  }
}

TEST_F(StreakTest, VerticalLines) {
  struct Case {
    const char* name;
    int width, height, x0, y0, x1, y1, flags;
  } cases[] = {
      {"full height, 500 in", 1704, 800, 500, 0, 500, 799, IQAStreakFullColumn},
      {"full height, 150 in", 1704, 800, 150, 0, 150, 799, 0},
      {"full height, 150 from the right", 1704, 800, 1554, 0, 1554, 799, 0},
      {"400 of 600 rows drifting 20 columns", 1704, 600, 800, 100, 820, 500, IQAStreakTiltedColumn},
      {"400 of 600 rows drifting 8 columns", 1704, 600, 800, 100, 808, 500, 0},
      {"half the height, tilted", 1704, 800, 800, 200, 840, 600, 0},
  };
  for (const Case& c : cases) {
    Page p = bwtest::blankPage(c.width, c.height);
    Line(p, c.x0, c.y0, c.x1, c.y1, 1);
    ASSERT_EQ(Load(p), IQALoaded);
    EXPECT_EQ(IQAFindStreaks(), c.flags) << c.name;
  }
}

TEST_F(StreakTest, CrossedAndDoubledColumns) {
  {
    Page p = bwtest::blankPage(1704, 900);
    // Five columns drifting 60 over 700 rows, 30 apart: boxes overlapping,
    // and each over half the height tilted by 8 percent.
    for (int i = 0; i < 5; ++i) Line(p, 400 + 30 * i, 100, 460 + 30 * i, 800, 1);
    ASSERT_EQ(Load(p), IQALoaded);
    EXPECT_EQ(IQAFindStreaks(), IQAStreakCrossedColumns | IQAStreakTiltedColumn);
  }
  {
    Page p = bwtest::blankPage(1704, 1300);
    for (int i = 0; i < 4; ++i) {
      Line(p, 300 + 200 * i, 150, 300 + 200 * i, 620, 1);
      Line(p, 308 + 200 * i, 610, 308 + 200 * i, 1100, 1);
    }
    ASSERT_EQ(Load(p), IQALoaded);
    EXPECT_EQ(IQAFindStreaks(), IQAStreakDoubledColumns);
  }
}

TEST_F(StreakTest, LeavesTheBitmapAlone) {
  Page p = Rules(1704, 800, 6, 100, 1600);
  Line(p, 500, 0, 500, 799, 1);
  ASSERT_EQ(Load(p), IQALoaded);
  const Page before = BitmapPage();
  EXPECT_EQ(IQAFindStreaks(), IQAStreakLongRows | IQAStreakFullColumn);
  EXPECT_EQ(Differences(BitmapPage(), before), 0);
}

}  // namespace
