// The quality analysis's result record, what a run is asked to test and
// what it reports as failed.
#pragma once
#include <cstdint>

#include "core/include/quor_iqa.h"

// IQAResults: 32 signed 32-bit slots filled by the quality tests, owned by
// the caller; the record and its slots are those of the public interface.
static_assert(sizeof(IQAResults) == 32 * sizeof(std::int32_t));

constexpr int kIQAResultSlots = QUOR_IQA_SLOTS;

// The slots by the library's names (what each holds: the public header).
enum IQASlot : int {
  kIQASlotCropped = QUOR_IQA_CROPPED,
  kIQASlotSpeckles = QUOR_IQA_SPECKLES,
  kIQASlotStandardSize = QUOR_IQA_STANDARD_SIZE,
  kIQASlotSkew = QUOR_IQA_SKEW,
  kIQASlotCornerTopLeft = QUOR_IQA_CORNER_TOP_LEFT,
  kIQASlotSolidLine = QUOR_IQA_SOLID_LINE,
  kIQASlotCodeLineGrade = QUOR_IQA_CODE_LINE_GRADE,
  kIQASlotBlackPercent = QUOR_IQA_BLACK_PERCENT,
  kIQASlotCompressedSize = QUOR_IQA_COMPRESSED_SIZE,
  kIQASlotAmountBox = QUOR_IQA_AMOUNT_BOX,
  kIQASlotLegalAmount = QUOR_IQA_LEGAL_AMOUNT,
  kIQASlotPayee = QUOR_IQA_PAYEE,
  kIQASlotDate = QUOR_IQA_DATE,
  kIQASlotSignature = QUOR_IQA_SIGNATURE,
  kIQASlotMemo = QUOR_IQA_MEMO,
  kIQASlotDarkAreas = QUOR_IQA_DARK_AREAS,
  kIQASlotDarkBands = QUOR_IQA_DARK_BANDS,
  kIQASlotStreaks = QUOR_IQA_STREAKS,
  kIQASlotContrast = QUOR_IQA_CONTRAST,
  kIQASlotFocus = QUOR_IQA_FOCUS,
  kIQASlotDocumentSize = QUOR_IQA_DOCUMENT_SIZE,
  kIQASlotResolution = QUOR_IQA_RESOLUTION,
  kIQASlotSkewAngle = QUOR_IQA_SKEW_ANGLE,
  kIQASlotTopEdge = QUOR_IQA_TOP_EDGE,
  kIQASlotEndorsement = QUOR_IQA_ENDORSEMENT,
  kIQASlotReversed = QUOR_IQA_REVERSED,
  kIQASlotRearBlack = QUOR_IQA_REAR_BLACK,
};

// IQATestMask bits: the tests a run makes.
enum IQATest : std::uint32_t {
  kIQATestAutoCrop = 0x1,
  kIQATestSpeckles1 = 0x2,     // speckle removal at level 1 to 4, the highest bit wins
  kIQATestSpeckles2 = 0x4,
  kIQATestSpeckles3 = 0x8,
  kIQATestSpeckles4 = 0x10,
  kIQATestStandardSize = 0x20,
  kIQATestSkew = 0x40,
  kIQATestCorners = 0x80,
  kIQATestSolidLine = 0x100,
  kIQATestCodeLine = 0x200,
  kIQATestEndorsement = 0x400,
  kIQATestTooLight = 0x800,    // not a test of the driver: the best-image scan's penalty
  kIQATestCompressedSize = 0x1000,
  kIQATestAmountBox = 0x2000,
  kIQATestLegalAmount = 0x4000,
  kIQATestPayee = 0x8000,
  kIQATestDate = 0x10000,
  kIQATestSignature = 0x20000,
  kIQATestMemo = 0x40000,
  kIQATestDarkAreas = 0x80000,
  kIQATestDarkBands = 0x100000,
  kIQATestStreaks = 0x200000,
  kIQATestContrastFocus = 0x400000,  // the gray entry only
  kIQATestSpareMargins = 0x800000,   // the speckle removal leaves the margins
  kIQATestEraseBorder = 0x1000000,   // before a write-back
  kIQATestTopEdge = 0x2000000,
  kIQATestEraseSides = 0x4000000,    // before a write-back
};
constexpr std::uint32_t kIQATestSpeckles = kIQATestSpeckles1 | kIQATestSpeckles2 | kIQATestSpeckles3 | kIQATestSpeckles4;
constexpr std::uint32_t kIQATestFields =
    kIQATestAmountBox | kIQATestLegalAmount | kIQATestPayee | kIQATestDate | kIQATestSignature | kIQATestMemo;

// IQAFailureFlags bits: what a run found wanting (0 all passed).
enum IQAFailure : int {
  kIQAFailCropped = 0x1,
  kIQAFailSpeckles = 0x2,
  kIQAFailStandardSize = 0x20,
  kIQAFailSkew = 0x40,
  kIQAFailCorner = 0x80,
  kIQAFailSolidLine = 0x100,
  kIQAFailCodeLine = 0x200,
};
