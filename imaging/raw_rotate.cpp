// Quarter turns of packed 1-bit data and of 1- and 8-bit raw images.
#include "imaging/raw_rotate.h"

#include <algorithm>
#include <cstring>

#include "codecs/bilevel/bw_common.h"

namespace {

constexpr int kBadImage = -552;

// An 8 x 8 bit block: byte i (row i) in bits 63 - 8i .. 56 - 8i.
inline std::uint64_t Pack8(const std::uint8_t a[8]) {
  std::uint64_t x = 0;
  for (int i = 0; i < 8; ++i) x = (x << 8) | a[i];
  return x;
}

// The transposed block: bit j (from the high bit) of row i becomes bit i of
// row j.
inline std::uint64_t Transpose8(std::uint64_t x) {
  std::uint64_t t;
  t = (x ^ (x >> 7)) & 0x00AA00AA00AA00AAULL;
  x ^= t ^ (t << 7);
  t = (x ^ (x >> 14)) & 0x0000CCCC0000CCCCULL;
  x ^= t ^ (t << 14);
  t = (x ^ (x >> 28)) & 0x00000000F0F0F0F0ULL;
  x ^= t ^ (t << 28);
  return x;
}

inline std::uint8_t Row(std::uint64_t x, int i) { return static_cast<std::uint8_t>(x >> (56 - 8 * i)); }

// Counter-clockwise: source pixel (r, c) to target (width - 1 - c, r).
// Source rows are sourceStride bytes apart and hold (width + 7) / 8 bytes
// of pixels; rows at and beyond the height read as white, so the unused
// bits of the last target byte of a row are 0. Target rows are
// (height + 7) / 8 bytes apart.
void TurnLeft(const std::uint8_t* src, std::size_t sourceStride, int width, int height, std::uint8_t* dst) {
  const std::size_t groups = (static_cast<std::size_t>(height) + 7) / 8;
  const std::size_t columns = (static_cast<std::size_t>(width) + 7) / 8;
  for (std::size_t g = 0; g < groups; ++g) {
    const std::uint8_t* rows[8];
    const int have = std::min(8, height - static_cast<int>(8 * g));
    for (int i = 0; i < 8; ++i) rows[i] = i < have ? src + (8 * g + static_cast<std::size_t>(i)) * sourceStride : nullptr;
    for (std::size_t bc = 0; bc < columns; ++bc) {
      std::uint8_t a[8];
      for (int i = 0; i < 8; ++i) a[i] = rows[i] ? rows[i][bc] : 0;
      const std::uint64_t t = Transpose8(Pack8(a));
      const int n = std::min(8, width - static_cast<int>(8 * bc));
      for (int co = 0; co < n; ++co) {
        const std::size_t targetRow = static_cast<std::size_t>(width) - 1 - (8 * bc + static_cast<std::size_t>(co));
        dst[targetRow * groups + g] = Row(t, co);
      }
    }
  }
}

// Clockwise, whole blocks only: source pixel (r, c) to target
// (c, height - 1 - r); width and height are multiples of 8.
void TurnRight(const std::uint8_t* src, int width, int height, std::uint8_t* dst) {
  const std::size_t groups = static_cast<std::size_t>(height) / 8, columns = static_cast<std::size_t>(width) / 8;
  for (std::size_t g = 0; g < groups; ++g) {
    const std::size_t targetByte = groups - 1 - g;
    for (std::size_t bc = 0; bc < columns; ++bc) {
      std::uint8_t a[8];
      // The block's rows bottom first: the lowest row lands in the high bit.
      for (int i = 0; i < 8; ++i) a[i] = src[(8 * g + 7 - static_cast<std::size_t>(i)) * columns + bc];
      const std::uint64_t t = Transpose8(Pack8(a));
      for (int co = 0; co < 8; ++co) dst[(8 * bc + static_cast<std::size_t>(co)) * groups + targetByte] = Row(t, co);
    }
  }
}

}  // namespace

int funcRotateBitsRight(const std::uint8_t* source, std::uint8_t* target, int width, int height) {
  const int w = width / 8 * 8, h = height / 8 * 8;
  if (source && target && w > 0 && h > 0) TurnRight(source, w, h, target);
  return 0;
}

int funcRotateBitsLeft(const std::uint8_t* source, std::uint8_t* target, int width, int height) {
  const int w = width / 8 * 8, h = height / 8 * 8;
  if (source && target && w > 0 && h > 0) TurnLeft(source, static_cast<std::size_t>(width / 8), w, h, target);
  return 0;
}

int funcRotateBits(const std::uint8_t* source, std::uint8_t* target, int width, int height, int code) {
  if (width <= 0 || width % 8 != 0) return kRotateBitsBadWidth;
  if (height <= 0 || height % 8 != 0) return kRotateBitsBadHeight;
  const long long n = static_cast<long long>(width / 8) * height;
  if (n > kRotateBitsMaxBytes || !source || !target) return kRotateBitsTooLarge;
  switch (code) {
    case kRotateNone:
      std::memcpy(target, source, static_cast<std::size_t>(n));
      return kRotateBitsDone;
    case kRotateRight:
      return funcRotateBitsRight(source, target, width, height);
    case kRotateHalf:
      for (long long k = 0; k < n; ++k) target[n - 1 - k] = kBWBitReverse[source[k]];
      return kRotateBitsDone;
    case kRotateLeft:
      return funcRotateBitsLeft(source, target, width, height);
    default:
      return kRotateBitsBadCode;
  }
}

int funcRotateImage1Left(const RawImage* source, RawImage* target) {
  if (!source || !target || source->bitsPerPixel != 1) return kBadImage;
  const RawImage head = *source;
  RawImage out = head;
  out.width = head.height;
  out.height = head.width;
  *target = out;
  if (head.width > 0 && head.height > 0)
    TurnLeft(RawRows(source), RawRowBytes(head.width, 1), head.width, head.height, RawRows(target));
  return 1;
}

int funcRotateImage8Left(const RawImage* source, RawImage* target) {
  if (!source || !target || source->bitsPerPixel != 8) return kBadImage;
  const RawImage head = *source;
  RawImage out = head;
  out.width = head.height;
  out.height = head.width;
  *target = out;
  if (head.width <= 0 || head.height <= 0) return 1;
  const std::size_t w = static_cast<std::size_t>(head.width), h = static_cast<std::size_t>(head.height);
  const std::uint8_t* src = RawRows(source);
  std::uint8_t* dst = RawRows(target);
  // Tiles keep the column reads and the row writes within the cache.
  constexpr std::size_t kTile = 32;
  for (std::size_t r0 = 0; r0 < h; r0 += kTile) {
    const std::size_t r1 = std::min(h, r0 + kTile);
    for (std::size_t c0 = 0; c0 < w; c0 += kTile) {
      const std::size_t c1 = std::min(w, c0 + kTile);
      for (std::size_t c = c0; c < c1; ++c) {
        std::uint8_t* d = dst + (w - 1 - c) * h;
        for (std::size_t r = r0; r < r1; ++r) d[r] = src[r * w + c];
      }
    }
  }
  return 1;
}
