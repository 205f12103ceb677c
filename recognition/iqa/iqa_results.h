// The quality analysis's result record, what a run is asked to test and
// what it reports as failed.
#pragma once
#include <stdint.h>

#include <cstdint>

// IQAResults: 32 signed 32-bit slots filled by the quality tests, owned by
// the caller. The public interface (api/include/quor_types.h) defines the
// same record token for token under the same guard, so either may come
// first.
#ifndef QUOR_IQA_RESULTS_RECORD
#define QUOR_IQA_RESULTS_RECORD
struct IQAResults { int32_t slot[32]; };
#endif
static_assert(sizeof(IQAResults) == 32 * sizeof(std::int32_t));

constexpr int kIQAResultSlots = 32;

// What each slot holds. Pixel measures are in pixels of the bitmap after
// the crop.
enum IQASlot : int {
  kIQASlotCropped = 0,         // pixels removed by the auto-crop
  kIQASlotSpeckles = 1,        // black pixels of the specks erased
  kIQASlotStandardSize = 2,    // matching standard check size, -1 none
  kIQASlotSkew = 3,            // skew in pixels, 0 when the printed lines are level
  kIQASlotCornerTopLeft = 4,   // corner measures, then top right, bottom left, bottom right
  kIQASlotSolidLine = 8,       // row of a solid black line, 0 none
  kIQASlotCodeLineGrade = 9,   // code-line quality 1 to 10
  kIQASlotBlackPercent = 10,   // -1 for an empty bitmap
  kIQASlotCompressedSize = 11,
  kIQASlotAmountBox = 12,      // -1 no amount position known
  kIQASlotLegalAmount = 13,    // field results: legal amount, payee, date, signature, memo
  kIQASlotPayee = 14,
  kIQASlotDate = 15,
  kIQASlotSignature = 16,
  kIQASlotMemo = 17,
  kIQASlotDarkAreas = 18,
  kIQASlotDarkBands = 19,
  kIQASlotStreaks = 20,        // IQAStreakFlags
  kIQASlotContrast = 21,       // gray entry only
  kIQASlotFocus = 22,          // gray entry only
  kIQASlotDocumentSize = 23,   // width in tenths x 256 + height in tenths
  kIQASlotResolution = 24,     // horizontal dpi
  kIQASlotSkewAngle = 25,      // tenths of a degree
  kIQASlotTopEdge = 26,        // 0 even, 1 too small, 2 ragged, -1 not tested
  kIQASlotEndorsement = 27,    // endorsement marks
  kIQASlotReversed = 30,       // the best-image scan's own: the document was turned round
  kIQASlotRearBlack = 31,      // the best-image scan's own: the rear's black percentage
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
