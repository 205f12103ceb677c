// The driver: each test of the mask switched on alone over a cheque that
// fails only that test, a clean cheque that passes them all, the slots of
// the tests that only measure, the sorting of the printed lines into the
// cheque's fields, and the write-back by update mode.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <string>
#include <vector>

#include "micr/verify.h"
#include "micr/verify_state.h"
#include "recognition/iqa/iqa_bitmap.h"
#include "recognition/iqa/iqa_content.h"
#include "recognition/iqa/iqa_driver.h"
#include "recognition/iqa/iqa_geometry.h"
#include "recognition/iqa/iqa_sizes.h"
#include "tests/recognition/iqa/iqa_support.h"

using namespace iqa_test;

namespace {

// The limits the best-image scan passes by default.
constexpr int kMaxSpeckles = 1200, kMinQuality = 5, kMaxCorner = 60;

// The tests that can fail, and the flag each sets.
struct Failing {
  const char* name;
  std::uint32_t test;
  int flag;
};
constexpr Failing kFailing[] = {
    {"AutoCrop", kIQATestAutoCrop, kIQAFailCropped},        {"Speckles", kIQATestSpeckles2, kIQAFailSpeckles},
    {"StandardSize", kIQATestStandardSize, kIQAFailStandardSize}, {"Skew", kIQATestSkew, kIQAFailSkew},
    {"Corners", kIQATestCorners, kIQAFailCorner},           {"SolidLine", kIQATestSolidLine, kIQAFailSolidLine},
    {"CodeLine", kIQATestCodeLine, kIQAFailCodeLine},
};
std::uint32_t AllFailing() {
  std::uint32_t m = 0;
  for (const Failing& f : kFailing) m |= f.test;
  return m;
}

class DriverTest : public IqaTest {
 protected:
  // Runs the mask on the side (update mode 0): the failure flags.
  int Run(const synth::DocumentSpec& doc, std::uint32_t mask, bool rear = false) {
    raw_ = RawOf(doc, rear);
    // The document's own size is the standard one (a little slack for
    // the track the crop takes away).
    const RawImage* r = AsRaw(raw_);
    const int tenthsW = (r->width * 10 + r->dpi / 20) / r->dpi, tenthsH = (r->height * 10 + r->dpi / 20) / r->dpi;
    funcSetStandardCheckSizes(1, 0, tenthsW, tenthsH, standardSlack_);
    if (LoadIQAMemoryFromMem(r, kGrayThreshold) != IQALoaded) return -1;
    request_.mask = mask;
    return TestIQADocument(kIQALeaveImage, nullptr, nullptr, request_, &results_);
  }
  std::int32_t Slot(int i) const { return results_.slot[i]; }

  void SetUp() override {
    IqaTest::SetUp();
    request_.maxSpeckles = kMaxSpeckles;
    request_.minQuality = kMinQuality;
    request_.maxCorner = kMaxCorner;
    request_.codeLine = codeLine_.c_str();
    request_.opticalLine = codeLine_.c_str();
    request_.confidences = confidences_.c_str();
    // The optical read repeated the magnetic line.
    verify::ClearOutcome();
    verify::Flag(kVerifyIdentical);
  }

  std::string codeLine_ = ":021000021: 123456789<", confidences_ = std::string(codeLine_.size(), '4');
  int standardSlack_ = 3;
  IQARequest request_;
  IQAResults results_{};
  std::vector<std::uint8_t> raw_;
};

// A cheque cut out of the track (as the device crops it) that passes every
// test, and one that fails each test in turn.
synth::DocumentSpec CleanCheque() { return Cheque(21, false); }

synth::DocumentSpec FailingCheque(std::uint32_t test) {
  synth::DocumentSpec doc = CleanCheque();
  switch (test) {
    case kIQATestAutoCrop: doc.front.darkTrack = true; break;
    case kIQATestSpeckles2: doc.front.speckles = 400; break;
    case kIQATestSkew:
      doc.front.darkTrack = true;
      doc.front.skewDeg = 2;
      break;
    case kIQATestCorners: doc.tornCorners = {synth::TornCorner{synth::Corner::TopLeft, 1.0, 1.0, 0.01}}; break;
    case kIQATestSolidLine: {
      synth::Field rule;
      rule.kind = synth::FieldKind::Background;
      rule.mark = synth::Mark::Rule;
      rule.box = {0, 1.3, doc.widthIn, 1.33};
      doc.fields.push_back(rule);
      break;
    }
    default: break;
  }
  return doc;
}

TEST_F(DriverTest, CleanChequePassesEveryTest) {
  EXPECT_EQ(Run(CleanCheque(), AllFailing()), 0);
  EXPECT_EQ(Slot(kIQASlotCropped), 0);
  EXPECT_LT(Slot(kIQASlotSpeckles), kMaxSpeckles);
  EXPECT_EQ(Slot(kIQASlotStandardSize), 0);
  EXPECT_EQ(Slot(kIQASlotSkew), 0);
  EXPECT_EQ(Slot(kIQASlotSkewAngle), 0);
  EXPECT_LT(*std::max_element(&results_.slot[kIQASlotCornerTopLeft], &results_.slot[kIQASlotCornerTopLeft + 4]),
            kMaxCorner);
  EXPECT_EQ(Slot(kIQASlotSolidLine), 0);
  EXPECT_EQ(Slot(kIQASlotCodeLineGrade), 10);
  EXPECT_EQ(g_IQABitmap.bits, nullptr);  // the run ends with the bitmap freed
}

class EachTestAlone : public DriverTest, public ::testing::WithParamInterface<Failing> {};

TEST_P(EachTestAlone, FailsTheChequeMadeToFailIt) {
  const Failing& f = GetParam();
  if (f.test == kIQATestCodeLine) codeLine_ = ":0210@@021: 123456789<", request_.codeLine = codeLine_.c_str();
  if (f.test == kIQATestStandardSize) standardSlack_ = -1;  // the table holds no size of it
  const synth::DocumentSpec doc = FailingCheque(f.test);
  EXPECT_EQ(Run(doc, f.test), f.flag);
  // The others pass on it. The crop keeps out of it: a track that is not
  // cropped is part of the picture the others judge.
  if (f.test != kIQATestAutoCrop) {
    EXPECT_EQ(Run(doc, AllFailing() & ~kIQATestAutoCrop), f.flag);
  }
  // And the clean cheque passes the test alone.
  codeLine_ = ":021000021: 123456789<", request_.codeLine = codeLine_.c_str();
  standardSlack_ = 3;
  EXPECT_EQ(Run(CleanCheque(), f.test), 0);
}

INSTANTIATE_TEST_SUITE_P(Driver, EachTestAlone, ::testing::ValuesIn(kFailing),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DriverTest, FailuresGiveTheirMeasures) {
  Run(FailingCheque(kIQATestAutoCrop), kIQATestAutoCrop);
  EXPECT_GT(Slot(kIQASlotCropped), 4 * 16);  // the track, about 24 pixels a side
  Run(FailingCheque(kIQATestSpeckles2), kIQATestSpeckles2);
  EXPECT_GE(Slot(kIQASlotSpeckles), kMaxSpeckles);
  Run(FailingCheque(kIQATestSkew), kIQATestSkew);
  // 2 degrees: the index tan(2 degrees) x 256 = 8 is 18 tenths.
  EXPECT_GT(Slot(kIQASlotSkew), 16);
  EXPECT_NEAR(Slot(kIQASlotSkewAngle), 20, 3);
  Run(FailingCheque(kIQATestCorners), kIQATestCorners);
  EXPECT_GE(Slot(kIQASlotCornerTopLeft), kMaxCorner);
  EXPECT_LT(Slot(kIQASlotCornerTopLeft + 1), 16);
  const synth::DocumentSpec lined = FailingCheque(kIQATestSolidLine);
  Run(lined, kIQATestSolidLine);
  EXPECT_NEAR(Slot(kIQASlotSolidLine), 1.3 * 200, 2);
}

// Every run fills the document's size, resolution, black share and top
// edge; a mask of 0 runs nothing else and still frees the bitmap.
TEST_F(DriverTest, MaskOfNothing) {
  std::fill(std::begin(results_.slot), std::end(results_.slot), 77);
  const synth::DocumentSpec doc = CleanCheque();
  EXPECT_EQ(Run(doc, 0), 0);
  const int w = static_cast<int>(doc.widthIn * 200 + 7) / 8 * 8, h = static_cast<int>(doc.heightIn * 200 + 0.5);
  EXPECT_EQ(Slot(kIQASlotDocumentSize), (w * 10 / 200) * 256 + h * 10 / 200);
  EXPECT_EQ(Slot(kIQASlotResolution), 200);
  EXPECT_EQ(Slot(kIQASlotSkewAngle), 0);
  EXPECT_EQ(Slot(kIQASlotTopEdge), -1);
  EXPECT_GT(Slot(kIQASlotBlackPercent), 0);
  EXPECT_LT(Slot(kIQASlotBlackPercent), 20);
  for (int i = 0; i <= kIQASlotStreaks; ++i) {
    EXPECT_EQ(Slot(i), i == kIQASlotBlackPercent ? Slot(i) : 0) << i;
  }
  for (int i : {21, 22, 27, 28, 29, 30, 31}) EXPECT_EQ(Slot(i), 77) << i;
  EXPECT_EQ(g_IQABitmap.bits, nullptr);
}

// The fields of cheques with some of them left blank: each field's slot
// says whether it was written, the amount box holds the amount.
TEST_F(DriverTest, FieldsOfChequesFilledInOrLeftBlank) {
  const std::uint32_t fields = kIQATestFields;
  const synth::FieldKind blanks[][2] = {{synth::FieldKind::Payee, synth::FieldKind::Memo},
                                        {synth::FieldKind::Date, synth::FieldKind::LegalAmount},
                                        {synth::FieldKind::Signature, synth::FieldKind::Payee},
                                        {synth::FieldKind::Memo, synth::FieldKind::Date}};
  std::uint32_t seed = 30;
  for (const auto& blank : blanks) {
    SCOPED_TRACE(seed);
    synth::DocumentSpec doc = Cheque(seed++, true);
    std::erase_if(doc.fields, [&](const synth::Field& f) { return f.kind == blank[0] || f.kind == blank[1]; });
    auto expected = [&](synth::FieldKind k) { return synth::FindField(doc, k) ? kIQARegionData : kIQARegionEmpty; };
    EXPECT_EQ(Run(doc, fields | kIQATestAutoCrop), kIQAFailCropped);
    EXPECT_EQ(Slot(kIQASlotAmountBox), kIQARegionData);
    EXPECT_EQ(Slot(kIQASlotLegalAmount), expected(synth::FieldKind::LegalAmount));
    EXPECT_EQ(Slot(kIQASlotPayee), expected(synth::FieldKind::Payee));
    EXPECT_EQ(Slot(kIQASlotDate), expected(synth::FieldKind::Date));
    EXPECT_EQ(Slot(kIQASlotSignature), expected(synth::FieldKind::Signature));
    EXPECT_EQ(Slot(kIQASlotMemo), expected(synth::FieldKind::Memo));
  }
}

TEST_F(DriverTest, FailedSpecklesOrSkewLeaveTheFieldsUntested) {
  EXPECT_EQ(Run(FailingCheque(kIQATestSpeckles2), kIQATestSpeckles2 | kIQATestFields), kIQAFailSpeckles);
  for (int i = kIQASlotAmountBox; i <= kIQASlotMemo; ++i) EXPECT_EQ(Slot(i), -1) << i;
  EXPECT_EQ(Run(FailingCheque(kIQATestSkew), kIQATestSkew | kIQATestPayee), kIQAFailSkew);
  for (int i = kIQASlotAmountBox; i <= kIQASlotMemo; ++i) EXPECT_EQ(Slot(i), -1) << i;
  // A field not asked for stays 0.
  EXPECT_EQ(Run(CleanCheque(), kIQATestPayee), 0);
  EXPECT_EQ(Slot(kIQASlotPayee), kIQARegionData);
  EXPECT_EQ(Slot(kIQASlotDate), 0);
  EXPECT_EQ(Slot(kIQASlotAmountBox), 0);
}

TEST_F(DriverTest, MeasuringTestsFillOnlyTheirSlots) {
  // A dark patch of 3.5 x 2 inches, a scanner line down the page and a
  // second sheet under the cheque.
  synth::DocumentSpec doc = CleanCheque();
  synth::Field patch, streak;
  patch.kind = streak.kind = synth::FieldKind::Background;
  patch.mark = streak.mark = synth::Mark::Rule;
  patch.box = {1.0, 0.4, 4.5, 2.4};
  streak.box = {5.0, 0, 5.012, doc.heightIn};
  doc.fields.push_back(patch);
  doc.fields.push_back(streak);
  doc.secondSheet = synth::OverlappingSheet(doc, 2.0, doc.widthIn, doc.heightIn + 0.4);
  const std::uint32_t measures = kIQATestDarkAreas | kIQATestDarkBands | kIQATestStreaks | kIQATestTopEdge;
  EXPECT_EQ(Run(doc, measures), 0);
  EXPECT_GE(Slot(kIQASlotDarkAreas), 1);
  EXPECT_GE(Slot(kIQASlotDarkBands), 1);
  EXPECT_NE(Slot(kIQASlotStreaks), 0);
  EXPECT_EQ(Slot(kIQASlotTopEdge), 2);
  // Not asked for, nothing is measured.
  EXPECT_EQ(Run(doc, 0), 0);
  for (int i : {kIQASlotDarkAreas, kIQASlotDarkBands, kIQASlotStreaks}) EXPECT_EQ(Slot(i), 0);
  EXPECT_EQ(Slot(kIQASlotTopEdge), -1);
  // The clean cheque has none of them.
  EXPECT_EQ(Run(CleanCheque(), measures), 0);
  for (int i : {kIQASlotDarkAreas, kIQASlotDarkBands, kIQASlotStreaks, kIQASlotTopEdge}) EXPECT_EQ(Slot(i), 0) << i;
}

TEST_F(DriverTest, EndorsementMarksOfTheRear) {
  synth::DocumentSpec doc = CleanCheque();
  doc.rear.bitsPerPixel = 1;
  request_.endorseFirstRow = 100;
  request_.endorseLastRow = static_cast<int>(doc.heightIn * 200) - 200;
  request_.endorseCharHeight = 21;
  request_.endorseMinMarks = 8;
  EXPECT_EQ(Run(doc, kIQATestEndorsement, true), 0);
  EXPECT_EQ(Slot(kIQASlotEndorsement), 8);
  doc.rear.decorations = false;
  EXPECT_EQ(Run(doc, kIQATestEndorsement, true), 0);
  EXPECT_EQ(Slot(kIQASlotEndorsement), 0);
}

// --- The printed lines as cheque fields ----------------------------------------

class LinesTest : public IqaTest {
 protected:
  // A white 6 x 2.8 inch bitmap at 200 dpi with these lines in its table.
  void Lines(std::initializer_list<IQALine> lines) {
    ASSERT_EQ(Load(bwtest::blankPage(1200, 560)), IQALoaded);
    g_IQALineTable.count = 0;
    for (const IQALine& l : lines) g_IQALineTable.lines[g_IQALineTable.count++] = l;
  }
};

constexpr IQALine kSignature{800, 480, 1150, 480}, kMemo{100, 480, 500, 481}, kDate{850, 140, 1100, 140};
constexpr IQALine kPayee{150, 220, 850, 222}, kLegalAmount{60, 290, 980, 290};

TEST_F(LinesTest, ALineOfEachField) {
  Lines({kDate, kPayee, kLegalAmount, kMemo, kSignature});
  const IQAChequeLines f = IQAClassifyLines();
  EXPECT_EQ(f.date, 0);
  EXPECT_EQ(f.payee, 1);
  EXPECT_EQ(f.legalAmount, 2);
  EXPECT_EQ(f.memo, 3);
  EXPECT_EQ(f.signature, 4);
  // No '$': the amount follows the payee line.
  EXPECT_EQ(f.amountColumn, kPayee.xEnd + 8);
  EXPECT_EQ(f.amountRow, kPayee.yEnd);
  // The lower long line first: the upper one is still the payee's.
  Lines({kLegalAmount, kPayee});
  EXPECT_EQ(IQAClassifyLines().payee, 1);
}

TEST_F(LinesTest, TwiceWhereOneMayStand) {
  Lines({kSignature, kSignature, kDate, kDate, kMemo, IQALine{120, 470, 450, 470}});
  const IQAChequeLines f = IQAClassifyLines();
  EXPECT_EQ(f.signature, kIQATwoLines);
  EXPECT_EQ(f.date, kIQATwoLines);
  EXPECT_EQ(f.memo, 5);  // the last one
}

TEST_F(LinesTest, LongLinesOutsideAQuarterToAnInchApart) {
  const int Y = 200;
  for (int apart : {Y / 4, Y + 1}) {
    SCOPED_TRACE(apart);
    Lines({kPayee, IQALine{60, kPayee.yStart + apart, 980, kPayee.yStart + apart}});
    const IQAChequeLines f = IQAClassifyLines();
    EXPECT_EQ(f.payee, kIQANoLine);
    EXPECT_EQ(f.legalAmount, kIQANoLine);
  }
  // A third long line is not looked at, even where it would have fitted.
  Lines({kPayee, IQALine{60, kPayee.yStart + 10, 980, kPayee.yStart + 10}, kLegalAmount});
  EXPECT_EQ(IQAClassifyLines().payee, kIQANoLine);
}

TEST_F(LinesTest, AmountAfterTheDollarSign) {
  Lines({kPayee, kLegalAmount});
  g_IQADollarBox = {880, 200, 897, 230};
  IQAChequeLines f = IQAClassifyLines();
  EXPECT_EQ(f.amountColumn, 897 + 8);
  EXPECT_EQ(f.amountRow, kPayee.yEnd);
  // A '$' far from the payee line: no amount position.
  g_IQADollarBox = {880, 100, 897, 130};
  f = IQAClassifyLines();
  EXPECT_EQ(f.amountColumn, -1);
  EXPECT_EQ(f.amountRow, -1);
  // Without a payee line the '$''s foot is the row.
  Lines({kDate});
  f = IQAClassifyLines();
  EXPECT_EQ(f.amountColumn, 897 + 8);
  EXPECT_EQ(f.amountRow, 130);
  // Neither: unknown.
  g_IQADollarBox = {-1, -1, -1, -1};
  EXPECT_EQ(IQAClassifyLines().amountRow, -1);
}

// --- Update modes ----------------------------------------------------------------

class WriteBackDriverTest : public DriverTest {};

// Speckles of 3 x 3 pixels on a 300-dpi page: level 2 leaves them, but
// becomes level 3 when the cleaned page is written back.
TEST_F(WriteBackDriverTest, SpeckleLevelTwoIsThreeAtThreeHundredDpiWhenWrittenBack) {
  Page p = bwtest::blankPage(1800, 800);
  for (int i = 0; i < 10; ++i) Line(p, 200 + 100 * i, 400, 202 + 100 * i, 400, 3);
  TiffOptions at300;
  at300.xResolution = at300.yResolution = 300;
  request_.mask = kIQATestSpeckles2;
  ASSERT_EQ(Load(p, at300), IQALoaded);
  TestIQADocument(kIQALeaveImage, nullptr, nullptr, request_, &results_);
  EXPECT_EQ(Slot(kIQASlotSpeckles), 0);
  ASSERT_EQ(Load(p, at300), IQALoaded);
  TestIQADocument(kIQAWriteFile, nullptr, "", request_, &results_);
  EXPECT_EQ(Slot(kIQASlotSpeckles), 90);
  // At 200 dpi it stays level 2.
  ASSERT_EQ(Load(p), IQALoaded);
  TestIQADocument(kIQAWriteFile, nullptr, "", request_, &results_);
  EXPECT_EQ(Slot(kIQASlotSpeckles), 0);
}

TEST_F(WriteBackDriverTest, CleanedPageIntoATiffFileWithItsSize) {
  const synth::DocumentSpec doc = CleanCheque();
  raw_ = RawOf(doc);
  ASSERT_EQ(LoadIQAMemoryFromMem(AsRaw(raw_), kGrayThreshold), IQALoaded);
  request_.mask = kIQATestCompressedSize | kIQATestSpeckles2 | kIQATestEraseBorder;
  ASSERT_EQ(TestIQADocument(kIQAWriteFile, nullptr, "cleaned.tif", request_, &results_), 0);
  TIFFSetWarningHandler(nullptr);
  TIFF* t = TIFFOpen(sb.hostPath("cleaned.tif").c_str(), "r");
  ASSERT_NE(t, nullptr);
  std::uint64_t* counts = nullptr;
  ASSERT_EQ(TIFFGetField(t, TIFFTAG_STRIPBYTECOUNTS, &counts), 1);
  EXPECT_EQ(Slot(kIQASlotCompressedSize), static_cast<std::int32_t>(counts[0]));
  // The border was erased before the write: the top 40 rows are white.
  std::uint32_t width = 0;
  TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &width);
  std::vector<std::uint8_t> row(TIFFScanlineSize(t));
  bool white = true;
  for (std::uint32_t y = 0; y < 40; ++y) {
    TIFFReadScanline(t, row.data(), y);
    white = white && std::all_of(row.begin(), row.end(), [](std::uint8_t b) { return b == 0; });
  }
  TIFFClose(t);
  EXPECT_TRUE(white);
  // From memory, without a write, the size is unknown.
  ASSERT_EQ(LoadIQAMemoryFromMem(AsRaw(raw_), kGrayThreshold), IQALoaded);
  TestIQADocument(kIQALeaveImage, nullptr, nullptr, request_, &results_);
  EXPECT_EQ(Slot(kIQASlotCompressedSize), -1);
}

// Into the RawImage: cleaned and erased only when every test passed.
TEST_F(WriteBackDriverTest, BorderErasedOnlyWhenEveryTestPassed) {
  for (bool failing : {false, true}) {
    SCOPED_TRACE(failing);
    raw_ = RawOf(Cheque(21, true));
    ASSERT_EQ(LoadIQAMemoryFromMem(AsRaw(raw_), kGrayThreshold), IQALoaded);
    request_.mask = failing ? kIQATestEraseBorder | kIQATestCodeLine : kIQATestEraseBorder;
    codeLine_ = failing ? "@@@" : codeLine_;
    request_.codeLine = codeLine_.c_str();
    EXPECT_EQ(TestIQADocument(kIQAWriteImage, AsRaw(raw_), nullptr, request_, &results_),
              failing ? kIQAFailCodeLine : 0);
    const RawImage* r = AsRaw(raw_);
    ASSERT_EQ(r->bitsPerPixel, 1);
    const std::uint8_t* top = RawRows(r);
    const bool white = std::all_of(top, top + 40 * RawRowBytes(r->width, 1), [](std::uint8_t b) { return b == 0; });
    // The dark track along the top is erased, or left.
    EXPECT_EQ(white, !failing);
  }
}

}  // namespace
