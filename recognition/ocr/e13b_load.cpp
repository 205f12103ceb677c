// Loading the E13B reader's working image: TIFF pages through the band
// decoder (scaled by its zoom), 1-bit RawImages copied or reduced.
#include <algorithm>
#include <cstring>
#include <vector>

#include "codecs/bilevel/bw_view.h"
#include "imaging/devmem.h"
#include "imaging/tiff/tiff_page.h"
#include "imaging/tiff/tiff_page_polarity.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "recognition/ocr/e13b_image.h"
#include "recognition/ocr/e13b_image_internal.h"
#include "recognition/ocr/e13b_reduce.h"

namespace {

constexpr int kWorkDpi = 200;
constexpr int kMinimumTiffRows = 160;
// A coding error this close to the bottom of the page still loads it.
constexpr std::int64_t kToleratedBottomRows = 16;
// Working sizes are 16-bit quantities.
constexpr std::int64_t kMaxWorkSide = 0xFFFF;

// Working geometry of a page at a vertical resolution.
struct Scale {
  int num, den;    // working size = image size * num / den
  int zoom;        // band decoder zoom, 1/2048
  int resolution;  // of the working image
};

bool ScaleOf(int dpi, Scale* s) {
  if (OCRNearDpi(dpi, 200)) *s = {1, 1, 2048, dpi};
  else if (OCRNearDpi(dpi, 240)) *s = {5, 6, 1706, kWorkDpi};
  else if (OCRNearDpi(dpi, 300)) *s = {2, 3, 1365, kWorkDpi};
  else return false;
  return true;
}

// (side * num / den + pad) rounded down to a multiple of 8.
std::int64_t WorkSide(std::int64_t side, const Scale& s, int pad) {
  return (side * s.num / s.den + pad) & ~std::int64_t{7};
}

// Copies one decoded band into the working image, clipped to it.
void CopyBand(const BWView& view, const BWBandRect& rect) {
  OCRWorkImage& image = e13b::WorkImage();
  const std::int64_t bandBytes = rect.width / 8;
  const std::int64_t stride = image.bytesPerRow;
  const std::int64_t bx = rect.x >> 3;
  const std::int64_t from = std::max<std::int64_t>(0, -bx);
  const std::int64_t to = std::min<std::int64_t>(bandBytes, stride - bx);
  if (to <= from) return;
  for (std::uint32_t i = 0; i < rect.rows; ++i) {
    const std::int64_t y = static_cast<std::int64_t>(rect.y) + i;
    if (y < 0 || y >= image.height) continue;
    std::memcpy(image.bits + y * stride + bx + from, view.band + static_cast<std::int64_t>(i) * bandBytes + from,
                static_cast<std::size_t>(to - from));
  }
}

// Sets up `view` for the memory TIFF a "MD:" name points at, reading never
// past the block the name lies in. False when the name does not resolve or
// the TIFF there does not parse.
bool MemoryView(const char* name, BWView* view) {
  std::uint8_t* base = nullptr;
  std::size_t avail = 0;
  if (plat::ResolveMemoryName(name, &base, &avail) != 0) return false;
  MemTiffInfo info{};
  if (funcParseMemTIFFHeader(base, &info, avail) != 0) return false;
  if (info.width < 0 || info.height < 0 || info.stripOffset < 0 ||
      static_cast<std::size_t>(info.stripOffset) > avail)
    return false;
  const std::size_t inBlock = avail - static_cast<std::size_t>(info.stripOffset);
  const std::size_t strip = info.stripBytes > 0 ? static_cast<std::size_t>(info.stripBytes) : 0;
  view->fd = -1;
  view->source = reinterpret_cast<std::uintptr_t>(base + info.stripOffset);
  view->imageWidth = static_cast<std::uint32_t>(info.width);
  view->imageHeight = static_cast<std::uint32_t>(info.height);
  view->compression = BWCompT6;
  view->imageResX = static_cast<std::uint32_t>(std::max(info.xResolution, 0));
  view->imageResY = static_cast<std::uint32_t>(std::max(info.yResolution, 0));
  view->stripBytes = static_cast<std::uint32_t>(strip);
  view->bytesLeft = static_cast<std::int32_t>(std::min<std::size_t>({strip, inBlock, 0x7FFFFFFF}));
  view->control = BWViewBytesLeftSet;
  funcSetPageBlackIsZero(view, static_cast<std::uint32_t>(info.photometric) == kPhotometricBlackIsZero);
  return true;
}

int DecodePage(BWView& view, int rotation) {
  const int dpi = static_cast<int>(std::min<std::uint32_t>(view.imageResY, 0x7FFFFFFF));
  Scale s{};
  if (!ScaleOf(dpi, &s) || view.imageHeight < kMinimumTiffRows) return kOCRLoadResolution;
  const std::int64_t width = WorkSide(view.imageWidth, s, 16);
  const std::int64_t height = WorkSide(view.imageHeight, s, 16);
  if (width > kMaxWorkSide || height > kMaxWorkSide) return kOCRLoadResolution;
  if (!e13b::AllocateWorkImage(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height), s.resolution))
    return kOCRLoadNoMemory;

  view.viewWidth = static_cast<std::uint32_t>(width);
  view.viewHeight = static_cast<std::uint32_t>(height);
  view.zoomX = view.zoomY = s.zoom;
  view.originX = view.originY = 0;
  view.control |= BWViewInit;
  view.rotation = static_cast<std::uint32_t>(rotation);
  int last;
  while ((last = BWDecompBand(&view)) < BWBandFailed) {
    if (last != BWBandReady) continue;
    BWBandRect rect{};
    rect.rotation = view.rotation;
    BWGetBandRect(&view, &rect);
    CopyBand(view, rect);
  }
  BWDecompFree(&view);
  const bool finished = last == BWBandPageDone &&
                        (view.errorCode == 0 ||
                         static_cast<std::int64_t>(view.errorLine) + kToleratedBottomRows >= view.imageHeight);
  return finished ? kOCRLoaded : kOCRLoadDecodeFailed;
}

// A 1-bit RawImage reduced to 200 dpi: rows in groups of groupRows, each
// reduced alone but the last two, which are ORed into one (a last row
// without its partner alone); num / den the scale.
int LoadReduced(const RawImage* image, int num, int den, int groupRows,
                void (*reduceRow)(const std::uint8_t*, std::size_t, int, std::uint8_t*, std::size_t)) {
  const int w = std::max<int>(image->width, 0), h = std::max<int>(image->height, 0);
  const std::int32_t width = (w * num / den + 7) & ~7;
  const std::int32_t height = (h * num / den + 7) & ~7;
  if (!e13b::AllocateWorkImage(width, height, kWorkDpi)) return kOCRLoadNoMemory;
  OCRWorkImage& work = e13b::WorkImage();
  const std::size_t sourceBytes = RawRowBytes(w, 1);
  const std::size_t outBytes = static_cast<std::size_t>(work.bytesPerRow);
  const std::uint8_t* rows = RawRows(image);
  std::vector<std::uint8_t> pair(sourceBytes);
  std::int32_t out = 0;
  for (int y = 0; y < h && out < height; ++y, ++out) {
    const std::uint8_t* row = rows + static_cast<std::size_t>(y) * sourceBytes;
    if (y % groupRows == groupRows - 2 && y + 1 < h) {
      const std::uint8_t* next = row + sourceBytes;
      for (std::size_t i = 0; i < sourceBytes; ++i) pair[i] = static_cast<std::uint8_t>(row[i] | next[i]);
      row = pair.data();
      ++y;
    }
    reduceRow(row, sourceBytes, w, work.bits + static_cast<std::size_t>(out) * outBytes, outBytes);
  }
  return kOCRLoaded;
}

}  // namespace

int funcOCRLoadTIFF(const char* name, int page, int rotation) {
  funcOCRFreeImage();
  if (name == nullptr) return kOCRLoadOpenFailed;
  BWView view{};
  if (name[0] == 'M' && name[1] == 'D' && name[2] == ':') {
    if (!MemoryView(name, &view)) return kOCRLoadOpenFailed;
    return DecodePage(view, rotation);
  }
  const int fd = win::_open(name, win::oRdOnly | win::oBinary);
  if (fd < 0) return kOCRLoadOpenFailed;
  view.fd = fd;
  int result = kOCRLoadPageFailed;
  if (funcReadTIFFPageInfo(fd, &view, page) == 0) result = DecodePage(view, rotation);
  win::_close(fd);
  return result;
}

int funcOCRLoadRawImage(const RawImage* image) {
  funcOCRFreeImage();
  if (image == nullptr || image->bitsPerPixel != 1) return kOCRLoadPageFailed;
  const int dpi = image->dpi;
  if (OCRNearDpi(dpi, 300)) return LoadReduced(image, 2, 3, 3, funcOCRReduceRow3to2);
  if (OCRNearDpi(dpi, 240)) return LoadReduced(image, 5, 6, 6, funcOCRReduceRow6to5);
  if (!OCRNearDpi(dpi, 200)) return kOCRLoadResolution;
  const int w = std::max<int>(image->width, 0), h = std::max<int>(image->height, 0);
  // The copy fills every byte.
  const std::size_t bytes = RawRowBytes(w, 1) * static_cast<std::size_t>(h);
  if (!e13b::AllocateWorkImage(w, h, dpi, bytes == 0)) return kOCRLoadNoMemory;
  OCRWorkImage& work = e13b::WorkImage();
  const std::size_t rowBytes = static_cast<std::size_t>(work.bytesPerRow);
  if (bytes > 0) std::memcpy(work.bits, RawRows(image), bytes);
  for (int y = 0; y < h; ++y) e13b::MaskRowEnd(work.bits + static_cast<std::size_t>(y) * rowBytes, rowBytes, w);
  return kOCRLoaded;
}
