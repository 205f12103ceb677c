// Line tracing shared by the short-line search and the streak passes. A
// pass runs along rows (horizontal lines) or along columns (vertical
// lines); in the second, coordinates are turned a quarter so that the same
// code serves: "along" is the row and "across" the column.
#pragma once
#include <cstdlib>
#include <initializer_list>

#include "recognition/iqa/iqa_bitmap.h"
#include "recognition/iqa/iqa_geometry.h"

template <bool kVertical>
struct IQAFrame {
  static int Along() { return kVertical ? g_IQABitmap.height : g_IQABitmap.width; }
  static int Across() { return kVertical ? g_IQABitmap.width : g_IQABitmap.height; }
  static int Black(int along, int across) { return kVertical ? IQABlack(across, along) : IQABlack(along, across); }
};

// Follows a line from (*along, *across) in direction step (-1 or +1): each
// step looks `bridge` places further along (so gaps of bridge - 1 white
// places are crossed) at the same, the previous and the next place across,
// and takes the first black one. It stops 8 places from the ends along,
// within 20 of the edges across, or where nothing is black.
template <bool kVertical>
void IQATrace(int* along, int* across, int step, int bridge) {
  using F = IQAFrame<kVertical>;
  const int alongSize = F::Along(), acrossSize = F::Across();
  int a = *along, c = *across;
  for (;;) {
    if (step < 0 ? a <= 8 : a >= alongSize - 8) break;
    if (c <= 20 || c >= acrossSize - 20) break;
    bool found = false;
    for (int k = 1; k <= bridge && !found; ++k) {
      const int next = a + step * k;
      for (int d : {0, -1, 1}) {
        if (F::Black(next, c + d)) {
          a = next;
          c += d;
          found = true;
          break;
        }
      }
    }
    if (!found) break;
  }
  *along = a;
  *across = c;
}

// Folds a segment into the first of the lines it belongs to: one with the
// same start (its end moves out when the segment reaches further), the same
// end (its start moves out) or whose end the segment continues (the end
// becomes the segment's). False when it belongs to none.
inline bool IQAMergeLine(IQALine* lines, int count, const IQALine& s) {
  for (int i = 0; i < count; ++i) {
    IQALine& l = lines[i];
    if (std::abs(l.xStart - s.xStart) < 5 && std::abs(l.yStart - s.yStart) < 5) {
      if (s.xEnd > l.xEnd) l.xEnd = s.xEnd, l.yEnd = s.yEnd;
      return true;
    }
    if (std::abs(l.xEnd - s.xEnd) < 5 && std::abs(l.yEnd - s.yEnd) < 5) {
      if (s.xStart < l.xStart) l.xStart = s.xStart, l.yStart = s.yStart;
      return true;
    }
    if (std::abs(l.xEnd - s.xStart) < 10 && std::abs(l.yEnd - s.yStart) < 3) {
      l.xEnd = s.xEnd, l.yEnd = s.yEnd;
      return true;
    }
  }
  return false;
}
