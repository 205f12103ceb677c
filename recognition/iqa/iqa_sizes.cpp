// Standard check sizes and the comparison of two images' sizes.
#include "recognition/iqa/iqa_sizes.h"

#include <cstdlib>

#include "core/apilog.h"
#include "codecs/bilevel/bw_view.h"
#include "core/status_codes.h"
#include "imaging/tiff/tiff_page.h"
#include "platform/files.h"
#include "recognition/iqa/iqa_bitmap.h"

StandardCheckSizeTable g_StandardCheckSizeTable = {};

namespace {

constexpr int kLeastResolution = 10;
constexpr int kDefaultResolution = 200;
constexpr std::int64_t kLeastTolerancePixels = 10;

// Tenths of an inch, as the size test has always rounded them.
int Tenths(int pixels, int dpi) { return (pixels * 10 + dpi / 20) / dpi; }

struct Extent {
  std::int64_t width, height;
  int dpi;
};

// 0 same, 1 widths differ, 2 heights differ.
int Compare(const Extent& a, const Extent& b, int toleranceTenths) {
  // The first image's resolution scales both axes: 5 tenths at 200 dpi allow 100 pixels. The
  // product is taken in 64 bits so that it cannot overflow.
  std::int64_t tolerance = static_cast<std::int64_t>(toleranceTenths) * a.dpi / 10;
  if (tolerance < kLeastTolerancePixels) tolerance = kLeastTolerancePixels;
  // Widths are compared first, so images that differ in both directions give 1.
  if (std::llabs(a.width - b.width) > tolerance) return 1;
  if (std::llabs(a.height - b.height) > tolerance) return 2;
  return 0;
}

bool ReadExtent(const char* file, Extent* out) {
  const int fd = win::_open(file, win::oRdOnly | win::oBinary);
  if (fd < 0) return false;
  BWView view{};
  // The second reader is tried only when page 1 cannot be read as a TIFF.
  const bool ok = funcReadTIFFPageInfo(fd, &view, 1) == 0 || funcReadImageFileInfo(fd, &view) == 0;
  // Closed before the result is looked at, so a failed read does not leave the file open.
  win::_close(fd);
  if (!ok) return false;
  out->width = view.imageWidth;
  out->height = view.imageHeight;
  // Clamped before the cast, as a larger value would not fit the signed field.
  out->dpi = static_cast<int>(view.imageResX > 0x7FFFFFFFu ? 0x7FFFFFFFu : view.imageResX);
  return true;
}

}  // namespace

int IQACheckDocumentSize() {
  IQABitmap& b = g_IQABitmap;
  // Tenths divides by the resolution, so a zero must not get past here.
  if (b.xResolution < kLeastResolution) b.xResolution = kDefaultResolution;
  if (b.yResolution < kLeastResolution) b.yResolution = kDefaultResolution;
  // Tenths adds just a twentieth of the resolution before it divides, so it nearly truncates: at
  // 200 dpi, 1218 pixels give 60 and 1219 give 61.
  const int width = Tenths(b.width, b.xResolution);
  const int height = Tenths(b.height, b.yResolution);
  const StandardCheckSizeTable& t = g_StandardCheckSizeTable;
  for (int i = 0; i < t.count && i < kStandardCheckSizes; ++i) {
    if (std::abs(width - t.entries[i].width) <= t.tolerance && std::abs(height - t.entries[i].height) <= t.tolerance)
      return i;
  }
  funcTrace("NonStandard Document Size IQAWidth %d, IQAHeight %d", b.width, b.height);
  return -1;
}

int funcSetStandardCheckSizeTable(int count, const int* widths, const int* heights, int tolerance) {
  StandardCheckSizeTable& t = g_StandardCheckSizeTable;
  t.tolerance = tolerance;
  // Emptied before the arguments are checked, so a refused call leaves no old size in use.
  t.count = 0;
  if (count < 1 || count > kStandardCheckSizes || !widths || !heights) return kStatusInvalid;
  for (int i = 0; i < count; ++i) t.entries[i] = {widths[i], heights[i]};
  t.count = count;
  return 0;
}

int funcSetStandardCheckSizes(int count, int index, int width, int height, int tolerance) {
  StandardCheckSizeTable& t = g_StandardCheckSizeTable;
  t.tolerance = tolerance;
  funcTrace("SetStandardCheckSizes");
  t.count = 0;
  // The index is not held against the count: an entry at or past the count is stored, but takes no
  // part in the size test until a later call raises the count. A count of 0 is accepted and leaves
  // the table empty.
  if (count < 0 || count > kStandardCheckSizes || index < 0 || index >= kStandardCheckSizes) return kStatusInvalid;
  t.count = count;
  t.entries[index] = {width, height};
  return 0;
}

int funcIQACompareImageSizes(const RawImage* first, const char* firstFile, const RawImage* second,
                             const char* secondFile, int toleranceTenths) {
  // Two images take precedence over file names. With just one image given, both sizes come from
  // the files.
  if (first && second)
    return Compare({first->width, first->height, first->dpi}, {second->width, second->height, second->dpi},
                   toleranceTenths);
  if (!firstFile || !firstFile[0] || !secondFile || !secondFile[0]) return kStatusInvalid;
  Extent a{}, b{};
  if (!ReadExtent(firstFile, &a) || !ReadExtent(secondFile, &b)) return kStatusInvalid;
  return Compare(a, b, toleranceTenths);
}
