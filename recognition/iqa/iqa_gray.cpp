// The gray entry point of the quality analysis: an image file decoded to
// 8-bit gray by the multi-format codec (or a caller's gray RawImage), its
// contrast and focus measured, then the bilevel tests on it.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>

#include "codecs/multiformat/codec.h"
#include "core/apilog.h"
#include "imaging/malloc_block.h"
#include "imaging/tiff/tiff_page.h"
#include "platform/files.h"
#include "recognition/iqa/iqa_bitmap.h"
#include "recognition/iqa/iqa_driver.h"
#include "recognition/iqa/iqa_entry.h"
#include "recognition/iqa/iqa_status.h"

namespace {

// Results of the gray entry beside the driver's flags.
constexpr int kGrayNotOpened = -1;
constexpr int kGrayDecodeFailed = -2;  // no memory, a decoding failure, not a gray image
constexpr int kGrayNoDecoder = 3;

constexpr std::size_t kGraySlack = 8192;   // behind the decoded rows
constexpr int kLeastFileDpi = 10;          // a file's resolution above this is taken
constexpr int kTallImageRows = 432;        // without one: 200 dpi above this height, else 100
constexpr int kGrayLevels = 256;

// The contrast measure's histogram of gray levels.
std::int64_t g_GrayHistogram[kGrayLevels];

using Block = MallocBlock<std::uint8_t>;

// The decoder's rows into the RawImage userData points at.
int StoreGrayRows(int firstColumn, int firstRow, int endColumn, int endRow, unsigned char* rows,
                  std::uintptr_t userData) {
  RawImage* image = reinterpret_cast<RawImage*>(userData);
  const int width = image->width, height = image->height;
  if (firstColumn < 0 || firstColumn >= width || endColumn <= firstColumn) return 0;
  const std::size_t band = static_cast<std::size_t>(endColumn - firstColumn);
  const std::size_t n = std::min(band, static_cast<std::size_t>(width - firstColumn));
  std::uint8_t* out = RawRows(image);
  for (int y = firstRow < 0 ? 0 : firstRow; y < endRow && y < height; ++y)
    std::memcpy(out + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(firstColumn),
                rows + static_cast<std::size_t>(y - firstRow) * band, n);
  return 0;
}

// Decodes the file into a new 8-bit RawImage block; 0 or a result of the
// entry. *fileBytes gets the file's size.
int DecodeGray(const char* file, Block& block, long* fileBytes) {
  const int fd = win::_open(file, win::oRdOnly | win::oBinary);
  if (fd < 0) return kGrayNotOpened;
  plat::ScopedFd closer(fd);
  DecompStruct ds;
  funcClearDecompStruct(&ds);
  ds.handle = fd;
  ds.paletteOut = DisplayPalette;
  ds.useMmx = 1;
  ds.allocateBlocks = &funcBlockStoreAlloc;
  ds.getBlocks = &funcBlockStoreGet;
  ds.releaseBlocks = &funcBlockStoreFree;
  if (funcInitDecomp(&ds) < 0) {
    funcApiLog("Failed funcInitDecomp");
    return kGrayNoDecoder;
  }
  const int width = ds.width, height = ds.height;
  // The record's fields are 16-bit and signed.
  if (width < 1 || height < 1 || width > 32767 || height > 32767) {
    funcApiLog("Failed funcDecomp");
    return kGrayDecodeFailed;
  }
  const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  block.reset(static_cast<std::uint8_t*>(std::calloc(kRawImageHeader + pixels + kGraySlack, 1)));
  if (!block) {
    funcApiLog("Failed funcDecomp -  Memory");
    return kGrayDecodeFailed;
  }
  auto* image = reinterpret_cast<RawImage*>(block.get());
  image->width = static_cast<std::int16_t>(width);
  image->height = static_cast<std::int16_t>(height);
  image->bitsPerPixel = 8;
  image->dpi = static_cast<std::int16_t>(ds.dpi > kLeastFileDpi && ds.dpi <= 32767 ? ds.dpi
                                         : height > kTallImageRows                 ? 200
                                                                                   : 100);
  ds.outputKind = 1;
  ds.ditherMethod = 0;
  ds.firstRow = ds.firstColumn = 0;
  ds.outWidth = ds.width;
  ds.outHeight = ds.height;
  ds.scaleX = ds.scaleY = 2048;
  ds.rowCallback = &StoreGrayRows;
  ds.userData = reinterpret_cast<std::uintptr_t>(image);
  if (funcDecomp(&ds) < 0) {
    funcApiLog("Failed funcDecomp");
    block.reset();
    return kGrayDecodeFailed;
  }
  const long end = win::_lseek(fd, 0, SEEK_END);
  *fileBytes = end > 0 ? end : 0;
  return 0;
}

inline int Difference(int a, int b) { return a > b ? a - b : b - a; }

// The gray-level spread between the 1 % tails of the histogram and the
// largest step between neighbours against it, of a 4- or 8-bit image.
void MeasureContrast(const RawImage* image, int* contrast, int* focus) {
  std::memset(g_GrayHistogram, 0, sizeof g_GrayHistogram);
  *contrast = *focus = 0;
  const int width = image->width > 0 ? image->width : 0, height = image->height > 0 ? image->height : 0;
  const std::uint8_t* rows = RawRows(image);
  const std::size_t stride = RawRowBytes(width, image->bitsPerPixel);
  int largest = 0;
  for (int y = 0; y + 1 < height; ++y) {
    const std::uint8_t* row = rows + static_cast<std::size_t>(y) * stride;
    const std::uint8_t* below = row + stride;
    if (image->bitsPerPixel == 8) {
      for (int x = 0; x + 1 < width; ++x) {
        ++g_GrayHistogram[row[x]];
        largest = std::max({largest, Difference(row[x], row[x + 1]), Difference(row[x], below[x])});
      }
    } else {
      // Two pixels a byte: the high nibble against the one below it and
      // against its neighbour in the low nibble.
      for (std::size_t k = 0; k < stride; ++k) {
        const int high = row[k] >> 4;
        ++g_GrayHistogram[high * 16];
        largest = std::max({largest, Difference(high, below[k] >> 4) * 16, Difference(high, row[k] & 0x0F) * 16});
      }
    }
  }
  const std::int64_t tail = static_cast<std::int64_t>(width) * height / 100;
  int low = 0;
  for (std::int64_t n = tail; low < kGrayLevels;) {
    n -= g_GrayHistogram[low++];
    if (n <= 0) break;
  }
  int high = kGrayLevels - 1;
  for (std::int64_t n = tail; high > low;) {
    n -= g_GrayHistogram[high--];
    if (n <= 0) break;
  }
  if (low < high) {
    *contrast = high - low;
    *focus = static_cast<int>(static_cast<std::int64_t>(largest) * image->dpi / *contrast);
  }
}

}  // namespace

int funcIQAStatusGray(const char* file, RawImage* image, uint32_t mask, int maxSpeckles, int minQuality,
                      int maxCorner, const char* codeLine, const char* opticalLine, const char* confidences,
                      int endorseFirstRow, int endorseLastRow, int endorseCharHeight, int endorseMinMarks,
                      IQAResults* results, const IQAEntrySettings& settings) {
  funcTrace("IQAStatusGray");
  IQAResults scratch;
  if (!results) results = &scratch;
  *results = IQAResults{};
  Block decoded;
  long fileBytes = 0;
  if (!image) {
    if (!file) return kGrayNotOpened;
    if (const int r = DecodeGray(file, decoded, &fileBytes); r != 0) return r;
    image = reinterpret_cast<RawImage*>(decoded.get());
  }
  int contrast = 0, focus = 0;
  if (mask & kIQATestContrastFocus) {
    // Only gray rows can be measured.
    if (image->bitsPerPixel != 8 && image->bitsPerPixel != 4) return kGrayDecodeFailed;
    MeasureContrast(image, &contrast, &focus);
  }
  results->slot[kIQASlotContrast] = contrast;
  results->slot[kIQASlotFocus] = focus;
  funcTraceDetail("iContrast %d, iImageFocus %d", contrast, focus);
  int flags = 0;
  if (mask & ~static_cast<std::uint32_t>(kIQATestContrastFocus)) {
    if (LoadIQAMemoryFromMem(image, settings.grayThreshold) != IQALoaded) return kIQANotLoaded;
    const IQARequest q = IQAMakeRequest(mask, maxSpeckles, minQuality, maxCorner, codeLine, opticalLine, confidences,
                                        endorseFirstRow, endorseLastRow, endorseCharHeight, endorseMinMarks,
                                        settings.verifyLog);
    flags = TestIQADocument(kIQALeaveImage, nullptr, nullptr, q, results);
  }
  results->slot[kIQASlotCompressedSize] = static_cast<std::int32_t>(fileBytes < 0x7FFFFFFF ? fileBytes : 0x7FFFFFFF);
  return flags;
}

int funcIQAStatusGrayStored(const char* file, int, int, const char*, uint32_t mask, int maxSpeckles,
                            int minQuality, int maxCorner, const char* codeLine, const char* opticalLine,
                            const char* confidences, int endorseFirstRow, int endorseLastRow,
                            int endorseCharHeight, int endorseMinMarks, const IQAEntrySettings& settings) {
  return funcIQAStatusGray(file, nullptr, mask, maxSpeckles, minQuality, maxCorner, codeLine, opticalLine, confidences,
                       endorseFirstRow, endorseLastRow, endorseCharHeight, endorseMinMarks, &funcIQAStoredResults(),
                       settings);
}
