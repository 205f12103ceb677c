// Quarter turns of packed 1-bit data and of 1- and 8-bit raw images, and
// the half turn of gray and colour raw images.
#include "imaging/raw_rotate.h"

#include <algorithm>
#include <cstring>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "codecs/bilevel/bw_common.h"
#include "core/status_codes.h"

namespace {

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

// Counter-clockwise: source pixel (r, c) to target (width - 1 - c, r),
// for the row groups (8 rows) g0..g1 - 1 and byte columns b0..b1 - 1.
// Source rows are sourceStride bytes apart and hold (width + 7) / 8 bytes
// of pixels; rows at and beyond the height read as white, so the unused
// bits of the last target byte of a row are 0. Target rows are
// (height + 7) / 8 bytes apart. Eight row groups (64 source rows) are taken
// together, so that each target row gets eight bytes at once.
void TurnLeftBlocks(const std::uint8_t* src, std::size_t sourceStride, int width, int height, std::uint8_t* dst,
                    std::size_t g0, std::size_t g1, std::size_t b0, std::size_t b1) {
  const std::size_t groups = (static_cast<std::size_t>(height) + 7) / 8;
  for (std::size_t gb = g0; gb < g1; gb += 8) {
    const std::size_t batch = std::min<std::size_t>(8, g1 - gb);
    const std::uint8_t* rows[64];
    for (std::size_t i = 0; i < 64; ++i) {
      const std::size_t r = 8 * gb + i;
      rows[i] = i < 8 * batch && r < static_cast<std::size_t>(height) ? src + r * sourceStride : nullptr;
    }
    for (std::size_t bc = b0; bc < b1; ++bc) {
      std::uint64_t t[8] = {};
      for (std::size_t gi = 0; gi < batch; ++gi) {
        std::uint8_t a[8];
        for (int i = 0; i < 8; ++i) a[i] = rows[8 * gi + i] ? rows[8 * gi + i][bc] : 0;
        t[gi] = Transpose8(Pack8(a));
      }
      const int n = std::min(8, width - static_cast<int>(8 * bc));
      for (int co = 0; co < n; ++co) {
        const std::size_t targetRow = static_cast<std::size_t>(width) - 1 - (8 * bc + static_cast<std::size_t>(co));
        std::uint8_t* out = dst + targetRow * groups + gb;
        for (std::size_t gi = 0; gi < batch; ++gi) out[gi] = Row(t[gi], co);
      }
    }
  }
}

void TurnLeft(const std::uint8_t* src, std::size_t sourceStride, int width, int height, std::uint8_t* dst) {
  const std::size_t groups = (static_cast<std::size_t>(height) + 7) / 8;
  const std::size_t columns = (static_cast<std::size_t>(width) + 7) / 8;
  std::size_t g16 = 0, b16 = 0;
#if defined(__SSE2__)
  // Blocks of 16 rows and 16 whole bytes: the bytes are transposed so that
  // a register holds one byte column down the 16 rows (the bottom row in
  // lane 0), and each of its eight pixel columns is then one movemask, the
  // two target bytes of that column, the top row in the high bit.
  g16 = static_cast<std::size_t>(height) / 16 * 2;
  b16 = static_cast<std::size_t>(width) / 8 / 16 * 16;
  for (std::size_t g = 0; g < g16; g += 2) {
    const std::uint8_t* top = src + 8 * g * sourceStride;
    for (std::size_t bc = 0; bc < b16; bc += 16) {
      __m128i x[16], y[16];
      for (std::size_t i = 0; i < 16; ++i)
        x[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + (15 - i) * sourceStride + bc));
      for (int round = 0; round < 4; ++round) {
        for (int j = 0; j < 8; ++j) {
          y[2 * j] = _mm_unpacklo_epi8(x[j], x[j + 8]);
          y[2 * j + 1] = _mm_unpackhi_epi8(x[j], x[j + 8]);
        }
        for (int j = 0; j < 16; ++j) x[j] = y[j];
      }
      for (std::size_t k = 0; k < 16; ++k) {
        __m128i v = x[k];
        for (std::size_t s = 0; s < 8; ++s) {
          const unsigned m = static_cast<unsigned>(_mm_movemask_epi8(v));
          std::uint8_t* out = dst + (static_cast<std::size_t>(width) - 1 - (8 * (bc + k) + s)) * groups + g;
          out[0] = static_cast<std::uint8_t>(m >> 8);
          out[1] = static_cast<std::uint8_t>(m);
          v = _mm_add_epi8(v, v);
        }
      }
    }
  }
#endif
  // What the blocks leave: the byte columns right of them over their rows,
  // then every byte column of the rows below them.
  TurnLeftBlocks(src, sourceStride, width, height, dst, 0, g16, b16, columns);
  TurnLeftBlocks(src, sourceStride, width, height, dst, g16, groups, 0, columns);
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

// 8-bit counter-clockwise: target row i is source column w - 1 - i.
void TurnLeftScalar(const std::uint8_t* src, std::size_t w, std::size_t h, std::uint8_t* dst, std::size_t r0,
                    std::size_t r1, std::size_t c0, std::size_t c1) {
  for (std::size_t c = c0; c < c1; ++c) {
    std::uint8_t* d = dst + (w - 1 - c) * h;
    for (std::size_t r = r0; r < r1; ++r) d[r] = src[r * w + c];
  }
}

void TurnLeft8(const std::uint8_t* src, std::size_t w, std::size_t h, std::uint8_t* dst) {
  std::size_t h16 = 0, w16 = 0;
#if defined(__SSE2__)
  // 16 x 16 blocks: four rounds of the same byte interleave of registers j
  // and j + 8 transpose a block (each round rotates the row and column
  // bits of an element's place by one).
  h16 = h / 16 * 16;
  w16 = w / 16 * 16;
  for (std::size_t r0 = 0; r0 < h16; r0 += 16)
    for (std::size_t c0 = 0; c0 < w16; c0 += 16) {
      __m128i x[16], y[16];
      for (std::size_t i = 0; i < 16; ++i) x[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + (r0 + i) * w + c0));
      for (int round = 0; round < 4; ++round) {
        for (int j = 0; j < 8; ++j) {
          y[2 * j] = _mm_unpacklo_epi8(x[j], x[j + 8]);
          y[2 * j + 1] = _mm_unpackhi_epi8(x[j], x[j + 8]);
        }
        for (int j = 0; j < 16; ++j) x[j] = y[j];
      }
      for (std::size_t k = 0; k < 16; ++k)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + (w - 1 - c0 - k) * h + r0), x[k]);
    }
#endif
  // What the blocks leave: the columns right of them over all rows, and
  // the rows below them; in tiles that keep reads and writes in the cache.
  constexpr std::size_t kTile = 32;
  for (std::size_t r0 = 0; r0 < h; r0 += kTile)
    for (std::size_t c0 = w16; c0 < w; c0 += kTile)
      TurnLeftScalar(src, w, h, dst, r0, std::min(h, r0 + kTile), c0, std::min(w, c0 + kTile));
  for (std::size_t r0 = h16; r0 < h; r0 += kTile)
    for (std::size_t c0 = 0; c0 < w16; c0 += kTile)
      TurnLeftScalar(src, w, h, dst, r0, std::min(h, r0 + kTile), c0, std::min(w16, c0 + kTile));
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

namespace {

// One quarter turn of a raw image of the given depth: the header with
// width and height exchanged, then the rows.
int TurnImageLeft(const RawImage* source, RawImage* target, int bits) {
  if (!source || !target || source->bitsPerPixel != bits) return kStatusInvalid;
  const RawImage head = *source;
  RawImage out = head;
  out.width = head.height;
  out.height = head.width;
  *target = out;
  if (head.width <= 0 || head.height <= 0) return 1;
  if (bits == 1)
    TurnLeft(RawRows(source), RawRowBytes(head.width, 1), head.width, head.height, RawRows(target));
  else
    TurnLeft8(RawRows(source), static_cast<std::size_t>(head.width), static_cast<std::size_t>(head.height),
              RawRows(target));
  return 1;
}

}  // namespace

int funcRotateImage1Left(const RawImage* source, RawImage* target) { return TurnImageLeft(source, target, 1); }

int funcRotateImage8Left(const RawImage* source, RawImage* target) { return TurnImageLeft(source, target, 8); }

namespace {

inline std::uint8_t SwapNibbles(std::uint8_t b) { return static_cast<std::uint8_t>((b << 4) | (b >> 4)); }

// Rows without a padding nibble: the whole run of n bytes reversed, each
// byte with its two pixels exchanged.
void HalfTurnEven4(std::uint8_t* p, std::size_t n) {
  for (std::size_t i = 0, k = n - 1; i < k; ++i, --k) {
    const std::uint8_t a = p[i];
    p[i] = SwapNibbles(p[k]);
    p[k] = SwapNibbles(a);
  }
  if (n % 2) p[n / 2] = SwapNibbles(p[n / 2]);
}

// One row of an odd width (last + 1 bytes) reversed pixel by pixel into
// dst: the pixel pairs shift by one nibble, the padding nibble stays last.
void ReverseOddRow4(const std::uint8_t* src, std::uint8_t* dst, std::size_t last) {
  for (std::size_t i = 0; i < last; ++i)
    dst[i] = static_cast<std::uint8_t>((src[last - i] & 0xF0) | (src[last - 1 - i] & 0x0F));
  dst[last] = static_cast<std::uint8_t>(src[0] & 0xF0);
}

void HalfTurnOdd4(std::uint8_t* p, std::size_t rowBytes, std::size_t rows) {
  std::uint8_t a[(32767 + 1) / 2], b[sizeof a];
  for (std::size_t r = 0, q = rows - 1; r <= q && q < rows; ++r, --q) {
    std::uint8_t* top = p + r * rowBytes;
    std::uint8_t* bottom = p + q * rowBytes;
    ReverseOddRow4(top, a, rowBytes - 1);
    ReverseOddRow4(bottom, b, rowBytes - 1);
    std::memcpy(top, b, rowBytes);
    std::memcpy(bottom, a, rowBytes);
  }
}

void HalfTurn24(std::uint8_t* p, std::size_t pixels) {
  for (std::size_t i = 0, k = pixels - 1; i < k; ++i, --k) {
    std::uint8_t* x = p + 3 * i;
    std::uint8_t* y = p + 3 * k;
    std::swap(x[0], y[0]);
    std::swap(x[1], y[1]);
    std::swap(x[2], y[2]);
  }
}

}  // namespace

int funcRotateImage180(RawImage* image) {
  if (!image) return 0;
  const int bits = image->bitsPerPixel;
  if (bits != 4 && bits != 8 && bits != 24) return bits;
  if (image->width <= 0 || image->height <= 0) return 0;
  const auto width = static_cast<std::size_t>(image->width), height = static_cast<std::size_t>(image->height);
  const std::size_t rowBytes = RawRowBytes(image->width, bits);
  std::uint8_t* p = RawRows(image);
  switch (bits) {
    case 8:
      std::reverse(p, p + rowBytes * height);
      break;
    case 24:
      HalfTurn24(p, width * height);
      break;
    default:
      if (width % 2 == 0)
        HalfTurnEven4(p, rowBytes * height);
      else
        HalfTurnOdd4(p, rowBytes, height);
      break;
  }
  return 0;
}
