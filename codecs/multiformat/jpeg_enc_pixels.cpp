// JPEG writer pixel path: colour conversion into component sample rows,
// row padding, 8x8 block extraction with down-sampling and level shift,
// divisor tables, the forward DCT (plain integer and 16-bit lane paths)
// and quantisation.
#include <emmintrin.h>

#include <bit>
#include <cstring>

#include "codecs/multiformat/codec_cpu.h"
#include "codecs/multiformat/codec_error.h"
#include "codecs/multiformat/codec_io.h"
#include "codecs/multiformat/jpeg_enc.h"
#include "codecs/multiformat/jpeg_lanes.h"

namespace {

// Plain RGB conversion tables, 256 entries each.
enum { kRY, kGY, kBY, kRCb, kGCb, kBCb, kGCr, kBCr, kTableCount };
// The low part is 32767 rather than 32768 so that the top chroma value stays in a byte: pure blue
// gives 32768 x 255 + 8421375 = 16777215, and shifted right by 16 that is 255. One more would give
// 256, which the byte cast turns into 0.
constexpr std::int32_t kHalfOffset = 128 * 65536 + 32767;

// 16384 x s(u) x s(v), s(0) = 1, s(k) = sqrt(2) cos(k pi / 16); natural order.
constexpr std::int16_t kAanScale[64] = {
    16384, 22725, 21407, 19266, 16384, 12873, 8867,  4520,  22725, 31521, 29692, 26722, 22725,
    17855, 12299, 6270,  21407, 29692, 27969, 25172, 21407, 16819, 11585, 5906,  19266, 26722,
    25172, 22654, 19266, 15137, 10426, 5315,  16384, 22725, 21407, 19266, 16384, 12873, 8867,
    4520,  12873, 17855, 16819, 15137, 12873, 10114, 6967,  3552,  8867,  12299, 11585, 10426,
    8867,  6967,  4799,  2446,  4520,  6270,  5906,  5315,  4520,  3552,  2446,  1247};

inline std::uint8_t Saturate(int v) {
  return static_cast<std::uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

}  // namespace

// Succeeds without allocating when useMmx is set, because the lane converters work from
// multipliers held in code. The plain converters index the tables built here, so they need a
// successful call with useMmx off first.
int funcRGBConvStart(CompStruct* cs) {
  if (cs->useMmx) return 0;
  JpegEncoderState* st = cs->jpeg;
  st->rgbTables = static_cast<std::int32_t*>(funcCodecAlloc(kTableCount * 256 * sizeof(std::int32_t) + 32));
  if (st->rgbTables == nullptr) return funcCodecFail(kCodecNoMemory);
  std::int32_t* t = st->rgbTables;
  for (std::int32_t v = 0; v < 256; ++v) {
    // The three luminance weights add up to 65536, so white sums to 255 x 65536 + 32768 and shifts
    // down to 255. Keeping the rounding term in the blue table leaves three lookups and two
    // additions per pixel.
    t[kRY * 256 + v] = 19595 * v;
    t[kGY * 256 + v] = 38470 * v;
    t[kBY * 256 + v] = 7471 * v + 32768;
    // The negative chroma weights add up to -32768 per component. At their extreme, red and green
    // 255 with blue 0, the Cb sum is 8421375 - 8355840 = 65535, which still shifts to 0, so the
    // chroma sums need no clamp.
    t[kRCb * 256 + v] = -11059 * v;
    t[kGCb * 256 + v] = -21709 * v;
    // This table serves twice: blue into Cb and red into Cr share the weight 32768, so the Cr sum
    // reads it with the red value. It also carries the offset and rounding, which must enter each
    // chroma sum exactly once.
    t[kBCb * 256 + v] = 32768 * v + kHalfOffset;
    t[kGCr * 256 + v] = -27439 * v;
    t[kBCr * 256 + v] = -5329 * v;
  }
  return 0;
}

// Clearing the pointer after the free keeps a stale table address out of the encoder state.
void funcRGBConvEnd(CompStruct* cs) {
  funcCodecFree(cs->jpeg->rgbTables);
  cs->jpeg->rgbTables = nullptr;
}

// Converts the palette once, so that each pixel later costs a lookup per component. The palette is
// checked before the allocation, so that failure leaves nothing to release.
int funcIndexedConvStart(CompStruct* cs) {
  if (cs->palette == nullptr) return funcCodecFail(kJpegNoConversionPalette);
  JpegEncoderState* st = cs->jpeg;
  st->indexedTables = static_cast<std::uint8_t*>(funcCodecAlloc(3 * 256));
  if (st->indexedTables == nullptr) return funcCodecFail(kCodecNoMemory);
  // The caller's palette holds 2^bitsPerPixel entries; paletteSize may
  // name fewer. Indexes past both get 0 in all three tables.
  unsigned entries = cs->paletteSize == 0 ? 256u : cs->paletteSize;
  // Limits the reads to what the palette holds: with bitsPerPixel 4 and paletteSize 0, entries
  // starts at 256 and is cut to 16. Depths above 8 count as 8, since each table has 256 places.
  const unsigned held = 1u << (cs->bitsPerPixel > 8 ? 8 : cs->bitsPerPixel);
  if (entries > held) entries = held;
  // One allocation holds the three tables back to back at offsets 0, 256 and 512. The indexed
  // converters rely on that layout.
  std::uint8_t* y = st->indexedTables;
  std::uint8_t* cb = y + 256;
  std::uint8_t* cr = cb + 256;
  for (unsigned i = 0; i < entries; ++i) {
    const std::int32_t r = cs->palette[3 * i], g = cs->palette[3 * i + 1], b = cs->palette[3 * i + 2];
    // These are the weights and rounding of the RGB tables, so a palette colour yields the same
    // bytes as an equal RGB pixel on the plain path.
    y[i] = static_cast<std::uint8_t>((19595 * r + 38470 * g + 7471 * b + 32768) >> 16);
    cb[i] = static_cast<std::uint8_t>((32768 * b - 11059 * r - 21709 * g + kHalfOffset) >> 16);
    cr[i] = static_cast<std::uint8_t>((32768 * r - 27439 * g - 5329 * b + kHalfOffset) >> 16);
  }
  // A gray ramp makes each index its own luminance: the rows are copied.
  st->identityGray = true;
  // A gray entry (v, v, v) gives (65536 v + 32768) >> 16 = v, so a full ramp passes. The test
  // covers all 256 places, and a single mismatch switches the copy shortcut off.
  for (unsigned i = 0; i < 256; ++i) st->identityGray = st->identityGray && y[i] == i;
  return 0;
}

// Releases the three tables together, as they share one allocation that starts at the luminance
// table.
void funcIndexedConvEnd(CompStruct* cs) {
  funcCodecFree(cs->jpeg->indexedTables);
  cs->jpeg->indexedTables = nullptr;
}

namespace {

// Sixteen packed RGB pixels (48 bytes) into three byte vectors R, G, B.
// The 12 words are regrouped so that each 32-bit lane holds the three
// words of four pixels, then split as in SplitPlanes.
void Deinterleave16(const std::uint8_t* in, __m128i* r, __m128i* g, __m128i* b);

// The plain conversion of sixteen pixels in vector lanes: the same 16.16
// sums as the tables hold (19595 R + 38470 G + 7471 B + 32768 for Y, the
// chroma ones offset by 8421375), each product a 16-bit multiply-add
// (38470 = 2 x 19235, 32768 v = v << 15). Cb and Cr only when asked.
void PlainConvert16(const std::uint8_t* in, std::uint8_t* y, std::uint8_t* cb, std::uint8_t* cr) {
  __m128i r8, g8, b8;
  Deinterleave16(in, &r8, &g8, &b8);
  const __m128i zero = _mm_setzero_si128();
  // Puts a in the low and b in the high half of each 32-bit lane, matching the order in which the
  // unpack steps interleave two channels. The multiply-add then yields a x first + b x second.
  // Masking a stops the sign bits of a negative weight from spilling into b.
  auto pair = [](int a, int b) {
    return _mm_set1_epi32(static_cast<int>((static_cast<unsigned>(b) << 16) | (static_cast<unsigned>(a) & 0xFFFF)));
  };
  // Green appears in both the RG and the GB pair with half its weight, because 38470 does not fit
  // a signed 16-bit multiplier. The two halves meet again when the products are added.
  const __m128i kYRG = pair(19595, 19235), kYGB = pair(19235, 7471);
  const __m128i kCbRG = pair(-11059, -21709), kCrGB = pair(-27439, -5329);
  const __m128i yRound = _mm_set1_epi32(32768), cRound = _mm_set1_epi32(8421375);
  __m128i outY[2], outCb[2], outCr[2];
  for (int half = 0; half < 2; ++half) {
    const __m128i r = half ? _mm_unpackhi_epi8(r8, zero) : _mm_unpacklo_epi8(r8, zero);
    const __m128i g = half ? _mm_unpackhi_epi8(g8, zero) : _mm_unpacklo_epi8(g8, zero);
    const __m128i b = half ? _mm_unpackhi_epi8(b8, zero) : _mm_unpacklo_epi8(b8, zero);
    const __m128i rg[2] = {_mm_unpacklo_epi16(r, g), _mm_unpackhi_epi16(r, g)};
    const __m128i gb[2] = {_mm_unpacklo_epi16(g, b), _mm_unpackhi_epi16(g, b)};
    __m128i vy[2], vcb[2], vcr[2];
    for (int i = 0; i < 2; ++i) {
      vy[i] = _mm_srai_epi32(_mm_add_epi32(_mm_add_epi32(_mm_madd_epi16(rg[i], kYRG), _mm_madd_epi16(gb[i], kYGB)), yRound), 16);
      if (!cb) continue;
      const __m128i r32 = i ? _mm_unpackhi_epi16(r, zero) : _mm_unpacklo_epi16(r, zero);
      const __m128i b32 = i ? _mm_unpackhi_epi16(b, zero) : _mm_unpacklo_epi16(b, zero);
      // The weight 32768 is also one too large for a signed 16-bit factor, so blue here, and red
      // for Cr below, is widened to 32 bits and shifted instead.
      vcb[i] = _mm_srai_epi32(_mm_add_epi32(_mm_add_epi32(_mm_madd_epi16(rg[i], kCbRG), _mm_slli_epi32(b32, 15)), cRound), 16);
      vcr[i] = _mm_srai_epi32(_mm_add_epi32(_mm_add_epi32(_mm_madd_epi16(gb[i], kCrGB), _mm_slli_epi32(r32, 15)), cRound), 16);
    }
    // The values are already in 0..255, so neither this signed pack nor the later unsigned one
    // clips anything. They narrow the lanes while keeping pixel order.
    outY[half] = _mm_packs_epi32(vy[0], vy[1]);
    if (cb) {
      outCb[half] = _mm_packs_epi32(vcb[0], vcb[1]);
      outCr[half] = _mm_packs_epi32(vcr[0], vcr[1]);
    }
  }
  _mm_storeu_si128(reinterpret_cast<__m128i*>(y), _mm_packus_epi16(outY[0], outY[1]));
  if (!cb) return;
  _mm_storeu_si128(reinterpret_cast<__m128i*>(cb), _mm_packus_epi16(outCb[0], outCb[1]));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(cr), _mm_packus_epi16(outCr[0], outCr[1]));
}

}  // namespace

// Input rows are packed with no padding, while output rows are pixels + gap bytes apart. The gap
// bytes are left as they were. Three stages share a row: the AVX2 call reports how many pixels it
// converted, sixteen-pixel steps follow, and the tables finish.
void funcRGBToYCbCr(CompStruct* cs, const std::uint8_t* in, std::uint8_t* y, std::uint8_t* cb,
                    std::uint8_t* cr, int rows, int pixels, int, int gap) {
  const std::int32_t* t = cs->jpeg->rgbTables;
  const bool avx2 = cs->jpeg->simd >= kCodecSimdAvx2;
  for (int r = 0; r < rows; ++r) {
    int x = 0;
    if (avx2) {
      x = funcRGBToYCbCrAvx2(in, y, cb, cr, pixels);
      in += 3 * x;
    }
    // The vector steps and the table loop must agree bit for bit. Otherwise the value of a pixel
    // would depend on its column and on the row width.
    for (; x + 16 <= pixels; x += 16, in += 48) PlainConvert16(in, y + x, cb + x, cr + x);
    for (; x < pixels; ++x, in += 3) {
      const int R = in[0], G = in[1], B = in[2];
      y[x] = static_cast<std::uint8_t>((t[kRY * 256 + R] + t[kGY * 256 + G] + t[kBY * 256 + B]) >> 16);
      cb[x] = static_cast<std::uint8_t>((t[kRCb * 256 + R] + t[kGCb * 256 + G] + t[kBCb * 256 + B]) >> 16);
      // Red is looked up in the kBCb table on purpose, since it holds both the shared weight and
      // the chroma offset.
      cr[x] = static_cast<std::uint8_t>((t[kBCb * 256 + R] + t[kGCr * 256 + G] + t[kBCr * 256 + B]) >> 16);
    }
    y += pixels + gap;
    cb += pixels + gap;
    cr += pixels + gap;
  }
}

// Takes the same signature as the colour converter but leaves both chroma buffers alone. Null
// chroma pointers make the shared vector routines stop after luminance.
void funcRGBToGray(CompStruct* cs, const std::uint8_t* in, std::uint8_t* y, std::uint8_t*,
                   std::uint8_t*, int rows, int pixels, int, int gap) {
  const std::int32_t* t = cs->jpeg->rgbTables;
  const bool avx2 = cs->jpeg->simd >= kCodecSimdAvx2;
  for (int r = 0; r < rows; ++r) {
    int x = 0;
    if (avx2) {
      x = funcRGBToYCbCrAvx2(in, y, nullptr, nullptr, pixels);
      in += 3 * x;
    }
    for (; x + 16 <= pixels; x += 16, in += 48) PlainConvert16(in, y + x, nullptr, nullptr);
    for (; x < pixels; ++x, in += 3)
      y[x] = static_cast<std::uint8_t>((t[kRY * 256 + in[0]] + t[kGY * 256 + in[1]] + t[kBY * 256 + in[2]]) >> 16);
    y += pixels + gap;
  }
}

// The lane path: 16-bit multipliers, 32-bit sums, shifted right by 15
// (truncating). Each pixel's sum is exact in 32 bits and always lands in
// 0..255 with these constants, so the per-pixel form gives what eight-pixel
// steps give. The pixels are first split into planes, a chunk at a time,
// so that the arithmetic runs in vector lanes.
namespace {

// Splits packed RGB into byte planes, four pixels (three words) a step.
void SplitPlanes(const std::uint8_t* in, int n, std::uint8_t* r, std::uint8_t* g, std::uint8_t* b) {
  int x = 0;
  for (; x + 4 <= n; x += 4, in += 12) {
    // The words are copied with memcpy because a packed RGB pointer need not be aligned for 32-bit
    // access.
    std::uint32_t w0, w1, w2;
    std::memcpy(&w0, in, 4);
    std::memcpy(&w1, in + 4, 4);
    std::memcpy(&w2, in + 8, 4);
    if constexpr (std::endian::native == std::endian::little) {
      // In little-endian order the words hold R0 G0 B0 R1, G1 B1 R2 G2 and B2 R3 G3 B3. Each mask
      // picks one channel's bytes and each shift moves them to their pixel's place; for example R1
      // is the top byte of w0 and moves down to byte 1.
      const std::uint32_t R = (w0 & 0xFF) | ((w0 >> 16) & 0xFF00) | (w1 & 0xFF0000) | ((w2 & 0xFF00) << 16);
      const std::uint32_t G = ((w0 >> 8) & 0xFF) | ((w1 << 8) & 0xFF00) | ((w1 >> 8) & 0xFF0000) | ((w2 << 8) & 0xFF000000);
      const std::uint32_t B = ((w0 >> 16) & 0xFF) | (w1 & 0xFF00) | ((w2 << 16) & 0xFF0000) | (w2 & 0xFF000000);
      std::memcpy(r + x, &R, 4);
      std::memcpy(g + x, &G, 4);
      std::memcpy(b + x, &B, 4);
    } else {
      for (int k = 0; k < 4; ++k) {
        r[x + k] = in[3 * k];
        g[x + k] = in[3 * k + 1];
        b[x + k] = in[3 * k + 2];
      }
    }
  }
  // Handles the one to three pixels left over, reading byte by byte so that nothing past the last
  // pixel is touched.
  for (; x < n; ++x, in += 3) {
    r[x] = in[0];
    g[x] = in[1];
    b[x] = in[2];
  }
}

// One component of eight pixels: (cR R + cG G + cB B) >> 15, as 16-bit.
inline __m128i Weigh(__m128i rg_lo, __m128i rg_hi, __m128i b_lo, __m128i b_hi, __m128i krg, __m128i kb) {
  // The arithmetic shift rounds towards minus infinity, which matters for chroma. Pure yellow
  // gives Cb = (-16384 x 255) >> 15 = -128, and the offset of 128 added by the callers brings it
  // to exactly 0.
  const __m128i lo = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(rg_lo, krg), _mm_madd_epi16(b_lo, kb)), 15);
  const __m128i hi = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(rg_hi, krg), _mm_madd_epi16(b_hi, kb)), 15);
  return _mm_packs_epi32(lo, hi);
}

// _mm_set_epi16 lists the highest lane first, so a ends up in the even lanes and b in the odd
// ones, as the interleaved channel pairs require.
inline __m128i Pair(int a, int b) {
  return _mm_set_epi16(static_cast<short>(b), static_cast<short>(a), static_cast<short>(b), static_cast<short>(a),
                       static_cast<short>(b), static_cast<short>(a), static_cast<short>(b), static_cast<short>(a));
}

// n pixels from planes (padded to a multiple of 8) into Y, Cb and Cr.
void LaneConvert(const std::uint8_t* R, const std::uint8_t* G, const std::uint8_t* B, int n, std::uint8_t* y,
                 std::uint8_t* cb, std::uint8_t* cr) {
  // Blue is interleaved with zero, so the second weight of its pair has no effect and is set to 0.
  const __m128i yRG = Pair(9798, 19235), yB = Pair(3736, 0);
  const __m128i bRG = Pair(-5529, -10855), bB = Pair(16384, 0);
  const __m128i rRG = Pair(16384, -13720), rB = Pair(-2664, 0);
  const __m128i offset = _mm_set1_epi16(128), zero = _mm_setzero_si128();
  // Each step loads eight bytes from every plane, even when fewer pixels remain: n = 13 reads 16
  // bytes. The planes must therefore be readable up to the next multiple of 8.
  for (int x = 0; x < n; x += 8) {
    const __m128i r = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(R + x)), zero);
    const __m128i g = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(G + x)), zero);
    const __m128i b = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(B + x)), zero);
    const __m128i rgLo = _mm_unpacklo_epi16(r, g), rgHi = _mm_unpackhi_epi16(r, g);
    const __m128i bLo = _mm_unpacklo_epi16(b, zero), bHi = _mm_unpackhi_epi16(b, zero);
    const __m128i vy = Weigh(rgLo, rgHi, bLo, bHi, yRG, yB);
    const __m128i vcb = _mm_add_epi16(Weigh(rgLo, rgHi, bLo, bHi, bRG, bB), offset);
    const __m128i vcr = _mm_add_epi16(Weigh(rgLo, rgHi, bLo, bHi, rRG, rB), offset);
    const __m128i py = _mm_packus_epi16(vy, zero), pcb = _mm_packus_epi16(vcb, zero), pcr = _mm_packus_epi16(vcr, zero);
    if (n - x >= 8) {
      _mm_storel_epi64(reinterpret_cast<__m128i*>(y + x), py);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(cb + x), pcb);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(cr + x), pcr);
      continue;
    }
    // The last step takes the remaining one to seven pixels.
    alignas(16) std::uint8_t out[3][16];
    // The last results go through a local buffer so that just n - x bytes reach each output row,
    // and whatever follows the row is not overwritten.
    _mm_store_si128(reinterpret_cast<__m128i*>(out[0]), py);
    _mm_store_si128(reinterpret_cast<__m128i*>(out[1]), pcb);
    _mm_store_si128(reinterpret_cast<__m128i*>(out[2]), pcr);
    const std::size_t k = static_cast<std::size_t>(n - x);
    std::memcpy(y + x, out[0], k);
    std::memcpy(cb + x, out[1], k);
    std::memcpy(cr + x, out[2], k);
  }
}

}  // namespace

namespace {

// Numbering the input words 0 to 11, the shuffles collect words 0, 3, 6, 9 in w0, words 1, 4, 7,
// 10 in w1 and words 2, 5, 8, 11 in w2. Each 32-bit lane then holds one group of four pixels.
void Deinterleave16(const std::uint8_t* in, __m128i* r, __m128i* g, __m128i* b) {
  const __m128 v0 = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in)));
  const __m128 v1 = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16)));
  const __m128 v2 = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 32)));
  // Gives words 6, 6, 9, 9. The next shuffle takes one of each and puts words 0 and 3 of v0 in
  // front of them.
  const __m128 t = _mm_shuffle_ps(v1, v2, _MM_SHUFFLE(1, 1, 2, 2));
  const __m128i w0 = _mm_castps_si128(_mm_shuffle_ps(v0, t, _MM_SHUFFLE(2, 0, 3, 0)));
  const __m128 u = _mm_shuffle_ps(v0, v1, _MM_SHUFFLE(0, 0, 1, 1));
  const __m128 u2 = _mm_shuffle_ps(v1, v2, _MM_SHUFFLE(2, 2, 3, 3));
  const __m128i w1 = _mm_castps_si128(_mm_shuffle_ps(u, u2, _MM_SHUFFLE(2, 0, 2, 0)));
  const __m128 p = _mm_shuffle_ps(v0, v1, _MM_SHUFFLE(1, 1, 2, 2));
  const __m128i w2 = _mm_castps_si128(_mm_shuffle_ps(p, v2, _MM_SHUFFLE(3, 0, 2, 0)));
  const auto m = [](unsigned v) { return _mm_set1_epi32(static_cast<int>(v)); };
  const auto band = [](__m128i x, __m128i k) { return _mm_and_si128(x, k); };
  *r = _mm_or_si128(_mm_or_si128(band(w0, m(0xFF)), band(_mm_srli_epi32(w0, 16), m(0xFF00))),
                    _mm_or_si128(band(w1, m(0xFF0000)), _mm_slli_epi32(band(w2, m(0xFF00)), 16)));
  *g = _mm_or_si128(_mm_or_si128(band(_mm_srli_epi32(w0, 8), m(0xFF)), band(_mm_slli_epi32(w1, 8), m(0xFF00))),
                    _mm_or_si128(band(_mm_srli_epi32(w1, 8), m(0xFF0000)), band(_mm_slli_epi32(w2, 8), m(0xFF000000u))));
  *b = _mm_or_si128(_mm_or_si128(band(_mm_srli_epi32(w0, 16), m(0xFF)), band(w1, m(0xFF00))),
                    _mm_or_si128(band(_mm_slli_epi32(w2, 16), m(0xFF0000)), band(w2, m(0xFF000000u))));
}

// These weights must stay equal to those in LaneConvert, which finishes the rows that Convert8
// begins. A difference would show up as a colour step at the column where the two meet.
struct LaneWeights {
  __m128i yRG = Pair(9798, 19235), yB = Pair(3736, 0);
  __m128i bRG = Pair(-5529, -10855), bB = Pair(16384, 0);
  __m128i rRG = Pair(16384, -13720), rB = Pair(-2664, 0);
};

// Eight pixels of 16-bit R, G, B into 16-bit Y, Cb, Cr.
inline void Convert8(__m128i r, __m128i g, __m128i b, const LaneWeights& k, __m128i* y, __m128i* cb, __m128i* cr) {
  // Results stay in 16-bit lanes so that the caller can pack two groups of eight into one store of
  // sixteen bytes.
  const __m128i zero = _mm_setzero_si128(), offset = _mm_set1_epi16(128);
  const __m128i rgLo = _mm_unpacklo_epi16(r, g), rgHi = _mm_unpackhi_epi16(r, g);
  const __m128i bLo = _mm_unpacklo_epi16(b, zero), bHi = _mm_unpackhi_epi16(b, zero);
  *y = Weigh(rgLo, rgHi, bLo, bHi, k.yRG, k.yB);
  *cb = _mm_add_epi16(Weigh(rgLo, rgHi, bLo, bHi, k.bRG, k.bB), offset);
  *cr = _mm_add_epi16(Weigh(rgLo, rgHi, bLo, bHi, k.rRG, k.rB), offset);
}

}  // namespace

// Unlike the plain converter, this one needs no tables and fills the gap after each output row
// with 128. Its sums are truncated rather than rounded, so its bytes can differ by one from the
// plain path.
void funcRGBToYCbCrMmx(CompStruct* cs, const std::uint8_t* in, std::uint8_t* y, std::uint8_t* cb,
                       std::uint8_t* cr, int rows, int pixels, int, int gap) {
  const LaneWeights k;
  const __m128i zero = _mm_setzero_si128();
  // Sixteen bytes are enough, since at most 15 pixels reach the tail and LaneConvert rounds its
  // reads up to 8 or 16. Bytes past n feed just the lanes whose results are dropped.
  alignas(16) std::uint8_t R[16] = {}, G[16] = {}, B[16] = {};
  // A null cs or encoder state is accepted here; the processor level then comes from funcCodecSimd
  // instead of the stored value.
  const bool avx2 = (cs && cs->jpeg ? cs->jpeg->simd : funcCodecSimd()) >= kCodecSimdAvx2;
  for (int row = 0; row < rows; ++row) {
    int x = 0;
    if (avx2) {
      x = funcRGBToYCbCrLanesAvx2(in, y, cb, cr, pixels);
      in += 3 * x;
    }
    for (; x + 16 <= pixels; x += 16, in += 48) {
      __m128i r, g, b;
      Deinterleave16(in, &r, &g, &b);
      __m128i y0, cb0, cr0, y1, cb1, cr1;
      Convert8(_mm_unpacklo_epi8(r, zero), _mm_unpacklo_epi8(g, zero), _mm_unpacklo_epi8(b, zero), k, &y0, &cb0, &cr0);
      Convert8(_mm_unpackhi_epi8(r, zero), _mm_unpackhi_epi8(g, zero), _mm_unpackhi_epi8(b, zero), k, &y1, &cb1, &cr1);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(y + x), _mm_packus_epi16(y0, y1));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(cb + x), _mm_packus_epi16(cb0, cb1));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(cr + x), _mm_packus_epi16(cr0, cr1));
    }
    if (x < pixels) {   // the last step takes the remaining pixels
      // Without AVX2, a row of 37 pixels takes two steps of sixteen and leaves n = 5 for the split
      // and lane conversion.
      const int n = pixels - x;
      SplitPlanes(in, n, R, G, B);
      in += 3 * n;
      LaneConvert(R, G, B, n, y + x, cb + x, cr + x);
    }
    // The gap is converted to an unsigned size, so it must not be negative. A gap of 0 writes
    // nothing.
    std::memset(y + pixels, 128, static_cast<std::size_t>(gap));
    std::memset(cb + pixels, 128, static_cast<std::size_t>(gap));
    std::memset(cr + pixels, 128, static_cast<std::size_t>(gap));
    y += pixels + gap;
    cb += pixels + gap;
    cr += pixels + gap;
  }
}

void funcRGBToGrayMmx(CompStruct* cs, const std::uint8_t* in, std::uint8_t* y, std::uint8_t*,
                      std::uint8_t*, int rows, int pixels, int, int gap) {
  const bool avx2 = (cs && cs->jpeg ? cs->jpeg->simd : funcCodecSimd()) >= kCodecSimdAvx2;
  for (int r = 0; r < rows; ++r) {
    int x = 0;
    if (avx2) {
      x = funcRGBToYCbCrLanesAvx2(in, y, nullptr, nullptr, pixels);
      in += 3 * x;
    }
    // Truncation shows here: the pixel (100, 150, 200) sums to 4612250 and gives 140, where the
    // rounded plain form gives 141. The weights add up to 32769, and white still lands on 255.
    for (; x < pixels; ++x, in += 3) y[x] = Saturate((9798 * in[0] + 19235 * in[1] + 3736 * in[2]) >> 15);
    std::memset(y + pixels, 128, static_cast<std::size_t>(gap));
    y += pixels + gap;
  }
}

// Input is one byte per pixel with no padding between rows. The index goes straight into the three
// adjoining tables, which funcIndexedConvStart must have built, and the gap bytes stay untouched.
void funcIndexedToYCbCr(CompStruct* cs, const std::uint8_t* in, std::uint8_t* y, std::uint8_t* cb,
                        std::uint8_t* cr, int rows, int pixels, int, int gap) {
  const std::uint8_t* ty = cs->jpeg->indexedTables;
  for (int r = 0; r < rows; ++r) {
    for (int x = 0; x < pixels; ++x, ++in) {
      y[x] = ty[*in];
      cb[x] = ty[256 + *in];
      cr[x] = ty[512 + *in];
    }
    y += pixels + gap;
    cb += pixels + gap;
    cr += pixels + gap;
  }
}

void funcIndexedToGray(CompStruct* cs, const std::uint8_t* in, std::uint8_t* y, std::uint8_t*,
                       std::uint8_t*, int rows, int pixels, int, int gap) {
  const std::uint8_t* ty = cs->jpeg->indexedTables;
  // The flag was set when each index was found to map to itself, so the copy gives the same bytes
  // as the lookup.
  const bool copy = cs->jpeg->identityGray;
  for (int r = 0; r < rows; ++r) {
    if (copy)
      std::memcpy(y, in, static_cast<std::size_t>(pixels));
    else
      for (int x = 0; x < pixels; ++x) y[x] = ty[in[x]];
    in += pixels;
    y += pixels + gap;
  }
}

// Repeats the last real sample of each row up to end, which is also the distance between rows.
// With start 13 and end 16, bytes 13 to 15 take the value of byte 12. Nothing happens when no
// sample exists to repeat or the row is already full.
void funcPadRows(std::uint8_t* buffer, int rows, int start, int end) {
  if (start <= 0 || start >= end) return;
  for (int r = 0; r < rows; ++r) {
    std::uint8_t* row = buffer + static_cast<std::size_t>(r) * end;
    std::memset(row + start, row[start - 1], static_cast<std::size_t>(end - start));
  }
}

// Picks one extractor per component from its sampling factors relative to the maxima, so both
// maxima and the simd level must be set beforehand. A factor of 1 against a maximum of 2 counts as
// half; ratios such as 2 to 3 or 1 to 4 fall through to the general routine.
void funcChooseExtractors(CompStruct* cs) {
  for (int c = 0; c < cs->componentCount; ++c) {
    JpegComponent& k = cs->jpeg->comp[c];
    const bool fullH = k.h == cs->maxHSamp, fullV = k.v == cs->maxVSamp;
    const bool halfH = 2 * k.h == cs->maxHSamp, halfV = 2 * k.v == cs->maxVSamp;
    if (fullH && fullV) k.extract = funcExtractFull;
    else if (fullH && halfV) k.extract = funcExtractVertical2;
    else if (halfH && fullV) k.extract = funcExtractHorizontal2;
    else if (halfH && halfV) k.extract = cs->jpeg->simd >= kCodecSimdAvx2 ? funcExtract2x2Avx2 : funcExtract2x2;
    else k.extract = funcExtractGeneral;
  }
}

// Copies an 8x8 area without scaling. Subtracting 128 maps samples 0..255 to -128..127, the range
// the forward DCT here is sized for. The two trailing arguments exist to fit the common extractor
// signature.
void funcExtractFull(const std::uint8_t* s, std::int16_t* block, std::size_t stride, int, int) {
  const __m128i zero = _mm_setzero_si128(), shift = _mm_set1_epi16(128);
  for (int r = 0; r < 8; ++r, s += stride) {
    const __m128i row = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(s)), zero);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(block + 8 * r), _mm_sub_epi16(row, shift));
  }
}

// Averages two rows into one, so it consumes 16 input rows. The rounding term alternates 0, 1
// across columns so that halves do not all go one way: samples 10 and 11 average to 10 in an even
// column and 11 in an odd one, before the level shift.
void funcExtractVertical2(const std::uint8_t* s, std::int16_t* block, std::size_t stride, int, int) {
  for (int r = 0; r < 8; ++r, s += 2 * stride)
    for (int c = 0; c < 8; ++c)
      block[r * 8 + c] = static_cast<std::int16_t>(((s[c] + s[stride + c] + (c & 1)) >> 1) - 128);
}

// Averages neighbouring pairs, reading 16 samples from each of 8 rows, with the same alternating
// rounding as the vertical form.
void funcExtractHorizontal2(const std::uint8_t* s, std::int16_t* block, std::size_t stride, int, int) {
  for (int r = 0; r < 8; ++r, s += stride)
    for (int c = 0; c < 8; ++c)
      block[r * 8 + c] = static_cast<std::int16_t>(((s[2 * c] + s[2 * c + 1] + (c & 1)) >> 1) - 128);
}

void funcExtract2x2(const std::uint8_t* s, std::int16_t* block, std::size_t stride, int, int) {
  // Per output column the four samples' sum (both rows' pairs added, the
  // pairs summed by one multiply-add), the alternating rounding 1, 2, then
  // the level shift.
  const __m128i zero = _mm_setzero_si128(), ones = _mm_set1_epi16(1);
  // With four samples summing to 42, an even column gives (42 + 1) >> 2 = 10 and an odd one (42 +
  // 2) >> 2 = 11, stored as -118 and -117. Each half produces four outputs, so the pattern
  // restarts at an even column both times.
  const __m128i round = _mm_setr_epi32(1, 2, 1, 2), shift = _mm_set1_epi32(128);
  for (int r = 0; r < 8; ++r, s += 2 * stride) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + stride));
    // Adding the two rows first gives at most 510 per lane, which fits 16 bits. The multiply-add
    // by ones then sums horizontal neighbours into 32-bit lanes.
    const __m128i lo = _mm_add_epi16(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero));
    const __m128i hi = _mm_add_epi16(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero));
    const __m128i sumLo = _mm_sub_epi32(_mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(lo, ones), round), 2), shift);
    const __m128i sumHi = _mm_sub_epi32(_mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(hi, ones), round), 2), shift);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(block + 8 * r), _mm_packs_epi32(sumLo, sumHi));
  }
}

// Averages a box e samples wide and f rows high for each output value, so both must be at least 1.
// Rounding adds n / 2 in every column, without the alternation of the halving forms: three samples
// summing to 32 give (32 + 1) / 3 = 11.
void funcExtractGeneral(const std::uint8_t* s, std::int16_t* block, std::size_t stride, int e, int f) {
  const int n = e * f;
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c) {
      int sum = 0;
      for (int i = 0; i < f; ++i)
        for (int j = 0; j < e; ++j) sum += s[(static_cast<std::size_t>(r) * f + i) * stride + c * e + j];
      block[r * 8 + c] = static_cast<std::int16_t>((sum + n / 2) / n - 128);
    }
}

// Links a component to the divisors of its quantisation table, building them on first use.
// Components that name the same table share one set. While built is set, later changes to the
// table entries are not picked up.
int funcBuildDivisors(CompStruct* cs, JpegComponent* comp) {
  JpegEncoderState* st = cs->jpeg;
  const int n = comp->quantTable;
  if (n > 3 || !st->quant[n].installed) return funcCodecFail(kJpegQuantTableInvalid);
  JpegDivisorTable& d = st->divisors[n];
  if (!d.built) {
    for (int i = 0; i < 64; ++i) {
      // The transform leaves its output 8 times too large and multiplied by the kAanScale factors,
      // so both are folded into the divisor: scale x entry / 16384 x 8, rounded. An entry of 16
      // becomes 128 at position 0 and 178 at position 1.
      std::uint32_t v = (static_cast<std::uint32_t>(kAanScale[i]) * st->quant[n].entry[i] + 1024) >> 11;
      if (v == 0) v = 1;   // only a table entry of 0 could give it
      // The divisor is stored in 16 bits. An entry of 8192 at position 0 would give 65536, which
      // without the cap would wrap to 0.
      if (v > 65535) v = 65535;
      funcSetDivisor(&d, i, static_cast<std::uint16_t>(v));
    }
    d.built = 1;
  }
  // The component borrows a pointer into the encoder state, so it stays usable just as long as
  // that state does.
  comp->divisors = &d;
  return 0;
}

// The AAN forward DCT on one 8-sample vector (plain path: 8-bit
// constants, products shifted right by 8 without rounding).
namespace {

// The shift rounds towards minus infinity: 1 x 181 gives 0 but -1 x 181 gives -1. The vector
// high-half multiply rounds the same way, which lets the two forms match.
inline int Mul8(int v, int c) { return (v * c) >> 8; }

// Step is the distance between samples: 1 walks along a row, 8 down a column. All eight inputs are
// read into sums and differences before the first write, so the transform can work in place.
template <int Step>
inline void Fdct1D(std::int16_t* d) {
  const int tmp0 = d[0] + d[7 * Step], tmp7 = d[0] - d[7 * Step];
  const int tmp1 = d[1 * Step] + d[6 * Step], tmp6 = d[1 * Step] - d[6 * Step];
  const int tmp2 = d[2 * Step] + d[5 * Step], tmp5 = d[2 * Step] - d[5 * Step];
  const int tmp3 = d[3 * Step] + d[4 * Step], tmp4 = d[3 * Step] - d[4 * Step];
  int t10 = tmp0 + tmp3;
  const int t13 = tmp0 - tmp3;
  int t11 = tmp1 + tmp2;
  int t12 = tmp1 - tmp2;
  d[0] = static_cast<std::int16_t>(t10 + t11);
  d[4 * Step] = static_cast<std::int16_t>(t10 - t11);
  // The casts to 16 bits mirror the width of the vector lanes. The factor 181 / 256 is about
  // 0.707.
  const int z1 = static_cast<std::int16_t>(Mul8(t12 + t13, 181));
  d[2 * Step] = static_cast<std::int16_t>(t13 + z1);
  d[6 * Step] = static_cast<std::int16_t>(t13 - z1);
  t10 = tmp4 + tmp5;
  t11 = tmp5 + tmp6;
  t12 = tmp6 + tmp7;
  // z5 is shared by the two products below, which lets the odd half manage with five
  // multiplications in all, counting z3 and the two in z2 and z4 but sparing one more.
  const int z5 = static_cast<std::int16_t>(Mul8(t10 - t12, 98));
  const int z2 = static_cast<std::int16_t>(Mul8(t10, 139) + z5);
  const int z4 = static_cast<std::int16_t>(Mul8(t12, 334) + z5);
  const int z3 = static_cast<std::int16_t>(Mul8(t11, 181));
  const int z11 = tmp7 + z3, z13 = tmp7 - z3;
  d[5 * Step] = static_cast<std::int16_t>(z13 + z2);
  d[3 * Step] = static_cast<std::int16_t>(z13 - z2);
  d[1 * Step] = static_cast<std::int16_t>(z11 + z4);
  d[7 * Step] = static_cast<std::int16_t>(z11 - z4);
}

// Lane path: eight 16-bit lanes, wrapping sums; a product shifts its
// value left by 2 and keeps the high 16 bits of the product with a
// 14-bit constant.
inline __m128i Mul14(__m128i v, __m128i c) { return _mm_mulhi_epi16(_mm_slli_epi16(v, 2), c); }


// The products of each form in 16-bit lanes. The lane form's are its
// own; the plain form's floor(v x c / 256) is the high half of
// (2v) x (128c) (334 = 256 + 78 split off first), exact while |v| stays
// below 16384: for the level-shifted samples the extractors hand over
// (-128..127) no sum or product of either pass comes near.
struct LaneProducts {
  // Shifting left by 2 and keeping the high half divides the product by 16384, so 11585 stands for
  // about 0.7071. The shift keeps the value intact while it lies in -8192..8191.
  static __m128i K0707(__m128i v) { return Mul14(v, _mm_set1_epi16(11585)); }
  static __m128i K0382(__m128i v) { return Mul14(v, _mm_set1_epi16(6270)); }
  static __m128i K0541(__m128i v) { return Mul14(v, _mm_set1_epi16(8867)); }
  static __m128i K1306(__m128i v) { return Mul14(v, _mm_set1_epi16(21407)); }
};
struct PlainProducts {
  static __m128i Hi(__m128i v, short c) { return _mm_mulhi_epi16(_mm_slli_epi16(v, 1), _mm_set1_epi16(c)); }
  static __m128i K0707(__m128i v) { return Hi(v, 181 * 128); }
  static __m128i K0382(__m128i v) { return Hi(v, 98 * 128); }
  static __m128i K0541(__m128i v) { return Hi(v, 139 * 128); }
  // 334 x 128 = 42752 is too large for a signed 16-bit factor, so 256 / 256 is taken as v itself.
  // For v = 100 the sum is 100 + (7800 >> 8) = 130, the same as 33400 >> 8.
  static __m128i K1306(__m128i v) { return _mm_add_epi16(v, Hi(v, 78 * 128)); }
};

// Runs the steps of Fdct1D on eight vectors at once, with P supplying the constant products. The
// order of sums and products must stay in step with Fdct1D, or the plain lane form stops matching
// the portable one.
template <typename P>
inline void FdctLanes(__m128i* d) {
  const __m128i tmp0 = _mm_add_epi16(d[0], d[7]), tmp7 = _mm_sub_epi16(d[0], d[7]);
  const __m128i tmp1 = _mm_add_epi16(d[1], d[6]), tmp6 = _mm_sub_epi16(d[1], d[6]);
  const __m128i tmp2 = _mm_add_epi16(d[2], d[5]), tmp5 = _mm_sub_epi16(d[2], d[5]);
  const __m128i tmp3 = _mm_add_epi16(d[3], d[4]), tmp4 = _mm_sub_epi16(d[3], d[4]);
  __m128i t10 = _mm_add_epi16(tmp0, tmp3);
  const __m128i t13 = _mm_sub_epi16(tmp0, tmp3);
  __m128i t11 = _mm_add_epi16(tmp1, tmp2);
  __m128i t12 = _mm_sub_epi16(tmp1, tmp2);
  d[0] = _mm_add_epi16(t10, t11);
  d[4] = _mm_sub_epi16(t10, t11);
  const __m128i z1 = P::K0707(_mm_add_epi16(t12, t13));
  d[2] = _mm_add_epi16(t13, z1);
  d[6] = _mm_sub_epi16(t13, z1);
  t10 = _mm_add_epi16(tmp4, tmp5);
  t11 = _mm_add_epi16(tmp5, tmp6);
  t12 = _mm_add_epi16(tmp6, tmp7);
  const __m128i z5 = P::K0382(_mm_sub_epi16(t10, t12));
  const __m128i z2 = _mm_add_epi16(P::K0541(t10), z5);
  const __m128i z4 = _mm_add_epi16(P::K1306(t12), z5);
  const __m128i z3 = P::K0707(t11);
  const __m128i z11 = _mm_add_epi16(tmp7, z3), z13 = _mm_sub_epi16(tmp7, z3);
  d[5] = _mm_add_epi16(z13, z2);
  d[3] = _mm_sub_epi16(z13, z2);
  d[1] = _mm_add_epi16(z11, z4);
  d[7] = _mm_sub_epi16(z11, z4);
}

using jpeg_lanes::Transpose;

}  // namespace

namespace {

template <typename P>
void FdctInLanes(std::int16_t* block) {
  __m128i v[8];
  for (int r = 0; r < 8; ++r) v[r] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 8 * r));
  Transpose(v);      // lanes run along the rows: the first pass transforms rows
  FdctLanes<P>(v);
  Transpose(v);      // back: lanes run down the columns
  FdctLanes<P>(v);
  // After the second transpose each vector is a row again, and the column pass keeps that layout,
  // so no further transpose is needed before storing.
  for (int r = 0; r < 8; ++r) _mm_storeu_si128(reinterpret_cast<__m128i*>(block + 8 * r), v[r]);
}

}  // namespace

// Rows come before columns, as in the lane form. Because the products are rounded down in both
// passes, swapping the order could change the low bits.
void funcForwardDCTPortable(std::int16_t* block) {
  for (int r = 0; r < 8; ++r) Fdct1D<1>(block + 8 * r);
  for (int c = 0; c < 8; ++c) Fdct1D<8>(block + c);
}

void funcForwardDCT(std::int16_t* block) { FdctInLanes<PlainProducts>(block); }

// Uses the 14-bit constants, so its coefficients can differ slightly from those of the plain form.
void funcForwardDCTMmx(std::int16_t* block) { FdctInLanes<LaneProducts>(block); }

// Prepares division by multiplication for Quantise8, which computes (((n + bias) x multiplier) >>
// 16) x scale >> 16. Divisors 1 and 2 are handled by masks instead.
void funcSetDivisor(JpegDivisorTable* t, int i, std::uint16_t d) {
  t->divisor[i] = d;
  t->isOne[i] = d == 1 ? 0xFFFF : 0;
  t->isTwo[i] = d == 2 ? 0xFFFF : 0;
  // The summary flag is rebuilt from the whole table because replacing an entry may remove the
  // last 1 or 2.
  t->oneOrTwo = 0;
  for (int k = 0; k < 64; ++k) t->oneOrTwo |= (t->isOne[k] | t->isTwo[k]) != 0;
  t->bias[i] = t->multiplier[i] = t->scale[i] = 0;
  // Leaving here also keeps 0 away from the bit count below, which is undefined for it.
  if (d <= 2) return;
  const int b = 31 - __builtin_clz(d);   // 2^b <= d < 2^(b+1)
  std::uint32_t bias = d / 2;
  // For a power of two the general reciprocal would be 65536, one too large for 16 bits. The shift
  // is split instead: the multiplier shifts by 1 and the scale by b - 1. With d = 128 and n = 200,
  // 264 becomes 132 and then 2.
  if ((d & (d - 1)) == 0) {              // a power of two: (n + d/2) >> b
    t->multiplier[i] = 1u << 15;
    t->scale[i] = static_cast<std::uint16_t>(1u << (16 - (b - 1)));
  } else {
    const std::uint64_t r = std::uint64_t{1} << (16 + b);
    std::uint32_t m = static_cast<std::uint32_t>(r / d);
    // For d = 7, 262144 / 7 leaves remainder 1, so m stays 37449 and the bias grows from 3 to 4.
    // Then n = 11 gives 15 x 37449 >> 16 = 8, and 8 >> 2 = 2. Without the larger bias, 14 would
    // give 7 and then 1. For d = 12 the remainder is 8, so m is rounded up to 43691.
    if (r % d <= d / 2u) ++bias;   // round the multiplier down, the sum up
    else ++m;
    t->multiplier[i] = static_cast<std::uint16_t>(m);
    t->scale[i] = static_cast<std::uint16_t>(1u << (16 - b));
  }
  t->bias[i] = static_cast<std::uint16_t>(bias);
}

namespace {

// Eight coefficients x of row i / 8 of the block, quantised.
inline __m128i Quantise8(__m128i x, const JpegDivisorTable* t, int i) {
  const __m128i zero = _mm_setzero_si128();
  // These are aligned loads, so the table arrays must lie on 16-byte boundaries and i must be a
  // multiple of 8.
  const auto at = [&](const std::uint16_t* p) { return _mm_load_si128(reinterpret_cast<const __m128i*>(p + i)); };
  // The mask is all ones for negative lanes. Working on the magnitude and restoring the sign at
  // the end makes rounding symmetric, with halves going away from zero.
  const __m128i sign = _mm_srai_epi16(x, 15);
  const __m128i n = _mm_sub_epi16(_mm_xor_si128(x, sign), sign);   // |x| as unsigned
  __m128i q = _mm_mulhi_epu16(_mm_mulhi_epu16(_mm_add_epi16(n, at(t->bias)), at(t->multiplier)), at(t->scale));
  const __m128i one = at(t->isOne), two = at(t->isTwo);
  // Lanes with divisor 1 or 2 are cleared first so that their own results can be merged in by OR.
  q = _mm_andnot_si128(_mm_or_si128(one, two), q);
  q = _mm_or_si128(q, _mm_and_si128(one, n));
  // Averaging with zero gives (n + 1) >> 1, which is division by 2 with halves rounded up: a
  // coefficient of -5 has magnitude 5, becomes 3 and ends as -3.
  q = _mm_or_si128(q, _mm_and_si128(two, _mm_avg_epu16(n, zero)));
  return _mm_sub_epi16(_mm_xor_si128(q, sign), sign);
}

// Goes through the same passes as FdctInLanes but quantises the vectors before storing, which
// saves writing the block out and loading it again between the two stages.
template <typename P>
void TransformQuantise(std::int16_t* block, const JpegDivisorTable* t) {
  __m128i v[8];
  for (int r = 0; r < 8; ++r) v[r] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 8 * r));
  Transpose(v);
  FdctLanes<P>(v);
  Transpose(v);
  FdctLanes<P>(v);
  for (int r = 0; r < 8; ++r)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(block + 8 * r), Quantise8(v[r], t, 8 * r));
}

}  // namespace

// Gives the same result as funcForwardDCT followed by funcQuantise on the same table. The block is
// replaced by quantised coefficients in natural order.
void funcTransformQuantise(std::int16_t* block, const JpegDivisorTable* t) {
  TransformQuantise<PlainProducts>(block, t);
}

void funcTransformQuantiseMmx(std::int16_t* block, const JpegDivisorTable* t) {
  TransformQuantise<LaneProducts>(block, t);
}

// Quantises a block that has already been transformed, one row of eight at a time. The block
// itself may be unaligned, unlike the divisor table.
void funcQuantise(std::int16_t* block, const JpegDivisorTable* t) {
  for (int i = 0; i < 64; i += 8) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(block + i), Quantise8(x, t, i));
  }
}
