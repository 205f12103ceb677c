// Marks of the dark pixels of 8-bit gray rows, packed as 1-bit rows: bit
// set (black) where the pixel is at or below a level, the first pixel in
// the high bit. Sixteen pixels a step with SSE2.
#pragma once
#include <cstddef>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "codecs/bilevel/bw_common.h"

// Eight pixels (level 0 to 255).
inline std::uint8_t DarkByte(const std::uint8_t* src, int level) {
  std::uint8_t m = 0;
  for (int k = 0; k < 8; ++k) m = static_cast<std::uint8_t>((m << 1) | (src[k] <= level));
  return m;
}

// Sixteen pixels as two bytes of marks, in place order (level 0 to 255).
struct DarkPair {
  std::uint8_t first, second;
};
class DarkMarker {
 public:
  explicit DarkMarker(int level) {
#if defined(__SSE2__)
    // Signed compare of the biased bytes: pixel > level is the complement.
    limit_ = _mm_set1_epi8(static_cast<char>(level ^ 0x80));
#else
    level_ = level;
#endif
  }
  DarkPair operator()(const std::uint8_t* src) const {
#if defined(__SSE2__)
    const __m128i bias = _mm_set1_epi8(static_cast<char>(0x80));
    const __m128i px = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src)), bias);
    const int light = _mm_movemask_epi8(_mm_cmpgt_epi8(px, limit_));
    return {static_cast<std::uint8_t>(~kBWBitReverse[light & 0xFF]),
            static_cast<std::uint8_t>(~kBWBitReverse[light >> 8])};
#else
    return {DarkByte(src, level_), DarkByte(src + 8, level_)};
#endif
  }

 private:
#if defined(__SSE2__)
  __m128i limit_;
#else
  int level_;
#endif
};

// The marks of pixels 0 to n - 1 into (n + 7) / 8 bytes, the bits beyond n
// 0. A level below 0 marks nothing, one of 255 or more every pixel.
inline void PackDarkRow(const std::uint8_t* src, int n, int level, std::uint8_t* out) {
  if (n <= 0) return;
  if (level < 0) {
    for (std::size_t i = 0; i < (static_cast<std::size_t>(n) + 7) / 8; ++i) out[i] = 0;
    return;
  }
  if (level > 255) level = 255;
  const DarkMarker mark(level);
  int x = 0;
  for (; x + 16 <= n; x += 16) {
    const DarkPair p = mark(src + x);
    out[x / 8] = p.first;
    out[x / 8 + 1] = p.second;
  }
  for (; x + 8 <= n; x += 8) out[x / 8] = DarkByte(src + x, level);
  if (x < n) {
    std::uint8_t m = 0;
    for (int k = 0; k < n - x; ++k) m |= static_cast<std::uint8_t>((src[x + k] <= level) << (7 - k));
    out[x / 8] = m;
  }
}
