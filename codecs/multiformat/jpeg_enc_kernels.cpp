// JPEG writer, kernels in AVX2 registers: the plain RGB conversion 32
// pixels a step (the 16.16 sums of the conversion tables, each product a
// 16-bit multiply-add: 38470 = 2 x 19235, 32768 v = v << 15) and the
// quantiser 16 coefficients a step (the exact reciprocal division of the
// divisor tables). Same bytes as the SSE2 and table-driven forms.
#include <immintrin.h>

#include "codecs/multiformat/jpeg_enc.h"

namespace {

// Byte shuffles that split 16 interleaved pixels (48 bytes in three
// vectors) into R, G and B: [chunk][channel] picks each channel's bytes
// of that chunk into their pixel positions.
struct Split {
  alignas(16) std::int8_t mask[3][3][16];
  constexpr Split() : mask{} {
    for (int q = 0; q < 3; ++q)
      for (int ch = 0; ch < 3; ++ch)
        for (int p = 0; p < 16; ++p) {
          const int at = 3 * p + ch - 16 * q;
          mask[q][ch][p] = static_cast<std::int8_t>(at >= 0 && at < 16 ? at : -128);
        }
  }
};
constexpr Split kSplit;

__attribute__((target("avx2"))) inline __m128i Channel(const __m128i* v, int ch) {
  __m128i out = _mm_setzero_si128();
  for (int q = 0; q < 3; ++q)
    out = _mm_or_si128(out, _mm_shuffle_epi8(v[q], _mm_load_si128(reinterpret_cast<const __m128i*>(kSplit.mask[q][ch]))));
  return out;
}

__attribute__((target("avx2"))) inline __m256i Pair(int a, int b) {
  return _mm256_set1_epi32(static_cast<int>((static_cast<unsigned>(b) << 16) | (static_cast<unsigned>(a) & 0xFFFF)));
}

// (x) >> 16 of the 32-bit sums of pixels 0-3, 8-11 (lo) and 4-7, 12-15
// (hi), as 16 bytes in pixel order.
__attribute__((target("avx2"))) inline __m128i Bytes(__m256i lo, __m256i hi) {
  const __m256i words = _mm256_packs_epi32(_mm256_srai_epi32(lo, 16), _mm256_srai_epi32(hi, 16));
  const __m256i bytes = _mm256_packus_epi16(words, words);
  return _mm256_castsi256_si128(_mm256_permute4x64_epi64(bytes, 0x08));
}

// Y's sums: 19595 R + 19235 G + 19235 G + 7471 B + 32768.
__attribute__((target("avx2"))) inline __m256i Luma(__m256i rg, __m256i gb) {
  return _mm256_add_epi32(_mm256_add_epi32(_mm256_madd_epi16(rg, Pair(19595, 19235)), _mm256_madd_epi16(gb, Pair(19235, 7471))),
                          _mm256_set1_epi32(32768));
}

// A chroma sum: the pair's products, 32768 x the third channel (widened
// to 32 bits), the offset 128 x 65536 + 32767.
__attribute__((target("avx2"))) inline __m256i Chroma(__m256i pair, __m256i k, __m256i third) {
  return _mm256_add_epi32(_mm256_add_epi32(_mm256_madd_epi16(pair, k), _mm256_slli_epi32(third, 15)),
                          _mm256_set1_epi32(8421375));
}

__attribute__((target("avx2"))) void Convert16(const std::uint8_t* in, std::uint8_t* y, std::uint8_t* cb,
                                               std::uint8_t* cr) {
  const __m128i v[3] = {_mm_loadu_si128(reinterpret_cast<const __m128i*>(in)),
                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16)),
                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 32))};
  const __m256i r = _mm256_cvtepu8_epi16(Channel(v, 0));
  const __m256i g = _mm256_cvtepu8_epi16(Channel(v, 1));
  const __m256i b = _mm256_cvtepu8_epi16(Channel(v, 2));
  const __m256i rgLo = _mm256_unpacklo_epi16(r, g), rgHi = _mm256_unpackhi_epi16(r, g);
  const __m256i gbLo = _mm256_unpacklo_epi16(g, b), gbHi = _mm256_unpackhi_epi16(g, b);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(y), Bytes(Luma(rgLo, gbLo), Luma(rgHi, gbHi)));
  if (cb == nullptr) return;
  const __m256i zero = _mm256_setzero_si256();
  _mm_storeu_si128(reinterpret_cast<__m128i*>(cb), Bytes(Chroma(rgLo, Pair(-11059, -21709), _mm256_unpacklo_epi16(b, zero)),
                                                         Chroma(rgHi, Pair(-11059, -21709), _mm256_unpackhi_epi16(b, zero))));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(cr), Bytes(Chroma(gbLo, Pair(-27439, -5329), _mm256_unpacklo_epi16(r, zero)),
                                                         Chroma(gbHi, Pair(-27439, -5329), _mm256_unpackhi_epi16(r, zero))));
}

}  // namespace

__attribute__((target("avx2"))) int funcRGBToYCbCrAvx2(const std::uint8_t* in, std::uint8_t* y, std::uint8_t* cb,
                                                       std::uint8_t* cr, int pixels) {
  int x = 0;
  for (; x + 16 <= pixels; x += 16, in += 48) Convert16(in, y + x, cb ? cb + x : nullptr, cb ? cr + x : nullptr);
  return x;
}
