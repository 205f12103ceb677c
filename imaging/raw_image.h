// The library's raw image record: four signed 16-bit fields, then the rows
// top first without padding. 1-bit rows are (width + 7) / 8 bytes, the
// leftmost pixel in the high bit, 1 = black; 4-bit rows (width + 1) / 2
// bytes, high nibble first; 8-bit rows width bytes, 0 = black; 24-bit rows
// 3 x width bytes in R, G, B order.
#pragma once
#include <cstddef>
#include <cstdint>

// The record itself is the public interface's (RawImage).
#include "core/include/quor_types.h"

static_assert(sizeof(RawImage) == 8);

constexpr std::size_t kRawImageHeader = 8;

// The gray level, 0 to 255, of a 4-bit pixel's nibble n (0 to 15): 17 x n,
// so that 15 is white, as the BMP tables and every reader of 4-bit gray
// take it.
constexpr std::uint8_t funcGray4Level(unsigned n) { return static_cast<std::uint8_t>(17 * (n & 15)); }

// Bytes of one row at the depth; 0 for a depth the record does not hold.
inline std::size_t RawRowBytes(long width, int bitsPerPixel) {
  if (width <= 0) return 0;
  auto w = static_cast<std::size_t>(width);
  switch (bitsPerPixel) {
    case 1: return (w + 7) / 8;
    case 4: return (w + 1) / 2;
    case 8: return w;
    case 24: return 3 * w;
    default: return 0;
  }
}

inline std::uint8_t* RawRows(RawImage* image) { return reinterpret_cast<std::uint8_t*>(image) + kRawImageHeader; }
inline const std::uint8_t* RawRows(const RawImage* image) {
  return reinterpret_cast<const std::uint8_t*>(image) + kRawImageHeader;
}

// The record's byte size: the header and its rows at the depth (8 for a
// depth the record does not hold, or no rows); 0 for no record.
inline std::size_t funcRawImageSize(const RawImage* image) {
  if (!image) return 0;
  const std::size_t rows = image->height > 0 ? static_cast<std::size_t>(image->height) : 0;
  return kRawImageHeader + RawRowBytes(image->width, image->bitsPerPixel) * rows;
}
