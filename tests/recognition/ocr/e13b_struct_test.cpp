// The structural digit classifier: which boxes it reads, its width gates,
// what it hands to the probe-line classifier, and its walks at the edge of
// the image.
#include <gtest/gtest.h>

#include <bit>

#include "recognition/ocr/e13b_image.h"
#include "recognition/ocr/e13b_probe.h"
#include "recognition/ocr/e13b_struct.h"
#include "tests/recognition/ocr/e13b_support.h"

using namespace e13b_test;

namespace {

using E13BStruct = E13BFixture;

// A clean line loaded, its characters' boxes where they were printed.
std::vector<TruthBox> LoadLine(const std::string& line) {
  static std::vector<std::uint8_t> raw;
  synth::DocumentSpec doc = CleanCheque(31, line, 200);
  raw = RenderFront(doc);
  EXPECT_EQ(funcOCRLoadRawImage(AsRaw(raw)), kOCRLoaded);
  return TruthBoxes(doc);
}

OCRCharBox BoxOf(const TruthBox& t) { return {0, t.left, t.top, t.right, t.bottom, 0}; }

TEST_F(E13BStruct, CleanDigitsAreReadWithFullConfidence) {
  const std::vector<TruthBox> truth = LoadLine("0123456789");
  OCRCharBoxList& list = funcOCRBoxList();
  list.count = 0;
  for (const TruthBox& t : truth) list.boxes[list.count++] = BoxOf(t);
  EXPECT_EQ(funcOCRStructClassify(), 0);
  for (int i = 0; i < list.count; ++i) {
    EXPECT_EQ(list.boxes[i].ch, truth[static_cast<std::size_t>(i)].ch);
    EXPECT_EQ(list.boxes[i].confidence, 4);
  }
}

TEST_F(E13BStruct, BoxHeightDecidesWhetherItIsRead) {
  const std::vector<TruthBox> truth = LoadLine("3");
  struct Case {
    int extraRows;
    bool read;
  } cases[] = {{0, true}, {5, true}, {6, false}, {-4, false}};
  for (const Case& c : cases) {
    OCRCharBoxList& list = funcOCRBoxList();
    list.count = 1;
    list.boxes[0] = BoxOf(truth[0]);
    list.boxes[0].top -= c.extraRows;  // 24 rows and more above the baseline
    funcOCRStructClassify();
    EXPECT_EQ(list.boxes[0].ch != 0, c.read) << c.extraRows;
    if (!c.read) {
      EXPECT_EQ(list.boxes[0].confidence, 0);
    }
  }
}

TEST_F(E13BStruct, WidthGates) {
  // A box of 22 passes only the gates of '0' and '8', one of 13 all but
  // theirs: a '3' is found in its own box, not in one widened to 22.
  const std::vector<TruthBox> truth = LoadLine("3 8");
  OCRCharBox three = BoxOf(truth[0]), eight = BoxOf(truth[1]);
  EXPECT_EQ(funcOCRStructCandidates(three), 1u << 3);
  EXPECT_EQ(funcOCRStructCandidates(eight), 1u << 8);
  OCRCharBox wide = three;
  wide.right = wide.left + 22;
  EXPECT_EQ(funcOCRStructCandidates(wide), 0u);
  OCRCharBox narrow = eight;
  narrow.right = narrow.left + 13;
  EXPECT_EQ(funcOCRStructCandidates(narrow) & (1u << 8), 0u);
}

TEST_F(E13BStruct, SymbolsGoToTheProbeLineClassifier) {
  const std::vector<TruthBox> truth = LoadLine(":;<=");
  OCRCharBoxList& list = funcOCRBoxList();
  list.count = 0;
  for (const TruthBox& t : truth) {
    OCRCharBox b = BoxOf(t);
    b.top = b.bottom - 23;  // cells of character height on the baseline
    EXPECT_EQ(funcOCRStructCandidates(b), 0u) << t.ch;
    list.boxes[list.count++] = b;
  }
  funcOCRStructClassify();
  for (int i = 0; i < list.count; ++i) {
    EXPECT_EQ(list.boxes[i].ch, truth[static_cast<std::size_t>(i)].ch);
    EXPECT_GE(list.boxes[i].confidence, 2);
    EXPECT_LE(list.boxes[i].confidence, 3);  // the probe-line classifier's range
  }
}

TEST_F(E13BStruct, OneNeedsABlockFootUnderItsStemAndStandsAlone) {
  // Cuts from real code lines whose box holds the stem and foot of a '1'.
  // The stem stands on the foot, not at an end of it: a '6' printed
  // narrow, with a short top arm, and the left half of a '0' broken at its
  // top and bottom (the stem at the foot's left end); the right side of a
  // '0' whose left side the edge of the scan cut off (at its right end).
  // The foot is a block: a '3' and a '2' whose thin strokes the print lost
  // keep their thick right side, with the stub of the bottom bar as wide
  // as a foot on its lowest rows only, as does the left half of an '8'
  // broken down its middle (its right half a column away). A '1' stands
  // apart from its neighbours: the right side of an '8' with its left
  // piece two columns before it is part of a wider character. None is a
  // '1'; nor does the probe-line classifier, which reads the box then,
  // make a confident one of it.
  struct Case {
    const char* cut;
    OCRCharBox box;
  } cases[] = {
      {"six_short_arm", {0, 1214, 674, 1225, 696, 0}},
      {"zero_split", {0, 1256, 671, 1263, 695, 0}},
      {"zero_right_half", {0, 864, 671, 871, 696, 0}},
      {"three_arms_lost", {0, 977, 672, 987, 695, 0}},
      {"two_arms_lost", {0, 1109, 671, 1119, 694, 0}},
      {"eight_split_down", {0, 618, 670, 627, 696, 0}},
      {"eight_left_piece", {0, 979, 671, 988, 696, 0}},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> raw = RealCutPage(c.cut);
    ASSERT_EQ(funcOCRLoadRawImage(AsRaw(raw)), kOCRLoaded);
    EXPECT_EQ(funcOCRStructCandidates(c.box) & (1u << 1), 0u) << c.cut;
    OCRCharBoxList& list = funcOCRBoxList();
    list.count = 1;
    list.boxes[0] = c.box;
    funcOCRStructClassify();
    EXPECT_FALSE(list.boxes[0].ch == '1' && list.boxes[0].confidence >= 2) << c.cut;
  }
}

TEST_F(E13BStruct, ProbeReadOfABoxMustAccountForIt) {
  // Cuts from real code lines whose box no digit test reads: the
  // probe-line classifier's template reads another character in part,
  // and the box becomes a reject of the score it has. A '3' whose left
  // side the print lost is read as the on-us symbol, its square on the bar
  // of the transit symbol after it, seven columns past the box; an amount
  // symbol printed as one slanting bar, as the on-us symbol placed six
  // inked rows below the box's top; the thick right side of a '3', and the
  // right half of an '8' broken down its middle, as a '1' whose foot is no
  // block, or that stands two columns after the rest of its character.
  struct Case {
    const char* cut;
    OCRCharBox box;
    char guess;  // what the probe-line classifier alone makes of it, and at what score
    int score;
  } cases[] = {
      {"three_reaching_transit", {0, 1156, 669, 1168, 691, 0}, '<', 2},
      {"amount_symbol_merged", {0, 1615, 680, 1637, 704, 0}, '<', 2},
      {"three_thin_strokes_lost", {0, 1430, 668, 1442, 693, 0}, '1', 2},
      {"eight_right_half", {0, 1265, 671, 1274, 695, 0}, '1', 3},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> raw = RealCutPage(c.cut);
    ASSERT_EQ(funcOCRLoadRawImage(AsRaw(raw)), kOCRLoaded);
    ASSERT_EQ(funcOCRStructCandidates(c.box), 0u) << c.cut;
    OCRCharBox probed = c.box;
    funcOCRProbeClassify(&probed);
    EXPECT_EQ(probed.ch, c.guess) << c.cut;
    OCRCharBoxList& list = funcOCRBoxList();
    list.count = 1;
    list.boxes[0] = c.box;
    funcOCRStructClassify();
    EXPECT_EQ(list.boxes[0].ch, '@') << c.cut << ": not " << c.guess;
    EXPECT_EQ(list.boxes[0].confidence, c.score) << c.cut;
  }
}

TEST_F(E13BStruct, HoleWalksEndAtTheBox) {
  // A '0' whose left side bends right past the middle column, at the
  // image's left edge: from the middle of the hole, nothing stops a walk
  // to the left but the box.
  std::vector<std::uint8_t> raw = BlankRaw(300, 200, 200);
  const int T = 150, B = T + 23;
  FillRect(raw, 1, T, 17, T + 2);      // top bar
  FillRect(raw, 1, B - 2, 17, B);      // bottom bar
  FillRect(raw, 15, T, 17, B);         // right side
  for (int y = T + 3; y <= B - 3; ++y) {
    const int off = y <= T + 11 ? y - (T + 3) : (B - 3) - y;  // out to the middle row and back
    FillRect(raw, 1 + off, y, 3 + off, y);
  }
  ASSERT_EQ(funcOCRLoadRawImage(AsRaw(raw)), kOCRLoaded);
  OCRCharBoxList& list = funcOCRBoxList();
  list.count = 1;
  list.boxes[0] = {0, 0, T, 17, B, 0};
  EXPECT_EQ(funcOCRStructClassify(), 0);
  EXPECT_NE(list.boxes[0].ch, '0');
  // The same at the right edge of the image, turned.
  std::vector<std::uint8_t> mirrored = BlankRaw(300, 200, 200);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 300; ++x)
      if (RawRows(AsRaw(raw))[static_cast<std::size_t>(y) * 38 + static_cast<std::size_t>(x / 8)] & (0x80 >> (x % 8)))
        SetPixel(mirrored, 299 - x, y);
  ASSERT_EQ(funcOCRLoadRawImage(AsRaw(mirrored)), kOCRLoaded);
  list.count = 1;
  list.boxes[0] = {0, 282, T, 299, B, 0};
  EXPECT_EQ(funcOCRStructClassify(), 0);
}

}  // namespace
