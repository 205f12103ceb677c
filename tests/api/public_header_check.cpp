// The public header beside the library's own declarations of the same
// calls and names: C functions cannot be overloaded, so any difference
// between a public declaration and the library's fails this file's
// compilation. (The entry points of api/ are defined over the public
// header itself, which holds their definitions to it in the same way.)
#include "api/include/quorapi.h"

#include "core/backend.h"
#include "core/scanner_models.h"
#include "imaging/devmem.h"
#include "imaging/image_files.h"
#include "api/zrnscan/zrnscan_call.h"

#include "api/ini.h"
#include "api/scan.h"
#include "api/statistics.h"
#include "devices/rk200/rk200_callbacks.h"
#include "devices/rk200/rk200_capture.h"
#include "devices/rk200/rk200_controls.h"
#include "devices/rk200/rk200_print.h"
#include "imaging/endorsement/endorse.h"
#include "imaging/gray_saturate.h"
#include "imaging/windows/image_window.h"
#include "imaging/raw_image.h"
#include "imaging/tiff/tiff_border.h"
#include "imaging/tiff/tiff_combine.h"
#include "imaging/tiff/tiff_micr_tag.h"
#include "imaging/tiff/tiff_page.h"
#include "imaging/endorsement/virtual_endorse.h"
#include "recognition/iqa/iqa_sizes.h"
#include "recognition/iqa/iqa_status.h"
#include "api/zrnscan/zrnscan.h"
#include "api/zrnscan/zrnscan_blocks.h"
#include "api/zrnscan/zrnscan_buffers.h"
#include "api/zrnscan/zrnscan_endorse.h"
#include "core/zrnscan_expect.h"
#include "api/zrnscan/zrnscan_kept.h"

// Pixel rows start directly behind this header, at byte 8 of the buffer a caller passes to calls
// such as IQAStatusMem. A field added or widened would shift every row. The size is asserted here
// as C++ and in public_header_c.c as C, so both languages must agree on the layout.
static_assert(sizeof(RawImage) == 8);

// The public names the library's own code spells otherwise: the same
// numbers.
static_assert(QUOR_JOB_FRONT == kScanFront && QUOR_JOB_REAR == kScanRear && QUOR_JOB_CODE_LINE == kScanCodeLine &&
              QUOR_JOB_ALL == kScanAll);
// Both spellings are visible in this one translation unit, so renumbering a format on one side
// alone stops the build here, before a program and the library can disagree about a file's format.
static_assert(QUOR_FORMAT_G4_TIFF == kFormatG4Tiff && QUOR_FORMAT_BMP == kFormatBMP && QUOR_FORMAT_JPEG == kFormatJPEG);
// A byte count, not a code: if the two drifted apart, a program would reckon with a different
// image size than the library does.
static_assert(QUOR_MEMORY_IMAGE_BYTES_RK400 == kDeviceMemoryImageBytes);
// The + 1 is room for the terminating null: a limit of 80 characters would need an array of at
// least 81. The test is <= because a larger array does no harm. sizeof does not evaluate
// ScanOutcome{}, so no object is made, and codeLine must stay an array, since a pointer would
// yield only the pointer's size.
static_assert(QUOR_CODE_LINE_CHARS + 1 <= static_cast<int>(sizeof ScanOutcome{}.codeLine));
// Type numbers cross the interface as plain ints: QUORGetScannerInfo returns 30 for a connected
// ZE30, and a program compares that with its own header's constant.
static_assert(QUOR_TYPE_Q1000 == kTypeQ1000 && QUOR_TYPE_Q1500 == kTypeQ1500 && QUOR_TYPE_ZE30 == kTypeZE30 &&
              QUOR_TYPE_RK200 == kTypeRK200 && QUOR_TYPE_RK230 == kTypeRK230 && QUOR_TYPE_RK300 == kTypeRK300 &&
              QUOR_TYPE_RK314 == kTypeRK314 && QUOR_TYPE_RK400 == kTypeRK400 && QUOR_TYPE_RK440 == kTypeRK440 &&
              QUOR_TYPE_UNKNOWN_MODEL == kTypeUnknownModel);
// The model is kept apart from the type, so both lists need their own check. In init_test.cpp an
// RK205 unit initialises as type 200 with model 205, and an RK230 as type 200 with model 230.
static_assert(QUOR_MODEL_ZE30 == kModelZE30 && QUOR_MODEL_RK200 == kModelRK200 && QUOR_MODEL_RK205 == kModelRK205 &&
              QUOR_MODEL_RK215 == kModelRK215 && QUOR_MODEL_RK220 == kModelRK220 && QUOR_MODEL_RK230 == kModelRK230 &&
              QUOR_MODEL_RK240 == kModelRK240 && QUOR_MODEL_RK440 == kModelRK440);
// Only the pairs written out are compared. An option added to both headers needs its own term
// here, or a later mismatch passes unnoticed.
static_assert(QUOR_ZRNSCAN_FULL_SEARCH == kZRNFullSearch && QUOR_ZRNSCAN_SIMPLE_THRESHOLD == kZRNSimpleThreshold &&
              QUOR_ZRNSCAN_WRITE_BACK == kZRNWriteBack && QUOR_ZRNSCAN_GRAY_AS_BMP == kZRNGrayAsBMP &&
              QUOR_ZRNSCAN_SMOOTH == kZRNSmooth && QUOR_ZRNSCAN_GRAY_AS_AREA == kZRNGrayAsArea &&
              QUOR_ZRNSCAN_RAISE_BLACK == kZRNRaiseBlack && QUOR_ZRNSCAN_GRAY_TO_CALLER == kZRNGrayToCaller &&
              QUOR_ZRNSCAN_REAR_QUALITY == kZRNRearQuality && QUOR_ZRNSCAN_REDUCE_TO_240 == kZRNReduceTo240 &&
              QUOR_ZRNSCAN_REVERSED_TEST == kZRNReversedTest && QUOR_ZRNSCAN_SECOND_PASS == kZRNSecondPass &&
              QUOR_ZRNSCAN_REDUCE_TO_200 == kZRNReduceTo200 && QUOR_ZRNSCAN_REAR_THRESHOLD == kZRNRearThreshold);
// Callers pass these as the mask of the quality calls, as iqa_calls_test.cpp does with
// QUOR_IQA_TEST_TOP_EDGE. With differing values a program would request one test and get another,
// with no error from the compiler.
static_assert(QUOR_IQA_TEST_AUTO_CROP == kIQATestAutoCrop && QUOR_IQA_TEST_SPECKLES_1 == kIQATestSpeckles1 &&
              QUOR_IQA_TEST_SPECKLES_2 == kIQATestSpeckles2 && QUOR_IQA_TEST_SPECKLES_3 == kIQATestSpeckles3 &&
              QUOR_IQA_TEST_SPECKLES_4 == kIQATestSpeckles4 && QUOR_IQA_TEST_STANDARD_SIZE == kIQATestStandardSize &&
              QUOR_IQA_TEST_SKEW == kIQATestSkew && QUOR_IQA_TEST_CORNERS == kIQATestCorners &&
              QUOR_IQA_TEST_SOLID_LINE == kIQATestSolidLine && QUOR_IQA_TEST_CODE_LINE == kIQATestCodeLine &&
              QUOR_IQA_TEST_ENDORSEMENT == kIQATestEndorsement &&
              QUOR_IQA_TEST_COMPRESSED_SIZE == kIQATestCompressedSize &&
              QUOR_IQA_TEST_AMOUNT_BOX == kIQATestAmountBox && QUOR_IQA_TEST_LEGAL_AMOUNT == kIQATestLegalAmount &&
              QUOR_IQA_TEST_PAYEE == kIQATestPayee && QUOR_IQA_TEST_DATE == kIQATestDate &&
              QUOR_IQA_TEST_SIGNATURE == kIQATestSignature && QUOR_IQA_TEST_MEMO == kIQATestMemo &&
              QUOR_IQA_TEST_DARK_AREAS == kIQATestDarkAreas && QUOR_IQA_TEST_DARK_BANDS == kIQATestDarkBands &&
              QUOR_IQA_TEST_STREAKS == kIQATestStreaks && QUOR_IQA_TEST_CONTRAST_FOCUS == kIQATestContrastFocus &&
              QUOR_IQA_TEST_SPARE_MARGINS == kIQATestSpareMargins && QUOR_IQA_TEST_ERASE_BORDER == kIQATestEraseBorder &&
              QUOR_IQA_TEST_TOP_EDGE == kIQATestTopEdge && QUOR_IQA_TEST_ERASE_SIDES == kIQATestEraseSides);
// Failures are numbered separately from the tests and do not pair off with them: four speckle
// tests stand against a single speckle failure. Neither list can be derived from the other.
static_assert(QUOR_IQA_FAILED_CROPPED == kIQAFailCropped && QUOR_IQA_FAILED_SPECKLES == kIQAFailSpeckles &&
              QUOR_IQA_FAILED_STANDARD_SIZE == kIQAFailStandardSize && QUOR_IQA_FAILED_SKEW == kIQAFailSkew &&
              QUOR_IQA_FAILED_CORNER == kIQAFailCorner && QUOR_IQA_FAILED_SOLID_LINE == kIQAFailSolidLine &&
              QUOR_IQA_FAILED_CODE_LINE == kIQAFailCodeLine);
