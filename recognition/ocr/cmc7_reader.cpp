// The optical CMC7 read: the band's column profile is cut into character
// records, and the weak ones are re-read from their neighbours' pitch and
// from the columns around the gaps they leave.
#include "recognition/ocr/cmc7_reader.h"

#include <algorithm>
#include <memory>
#include <new>

#include "micr/cmc7_codes.h"
#include "recognition/ocr/cmc7_measure.h"

namespace {

constexpr int kReaderDpi = 300;
constexpr int kSpan = kCMC7Span;     // columns a character is looked for in
constexpr int kMinDensePairs = 6;    // dense column pairs a candidate needs among them
constexpr int kRowInk = 3;           // dark pixels that make a row of the character
constexpr int kMinInkedRows = 7;
constexpr int kMinWidth = 25, kMaxWidth = 34;   // end - start of a whole character
constexpr int kAcceptWidth = 12, kAcceptHeight = 15;
constexpr int kRunBreak = 42;        // start columns further apart leave a gap behind a run
constexpr int kLastGap = 100;        // the gap after the last record
constexpr int kRightReach = 8;       // the first repair looks this far right of a run
constexpr int kSecondReach = 5;      // the second repair looks this far around a run
constexpr int kRereadStep = 2;       // a repair goes on this far beyond a record it read
constexpr int kMinAverage = 3;        // A is never taken below this

cmc7::Profile ViewOf(const CMC7Band& band) { return {band.profile, 0, band.page.width}; }
int BandRows(const CMC7Band& band) { return band.bottom - band.top + 1; }

// The first pass over the band. Answers the number of accepted records;
// imperfect is set when a candidate fell short of quality 31.
int FirstPass(CMC7Band& rd, int* rows, bool* imperfect) {
  const int W = rd.page.width, A = rd.page.average;
  const cmc7::Profile p = ViewOf(rd);
  const auto dense = [&](int c) { return p.At(c) + p.At(c + 1) >= 2 * A; };
  int n = 0;
  for (int t = 0; t < W - kSpan && n < kCMC7MaxRecords;) {
    if (!dense(t)) {
      ++t;
      continue;
    }
    int pairs = 0;
    for (int c = t; c < t + kSpan; ++c) pairs += dense(c);
    int inked = 0;
    if (pairs >= kMinDensePairs) {
      funcCMC7RowProfile(rd.page.pixels, W, rd.page.height, rd.top, t, rd.bottom, t + kSpan, funcCMC7Threshold(), rows);
      for (int r = 0; r < BandRows(rd); ++r) inked += rows[r] >= kRowInk;
    }
    if (inked < kMinInkedRows) {
      ++t;
      continue;
    }

    CMC7CharRecord& rec = funcCMC7CharTable()[n];
    funcCMC7ClearRecord(&rec);
    int start = -1, end = -1;
    for (int c = t; c < t + kSpan; ++c)
      if (p.At(c) >= A) {
        if (start < 0) start = c;
        end = c;
      }
    rec.startColumn = start;
    rec.endColumn = end;

    int bars[kCMC7MaxBars];
    const int nb = cmc7::FindBars(p, t, t + kSpan, A, cmc7::Peak::kLeftTie, bars, rec.barMagnitudes);
    for (int k = 0; k < nb; ++k) rec.barMeasure[k] = bars[k] - start;
    if (end - start >= kMinWidth && end - start <= kMaxWidth) rec.quality |= kCMC7Width;
    rec.quality |= cmc7::MarginBits(p, start, end, W, A);
    if (nb == 7) rec.quality |= kCMC7SevenBars;
    cmc7::WhiteRuns(p, bars, nb, A, rec.whiteRuns);
    cmc7::BarDistances(rec.barMeasure, nb);

    int first = 0, last = 0;
    cmc7::RowExtent(rows, BandRows(rd), kRowInk, &first, &last);
    rec.topRow = rd.top + first;
    rec.bottomRow = rd.top + last;

    cmc7::Settle(&rec);
    if (rec.character == kCMC7Unread) {
      // The other tie rule, from one column before the start.
      const int again = cmc7::FindBars(p, start - 1, end + 1, A, cmc7::Peak::kRightTie, bars, rec.barMagnitudes);
      for (int k = 0; k < kCMC7MaxBars; ++k) rec.barMeasure[k] = k < again ? bars[k] - start : 0;
      cmc7::BarDistances(rec.barMeasure, again);
      cmc7::Settle(&rec);
    }
    rec.quality |= cmc7::HeightBit(rec.character, rec.bottomRow - rec.topRow);
    if (rec.quality != kCMC7Perfect) *imperfect = true;

    if (end - start > kAcceptWidth && rec.bottomRow - rec.topRow > kAcceptHeight) {
      ++n;
      t = end + 2;
    } else {
      ++t;
    }
  }
  return n;
}

// The column at or left of x, but right of stop, whose profile is above
// A; stop when there is none.
int InkLeftwards(const cmc7::Profile& p, int x, int stop, int average) {
  while (x > stop && p.At(x) <= average) --x;
  return x;
}
// The column at or right of x, but not beyond stop, whose profile is above
// A; stop + 1 when there is none.
int InkRightwards(const cmc7::Profile& p, int x, int stop, int average) {
  while (x <= stop && p.At(x) <= average) ++x;
  return x;
}

// The first repair's walk over the run first..last, right to left: from
// the run's end + 8, the next inked column x re-reads the run's last
// record not yet read again at x - 34; the walk goes on at that record's
// start - 2, and ends at an unread record or at the run's start.
void RereadFromRight(const CMC7Band& rd, CMC7CharRecord* records, int first, int last) {
  const cmc7::Profile p = ViewOf(rd);
  const int runStart = records[first].startColumn;
  int x = records[last].endColumn + kRightReach;
  for (int k = last; k >= first; --k) {
    x = InkLeftwards(p, x, runStart, rd.page.average);
    if (x <= runStart) return;
    funcCMC7ReadAt(rd.page, &records[k], x - kSpan, rd.top, rd.bottom);
    if (records[k].character == kCMC7Unread) return;
    x = records[k].startColumn - kRereadStep;
  }
}

// The second repair's walk over the run first..last, left to right: from
// the run's start - 5, the next inked column x re-reads the run's next
// record at x; the walk goes on at that record's end + 2, and ends at an
// unread record or past the run's end + 5.
void RereadFromLeft(const CMC7Band& rd, CMC7CharRecord* records, int first, int last) {
  const cmc7::Profile p = ViewOf(rd);
  const int stop = records[last].endColumn + kSecondReach;
  int x = records[first].startColumn - kSecondReach;
  for (int k = first; k <= last; ++k) {
    x = InkRightwards(p, x, stop, rd.page.average);
    if (x > stop) return;
    funcCMC7ReadAt(rd.page, &records[k], x, rd.top, rd.bottom);
    if (records[k].character == kCMC7Unread) return;
    x = records[k].endColumn + kRereadStep;
  }
}

}  // namespace

void funcCMC7MeasureBand(CMC7Band& band) {
  const long sum = funcCMC7ColumnProfile(band.page.pixels, band.page.width, band.page.height, band.top, 0,
                                         band.bottom, band.page.width, funcCMC7Threshold(), band.profile);
  band.page.average = static_cast<int>(std::max<long>(kMinAverage, sum / band.page.width));
}

// A run is a series of weak records. Where the start of the next record
// lies more than 42 columns beyond a weak one (100 after the last record),
// the run up to it is re-read from the right, and a new run may begin
// after it.
void funcCMC7RepairFromRight(CMC7Band& rd, CMC7CharRecord* records, int n) {
  int first = -1;  // the current run's first record, -1 outside a run
  for (int i = 0; i < n; ++i) {
    if (!funcCMC7Weak(records[i])) {
      first = -1;
      continue;
    }
    if (first < 0) first = i;
    const int gap = i + 1 < n ? records[i + 1].startColumn - records[i].startColumn : kLastGap;
    if (gap <= kRunBreak) continue;
    RereadFromRight(rd, records, first, i);
    first = -1;
  }
}

// Every run of weak records is re-read from the left at the raised
// threshold. The band's profile at it is the same for every run, so it is
// measured once, before the first run, and the usual one once after the
// last.
void funcCMC7RepairDarker(CMC7Band& rd, CMC7CharRecord* records, int n) {
  bool raised = false;
  for (int first = 0; first < n;) {
    if (!funcCMC7Weak(records[first])) {
      ++first;
      continue;
    }
    int last = first;
    while (last + 1 < n && funcCMC7Weak(records[last + 1])) ++last;
    if (!raised) {
      funcCMC7SetThreshold(kCMC7RepairThreshold);
      funcCMC7MeasureBand(rd);
      raised = true;
    }
    RereadFromLeft(rd, records, first, last);
    first = last + 1;
  }
  if (raised) {
    funcCMC7SetThreshold(kCMC7Threshold);
    funcCMC7MeasureBand(rd);
  }
}

int funcCMC7FindCharacters(const RawImage* image) {
  funcCMC7ClearTable();
  if (!image || image->bitsPerPixel != 8 || image->dpi != kReaderDpi) return 0;
  const int W = image->width, H = image->height;
  if (W < kCMC7MinSide || H < kCMC7MinSide) return 0;

  CMC7Band rd{{RawRows(image), W, H, 0}, 0, 0, nullptr};
  if (!funcCMC7FindBand(rd.page.pixels, W, H, &rd.top, &rd.bottom)) return 0;
  // W x 4 + 4096 bytes, as the profile always had.
  const std::unique_ptr<int[]> profile(new (std::nothrow) int[static_cast<std::size_t>(W) + 1024]);
  const std::unique_ptr<int[]> rows(new (std::nothrow) int[static_cast<std::size_t>(BandRows(rd))]);
  if (!profile || !rows) return 0;
  rd.profile = profile.get();
  funcCMC7MeasureBand(rd);

  bool imperfect = false;
  const int n = FirstPass(rd, rows.get(), &imperfect);
  CMC7CharRecord* records = funcCMC7CharTable();
  if (imperfect) funcCMC7RepairByPitch(rd.page, records, n);
  funcCMC7RepairFromRight(rd, records, n);
  funcCMC7RepairDarker(rd, records, n);
  if (imperfect) funcCMC7RepairByPitch(rd.page, records, n);
  return n;
}
