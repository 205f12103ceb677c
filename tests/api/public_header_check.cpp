// The public header beside the library's own declarations of the same
// calls: C functions cannot be overloaded, so any difference between a
// public declaration and the library's fails this file's compilation.
#include "api/include/quorapi.h"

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
#include "recognition/zrnscan_blocks.h"
#include "recognition/zrnscan_buffers.h"
#include "recognition/zrnscan_endorse.h"
#include "recognition/zrnscan_expect.h"
#include "recognition/zrnscan_kept.h"

static_assert(sizeof(RawImage) == 8);
