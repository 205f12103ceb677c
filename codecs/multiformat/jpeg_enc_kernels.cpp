// JPEG writer, kernels in AVX2 registers: the RGB conversion of both forms
// 32 and 16 pixels a step (plain: the 16.16 sums of the conversion tables, each
// product a 16-bit multiply-add: 38470 = 2 x 19235, 32768 v = v << 15;
// lanes: the 16-bit weights, sums shifted by 15), the 2x2 block extractor
// two output rows a step, and the transform and quantiser on two blocks
// at once (the exact reciprocal division of the divisor tables), also
// straight from the samples of full-resolution blocks. Same bytes as the
// SSE2 and table-driven forms.
#include <immintrin.h>

#include "codecs/multiformat/jpeg_enc.h"
#include "codecs/multiformat/jpeg_lanes.h"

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

// (x) >> 16 of the 32-bit sums of lanes 0-3, 8-11 (lo) and 4-7, 12-15
// (hi), as 16 words in lane order.
__attribute__((target("avx2"))) inline __m256i Words(__m256i lo, __m256i hi) {
  return _mm256_packs_epi32(_mm256_srai_epi32(lo, 16), _mm256_srai_epi32(hi, 16));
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

// Sixteen pixels as 16-bit R, G and B, one a lane; and their Y, Cb and
// Cr as 16-bit words in the same lanes (to bytes with saturation).
struct Rgb16 {
  __m256i r, g, b;
};
struct Ycc16 {
  __m256i y, cb, cr;
};

// The plain form: the 16.16 sums of the conversion tables.
__attribute__((target("avx2"))) inline Ycc16 PlainYcc(const Rgb16& p, bool chroma) {
  const auto [r, g, b] = p;
  const __m256i rgLo = _mm256_unpacklo_epi16(r, g), rgHi = _mm256_unpackhi_epi16(r, g);
  const __m256i gbLo = _mm256_unpacklo_epi16(g, b), gbHi = _mm256_unpackhi_epi16(g, b);
  Ycc16 w;
  w.y = Words(Luma(rgLo, gbLo), Luma(rgHi, gbHi));
  if (!chroma) return w;
  const __m256i zero = _mm256_setzero_si256();
  w.cb = Words(Chroma(rgLo, Pair(-11059, -21709), _mm256_unpacklo_epi16(b, zero)),
               Chroma(rgHi, Pair(-11059, -21709), _mm256_unpackhi_epi16(b, zero)));
  w.cr = Words(Chroma(gbLo, Pair(-27439, -5329), _mm256_unpacklo_epi16(r, zero)),
               Chroma(gbHi, Pair(-27439, -5329), _mm256_unpackhi_epi16(r, zero)));
  return w;
}

// The lane form's component: (the pair's products + the third channel's)
// >> 15, to 16 bits with saturation, the offset added in 16 bits (then to
// bytes with saturation, as the SSE2 lane form does).
__attribute__((target("avx2"))) inline __m256i LaneWords(__m256i pairLo, __m256i pairHi, __m256i k, __m256i thirdLo,
                                                          __m256i thirdHi, __m256i kThird, __m256i offset) {
  const __m256i lo = _mm256_srai_epi32(_mm256_add_epi32(_mm256_madd_epi16(pairLo, k), _mm256_madd_epi16(thirdLo, kThird)), 15);
  const __m256i hi = _mm256_srai_epi32(_mm256_add_epi32(_mm256_madd_epi16(pairHi, k), _mm256_madd_epi16(thirdHi, kThird)), 15);
  return _mm256_add_epi16(_mm256_packs_epi32(lo, hi), offset);
}

__attribute__((target("avx2"))) inline Ycc16 LaneYcc(const Rgb16& p, bool chroma) {
  const auto [r, g, b] = p;
  const __m256i zero = _mm256_setzero_si256(), centre = _mm256_set1_epi16(128);
  const __m256i rgLo = _mm256_unpacklo_epi16(r, g), rgHi = _mm256_unpackhi_epi16(r, g);
  const __m256i bLo = _mm256_unpacklo_epi16(b, zero), bHi = _mm256_unpackhi_epi16(b, zero);
  Ycc16 w;
  w.y = LaneWords(rgLo, rgHi, Pair(9798, 19235), bLo, bHi, Pair(3736, 0), zero);
  if (!chroma) return w;
  w.cb = LaneWords(rgLo, rgHi, Pair(-5529, -10855), bLo, bHi, Pair(16384, 0), centre);
  w.cr = LaneWords(rgLo, rgHi, Pair(16384, -13720), bLo, bHi, Pair(-2664, 0), centre);
  return w;
}

// 16 interleaved pixels (48 bytes), one a lane in pixel order.
__attribute__((target("avx2"))) inline Rgb16 LoadRgb16(const std::uint8_t* in) {
  const __m128i v[3] = {_mm_loadu_si128(reinterpret_cast<const __m128i*>(in)),
                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16)),
                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 32))};
  return {_mm256_cvtepu8_epi16(Channel(v, 0)), _mm256_cvtepu8_epi16(Channel(v, 1)), _mm256_cvtepu8_epi16(Channel(v, 2))};
}

// 16 words in pixel order to bytes.
__attribute__((target("avx2"))) inline void Store16(std::uint8_t* out, __m256i words) {
  const __m256i bytes = _mm256_packus_epi16(words, words);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(_mm256_permute4x64_epi64(bytes, 0x08)));
}

// 32 interleaved pixels (96 bytes), pixels 0-15 in the low halves of the
// registers and 16-31 in the high ones, split by the same shuffles in
// both; as words, the first set holds pixels 0-7 and 16-23, the second
// 8-15 and 24-31, so that packing the two puts the bytes in order.
__attribute__((target("avx2"))) inline void LoadRgb32(const std::uint8_t* in, Rgb16* first, Rgb16* second) {
  __m256i v[3];
  for (int q = 0; q < 3; ++q)
    v[q] = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(in + 48 + 16 * q),
                               reinterpret_cast<const __m128i*>(in + 16 * q));
  __m256i c[3];
  for (int ch = 0; ch < 3; ++ch) {
    c[ch] = _mm256_setzero_si256();
    for (int q = 0; q < 3; ++q)
      c[ch] = _mm256_or_si256(c[ch], _mm256_shuffle_epi8(v[q], _mm256_broadcastsi128_si256(_mm_load_si128(
                                                                   reinterpret_cast<const __m128i*>(kSplit.mask[q][ch])))));
  }
  const __m256i zero = _mm256_setzero_si256();
  *first = {_mm256_unpacklo_epi8(c[0], zero), _mm256_unpacklo_epi8(c[1], zero), _mm256_unpacklo_epi8(c[2], zero)};
  *second = {_mm256_unpackhi_epi8(c[0], zero), _mm256_unpackhi_epi8(c[1], zero), _mm256_unpackhi_epi8(c[2], zero)};
}

// 16 or 32 pixels of a form; Y alone when cb is NULL.
template <Ycc16 (*kForm)(const Rgb16&, bool)>
__attribute__((target("avx2"))) inline void Convert16(const std::uint8_t* in, std::uint8_t* y, std::uint8_t* cb,
                                                      std::uint8_t* cr) {
  const Ycc16 w = kForm(LoadRgb16(in), cb != nullptr);
  Store16(y, w.y);
  if (cb == nullptr) return;
  Store16(cb, w.cb);
  Store16(cr, w.cr);
}

template <Ycc16 (*kForm)(const Rgb16&, bool)>
__attribute__((target("avx2"))) inline void Convert32(const std::uint8_t* in, std::uint8_t* y, std::uint8_t* cb,
                                                      std::uint8_t* cr) {
  Rgb16 first, second;
  LoadRgb32(in, &first, &second);
  const Ycc16 a = kForm(first, cb != nullptr), b = kForm(second, cb != nullptr);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(y), _mm256_packus_epi16(a.y, b.y));
  if (cb == nullptr) return;
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(cb), _mm256_packus_epi16(a.cb, b.cb));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(cr), _mm256_packus_epi16(a.cr, b.cr));
}

template <Ycc16 (*kForm)(const Rgb16&, bool)>
__attribute__((target("avx2"))) inline int ConvertRow(const std::uint8_t* in, std::uint8_t* y, std::uint8_t* cb,
                                                      std::uint8_t* cr, int pixels) {
  int x = 0;
  for (; x + 32 <= pixels; x += 32, in += 96) Convert32<kForm>(in, y + x, cb ? cb + x : nullptr, cb ? cr + x : nullptr);
  for (; x + 16 <= pixels; x += 16, in += 48) Convert16<kForm>(in, y + x, cb ? cb + x : nullptr, cb ? cr + x : nullptr);
  return x;
}

}  // namespace

__attribute__((target("avx2"))) int funcRGBToYCbCrLanesAvx2(const std::uint8_t* in, std::uint8_t* y, std::uint8_t* cb,
                                                            std::uint8_t* cr, int pixels) {
  return ConvertRow<LaneYcc>(in, y, cb, cr, pixels);
}

__attribute__((target("avx2"))) int funcRGBToYCbCrAvx2(const std::uint8_t* in, std::uint8_t* y, std::uint8_t* cb,
                                                       std::uint8_t* cr, int pixels) {
  return ConvertRow<PlainYcc>(in, y, cb, cr, pixels);
}

namespace {

// The transform and the quantiser on two blocks at once: block a in the
// low 128 bits of each register, block b in the high ones, every step of
// the SSE2 form done lane by lane.
using jpeg_lanes::Transpose2;

struct LaneProducts2 {
  __attribute__((target("avx2"))) static __m256i Mul(__m256i v, short c) {
    return _mm256_mulhi_epi16(_mm256_slli_epi16(v, 2), _mm256_set1_epi16(c));
  }
  __attribute__((target("avx2"))) static __m256i K0707(__m256i v) { return Mul(v, 11585); }
  __attribute__((target("avx2"))) static __m256i K0382(__m256i v) { return Mul(v, 6270); }
  __attribute__((target("avx2"))) static __m256i K0541(__m256i v) { return Mul(v, 8867); }
  __attribute__((target("avx2"))) static __m256i K1306(__m256i v) { return Mul(v, 21407); }
};

struct PlainProducts2 {
  __attribute__((target("avx2"))) static __m256i Hi(__m256i v, short c) {
    return _mm256_mulhi_epi16(_mm256_slli_epi16(v, 1), _mm256_set1_epi16(c));
  }
  __attribute__((target("avx2"))) static __m256i K0707(__m256i v) { return Hi(v, 181 * 128); }
  __attribute__((target("avx2"))) static __m256i K0382(__m256i v) { return Hi(v, 98 * 128); }
  __attribute__((target("avx2"))) static __m256i K0541(__m256i v) { return Hi(v, 139 * 128); }
  __attribute__((target("avx2"))) static __m256i K1306(__m256i v) { return _mm256_add_epi16(v, Hi(v, 78 * 128)); }
};

template <typename P>
__attribute__((target("avx2"))) inline void Fdct2(__m256i* d) {
  const __m256i tmp0 = _mm256_add_epi16(d[0], d[7]), tmp7 = _mm256_sub_epi16(d[0], d[7]);
  const __m256i tmp1 = _mm256_add_epi16(d[1], d[6]), tmp6 = _mm256_sub_epi16(d[1], d[6]);
  const __m256i tmp2 = _mm256_add_epi16(d[2], d[5]), tmp5 = _mm256_sub_epi16(d[2], d[5]);
  const __m256i tmp3 = _mm256_add_epi16(d[3], d[4]), tmp4 = _mm256_sub_epi16(d[3], d[4]);
  __m256i t10 = _mm256_add_epi16(tmp0, tmp3);
  const __m256i t13 = _mm256_sub_epi16(tmp0, tmp3);
  __m256i t11 = _mm256_add_epi16(tmp1, tmp2);
  __m256i t12 = _mm256_sub_epi16(tmp1, tmp2);
  d[0] = _mm256_add_epi16(t10, t11);
  d[4] = _mm256_sub_epi16(t10, t11);
  const __m256i z1 = P::K0707(_mm256_add_epi16(t12, t13));
  d[2] = _mm256_add_epi16(t13, z1);
  d[6] = _mm256_sub_epi16(t13, z1);
  t10 = _mm256_add_epi16(tmp4, tmp5);
  t11 = _mm256_add_epi16(tmp5, tmp6);
  t12 = _mm256_add_epi16(tmp6, tmp7);
  const __m256i z5 = P::K0382(_mm256_sub_epi16(t10, t12));
  const __m256i z2 = _mm256_add_epi16(P::K0541(t10), z5);
  const __m256i z4 = _mm256_add_epi16(P::K1306(t12), z5);
  const __m256i z3 = P::K0707(t11);
  const __m256i z11 = _mm256_add_epi16(tmp7, z3), z13 = _mm256_sub_epi16(tmp7, z3);
  d[5] = _mm256_add_epi16(z13, z2);
  d[3] = _mm256_sub_epi16(z13, z2);
  d[1] = _mm256_add_epi16(z11, z4);
  d[7] = _mm256_sub_epi16(z11, z4);
}

__attribute__((target("avx2"))) inline __m256i Table(const std::uint16_t* p) {
  return _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(p)));
}

// funcQuantise's arithmetic on the two blocks' row; the divisors 1 and 2
// taken through their masks only where the table has one (kOneOrTwo).
template <bool kOneOrTwo>
__attribute__((target("avx2"))) inline __m256i Quantise16(__m256i x, const JpegDivisorTable* t, int i) {
  const __m256i sign = _mm256_srai_epi16(x, 15);
  const __m256i n = _mm256_sub_epi16(_mm256_xor_si256(x, sign), sign);
  __m256i q = _mm256_mulhi_epu16(_mm256_mulhi_epu16(_mm256_add_epi16(n, Table(t->bias + i)), Table(t->multiplier + i)),
                                 Table(t->scale + i));
  if constexpr (kOneOrTwo) {
    const __m256i one = Table(t->isOne + i), two = Table(t->isTwo + i);
    q = _mm256_andnot_si256(_mm256_or_si256(one, two), q);
    q = _mm256_or_si256(q, _mm256_and_si256(one, n));
    q = _mm256_or_si256(q, _mm256_and_si256(two, _mm256_avg_epu16(n, _mm256_setzero_si256())));
  }
  return _mm256_sub_epi16(_mm256_xor_si256(q, sign), sign);
}

template <bool kOneOrTwo>
__attribute__((target("avx2"))) inline void QuantiseRows(const __m256i* v, std::int16_t* a, std::int16_t* b,
                                                         const JpegDivisorTable* t) {
  for (int r = 0; r < 8; ++r) {
    const __m256i q = Quantise16<kOneOrTwo>(v[r], t, 8 * r);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(a + 8 * r), _mm256_castsi256_si128(q));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(b + 8 * r), _mm256_extracti128_si256(q, 1));
  }
}

// The two blocks' rows in v (block a in the low halves) transformed and
// quantised into a and b.
template <typename P>
__attribute__((target("avx2"))) inline void TransformQuantiseRows(__m256i* v, std::int16_t* a, std::int16_t* b,
                                                                  const JpegDivisorTable* t) {
  Transpose2(v);
  Fdct2<P>(v);
  Transpose2(v);
  Fdct2<P>(v);
  if (t->oneOrTwo)
    QuantiseRows<true>(v, a, b, t);
  else
    QuantiseRows<false>(v, a, b, t);
}

template <typename P>
__attribute__((target("avx2"))) void TransformQuantise2(std::int16_t* a, std::int16_t* b, const JpegDivisorTable* t) {
  __m256i v[8];
  for (int r = 0; r < 8; ++r)
    v[r] = _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 8 * r))),
                                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 8 * r)), 1);
  TransformQuantiseRows<P>(v, a, b, t);
}

// funcExtractFull of the two blocks at sa and sb on the way in: each row's
// eight samples of both widened to words, less 128.
template <typename P>
__attribute__((target("avx2"))) void ExtractTransformQuantise2(const std::uint8_t* sa, const std::uint8_t* sb,
                                                               std::size_t stride, std::int16_t* a, std::int16_t* b,
                                                               const JpegDivisorTable* t) {
  __m256i v[8];
  const __m256i shift = _mm256_set1_epi16(128);
  for (int r = 0; r < 8; ++r, sa += stride, sb += stride) {
    const __m128i both = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(sa)),
                                            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(sb)));
    v[r] = _mm256_sub_epi16(_mm256_cvtepu8_epi16(both), shift);
  }
  TransformQuantiseRows<P>(v, a, b, t);
}

}  // namespace

namespace {

// One output row of funcExtract2x2 from the two sample rows at p: each
// row's 16 samples widened to words, the rows added, the pairs summed by
// one multiply-add; (sum + 1 or 2 - 512) >> 2 is the rounded average less
// 128 (512 = 4 x 128).
__attribute__((target("avx2"))) inline __m256i Average2x2(const std::uint8_t* p, std::size_t stride) {
  const __m256i a = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
  const __m256i b = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + stride)));
  const __m256i bias = _mm256_setr_epi32(1 - 512, 2 - 512, 1 - 512, 2 - 512, 1 - 512, 2 - 512, 1 - 512, 2 - 512);
  return _mm256_srai_epi32(_mm256_add_epi32(_mm256_madd_epi16(_mm256_add_epi16(a, b), _mm256_set1_epi16(1)), bias), 2);
}

}  // namespace

// funcExtract2x2, two output rows a step.
__attribute__((target("avx2"))) void funcExtract2x2Avx2(const std::uint8_t* s, std::int16_t* block, std::size_t stride,
                                                        int, int) {
  for (int r = 0; r < 8; r += 2, s += 4 * stride) {
    // Words of row r 0-3, r + 1 0-3, r 4-7, r + 1 4-7, put in order.
    const __m256i both = _mm256_packs_epi32(Average2x2(s, stride), Average2x2(s + 2 * stride, stride));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(block + 8 * r), _mm256_permute4x64_epi64(both, 0xD8));
  }
}

__attribute__((target("avx2"))) void funcTransformQuantisePairAvx2(std::int16_t* a, std::int16_t* b,
                                                                   const JpegDivisorTable* t, bool lanes) {
  if (lanes)
    TransformQuantise2<LaneProducts2>(a, b, t);
  else
    TransformQuantise2<PlainProducts2>(a, b, t);
}

__attribute__((target("avx2"))) void funcExtractTransformQuantisePairAvx2(const std::uint8_t* sa, const std::uint8_t* sb,
                                                                          std::size_t stride, std::int16_t* a,
                                                                          std::int16_t* b, const JpegDivisorTable* t,
                                                                          bool lanes) {
  if (lanes)
    ExtractTransformQuantise2<LaneProducts2>(sa, sb, stride, a, b, t);
  else
    ExtractTransformQuantise2<PlainProducts2>(sa, sb, stride, a, b, t);
}
