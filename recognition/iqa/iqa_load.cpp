// The quality-analysis bitmap's loaders: Group 4 TIFF files and memory
// TIFFs through the band decoder, RawImages by depth.
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "core/apilog.h"
#include "codecs/bilevel/bw_common.h"
#include "codecs/bilevel/bw_view.h"
#include "imaging/devmem.h"
#include "imaging/tiff/tiff_page.h"
#include "imaging/tiff/tiff_page_polarity.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "recognition/iqa/iqa_bitmap.h"

namespace {

constexpr int kMinimumRows = 160;
constexpr int kResolutionTolerance = 10;
constexpr int kUnitCentimetre = 3;
// The tests step through the bitmap by fractions of the horizontal
// resolution; below this (or above what a RawImage holds) it is unusable.
constexpr int kLeastResolution = 10;
constexpr int kMostResolution = 32767;

bool NearStandardResolution(int dpi) {
  for (int standard : {200, 240, 300})
    if (dpi >= standard - kResolutionTolerance && dpi <= standard + kResolutionTolerance) return true;
  return false;
}

bool UsableResolution(int dpi) { return dpi >= kLeastResolution && dpi <= kMostResolution; }

// The resolution and size rule of both loaders, then the resolutions the
// tests work with: a horizontal resolution the tests cannot step by is
// replaced by the vertical one. False refuses the image.
bool AcceptImage(long width, long height, int ruleResolution, int xResolution, int yResolution) {
  if (!NearStandardResolution(ruleResolution) || height < kMinimumRows) return false;
  if (width < 1 || width > kIQAMaxWidth || height > kIQAMaxHeight) return false;
  if (!UsableResolution(xResolution)) xResolution = yResolution;
  if (!UsableResolution(xResolution)) return false;
  g_IQABitmap.xResolution = xResolution;
  g_IQABitmap.yResolution = yResolution;
  return true;
}

int Round8(long v) { return static_cast<int>((v + 7) / 8 * 8); }

// Dots per inch of a TIFF resolution in its unit.
int Dpi(std::uint32_t value, std::uint32_t unit) {
  std::int64_t v = value;
  if (unit == kUnitCentimetre) v = (v * 254 + 50) / 100;
  return static_cast<int>(v < 0x7FFFFFFF ? v : 0x7FFFFFFF);
}

int Fail(int code, const char* line, int fd) {
  funcApiLog(line);
  if (fd >= 0) win::_close(fd);
  return code;
}

// Decodes the page the view describes into the allocated bitmap, rows
// clipped to it; true when the page ended with no coding error, or one in
// its last 16 rows.
bool DecodeInto(BWView* view) {
  IQABitmap& b = g_IQABitmap;
  const std::size_t bpr = static_cast<std::size_t>(b.bytesPerRow);
  const std::uint32_t imageRows = view->imageHeight;
  int r = 0;
  while ((r = BWDecompBand(view)) < BWBandFailed) {
    if (r != BWBandReady) continue;
    BWBandRect rect{};
    rect.rotation = view->rotation;
    BWGetBandRect(view, &rect);
    if (rect.x < 0 || rect.y < 0) continue;
    const std::size_t bandBytes = rect.width / 8;
    const std::size_t x = static_cast<std::size_t>(rect.x) / 8;
    if (x >= bpr) continue;
    const std::size_t n = bandBytes < bpr - x ? bandBytes : bpr - x;
    for (std::uint32_t i = 0; i < rect.rows; ++i) {
      const std::size_t y = static_cast<std::size_t>(rect.y) + i;
      // The decoder pads the last band with white rows; they stay out, as
      // do rows past the bitmap.
      if (y >= imageRows || y >= static_cast<std::size_t>(b.height)) break;
      std::memcpy(b.bits + y * bpr + x, view->band + i * bandBytes, n);
    }
  }
  BWDecompFree(view);
  const bool cleanEnd = view->errorCode == 0 || static_cast<std::int64_t>(view->errorLine) + 16 >= imageRows;
  return r == BWBandPageDone && cleanEnd;
}

}  // namespace

int LoadIQAMemory(const char* path, int page) {
  funcTrace("LoadIQAMemory(%s,%d)", path ? path : "", page);
  IQABitmap& b = g_IQABitmap;
  b.compressedBytes = -1;
  IQAFreeBitmap();
  if (!path) return Fail(IQANotOpened, "Open Error", -1);

  BWView view{};
  int fd = -1;
  int xDpi = 0, yDpi = 0;
  if (path[0] == 'M' && path[1] == 'D' && path[2] == ':') {
    std::uint8_t* base = nullptr;
    std::size_t avail = 0;
    MemTiffInfo info{};
    // The TIFF and its strip are read within the block the name lies in.
    if (plat::ResolveMemoryName(path, &base, &avail) != 0 || funcParseMemTIFFHeader(base, &info, avail) != 0 ||
        info.bits != 1 || info.stripOffset < 0 || static_cast<std::size_t>(info.stripOffset) >= avail ||
        info.width < 0 || info.height < 0)
      return Fail(IQANotOpened, "ReadMultipleTiffHeaderMem Error", -1);
    const std::size_t left = avail - static_cast<std::size_t>(info.stripOffset);
    view.fd = -1;
    view.source = reinterpret_cast<std::uintptr_t>(base) + static_cast<std::uintptr_t>(info.stripOffset);
    view.bytesLeft = static_cast<std::int32_t>(left < 0x7FFFFFFF ? left : 0x7FFFFFFF);
    view.control = BWViewBytesLeftSet;
    view.imageWidth = static_cast<std::uint32_t>(info.width);
    view.imageHeight = static_cast<std::uint32_t>(info.height);
    view.compression = BWCompT6;
    view.stripBytes = static_cast<std::uint32_t>(info.stripBytes);
    xDpi = Dpi(static_cast<std::uint32_t>(info.xResolution), static_cast<std::uint32_t>(info.resolutionUnit));
    yDpi = Dpi(static_cast<std::uint32_t>(info.yResolution), static_cast<std::uint32_t>(info.resolutionUnit));
    funcSetPageBlackIsZero(&view, static_cast<std::uint32_t>(info.photometric) == kPhotometricBlackIsZero);
  } else {
    fd = win::_open(path, win::oRdOnly | win::oBinary);
    if (fd < 0) return Fail(IQANotOpened, "Open Error", -1);
    TiffPageTags tags{};
    if (funcReadTIFFPageInfo(fd, &view, page, &tags) != 0) return Fail(IQANoPage, "ReadTiffHeader Error", fd);
    view.fd = fd;
    xDpi = Dpi(view.imageResX, tags.resolutionUnit);
    yDpi = Dpi(view.imageResY, tags.resolutionUnit);
  }

  const long width = view.imageWidth, height = view.imageHeight;
  if (!AcceptImage(width, height, yDpi, xDpi, yDpi)) {
    funcApiLogf("LoadIQAMemory Resolution %d or Height %ld Error", yDpi, height);
    if (fd >= 0) win::_close(fd);
    return IQARefused;
  }
  if (!IQAAllocateBitmap(Round8(width), Round8(height))) return Fail(IQANoMemory, "Memory Error", fd);

  view.viewWidth = static_cast<std::uint32_t>(b.width);
  view.viewHeight = static_cast<std::uint32_t>(b.height);
  view.zoomX = view.zoomY = 2048;
  view.originX = view.originY = 0;
  view.rotation = 0;  // whatever the file says
  view.control |= BWViewInit;
  const bool decoded = DecodeInto(&view);
  if (fd >= 0) win::_close(fd);
  b.compressedBytes = static_cast<std::int32_t>(view.stripBytes);
  if (!decoded) {
    funcApiLog("Image Error");
    return IQANotDecoded;
  }
  return IQALoaded;
}

namespace {

// Eight gray pixels below the threshold as one byte, leftmost in the high bit.
inline std::uint8_t Pack8(const std::uint8_t* p, int threshold) {
  unsigned v = 0;
  for (int k = 0; k < 8; ++k) v = (v << 1) | (p[k] < threshold ? 1u : 0u);
  return static_cast<std::uint8_t>(v);
}

// Gray pixels below the threshold become black, eight at a time where a
// whole byte of them lies in the row; the bits past the width stay white.
template <int kBits>
void Threshold(const RawImage* image, int threshold) {
  const IQABitmap& b = g_IQABitmap;
  const int width = image->width;
  const std::size_t stride = RawRowBytes(width, kBits);
  const std::uint8_t* src = RawRows(image);
  for (int y = 0; y < b.height; ++y, src += stride) {
    std::uint8_t* out = b.bits + static_cast<std::size_t>(y) * b.bytesPerRow;
    int x = 0;
    if constexpr (kBits == 8)
      for (; x + 8 <= width; x += 8) out[x / 8] = Pack8(src + x, threshold);
    for (; x < width; ++x) {
      const int v = kBits == 8 ? src[x] : (x & 1) ? (src[x / 2] & 0x0F) : (src[x / 2] >> 4);
      if (v < threshold) out[x / 8] |= static_cast<std::uint8_t>(0x80u >> (x % 8));
    }
  }
}

}  // namespace

int LoadIQAMemoryFromMem(const RawImage* image, int grayThreshold) {
  funcTrace("LoadIQAMemoryFromMem");
  IQABitmap& b = g_IQABitmap;
  b.compressedBytes = -1;
  IQAFreeBitmap();
  if (!image) return IQARefused;
  if (!AcceptImage(image->width, image->height, image->dpi, image->dpi, image->dpi)) return IQARefused;
  if (!IQAAllocateBitmap(Round8(image->width), image->height)) return IQANoMemory;
  switch (image->bitsPerPixel) {
    case 1:
      // A 1-bit row is (width + 7) / 8 bytes too; its pad bits come along.
      std::memcpy(b.bits, RawRows(image), static_cast<std::size_t>(b.bytesPerRow) * b.height);
      break;
    case 8: Threshold<8>(image, grayThreshold); break;
    case 4: Threshold<4>(image, grayThreshold / 16); break;
    default: break;  // the bitmap stays white
  }
  return IQALoaded;
}
