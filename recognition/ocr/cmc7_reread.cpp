// Re-reading one CMC7 character at a given column, and the repair that
// places weak characters at the pitch of their good neighbours.
#include "recognition/ocr/cmc7_reread.h"

#include <algorithm>

#include "micr/cmc7_codes.h"
#include "recognition/ocr/cmc7_band.h"
#include "recognition/ocr/cmc7_classify.h"
#include "recognition/ocr/cmc7_measure.h"

namespace {

constexpr int kReadColumns = 38;   // a re-read needs this many columns from x
constexpr int kBarColumns = kCMC7Span;   // bars are searched among the first of them
constexpr int kStartReach = 32;
constexpr int kRowInk = 4;         // more than 3 dark pixels make a row of the character
constexpr int kMinWidth = 31, kMaxWidth = 45;
// The fresh profile covers what a re-read looks at: from the margin before
// x to the margin after the end of a character whose first bar lies at the
// far end of the bar columns.
constexpr int kWindowBefore = 10;
constexpr int kWindowAfter = 2 * kBarColumns + 12;

constexpr int kPitchMin = 31, kPitchMax = 45;   // neighbours this far apart give the pitch
constexpr int kNeighbour = 50;                  // a neighbour closer than this places a character
constexpr int kLeadIn = 4;                      // a re-read starts this far before the placed start
constexpr int kRowSlack = 3;

}  // namespace

int funcCMC7ReadAt(const CMC7Page& page, CMC7CharRecord* record, int x, int top, int bottom) {
  const int W = page.width, A = page.average;
  if (!record || !page.pixels || x < 1 || x + kReadColumns > W) return 0;
  top = std::max(top, 0);
  bottom = std::min(bottom, page.height - 1);
  if (top > bottom) return 0;

  const int threshold = funcCMC7Threshold();
  int window[kWindowBefore + kWindowAfter];
  const int from = std::max(0, x - kWindowBefore), to = std::min(W, x + kWindowAfter);
  funcCMC7ColumnProfile(page.pixels, W, page.height, top, from, bottom, to, threshold, window);
  const cmc7::Profile p{window, from, to};

  int bars[kCMC7MaxBars], magnitudes[kCMC7MaxBars];
  if (cmc7::FindBars(p, x, x + kBarColumns, A, cmc7::Peak::kLeftTie, bars, magnitudes) != 7) return 0;
  x = bars[0];
  for (int k = 0; k < kCMC7MaxBars; ++k) {
    record->barMeasure[k] = k < 7 ? bars[k] : 0;
    record->barMagnitudes[k] = k < 7 ? magnitudes[k] : 0;
  }
  cmc7::BarDistances(record->barMeasure, 7);
  if (!cmc7::Settle(record)) {
    record->quality = 0;
    return 0;
  }

  record->quality = kCMC7SevenBars;
  int start = x;
  for (int c = x; c <= x + kStartReach && p.At(c) + p.At(c - 1) < 2 * A; ++c) start = c;
  int end = x + kBarColumns;
  for (int c = x + kBarColumns - 1; c >= x + 1 && p.At(c) + p.At(c + 1) < 2 * A; --c) end = c;
  record->startColumn = start;
  record->endColumn = end;
  if (end - start >= kMinWidth && end - start <= kMaxWidth) record->quality |= kCMC7Width;
  record->quality |= cmc7::MarginBits(p, start, end, W, A);

  int rows[kCMC7MinSide];
  int first = 0, last = bottom - top;
  const int n = std::min(bottom - top + 1, kCMC7MinSide);
  funcCMC7RowProfile(page.pixels, W, page.height, top, start, top + n - 1, end + 1, threshold, rows);
  cmc7::RowExtent(rows, n, kRowInk, &first, &last);
  record->topRow = top + first;
  record->bottomRow = top + last;
  record->quality |= cmc7::HeightBit(record->character, record->bottomRow - record->topRow);
  return record->quality;
}

void funcCMC7RepairByPitch(const CMC7Page& page, CMC7CharRecord* records, int count) {
  if (!records || count <= 0) return;
  long pitchSum = 0, topSum = 0, bottomSum = 0;
  int pairs = 0;
  for (int i = 0; i < count; ++i) {
    topSum += records[i].topRow;
    bottomSum += records[i].bottomRow;
    if (i == 0) continue;
    const int d = records[i].startColumn - records[i - 1].startColumn;
    if (d >= kPitchMin && d <= kPitchMax) pitchSum += d, ++pairs;
  }
  // Without two neighbours at a character's pitch there is nothing to
  // place characters by.
  if (pairs == 0) return;
  const int P = static_cast<int>(pitchSum / pairs);
  const int T = static_cast<int>(topSum / count) - kRowSlack, B = static_cast<int>(bottomSum / count) + kRowSlack;

  // The record after the last counts as an empty one.
  CMC7CharRecord empty;
  funcCMC7ClearRecord(&empty);
  const auto right = [&](int i) -> const CMC7CharRecord& { return i + 1 < count ? records[i + 1] : empty; };
  const auto close = [](int d) { return d < kNeighbour && d != 0; };

  // The walk visits the records left to right. A weak record whose good
  // right neighbour placed it steps back to the record before it, so that
  // a run of weak records is placed right to left; resume keeps the record
  // where such a step back began (0: none), and the walk goes on after it
  // once the run is done. The walk ends: it goes on stepping back only
  // while the record it re-read came out good, a good record is never read
  // again, and every return lands past the record the step back began at.
  int resume = 0;
  for (int i = 0; i < count;) {
    CMC7CharRecord& r = records[i];
    const bool weak = funcCMC7Weak(r);
    int next = i + 1;
    if (weak && i >= 1 && !funcCMC7Weak(records[i - 1]) && close(r.startColumn - records[i - 1].startColumn)) {
      funcCMC7ReadAt(page, &r, records[i - 1].startColumn + P - kLeadIn, T, B);
      if (resume > 0) next = resume + 1, resume = 0;
    } else if (weak && close(right(i).startColumn - r.startColumn)) {
      if (!funcCMC7Weak(right(i))) {
        funcCMC7ReadAt(page, &r, right(i).startColumn - P - kLeadIn, T, B);
        if (i >= 1) {
          if (resume == 0) resume = i;
          next = i - 1;
        }
      } else if (resume > 0) {
        next = resume + 1;
      }
    } else if (resume > 0) {
      next = resume + 1, resume = 0;
    }
    i = next;
  }
}
