// The E13B reader's structural digit classifier.
#include "recognition/ocr/e13b_struct.h"

#include <bit>
#include <cstdlib>

#include "platform/bit_count.h"
#include "recognition/ocr/e13b_boxes.h"
#include "recognition/ocr/e13b_image.h"
#include "recognition/ocr/e13b_probe.h"

namespace {

constexpr int kHeightTolerance = 4;
constexpr int kWidthTolerance = 4;
constexpr int kTopEntryRows = 5;
// How far the foot of a '1' reaches past the column the stem is traced
// from (its second column when it is two wide), at its bottom and through
// its height: rows 4 and 6 above the stem's lowest point, across voids of
// up to two pixels.
constexpr int kFootLeftOfStem = 2;
constexpr int kFootRightOfStem = 4;
constexpr int kFootBlockLeft = 1;
constexpr int kFootBlockRows[] = {4, 6};
constexpr int kFootVoid = 2;
// The character before a '1' ends at least this many columns left of its
// box (the pitch is 25 columns from right side to right side, a '1' 9 to
// 10 wide), the one after it begins at least this far right of it: ink
// nearer, standing this many rows of the box high, is another part of the
// same, wider character.
constexpr int kOneClearLeft = 7;
constexpr int kOneClearRight = 2;
constexpr int kPieceRows = 10;

struct Pt {
  int x, y;
};

bool Within(int value, int tolerance) { return std::abs(value) <= tolerance; }

// A box under test, its sides L, T, R and B inclusive: the tracing
// primitives move a point along black pixels and never leave the box.
struct Cell {
  Cell(const OCRWorkImage& work, const OCRCharBox& box)
      : image(work), L(box.left), T(box.top), R(box.right), B(box.bottom) {}

  const OCRWorkImage& image;
  const int L, T, R, B;

  bool Black(int x, int y) const { return OCRIsBlack(image, x, y); }
  bool In(int x, int y) const { return x >= L && x <= R && y >= T && y <= B; }
  bool BlackIn(int x, int y) const { return In(x, y) && Black(x, y); }

  Pt Left(Pt p) const { return Horizontal(p, -1); }
  Pt Right(Pt p) const { return Horizontal(p, 1); }
  Pt Down(Pt p) const { return Vertical(p, 1); }
  Pt Up(Pt p) const { return Vertical(p, -1); }

  // The bar at the top: from the first black pixel of column c in rows T
  // .. T + 4, traced left to *a and right to *b. False without one.
  bool TopBar(int c, Pt* a, Pt* b) const {
    Pt p0;
    if (!TopEntry(c, &p0)) return false;
    *a = Left(p0);
    *b = Right(p0);
    return true;
  }

  // The first black pixel of column c in rows T .. T + 4.
  bool TopEntry(int c, Pt* p) const {
    for (int y = T; y < T + kTopEntryRows; ++y)
      if (Black(c, y)) {
        *p = {c, y};
        return true;
      }
    return false;
  }

  // The first black pixel of row y from column x0 to x1, or x1 + 1.
  int FirstBlack(int y, int x0, int x1) const {
    int x = x0;
    while (x <= x1 && !Black(x, y)) ++x;
    return x;
  }
  int CountBlack(int y, int x0, int x1) const {
    int n = 0;
    for (int x = x0; x <= x1; ++x) n += Black(x, y) ? 1 : 0;
    return n;
  }

  // From black pixel x of row y in direction dx, across white gaps of up
  // to `gap` pixels, within the box: the last black pixel reached.
  int Across(int x, int y, int dx, int gap) const {
    for (;;) {
      int k = 1;
      while (k <= gap + 1 && !BlackIn(x + k * dx, y)) ++k;
      if (k > gap + 1) return x;
      x += k * dx;
    }
  }

 private:
  // Straight on, else diagonally up, else diagonally down.
  Pt Horizontal(Pt p, int dx) const {
    while (dx < 0 ? p.x > L : p.x < R) {
      const int nx = p.x + dx;
      if (Black(nx, p.y)) p.x = nx;
      else if (BlackIn(nx, p.y - 1)) p = {nx, p.y - 1};
      else if (BlackIn(nx, p.y + 1)) p = {nx, p.y + 1};
      else break;
    }
    return p;
  }
  // Straight on, else diagonally left, else diagonally right.
  Pt Vertical(Pt p, int dy) const {
    while (dy < 0 ? p.y > T : p.y < B) {
      const int ny = p.y + dy;
      if (Black(p.x, ny)) p.y = ny;
      else if (BlackIn(p.x - 1, ny)) p = {p.x - 1, ny};
      else if (BlackIn(p.x + 1, ny)) p = {p.x + 1, ny};
      else break;
    }
    return p;
  }
};

bool Zero(const Cell& c) {
  const int xc = (c.L + c.R) / 2, ym = (c.T + c.B) / 2;
  Pt a, b;
  if (!c.TopBar(xc, &a, &b)) return false;
  if (b.x - a.x < 9 || !Within(b.y - a.y, 5)) return false;
  const Pt a1 = c.Down(a), b1 = c.Down(b);
  if (c.B - a1.y > 6 || c.B - b1.y > 6) return false;
  const Pt k = c.Right(a1);
  if (!Within(c.B - k.y, 4) || !Within(c.R - k.x, 6)) return false;
  // The hole, walked within the box.
  int l = xc, r = xc;
  while (l > c.L && !c.Black(l - 1, ym)) --l;
  while (r < c.R && !c.Black(r + 1, ym)) ++r;
  if (r - l < 8) return false;
  int u = ym, d = ym;
  while (u > c.T && !c.Black(xc, u - 1)) --u;
  while (d < c.B && !c.Black(xc, d + 1)) ++d;
  return d - u >= 16;
}

// The column of a '1''s stem on the middle row: the first black pixel,
// or the next one when the stem is two wide there. False when the row
// holds no black pixel before R.
bool OneStem(const Cell& c, int* x0) {
  const int ym = (c.T + c.B) / 2;
  *x0 = c.FirstBlack(ym, c.L, c.R);
  if (*x0 >= c.R) return false;
  if (c.Black(*x0 + 1, ym)) ++*x0;
  return true;
}

// The foot of a '1' is a block under the stem: through its height the ink
// reaches past the stem column x0 on both sides. A '3' or '2' whose thin
// strokes the print lost keeps its thick right side with a stub of a bar
// below it, which is as wide as a foot at its bottom row only.
bool FootIsBlock(const Cell& c, int x0, int bottom) {
  for (int dy : kFootBlockRows) {
    const int y = bottom - dy;
    int x = x0;
    if (!c.BlackIn(x, y)) x = c.BlackIn(x0 - 1, y) ? x0 - 1 : x0 + 1;
    if (!c.BlackIn(x, y)) return false;
    if (c.Across(x, y, -1, kFootVoid) > x0 - kFootBlockLeft || c.Across(x, y, 1, kFootVoid) < x0 + kFootRightOfStem)
      return false;
  }
  return true;
}

// Ink beside the box nearer than a neighbouring character stands, at
// least kPieceRows rows of it: the box is part of a wider character.
bool PartOfWider(const Cell& c) {
  int left = 0, right = 0;
  for (int y = c.T; y <= c.B; ++y) {
    left += c.FirstBlack(y, c.L - kOneClearLeft, c.L - 2) <= c.L - 2 ? 1 : 0;
    right += c.Black(c.R + kOneClearRight, y) ? 1 : 0;
  }
  return left >= kPieceRows || right >= kPieceRows;
}

// The foot under the stem a block, and the box clear of its neighbours.
bool OneStandsAlone(const Cell& c, int x0, int stemBottom) {
  return FootIsBlock(c, x0, stemBottom) && !PartOfWider(c);
}

bool One(const Cell& c) {
  const int ym = (c.T + c.B) / 2;
  int x0;
  if (!OneStem(c, &x0)) return false;
  const Pt t = c.Up({x0, ym}), b = c.Down({x0, ym});
  if (!Within(b.x - t.x, 3) || !Within(b.y - t.y - 24, 4)) return false;
  // No top bar.
  if (c.Right({t.x, t.y + 2}).x - c.Left({t.x, t.y + 2}).x > 7) return false;
  // A foot, with the stem standing on it: the foot reaches past the stem
  // on both sides. The left half of a '0' or '8' broken down its middle,
  // or a '6' printed narrow with a short top arm, has the foot of a '1'
  // but its stem at the foot's left end; a piece of a '0' or '2', its
  // stem at the right end.
  const Pt f = c.Left({b.x, b.y - 2}), g = c.Right({b.x, b.y - 2});
  if (!Within(g.x - f.x - 9, 4)) return false;
  if (x0 - f.x < kFootLeftOfStem || g.x - x0 < kFootRightOfStem) return false;
  if (std::abs(c.Down(f).y - c.Up(f).y) < 8) return false;
  return OneStandsAlone(c, x0, b.y);
}

// What a '1' that the probe-line classifier reads in a box must show of
// it as well.
bool ProbeOneHolds(const Cell& c) {
  int x0;
  return OneStem(c, &x0) && OneStandsAlone(c, x0, c.Down({x0, (c.T + c.B) / 2}).y);
}

bool Two(const Cell& c) {
  Pt a, b;
  if (!c.TopBar((c.L + c.R) / 2, &a, &b)) return false;
  if (!Within(b.x - a.x - 10, 3) || !Within(b.y - a.y, 3)) return false;
  const Pt k = c.Down(b);
  if (!Within(k.x - b.x, 3) || k.y - b.y < 8) return false;
  const Pt d = c.Left(k);
  if (!Within(k.y - d.y, 3) || !Within(k.x - d.x - 10, 3)) return false;
  const Pt e = c.Down(d);
  if (!Within(e.x - d.x, 3) || e.y - d.y < 7) return false;
  const Pt f = c.Right(e);
  return Within(f.y - e.y, 3) && Within(f.x - e.x - 10, 3) && Within(a.x - e.x, 3);
}

bool Three(const Cell& c) {
  Pt a, b;
  if (!c.TopBar((c.L + c.R) / 2, &a, &b)) return false;
  if (b.x - a.x < 7 || !Within(b.y - a.y, 3)) return false;
  const Pt k = c.Down(b);
  if (!Within(k.y - b.y - 24, 3) || !Within(k.x - b.x, 3)) return false;
  const Pt d = c.Left(k);
  if (k.x - d.x < 7 || !Within(k.y - d.y, 3)) return false;
  // The left side is open at a quarter and at three quarters of the height.
  const int q1 = (3 * c.T + c.B) / 4, q3 = (c.T + 3 * c.B) / 4;
  const int xa = c.FirstBlack(q1, c.L, c.R - 1), xb = c.FirstBlack(q3, c.L, c.R - 1);
  if (xa - c.L < 6 || xb - c.L < 6) return false;
  // The middle bar, found going up from the lower opening.
  int y = q3;
  while (y > q1 && !c.Black(xb - 3, y)) --y;
  return y > q1;
}

bool Four(const Cell& c) {
  const int ym = (c.T + c.B) / 2;
  const int x0 = c.FirstBlack(ym, c.L, c.L + 4);
  if (x0 > c.L + 4) return false;
  const Pt t = c.Up({x0, ym}), b = c.Down({x0, ym});
  if (!Within(b.x - t.x, 3) || b.y - t.y < 15 || c.B - b.y < 4) return false;
  if (!Within(c.Right(t).x - t.x, 8)) return false;  // no top bar
  const Pt k = c.Right(b);
  if (!Within(k.y - b.y, 3) || !Within(k.x - b.x - 16, 3)) return false;
  const Pt u = c.Up(k), v = c.Down(k);
  if (!Within(v.x - u.x, 3) || !Within(v.y - c.B, 3) || !Within(v.y - u.y - 11, 3)) return false;
  if (!Within(v.x - c.Left(v).x, 8)) return false;
  // The upper right corner is open.
  for (int i = 0; i <= 6; ++i)
    if (c.Black(c.R - 7 + i, c.T + 7 - i)) return false;
  return true;
}

bool Five(const Cell& c) {
  Pt a, b;
  if (!c.TopBar((c.L + c.R) / 2, &a, &b)) return false;
  if (!Within(b.x - a.x - 13, 3) || !Within(b.y - a.y, 3)) return false;
  const Pt k = c.Down(a), r = c.Down(b);
  if (!Within(k.x - a.x, 3) || k.y - a.y < 8 || r.y - a.y > 4) return false;
  const Pt d = c.Right(k);
  if (!Within(d.y - k.y, 3) || !Within(d.x - k.x - 13, 3)) return false;
  const Pt e = c.Down(d);
  if (!Within(e.x - d.x, 3) || e.y - d.y < 7) return false;
  const Pt f = c.Left(e);
  if (!Within(e.y - f.y, 3) || !Within(e.x - f.x - 13, 3)) return false;
  return f.y - c.Up(f).y <= 5 && f.y - c.Up({f.x + 3, f.y}).y <= 5;
}

bool Six(const Cell& c) {
  Pt a, b;
  if (!c.TopBar((3 * c.L + c.R) / 4, &a, &b)) return false;
  if (b.x - a.x < 8 || !Within(b.y - a.y, 3)) return false;
  const Pt k = c.Down(a), r = c.Down(b);
  if (!Within(k.x - a.x, 3) || !Within(k.y - a.y - 24, 4) || !Within(r.y - a.y, 7)) return false;
  const Pt d = c.Right(k);
  if (!Within(d.x - k.x - 15, 3) || !Within(d.y - k.y, 3)) return false;
  const Pt e = c.Up(d);
  if (!Within(d.x - e.x, 3) || !Within(d.y - e.y - 8, 3)) return false;
  const Pt f = c.Left(e);
  if (!Within(e.x - f.x - 15, 3) || !Within(e.y - f.y, 3) || c.B - f.y < 7) return false;
  const int xc = (c.L + c.R) / 2;
  const int upper = (2 * c.T + c.B) / 3;
  if (c.FirstBlack(upper, xc, c.R - 1) <= c.R - 1) return false;
  const int lower = (c.T + 3 * c.B) / 4;
  int doubled = 0;
  for (int x = c.L; x <= c.R; ++x) doubled += c.Black(x, lower) && c.Black(x, lower + 1) ? 1 : 0;
  return doubled >= 2 && doubled <= 9;
}

bool Seven(const Cell& c) {
  Pt a, b;
  if (!c.TopBar((c.L + c.R) / 2, &a, &b)) return false;
  if (!Within(b.x - a.x - 12, 3) || !Within(b.y - a.y, 3)) return false;
  const Pt l = c.Down(a), k = c.Down(b);
  if (k.y - b.y < 9 || l.y - b.y > 8) return false;
  const Pt d = c.Left(k), e = c.Down(d);
  if (!Within(e.x - d.x, 3) || e.y - d.y < 8 || !Within(c.B - e.y, 3)) return false;
  const Pt f = c.Left(e), g = c.Right(e);
  if (!Within(g.y - f.y, 3) || g.x - f.x > 6 || f.x - c.L < 5 || c.R - g.x < 5) return false;
  const Pt m{(f.x + g.x) / 2, (f.y + g.y) / 2 - 4};
  return Within(c.Right(m).x - c.Left(m).x, 6);
}

bool Eight(const Cell& c) {
  const int ym = (c.T + c.B) / 2;
  Pt a, b;
  if (!c.TopBar((c.L + c.R) / 2, &a, &b)) return false;
  if (b.x - a.x < 8 || !Within(b.y - a.y, 3)) return false;
  const int topWidth = b.x - a.x;
  const Pt k = c.Down(a), d = c.Down(b);
  if (!Within(c.B - k.y, 3) || !Within(c.B - d.y, 3)) return false;
  const Pt e = c.Right(k), f = c.Left(d);
  if (!Within(e.x - f.x - 18, 4) || topWidth >= e.x - f.x - 2) return false;  // the bottom is wider
  // Up the middle: bottom bar, lower hole, middle bar, upper hole, top bar.
  const int m = (e.x + f.x) / 2;
  int y = (e.y + f.y) / 2;
  while (y > c.T && c.Black(m, y)) --y;
  while (y > c.T && !c.Black(m, y)) --y;
  if (!Within(y - ym, 4)) return false;
  while (y > c.T && c.Black(m, y)) --y;
  const int ymid = y;
  if (!Within(ymid - ym, 4)) return false;
  while (y > c.T && !c.Black(m, y)) --y;
  while (y > c.T && c.Black(m, y)) --y;
  if (!Within(y - c.T, 3)) return false;
  const Pt r = c.Right({m, ymid}), l = c.Left({m, ymid});
  if (std::abs(l.x - r.x) < 8 || !Within(l.y - r.y, 4)) return false;
  return c.CountBlack((ymid + c.B) / 2, c.L, c.R) > 9;
}

bool Nine(const Cell& c) {
  Pt a, b;
  if (!c.TopBar((c.L + c.R) / 2, &a, &b)) return false;
  if (!Within(b.x - a.x - 15, 3) || !Within(b.y - a.y, 3)) return false;
  const Pt k = c.Down(a);
  if (!Within(k.x - a.x, 3) || k.y - a.y < 9 || std::abs(k.y - c.B) < 7) return false;
  const Pt d = c.Right(k);
  if (!Within(d.x - k.x - 15, 3) || !Within(d.y - k.y, 3)) return false;
  const Pt u = c.Up(d), v = c.Down(d);
  if (!Within(v.x - u.x, 3) || !Within(v.y - u.y - 24, 4)) return false;
  return c.CountBlack((c.T + 3 * c.B) / 4, c.L, c.R) <= 7;
}

using DigitTest = bool (*)(const Cell&);
constexpr DigitTest kDigitTests[10] = {Zero, One, Two, Three, Four, Five, Six, Seven, Eight, Nine};

}  // namespace

unsigned funcOCRStructCandidates(const OCRCharBox& box) {
  const Cell cell(funcOCRWorkImage(), box);
  const int w = box.right - box.left;
  unsigned found = 0;
  for (int d = 0; d < 10; ++d)
    if (Within(w - E13BDigitWidths[d], kWidthTolerance) && kDigitTests[d](cell)) found |= 1u << d;
  return found;
}

int funcOCRStructClassify() {
  OCRCharBoxList& list = funcOCRBoxList();
  for (int i = 0; i < list.count && i < kOCRMaxBoxes; ++i) {
    OCRCharBox& box = list.boxes[i];
    if (!Within(box.bottom - box.top - kE13BCharHeight, kHeightTolerance)) continue;
    const unsigned found = funcOCRStructCandidates(box);
    if (found == 0) {
      funcOCRProbeClassify(&box);
      // A confident read that does not account for the box is a reject of
      // the same score.
      if (box.confidence >= 2 &&
          (!funcOCRReadFitsBox(box) || (box.ch == '1' && !ProbeOneHolds(Cell(funcOCRWorkImage(), box)))))
        box.ch = '@';
    } else if (funcBitCount(found) == 1) {
      box.ch = static_cast<char>('0' + std::countr_zero(found));
      box.confidence = 4;
    } else {
      box.ch = '@';
      box.confidence = 0;
    }
  }
  return 0;
}
