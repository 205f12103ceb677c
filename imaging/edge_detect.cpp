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
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/apilog.h"
#include "core/param_ids.h"
#include "core/param_store.h"
#include "core/status_codes.h"
#include "imaging/bw_postprocess.h"
#include "imaging/gray_bw_shared.h"
#include "imaging/histogram.h"
#include "imaging/tiff_g4.h"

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

// What the decision does with a pixel, from the white state and from the
// black one. The two that start a black run from white come first.
enum PixelClass : std::uint8_t {
  kDark,        // at or below the black level: black, the run counter goes on
  kEdgeBlack,   // strong edge on its dark side: black, counter 1
  kWhite,       // light, a jump up from the left, or strong edge on its light side: white
  kWeakBlack,   // weak edge, dark side: white stays white, black restarts at 1
  kWeakWhite,   // weak edge, light side: white
  kFlatDark,    // no edge, not lighter than the left neighbour by the flat step: a run goes on
  kFlatLight,   // no edge, lighter: a run carried to its end turns white
  kClasses
};

// States: 0 white, 1 to 8 black with the run counter (held at 8 from 8 on).
constexpr int kStates = kCarry + 1;
struct Machine {
  std::uint8_t next[kStates][8];
};
constexpr Machine MakeMachine() {
  Machine m{};
  for (int s = 0; s < kStates; ++s) {
    const int on = std::min(s + 1, kCarry);
    m.next[s][kDark] = static_cast<std::uint8_t>(s == 0 ? 1 : on);
    m.next[s][kEdgeBlack] = 1;
    m.next[s][kWhite] = 0;
    m.next[s][kWeakBlack] = static_cast<std::uint8_t>(s == 0 ? 0 : 1);
    m.next[s][kWeakWhite] = 0;
    m.next[s][kFlatDark] = static_cast<std::uint8_t>(s == 0 ? 0 : on);
    m.next[s][kFlatLight] = static_cast<std::uint8_t>(s == 0 || s >= kCarry ? 0 : on);
  }
  return m;
}
constexpr Machine kMachine = MakeMachine();

// The first position from c to last whose class starts a run (kDark or
// kEdgeBlack), or last + 1.
int NextStart(const std::uint8_t* cls, int c, int last) {
  if constexpr (std::endian::native == std::endian::little) {
    for (; c + 7 <= last; c += 8) {
      std::uint64_t x;
      std::memcpy(&x, cls + c, 8);
      // A byte below 2 sets its high bit here; borrows can flag bytes
      // above a true one only, so the lowest flag is exact.
      const std::uint64_t low = (x - 0x0202020202020202ULL) & ~x & 0x8080808080808080ULL;
      if (low) return c + (std::countr_zero(low) >> 3);
    }
  }
  for (; c <= last; ++c)
    if (cls[c] <= kEdgeBlack) return c;
  return last + 1;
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
  int threshold;
  std::uint8_t* out;           // result rows
  std::size_t outStride;
};

// Gradient row q: min(255, |left - right| + |above - below|), columns 1
// to width - 2.
void GradientRow(const Decision& d, int q, std::uint8_t* g) {
  const std::uint8_t* p = d.plane + static_cast<std::size_t>(q) * d.stride;
  const std::uint8_t* up = p - d.stride;
  const std::uint8_t* dn = p + d.stride;
  int c = 1;
#if defined(__SSE2__)
  auto load = [](const std::uint8_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); };
  auto absDiff = [](__m128i a, __m128i b) { return _mm_or_si128(_mm_subs_epu8(a, b), _mm_subs_epu8(b, a)); };
  for (; c + 17 <= d.width; c += 16) {
    // The saturating add is the min(255, ...) of the sum.
    const __m128i sum = _mm_adds_epu8(absDiff(load(p + c - 1), load(p + c + 1)), absDiff(load(up + c), load(dn + c)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(g + c), sum);
  }
#endif
  for (; c < d.width - 1; ++c) {
    const int s = std::abs(p[c - 1] - p[c + 1]) + std::abs(up[c] - dn[c]);
    g[c] = static_cast<std::uint8_t>(s < 255 ? s : 255);
  }
}

// Room for one row's gradient sums, its three gradient rows and classes.
struct Scratch {
  std::uint16_t* sums;   // width entries
  std::uint8_t* bytes;   // 4 x width
};

// The rows around source row r that a class is made of.
struct Around {
  const std::uint8_t* p;     // row r
  const std::uint8_t* up2;   // row r - 2
  const std::uint8_t* dn2;   // row r + 2
  const std::uint16_t* sums; // column sums of the gradient rows r - 1 to r + 1
};

std::uint8_t ClassOf(const Decision& d, const Around& a, int c, int prev) {
  const int v = a.p[c];
  if (v <= d.black) return kDark;
  if (v >= d.white || v >= prev + kWhiteJump) return kWhite;
  const int s = a.sums[c - 1] + a.sums[c] + a.sums[c + 1];
  const bool lightSide = a.up2[c] + a.dn2[c] + a.p[c - 2] + a.p[c + 2] < 4 * v;
  if (s >= d.threshold) return lightSide ? kWhite : kEdgeBlack;
  if (s >= d.threshold / 4) return lightSide ? kWeakWhite : kWeakBlack;
  return v >= prev + d.flatJump ? kFlatDark : kFlatLight;
}

// The classes of columns 2 to last of a row (ClassOf sixteen at a time).
void ClassifyRow(const Decision& d, const Around& a, int last, std::uint8_t* cls) {
  cls[kBorder] = ClassOf(d, a, kBorder, a.p[kBorder]);   // the first decided pixel is its own left neighbour
  int c = kBorder + 1;
#if defined(__SSE2__)
  auto load = [](const void* at) { return _mm_loadu_si128(static_cast<const __m128i*>(at)); };
  auto pick = [](__m128i mask, __m128i yes, __m128i no) {
    return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
  };
  auto level = [](int v) { return _mm_set1_epi8(static_cast<char>(static_cast<std::uint8_t>(std::clamp(v, 0, 255)))); };
  // s >= t as s > t - 1, with t brought into the range of the sums.
  auto sumLimit = [](int t) { return _mm_set1_epi16(static_cast<short>(std::clamp(t, 0, 9 * 255 + 1) - 1)); };
  const __m128i zero = _mm_setzero_si128();
  const __m128i black = level(d.black), white = level(d.white);
  const __m128i jump = _mm_set1_epi8(kWhiteJump - 1), flat = _mm_set1_epi8(static_cast<char>(d.flatJump - 1));
  const __m128i strongLimit = sumLimit(d.threshold), weakLimit = sumLimit(d.threshold / 4);
  const __m128i k1 = _mm_set1_epi8(kEdgeBlack), k2 = _mm_set1_epi8(kWhite), k3 = _mm_set1_epi8(kWeakBlack),
                k4 = _mm_set1_epi8(kWeakWhite), k5 = _mm_set1_epi8(kFlatDark), k6 = _mm_set1_epi8(kFlatLight);
  for (; c + 16 <= last - 1; c += 16) {
    const __m128i v = load(a.p + c);
    const __m128i rise = _mm_subs_epu8(v, load(a.p + c - 1));
    const __m128i dark = _mm_cmpeq_epi8(_mm_min_epu8(v, black), v);
    const __m128i light = _mm_or_si128(_mm_cmpeq_epi8(_mm_max_epu8(v, white), v),
                                       _mm_xor_si128(_mm_cmpeq_epi8(_mm_subs_epu8(rise, jump), zero), _mm_set1_epi8(-1)));
    const __m128i flatDark = _mm_xor_si128(_mm_cmpeq_epi8(_mm_subs_epu8(rise, flat), zero), _mm_set1_epi8(-1));
    // Sixteen-bit halves: the Laplacian's side and the gradient sums.
    __m128i side[2], strong[2], weak[2];
    const __m128i around[4] = {load(a.up2 + c), load(a.dn2 + c), load(a.p + c - 2), load(a.p + c + 2)};
    for (int h = 0; h < 2; ++h) {
      auto widen = [&](__m128i x) { return h ? _mm_unpackhi_epi8(x, zero) : _mm_unpacklo_epi8(x, zero); };
      const __m128i n = _mm_add_epi16(_mm_add_epi16(widen(around[0]), widen(around[1])),
                                      _mm_add_epi16(widen(around[2]), widen(around[3])));
      side[h] = _mm_cmpgt_epi16(_mm_slli_epi16(widen(v), 2), n);
      const std::uint16_t* sm = a.sums + c + 8 * h;
      const __m128i s = _mm_add_epi16(_mm_add_epi16(load(sm - 1), load(sm)), load(sm + 1));
      strong[h] = _mm_cmpgt_epi16(s, strongLimit);
      weak[h] = _mm_cmpgt_epi16(s, weakLimit);
    }
    const __m128i lightSide = _mm_packs_epi16(side[0], side[1]);
    __m128i k = pick(flatDark, k5, k6);
    k = pick(_mm_packs_epi16(weak[0], weak[1]), pick(lightSide, k4, k3), k);
    k = pick(_mm_packs_epi16(strong[0], strong[1]), pick(lightSide, k2, k1), k);
    k = pick(light, k2, k);
    k = pick(dark, zero, k);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(cls + c), k);
  }
#endif
  for (; c <= last; ++c) cls[c] = ClassOf(d, a, c, a.p[c - 1]);
}

// The state machine over a row's classes, writing its black runs.
void RunRow(const std::uint8_t* cls, int last, std::uint8_t* out) {
  int state = 0, start = 0;
  for (int c = kBorder;; ++c) {
    if (state == 0) {
      c = NextStart(cls, c, last);
      if (c > last) return;
      start = c;
    }
    state = kMachine.next[state][cls[c]];
    if (state == 0) FillBits(out, start + kShift, c + kShift);
    if (c == last) {
      if (state != 0) FillBits(out, start + kShift, last + 1 + kShift);
      return;
    }
  }
}

void Decide(const Decision& d, const Scratch& work) {
  const int last = d.width - 1 - kBorder;   // last decided column
  if (last < kBorder || d.height < 2 * kBorder + 1) return;
  const std::size_t cw = static_cast<std::size_t>(d.width);
  std::uint16_t* sums = work.sums;
  std::uint8_t* ring[3] = {work.bytes, work.bytes + cw, work.bytes + 2 * cw};
  std::uint8_t* cls = work.bytes + 3 * cw;
  GradientRow(d, 1, ring[1]);
  GradientRow(d, 2, ring[2]);
  for (int r = kBorder; r < d.height - kBorder; ++r) {
    GradientRow(d, r + 1, ring[(r + 1) % 3]);
    const std::uint8_t* ga = ring[(r - 1) % 3];
    const std::uint8_t* gb = ring[r % 3];
    const std::uint8_t* gc = ring[(r + 1) % 3];
    for (int c = 1; c <= last + 1; ++c) sums[c] = static_cast<std::uint16_t>(ga[c] + gb[c] + gc[c]);
    const std::uint8_t* p = d.plane + static_cast<std::size_t>(r) * d.stride;
    const Around around{p, p - 2 * d.stride, p + 2 * d.stride, sums};
    ClassifyRow(d, around, last, cls);
    RunRow(cls, last, d.out + static_cast<std::size_t>(r - kBorder) * d.outStride);
  }
}

struct Free {
  void operator()(void* p) const { std::free(p); }
};
using Block = std::unique_ptr<std::uint8_t, Free>;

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

int funcConvGrayImageEdgeDetectBW(const RawImage* image, const char* target, int threshold, int options,
                                  RawImage* result) {
  const std::size_t capacity = image && result ? funcEdgeDetectResultBytes(image->width, image->height) : 0;
  return funcConvGrayImageEdgeDetectBW(image, target, threshold, options, result, capacity);
}

int funcConvGrayImageEdgeDetectBWFile(const RawImage* image, const char* target, int threshold, int options) {
  return funcConvGrayImageEdgeDetectBW(image, target, threshold, options, nullptr, 0);
}

int funcConvGrayImageEdgeDetectBW(const RawImage* image, const char* target, int threshold, int options,
                                  RawImage* result, std::size_t resultCapacity) {
  funcTrace("funcConvGrayImageEdgeDetectBW(%s, %d, %d [%x])", target ? target : "(null)", threshold, options,
            static_cast<unsigned>(options));
  if (!image) return kStatusInvalid;
  const int bits = image->bitsPerPixel;
  if (bits != 4 && bits != 8 && bits != 24) return kStatusInvalid;
  if (!funcGrayConvertSizeAccepted(image->width, image->height)) return kStatusInvalid;
  if (!result)
    if (const int r = funcCheckGrayBWTarget(target); r != 0) return r;

  const RawImage* work = nullptr;
  RawBuffer copy;
  if (const int r = funcGrayWorkImage(image, &work, copy); r != 0) return r;
  const int w = work->width, h = work->height, dpi = work->dpi;
  const bool four = work->bitsPerPixel == 4;

  Margins m;
  if (options & kEdgeCropMargins) {
    // The search looks 100 columns in from each side; narrower images, or
    // margins that meet, leave nothing to crop to.
    if (w < kMinCropWidth) return kStatusInvalid;
    m = FindMargins(work, funcGetParam(kParamCropThreshold));
    if (w - m.left - m.right < 1) return kStatusInvalid;
  }
  const int outWidth = w - m.left - m.right;
  const int rows = h - 2 * kBorder;
  if (result && resultCapacity < ResultBytes(outWidth, rows)) return kStatusInvalid;

  const std::size_t wb = RawRowBytes(w, 1);
  const int cw = w - m.left;
  Block bitsBlock, workBlock, planeBlock;
  std::uint8_t* bitsRows = Alloc(bitsBlock, wb * static_cast<std::size_t>(rows), true);
  const std::size_t sumBytes = sizeof(std::uint16_t) * static_cast<std::size_t>(cw);
  std::uint8_t* scratchBytes = Alloc(workBlock, sumBytes + 4 * static_cast<std::size_t>(cw), false);
  const Scratch scratch{reinterpret_cast<std::uint16_t*>(scratchBytes), scratchBytes + sumBytes};
  const std::uint8_t* plane = RawRows(work);
  if (four) {
    std::uint8_t* p = Alloc(planeBlock, static_cast<std::size_t>(w) * static_cast<std::size_t>(h), false);
    if (p) {
      const std::size_t rb = RawRowBytes(w, 4);
      for (int y = 0; y < h; ++y) {
        const std::uint8_t* src = RawRows(work) + static_cast<std::size_t>(y) * rb;
        std::uint8_t* dst = p + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
        for (int x = 0; x < w; ++x) dst[x] = static_cast<std::uint8_t>((x & 1 ? src[x / 2] << 4 : src[x / 2]) & 0xF0);
      }
    }
    plane = p;
  }
  if (!bitsRows || !scratchBytes || !plane) return kStatusNoMemory;

  const Levels levels = SelectLevels(work, options);
  funcTrace("iAutoThreshold => %d, iWhiteThreshold %d", levels.black, levels.white);
  const int scale = four ? 16 : 1;
  const Decision d{plane + m.left,       static_cast<std::size_t>(w), cw, h,
                   levels.black * scale, levels.white * scale,      four ? kFlatJump4 : kFlatJump8,
                   threshold,            bitsRows,                  wb};
  Decide(d, scratch);

  const BWResultRows resultRows{bitsRows, rows, static_cast<int>(wb), cw};
  if (options & kEdgeDespeckle) funcDespeckleBW(resultRows);
  if ((options & kEdgeRaiseBlack) && work->bitsPerPixel == 8)
    funcRaiseBlackLevelBW(resultRows, RawRows(work) + m.left, static_cast<std::size_t>(w), levels.black);
  if (options & kEdgeSmooth) funcSmoothBW(resultRows);

  // Cropped rows are repacked to the cropped width, into the raw image or
  // for the encoder.
  const std::size_t ob = RawRowBytes(outWidth, 1);
  Block packedBlock;
  std::uint8_t* packed = result ? RawRows(result) : ob == wb ? bitsRows : Alloc(packedBlock, ob * static_cast<std::size_t>(rows), false);
  if (!packed) return kStatusNoMemory;
  if (packed != bitsRows)
    for (int i = 0; i < rows; ++i) {
      std::uint8_t* dst = packed + static_cast<std::size_t>(i) * ob;
      std::memcpy(dst, bitsRows + static_cast<std::size_t>(i) * wb, ob);
      if (outWidth & 7) dst[ob - 1] &= static_cast<std::uint8_t>(0xFF << (8 - (outWidth & 7)));
    }
  int status = 0;
  if (result) {
    *result = RawImage{static_cast<std::int16_t>(outWidth), static_cast<std::int16_t>(rows), 1,
                       static_cast<std::int16_t>(dpi)};
  } else {
    const int crc = funcCRC16(bitsRows, static_cast<int>(wb * static_cast<std::size_t>(rows)), 0);
    status = funcWriteGrayBWTarget(target, G4Rows{packed, outWidth, rows, dpi}, crc);
  }
  if (options & kEdgeDensity) funcCountDensityBW(resultRows);
  return status;
}
