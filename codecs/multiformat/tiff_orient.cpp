// A TIFF page stored turned or mirrored (Orientation 2 to 8): decoded
// whole as it is stored, by whichever reader its strips need, then handed
// to the caller as the page is meant to be seen, the crop window taken on
// that view. Orientations 5 to 8 store the page's columns as rows, so the
// header gives the page's width and height exchanged.
#include <cstring>

#include "codecs/multiformat/codec_error.h"
#include "codecs/multiformat/codec_io.h"
#include "codecs/multiformat/tiff_read.h"

namespace {

// The decoded page as stored, filled by the reader's rows.
struct StoredPage {
  std::uint8_t* pixels;
  std::size_t rowBytes;
  int height;
};

int CollectRows(int, int firstRow, int, int endRow, unsigned char* rows, std::uintptr_t user) {
  auto* page = reinterpret_cast<StoredPage*>(user);
  for (int y = firstRow; y < endRow; ++y, rows += page->rowBytes)
    if (y >= 0 && y < page->height) std::memcpy(page->pixels + static_cast<std::size_t>(y) * page->rowBytes, rows, page->rowBytes);
  return 0;
}

// Bytes of one delivered pixel: RGB output of a colour page (24-bit, a
// colour-mapped page, a three-component JPEG strip), else one.
int PixelBytes(const DecompStruct* ds) {
  if (ds->outputKind != 3 && ds->outputKind != 4) return 1;
  const TiffState& t = ds->tiff;
  if (t.compression == 6 || t.compression == 7) return ds->componentCount >= 3 ? 3 : 1;
  return ds->bitsPerPixel == 24 || funcTIFFSamplesArePalette(ds) ? 3 : 1;
}

}  // namespace

bool funcTIFFTransposed(const DecompStruct* ds) {
  return ds->tiff.orientation >= 5 && ds->tiff.orientation <= 8;
}

int funcTIFFDecodeOriented(DecompStruct* ds, int (*decode)(DecompStruct*)) {
  const unsigned orientation = ds->tiff.orientation;
  const bool transposed = funcTIFFTransposed(ds);
  // The page as seen, and the caller's request on it.
  const int seenWidth = ds->width, seenHeight = ds->height;
  const int firstRow = ds->firstRow, firstColumn = ds->firstColumn;
  int outWidth = ds->outWidth, outHeight = ds->outHeight;
  if (outWidth == 0) outWidth = seenWidth - firstColumn;
  if (outHeight == 0) outHeight = seenHeight - firstRow;
  if (outWidth <= 0 || outHeight <= 0 || firstColumn + outWidth > seenWidth || firstRow + outHeight > seenHeight) {
    ds->savedError = kCodecBadDimensions;
    return funcCodecFail(kCodecBadDimensions);
  }
  // A JPEG strip's rows at another scale than 1:1 are not served turned.
  if ((ds->scaleX != 0 && ds->scaleX != 2048) || (ds->scaleY != 0 && ds->scaleY != 2048)) {
    ds->savedError = kCodecTiffUnsupported;
    return funcCodecFail(kCodecTiffUnsupported);
  }
  const CodecRowFunc callback = ds->rowCallback;
  const std::uintptr_t userData = ds->userData;
  const int storedWidth = transposed ? seenHeight : seenWidth;
  const int storedHeight = transposed ? seenWidth : seenHeight;
  const std::size_t pb = static_cast<std::size_t>(PixelBytes(ds));

  StoredPage page{nullptr, storedWidth * pb, storedHeight};
  page.pixels = static_cast<std::uint8_t*>(funcCodecAlloc(page.rowBytes * static_cast<std::size_t>(storedHeight) + 32));
  const std::size_t outRowBytes = static_cast<std::size_t>(outWidth) * pb;
  constexpr int kBatchRows = 16;
  auto* batch = static_cast<std::uint8_t*>(funcCodecAlloc(outRowBytes * kBatchRows + 32));
  int result = 0;
  if (page.pixels == nullptr || batch == nullptr) {
    result = funcCodecFail(kCodecNoMemory);
  } else {
    ds->width = static_cast<std::uint16_t>(storedWidth);
    ds->height = static_cast<std::uint16_t>(storedHeight);
    ds->firstRow = ds->firstColumn = 0;
    ds->outWidth = static_cast<std::uint16_t>(storedWidth);
    ds->outHeight = static_cast<std::uint16_t>(storedHeight);
    ds->rowCallback = &CollectRows;
    ds->userData = reinterpret_cast<std::uintptr_t>(&page);
    result = decode(ds);
    ds->width = static_cast<std::uint16_t>(seenWidth);
    ds->height = static_cast<std::uint16_t>(seenHeight);
    ds->firstRow = static_cast<std::uint16_t>(firstRow);
    ds->firstColumn = static_cast<std::uint16_t>(firstColumn);
    ds->outWidth = static_cast<std::uint16_t>(outWidth);
    ds->outHeight = static_cast<std::uint16_t>(outHeight);
    ds->rowCallback = callback;
    ds->userData = userData;
  }
  // Seen pixel (x, y) from the stored one: flips for 2 to 4, the stored
  // rows as columns for 5 to 8 (6 is turned a quarter clockwise to be
  // seen, 8 a quarter anticlockwise).
  const int lastX = seenWidth - 1, lastY = seenHeight - 1;
  for (int done = 0; result >= 0 && done < outHeight;) {
    const int n = outHeight - done < kBatchRows ? outHeight - done : kBatchRows;
    for (int i = 0; i < n; ++i) {
      const int y = firstRow + done + i;
      std::uint8_t* out = batch + static_cast<std::size_t>(i) * outRowBytes;
      for (int x = firstColumn; x < firstColumn + outWidth; ++x, out += pb) {
        int sx, sy;
        switch (orientation) {
          case 2: sx = lastX - x, sy = y; break;
          case 3: sx = lastX - x, sy = lastY - y; break;
          case 4: sx = x, sy = lastY - y; break;
          case 5: sx = y, sy = x; break;
          case 6: sx = y, sy = lastX - x; break;
          case 7: sx = lastY - y, sy = lastX - x; break;
          case 8: sx = lastY - y, sy = x; break;
          default: sx = x, sy = y; break;
        }
        std::memcpy(out, page.pixels + static_cast<std::size_t>(sy) * page.rowBytes + static_cast<std::size_t>(sx) * pb, pb);
      }
    }
    ds->outRow = static_cast<std::uint16_t>(done);
    ds->callbackResult = callback(0, done, outWidth, done + n, batch, userData);
    if (ds->callbackResult != 0) result = funcCodecFail(kCodecCallbackFailed);
    done += n;
  }
  funcCodecFree(page.pixels);
  funcCodecFree(batch);
  if (result < 0) {
    ds->savedError = funcGetCodecError();
    return -1;
  }
  return 0;
}
