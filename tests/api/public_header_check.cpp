// The public header beside the library's own declarations of the same
// calls: C functions cannot be overloaded, so any difference between a
// public declaration and the library's fails this file's compilation.
#include "api/include/quorapi.h"

#include "core/backend.h"
#include "core/scanner_models.h"
#include "imaging/devmem.h"
#include "imaging/image_files.h"
#include "recognition/zrnscan_call.h"

#include "api/ini.h"
#include "api/scan.h"
#include "api/statistics.h"
#include "devices/rk200/rk200_callbacks.h"
#include "devices/rk200/rk200_capture.h"
#include "devices/rk200/rk200_controls.h"
#include "devices/rk200/rk200_print.h"
#include "imaging/endorse.h"
#include "imaging/gray_saturate.h"
#include "imaging/image_window.h"
#include "imaging/raw_image.h"
#include "imaging/tiff_border.h"
#include "imaging/tiff_combine.h"
#include "imaging/tiff_micr_tag.h"
#include "imaging/tiff_page.h"
#include "imaging/virtual_endorse.h"
#include "recognition/iqa/iqa_sizes.h"
#include "recognition/iqa/iqa_status.h"
#include "recognition/zrnscan.h"
#include "recognition/zrnscan_buffers.h"
#include "recognition/zrnscan_endorse.h"
#include "recognition/zrnscan_expect.h"
#include "recognition/zrnscan_kept.h"

static_assert(sizeof(RawImage) == 8);

// The public names the library's own code spells otherwise: the same
// numbers.
static_assert(QUOR_JOB_FRONT == kScanFront && QUOR_JOB_REAR == kScanRear && QUOR_JOB_CODE_LINE == kScanCodeLine &&
              QUOR_JOB_ALL == kScanAll);
static_assert(QUOR_FORMAT_G4_TIFF == kFormatG4Tiff && QUOR_FORMAT_BMP == kFormatBMP && QUOR_FORMAT_JPEG == kFormatJPEG);
static_assert(QUOR_MEMORY_IMAGE_BYTES_RK400 == kDeviceMemoryImageBytes);
static_assert(QUOR_CODE_LINE_CHARS + 1 <= static_cast<int>(sizeof ScanOutcome{}.codeLine));
static_assert(QUOR_TYPE_Q1000 == kTypeQ1000 && QUOR_TYPE_Q1500 == kTypeQ1500 && QUOR_TYPE_ZE30 == kTypeZE30 &&
              QUOR_TYPE_RK200 == kTypeRK200 && QUOR_TYPE_RK230 == kTypeRK230 && QUOR_TYPE_RK300 == kTypeRK300 &&
              QUOR_TYPE_RK314 == kTypeRK314 && QUOR_TYPE_RK400 == kTypeRK400 && QUOR_TYPE_RK440 == kTypeRK440 &&
              QUOR_TYPE_UNKNOWN_MODEL == kTypeUnknownModel);
static_assert(QUOR_MODEL_ZE30 == kModelZE30 && QUOR_MODEL_RK200 == kModelRK200 && QUOR_MODEL_RK205 == kModelRK205 &&
              QUOR_MODEL_RK215 == kModelRK215 && QUOR_MODEL_RK220 == kModelRK220 && QUOR_MODEL_RK230 == kModelRK230 &&
              QUOR_MODEL_RK240 == kModelRK240 && QUOR_MODEL_RK440 == kModelRK440);
static_assert(QUOR_ZRNSCAN_FULL_SEARCH == kZRNFullSearch && QUOR_ZRNSCAN_SIMPLE_THRESHOLD == kZRNSimpleThreshold &&
              QUOR_ZRNSCAN_WRITE_BACK == kZRNWriteBack && QUOR_ZRNSCAN_GRAY_AS_BMP == kZRNGrayAsBMP &&
              QUOR_ZRNSCAN_SMOOTH == kZRNSmooth && QUOR_ZRNSCAN_GRAY_AS_AREA == kZRNGrayAsArea &&
              QUOR_ZRNSCAN_RAISE_BLACK == kZRNRaiseBlack && QUOR_ZRNSCAN_GRAY_TO_CALLER == kZRNGrayToCaller &&
              QUOR_ZRNSCAN_REAR_QUALITY == kZRNRearQuality && QUOR_ZRNSCAN_REDUCE_TO_240 == kZRNReduceTo240 &&
              QUOR_ZRNSCAN_REVERSED_TEST == kZRNReversedTest && QUOR_ZRNSCAN_SECOND_PASS == kZRNSecondPass &&
              QUOR_ZRNSCAN_REDUCE_TO_200 == kZRNReduceTo200 && QUOR_ZRNSCAN_REAR_THRESHOLD == kZRNRearThreshold);
