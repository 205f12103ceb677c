// Device memory images: the scanner's TIFF or BMP file image becomes a
// RawImage over the start of its own buffer.
#include "imaging/devmem.h"

#include <cstdlib>
#include <cstring>

#include "codecs/bilevel/bw_common.h"
#include "codecs/byte_order.h"
#include "codecs/tiff/tiff_directory.h"
#include "core/apilog.h"
#include "core/param_ids.h"
#include "core/param_store.h"
#include "core/status_codes.h"

namespace {

// The caller's size and offset, then the first 128 bytes, eight a line.
void DumpHeader(const char* kind, const std::uint8_t* bytes, std::size_t bufferBytes, const long* size,
                const long* offset) {
  if (funcLogLevel() == 0) return;
  funcDebugLogf("%s: *plImageSize = %ld, *plImageOffset = %ld", kind, size ? *size : 0L, offset ? *offset : 0L);
  std::size_t n = bufferBytes < 128 ? bufferBytes - bufferBytes % 8 : 128;
  for (std::size_t i = 0; i < n; i += 8) {
    unsigned v[8];
    for (int k = 0; k < 8; ++k) v[k] = static_cast<unsigned>(static_cast<int>(static_cast<signed char>(bytes[i + k])));
    funcDebugLogf("0x%2x 0x%2x 0x%2x 0x%2x 0x%2x 0x%2x 0x%2x 0x%2x", v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
  }
}

bool Fits(std::size_t start, std::size_t count, std::size_t bufferBytes) {
  return start <= bufferBytes && count <= bufferBytes - start;
}

int DpiOfResolution(int setting) {
  switch (setting) {
    case 0: return 100;
    case 4: return 300;
    default: return 200;
  }
}

}  // namespace

int funcReadMemTIFFRational(const std::uint8_t* bytes, long offset, long base, unsigned byteOrder,
                            std::size_t bufferBytes) {
  if (offset < 0 || offset < base || offset >= base + 2040) return 1;
  auto at = static_cast<std::size_t>(offset - base);
  if (!Fits(at, 8, bufferBytes)) return 1;
  std::uint32_t num = funcReadTIFFLong(bytes, static_cast<int>(at), byteOrder);
  std::uint32_t den = funcReadTIFFLong(bytes, static_cast<int>(at + 4), byteOrder);
  if (den == 0) return 1;
  return static_cast<int>(num / den);
}

int funcParseMemTIFFHeader(const std::uint8_t* bytes, MemTiffInfo* info, std::size_t bufferBytes) {
  if (!bytes || !info || bufferBytes < 8) return 1;
  unsigned order = bytes[0] | (bytes[1] << 8);
  if (order != kTiffII && order != kTiffMM) return 1;
  if (funcReadTIFFShort(bytes, 2, order) < kTiffVersion) return 1;
  std::uint32_t ifd = funcReadTIFFLong(bytes, 4, order);
  if (ifd > 2048) return 4;
  if (!Fits(ifd, 2, bufferBytes)) return 1;
  info->bits = 1;
  info->photometric = 0;
  info->resolutionUnit = 2;
  unsigned n = funcReadTIFFShort(bytes, static_cast<int>(ifd), order);
  if (n > 150) return 1;
  if (!Fits(ifd + 2, 12 * static_cast<std::size_t>(n), bufferBytes)) return 1;
  const std::uint8_t* dir = bytes + ifd;
  for (unsigned i = 0; i < n; ++i) {
    const TiffEntry x = funcTIFFEntry(dir, i, order);
    const std::uint32_t count = x.count;
    // The value field is read by the field type whatever the count.
    auto value = static_cast<std::int32_t>(funcReadTIFFValue(dir, x.at + 8, order, x.type));
    switch (x.tag) {
      case kTagImageWidth: info->width = value; break;
      case kTagImageLength: info->height = value; break;
      case kTagBitsPerSample: info->bits = value; break;
      case kTagPhotometric: info->photometric = value; break;
      case kTagStripOffsets:
        if (count != 1) return 2;
        info->stripOffset = value;
        break;
      case kTagStripByteCounts:
        if (count != 1) return 2;
        info->stripBytes = value;
        break;
      case kTagXResolution: info->xResolution = funcReadMemTIFFRational(bytes, value, 0, order, bufferBytes); break;
      case kTagYResolution: info->yResolution = funcReadMemTIFFRational(bytes, value, 0, order, bufferBytes); break;
      case kTagResolutionUnit: info->resolutionUnit = value; break;
      case kTagTileWidth: return 3;
      default: break;
    }
  }
  return 0;
}

int funcCropBWImageTop(RawImage* image, int minimumRows, int startRow) {
  if (!image || image->bitsPerPixel != 1) return kStatusBadBitsPerPixel;
  const int width = image->width, height = image->height;
  if (width <= 0 || height <= 0) return height;
  const std::size_t r = RawRowBytes(width, 1);
  const int step = width / 8;
  std::uint8_t* rows = RawRows(image);
  int first = -1;
  if (step > 0) {
    for (int y = (startRow >= 0 && startRow < height) ? startRow : 0; y < height && first < 0; ++y) {
      const std::uint8_t* row = rows + static_cast<std::size_t>(y) * r;
      int hits = 0;
      for (int x = step / 2; x < width; x += step)
        if (row[x / 8] != 0) ++hits;
      if (hits >= 2) first = y;
    }
  }
  if (first <= 0) return height;  // nothing to cut, or no row shows the document
  int minimum = minimumRows > 0 ? minimumRows : height / 3;
  if (minimum > height) minimum = height;
  int cut = first;
  if (height - cut < minimum) cut = height - minimum;
  if (cut <= 0) return height;
  const int kept = height - cut;
  std::memmove(rows, rows + static_cast<std::size_t>(cut) * r, static_cast<std::size_t>(kept) * r);
  image->height = static_cast<std::int16_t>(kept);
  return kept;
}

int funcCropBWImageRight(RawImage* image, int minimumWidth, int startColumn) {
  if (!image || image->bitsPerPixel != 1) return kStatusBadBitsPerPixel;
  const int width = image->width, height = image->height;
  if (width <= 0 || height <= 0) return width;
  const std::size_t r = RawRowBytes(width, 1);
  const int step = height / 8;
  std::uint8_t* rows = RawRows(image);
  int kept = width;
  if (step > 0) {
    for (int x = (startColumn >= 0 && startColumn < width) ? width - 1 - startColumn : width - 1; x > 0; x -= 8) {
      int hits = 0;
      for (int y = step / 2; y < height; y += step)
        if (rows[static_cast<std::size_t>(y) * r + x / 8] != 0) ++hits;
      if (hits >= 2) {
        kept = x;
        break;
      }
    }
  }
  // A minimum from the other side may ask for more than this side holds.
  if (kept < minimumWidth) kept = minimumWidth < width ? minimumWidth : width;
  kept = (kept + 7) / 8 * 8;
  const std::size_t keptBytes = static_cast<std::size_t>(kept) / 8;
  if (keptBytes < r) {
    for (int y = 1; y < height; ++y)
      std::memmove(rows + static_cast<std::size_t>(y) * keptBytes, rows + static_cast<std::size_t>(y) * r, keptBytes);
  }
  image->width = static_cast<std::int16_t>(kept);
  return kept;
}

int funcAddMemTIFFHeader(void* buffer, int mode, long* size, long* offset, int minimumKept, std::size_t bufferBytes) {
  (void)mode;  // the library always converts in place (mode 1)
  auto* bytes = static_cast<std::uint8_t*>(buffer);
  if (!bytes) return kStatusNotTiff;
  MemTiffInfo info{};
  bool ok = funcParseMemTIFFHeader(bytes, &info, bufferBytes) == 0;
  if (ok) {
    // The strip must lie in the buffer and hold every row the header
    // names; its move to behind the RawImage header must fit as well.
    std::size_t rowBytes = RawRowBytes(info.width, info.bits);
    ok = rowBytes != 0 && info.width <= 32767 && info.height > 0 && info.height <= 32767 && info.stripOffset >= 0 &&
         info.stripBytes >= 0 &&
         Fits(static_cast<std::size_t>(info.stripOffset), static_cast<std::size_t>(info.stripBytes), bufferBytes) &&
         Fits(kRawImageHeader, static_cast<std::size_t>(info.stripBytes), bufferBytes) &&
         rowBytes * static_cast<std::size_t>(info.height) <= static_cast<std::size_t>(info.stripBytes);
  }
  if (!ok) {
    DumpHeader("TIFF", bytes, bufferBytes, size, offset);
    return kStatusNotTiff;
  }
  if (offset) *offset = 0;
  const auto stripBytes = static_cast<std::size_t>(info.stripBytes);
  std::memmove(bytes + kRawImageHeader, bytes + info.stripOffset, stripBytes);
  auto* image = reinterpret_cast<RawImage*>(bytes);
  image->width = static_cast<std::int16_t>(info.width);
  image->height = static_cast<std::int16_t>(info.height);
  image->bitsPerPixel = static_cast<std::int16_t>(info.bits);
  image->dpi = static_cast<std::int16_t>(info.xResolution);
  if (size) *size = static_cast<long>(stripBytes + kRawImageHeader);
  int result = info.height;
  if (info.bits == 1) {
    funcTrace("Width = %d, Height = %d, BitPerPixel = %d, ImageSize = %ld", info.width, info.height, info.bits,
              static_cast<long>(info.stripBytes));
    if (funcGetParam(kParamCropEnable) != 0) {
      result = funcGetParam(kParamRotate) != 0 ? funcCropBWImageTop(image, minimumKept, 0)
                                               : funcCropBWImageRight(image, minimumKept, 0);
    }
    BWInvertBytes(bytes + kRawImageHeader, stripBytes);
  }
  funcTrace("funcAddMemTIFFHeader width = %d, height = %d, bits = %d", image->width, image->height,
            image->bitsPerPixel);
  return result;
}

int funcAddMemHeaderToBMP(void* buffer, int reserved, long* size, long* offset, std::size_t bufferBytes) {
  (void)reserved;
  auto* bytes = static_cast<std::uint8_t*>(buffer);
  bool ok = bytes && bufferBytes >= 30 && bytes[0] == 'B' && bytes[1] == 'M';
  std::uint32_t pixels = 0;
  std::int32_t width = 0, height = 0;
  int bits = 0;
  std::size_t rowBytes = 0, stride = 0;
  if (ok) {
    pixels = funcGetLE32(bytes + 10);
    width = static_cast<std::int32_t>(funcGetLE32(bytes + 18));
    height = static_cast<std::int32_t>(funcGetLE32(bytes + 22));
    bits = static_cast<int>(funcGetLE16(bytes + 28));
    rowBytes = (bits == 1 || bits == 4 || bits == 8) ? RawRowBytes(width, bits) : 0;
    stride = (rowBytes + 3) / 4 * 4;
    ok = rowBytes != 0 && width <= 32767 && height > 0 && height <= 32767 &&
         Fits(pixels, stride * static_cast<std::size_t>(height), bufferBytes) &&
         kRawImageHeader + rowBytes * static_cast<std::size_t>(height) <= bufferBytes;
  }
  if (!ok) {
    if (bytes) DumpHeader("BMP", bytes, bufferBytes, size, offset);
    return kStatusNotTiff;
  }
  const auto rows = static_cast<std::size_t>(height);
  auto* work = static_cast<std::uint8_t*>(std::malloc(stride * rows + 2048));
  if (!work) return kStatusNoMemory;
  auto* image = reinterpret_cast<RawImage*>(work);
  image->width = static_cast<std::int16_t>(width);
  image->height = static_cast<std::int16_t>(height);
  image->bitsPerPixel = static_cast<std::int16_t>(bits);
  image->dpi = static_cast<std::int16_t>(DpiOfResolution(funcGetParam(kParamResolution)));
  std::uint8_t* out = work + kRawImageHeader;
  for (std::size_t y = 0; y < rows; ++y)
    std::memcpy(out + y * rowBytes, bytes + pixels + (rows - 1 - y) * stride, rowBytes);
  const std::size_t total = kRawImageHeader + rows * rowBytes;
  if (offset) *offset = 0;
  if (size) *size = static_cast<long>(total);
  std::memcpy(bytes, work, total);
  std::free(work);
  return 0;
}
