// The optical CMC7 read: the band's column profile is cut into character
// records, and the weak ones are re-read from their neighbours' pitch and
// from the columns around the gaps they leave.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "micr/cmc7_codes.h"
#include "recognition/ocr/cmc7_measure.h"

namespace {

CMC7CharRecord g_table[kCMC7MaxRecords];
int g_threshold = kCMC7Threshold;

constexpr int kReaderDpi = 300;
constexpr int kSpan = 34;            // columns a character is looked for in
constexpr int kMinDensePairs = 6;    // dense column pairs a candidate needs among them
constexpr int kRowInk = 3;           // dark pixels that make a row of the character
constexpr int kMinInkedRows = 7;
constexpr int kMinWidth = 25, kMaxWidth = 34;   // end - start of a whole character
constexpr int kAcceptWidth = 12, kAcceptHeight = 15;
constexpr int kRunBreak = 42;        // start columns further apart leave a gap behind a run
constexpr int kLastGap = 100;        // the gap after the last record
constexpr int kRightReach = 8;       // the first repair looks this far right of a run
constexpr int kSecondReach = 5;      // the second repair looks this far around a run
constexpr int kSecondGiveUp = 20;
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
      funcCMC7RowProfile(rd.page.pixels, W, rd.page.height, rd.top, t, rd.bottom, t + kSpan, g_threshold, rows);
      for (int r = 0; r < BandRows(rd); ++r) inked += rows[r] >= kRowInk;
    }
    if (inked < kMinInkedRows) {
      ++t;
      continue;
    }

    CMC7CharRecord& rec = g_table[n];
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

}  // namespace

void funcCMC7MeasureBand(CMC7Band& band) {
  const long sum = funcCMC7ColumnProfile(band.page.pixels, band.page.width, band.page.height, band.top, 0,
                                         band.bottom, band.page.width, g_threshold, band.profile);
  band.page.average = static_cast<int>(std::max<long>(kMinAverage, sum / band.page.width));
}

void funcCMC7RepairFromRight(CMC7Band& rd, CMC7CharRecord* records, int n) {
  const cmc7::Profile p = ViewOf(rd);
  for (int i = 0; i < n;) {
    if (!funcCMC7Weak(records[i])) {
      ++i;
      continue;
    }
    const int first = i, runStart = records[i].startColumn;
    for (; i < n && funcCMC7Weak(records[i]); ++i) {
      const int gap = i + 1 < n ? records[i + 1].startColumn - records[i].startColumn : kLastGap;
      if (gap <= kRunBreak) continue;
      int k = i;  // the run's last record not yet read again
      for (int x = records[i].endColumn + kRightReach; x > runStart && k >= first; --x) {
        if (p.At(x) <= rd.page.average) continue;
        funcCMC7ReadAt(rd.page, &records[k], x - kSpan, rd.top, rd.bottom);
        if (records[k].character == kCMC7Unread) break;
        x = records[k].startColumn - 2 + 1;  // on at its start - 2
        --k;
      }
      ++i;
      break;
    }
  }
}

void funcCMC7RepairDarker(CMC7Band& rd, CMC7CharRecord* records, int n) {
  for (int i = 0; i < n; ++i) {
    if (!funcCMC7Weak(records[i])) continue;
    const int first = i;
    while (i + 1 < n && funcCMC7Weak(records[i + 1])) ++i;
    const int last = i;
    const int runStart = records[first].startColumn, runEnd = records[last].endColumn;

    g_threshold = kCMC7RepairThreshold;
    funcCMC7MeasureBand(rd);
    const cmc7::Profile p = ViewOf(rd);
    int k = first;
    for (int x = runStart - kSecondReach; x <= runEnd + kSecondReach && k <= last; ++x) {
      if (p.At(x) <= rd.page.average) continue;
      funcCMC7ReadAt(rd.page, &records[k], x, rd.top, rd.bottom);
      if (records[k].character == kCMC7Unread) {
        x = runEnd + kSecondGiveUp;
      } else {
        x = records[k].endColumn + 2 - 1;  // on at its end + 2
        ++k;
      }
    }
    g_threshold = kCMC7Threshold;
    funcCMC7MeasureBand(rd);
  }
}

CMC7CharRecord* funcCMC7CharTable() { return g_table; }
int funcCMC7Threshold() { return g_threshold; }

void funcCMC7ClearRecord(CMC7CharRecord* record) {
  std::memset(record, 0, sizeof *record);
  record->character = record->secondCharacter = kCMC7Unread;
}

bool funcCMC7Weak(const CMC7CharRecord& record) {
  return record.character == kCMC7Unread || __builtin_popcount(static_cast<unsigned>(record.quality & kCMC7Perfect)) < 4;
}

int funcCMC7FindCharacters(const RawImage* image) {
  g_threshold = kCMC7Threshold;
  for (CMC7CharRecord& r : g_table) funcCMC7ClearRecord(&r);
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
  if (imperfect) funcCMC7RepairByPitch(rd.page, g_table, n);
  funcCMC7RepairFromRight(rd, g_table, n);
  funcCMC7RepairDarker(rd, g_table, n);
  if (imperfect) funcCMC7RepairByPitch(rd.page, g_table, n);
  return n;
}
