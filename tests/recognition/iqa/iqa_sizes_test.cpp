// Standard check sizes and the comparison of two images' sizes.
#include <gtest/gtest.h>

#include <string>

#include "recognition/iqa/iqa_bitmap.h"
#include "recognition/iqa/iqa_sizes.h"
#include "tests/imaging/imaging_support.h"
#include "tests/recognition/iqa/iqa_support.h"

using namespace iqa_test;

namespace {

using SizeTest = IqaTest;

// SetUp has emptied the size table, so a page that loads still has no entry to match; "no match"
// is -1 because 0 is a valid index.
TEST_F(SizeTest, EmptyTableMatchesNothing) {
  ASSERT_EQ(LoadRaw(bwtest::blankPage(1704, 560)), IQALoaded);
  EXPECT_EQ(IQACheckDocumentSize(), -1);
}

TEST_F(SizeTest, MeasuresInTenthsWithTheFormulasRounding) {
  struct Case {
    int width, height, dpi, tenthsWidth, tenthsHeight;
  } cases[] = {
      {1704, 560, 200, 85, 28},
      // 89.5 tenths: the formula adds only a twentieth of the resolution
      // before it divides, so it stays 89.
      {1790, 560, 200, 89, 28},
      {1808, 560, 200, 90, 28},  // 90.4
      {2040, 840, 240, 85, 35},
  };
  // Each page is pinned from both sides: its exact tenths match, one tenth more does not. For the
  // first, 1704 * 10 / 200 is 85.2, which gives 85, and 560 rows give 28.
  for (const Case& c : cases) {
    ASSERT_EQ(LoadRaw(bwtest::blankPage(c.width, c.height), c.dpi), IQALoaded);
    // Entry 0 is a 10 by 10 tenths decoy that fits none of the pages, so a match has to come back
    // as index 1.
    ASSERT_EQ(funcSetStandardCheckSizes(2, 0, 10, 10, 0), 0);
    ASSERT_EQ(funcSetStandardCheckSizes(2, 1, c.tenthsWidth, c.tenthsHeight, 0), 0);
    EXPECT_EQ(IQACheckDocumentSize(), 1) << c.width;
    ASSERT_EQ(funcSetStandardCheckSizes(2, 1, c.tenthsWidth + 1, c.tenthsHeight, 0), 0);
    EXPECT_EQ(IQACheckDocumentSize(), -1) << c.width;
    // Within the tolerance either way.
    ASSERT_EQ(funcSetStandardCheckSizes(2, 1, c.tenthsWidth + 1, c.tenthsHeight - 1, 1), 0);
    EXPECT_EQ(IQACheckDocumentSize(), 1) << c.width;
  }
}

TEST_F(SizeTest, FirstMatchWinsAndALowResolutionIsTaken200) {
  ASSERT_EQ(LoadRaw(bwtest::blankPage(1704, 560)), IQALoaded);
  // Entry 0 misses on both sides and entries 1 and 2 are identical, so the answer 1 shows that the
  // lower index is taken.
  const int widths[] = {60, 85, 85}, heights[] = {27, 28, 28};
  ASSERT_EQ(funcSetStandardCheckSizeTable(3, widths, heights, 0), 0);
  EXPECT_EQ(IQACheckDocumentSize(), 1);
  // The size check replaces unusable resolutions in the global bitmap itself, not in a local copy.
  // Measured at 200 the page is 85 by 28 again, so the index stays 1.
  g_IQABitmap.xResolution = 9;
  g_IQABitmap.yResolution = -3;
  EXPECT_EQ(IQACheckDocumentSize(), 1);
  EXPECT_EQ(g_IQABitmap.xResolution, 200);
  EXPECT_EQ(g_IQABitmap.yResolution, 200);
}

TEST_F(SizeTest, SettersRefuseAndLeaveTheTableEmpty) {
  ASSERT_EQ(LoadRaw(bwtest::blankPage(1704, 560)), IQALoaded);
  const int widths[] = {85}, heights[] = {28};
  // Index 32 and count 33 are refused, as are negative values. A count of 0 is accepted here,
  // unlike in the table setter below.
  struct Case {
    int count, index, result;
  } entries[] = {{1, 0, 0}, {1, 32, -552}, {1, -1, -552}, {33, 0, -552}, {-1, 0, -552}, {0, 0, 0}};
  for (const Case& c : entries) {
    // Refilled on each pass, so that a count of 0 after a refusal means the setter emptied the
    // table.
    ASSERT_EQ(funcSetStandardCheckSizeTable(1, widths, heights, 0), 0);
    EXPECT_EQ(funcSetStandardCheckSizes(c.count, c.index, 85, 28, 0), c.result) << c.count << " " << c.index;
    EXPECT_EQ(g_StandardCheckSizeTable.count, c.result == 0 ? c.count : 0);
    // An accepted entry is found only if the count covers its index: with count 0 and index 0 the
    // call succeeds, yet nothing matches.
    EXPECT_EQ(IQACheckDocumentSize(), c.result == 0 && c.count > c.index ? c.index : -1);
  }
  // A refused call still stores the tolerance. The arrays hold one element, so passing 33 relies
  // on the refusal coming before the entries are read.
  for (int count : {0, 33, -5}) {
    EXPECT_EQ(funcSetStandardCheckSizeTable(count, widths, heights, 3), -552);
    EXPECT_EQ(g_StandardCheckSizeTable.count, 0);
    EXPECT_EQ(g_StandardCheckSizeTable.tolerance, 3);
  }
  EXPECT_EQ(funcSetStandardCheckSizeTable(1, nullptr, heights, 0), -552);
  EXPECT_EQ(funcSetStandardCheckSizeTable(1, widths, nullptr, 0), -552);
  EXPECT_EQ(IQACheckDocumentSize(), -1);
}

// A header with no pixel rows behind it, which is enough for comparing sizes. Width, height and
// dpi must fit in 16 bits.
RawImage Image(int width, int height, int dpi) {
  return RawImage{static_cast<std::int16_t>(width), static_cast<std::int16_t>(height), 1,
                  static_cast<std::int16_t>(dpi)};
}

// The result is 0 for sizes within the tolerance, 1 when the widths differ and 2 when only the
// heights do. One tenth at 300 dpi is 30 pixels, so the 31 extra rows of the last case are just
// too many.
TEST_F(SizeTest, CompareTwoImages) {
  struct Case {
    int w1, h1, w2, h2, dpi, tenths, result;
  } cases[] = {
      {1700, 600, 1700, 600, 200, 0, 0},
      {1700, 600, 1710, 600, 200, 0, 0},  // at least 10 pixels
      {1700, 600, 1711, 600, 200, 0, 1},
      {1700, 600, 1700, 589, 200, 0, 2},
      {1700, 600, 1720, 620, 200, 1, 0},  // a tenth at 200 dpi is 20 pixels
      {1700, 600, 1721, 700, 200, 1, 1},  // widths first
      {1700, 600, 1700, 631, 300, 1, 2},
  };
  for (const Case& c : cases) {
    const RawImage a = Image(c.w1, c.h1, c.dpi), b = Image(c.w2, c.h2, c.dpi);
    EXPECT_EQ(funcIQACompareImageSizes(&a, nullptr, &b, nullptr, c.tenths), c.result) << c.w2 << "x" << c.h2;
  }
}

TEST_F(SizeTest, CompareTwoFilesOfAnyFormatTheReadersTake) {
  WriteTiff(sb.hostPath("front.tif"), bwtest::blankPage(1700, 600));
  int status = 0;
  imaging_test::RunTool("convert -size 1700x640 xc:white -type TrueColor 'BMP3:" + sb.hostPath("rear.bmp") + "'",
                        &status);
  ASSERT_EQ(status, 0);
  // 1 tenth at the TIFF's 200 dpi is 20 pixels: the heights differ by 40.
  EXPECT_EQ(funcIQACompareImageSizes(nullptr, "front.tif", nullptr, "rear.bmp", 1), 2);
  // Two tenths are 40 pixels, exactly the difference, so the limit itself still counts as equal.
  EXPECT_EQ(funcIQACompareImageSizes(nullptr, "front.tif", nullptr, "rear.bmp", 2), 0);
  // The BMP's resolution (taken as 100 dpi) sets the tolerance when it comes first.
  EXPECT_EQ(funcIQACompareImageSizes(nullptr, "rear.bmp", nullptr, "front.tif", 3), 2);
  // At 100 dpi three tenths are 30 pixels, short of the 40 rows between the two, and four tenths
  // reach them.
  EXPECT_EQ(funcIQACompareImageSizes(nullptr, "rear.bmp", nullptr, "front.tif", 4), 0);
  sb.writeFile("junk.bin", "nothing an image reader takes");
  for (const char* bad : {"missing.tif", "junk.bin", ""})
    EXPECT_EQ(funcIQACompareImageSizes(nullptr, "front.tif", nullptr, bad, 1), -552) << bad;
  // Each side needs an image or a name; the front has neither here.
  EXPECT_EQ(funcIQACompareImageSizes(nullptr, nullptr, nullptr, "front.tif", 1), -552);
  const RawImage a = Image(1700, 600, 200);
  // Both sides must come from the same kind of source: an image in memory against a file is
  // refused, even though each is valid alone.
  EXPECT_EQ(funcIQACompareImageSizes(&a, nullptr, nullptr, "front.tif", 1), -552);
}

}  // namespace
