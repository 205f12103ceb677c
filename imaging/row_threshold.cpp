// The 1-bit threshold of a gray row.
#include "imaging/row_threshold.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <immintrin.h>

#include "codecs/multiformat/codec_cpu.h"
#include "imaging/raw_image.h"

namespace {

constexpr std::uint8_t kEndMask[8] = {0xFF, 0x80, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC, 0xFE};

// A pixel's level in 8-bit units.
inline int Level(const std::uint8_t* row, int bitsPerPixel, std::size_t x) {
  if (bitsPerPixel == 8) return row[x];
  const std::uint8_t b = row[x / 2];
  return ((x & 1) ? (b & 0x0F) : (b >> 4)) << 4;
}

// ThresholdRow8's first whole bytes, four at a time (32 levels, each group
// of eight turned round before the compare, so that the mask's bytes come
// out leftmost pixel high): the byte it stopped at.
__attribute__((target("avx2"))) std::size_t ThresholdBytesAvx2(const std::uint8_t* r, std::uint8_t* o,
                                                               std::size_t full, int t) {
  const __m256i turn = _mm256_setr_epi8(7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0,
                                        15, 14, 13, 12, 11, 10, 9, 8);
  const __m256i tt = _mm256_set1_epi8(static_cast<char>(t));
  std::size_t i = 0;
  for (; i + 4 <= full; i += 4) {
    const __m256i v = _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(r + 8 * i)), turn);
    const std::uint32_t m = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_max_epu8(v, tt), tt)));
    std::memcpy(o + i, &m, sizeof m);   // the first pixels' byte first
  }
  return i;
}

// A whole row of 8-bit levels, sixteen or thirty-two at a time where the
// processor has the instructions: the byte the vector steps stopped at.
std::size_t ThresholdBytes8(const std::uint8_t* r, std::uint8_t* o, int width, int t) {
  const std::size_t full = static_cast<std::size_t>(width) / 8;
  const bool wide = funcCodecSimd() >= kCodecSimdAvx2;
  std::size_t i = wide && std::endian::native == std::endian::little ? ThresholdBytesAvx2(r, o, full, t) : 0;
#if defined(__SSE2__)
  // Sixteen levels at a time: v <= t where max(v, t) == t; the mask holds
  // the leftmost pixel in its low bit, so each byte is turned round.
  static const auto kTurned = [] {
    std::array<std::uint8_t, 256> table{};
    for (int b = 0; b < 256; ++b)
      for (int k = 0; k < 8; ++k)
        if (b & (1 << k)) table[static_cast<std::size_t>(b)] |= static_cast<std::uint8_t>(0x80 >> k);
    return table;
  }();
  const __m128i tt = _mm_set1_epi8(static_cast<char>(t));
  for (; i + 2 <= full; i += 2) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r + 8 * i));
    const unsigned m = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(v, tt), tt)));
    o[i] = kTurned[m & 0xFF];
    o[i + 1] = kTurned[m >> 8];
  }
#endif
  return i;
}

}  // namespace

void funcThresholdRowBW(const std::uint8_t* row, int bitsPerPixel, int width, int step, int threshold,
                        std::uint8_t* out) {
  if (width <= 0) return;
  const std::size_t rb = RawRowBytes(width, 1);
  // No level lies below 0; every level lies at or below 255.
  if (threshold < 0) {
    std::memset(out, 0, rb);
    return;
  }
  const int t = std::min(threshold, 255);
  std::size_t i = bitsPerPixel == 8 && step == 1 ? ThresholdBytes8(row, out, width, t) : 0;
  const std::size_t s = static_cast<std::size_t>(step);
  for (; i < rb; ++i) {
    std::uint8_t b = 0;
    for (int k = 0; k < 8; ++k) {
      const std::size_t x = 8 * i + static_cast<std::size_t>(k);
      if (x >= static_cast<std::size_t>(width)) break;
      if (Level(row, bitsPerPixel, x * s) <= t) b |= static_cast<std::uint8_t>(0x80 >> k);
    }
    out[i] = b;
  }
  out[rb - 1] &= kEndMask[width % 8];
}
