// Edge-detecting gray to black-and-white conversion.
//
// The work is done on pixel values in 8-bit units (4-bit images are
// unpacked into a plane of nibble x 16, which keeps every comparison of
// the decision and leaves only the flat-area step different). Row by row:
// the gradient of the next row into a ring of three rows, the 3 x 3
// gradient sums, one class per pixel (what the decision would do with it
// from the white state and from the black one), then a small state machine
// over the classes that skips white stretches eight classes at a time and
// writes the black runs it ends.
#include "imaging/edge_detect.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <immintrin.h>

#include "codecs/multiformat/codec_cpu.h"
#include "core/apilog.h"
#include "core/status_codes.h"
#include "imaging/bw_postprocess.h"
#include "imaging/gray_bw_shared.h"
#include "imaging/histogram.h"
#include "imaging/malloc_block.h"
#include "imaging/tiff/tiff_g4.h"

namespace {

constexpr int kBorder = 2;            // rows and columns the decision leaves out on each side
constexpr int kShift = 2;             // result bits stand two to the right of their pixel
constexpr int kMaxMargin = 100;       // margin search depth
constexpr int kMinCropWidth = 2 * kMaxMargin;
constexpr int kMarginSamples = 20;
constexpr int kMarginLightSamples = 4;
constexpr int kWhiteJump = 64;        // a pixel this much lighter than its left neighbour is white
constexpr int kFlatJump8 = 32;        // a carried run ends in a flat area below this rise
constexpr int kFlatJump4 = 48;        // the same for 4-bit pixels (3 levels of 16)
constexpr int kCarry = 8;             // run counter at which a carried run may end

struct Levels {
  int black, white;   // in the image's own units
};

// Histogram levels (option 0x2), bins of 16 levels (8-bit) or one (4-bit).
Levels SelectLevels(const RawImage* image, int options) {
  const bool four = image->bitsPerPixel == 4;
  const int unit = four ? 1 : 16;
  if (!(options & kEdgeHistogramLevels)) return four ? Levels{2, 14} : Levels{32, 224};
  int h[kHistogramBins];
  funcGetHistogram(image, kHistogramBelowDarkTop, h);
  const long n = funcHistogramTotal(h);
  const HistogramWalk dark = funcHistogramFromDark(h, n / 10, 14);
  int i = dark.bin;
  if (!(options & kEdgeGentleBlack)) {
    if (dark.count > n / 4) --i;
    else if (dark.count < n / 8 && h[i + 1] < n / 16) ++i;
  } else if (dark.count > n / 4) {
    i -= i > 6 ? 2 : 1;
  }
  const int median = funcHistogramFromLight(h, n / 2, 3).bin - 1;
  if ((options & kEdgeBlackBelowMedian) && median - i < 2) i = median - 2;
  if ((options & kEdgeLowerBlack) && i > 2) --i;
  i = std::clamp(i, 2, 6);
  Levels l{unit * i, unit * 14};
  if (const int m = funcHistogramFromLight(h, n / 10, 6).bin; m < 14) l.white = unit * m;
  const int p = EdgeWhitePercent(options);
  if (p > 10 && p < 95)
    if (const int m = funcHistogramFromLight(h, n * p / 100, 5).bin; m < 14) l.white = unit * m;
  return l;
}

struct Margins {
  int left = 0, right = 0;
};

// Dark left and right margins (option 0x100): the depth, up to 100, of the
// first column from each side in which at least 4 of 20 sample rows are
// lighter than t. 4-bit images test every second column from 2 on, by the
// high nibble of the column's byte.
Margins FindMargins(const RawImage* image, int t) {
  const int w = image->width, h = image->height;
  const bool four = image->bitsPerPixel == 4;
  const std::size_t rb = RawRowBytes(w, image->bitsPerPixel);
  const std::uint8_t* rows[kMarginSamples];
  for (int k = 0; k < kMarginSamples; ++k)
    rows[k] = RawRows(image) + static_cast<std::size_t>(h / 8 + h * k / 32) * rb;
  auto light = [&](auto pixel) {
    int n = 0;
    for (int k = 0; k < kMarginSamples && n < kMarginLightSamples; ++k) n += pixel(rows[k]) > t;
    return n >= kMarginLightSamples;
  };
  Margins m{kMaxMargin, kMaxMargin};
  if (four) {
    t >>= 4;
    for (int c = 2; c < kMaxMargin; c += 2)
      if (light([&](const std::uint8_t* r) { return r[c / 2] >> 4; })) {
        m.left = c;
        break;
      }
    for (int c = 2; c < kMaxMargin; c += 2)
      if (light([&](const std::uint8_t* r) { return r[rb - 1 - static_cast<std::size_t>(c / 2)] >> 4; })) {
        m.right = c;
        break;
      }
    return m;
  }
  for (int c = 0; c < kMaxMargin; ++c)
    if (light([&](const std::uint8_t* r) { return r[c]; })) {
      m.left = c;
      break;
    }
  for (int c = 0; c < kMaxMargin; ++c)
    if (light([&](const std::uint8_t* r) { return r[w - 1 - c]; })) {
      m.right = c;
      break;
    }
  return m;
}

// Bits of a row, one for each column from the left crop edge: column c is
// bit b = c + kBit0, bit b % 64 of word b / 64. Column 3, where the
// sixteen-column steps of the marking begin, is bit 16.
using Word = std::uint64_t;
constexpr int kBit0 = 13;

// What the decision makes of a pixel whatever the threshold, as five
// planes of row bits. Where neither level decides, the pixel is on the
// light or the dark side of its Laplacian, and it may end a run that was
// carried through a flat stretch (not lighter than its left neighbour by
// the flat step); with it the 3 x 3 gradient sum S, which the threshold T
// is measured against: an edge is S >= T (strong) or S >= T / 4.
enum Plane : int {
  kDarkPlane,        // at or below the black level: black; from white a run starts here
  kWhitePlane,       // at or above the white level, or a jump up from the left: white
  kLightSidePlane,   // at an edge, white
  kDarkSidePlane,    // at an edge, black and the run's count starts again; at a strong one a run starts
  kFlatEndPlane,     // without an edge, white once a run was carried eight pixels
  kPlanes
};

// One row's marks: the gradient sums and the planes.
struct RowMarks {
  std::uint16_t* sums;   // by bit: columns kBorder to last, 0 elsewhere up to the row's end
  Word* planes;          // kPlanes x words
  int words;
  Word* plane(Plane p) const { return planes + static_cast<std::size_t>(p) * static_cast<std::size_t>(words); }
};

// Words a plane of `width` columns takes: a row's last marks, put sixteen
// at a time, may reach one word on.
int PlaneWords(int width) { return (width + kBit0) / 64 + 2; }
// Gradient sums a row of `width` columns keeps: the decision reads them
// for the words of its planes but the last.
std::size_t SumEntries(int width) { return static_cast<std::size_t>(PlaneWords(width) - 1) * 64; }

// Sixteen marks from bit b on, b a multiple of 16.
void PutMarks(Word* plane, int b, unsigned marks) {
  const std::uint16_t m = static_cast<std::uint16_t>(marks);
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(reinterpret_cast<unsigned char*>(plane) + b / 8, &m, sizeof m);
  } else {
    plane[b >> 6] |= static_cast<Word>(m) << (b & 63);
  }
}
void PutMark(Word* plane, int c) {
  const int b = c + kBit0;
  plane[b >> 6] |= Word{1} << (b & 63);
}

// Sets bits from to to - 1 of a row.
void FillBits(std::uint8_t* row, int from, int to) {
  if (from >= to) return;
  const int b0 = from >> 3, b1 = (to - 1) >> 3;
  const std::uint8_t head = static_cast<std::uint8_t>(0xFF >> (from & 7));
  const std::uint8_t tail = static_cast<std::uint8_t>(0xFF << (7 - ((to - 1) & 7)));
  if (b0 == b1) {
    row[b0] |= head & tail;
    return;
  }
  row[b0] |= head;
  std::memset(row + b0 + 1, 0xFF, static_cast<std::size_t>(b1 - b0 - 1));
  row[b1] |= tail;
}

struct Decision {
  const std::uint8_t* plane;   // pixel values in 8-bit units, column 0 at the left crop edge
  std::size_t stride;
  int width;                   // columns from the crop edge to the image's right end
  int height;
  int black, white;            // levels in 8-bit units
  int flatJump;
  bool wide;                   // the AVX2 kernels (else their SSE2 twins)
};

// The AVX2 kernels: each does the first of its columns 32 at a time and
// answers the column where its SSE2 twin goes on.
#define QUOR_AVX2 __attribute__((target("avx2")))

QUOR_AVX2 inline __m256i Load256(const void* at) { return _mm256_loadu_si256(static_cast<const __m256i*>(at)); }
QUOR_AVX2 inline __m256i AbsDiff256(__m256i a, __m256i b) {
  return _mm256_or_si256(_mm256_subs_epu8(a, b), _mm256_subs_epu8(b, a));
}
QUOR_AVX2 inline __m256i Level256(int v) {
  return _mm256_set1_epi8(static_cast<char>(static_cast<std::uint8_t>(std::clamp(v, 0, 255))));
}
QUOR_AVX2 inline std::uint32_t Marks256(__m256i mask) { return static_cast<std::uint32_t>(_mm256_movemask_epi8(mask)); }
QUOR_AVX2 inline __m256i Widen256(__m256i x, int half) {
  const __m256i zero = _mm256_setzero_si256();
  return half ? _mm256_unpackhi_epi8(x, zero) : _mm256_unpacklo_epi8(x, zero);
}
QUOR_AVX2 inline __m256i Widen128(const std::uint8_t* at) {
  return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)));
}

QUOR_AVX2 int GradientRowAvx2(const std::uint8_t* p, const std::uint8_t* up, const std::uint8_t* dn, int width,
                              std::uint8_t* g) {
  int c = 1;
  for (; c + 33 <= width; c += 32) {
    const __m256i sum = _mm256_adds_epu8(AbsDiff256(Load256(p + c - 1), Load256(p + c + 1)),
                                         AbsDiff256(Load256(up + c), Load256(dn + c)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(g + c), sum);
  }
  return c;
}

QUOR_AVX2 int ColumnSumsAvx2(const std::uint8_t* ga, const std::uint8_t* gb, const std::uint8_t* gc, int last,
                             std::uint16_t* out) {
  int c = 1;
  for (; c + 15 <= last; c += 16)
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + c),
                        _mm256_add_epi16(_mm256_add_epi16(Widen128(ga + c), Widen128(gb + c)), Widen128(gc + c)));
  return c;
}

// Gradient row q: min(255, |left - right| + |above - below|), columns 1
// to width - 2.
void GradientRow(const Decision& d, int q, std::uint8_t* g) {
  const std::uint8_t* p = d.plane + static_cast<std::size_t>(q) * d.stride;
  const std::uint8_t* up = p - d.stride;
  const std::uint8_t* dn = p + d.stride;
  int c = d.wide ? GradientRowAvx2(p, up, dn, d.width, g) : 1;
#if defined(__SSE2__)
  auto load = [](const std::uint8_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); };
  auto absDiff = [](__m128i a, __m128i b) { return _mm_or_si128(_mm_subs_epu8(a, b), _mm_subs_epu8(b, a)); };
  // Sixteen columns from c on; the saturating add is the min(255, ...) of
  // the sum.
  auto step = [&](int c) {
    const __m128i sum = _mm_adds_epu8(absDiff(load(p + c - 1), load(p + c + 1)), absDiff(load(up + c), load(dn + c)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(g + c), sum);
  };
  for (; c + 17 <= d.width; c += 16) step(c);
  // The last columns by one step over the sixteen that end the row.
  if (c < d.width - 1 && d.width >= 18) return step(d.width - 17);
#endif
  for (; c < d.width - 1; ++c) {
    const int s = std::abs(p[c - 1] - p[c + 1]) + std::abs(up[c] - dn[c]);
    g[c] = static_cast<std::uint8_t>(s < 255 ? s : 255);
  }
}

// The rows around source row r that a pixel's marks are made of.
struct Around {
  const std::uint8_t* p;     // row r
  const std::uint8_t* up2;   // row r - 2
  const std::uint8_t* dn2;   // row r + 2
  const std::uint16_t* colSums;  // column sums of the gradient rows r - 1 to r + 1
};

void MarkPixel(const Decision& d, const Around& a, int c, int prev, const RowMarks& m) {
  const int v = a.p[c];
  m.sums[c + kBit0] = static_cast<std::uint16_t>(a.colSums[c - 1] + a.colSums[c] + a.colSums[c + 1]);
  if (v <= d.black) return PutMark(m.plane(kDarkPlane), c);
  if (v >= d.white || v >= prev + kWhiteJump) return PutMark(m.plane(kWhitePlane), c);
  const bool lightSide = a.up2[c] + a.dn2[c] + a.p[c - 2] + a.p[c + 2] < 4 * v;
  PutMark(m.plane(lightSide ? kLightSidePlane : kDarkSidePlane), c);
  if (v < prev + d.flatJump) PutMark(m.plane(kFlatEndPlane), c);
}

// Thirty-two marks from bit b on, b a multiple of 16.
void PutMarks32(Word* plane, int b, std::uint32_t marks) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(reinterpret_cast<unsigned char*>(plane) + b / 8, &marks, sizeof marks);
  } else {
    PutMarks(plane, b, marks & 0xFFFF);
    PutMarks(plane, b + 16, marks >> 16);
  }
}

// MarkRow's steps from column c on, 32 columns at a time, as far as
// `last`: the column its SSE2 steps go on from. A step reads the row from
// c - 2 to c + 33 and the column sums from c - 1 to c + 32.
QUOR_AVX2 int MarkRowAvx2(const Decision& d, const Around& a, int c, int last, const RowMarks& m) {
  const __m256i zero = _mm256_setzero_si256(), ones = _mm256_set1_epi8(-1);
  const __m256i black = Level256(d.black), white = Level256(d.white);
  const __m256i jump = _mm256_set1_epi8(kWhiteJump - 1), flat = _mm256_set1_epi8(static_cast<char>(d.flatJump - 1));
  // The rows and planes in locals: the marks' byte stores could otherwise
  // stand for any of them.
  const std::uint8_t *p = a.p, *up2 = a.up2, *dn2 = a.dn2;
  const std::uint16_t* colSums = a.colSums;
  std::uint16_t* sums = m.sums + kBit0;
  Word *darkPlane = m.plane(kDarkPlane), *whitePlane = m.plane(kWhitePlane),
       *lightPlane = m.plane(kLightSidePlane), *darkSidePlane = m.plane(kDarkSidePlane),
       *flatPlane = m.plane(kFlatEndPlane);
  for (; c + 31 <= last; c += 32) {
    const __m256i v = Load256(p + c);
    const __m256i rise = _mm256_subs_epu8(v, Load256(p + c - 1));
    const __m256i dark = _mm256_cmpeq_epi8(_mm256_min_epu8(v, black), v);
    const __m256i light = _mm256_andnot_si256(
        dark, _mm256_or_si256(_mm256_cmpeq_epi8(_mm256_max_epu8(v, white), v),
                              _mm256_xor_si256(_mm256_cmpeq_epi8(_mm256_subs_epu8(rise, jump), zero), ones)));
    const __m256i neither = _mm256_xor_si256(_mm256_or_si256(dark, light), ones);
    const __m256i flatEnd = _mm256_cmpeq_epi8(_mm256_subs_epu8(rise, flat), zero);
    // The Laplacian's side in sixteen-bit halves (lane by lane, which the
    // pack puts back in column order).
    const __m256i around[4] = {Load256(up2 + c), Load256(dn2 + c), Load256(p + c - 2), Load256(p + c + 2)};
    __m256i side[2];
    for (int h = 0; h < 2; ++h) {
      const __m256i n = _mm256_add_epi16(_mm256_add_epi16(Widen256(around[0], h), Widen256(around[1], h)),
                                         _mm256_add_epi16(Widen256(around[2], h), Widen256(around[3], h)));
      side[h] = _mm256_cmpgt_epi16(_mm256_slli_epi16(Widen256(v, h), 2), n);
    }
    const __m256i lightSide = _mm256_packs_epi16(side[0], side[1]);
    for (int q = 0; q < 2; ++q) {
      const std::uint16_t* cs = colSums + c + 16 * q;
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(sums + c + 16 * q),
                          _mm256_add_epi16(_mm256_add_epi16(Load256(cs - 1), Load256(cs)), Load256(cs + 1)));
    }
    const int b = c + kBit0;
    PutMarks32(darkPlane, b, Marks256(dark));
    PutMarks32(whitePlane, b, Marks256(light));
    PutMarks32(lightPlane, b, Marks256(_mm256_and_si256(neither, lightSide)));
    PutMarks32(darkSidePlane, b, Marks256(_mm256_andnot_si256(lightSide, neither)));
    PutMarks32(flatPlane, b, Marks256(_mm256_and_si256(neither, flatEnd)));
  }
  return c;
}

#if defined(__SSE2__)
// Sixteen columns' marks, one bit a column.
struct Marks16 {
  unsigned dark, white, lightSide, darkSide, flatEnd;
};

// MarkPixel of columns c to c + 15 (each with its own left neighbour):
// the gradient sums stored, the marks answered. Reads the row from c - 2
// to c + 17 and the column sums from c - 1 to c + 16.
inline Marks16 MarkStepSse2(const Decision& d, const Around& a, int c, const RowMarks& m) {
  auto load = [](const void* at) { return _mm_loadu_si128(static_cast<const __m128i*>(at)); };
  auto level = [](int v) { return _mm_set1_epi8(static_cast<char>(static_cast<std::uint8_t>(std::clamp(v, 0, 255)))); };
  const __m128i zero = _mm_setzero_si128(), ones = _mm_set1_epi8(-1);
  const __m128i black = level(d.black), white = level(d.white);
  const __m128i jump = _mm_set1_epi8(kWhiteJump - 1), flat = _mm_set1_epi8(static_cast<char>(d.flatJump - 1));
  auto marks = [](__m128i mask) { return static_cast<unsigned>(_mm_movemask_epi8(mask)); };
  const __m128i v = load(a.p + c);
  const __m128i rise = _mm_subs_epu8(v, load(a.p + c - 1));
  const __m128i dark = _mm_cmpeq_epi8(_mm_min_epu8(v, black), v);
  const __m128i light = _mm_andnot_si128(
      dark, _mm_or_si128(_mm_cmpeq_epi8(_mm_max_epu8(v, white), v),
                         _mm_xor_si128(_mm_cmpeq_epi8(_mm_subs_epu8(rise, jump), zero), ones)));
  const __m128i neither = _mm_xor_si128(_mm_or_si128(dark, light), ones);
  const __m128i flatEnd = _mm_cmpeq_epi8(_mm_subs_epu8(rise, flat), zero);
  // Sixteen-bit halves: the Laplacian's side and the gradient sums.
  __m128i side[2];
  const __m128i around[4] = {load(a.up2 + c), load(a.dn2 + c), load(a.p + c - 2), load(a.p + c + 2)};
  for (int h = 0; h < 2; ++h) {
    auto widen = [&](__m128i x) { return h ? _mm_unpackhi_epi8(x, zero) : _mm_unpacklo_epi8(x, zero); };
    const __m128i n = _mm_add_epi16(_mm_add_epi16(widen(around[0]), widen(around[1])),
                                    _mm_add_epi16(widen(around[2]), widen(around[3])));
    side[h] = _mm_cmpgt_epi16(_mm_slli_epi16(widen(v), 2), n);
    const std::uint16_t* cs = a.colSums + c + 8 * h;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(m.sums + c + kBit0 + 8 * h),
                     _mm_add_epi16(_mm_add_epi16(load(cs - 1), load(cs)), load(cs + 1)));
  }
  const __m128i lightSide = _mm_packs_epi16(side[0], side[1]);
  return {marks(dark), marks(light), marks(_mm_and_si128(neither, lightSide)),
          marks(_mm_andnot_si128(lightSide, neither)), marks(_mm_and_si128(neither, flatEnd))};
}

// Sixteen marks from bit b on, any b, added to what the plane holds.
void AddMarks(Word* plane, int b, unsigned marks) {
  const int s = b & 63;
  plane[b >> 6] |= static_cast<Word>(marks) << s;
  if (s > 48) plane[(b >> 6) + 1] |= static_cast<Word>(marks) >> (64 - s);
}
#endif

// The marks of columns 2 to last of a row (MarkPixel sixteen or thirty-two
// at a time). The last columns are taken by one step over the sixteen
// ending at `last`, whose marks are added to those the steps before it
// made of the same columns (the same marks).
void MarkRow(const Decision& d, const Around& a, int last, const RowMarks& m) {
  std::memset(m.planes, 0, sizeof(Word) * kPlanes * static_cast<std::size_t>(m.words));
  std::fill(m.sums, m.sums + kBorder + kBit0, 0);
  std::fill(m.sums + last + 1 + kBit0, m.sums + static_cast<std::size_t>(m.words - 1) * 64, 0);
  MarkPixel(d, a, kBorder, a.p[kBorder], m);   // the first decided pixel is its own left neighbour
  int c = kBorder + 1;
  if (d.wide) c = MarkRowAvx2(d, a, c, last, m);
#if defined(__SSE2__)
  const Plane planes[kPlanes] = {kDarkPlane, kWhitePlane, kLightSidePlane, kDarkSidePlane, kFlatEndPlane};
  for (; c + 15 <= last; c += 16) {
    const Marks16 k = MarkStepSse2(d, a, c, m);
    const unsigned each[kPlanes] = {k.dark, k.white, k.lightSide, k.darkSide, k.flatEnd};
    for (int q = 0; q < kPlanes; ++q) PutMarks(m.plane(planes[q]), c + kBit0, each[q]);
  }
  // The first decided column stays out of the last step.
  if (c <= last && last - 15 > kBorder) {
    const int from = last - 15;
    const Marks16 k = MarkStepSse2(d, a, from, m);
    const unsigned each[kPlanes] = {k.dark, k.white, k.lightSide, k.darkSide, k.flatEnd};
    for (int q = 0; q < kPlanes; ++q) AddMarks(m.plane(planes[q]), from + kBit0, each[q]);
    return;
  }
#endif
  for (; c <= last; ++c) MarkPixel(d, a, c, a.p[c - 1], m);
}

// The sums of three gradient rows, columns 1 to last.
void ColumnSums(const std::uint8_t* ga, const std::uint8_t* gb, const std::uint8_t* gc, int last,
                std::uint16_t* out, bool wide) {
  int c = wide ? ColumnSumsAvx2(ga, gb, gc, last, out) : 1;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  auto load = [](const std::uint8_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); };
  auto step = [&](int c) {
    const __m128i a = load(ga + c), b = load(gb + c), d = load(gc + c);
    const __m128i lo = _mm_add_epi16(_mm_add_epi16(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero)),
                                     _mm_unpacklo_epi8(d, zero));
    const __m128i hi = _mm_add_epi16(_mm_add_epi16(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero)),
                                     _mm_unpackhi_epi8(d, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + c), lo);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + c + 8), hi);
  };
  for (; c + 15 <= last; c += 16) step(c);
  // The last columns by one step over the sixteen that end at `last`.
  if (c <= last && last >= 16) return step(last - 15);
#endif
  for (; c <= last; ++c) out[c] = static_cast<std::uint16_t>(ga[c] + gb[c] + gc[c]);
}

// Marks every decided row, r from kBorder to height - 1 - kBorder, each
// into marks(r), and then calls done(r).
template <typename MarksOf, typename Done>
void MarkRows(const Decision& d, std::uint8_t* scratch, std::uint16_t* colSums, MarksOf marksOf, Done done) {
  const int last = d.width - 1 - kBorder;   // last decided column
  if (last < kBorder || d.height < 2 * kBorder + 1) return;
  const std::size_t cw = static_cast<std::size_t>(d.width);
  std::uint8_t* ring[3] = {scratch, scratch + cw, scratch + 2 * cw};
  GradientRow(d, 1, ring[1]);
  GradientRow(d, 2, ring[2]);
  for (int r = kBorder; r < d.height - kBorder; ++r) {
    GradientRow(d, r + 1, ring[(r + 1) % 3]);
    const std::uint8_t* ga = ring[(r - 1) % 3];
    const std::uint8_t* gb = ring[r % 3];
    const std::uint8_t* gc = ring[(r + 1) % 3];
    ColumnSums(ga, gb, gc, last + 1, colSums, d.wide);
    const std::uint8_t* p = d.plane + static_cast<std::size_t>(r) * d.stride;
    MarkRow(d, Around{p, p - 2 * d.stride, p + 2 * d.stride, colSums}, last, marksOf(r));
    done(r);
  }
}

// Thirty-two sums against a limit, as marks in column order (the pack takes
// the lanes in turn: columns 0-7, 16-23, 8-15, 24-31, which the
// permutation puts back in order).
QUOR_AVX2 inline Word Above256(__m256i a, __m256i b, __m256i limit) {
  const __m256i packed = _mm256_packs_epi16(_mm256_cmpgt_epi16(a, limit), _mm256_cmpgt_epi16(b, limit));
  return Marks256(_mm256_permute4x64_epi64(packed, 0xD8));
}

// The sums of one word's 64 columns against the strong and the edge limit.
QUOR_AVX2 inline void EdgeWordAvx2(const std::uint16_t* s, __m256i sl, __m256i el, Word* st, Word* ed) {
  const __m256i a = Load256(s), b = Load256(s + 16), c = Load256(s + 32), d = Load256(s + 48);
  *st = Above256(a, b, sl) | Above256(c, d, sl) << 32;
  *ed = Above256(a, b, el) | Above256(c, d, el) << 32;
}

inline void EdgeWordSse2(const std::uint16_t* s, __m128i sl, __m128i el, Word* st, Word* ed) {
  Word strong = 0, edge = 0;
  for (int q = 0; q < 4; ++q) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16 * q));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16 * q + 8));
    strong |= static_cast<Word>(static_cast<std::uint32_t>(
                  _mm_movemask_epi8(_mm_packs_epi16(_mm_cmpgt_epi16(a, sl), _mm_cmpgt_epi16(b, sl)))))
              << (16 * q);
    edge |= static_cast<Word>(static_cast<std::uint32_t>(
                _mm_movemask_epi8(_mm_packs_epi16(_mm_cmpgt_epi16(a, el), _mm_cmpgt_epi16(b, el)))))
            << (16 * q);
  }
  *st = strong;
  *ed = edge;
}

// The columns at which a run may start or end, at the threshold.
struct RowEnds {
  Word* starts;        // from white: dark, or the dark side of a strong edge
  Word* ends;          // white, or the light side of an edge
  Word* carriedEnds;   // without an edge, white once a run went eight pixels past its last new count
};

// Word k of the row's ends from its planes and the edges of its sums
// (strong: S >= T; edge: S >= T or S >= T / 4). `counted` carries the new
// counts of the word before: a new count within the seven pixels before a
// column keeps a run going there.
inline void EndsOfWord(const RowMarks& m, int k, Word strong, Word edge, Word& counted, const RowEnds& e) {
  const std::size_t n = static_cast<std::size_t>(m.words);
  const Word* w = m.planes + k;
  const Word dark = w[kDarkPlane * n], white = w[kWhitePlane * n], lightSide = w[kLightSidePlane * n],
             darkSide = w[kDarkSidePlane * n], flatEnd = w[kFlatEndPlane * n];
  e.starts[k] = dark | (darkSide & strong);
  e.ends[k] = white | (lightSide & edge);
  const Word now = darkSide & edge;
  // Within the word: the counts 1 to 7 columns before. From the word
  // before: its count at column 57 + j reaches the columns up to j here.
  Word near = now | now << 1;
  near |= near << 2;
  near |= near << 3;
  Word before = counted >> 57;
  before |= before >> 1;
  before |= before >> 2;
  before |= before >> 4;
  e.carriedEnds[k] = flatEnd & ~edge & ~((near << 1) | before);
  counted = now;
}

// The ends of every word of a row at the limits (s >= t as s > t - 1).
QUOR_AVX2 void EndsAvx2(const RowMarks& m, int strongLimit, int edgeLimit, const RowEnds& e) {
  const __m256i sl = _mm256_set1_epi16(static_cast<short>(strongLimit)),
                el = _mm256_set1_epi16(static_cast<short>(edgeLimit));
  Word counted = 0;
  for (int k = 0; k < m.words - 1; ++k) {
    Word st, ed;
    EdgeWordAvx2(m.sums + 64 * k, sl, el, &st, &ed);
    EndsOfWord(m, k, st, ed, counted, e);
  }
  EndsOfWord(m, m.words - 1, 0, 0, counted, e);
}

void EndsSse2(const RowMarks& m, int strongLimit, int edgeLimit, const RowEnds& e) {
  const __m128i sl = _mm_set1_epi16(static_cast<short>(strongLimit)), el = _mm_set1_epi16(static_cast<short>(edgeLimit));
  Word counted = 0;
  for (int k = 0; k < m.words - 1; ++k) {
    Word st, ed;
    EdgeWordSse2(m.sums + 64 * k, sl, el, &st, &ed);
    EndsOfWord(m, k, st, ed, counted, e);
  }
  EndsOfWord(m, m.words - 1, 0, 0, counted, e);
}

// The first set bit from `from` on, or `none` when there is none before it.
inline int NextSet(const Word* words, int from, int none) {
  if (from >= none) return none;
  int k = from >> 6;
  Word w = words[k] & (~Word{0} << (from & 63));
  while (w == 0) {
    if (++k * 64 >= none) return none;
    w = words[k];
  }
  return std::min(k * 64 + std::countr_zero(w), none);
}

// Where the run that starts at `start` ends: the first ending mark after
// it or the first carried end kCarry or more past it, whichever comes
// first (`none` when neither comes before it), found in one walk over
// both.
inline int RunEnd(const RowEnds& e, int start, int none) {
  const int from = start + 1, carriedFrom = start + kCarry;
  if (from >= none) return none;
  const int kc = carriedFrom >> 6;
  auto carried = [&](int k) -> Word {
    if (k < kc) return 0;
    return k == kc ? e.carriedEnds[k] & (~Word{0} << (carriedFrom & 63)) : e.carriedEnds[k];
  };
  int k = from >> 6;
  Word w = (e.ends[k] & (~Word{0} << (from & 63))) | carried(k);
  while (w == 0) {
    if (++k * 64 >= none) return none;
    w = e.ends[k] | carried(k);
  }
  return std::min(k * 64 + std::countr_zero(w), none);
}

// The decision of a row at the threshold: its black runs into out. A run
// starts where a starting mark is; its count starts again at the dark side
// of every edge, and it ends at the first ending mark, or at the first
// flat end eight or more pixels past its last new count (which, counted
// from the run's start, only the dark sides of edges after it can set
// back).
void DecideRow(const RowMarks& m, int threshold, int last, const RowEnds& e, std::uint8_t* out, bool wide) {
  // The sums' range bounds the limits.
  auto limit = [](int t) { return std::clamp(t, 0, 9 * 255 + 1) - 1; };
  const int strongLimit = limit(threshold), edgeLimit = limit(std::min(threshold, threshold / 4));
  if (wide)
    EndsAvx2(m, strongLimit, edgeLimit, e);
  else
    EndsSse2(m, strongLimit, edgeLimit, e);
  const int none = last + 1 + kBit0;
  for (int b = kBorder + kBit0;;) {
    const int start = NextSet(e.starts, b, none);
    if (start == none) return;
    const int end = RunEnd(e, start, none);
    FillBits(out, start - kBit0 + kShift, end - kBit0 + kShift);
    b = end + 1;
  }
}

using Block = MallocBlock<std::uint8_t>;

std::uint8_t* Alloc(Block& b, std::size_t bytes, bool zero) {
  b.reset(static_cast<std::uint8_t*>(zero ? std::calloc(bytes, 1) : std::malloc(bytes)));
  return b.get();
}

std::size_t ResultBytes(int width, int rows) {
  return kRawImageHeader + RawRowBytes(width, 1) * static_cast<std::size_t>(rows);
}

}  // namespace

std::size_t funcEdgeDetectResultBytes(int width, int height) {
  if (width <= 0 || height <= 2 * kBorder) return 0;
  return ResultBytes(width, height - 2 * kBorder);
}

// Everything about the image that the threshold does not change: the image
// worked on, its margins and levels, and where the decision reads it.
struct EdgeDetectPlan::Prepared {
  int options = 0;
  GrayBWSettings settings;
  const RawImage* work = nullptr;   // the image, or its gray copy
  RawBuffer copy;
  Block plane4;                     // a 4-bit image's pixels in 8-bit units
  Margins margins;
  Levels levels{};
  int w = 0, h = 0, dpi = 0;
  int cw = 0, outWidth = 0, rows = 0;
  Decision decision{};
  // The marks of every decided row (prepared plans), or of the one row
  // being decided.
  std::vector<std::uint16_t> sums;
  std::vector<Word> planes;
  // One conversion's rows, row scratch and decision words.
  std::vector<std::uint8_t> bits;
  std::vector<std::uint8_t> scratch;
  std::vector<std::uint16_t> colSums;
  std::vector<Word> words;

  int words_() const { return PlaneWords(cw); }
  RowMarks MarksOf(std::size_t index) {
    return RowMarks{sums.data() + index * SumEntries(cw),
                    planes.data() + index * kPlanes * static_cast<std::size_t>(words_()), words_()};
  }
};

EdgeDetectPlan::EdgeDetectPlan() = default;
EdgeDetectPlan::~EdgeDetectPlan() = default;

namespace {

using Prepared = EdgeDetectPlan::Prepared;

// 0 for an image the converter takes, else -552.
int CheckImage(const RawImage* image, const GrayBWSettings& settings) {
  if (!image) return kStatusInvalid;
  const int bits = image->bitsPerPixel;
  if (bits != 4 && bits != 8 && bits != 24) return kStatusInvalid;
  return funcGrayConvertSizeAccepted(image->width, image->height, settings.resolution) ? 0 : kStatusInvalid;
}

// The image worked on and its margins, for an image CheckImage took: 0,
// -552 (margins that leave nothing) or -106.
int Prepare(const RawImage* image, int options, const GrayBWSettings& settings, Prepared& p) {
  p.copy.reset();
  if (const int r = funcGrayWorkImage(image, &p.work, p.copy); r != 0) return r;
  const RawImage* work = p.work;
  p.options = options;
  p.settings = settings;
  p.w = work->width, p.h = work->height, p.dpi = work->dpi;
  p.margins = Margins{};
  if (options & kEdgeCropMargins) {
    // The search looks 100 columns in from each side; narrower images, or
    // margins that meet, leave nothing to crop to.
    if (p.w < kMinCropWidth) return kStatusInvalid;
    p.margins = FindMargins(work, settings.cropThreshold);
    if (p.w - p.margins.left - p.margins.right < 1) return kStatusInvalid;
  }
  p.outWidth = p.w - p.margins.left - p.margins.right;
  p.rows = p.h - 2 * kBorder;
  p.cw = p.w - p.margins.left;
  return 0;
}

// The pixels the decision reads (a 4-bit image's unpacked to 8-bit units)
// and the levels from the histogram, which are logged: 0, or -106.
int ReadLevels(Prepared& p) {
  const RawImage* work = p.work;
  const bool four = work->bitsPerPixel == 4;
  const std::uint8_t* plane = RawRows(work);
  p.plane4.reset();
  if (four) {
    std::uint8_t* q = Alloc(p.plane4, static_cast<std::size_t>(p.w) * static_cast<std::size_t>(p.h), false);
    if (!q) return kStatusNoMemory;
    const std::size_t rb = RawRowBytes(p.w, 4);
    for (int y = 0; y < p.h; ++y) {
      const std::uint8_t* src = RawRows(work) + static_cast<std::size_t>(y) * rb;
      std::uint8_t* dst = q + static_cast<std::size_t>(y) * static_cast<std::size_t>(p.w);
      for (int x = 0; x < p.w; ++x) dst[x] = static_cast<std::uint8_t>((x & 1 ? src[x / 2] << 4 : src[x / 2]) & 0xF0);
    }
    plane = q;
  }
  p.levels = SelectLevels(work, p.options);
  funcTrace("iAutoThreshold => %d, iWhiteThreshold %d", p.levels.black, p.levels.white);
  const int scale = four ? 16 : 1;
  p.decision = Decision{plane + p.margins.left, static_cast<std::size_t>(p.w), p.cw, p.h,
                        p.levels.black * scale, p.levels.white * scale, four ? kFlatJump4 : kFlatJump8,
                        funcCodecSimd() >= kCodecSimdAvx2};
  return 0;
}

// Room for the marks of `rowsKept` rows and for one conversion: false
// without memory. The result rows of a new record come cleared; a
// prepared conversion clears those of its plan itself.
bool Reserve(Prepared& p, std::size_t rowsKept) {
  try {
    p.sums.resize(rowsKept * SumEntries(p.cw));
    p.planes.resize(rowsKept * kPlanes * static_cast<std::size_t>(p.words_()));
    p.bits.resize(RawRowBytes(p.w, 1) * static_cast<std::size_t>(p.rows));
    p.scratch.resize(3 * static_cast<std::size_t>(p.cw));
    p.colSums.resize(static_cast<std::size_t>(p.cw) + 1);
    p.words.resize(3 * static_cast<std::size_t>(p.words_()));
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// The decision of row r (from kBorder) with its marks, into the result rows.
void Decide(Prepared& p, const RowMarks& m, int r, int threshold) {
  const std::size_t n = static_cast<std::size_t>(p.words_());
  Word* w = p.words.data();
  const RowEnds e{w, w + n, w + 2 * n};
  const int last = p.cw - 1 - kBorder;
  DecideRow(m, threshold, last, e, p.bits.data() + static_cast<std::size_t>(r - kBorder) * RawRowBytes(p.w, 1),
            p.decision.wide);
}

// The passes of the post-processing over the decided rows, in place:
// despeckle, the black-level raise (8-bit images), smoothing.
void PostProcess(Prepared& p, const BWResultRows& rows) {
  if (p.options & kEdgeDespeckle) funcDespeckleBW(rows);
  if ((p.options & kEdgeRaiseBlack) && p.work->bitsPerPixel == 8)
    funcRaiseBlackLevelBW(rows, RawRows(p.work) + p.margins.left, static_cast<std::size_t>(p.w), p.levels.black);
  if (p.options & kEdgeSmooth) funcSmoothBW(rows);
}

// The decided rows at the cropped width: into the raw image's rows, or
// for the encoder (the rows themselves where nothing was cropped off a
// byte, else a copy that `block` holds). NULL without memory.
std::uint8_t* PackedRows(Prepared& p, RawImage* result, Block& block) {
  const std::size_t wb = RawRowBytes(p.w, 1), ob = RawRowBytes(p.outWidth, 1);
  std::uint8_t* bitsRows = p.bits.data();
  std::uint8_t* packed =
      result ? RawRows(result) : ob == wb ? bitsRows : Alloc(block, ob * static_cast<std::size_t>(p.rows), false);
  if (!packed || packed == bitsRows) return packed;
  for (int i = 0; i < p.rows; ++i) {
    std::uint8_t* dst = packed + static_cast<std::size_t>(i) * ob;
    std::memcpy(dst, bitsRows + static_cast<std::size_t>(i) * wb, ob);
    if (p.outWidth & 7) dst[ob - 1] &= static_cast<std::uint8_t>(0xFF << (8 - (p.outWidth & 7)));
  }
  return packed;
}

// The post-processing, then the output: the raw image's header, or the
// rows as a Group 4 image at the target (its CRC over the uncropped rows);
// the density count last. What the converter answers.
int Finish(Prepared& p, const char* target, RawImage* result) {
  const std::size_t wb = RawRowBytes(p.w, 1);
  const BWResultRows resultRows{p.bits.data(), p.rows, static_cast<int>(wb), p.cw};
  PostProcess(p, resultRows);
  Block packedBlock;
  std::uint8_t* packed = PackedRows(p, result, packedBlock);
  if (!packed) return kStatusNoMemory;
  int status = 0;
  if (result) {
    *result = RawImage{static_cast<std::int16_t>(p.outWidth), static_cast<std::int16_t>(p.rows), 1,
                       static_cast<std::int16_t>(p.dpi)};
  } else {
    const int crc = funcCRC16(p.bits.data(), static_cast<int>(wb * static_cast<std::size_t>(p.rows)), 0);
    status = funcWriteGrayBWTarget(target, G4Rows{packed, p.outWidth, p.rows, p.dpi}, crc, p.settings.micrTag);
  }
  if (p.options & kEdgeDensity) funcCountDensityBW(resultRows);
  return status;
}

void LogEntry(const char* target, int threshold, int options) {
  funcTrace("funcConvGrayImageEdgeDetectBW(%s, %d, %d [%x])", target ? target : "(null)", threshold, options,
            static_cast<unsigned>(options));
}

}  // namespace

int funcConvGrayImageEdgeDetectBW(const RawImage* image, const char* target, int threshold, int options,
                                  const GrayBWSettings& settings, RawImage* result) {
  const std::size_t capacity = image && result ? funcEdgeDetectResultBytes(image->width, image->height) : 0;
  return funcConvGrayImageEdgeDetectBW(image, target, threshold, options, settings, result, capacity);
}

int funcConvGrayImageEdgeDetectBWFile(const RawImage* image, const char* target, int threshold, int options,
                                      const GrayBWSettings& settings) {
  return funcConvGrayImageEdgeDetectBW(image, target, threshold, options, settings, nullptr, 0);
}

int funcConvGrayImageEdgeDetectBW(const RawImage* image, const char* target, int threshold, int options,
                                  const GrayBWSettings& settings, RawImage* result, std::size_t resultCapacity) {
  LogEntry(target, threshold, options);
  if (const int r = CheckImage(image, settings); r != 0) return r;
  if (!result)
    if (const int r = funcCheckGrayBWTarget(target); r != 0) return r;
  // Each row is marked and decided in turn: only one row's marks are kept.
  Prepared p;
  if (const int r = Prepare(image, options, settings, p); r != 0) return r;
  if (result && resultCapacity < ResultBytes(p.outWidth, p.rows)) return kStatusInvalid;
  if (!Reserve(p, 1)) return kStatusNoMemory;
  if (const int r = ReadLevels(p); r != 0) return r;
  const RowMarks m = p.MarksOf(0);
  MarkRows(p.decision, p.scratch.data(), p.colSums.data(), [&](int) { return m; },
           [&](int r) { Decide(p, m, r, threshold); });
  return Finish(p, target, result);
}

int funcPrepareEdgeDetect(const RawImage* image, int options, const GrayBWSettings& settings, EdgeDetectPlan* plan) {
  if (!plan) return kStatusInvalid;
  if (!plan->prepared) plan->prepared = std::make_unique<Prepared>();
  Prepared& p = *plan->prepared;
  p.work = nullptr;
  int r = CheckImage(image, settings);
  if (r == 0) r = Prepare(image, options, settings, p);
  if (r == 0 && !Reserve(p, static_cast<std::size_t>(p.rows))) r = kStatusNoMemory;
  if (r == 0) r = ReadLevels(p);
  if (r != 0) {
    p.work = nullptr;
    return r;
  }
  MarkRows(p.decision, p.scratch.data(), p.colSums.data(),
           [&](int row) { return p.MarksOf(static_cast<std::size_t>(row - kBorder)); }, [](int) {});
  return 0;
}

int funcConvPreparedEdgeDetectBW(EdgeDetectPlan& plan, const char* target, int threshold, RawImage* result,
                                 std::size_t resultCapacity) {
  Prepared* p = plan.prepared.get();
  LogEntry(target, threshold, p ? p->options : 0);
  if (!p || !p->work) return kStatusInvalid;
  if (!result)
    if (const int r = funcCheckGrayBWTarget(target); r != 0) return r;
  if (result && resultCapacity < ResultBytes(p->outWidth, p->rows)) return kStatusInvalid;
  funcTrace("iAutoThreshold => %d, iWhiteThreshold %d", p->levels.black, p->levels.white);
  std::fill(p->bits.begin(), p->bits.end(), 0);
  const int last = p->cw - 1 - kBorder;
  if (last >= kBorder)
    for (int r = kBorder; r < p->h - kBorder; ++r)
      Decide(*p, p->MarksOf(static_cast<std::size_t>(r - kBorder)), r, threshold);
  return Finish(*p, target, result);
}

void funcReleaseEdgeDetectPlan(EdgeDetectPlan* plan) {
  if (plan) plan->prepared.reset();
}
