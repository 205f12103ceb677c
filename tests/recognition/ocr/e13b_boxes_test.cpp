// Speck removal and the box search: drawn fixtures for the rules, and the
// boxes found on synthetic cheques against where the characters were
// printed.
#include <gtest/gtest.h>

#include <cstdlib>

#include "micr/verify.h"
#include "recognition/ocr/e13b_boxes.h"
#include "recognition/ocr/e13b_image.h"
#include "tests/recognition/ocr/e13b_support.h"

using namespace e13b_test;

namespace {

using E13BSpecks = E13BFixture;
using E13BBoxes = E13BFixture;

// A 200 x 200 page at 200 dpi: the band is rows 100 to 199.
constexpr int kSide = 200;

int BlackIn(int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) n += WorkBlack(x, y);
  return n;
}

TEST_F(E13BSpecks, OnePixelWideVerticalLinesGoInTheBand) {
  std::vector<std::uint8_t> raw = BlankRaw(kSide, kSide, 200);
  FillRect(raw, 20, 0, 20, kSide - 1);      // a scratch over the whole page
  FillRect(raw, 40, 130, 40, 150);          // a short one inside the band
  FillRect(raw, 60, 0, 61, kSide - 1);      // two pixels wide
  FillRect(raw, 80, 140, 120, 140);         // a horizontal stroke, one pixel high
  SetPixel(raw, 150, 120);                  // a speck
  SetPixel(raw, 0, 120);                    // specks in the first and last column
  SetPixel(raw, kSide - 1, 121);
  FillRect(raw, 170, 110, 170, 112);        // a short line under a stroke
  FillRect(raw, 168, 109, 172, 109);
  ASSERT_EQ(funcOCRLoadRawImage(AsRaw(raw)), kOCRLoaded);
  EXPECT_EQ(funcOCRRemoveSpecks(), 0);
  // Above the band nothing changes; the band's last row is not swept.
  EXPECT_EQ(BlackIn(20, 0, 20, 99), 100);
  EXPECT_EQ(BlackIn(20, 100, 20, 198), 0);
  EXPECT_TRUE(WorkBlack(20, 199));
  EXPECT_EQ(BlackIn(40, 130, 40, 150), 0);
  EXPECT_EQ(BlackIn(60, 0, 61, kSide - 1), 2 * kSide);
  EXPECT_EQ(BlackIn(80, 140, 120, 140), 41);
  EXPECT_FALSE(WorkBlack(150, 120));
  EXPECT_TRUE(WorkBlack(0, 120));
  EXPECT_TRUE(WorkBlack(kSide - 1, 121));
  // Below a stroke the line hangs from black: it stays.
  EXPECT_EQ(BlackIn(170, 110, 170, 112), 3);
}

TEST_F(E13BSpecks, OnlyTheBandIsSwept) {
  std::vector<std::uint8_t> raw = BlankRaw(kSide, kSide, 200);
  SetPixel(raw, 50, 20);
  SetPixel(raw, 50, 170);
  ASSERT_EQ(funcOCRLoadRawImage(AsRaw(raw)), kOCRLoaded);
  funcSetOCRMICRRows(10, 40);
  funcOCRRemoveSpecks();
  EXPECT_FALSE(WorkBlack(50, 20));
  EXPECT_TRUE(WorkBlack(50, 170));
}

// Boxes of drawn rectangles; the box size is 24 at 200 dpi.
struct RectCase {
  int left, width, height;
  bool boxed;
};

TEST_F(E13BBoxes, SizeAndPlaceLimits) {
  const RectCase cases[] = {
      {100, 10, 24, true},   // a digit-sized cell
      {100, 8, 24, true},    // right - left 7
      {100, 7, 24, false},   // 6
      {100, 24, 24, true},   // 23
      {100, 25, 24, false},  // 24: a blob as wide as the box size
      {100, 30, 24, false},
      {100, 10, 18, true},   // bottom - top 17
      {100, 10, 17, false},  // 16
      {100, 10, 32, true},   // 31
      {100, 10, 33, false},  // 32
      {24, 10, 24, true},    // left at the box size
      {20, 10, 24, false},   // nearer the left edge
      {kSide * 4 - 24 - 9, 10, 24, true},   // right at width - size
      {kSide * 4 - 24 - 8, 10, 24, false},
  };
  for (const RectCase& c : cases) {
    std::vector<std::uint8_t> raw = BlankRaw(kSide * 4, kSide, 200);
    FillRect(raw, c.left, 140, c.left + c.width - 1, 140 + c.height - 1);
    ASSERT_EQ(funcOCRLoadRawImage(AsRaw(raw)), kOCRLoaded);
    const int n = funcOCRFindBoxes();
    EXPECT_EQ(n, c.boxed ? 1 : 0) << c.left << " " << c.width << "x" << c.height;
    if (n == 1) {
      const OCRCharBox& b = funcOCRBoxList().boxes[0];
      EXPECT_EQ(b.left, c.left);
      EXPECT_EQ(b.right, c.left + c.width - 1);
      EXPECT_EQ(b.top, 140);
      EXPECT_EQ(b.bottom, 140 + c.height - 1);
      EXPECT_EQ(b.ch, 0);
      EXPECT_EQ(b.confidence, 0);
    }
  }
}

TEST_F(E13BBoxes, GrowthFollowsEightConnectedInkOnly) {
  std::vector<std::uint8_t> raw = BlankRaw(kSide * 2, kSide, 200);
  // A stem with a foot that touches it only at a corner, and a dot two
  // pixels to the right that does not touch it.
  FillRect(raw, 100, 130, 102, 150);
  FillRect(raw, 103, 151, 109, 154);
  FillRect(raw, 112, 140, 113, 141);
  ASSERT_EQ(funcOCRLoadRawImage(AsRaw(raw)), kOCRLoaded);
  EXPECT_EQ(funcOCRGrowBox(101, 140, 24), 1);
  const OCRCharBox& b = funcOCRBoxList().boxes[0];
  EXPECT_EQ(b.left, 100);
  EXPECT_EQ(b.right, 109);
  EXPECT_EQ(b.top, 130);
  EXPECT_EQ(b.bottom, 154);
  // Growth stops once the box passes its size: a long bar is refused.
  FillRect(raw, 200, 150, 260, 152);
  ASSERT_EQ(funcOCRLoadRawImage(AsRaw(raw)), kOCRLoaded);
  EXPECT_EQ(funcOCRGrowBox(230, 151, 24), 0);
}

TEST_F(E13BBoxes, NoMoreThan256) {
  // 300 cells, each 8 pixels wide and 4 from the next.
  std::vector<std::uint8_t> raw = BlankRaw(12 * 300 + 100, kSide, 200);
  for (int i = 0; i < 300; ++i) FillRect(raw, 40 + 12 * i, 140, 40 + 12 * i + 7, 163);
  ASSERT_EQ(funcOCRLoadRawImage(AsRaw(raw)), kOCRLoaded);
  EXPECT_EQ(funcOCRFindBoxes(), kOCRMaxBoxes);
  EXPECT_EQ(funcOCRBoxList().count, kOCRMaxBoxes);
}

TEST_F(E13BBoxes, EmptyOrWrongResolutionFindsNothing) {
  EXPECT_EQ(funcOCRFindBoxes(), 0);  // nothing loaded
  std::vector<std::uint8_t> raw = BlankRaw(kSide, kSide, 200);
  ASSERT_EQ(funcOCRLoadRawImage(AsRaw(raw)), kOCRLoaded);
  EXPECT_EQ(funcOCRFindBoxes(), 0);
}

// Every printed digit of a cheque gets a box on its ink, and nothing else
// does, at each resolution the loads take.
TEST_F(E13BBoxes, OnTheRenderedCharacters) {
  const std::string line = ":021000021: 1234567890<  ;0000012345;";
  for (int dpi : {200, 240, 300}) {
    synth::DocumentSpec doc = CleanCheque(11, line, dpi);
    doc.front.decorations = true;
    doc.front.blurSigma = 0.6;
    doc.front.noise = 0.02;
    std::vector<std::uint8_t> raw = RenderFront(doc);
    ASSERT_EQ(funcOCRLoadRawImage(AsRaw(raw)), kOCRLoaded);
    funcOCRRemoveSpecks();
    const int n = funcOCRFindBoxes();
    int digits = 0, matched = 0;
    for (const TruthBox& t : TruthBoxes(doc)) {
      if (t.ch < '0' || t.ch > '9') continue;
      ++digits;
      for (int i = 0; i < n; ++i) {
        const OCRCharBox& b = funcOCRBoxList().boxes[i];
        if (std::abs(b.left - t.left) <= 2 && std::abs(b.right - t.right) <= 2 && std::abs(b.top - t.top) <= 2 &&
            std::abs(b.bottom - t.bottom) <= 2)
          ++matched;
      }
    }
    EXPECT_EQ(matched, digits) << dpi;
    EXPECT_EQ(n, digits) << dpi;  // the symbols' pieces are too small for a box
  }
}

}  // namespace
