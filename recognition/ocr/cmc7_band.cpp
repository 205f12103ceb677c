// Dark-pixel profiles of the gray image, and the code-line band among its
// bottom rows.
#include "recognition/ocr/cmc7_band.h"

#include <cstddef>

namespace {

bool RangeOk(int width, int height, int top, int first, int bottom, int last, int threshold) {
  return first >= 0 && first < last && last <= width && top >= 0 && top <= bottom && bottom < height &&
         threshold >= 0 && threshold <= 255;
}

const std::uint8_t* Row(const std::uint8_t* pixels, int width, int row) {
  return pixels + static_cast<std::size_t>(row) * static_cast<std::size_t>(width);
}

int DarkIn(const std::uint8_t* row, int first, int last, int threshold) {
  int n = 0;
  for (int c = first; c < last; ++c) n += row[c] < threshold;
  return n;
}

}  // namespace

long funcCMC7ColumnProfile(const std::uint8_t* pixels, int width, int height, int top, int first, int bottom,
                           int last, int threshold, int* profile) {
  if (!pixels || !profile || !RangeOk(width, height, top, first, bottom, last, threshold)) return 0;
  for (int c = first; c < last; ++c) profile[c - first] = 0;
  for (int r = top; r <= bottom; ++r) {
    const std::uint8_t* row = Row(pixels, width, r);
    for (int c = first; c < last; ++c) profile[c - first] += row[c] < threshold;
  }
  long sum = 0;
  for (int c = first; c < last; ++c) sum += profile[c - first];
  return sum;
}

long funcCMC7RowProfile(const std::uint8_t* pixels, int width, int height, int top, int first, int bottom,
                        int last, int threshold, int* profile) {
  if (!pixels || !profile || !RangeOk(width, height, top, first, bottom, last, threshold)) return 0;
  long sum = 0;
  for (int r = top; r <= bottom; ++r) {
    profile[r - top] = DarkIn(Row(pixels, width, r), first, last, threshold);
    sum += profile[r - top];
  }
  return sum;
}

namespace {

constexpr int kBandRows = kCMC7MinSide;  // rows looked at, numbered from the bottom
constexpr int kMeanRows = 225;           // rows whose counts give the mean R
constexpr int kWindow = 45;
constexpr int kLastWindow = 179;         // windows start at rows 0 to 179
constexpr int kWindowRows = 24;          // a window needs more rows than this reaching R
constexpr int kEndReach = 38;
constexpr int kMinBand = 30;
constexpr int kSparseRun = 10;

struct Rows {
  int count[kBandRows];
  long sum;  // of rows 0..kMeanRows-1: R = sum / kMeanRows, compared exactly
  bool Reaches(int r) const { return static_cast<long>(count[r]) * kMeanRows >= sum; }
  // The pair of rows r and r + 1 together at most 2R.
  bool SparsePair(int r) const { return static_cast<long>(count[r] + count[r + 1]) * kMeanRows <= 2 * sum; }
};

// The first and last window of first..last with a weight: start, and end
// := the last + 38.
bool Span(const long* weight, int first, int last, int* start, int* end) {
  int a = -1, b = -1;
  for (int s = first; s <= last; ++s)
    if (weight[s] > 0) {
      if (a < 0) a = s;
      b = s;
    }
  if (a < 0) return false;
  *start = a;
  *end = b + kEndReach;
  return true;
}

}  // namespace

bool funcCMC7FindBand(const std::uint8_t* pixels, int width, int height, int* top, int* bottom) {
  if (!pixels || !top || !bottom || width < 1 || height < kBandRows) return false;
  const int threshold = funcCMC7Threshold();
  Rows rows{};
  for (int r = 0; r < kBandRows; ++r) rows.count[r] = DarkIn(Row(pixels, width, height - 1 - r), 0, width, threshold);
  for (int r = 0; r < kMeanRows; ++r) rows.sum += rows.count[r];

  // Each 45-row window with more than 24 rows reaching R weighs what those
  // rows hold.
  long weight[kLastWindow + 1];
  for (int s = 0; s <= kLastWindow; ++s) {
    int reaching = 0;
    long held = 0;
    for (int r = s; r < s + kWindow; ++r)
      if (rows.Reaches(r)) ++reaching, held += rows.count[r];
    weight[s] = reaching > kWindowRows ? held : 0;
  }
  int start = 0, end = 0;
  bool found = Span(weight, 45, 109, &start, &end);
  if (!found || end - start < kMinBand) found = Span(weight, 18, kLastWindow, &start, &end);
  if (!found) return false;

  // The start moves up to the first dense pair of rows, within the band.
  while (start < end && rows.SparsePair(start)) ++start;
  // The end: where a run of 10 sparse pairs begins, or the last pair counted.
  const int lastPair = kBandRows - 2;
  end = start;
  while (end < lastPair) {
    int run = 0;
    while (run < kSparseRun && end + run <= lastPair && rows.SparsePair(end + run)) ++run;
    if (run == kSparseRun) break;
    ++end;
  }
  while (end > start && rows.SparsePair(end)) --end;

  *top = height - 1 - end;
  *bottom = height - 1 - start;
  return *top != 0 && *bottom != 0 && end - start >= kMinBand;
}
