// The printed dollar sign before the courtesy amount: a blob search in the
// amount's corner of the cheque and the shape checks of a '$'.
#include <cstdlib>

#include "core/apilog.h"
#include "recognition/iqa/iqa_bitmap.h"
#include "recognition/iqa/iqa_content.h"

IQADollarBox g_IQADollarBox = {-1, -1, -1, -1};

namespace {

constexpr int kMostWidth = 40;   // a blob stops growing at these
constexpr int kMostHeight = 50;
constexpr int kRowStep = 8;      // search rows and columns
constexpr int kColumnStep = 2;

// Results of IQAIsDollarSign.
enum : int {
  kDollar = 0,
  kBadSize = 1,
  kNoTopCap = 2,
  kNoStroke = 4,
  kNoCurls = 5,
  kNoLeftCrossings = 6,
  kNoRightCrossings = 7,
  kRightClosed = 8,
  kLeftClosed = 9,
  kNoBottomCap = 12,
};

bool Ink(int x, int y) { return IQAGetPixel(y, x) != 0; }

// Grows a box from a black pixel within the search area [x0, x1) x
// [y0, y1): each round tries to move the bottom, the top, the right and
// the left side out by a pixel of the corner or its diagonal neighbours,
// and only when none moved, scans the rows and columns along the sides.
// True when it stopped growing within the size limits.
bool GrowBlob(IQADollarBox& k, int x0, int x1, int y0, int y1) {
  bool grew = true;
  while (grew && k.right - k.left < kMostWidth && k.bottom - k.top < kMostHeight) {
    grew = false;
    auto take = [&](int dl, int dt, int dr, int db) {
      k.left += dl, k.top += dt, k.right += dr, k.bottom += db;
      grew = true;
    };
    if (k.bottom + 1 < y1) {
      if (Ink(k.left, k.bottom + 1)) take(0, 0, 0, 1);
      else if (k.left > x0 && Ink(k.left - 1, k.bottom + 1)) take(-1, 0, 0, 1);
      else if (k.right + 1 < x1 && Ink(k.right + 1, k.bottom + 1)) take(0, 0, 1, 1);
    }
    if (k.top > y0) {
      if (Ink(k.left, k.top - 1)) take(0, -1, 0, 0);
      else if (k.left > x0 && Ink(k.left - 1, k.top - 1)) take(-1, -1, 0, 0);
      else if (k.right + 1 < x1 && Ink(k.right + 1, k.top - 1)) take(0, -1, 1, 0);
    }
    if (k.right + 1 < x1) {
      if (Ink(k.right + 1, k.top)) take(0, 0, 1, 0);
      else if (k.top > y0 && Ink(k.right + 1, k.top - 1)) take(0, -1, 1, 0);
      else if (k.bottom + 1 < y1 && Ink(k.right + 1, k.bottom + 1)) take(0, 0, 1, 1);
    }
    if (k.left > x0) {
      if (Ink(k.left - 1, k.top)) take(-1, 0, 0, 0);
      else if (k.top > y0 && Ink(k.left - 1, k.top - 1)) take(-1, -1, 0, 0);
      else if (k.bottom + 1 < y1 && Ink(k.left - 1, k.bottom + 1)) take(-1, 0, 0, 1);
    }
    if (grew) continue;
    auto rowHas = [&](int y) {
      for (int x = k.left + 1; x <= k.right; ++x)
        if (Ink(x, y)) return true;
      return false;
    };
    auto columnHas = [&](int x) {
      for (int y = k.top + 1; y <= k.bottom; ++y)
        if (Ink(x, y)) return true;
      return false;
    };
    if (k.bottom < y1 && rowHas(k.bottom + 1)) take(0, 0, 0, 1);
    if (k.top > y0 && rowHas(k.top - 1)) take(0, -1, 0, 0);
    if (k.left > x0 && columnHas(k.left - 1)) take(-1, 0, 0, 0);
    if (k.right + 1 < x1 && columnHas(k.right + 1)) take(0, 0, 1, 0);
  }
  return !grew;
}

}  // namespace

int IQAFindDollarSign() {
  g_IQADollarBox = {-1, -1, -1, -1};
  const IQABitmap& b = g_IQABitmap;
  const int X = b.xResolution, Y = b.yResolution;
  auto atLeast = [](int v, int least) { return v > least ? v : least; };
  // From three quarters of an inch to two and a half inches left of the
  // right edge, one to three inches above the bottom.
  const int xLeft = atLeast(b.width - X * 5 / 2, 0), xRight = atLeast(b.width - X * 3 / 4, 0);
  const int yTop = atLeast(b.height - 3 * Y, Y * 3 / 4), yBottom = atLeast(b.height - Y, 0);
  for (int y = yTop; y <= yBottom; y += kRowStep) {
    for (int x = xLeft; x <= xRight;) {
      if (!Ink(x, y)) {
        x += kColumnStep;
        continue;
      }
      IQADollarBox k{x, y, x, y};
      if (GrowBlob(k, xLeft, xRight, yTop, yBottom) && IQAIsDollarSign(k.left, k.top, k.right, k.bottom) == kDollar) {
        g_IQADollarBox = k;
        funcTrace("Character (%d) Area %d,%d,%d,%d", 0, k.left, k.top, k.right, k.bottom);
        return 0;
      }
      x = k.right + 3;
    }
  }
  funcTrace("NoDollarFound");
  return 1;
}

namespace {

// A blob's pixel, white outside its box.
struct Blob {
  int left, top, right, bottom;
  bool Black(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom && Ink(x, y); }
};

// Where a walk along a stroke ended: its last column, the row it expected
// there, and whether it ran into a gap (rather than reaching its end or
// straying three rows off).
struct Walk {
  int column, row;
  bool gap;
};

// Follows the straight line through (x0, y0) and (x1, y1) from column x0
// to column end, a row off where the line's pixel is white and the one
// above or below is black; stops at a gap or three rows off.
Walk WalkStroke(const Blob& blob, int x0, int y0, int x1, int y1, int end) {
  const int step = end >= x0 ? 1 : -1;
  int d = 0;
  for (int x = x0;; x += step) {
    const int row = y0 + (x - x0) * (y1 - y0) / (x1 - x0) + d;
    if (!blob.Black(x, row)) {
      // Towards the side the offset came from first.
      const int first = d < 0 ? 1 : -1;
      if (blob.Black(x, row + first)) d += first;
      else if (blob.Black(x, row - first)) d -= first;
      else return {x, row, true};
      if (std::abs(d) >= 3) return {x, row, false};
    }
    if (x == end) return {x, row, false};
  }
}

// A column of the box crossed top to bottom: up to seven transitions
// between white and black, three strokes of a '$' giving five to seven,
// with no more than twice as much black as white.
bool Crosses(const Blob& blob, int x) {
  int black = 0, white = 0, transitions = 0;
  bool inBlack = false;
  for (int y = blob.top; y < blob.bottom && transitions < 7; ++y) {
    const bool p = blob.Black(x, y);
    ++(p ? black : white);
    if (p != inBlack) ++transitions, inBlack = p;
  }
  return black <= 2 * white && transitions >= 5 && transitions <= 7;
}

}  // namespace

int IQAIsDollarSign(int left, int top, int right, int bottom) {
  const int w = right - left, h = bottom - top;
  if (h < 20 || h > 50 || w < 9 || w > 40 || h <= w) return kBadSize;
  const Blob blob{left, top, right, bottom};

  // The bar stands out of the middle of the top and the bottom curve.
  auto cap = [&](int row) {
    int s = 0;
    while (s <= w && !blob.Black(left + s, row)) ++s;
    if (s > w) return false;
    int e = s;
    while (e < w && blob.Black(left + e, row)) ++e;
    return s >= 4 && e <= w - 3;
  };
  if (!cap(top) && !cap(top + 1)) return kNoTopCap;
  if (!cap(bottom) && !cap(bottom - 1)) return kNoBottomCap;

  // The middle stroke from the upper left to the lower right.
  int yA = top + h / 4, yB = top + 3 * h / 4;
  int sA = 0, sB = w;
  while (sA <= 6 && !blob.Black(left + sA, yA)) ++sA;
  while (sB >= w - 7 && !blob.Black(left + sB, yB)) --sB;
  if (sA > 6 || sB < w - 7) return kNoStroke;
  const int xA = left + sA, xB = left + sB;
  // A blob this narrow has no stroke from one side to the other.
  if (xB <= xA) return kNoStroke;
  while (yA < bottom && blob.Black(xA, yA + 1)) ++yA;
  while (yB > top && blob.Black(xB, yB - 1)) --yB;
  const Walk down = WalkStroke(blob, xA, yA, xB, yB, xB);
  const Walk back = WalkStroke(blob, xB, yB, xA, yA, down.column);
  if (back.gap || std::abs(down.row - back.row) > 2) return kNoStroke;

  // The curls: from the outer end of each side's stroke to the middle.
  while (yA > top && blob.Black(xA, yA - 1)) --yA;
  while (yB < bottom && blob.Black(xB, yB + 1)) ++yB;
  const int middle = (xA + xB) / 2;
  int x = xA, y = yA;
  while (x < middle) {
    if (blob.Black(x + 1, y - 1)) ++x, --y;
    else if (blob.Black(x + 1, y)) ++x;
    else if (blob.Black(x, y - 1)) --y;
    else if (blob.Black(x + 2, y)) x += 2;
    else break;
  }
  if (x < middle - 2) return kNoCurls;
  x = xB, y = yB;
  while (x > middle) {
    if (blob.Black(x - 1, y + 1)) --x, ++y;
    else if (blob.Black(x - 1, y)) --x;
    else if (blob.Black(x, y + 1)) ++y;
    else if (blob.Black(x - 2, y)) x -= 2;
    else break;
  }
  if (x > middle + 2) return kNoCurls;

  bool crossed = false;
  for (int c = xA + 1; c < middle && !crossed; ++c) crossed = Crosses(blob, c);
  if (!crossed) return kNoLeftCrossings;
  crossed = false;
  for (int c = xB - 1; c > middle && !crossed; --c) crossed = Crosses(blob, c);
  if (!crossed) return kNoRightCrossings;

  // Open at the right above the middle, at the left below it.
  auto white3 = [&](int r, int c0) { return !blob.Black(c0, r) && !blob.Black(c0 + 1, r) && !blob.Black(c0 + 2, r); };
  bool open = false;
  for (int r = (3 * yA + yB) / 4; r < (yA + yB) / 2 && !open; ++r) open = white3(r, right - 2);
  if (!open) return kRightClosed;
  open = false;
  for (int r = (yA + yB) / 2 + 1; r <= (yA + 3 * yB) / 4 && !open; ++r) open = white3(r, left);
  if (!open) return kLeftClosed;
  return kDollar;
}
