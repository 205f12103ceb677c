// JPEG reader, YCbCr rows to RGB in AVX2 registers: 32 pixels a step,
// the chroma terms computed as the colour tables hold them (round((c -
// 128) x k) in 16.16 fixed point, the table's addition on top), the sums
// saturated to 0..255 as the clamp table does, and the three channels
// interleaved. Same bytes as the table-driven converters.
#include <immintrin.h>

#include "codecs/multiformat/jpeg_dec.h"

namespace {

// (k x v + 32768) >> 16 for the sixteen 16-bit lanes of v, k a 16-bit
// constant: v paired with 2 and multiplied-added with (k, 16384).
__attribute__((target("avx2"))) inline __m256i Term(__m256i v, int k) {
  const __m256i two = _mm256_set1_epi16(2);
  const __m256i pair = _mm256_set1_epi32(static_cast<int>((16384u << 16) | (static_cast<unsigned>(k) & 0xFFFF)));
  const __m256i lo = _mm256_srai_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi16(v, two), pair), 16);
  const __m256i hi = _mm256_srai_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi16(v, two), pair), 16);
  return _mm256_packs_epi32(lo, hi);
}

struct ChromaTerms {
  __m256i r, g, b;   // sixteen chroma samples' red, green and blue terms
};

// The terms of 16 chroma samples. The constants above 16 bits split into
// whole multiples of 65536 and a 16-bit rest: 91881 = 65536 + 26345,
// 116130 = 2 x 65536 - 14942, -46802 = -65536 + 18734.
__attribute__((target("avx2"))) inline ChromaTerms Terms(const std::uint8_t* cb, const std::uint8_t* cr,
                                                          const std::int16_t* add) {
  const __m256i centre = _mm256_set1_epi16(128);
  const __m256i b = _mm256_sub_epi16(_mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(cb))), centre);
  const __m256i r = _mm256_sub_epi16(_mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(cr))), centre);
  ChromaTerms t;
  t.r = _mm256_add_epi16(_mm256_add_epi16(r, Term(r, 26345)), _mm256_set1_epi16(add[0]));
  t.b = _mm256_add_epi16(_mm256_add_epi16(_mm256_add_epi16(b, b), Term(b, -14942)), _mm256_set1_epi16(add[2]));
  t.g = _mm256_add_epi16(_mm256_add_epi16(_mm256_sub_epi16(Term(r, 18734), r), Term(b, -22554)),
                         _mm256_set1_epi16(add[1]));
  return t;
}

// Byte shuffles that interleave 16 R, 16 G and 16 B bytes into 48.
struct Interleave {
  alignas(16) std::int8_t mask[3][3][16];   // [output chunk][channel][byte]
  constexpr Interleave() : mask{} {
    for (int q = 0; q < 3; ++q)
      for (int ch = 0; ch < 3; ++ch)
        for (int j = 0; j < 16; ++j) {
          const int o = 16 * q + j;
          mask[q][ch][j] = static_cast<std::int8_t>(o % 3 == ch ? o / 3 : -128);
        }
  }
};
constexpr Interleave kInterleave;

__attribute__((target("avx2"))) inline void Store48(std::uint8_t* out, __m128i r, __m128i g, __m128i b) {
  for (int q = 0; q < 3; ++q) {
    const __m128i* m = reinterpret_cast<const __m128i*>(kInterleave.mask[q]);
    const __m128i v = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(r, _mm_load_si128(m)), _mm_shuffle_epi8(g, _mm_load_si128(m + 1))),
                                   _mm_shuffle_epi8(b, _mm_load_si128(m + 2)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * q), v);
  }
}

// 32 channel bytes: luma plus term, saturated (pixels 0-15 in a, 16-31 in b).
__attribute__((target("avx2"))) inline __m256i Channel(__m256i la, __m256i lb, __m256i a, __m256i b) {
  return _mm256_permute4x64_epi64(_mm256_packus_epi16(_mm256_add_epi16(la, a), _mm256_add_epi16(lb, b)), 0xD8);
}

// 32 pixels from their luma and the three terms of each.
__attribute__((target("avx2"))) inline void Pixels32(const std::uint8_t* y, __m256i ra, __m256i rb, __m256i ga,
                                                      __m256i gb, __m256i ba, __m256i bb, std::uint8_t* out) {
  const __m256i la = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(y)));
  const __m256i lb = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(y + 16)));
  const __m256i r = Channel(la, lb, ra, rb), g = Channel(la, lb, ga, gb), b = Channel(la, lb, ba, bb);
  Store48(out, _mm256_castsi256_si128(r), _mm256_castsi256_si128(g), _mm256_castsi256_si128(b));
  Store48(out + 48, _mm256_extracti128_si256(r, 1), _mm256_extracti128_si256(g, 1), _mm256_extracti128_si256(b, 1));
}

// Each of 16 terms twice, for the two columns of its sample: the first
// 16 columns (half 0x20) or the last 16 (0x31).
__attribute__((target("avx2"))) inline __m256i Twice(__m256i v, int half) {
  const __m256i lo = _mm256_unpacklo_epi16(v, v), hi = _mm256_unpackhi_epi16(v, v);
  return half == 0x20 ? _mm256_permute2x128_si256(lo, hi, 0x20) : _mm256_permute2x128_si256(lo, hi, 0x31);
}

}  // namespace

__attribute__((target("avx2"))) void funcJPEGHalfChromaRowsAvx2(const std::uint8_t* y0, const std::uint8_t* y1,
                                                                const std::uint8_t* cb, const std::uint8_t* cr,
                                                                std::uint8_t* out0, std::uint8_t* out1,
                                                                std::uint32_t pixels, const std::int16_t* add) {
  for (std::uint32_t x = 0; x + 32 <= pixels; x += 32, cb += 16, cr += 16) {
    const ChromaTerms t = Terms(cb, cr, add);
    const __m256i ra = Twice(t.r, 0x20), rb = Twice(t.r, 0x31), ga = Twice(t.g, 0x20), gb = Twice(t.g, 0x31);
    const __m256i ba = Twice(t.b, 0x20), bb = Twice(t.b, 0x31);
    Pixels32(y0 + x, ra, rb, ga, gb, ba, bb, out0 + 3 * x);
    if (y1) Pixels32(y1 + x, ra, rb, ga, gb, ba, bb, out1 + 3 * x);
  }
}

__attribute__((target("avx2"))) void funcJPEGFullChromaRowAvx2(const std::uint8_t* y, const std::uint8_t* cb,
                                                               const std::uint8_t* cr, std::uint8_t* out,
                                                               std::uint32_t pixels, const std::int16_t* add) {
  for (std::uint32_t x = 0; x + 32 <= pixels; x += 32, y += 32, cb += 32, cr += 32, out += 96) {
    const ChromaTerms a = Terms(cb, cr, add), b = Terms(cb + 16, cr + 16, add);
    Pixels32(y, a.r, b.r, a.g, b.g, a.b, b.b, out);
  }
}
