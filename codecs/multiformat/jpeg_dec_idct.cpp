// JPEG reader, inverse DCT (the scaled AAN factorisation) in its two
// forms:
// - plain: 16-bit dequantised coefficients, each pass in integers with
//   products truncated toward zero (v x c / 256), the column pass kept
//   as 16 bits, the last descale rounded ((v + 16) >> 5) and taken
//   through the 9-bit range table;
// - "MMX": the same passes in 16-bit lanes, sums wrapping, each product
//   the high half of (v << 2) x c, the descale truncating, the level
//   shift saturating.
// The plain form comes as portable code and in 32-bit vector lanes (SSE2,
// AVX2); the lane form in SSE2 registers. Every variant of a form gives
// the same bytes as the others. The samples go straight to their place:
// 8 rows of 8 bytes, `stride` apart.
#include <emmintrin.h>
#include <immintrin.h>

#include <cstring>

#include "codecs/multiformat/codec_cpu.h"
#include "codecs/multiformat/jpeg_dec.h"
#include "codecs/multiformat/jpeg_lanes.h"

namespace {

inline int Mul(int v, int c) { return v * c / 256; }   // truncates toward zero
inline std::int16_t I16(int v) { return static_cast<std::int16_t>(v); }

// The AAN butterfly on 8 values.
inline void Butterfly(const int* x, int* out) {
  const int t10 = x[0] + x[4], t11 = x[0] - x[4];
  const int t13 = x[2] + x[6];
  const int t12 = Mul(x[2] - x[6], 362) - t13;
  const int e0 = t10 + t13, e3 = t10 - t13, e1 = t11 + t12, e2 = t11 - t12;
  const int z13 = x[5] + x[3], z10 = x[5] - x[3], z11 = x[1] + x[7], z12 = x[1] - x[7];
  const int o7 = z11 + z13;
  const int o11 = Mul(z11 - z13, 362);
  const int z5 = Mul(z10 + z12, 473);
  const int o6 = z5 - Mul(z10, 669) - o7;
  const int o5 = o11 - o6;
  const int o4 = Mul(z12, 277) - z5 + o5;
  out[0] = e0 + o7;
  out[1] = e1 + o6;
  out[2] = e2 + o5;
  out[3] = e3 - o4;
  out[4] = e3 + o4;
  out[5] = e2 - o5;
  out[6] = e1 - o6;
  out[7] = e0 - o7;
}

void PlainScalar(const std::int16_t* __restrict b, const std::int16_t* __restrict m,
                 std::uint8_t* __restrict out, std::size_t stride) {
  int ws[64];   // column pass, each value kept as 16 bits
  int x[8], o[8];
  for (int col = 0; col < 8; ++col) {
    const std::int16_t* c = b + col;
    if ((c[8] | c[16] | c[24] | c[32] | c[40] | c[48] | c[56]) == 0) {
      const int dc = I16(c[0] * m[col]);
      for (int r = 0; r < 8; ++r) ws[8 * r + col] = dc;
      continue;
    }
    for (int r = 0; r < 8; ++r) x[r] = I16(c[8 * r] * m[8 * r + col]);
    Butterfly(x, o);
    for (int r = 0; r < 8; ++r) ws[8 * r + col] = I16(o[r]);
  }
  for (int row = 0; row < 8; ++row, out += stride) {
    const int* w = ws + 8 * row;
    if ((w[1] | w[2] | w[3] | w[4] | w[5] | w[6] | w[7]) == 0) {
      std::memset(out, funcJPEGPlainSample(w[0]), 8);
      continue;
    }
    Butterfly(w, o);
    for (int i = 0; i < 8; ++i) out[i] = funcJPEGPlainSample(o[i]);
  }
}

// The plain form in eight 32-bit lanes: the column pass runs across the
// eight columns, the row pass across the eight rows of the transposed
// work block.
struct Avx2 {
  using V = __m256i;
  __attribute__((target("avx2"))) static V Add(V a, V b) { return _mm256_add_epi32(a, b); }
  __attribute__((target("avx2"))) static V Sub(V a, V b) { return _mm256_sub_epi32(a, b); }
  // v x c / 256, truncated toward zero.
  __attribute__((target("avx2"))) static V Mul(V v, int c) {
    const V p = _mm256_mullo_epi32(v, _mm256_set1_epi32(c));
    return _mm256_srai_epi32(_mm256_add_epi32(p, _mm256_and_si256(_mm256_srai_epi32(p, 31), _mm256_set1_epi32(255))), 8);
  }
};

template <typename S>
__attribute__((target("avx2"))) inline void ButterflyV(typename S::V* x) {
  using V = typename S::V;
  const V t10 = S::Add(x[0], x[4]), t11 = S::Sub(x[0], x[4]);
  const V t13 = S::Add(x[2], x[6]);
  const V t12 = S::Sub(S::Mul(S::Sub(x[2], x[6]), 362), t13);
  const V e0 = S::Add(t10, t13), e3 = S::Sub(t10, t13), e1 = S::Add(t11, t12), e2 = S::Sub(t11, t12);
  const V z13 = S::Add(x[5], x[3]), z10 = S::Sub(x[5], x[3]), z11 = S::Add(x[1], x[7]), z12 = S::Sub(x[1], x[7]);
  const V o7 = S::Add(z11, z13);
  const V o11 = S::Mul(S::Sub(z11, z13), 362);
  const V z5 = S::Mul(S::Add(z10, z12), 473);
  const V o6 = S::Sub(S::Sub(z5, S::Mul(z10, 669)), o7);
  const V o5 = S::Sub(o11, o6);
  const V o4 = S::Add(S::Sub(S::Mul(z12, 277), z5), o5);
  x[0] = S::Add(e0, o7);
  x[1] = S::Add(e1, o6);
  x[2] = S::Add(e2, o5);
  x[3] = S::Sub(e3, o4);
  x[4] = S::Add(e3, o4);
  x[5] = S::Sub(e2, o5);
  x[6] = S::Sub(e1, o6);
  x[7] = S::Sub(e0, o7);
}

__attribute__((target("avx2"))) inline void Transpose8x32(__m256i* x) {
  __m256i t[8], u[8];
  for (int i = 0; i < 8; i += 2) {
    t[i] = _mm256_unpacklo_epi32(x[i], x[i + 1]);
    t[i + 1] = _mm256_unpackhi_epi32(x[i], x[i + 1]);
  }
  for (int i = 0; i < 8; i += 4) {
    u[i] = _mm256_unpacklo_epi64(t[i], t[i + 2]);
    u[i + 1] = _mm256_unpackhi_epi64(t[i], t[i + 2]);
    u[i + 2] = _mm256_unpacklo_epi64(t[i + 1], t[i + 3]);
    u[i + 3] = _mm256_unpackhi_epi64(t[i + 1], t[i + 3]);
  }
  for (int i = 0; i < 4; ++i) {
    x[i] = _mm256_permute2x128_si256(u[i], u[i + 4], 0x20);
    x[i + 4] = _mm256_permute2x128_si256(u[i], u[i + 4], 0x31);
  }
}

__attribute__((target("avx2"))) void PlainAvx2(const std::int16_t* b, const std::int16_t* m,
                                               std::uint8_t* out, std::size_t stride) {
  __m256i x[8];
  for (int r = 0; r < 8; ++r)
    x[r] = _mm256_cvtepi16_epi32(_mm_mullo_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 8 * r)),
                                                 _mm_loadu_si128(reinterpret_cast<const __m128i*>(m + 8 * r))));
  ButterflyV<Avx2>(x);
  for (auto& v : x) v = _mm256_srai_epi32(_mm256_slli_epi32(v, 16), 16);
  Transpose8x32(x);
  ButterflyV<Avx2>(x);
  // The range table: 128 + ((v + 16) >> 5) read as a signed 9-bit number,
  // then 0..255. Lane r of x[i] is the sample of row r, column i.
  for (auto& v : x) {
    const __m256i t = _mm256_srai_epi32(_mm256_add_epi32(v, _mm256_set1_epi32(16)), 5);
    v = _mm256_add_epi32(_mm256_srai_epi32(_mm256_slli_epi32(t, 23), 23), _mm256_set1_epi32(128));
  }
  // To bytes, then rows: each 128-bit half holds columns c..c+3 of four
  // rows, which one byte shuffle turns into four rows of those columns.
  const __m256i a = _mm256_packus_epi16(_mm256_packs_epi32(x[0], x[1]), _mm256_packs_epi32(x[2], x[3]));
  const __m256i c = _mm256_packus_epi16(_mm256_packs_epi32(x[4], x[5]), _mm256_packs_epi32(x[6], x[7]));
  const __m256i t = _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15,
                                     0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
  const __m256i left = _mm256_shuffle_epi8(a, t), right = _mm256_shuffle_epi8(c, t);
  const __m256i rows01 = _mm256_unpacklo_epi32(left, right);   // rows 0, 1 | 4, 5
  const __m256i rows23 = _mm256_unpackhi_epi32(left, right);   // rows 2, 3 | 6, 7
  const __m128i r01 = _mm256_castsi256_si128(rows01), r45 = _mm256_extracti128_si256(rows01, 1);
  const __m128i r23 = _mm256_castsi256_si128(rows23), r67 = _mm256_extracti128_si256(rows23, 1);
  const __m128i rowPairs[4] = {r01, r23, r45, r67};
  for (int p = 0; p < 4; ++p, out += 2 * stride) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), rowPairs[p]);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + stride), _mm_unpackhi_epi64(rowPairs[p], rowPairs[p]));
  }
}

// The lane form: 16-bit lanes, sums wrapping, each multiply the high
// half of (v << 2) x c with the shift wrapping too; eight lanes (one
// block) in SSE2 registers, sixteen (two blocks, one in each half) in
// AVX2 ones.
namespace sse2 {
using V = __m128i;
inline V Add(V a, V b) { return _mm_add_epi16(a, b); }
inline V Sub(V a, V b) { return _mm_sub_epi16(a, b); }
inline V MulHigh(V v, short c) { return _mm_mulhi_epi16(_mm_slli_epi16(v, 2), _mm_set1_epi16(c)); }
#define JPEG_LANES_TARGET
#include "codecs/multiformat/jpeg_lanes_butterfly.h"
#undef JPEG_LANES_TARGET
}  // namespace sse2

namespace avx2 {
using V = __m256i;
__attribute__((target("avx2"))) inline V Add(V a, V b) { return _mm256_add_epi16(a, b); }
__attribute__((target("avx2"))) inline V Sub(V a, V b) { return _mm256_sub_epi16(a, b); }
__attribute__((target("avx2"))) inline V MulHigh(V v, short c) {
  return _mm256_mulhi_epi16(_mm256_slli_epi16(v, 2), _mm256_set1_epi16(c));
}
#define JPEG_LANES_TARGET __attribute__((target("avx2")))
#include "codecs/multiformat/jpeg_lanes_butterfly.h"
#undef JPEG_LANES_TARGET
}  // namespace avx2

void LanesSse2(const std::int16_t* b, const std::int16_t* m, std::uint8_t* out, std::size_t stride) {
  __m128i v[8];
  // Rows dequantised (low 16 bits of the products); lanes run along the
  // rows, so the first pass transforms the columns.
  for (int r = 0; r < 8; ++r)
    v[r] = _mm_mullo_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 8 * r)),
                           _mm_loadu_si128(reinterpret_cast<const __m128i*>(m + 8 * r)));
  sse2::ButterflyLanes(v);
  jpeg_lanes::Transpose(v);
  sse2::ButterflyLanes(v);
  jpeg_lanes::Transpose(v);
  // Descale, level shift with signed saturation, then 0..255.
  const __m128i shift = _mm_set1_epi16(128);
  for (int r = 0; r < 8; r += 2, out += 2 * stride) {
    const __m128i a = _mm_adds_epi16(_mm_srai_epi16(v[r], 5), shift);
    const __m128i c = _mm_adds_epi16(_mm_srai_epi16(v[r + 1], 5), shift);
    const __m128i bytes = _mm_packus_epi16(a, c);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), bytes);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + stride), _mm_unpackhi_epi64(bytes, bytes));
  }
}

// Row r of block a and of block b, a in the low half.
__attribute__((target("avx2"))) inline __m256i BothRows(const std::int16_t* a, const std::int16_t* b) {
  return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a))),
                                 _mm_loadu_si128(reinterpret_cast<const __m128i*>(b)), 1);
}

// The lane form on two blocks at once, each with its own multipliers and
// its own place: the same steps as LanesSse2, lane by lane.
__attribute__((target("avx2"))) void LanesAvx2Pair(const std::int16_t* ba, const std::int16_t* ma,
                                                   std::uint8_t* outA, std::size_t strideA,
                                                   const std::int16_t* bb, const std::int16_t* mb,
                                                   std::uint8_t* outB, std::size_t strideB) {
  __m256i v[8];
  for (int r = 0; r < 8; ++r)
    v[r] = _mm256_mullo_epi16(BothRows(ba + 8 * r, bb + 8 * r), BothRows(ma + 8 * r, mb + 8 * r));
  avx2::ButterflyLanes(v);
  jpeg_lanes::Transpose2(v);
  avx2::ButterflyLanes(v);
  jpeg_lanes::Transpose2(v);
  const __m256i shift = _mm256_set1_epi16(128);
  for (int r = 0; r < 8; r += 2, outA += 2 * strideA, outB += 2 * strideB) {
    const __m256i a = _mm256_adds_epi16(_mm256_srai_epi16(v[r], 5), shift);
    const __m256i c = _mm256_adds_epi16(_mm256_srai_epi16(v[r + 1], 5), shift);
    const __m256i bytes = _mm256_packus_epi16(a, c);   // rows r and r + 1 of each block in its half
    const __m128i lo = _mm256_castsi256_si128(bytes), hi = _mm256_extracti128_si256(bytes, 1);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(outA), lo);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(outA + strideA), _mm_unpackhi_epi64(lo, lo));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(outB), hi);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(outB + strideB), _mm_unpackhi_epi64(hi, hi));
  }
}

}  // namespace

JpegIdctPair funcJPEGIdctPairKernel(bool lanes, int simd) {
  return lanes && simd >= kCodecSimdAvx2 ? LanesAvx2Pair : nullptr;
}

JpegIdct funcJPEGIdctKernel(bool lanes, int simd) {
  if (lanes) return LanesSse2;
  return simd >= kCodecSimdAvx2 ? PlainAvx2 : PlainScalar;
}

void funcJPEGInverseDCT(const std::int16_t* multipliers, std::int16_t* block) {
  std::uint8_t samples[64];
  funcJPEGIdctKernel(false, funcCodecSimd())(block, multipliers, samples, 8);
  for (int i = 0; i < 64; ++i) block[i] = samples[i];
}

void funcJPEGInverseDCTMmx(const std::int16_t* multipliers, std::int16_t* block) {
  std::uint8_t samples[64];
  LanesSse2(block, multipliers, samples, 8);
  for (int i = 0; i < 64; ++i) block[i] = samples[i];
}
