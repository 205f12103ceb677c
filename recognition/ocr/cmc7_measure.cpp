// Bars, distances, white runs, margins and heights of CMC7 characters.
#include "recognition/ocr/cmc7_measure.h"

#include <algorithm>

namespace cmc7 {

int FindBars(const Profile& p, int from, int to, int average, Peak rule, int* bars, int* magnitudes) {
  int n = 0;
  for (int c = from; c < to && n < kCMC7MaxBars; ++c) {
    const int before = p.At(c - 1), at = p.At(c), after = p.At(c + 1);
    // Strict on one side and loose on the other, so a flat top gives one bar: for 2, 5, 5, 1
    // kLeftTie takes the second 5 and kRightTie the first.
    const bool peak = rule == Peak::kLeftTie ? at >= before && at > after : at > before && at >= after;
    if (!peak || at < average) continue;
    bars[n] = c;
    magnitudes[n] = before + at + after;
    ++n;
  }
  return n;
}

void BarDistances(int* measure, int count) {
  // Going upward lets distances overwrite positions: slot d is replaced only after slot d - 1 has
  // used it. With count 3, positions 10, 18, 24 become 8, 6, 0.
  for (int d = 0; d < kCMC7MaxBars; ++d)
    measure[d] = d + 1 < count && measure[d] < measure[d + 1] ? measure[d + 1] - measure[d] : 0;
}

void WhiteRuns(const Profile& p, const int* bars, int count, int average, int* runs) {
  // Fills count - 1 slots; the rest of runs keeps what it held.
  for (int d = 0; d + 1 < count; ++d) {
    int light = 0;
    for (int c = bars[d] + 1; c < bars[d + 1]; ++c) light += p.At(c) < average;
    runs[d] = light;
  }
}

namespace {

constexpr int kMarginColumns = 9;
constexpr int kClearRun = 8;

bool ClearRun(const Profile& p, int from, int to, int average) {
  int run = 0;
  for (int c = from; c < to; ++c) {
    run = p.At(c) < average ? run + 1 : 0;
    if (run >= kClearRun) return true;
  }
  return false;
}

}  // namespace

int MarginBits(const Profile& p, int start, int end, int width, int average) {
  int bits = 0;
  if (ClearRun(p, std::max(0, start - kMarginColumns), start, average)) bits |= kCMC7LeftMargin;
  // Near the right edge the window slides back and can take in columns of the character itself:
  // width 100 and end 95 give columns 91 to 99.
  const int after = std::max(0, std::min(end + 1, width - kMarginColumns));
  if (ClearRun(p, after, after + kMarginColumns, average)) bits |= kCMC7RightMargin;
  return bits;
}

int HeightBit(char character, int h) {
  static constexpr char kShort[] = "<;:=71";
  const bool isShort = character != 0 && std::find(kShort, kShort + 6, character) != kShort + 6;
  return h >= (isShort ? 28 : 30) && h <= 45 ? kCMC7Height : 0;
}

bool RowExtent(const int* rows, int n, int minimum, int* first, int* last) {
  int a = -1, b = -1;
  for (int r = 0; r < n; ++r)
    if (rows[r] >= minimum) {
      if (a < 0) a = r;
      b = r;
    }
  // With no row found, first and last keep their old values.
  if (a < 0) return false;
  *first = a;
  *last = b;
  return true;
}

}  // namespace cmc7
