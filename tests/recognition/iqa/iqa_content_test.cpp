// The content tests: the code-line grade from the verification flags, the
// endorsement marks of a rear, the printed dollar sign in the faces the
// cheques use against the characters most like it, the amount box and the
// fields above the printed lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "micr/verify.h"
#include "micr/verify_state.h"
#include "recognition/iqa/iqa_bitmap.h"
#include "recognition/iqa/iqa_content.h"
#include "recognition/iqa/iqa_geometry.h"
#include "tests/recognition/iqa/iqa_support.h"

using namespace iqa_test;

namespace {

// --- The code-line grade ---------------------------------------------------

struct GradeCase {
  const char* name;
  int flags;  // MICRVerifyFlags left by the combination
  const char* line;
  const char* confidences;
  int grade;
};

class GradeTest : public IqaTest, public ::testing::WithParamInterface<GradeCase> {};

TEST_P(GradeTest, GradeFollowsFlagsRejectsAndConfidences) {
  const GradeCase& c = GetParam();
  verify::ClearOutcome();
  verify::Flag(c.flags);
  EXPECT_EQ(VerifyMICRQuality(c.line, "optical", c.confidences), c.grade);
}

INSTANTIATE_TEST_SUITE_P(
    Grades, GradeTest,
    ::testing::Values(GradeCase{"Identical", kVerifyIdentical, "1234567890", "9999999999", 10},
                      GradeCase{"IdenticalWeak", kVerifyIdentical, "1234567890", "9191919999", 9},
                      // 8 - 1 - 2 - 8 / 4 = 3, raised to the floor of 4.
                      GradeCase{"CorrectedToTheFloor", kVerifyTransitTaken | kVerifyOpticalShort, "1234567890",
                                "2222222244", 4},
                      GradeCase{"OneCorrection", kVerifyRejectFilled, "1234567890", "4444444444", 7},
                      // '0' and '1' count twice: 2 + 2 + 1 weak = 5, 5 / 4 = 1.
                      GradeCase{"WeakDigitsCountTwice", 0, "1234567890", "0124444444", 7},
                      GradeCase{"Reviewed", kVerifyEvent, "1234567890", "4444444444", 3},
                      GradeCase{"NotVerifiedTwoRejects", kVerifyNotVerified, "12@45@7890", "4404404444", 2},
                      GradeCase{"NotVerifiedThreeRejects", kVerifyNotVerified, "12@45@78@0", "4404404404", 1},
                      GradeCase{"RejectLeft", kVerifyIdentical, "1234@67890", "4444044444", 1},
                      GradeCase{"SevenCharacters", kVerifyIdentical, "1234567", "4444444", 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(IqaTest, GradeOfAMissingTextIsOne) {
  EXPECT_EQ(VerifyMICRQuality(nullptr, "x", "4"), 1);
  EXPECT_EQ(VerifyMICRQuality("1234567890", nullptr, "4444444444"), 1);
  EXPECT_EQ(VerifyMICRQuality("1234567890", "x", nullptr), 1);
}

// The flags come from the combination itself: a magnetic line the optical
// read repeats is graded 10.
TEST_F(IqaTest, GradeOfALineTheOpticalReadRepeats) {
  char magnetic[] = ":021000021: 123456789<";
  char combined[64];
  ASSERT_EQ(funcCombineMICR(magnetic, ":021000021: 123456789<", "4444444444444444444444", combined, -4, MICRVerifySettings{}), 0);
  ASSERT_NE(funcMICRVerifyFlags() & kVerifyIdentical, 0);
  EXPECT_EQ(VerifyMICRQuality(magnetic, ":021000021: 123456789<", "4444444444444444444444"), 10);
}

// --- Endorsement marks -------------------------------------------------------

// The best-image scan's rear test: rows 100 to the height less 200,
// characters 21 rows high, 8 marks wanted.
int RearMarks() { return VerifyEndorsement(100, g_IQABitmap.height - 200, 21, 8); }

TEST_F(IqaTest, EndorsedRearHasItsMarksABlankOneNone) {
  for (std::uint32_t seed : {3u, 4u, 5u}) {
    SCOPED_TRACE(seed);
    synth::DocumentSpec doc = Cheque(seed, false);
    doc.rear.bitsPerPixel = 1;
    ASSERT_EQ(LoadSide(doc, true), IQALoaded);
    // The count stops where it reaches the marks wanted.
    EXPECT_EQ(RearMarks(), 8);
    doc.rear.decorations = false;
    ASSERT_EQ(LoadSide(doc, true), IQALoaded);
    EXPECT_EQ(RearMarks(), 0);
  }
}

// Marks of 10 x 16 pixels, 30 apart, on row 200 of a white page.
Page Marks(int count) {
  Page p = bwtest::blankPage(1000, 400);
  for (int i = 0; i < count; ++i) Line(p, 100 + 30 * i, 200, 100 + 30 * i + 9, 200, 16);
  return p;
}

TEST_F(IqaTest, EndorsementCountsMarksOfTheCharacterHeight) {
  ASSERT_EQ(Load(Marks(5)), IQALoaded);
  EXPECT_EQ(VerifyEndorsement(150, 250, 16, 3), 3);
  EXPECT_EQ(VerifyEndorsement(150, 250, 16, 5), 5);
  // Five are too few for six, and they make no band of text.
  EXPECT_EQ(VerifyEndorsement(150, 250, 16, 6), 0);
  // Characters of 40 rows: the marks are less than half of one.
  EXPECT_EQ(VerifyEndorsement(150, 250, 40, 1), 0);
  // Outside the band of rows nothing is counted.
  EXPECT_EQ(VerifyEndorsement(250, 350, 16, 1), 0);
  EXPECT_EQ(VerifyEndorsement(150, 250, 16, 0), 0);
}

TEST_F(IqaTest, EndorsementMeasuresABandOfTextInCharacters) {
  Page p = bwtest::blankPage(1000, 400);
  Line(p, 100, 200, 499, 200, 16);  // a line of joined writing 400 pixels long
  ASSERT_EQ(Load(p), IQALoaded);
  EXPECT_EQ(VerifyEndorsement(150, 250, 16, 8), 399 / 20);
  // A band measured in characters of no height: refused, not divided by.
  EXPECT_EQ(VerifyEndorsement(150, 250, -4, 8), 0);
  EXPECT_EQ(VerifyEndorsement(150, 250, -9, -1), 0);
}

// --- The dollar sign ---------------------------------------------------------

// One character printed where a cheque prints its '$', in the face.
synth::DocumentSpec Glyph(const char* family, bool bold, double pt, const char* ch) {
  synth::DocumentSpec doc;
  doc.front.bitsPerPixel = 1;
  synth::TextFace face;
  face.family = family;
  face.bold = bold;
  face.sizePt = pt;
  doc.fields = {synth::TextField(synth::FieldKind::DollarSign, face, ch, 4.3, 1.1)};
  return doc;
}

const char* const kFaces[] = {"Liberation Sans", "Liberation Serif", "Liberation Mono",
                              "DejaVu Sans",     "DejaVu Serif",     "DejaVu Sans Mono"};

TEST_F(IqaTest, DollarSignFoundInEveryFaceAndSize) {
  for (const char* family : kFaces) {
    for (bool bold : {false, true}) {
      for (double pt : {10.0, 12.0, 14.0, 16.0}) {
        SCOPED_TRACE(std::string(family) + (bold ? " bold " : " ") + std::to_string(pt));
        const synth::DocumentSpec doc = Glyph(family, bold, pt, "$");
        ASSERT_FALSE(doc.fields[0].box.Empty()) << "no face";
        ASSERT_EQ(LoadSide(doc), IQALoaded);
        ASSERT_EQ(IQAFindDollarSign(), 0);
        const synth::PixelBox ink = InBitmap(doc, doc.fields[0].box);
        const IQADollarBox& k = g_IQADollarBox;
        EXPECT_NEAR(k.left, ink.x0, 2);
        EXPECT_NEAR(k.top, ink.y0, 2);
        EXPECT_NEAR(k.right, ink.x1 - 1, 2);
        EXPECT_NEAR(k.bottom, ink.y1 - 1, 2);
      }
    }
  }
}

// The characters most like a '$' at the size of the cheques' own text
// (10 points, the fill face's): shorter than the 20 rows of a '$' of that
// size, or refused by its flat top (a '5') or its closed bottom. Larger
// ones may pass: the checks look for the caps, the middle stroke, the
// curls and the two openings that a round-topped S (from 11 points), an 8
// (from 12) or a bold 5 (from 14) share with the '$'; the search area
// keeps them out of the way on a cheque.
TEST_F(IqaTest, CharactersLikeTheDollarSignAreRefused) {
  for (const char* family : kFaces) {
    for (bool bold : {false, true}) {
      SCOPED_TRACE(std::string(family) + (bold ? " bold" : ""));
      for (const char* ch : {"S", "5", "8"}) {
        ASSERT_EQ(LoadSide(Glyph(family, bold, 10, ch)), IQALoaded);
        EXPECT_EQ(IQAFindDollarSign(), 1) << ch;
        EXPECT_EQ(g_IQADollarBox.left, -1);
      }
      for (double pt : {11.0, 12.0, 13.0}) {
        ASSERT_EQ(LoadSide(Glyph(family, bold, pt, "5")), IQALoaded);
        EXPECT_EQ(IQAFindDollarSign(), 1) << "5 at " << pt;
      }
    }
  }
}

// On whole cheques the search finds the printed '$' before the amount box,
// not the payee's letters nor the amount's figures beside it.
TEST_F(IqaTest, DollarSignOfWholeCheques) {
  for (std::uint32_t seed = 1; seed <= 8; ++seed) {
    SCOPED_TRACE(seed);
    const synth::DocumentSpec doc = Cheque(seed, false);
    ASSERT_EQ(LoadSide(doc), IQALoaded);
    ASSERT_EQ(IQAFindDollarSign(), 0);
    const synth::PixelBox ink = InBitmap(doc, synth::FindField(doc, synth::FieldKind::DollarSign)->box);
    EXPECT_NEAR(g_IQADollarBox.left, ink.x0, 2);
    EXPECT_NEAR(g_IQADollarBox.bottom, ink.y1 - 1, 2);
  }
}

TEST_F(IqaTest, DollarSignSizeLimits) {
  ASSERT_EQ(Load(bwtest::blankPage(400, 400)), IQALoaded);
  EXPECT_EQ(IQAIsDollarSign(100, 100, 132, 130), 1);  // 30 high, 32 wide: not taller than wide
  EXPECT_EQ(IQAIsDollarSign(100, 100, 120, 151), 1);  // 51 high
  EXPECT_EQ(IQAIsDollarSign(100, 100, 108, 130), 1);  // 8 wide
  EXPECT_EQ(IQAIsDollarSign(100, 100, 120, 119), 1);  // 19 high
}

// A blob of 9 to 13 columns can put its stroke's two ends in one column;
// the stroke check then fails rather than dividing by the zero columns
// between them.
TEST_F(IqaTest, NarrowBlobWithBothStrokeEndsInOneColumn) {
  Page p = bwtest::blankPage(400, 400);
  Line(p, 105, 100, 105, 124);  // one column, the whole height of the box
  ASSERT_EQ(Load(p), IQALoaded);
  EXPECT_EQ(IQAIsDollarSign(100, 100, 110, 124), 4);
}

// --- The amount box and the fields --------------------------------------------

// Short strokes of writing along row y from column x0: six pixels apart.
void Writing(Page& p, int x0, int x1, int y, int rows) {
  for (int x = x0; x < x1; x += 6) Line(p, x, y - rows, x + 1, y - rows, rows);
}

TEST_F(IqaTest, AmountBoxTellsWritingFromBoxLines) {
  Page empty = bwtest::blankPage(800, 400);
  ASSERT_EQ(Load(empty), IQALoaded);
  EXPECT_EQ(IQAVerifyAmountBox(300, 200), kIQARegionEmpty);

  Page written = empty;
  Writing(written, 320, 420, 195, 20);
  ASSERT_EQ(Load(written), IQALoaded);
  EXPECT_EQ(IQAVerifyAmountBox(300, 200), kIQARegionData);

  // Rules of 60 pixels across two of the rows sampled (165, 170, ...,
  // 195): box lines, writing or not.
  Page boxed = written;
  Line(boxed, 440, 170, 499, 170);
  Line(boxed, 440, 190, 499, 190);
  ASSERT_EQ(Load(boxed), IQALoaded);
  EXPECT_EQ(IQAVerifyAmountBox(300, 200), kIQARegionBox);
  // One rule is a single long run: no box.
  Page ruled = empty;
  Line(ruled, 440, 170, 499, 170);
  ASSERT_EQ(Load(ruled), IQALoaded);
  EXPECT_EQ(IQAVerifyAmountBox(300, 200), kIQARegionEmpty);
}

TEST_F(IqaTest, FieldAboveItsLine) {
  Page p = bwtest::blankPage(1200, 500);
  Line(p, 200, 300, 900, 300, 2);
  ASSERT_EQ(Load(p), IQALoaded);
  g_IQALineTable.lines[0] = IQALine{200, 300, 900, 300};
  g_IQALineTable.count = 1;
  EXPECT_EQ(IQAVerifyField(0, "Payee", 8, 100, 0, 0), kIQARegionEmpty);

  Writing(p, 350, 600, 296, 22);
  ASSERT_EQ(Load(p), IQALoaded);
  EXPECT_EQ(IQAVerifyField(0, "Payee", 8, 100, 0, 0), kIQARegionData);
  // Left of the writing there is none.
  EXPECT_EQ(IQAVerifyField(0, "Payee", 8, 0, 620, 0), kIQARegionEmpty);
  // Rules across two of the rows sampled (268, 273, ..., 298): a box.
  Line(p, 620, 283, 880, 283);
  Line(p, 620, 293, 880, 293);
  ASSERT_EQ(Load(p), IQALoaded);
  EXPECT_EQ(IQAVerifyField(0, "Payee", 8, 100, 0, 0), kIQARegionBox);
}

TEST_F(IqaTest, FieldOfALineTheTableDoesNotHold) {
  ASSERT_EQ(Load(bwtest::blankPage(400, 400)), IQALoaded);
  g_IQALineTable.count = 2;
  EXPECT_EQ(IQAVerifyField(-1, "Payee", 8, 0, 0, 0), kIQARegionNoLine);
  EXPECT_EQ(IQAVerifyField(-2, "Date", 6, 0, 0, 0), kIQARegionNoLine);
  EXPECT_EQ(IQAVerifyField(2, "Memo", 6, 0, 0, 0), kIQARegionNoLine);
  EXPECT_EQ(IQAVerifyField(kIQALineCapacity + 5, "Memo", 6, 0, 0, 0), kIQARegionNoLine);
}

}  // namespace
