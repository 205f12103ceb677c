// Gray raw images into BMP, gray JPEG or Group 4 TIFF files, at full or
// half size, as 8, 4 or 1 bits.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "core/apilog.h"
#include "core/status_codes.h"
#include "imaging/gray_writers.h"
#include "imaging/image_files.h"
#include "imaging/malloc_block.h"
#include "imaging/row_threshold.h"
#include "imaging/tiff/tiff_g4.h"
#include "platform/files.h"
#include "platform/memory.h"

namespace {

using RawPtr = MallocBlock<RawImage>;

RawPtr NewRaw(const RawImage* source, int width, int height, int bits, int dpi) {
  std::size_t bytes = kRawImageHeader + RawRowBytes(width, bits) * static_cast<std::size_t>(height);
  auto* p = static_cast<RawImage*>(std::calloc(1, bytes));
  if (!p) return nullptr;
  *p = *source;
  p->width = static_cast<std::int16_t>(width);
  p->height = static_cast<std::int16_t>(height);
  p->bitsPerPixel = static_cast<std::int16_t>(bits);
  p->dpi = static_cast<std::int16_t>(dpi);
  return RawPtr(p);
}

// A source pixel as an 8-bit level (a 4-bit pixel's is 17 x its nibble).
int Level(const RawImage* s, int x, int y) {
  const std::uint8_t* row = RawRows(s) + static_cast<std::size_t>(y) * RawRowBytes(s->width, s->bitsPerPixel);
  if (s->bitsPerPixel == 8) return row[x];
  std::uint8_t b = row[x / 2];
  return funcGray4Level((x & 1) ? (b & 0x0F) : (b >> 4));
}

// One 1-bit target row from source row sy, every step-th pixel: black
// where the level is at or below the threshold.
void PackRow1(const RawImage* s, int sy, int step, int w, int threshold, std::uint8_t* out) {
  const std::uint8_t* row = RawRows(s) + static_cast<std::size_t>(sy) * RawRowBytes(s->width, s->bitsPerPixel);
  funcThresholdRowBW(row, s->bitsPerPixel, w, step, threshold, out);
}

constexpr int kOwnerOnly = win::sIRead | win::sIWrite | win::sIOwnerOnly;

// Writes a 4- or 8-bit image as a BMP or gray JPEG file.
int Write(const RawImage* target, int format, const char* file, const ImageFileSettings& settings) {
  if (format == kFormatBMP) return funcCompressImageBMP(file, target, 0);
  return funcWriteGrayFile(file, target, kFormatJPEG, settings);
}

bool Accepts(int bits, int format) {
  if (bits == 8) return format == kFormatBMP || format == kFormatJPEG;
  if (bits == 4) return format == kFormatBMP;
  return format == kFormatG4Tiff;
}

// The dispatcher's checks: 0 for a conversion it makes, -552 for one it
// refuses, 1 for bits 0 (nothing to do).
int CheckConversion(const RawImage* image, int size, int bits, int format, const char* file) {
  if (size != kConvFullSize && size != kConvHalfSize) return kStatusInvalid;
  if (bits != 0 && bits != 1 && bits != 4 && bits != 8) return kStatusInvalid;
  if (bits != 0 && (!file || !file[0])) return kStatusInvalid;
  if (!image || (image->bitsPerPixel != 4 && image->bitsPerPixel != 8)) return kStatusInvalid;
  if (bits == 0) return 1;
  if (!Accepts(bits, format)) return kStatusInvalid;
  if (image->width <= 0 || image->height <= 0) return kStatusInvalid;
  // Only the gray JPEG road writes into memory; the BMP and TIFF writers take
  // file names, and a "MD:" name is never made a file.
  if (format != kFormatJPEG && plat::IsMemoryName(file)) return kStatusInvalid;
  return 0;
}

// One target row from source row sy at every step-th pixel, for the
// conversions other than 1 bit: the kept pixel's 8-bit level, or its high
// nibble for a 4-bit target.
void ConvertRow(const RawImage* image, int sy, int step, int w, int bits, std::uint8_t* out) {
  for (int x = 0; x < w; ++x) {
    int level = Level(image, x * step, sy);
    if (bits == 8) {
      out[x] = static_cast<std::uint8_t>(level);
    } else {
      std::uint8_t n = static_cast<std::uint8_t>(level & 0xF0);
      if (x & 1) out[x / 2] |= static_cast<std::uint8_t>(n >> 4);
      else out[x / 2] = n;
    }
  }
}

// The target image of the conversion (source depth, size, bits): its
// header the source's with the target's size, depth and resolution. NULL
// without memory.
RawPtr MakeTarget(const RawImage* image, int size, int bits, int threshold) {
  const bool full = size == kConvFullSize;
  const int w = full ? image->width : (image->width + 1) / 2;
  const int h = full ? image->height : (image->height + 1) / 2;
  const int dpi = full ? image->dpi : image->dpi / 2;
  const int step = full ? 1 : 2;
  RawPtr target = NewRaw(image, w, h, bits, dpi);
  if (!target) return target;
  std::uint8_t* rows = RawRows(target.get());
  const std::size_t rowBytes = RawRowBytes(w, bits);
  for (int y = 0; y < h; ++y) {
    std::uint8_t* out = rows + static_cast<std::size_t>(y) * rowBytes;
    if (bits == 1)
      PackRow1(image, y * step, step, w, threshold, out);
    else
      ConvertRow(image, y * step, step, w, bits, out);
  }
  return target;
}

}  // namespace

int funcConvImageToFile(const RawImage* image, int threshold, int size, int bits, int format, const char* file,
                        const ImageFileSettings& settings) {
  funcTrace("funcConvImageToFile(%d,%d,%d,%d,%s)", threshold, size, bits, format, file ? file : "(null)");
  if (const int r = CheckConversion(image, size, bits, format, file); r != 0) return r;
  // The source itself where nothing changes.
  if (size == kConvFullSize && bits == image->bitsPerPixel) {
    int r = Write(image, format, file, settings);
    return r < 0 ? r : 1;
  }
  // A TIFF target's file is made first, the image made into it once the
  // file can be written.
  int r;
  if (bits == 1) {
    r = plat::WriteOutputFile(file, kOwnerOnly, false, kStatusFileOpen, kStatusFileOpen, [&](int fd) {
      RawPtr target = MakeTarget(image, size, bits, threshold);
      return target ? funcCompressImageTIFF(fd, 0, target.get(), settings.micrTag) : kStatusNoMemory;
    });
  } else {
    RawPtr target = MakeTarget(image, size, bits, threshold);
    r = target ? Write(target.get(), format, file, settings) : kStatusNoMemory;
  }
  return r < 0 ? r : 1;
}

int funcConvImageToBW(const RawImage* image, int threshold, RawImage* result, std::size_t capacity) {
  if (!image || !result || (image->bitsPerPixel != 4 && image->bitsPerPixel != 8)) return kStatusInvalid;
  if (image->width <= 0 || image->height <= 0) return kStatusInvalid;
  const std::size_t rowBytes = RawRowBytes(image->width, 1);
  if (kRawImageHeader + rowBytes * static_cast<std::size_t>(image->height) > capacity) return kStatusInvalid;
  *result = *image;
  result->bitsPerPixel = 1;
  std::uint8_t* rows = RawRows(result);
  for (int y = 0; y < image->height; ++y)
    PackRow1(image, y, 1, image->width, threshold, rows + static_cast<std::size_t>(y) * rowBytes);
  return 0;
}
