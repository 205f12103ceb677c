// The red-ink filter.
//
// A mark is followed down the rows from a medium-gray pixel: each row's
// run of medium gray is looked for next to the run above (one column wider
// on each side) and taken whole. A mark is measured first and painted only
// when it qualifies. Measuring changes nothing, and every pixel of a row's
// run yields the same first run and so the same mark: once a run has been
// measured from its first pixel and left alone, the scan goes on behind it.
#include "imaging/red_filter.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "api/apilog.h"
#include "api/params.h"

namespace {

constexpr int kParamThresholdRedFilter = 171;
constexpr int kFilterLowerRight = 0x1;
constexpr int kFilterWhole = 0x2;
constexpr int kStatusNoMemory = -106;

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

class Marks {
 public:
  Marks(std::uint8_t* pixels, int width, int height, const Area& area)
      : px_(pixels), w_(width), h_(height), a_(area) {}

  // One row of a mark: widens the previous row's run by a column on each
  // side (the right end within the area), finds the run of row m there and
  // takes it whole (rightwards within the area). Answers the run's length,
  // or -1 when the row holds none (the mark ends). left and right become
  // the run's first and last column.
  int Step(int m, int& left, int& right) const {
    const std::uint8_t* row = px_ + static_cast<std::size_t>(m) * static_cast<std::size_t>(w_);
    right = std::min(right + 1, a_.x1 - 1);
    if (left > 0) --left;
    if (Medium(row[left])) {
      // Leftwards to the run's start, never counting column 0.
      if (left == 0) return -1;
      while (left > 1 && Medium(row[left - 1])) --left;
    } else {
      const int end = std::min(right + 1, w_ - 1);
      int c = left;
      while (c <= end && !Medium(row[c])) ++c;
      if (c > end) return -1;
      left = c;
    }
    int c = left;
    while (c < a_.x1 && Medium(row[c])) ++c;
    right = c - 1;
    return c - left;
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
  long Paint(int x, int y) {
    int left = x, right = x;
    long painted = 0;
    for (int m = y; m < a_.y1; ++m) {
      const int n = Step(m, left, right);
      if (n <= 0) break;
      std::memset(px_ + static_cast<std::size_t>(m) * static_cast<std::size_t>(w_) + left, 0,
                  static_cast<std::size_t>(n));
      painted += n;
    }
    return painted;
  }

 private:
  std::uint8_t* px_;
  int w_, h_;
  Area a_;
};

}  // namespace

int funcThresholdRedFilter(RawImage* image) {
  const int setting = funcGetParam(kParamThresholdRedFilter);
  if (!(setting & (kFilterLowerRight | kFilterWhole))) return 0;
  if (!image || image->bitsPerPixel != 8) return 0;
  const int w = image->width, h = image->height;
  if (w < kMinSize && h > kMinSize) return 0;
  if (w <= 0 || h <= 0) return 0;
  const std::size_t bytes = kRawImageHeader + static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
  std::unique_ptr<std::uint8_t, decltype(&std::free)> copy(static_cast<std::uint8_t*>(std::malloc(bytes)), &std::free);
  if (!copy) return kStatusNoMemory;
  std::memcpy(copy.get(), image, bytes);

  Area a = (setting & kFilterLowerRight) ? Area{w / 2, w - kLowerRightRight, h / 2, h - kLowerRightBottom}
                                         : Area{0, w, 0, h};
  a.x1 = std::max(a.x1, a.x0);
  a.y1 = std::max(a.y1, a.y0);
  std::uint8_t* px = copy.get() + kRawImageHeader;
  Marks marks(px, w, h, a);
  long painted = 0;
  for (int y = a.y0; y < a.y1; ++y) {
    const std::uint8_t* row = px + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
    for (int x = a.x0; x < a.x1; ++x) {
      if (!Medium(row[x])) continue;
      int firstRight;
      if (marks.Qualifies(x, y, firstRight)) painted += marks.Paint(x, y);
      // The rest of the first run either was just painted, or measures as
      // this pixel did.
      x = std::max(x, firstRight);
    }
  }
  const long eighth = static_cast<long>(a.x1 - a.x0) * (a.y1 - a.y0) / 8;
  if (funcLogLevel() != 0)
    funcApiLogf("iSetCountTotal = %ld, 12%% Dark => %ld", painted, eighth);
  if (eighth >= painted) std::memcpy(image, copy.get(), bytes);
  return 0;
}
