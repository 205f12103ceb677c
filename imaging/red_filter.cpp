// The red-ink filter.
//
// A mark is followed down the rows from a medium-gray pixel: each row's
// run of medium gray is looked for next to the run above (one column wider
// on each side) and taken whole. A mark is measured first and painted only
// when it qualifies. Measuring changes nothing, and every pixel of a row's
// run yields the same first run and so the same mark: once a run has been
// measured from its first pixel and left alone, the scan goes on behind it.
// Which pixels are medium gray is kept as one bit a pixel, so that runs
// are found and taken 64 pixels a step however wide the gray areas are.
#include "imaging/red_filter.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/apilog.h"
#include "core/status_codes.h"
#include "imaging/malloc_block.h"

namespace {

constexpr int kFilterLowerRight = 0x1;
constexpr int kFilterWhole = 0x2;

constexpr int kMediumLow = 64, kMediumHigh = 128;
constexpr int kLowerRightRight = 40;    // columns left out at the right of the lower right part
constexpr int kLowerRightBottom = 32;   // rows left out below it
constexpr int kMinSize = 100;
// A mark's measure stops at this width, or beyond this area.
constexpr int kMaxWidth = 300;
constexpr int kMaxArea = 512;
constexpr int kMinArea = 32;
constexpr int kSolidSide = 20;          // solid marks this wide and high are areas, not strokes
constexpr int kBottomBand = 75;         // solid marks reaching this near the bottom...
constexpr int kBottomBandWidth = 8;     // ...and wider than this are left alone

inline bool Medium(std::uint8_t v) { return static_cast<unsigned>(v - kMediumLow) <= kMediumHigh - kMediumLow; }

struct Area {
  int x0, x1, y0, y1;   // first and one-past-last column and row
};

// The medium-gray pixels of the working copy: bit c % 64 of word c / 64 of
// a row for column c; bits beyond the width are 0.
class MediumBits {
 public:
  bool Build(const std::uint8_t* px, int w, int h) {
    words_ = (static_cast<std::size_t>(w) + 63) / 64;
    bits_.reset(static_cast<std::uint64_t*>(std::calloc(words_ * static_cast<std::size_t>(h), sizeof(std::uint64_t))));
    if (!bits_) return false;
    for (int y = 0; y < h; ++y) {
      const std::uint8_t* p = px + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
      std::uint64_t* row = Row(y);
      int x = 0;
#if defined(__SSE2__)
      const __m128i low = _mm_set1_epi8(static_cast<char>(kMediumLow)), high = _mm_set1_epi8(static_cast<char>(kMediumHigh));
      for (; x + 16 <= w; x += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + x));
        const __m128i in = _mm_and_si128(_mm_cmpeq_epi8(_mm_max_epu8(v, low), v), _mm_cmpeq_epi8(_mm_min_epu8(v, high), v));
        row[x >> 6] |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(in))) << (x & 63);
      }
#endif
      for (; x < w; ++x) row[x >> 6] |= static_cast<std::uint64_t>(Medium(p[x])) << (x & 63);
    }
    return true;
  }
  bool Test(int m, int c) const { return (Row(m)[c >> 6] >> (c & 63)) & 1; }
  void Clear(int m, int from, int to) {   // columns from to to - 1
    std::uint64_t* row = Row(m);
    for (int c = from; c < to;) {
      const int k = c >> 6, lo = c & 63, n = std::min(64 - lo, to - c);
      row[k] &= ~((n == 64 ? ~0ULL : ((1ULL << n) - 1)) << lo);
      c += n;
    }
  }
  // The first medium column from `from` to `to` (inclusive), or -1.
  int FirstSet(int m, int from, int to) const {
    if (from > to) return -1;
    const std::uint64_t* row = Row(m);
    std::size_t k = static_cast<std::size_t>(from) >> 6;
    std::uint64_t v = row[k] & (~0ULL << (from & 63));
    for (;;) {
      if (v) {
        const int c = static_cast<int>(k * 64) + std::countr_zero(v);
        return c <= to ? c : -1;
      }
      if (++k * 64 > static_cast<std::size_t>(to)) return -1;
      v = row[k];
    }
  }
  // The first column from `from` on that is not medium, or `to` when all
  // up to to - 1 are.
  int FirstClear(int m, int from, int to) const {
    if (from >= to) return to;
    const std::uint64_t* row = Row(m);
    std::size_t k = static_cast<std::size_t>(from) >> 6;
    std::uint64_t v = ~row[k] & (~0ULL << (from & 63));
    for (;;) {
      if (v) return std::min(static_cast<int>(k * 64) + std::countr_zero(v), to);
      if (++k * 64 >= static_cast<std::size_t>(to) || k >= words_) return to;
      v = ~row[k];
    }
  }
  // The first column of the medium run that ends at `from` (medium),
  // counting no further left than `lowest`.
  int RunStart(int m, int from, int lowest) const {
    const std::uint64_t* row = Row(m);
    std::size_t k = static_cast<std::size_t>(from) >> 6;
    const int below = from & 63;
    std::uint64_t v = below ? ~row[k] & (~0ULL >> (64 - below)) : 0;
    for (;;) {
      if (v) return std::max(static_cast<int>(k * 64) + 63 - std::countl_zero(v) + 1, lowest);
      if (k == 0 || static_cast<int>(k * 64) <= lowest) return lowest;
      v = ~row[--k];
    }
  }

 private:
  std::uint64_t* Row(int m) const { return bits_.get() + static_cast<std::size_t>(m) * words_; }
  MallocBlock<std::uint64_t> bits_;
  std::size_t words_ = 0;
};

class Marks {
 public:
  Marks(std::uint8_t* pixels, const MediumBits& medium, int width, int height, const Area& area)
      : px_(pixels), medium_(medium), w_(width), h_(height), a_(area) {}

  // One row of a mark: widens the previous row's run by a column on each
  // side (the right end within the area), finds the run of row m there and
  // takes it whole (rightwards within the area). Answers the run's length,
  // or -1 when the row holds none (the mark ends). left and right become
  // the run's first and last column.
  int Step(int m, int& left, int& right) const {
    right = std::min(right + 1, a_.x1 - 1);
    if (left > 0) --left;
    if (medium_.Test(m, left)) {
      // Leftwards to the run's start, never counting column 0.
      if (left == 0) return -1;
      left = medium_.RunStart(m, left, 1);
    } else {
      // The search reaches one column past the run above, within the row.
      const int c = medium_.FirstSet(m, left, std::min(right + 1, w_ - 1));
      if (c < 0) return -1;
      left = c;
    }
    const int end = medium_.FirstClear(m, left, std::max(left, a_.x1));
    right = end - 1;
    return end - left;
  }

  // Whether the mark that starts at (x, y) is painted. firstRight gets
  // the last column of its first row's run, or x - 1 when that row holds
  // none.
  bool Qualifies(int x, int y, int& firstRight) const {
    int left = x, right = x, area = 0, width = 0, rows = 0, n = 1;
    firstRight = x - 1;
    for (int m = y; m < a_.y1 && n > 0 && width < kMaxWidth && area <= kMaxArea &&
                    (width < kSolidSide || rows < kSolidSide || 3 * area < width * rows);
         ++m) {
      n = Step(m, left, right);
      if (n < 0) break;
      if (m == y && n > 0) firstRight = right;
      rows = m - y + 1;
      area += n;
      if (n > 0) width = std::max(width, right - left + 1);
    }
    if (area < kMinArea || area >= kMaxArea || width >= kMaxWidth) return false;
    const bool solid = 3 * area >= width * rows;
    const bool bottom = y + rows >= h_ - kBottomBand && width > kBottomBandWidth;
    const bool block = width >= kSolidSide && rows >= kSolidSide;
    return !(solid && (bottom || block));
  }

  // Paints the mark that starts at (x, y) black; answers the pixels painted.
  long Paint(int x, int y, MediumBits& medium) {
    int left = x, right = x;
    long painted = 0;
    for (int m = y; m < a_.y1; ++m) {
      const int n = Step(m, left, right);
      if (n <= 0) break;
      std::memset(px_ + static_cast<std::size_t>(m) * static_cast<std::size_t>(w_) + left, 0,
                  static_cast<std::size_t>(n));
      medium.Clear(m, left, left + n);
      painted += n;
    }
    return painted;
  }

 private:
  std::uint8_t* px_;
  const MediumBits& medium_;
  int w_, h_;
  Area a_;
};

}  // namespace

int funcThresholdRedFilter(RawImage* image, int setting) {
  if (!(setting & (kFilterLowerRight | kFilterWhole))) return 0;
  if (!image || image->bitsPerPixel != 8) return 0;
  const int w = image->width, h = image->height;
  if (w < kMinSize && h > kMinSize) return 0;
  if (w <= 0 || h <= 0) return 0;
  const std::size_t bytes = kRawImageHeader + static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
  MallocBlock<std::uint8_t> copy(static_cast<std::uint8_t*>(std::malloc(bytes)));
  if (!copy) return kStatusNoMemory;
  std::memcpy(copy.get(), image, bytes);

  Area a = (setting & kFilterLowerRight) ? Area{w / 2, w - kLowerRightRight, h / 2, h - kLowerRightBottom}
                                         : Area{0, w, 0, h};
  a.x1 = std::max(a.x1, a.x0);
  a.y1 = std::max(a.y1, a.y0);
  std::uint8_t* px = copy.get() + kRawImageHeader;
  MediumBits medium;
  if (!medium.Build(px, w, h)) return kStatusNoMemory;
  Marks marks(px, medium, w, h, a);
  long painted = 0;
  for (int y = a.y0; y < a.y1; ++y) {
    for (int x = medium.FirstSet(y, a.x0, a.x1 - 1); x >= 0; x = medium.FirstSet(y, x + 1, a.x1 - 1)) {
      int firstRight;
      if (marks.Qualifies(x, y, firstRight)) painted += marks.Paint(x, y, medium);
      // The rest of the first run either was just painted, or measures as
      // this pixel did.
      x = std::max(x, firstRight);
    }
  }
  const long eighth = static_cast<long>(a.x1 - a.x0) * (a.y1 - a.y0) / 8;
  funcTrace("iSetCountTotal = %ld, 12%% Dark => %ld", painted, eighth);
  if (eighth >= painted) std::memcpy(image, copy.get(), bytes);
  return 0;
}
