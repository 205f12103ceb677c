// The quality analysis's driver, TestIQADocument: the selected tests in
// their fixed order on the loaded bitmap, then the write-back.
#include "recognition/iqa/iqa_driver.h"

#include <algorithm>

#include "core/apilog.h"
#include "recognition/iqa/iqa_bitmap.h"
#include "recognition/iqa/iqa_content.h"
#include "recognition/iqa/iqa_geometry.h"
#include "recognition/iqa/iqa_sizes.h"
#include "recognition/iqa/iqa_streaks.h"

namespace {

// Runs the selected quality tests on the one loaded bitmap, g_IQABitmap, putting results into
// slots and failures into flag bits. The order matters because tests change shared state: cropping
// shrinks the bitmap, speck cleaning erases pixels, and the skew test may fill g_IQALineTable,
// which the field tests then reuse. The field tests also read the flags set so far and give up
// after a speckle or skew failure. Borders are erased only after the tests, on a run without
// failures, and the write-back ends the run in every update mode.
constexpr int kSkewPixels = 16;     // a skew below this is none
constexpr int kSpeckleUpgradeDpi = 300;

// The speckle level of the mask (0 none): the highest bit wins, and level
// 2 becomes 3 on a 300-dpi bitmap that is written back.
int SpeckleLevel(std::uint32_t mask, int update) {
  int level = 0;
  if (mask & kIQATestSpeckles4) level = 4;
  else if (mask & kIQATestSpeckles3) level = 3;
  else if (mask & kIQATestSpeckles2) level = 2;
  else if (mask & kIQATestSpeckles1) level = 1;
  // The upgrade needs exactly 300 dpi vertically; under kIQALeaveImage level 2 stays 2.
  if (level == 2 && update != kIQALeaveImage && g_IQABitmap.yResolution == kSpeckleUpgradeDpi) level = 3;
  return level;
}

// The field tests above the printed lines (mask bits of kIQATestFields).
void TestFields(std::uint32_t mask, int flags, std::int32_t* slot) {
  // After a speckle or skew failure the whole slot range from amount box to memo gets -1, selected
  // or not.
  if (flags & (kIQAFailSpeckles | kIQAFailSkew)) {
    std::fill(slot + kIQASlotAmountBox, slot + kIQASlotMemo + 1, -1);
    return;
  }
  // Must come before IQAClassifyLines, which takes the amount position from the dollar box.
  if (mask & kIQATestAmountBox) IQAFindDollarSign();
  // Traces lines only if the skew test left the table empty; otherwise the lines already there are
  // used.
  IQAFindShortLines(0);
  const IQAChequeLines lines = IQAClassifyLines();
  const int X = g_IQABitmap.xResolution;
  if (mask & kIQATestAmountBox)
    slot[kIQASlotAmountBox] = lines.amountRow > 0 ? IQAVerifyAmountBox(lines.amountColumn, lines.amountRow) : -1;
  struct FieldTest {
    std::uint32_t bit;
    int slot, line;
    const char* name;
    int minTransitions, insetLeft, insetRight;
  };
  // Insets are parts of an inch in pixels: at 200 dpi the legal amount is sampled from 100 right
  // of the line's start to 200 short of its end. A field without a line needs no check here, as
  // IQAVerifyField answers kIQARegionNoLine for a negative index.
  const FieldTest tests[] = {
      {kIQATestLegalAmount, kIQASlotLegalAmount, lines.legalAmount, "LAR", 8, X / 2, X},
      {kIQATestPayee, kIQASlotPayee, lines.payee, "Payee", 8, X / 2, 0},
      {kIQATestDate, kIQASlotDate, lines.date, "Date", 6, X / 4, 0},
      {kIQATestSignature, kIQASlotSignature, lines.signature, "Sign", 8, 0, X / 4},
      {kIQATestMemo, kIQASlotMemo, lines.memo, "Memo", 6, X / 2, 0},
  };
  for (const FieldTest& t : tests)
    if (mask & t.bit) slot[t.slot] = IQAVerifyField(t.line, t.name, t.minTransitions, t.insetLeft, t.insetRight, 0);
}

}  // namespace

int TestIQADocument(int update, RawImage* image, const char* outputName, const IQARequest& q, IQAResults* results) {
  const std::uint32_t mask = q.mask;
  funcTrace("TestIQADocument(iUpdate %d, Test %x, Specs %d, MMQ %d, Corner %d", update, mask, q.maxSpeckles,
            q.minQuality, q.maxCorner);
  std::int32_t* slot = results->slot;
  IQABitmap& b = g_IQABitmap;
  const int X = b.xResolution, Y = b.yResolution;
  if (X > 0) {
    // Tenths of an inch with the width above the low byte, from the size before cropping: 1200 x
    // 550 pixels at 200 dpi give 60 * 256 + 27 = 15387.
    slot[kIQASlotDocumentSize] = (b.width * 10 / X) * 256 + b.height * 10 / X;
    slot[kIQASlotResolution] = X;
  }
  slot[kIQASlotSkewAngle] = 0;
  std::fill(slot, slot + kIQASlotStreaks + 1, 0);
  // Without this reset IQAFindShortLines would keep the previous document's lines and trace none.
  g_IQALineTable.count = 0;
  int flags = 0;

  if (mask & kIQATestAutoCrop) {
    slot[kIQASlotCropped] = IQAAutoCrop();
    if (slot[kIQASlotCropped] > 0) flags |= kIQAFailCropped;
  }
  if (const int level = SpeckleLevel(mask, update)) {
    // The level doubles as the largest speck side: level 3 erases specks up to 3 x 3 pixels.
    slot[kIQASlotSpeckles] = CleanDocument(level, level, (mask & kIQATestSpareMargins) != 0);
    if (slot[kIQASlotSpeckles] >= q.maxSpeckles) flags |= kIQAFailSpeckles;
  }
  if (mask & kIQATestStandardSize) {
    slot[kIQASlotStandardSize] = IQACheckDocumentSize();
    if (slot[kIQASlotStandardSize] < 0) flags |= kIQAFailStandardSize;
  }
  if (mask & kIQATestSkew) {
    int slope = 0;
    int skew = VerifySkew(&slope);
    if (skew >= kSkewPixels) {
      // Straight printed lines dismiss the skew of the edge.
      skew = IQAFindShortLines(skew);
      if (skew > kSkewPixels) flags |= kIQAFailSkew;
    }
    slot[kIQASlotSkew] = skew;
    // The slope index comes from VerifySkew: 9 means atan(9 / 256), about 2.01 degrees, which the
    // table rounds up to 21 tenths. A dismissed skew is 0 by now and gets no angle.
    const int angle = skew >= kSkewPixels ? IQASkewAngleTable[slope] : 0;
    if (angle != 0) funcTrace("Skew %d Angle Skew %d", skew, angle);
    slot[kIQASlotSkewAngle] = angle;
  }
  if (mask & kIQATestCorners) {
    std::int32_t* c = slot + kIQASlotCornerTopLeft;
    int corner[4];
    const int largest = VerifyCorners(&corner[0], &corner[1], &corner[2], &corner[3]);
    std::copy(corner, corner + 4, c);
    if (largest >= q.maxCorner) flags |= kIQAFailCorner;
  }
  if (mask & kIQATestSolidLine) {
    slot[kIQASlotSolidLine] = IQAFindSolidLine();
    if (slot[kIQASlotSolidLine] != 0) flags |= kIQAFailSolidLine;
  }
  if (mask & kIQATestCodeLine) {
    slot[kIQASlotCodeLineGrade] = VerifyMICRQuality(q.codeLine, q.opticalLine, q.confidences);
    if (slot[kIQASlotCodeLineGrade] < q.minQuality) flags |= kIQAFailCodeLine;
  }
  if (mask & kIQATestEndorsement)
    slot[kIQASlotEndorsement] =
        VerifyEndorsement(q.endorseFirstRow, q.endorseLastRow, q.endorseCharHeight, q.endorseMinMarks);
  // Needs no mask bit, and measures the bitmap as cropping and speck cleaning left it.
  slot[kIQASlotBlackPercent] = IQABlackPercent();
  if (mask & kIQATestCompressedSize) slot[kIQASlotCompressedSize] = b.compressedBytes;
  if (mask & kIQATestFields) TestFields(mask, flags, slot);
  if (mask & kIQATestDarkAreas) slot[kIQASlotDarkAreas] = IQACountDarkAreas(X / 2, Y / 2, b.width, b.height);
  // The bands' box may grow to the bitmap's height: bounded by an inch it
  // could never grow to the least width of three inches.
  if (mask & kIQATestDarkBands) slot[kIQASlotDarkBands] = IQACountDarkAreas(3 * X, Y / 4, b.width, b.height);
  if (mask & kIQATestStreaks) slot[kIQASlotStreaks] = IQAFindStreaks();
  slot[kIQASlotTopEdge] = (mask & kIQATestTopEdge) ? IQADoubleTopEdge(q.verifyLog) : -1;

  // Waits until the tests are done, since the corner and top edge tests read the black border that
  // this erases.
  if (update != kIQALeaveImage && flags == 0) {
    if (mask & kIQATestEraseBorder) IQAEraseBorder(0);
    if (mask & kIQATestEraseSides) IQAEraseBorder(1);
  }
  // Called even when nothing is to be written, because the write-back also frees the bitmap.
  if (update >= kIQAWriteImage) IQAWriteBack(image, nullptr, update, q.micrTag);
  else IQAWriteBack(nullptr, outputName, update, q.micrTag);
  // Replaces the size stored before the write-back with the one that stands after it.
  if ((mask & kIQATestCompressedSize) && update != kIQALeaveImage) slot[kIQASlotCompressedSize] = b.compressedBytes;
  return flags;
}
