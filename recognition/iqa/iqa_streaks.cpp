// Streak analysis: straight lines traced along rows and then along
// columns, and the patterns among them.
#include "recognition/iqa/iqa_streaks.h"

#include <algorithm>
#include <cstdlib>

#include "recognition/iqa/iqa_bitmap.h"
#include "recognition/iqa/iqa_trace.h"

namespace {

constexpr int kMaxLines = 32;
constexpr int kLeastLength = 200;

// The lines of one pass, in its own frame (IQAFrame): xStart/xEnd along,
// yStart/yEnd across.
struct LineList {
  IQALine lines[kMaxLines];
  int count = 0;
};

// Percent across per length along, truncated toward zero; every stored
// line is at least kLeastLength long.
int Slope(const IQALine& l) { return (l.yEnd - l.yStart) * 100 / (l.xEnd - l.xStart); }

// Six points along the segment; one with nine white places across it
// means the trace bent away from a straight line.
template <bool kVertical>
bool Straight(const IQALine& s) {
  for (int k = 1; k <= 6; ++k) {
    const int a = s.xStart + ((s.xEnd - s.xStart) / 8) * k;
    const int c = s.yStart + ((s.yEnd - s.yStart) / 8) * k;
    bool any = false;
    for (int d = -4; d <= 4 && !any; ++d) any = IQAFrame<kVertical>::Black(a, c + d);
    if (!any) return false;
  }
  return true;
}

// Probes every 100th place along, scanning across from 64, and keeps the
// straight segments of 200 or more.
template <bool kVertical>
void Trace(LineList& list) {
  using F = IQAFrame<kVertical>;
  const int along = F::Along(), across = F::Across();
  for (int a = 100; a < along - 100; a += 100) {
    for (int c = 64; c < across - 64 && list.count < kMaxLines;) {
      if (!F::Black(a, c)) {
        ++c;
        continue;
      }
      int a0 = a, c0 = c, a1 = a, c1 = c;
      IQATrace<kVertical>(&a0, &c0, -1, 3);
      IQATrace<kVertical>(&a1, &c1, +1, 3);
      if (a1 - a0 >= kLeastLength) {
        const IQALine s{a0, c0, a1, c1};
        if (Straight<kVertical>(s) && !IQAMergeLine(list.lines, list.count, s)) list.lines[list.count++] = s;
        c += 19;
      } else {
        c += 3;
      }
    }
  }
}

int Low(const IQALine& l) { return std::min(l.yStart, l.yEnd); }
int High(const IQALine& l) { return std::max(l.yStart, l.yEnd); }

// Bounding boxes that share a place both ways, touching included.
bool Overlap(const IQALine& p, const IQALine& q) {
  return p.xStart <= q.xEnd && q.xStart <= p.xEnd && Low(p) <= High(q) && Low(q) <= High(p);
}

// Slopes within 1 percent, middles less than 20 apart across, and ranges
// along that overlap strictly.
bool Parallel(const IQALine& p, const IQALine& q) {
  return std::abs(Slope(p) - Slope(q)) <= 1 && std::abs((p.yStart + p.yEnd) / 2 - (q.yStart + q.yEnd) / 2) < 20 &&
         p.xStart < q.xEnd && q.xStart < p.xEnd;
}

// The pair patterns of a pass: flags `overlap` and `parallel` when more
// than 3 pairs show them.
int PairFlags(const LineList& list, int overlap, int parallel) {
  int overlaps = 0, parallels = 0;
  for (int i = 0; i < list.count; ++i) {
    for (int j = i + 1; j < list.count; ++j) {
      overlaps += Overlap(list.lines[i], list.lines[j]);
      parallels += Parallel(list.lines[i], list.lines[j]);
    }
  }
  return (overlaps > 3 ? overlap : 0) | (parallels > 3 ? parallel : 0);
}

}  // namespace

int IQAFindStreaks() {
  const IQABitmap& b = g_IQABitmap;
  int flags = 0;

  LineList rows;
  Trace<false>(rows);
  int longRows = 0, tilted = 0, level = 0;
  for (int i = 0; i < rows.count; ++i) {
    const IQALine& l = rows.lines[i];
    if (l.xEnd - l.xStart > b.width / 2) ++longRows;
    const int slope = Slope(l);
    if (slope < -4 || slope > 4) ++tilted;
    if (slope >= -1 && slope <= 1) ++level;
  }
  if (longRows > 5) flags |= IQAStreakLongRows;
  flags |= PairFlags(rows, IQAStreakCrossedRows, IQAStreakDoubledRows);
  if (tilted > 2 && level > 2) flags |= IQAStreakMixedTilt;

  LineList columns;
  Trace<true>(columns);
  flags |= PairFlags(columns, IQAStreakCrossedColumns, IQAStreakDoubledColumns);
  for (int i = 0; i < columns.count; ++i) {
    // Turned back: rows from xStart to xEnd, columns yStart and yEnd.
    const IQALine& l = columns.lines[i];
    const int length = l.xEnd - l.xStart;
    auto away = [&](int column) { return column > 200 && column < b.width - 200; };
    if (length > b.height * 9 / 10 && away(l.yStart) && away(l.yEnd)) flags |= IQAStreakFullColumn;
    if (length > b.height / 2 && std::abs(Slope(l)) > 3) flags |= IQAStreakTiltedColumn;
  }
  return flags;
}
