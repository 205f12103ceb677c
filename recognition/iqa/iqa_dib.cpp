// The quality-analysis bitmap from a locked packed bitmap (rows bottom-up),
// as the RK200-family devices hand their images over.
#include <cstdint>

#include "core/status_codes.h"
#include "imaging/byte_luma.h"
#include "imaging/dibutil.h"
#include "recognition/iqa/iqa_bitmap.h"
#include "recognition/iqa/iqa_status.h"

namespace {

constexpr int kDibDpi = 200;
constexpr int kDark8 = 80;    // 8-bit values below this are black
constexpr int kDark4 = 5;     // 4-bit values below this
constexpr int kDark24 = 80;   // 24-bit pixels of this gray or less

inline void Set(std::uint8_t* row, int x) { row[x >> 3] |= static_cast<std::uint8_t>(0x80u >> (x & 7)); }

}  // namespace

int funcLoadIQAMemoryFromDIB(const void* dib) {
  IQAFreeBitmap();
  if (!dib) return kStatusFileOpen;
  const std::uint8_t* rows = DIBBitsPtr(dib);
  const int width = DIBPixelWidth(dib), height = DIBPixelHeight(dib), bits = DIBBitCount(dib);
  // A top-down bitmap (negative height) has no rows to read bottom-up.
  if (!rows || width <= 0 || height <= 0 || width > kIQAMaxWidth || height > kIQAMaxHeight) return kStatusFileOpen;
  if (!IQAAllocateBitmap((width + 7) / 8 * 8, height)) return IQANoMemory;
  IQABitmap& b = g_IQABitmap;
  b.xResolution = b.yResolution = kDibDpi;
  const std::size_t stride = DIBStride(width, bits);
  for (int r = 0; r < height; ++r) {
    const std::uint8_t* src = rows + static_cast<std::size_t>(height - 1 - r) * stride;
    std::uint8_t* out = b.bits + static_cast<std::size_t>(r) * static_cast<std::size_t>(b.bytesPerRow);
    switch (bits) {
      case 8:
        for (int x = 0; x < width; ++x)
          if (src[x] < kDark8) Set(out, x);
        break;
      case 4:
        for (int x = 0; x < width; ++x) {
          const int v = (x & 1) ? src[x / 2] & 0x0F : src[x / 2] >> 4;
          if (v < kDark4) Set(out, x);
        }
        break;
      case 24:
        for (int x = 0; x < width; ++x) {
          const std::uint8_t* p = src + 3 * static_cast<std::size_t>(x);
          if (ByteLumaGray(p[2], p[1], p[0]) <= kDark24) Set(out, x);
        }
        break;
      default: break;  // the bitmap stays white
    }
  }
  return IQALoaded;
}
