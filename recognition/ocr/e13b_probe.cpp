// The E13B reader's probe-line classifier and its dash test.
#include "recognition/ocr/e13b_probe.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>

#include "platform/bit_count.h"
#include "recognition/ocr/e13b_image.h"

// Ink slots 0..5, then paper slots 6..9; {0, 0, 0, 0} is unused.
constexpr E13BSegment E13BProbeSegments[kE13BClasses][kE13BSegments] = {
    // '0'
    {{0, 0, 14, 0}, {14, 0, 14, 20}, {14, 20, 0, 20}, {0, 20, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0},
     {4, 5, 10, 13}, {4, 13, 10, 5}, {7, 5, 7, 13}, {0, 0, 0, 0}},
    // '1'
    {{0, 0, 4, 4}, {4, 0, 4, 20}, {0, 14, 8, 14}, {0, 20, 8, 20}, {0, 20, 8, 14}, {0, 14, 8, 20},
     {11, 0, 6, 11}, {-3, 2, 1, 9}, {1, 10, -3, 18}, {0, 0, 0, 0}},
    // '2'
    {{0, 0, 7, 0}, {7, 0, 7, 10}, {7, 10, 0, 10}, {0, 10, 0, 20}, {0, 20, 7, 20}, {0, 0, 0, 0},
     {-5, 5, 4, 5}, {5, 15, 13, 15}, {-3, 0, -3, 20}, {0, 0, 0, 0}},
    // '3'
    {{0, 0, 8, 0}, {8, 0, 8, 11}, {9, 21, 0, 21}, {0, 11, 8, 11}, {8, 11, 8, 21}, {10, 13, 10, 20},
     {-6, 5, 5, 5}, {-6, 17, 5, 17}, {12, 0, 12, 8}, {0, 0, 0, 0}},
    // '4'
    {{0, 0, 0, 8}, {3, 0, 3, 8}, {3, 16, 13, 16}, {12, 13, 12, 21}, {0, 8, 0, 16}, {3, 8, 3, 16},
     {0, 19, 7, 19}, {7, 0, 13, 10}, {13, 0, 7, 10}, {0, 0, 0, 0}},
    // '5'
    {{0, 0, 10, 0}, {0, 0, 0, 10}, {0, 10, 10, 10}, {10, 10, 10, 21}, {10, 21, 2, 21}, {0, 0, 0, 0},
     {5, 6, 14, 6}, {-5, 17, 6, 17}, {-2, 0, -2, 20}, {0, 0, 0, 0}},
    // '6'
    {{0, 0, 0, 21}, {0, 21, 11, 21}, {11, 21, 11, 13}, {11, 13, 0, 13}, {0, 0, 7, 0}, {7, 0, 7, 4},
     {3, 7, 14, 7}, {4, 17, 8, 17}, {5, 5, 12, 10}, {0, 0, 0, 0}},
    // '7'
    {{0, 0, 11, 0}, {11, 0, 11, 7}, {11, 7, 6, 11}, {6, 11, 6, 21}, {0, 0, 0, 6}, {0, 0, 0, 0},
     {0, 10, 7, 3}, {0, 10, 0, 21}, {10, 14, 10, 21}, {0, 0, 0, 0}},
    // '8'
    {{0, 21, 14, 21}, {2, 11, 12, 11}, {2, 0, 12, 0}, {2, 0, 2, 21}, {12, 0, 12, 21}, {0, 13, 0, 21},
     {6, 4, 9, 8}, {6, 15, 9, 19}, {0, 0, 0, 8}, {0, 0, 0, 0}},
    // '9'
    {{0, 0, 13, 0}, {13, 0, 13, 21}, {0, 0, 0, 11}, {0, 11, 13, 11}, {0, 0, 0, 0}, {0, 0, 0, 0},
     {4, 4, 11, 7}, {-2, 21, 8, 15}, {-2, 15, 8, 21}, {0, 0, 0, 0}},
    // ':' transit: a tall bar, two small squares to its right
    {{10, 0, 15, 0}, {10, 4, 15, 4}, {10, 15, 15, 15}, {10, 20, 15, 20}, {0, 4, 0, 16}, {2, 4, 2, 16},
     {7, 0, 7, 20}, {7, 10, 17, 10}, {0, 20, 7, 20}, {0, 0, 0, 0}},
    // '<' on-us: a bar, a small square at its upper right
    {{11, 2, 15, 8}, {11, 8, 15, 2}, {0, 5, 0, 16}, {5, 5, 5, 16}, {11, 2, 11, 8}, {15, 2, 15, 8},
     {10, 13, 17, 20}, {0, 20, 17, 20}, {0, 1, 7, 1}, {0, 0, 0, 0}},
    // ';' amount: three blocks rising from lower left to upper right
    {{0, 14, 0, 20}, {3, 14, 3, 20}, {8, 7, 8, 15}, {14, 0, 14, 7}, {16, 0, 16, 7}, {0, 0, 0, 0},
     {18, 11, 8, 18}, {0, 10, 10, 0}, {6, 0, 6, 18}, {0, -2, 16, -2}},
    // '=' dash: short pieces across the middle, gaps at columns 7 and 14
    {{0, 7, 0, 12}, {4, 7, 4, 12}, {8, 7, 8, 12}, {11, 7, 11, 12}, {16, 7, 16, 12}, {0, 0, 0, 0},
     {7, 0, 7, 20}, {14, 0, 14, 20}, {0, 17, 17, 17}, {0, 4, 17, 4}},
};

namespace {

// Candidate origins: the cell's left .. left + 13, top .. top + 7.
constexpr int kOriginColumns = 14;
constexpr int kOriginRows = 8;

constexpr int kClass1 = 1;
constexpr int kClass3 = 3;
constexpr int kClass8 = 8;
constexpr int kClassDash = 13;
constexpr unsigned Bit(int m) { return 1u << m; }

OCRPoint g_bestOrigin;

constexpr bool Unused(const E13BSegment& s) { return s.x0 == 0 && s.y0 == 0 && s.x1 == 0 && s.y1 == 0; }

// Origins of the cell's first kNearOrigins columns start their classes at
// score 3, the others at 2.
constexpr int kNearOrigins = 8;

// A class's ink probes as the walk takes them, in slot order: each probe
// as runs of steps along one row (tested with the pixels above and below)
// or, for a vertical probe, one run down a column (tested with the pixels
// left and right of it); offsets from the origin.
struct InkRun {
  int x, y, length;
  bool down;
};
constexpr int kMaxRuns = 32;
struct InkProbe {
  int runs = 0;
  InkRun run[kMaxRuns] = {};
};
struct InkProgram {
  int probes = 0;
  InkProbe probe[kE13BInkSegments] = {};
};

constexpr InkProbe ProbeOf(const E13BSegment& g) {
  InkProbe p;
  int x0 = g.x0, y0 = g.y0, x1 = g.x1, y1 = g.y1;
  if (x0 == x1) {
    p.run[p.runs++] = {x0, std::min(y0, y1), std::max(y0, y1) - std::min(y0, y1) + 1, true};
    return p;
  }
  if (x0 > x1) {
    std::swap(x0, x1);
    std::swap(y0, y1);
  }
  // Step i is column x0 + i, row y0 + (i * slope) / 8192: steps of one row
  // in a run.
  const int slope = (y1 - y0) * 8192 / (x1 - x0);
  for (int i = 0; i <= x1 - x0; ++i) {
    const int y = y0 + i * slope / 8192;
    if (p.runs > 0 && p.run[p.runs - 1].y == y) ++p.run[p.runs - 1].length;
    else p.run[p.runs++] = {x0 + i, y, 1, false};
  }
  return p;
}

constexpr std::array<InkProgram, kE13BClasses> MakeInkPrograms() {
  std::array<InkProgram, kE13BClasses> t{};
  for (int m = 0; m < kE13BClasses; ++m)
    for (int s = 0; s < kE13BInkSegments; ++s)
      if (!Unused(E13BProbeSegments[m][s])) t[static_cast<std::size_t>(m)].probe[t[static_cast<std::size_t>(m)].probes++] = ProbeOf(E13BProbeSegments[m][s]);
  return t;
}
constexpr std::array<InkProgram, kE13BClasses> kInkPrograms = MakeInkPrograms();

// The part of the working image that the probes of one cell can reach,
// as four planes of 64-pixel rows: for each pixel, whether it or one of
// its left and right neighbours is black (anyAcross) and whether all three
// are (allAcross), and the same with the pixels above and below it
// (anyAlong, allAlong). A vertical probe step tests the pixel with its
// left and right neighbours, any other step with those above and below.
class ProbeWindow {
 public:
  // Origins are the cell's left .. left + 13 and top .. top + 7; the
  // probes reach 6 columns left and 18 right of an origin, 2 rows above
  // and 21 below it, and each step one pixel around that.
  static constexpr int kLeftMargin = 16;  // x0 = left - 16: columns x0 + 1 .. x0 + 62 are tested
  static constexpr int kTopMargin = 4;
  static constexpr int kRows = 36;
  // The survivors' bits: origin column left + j is bit kOriginBit - j, the
  // bit of column x0 + kLeftMargin + j in the planes' rows.
  static constexpr int kOriginBit = 63 - kLeftMargin;
  static constexpr std::uint64_t kOrigins = (~std::uint64_t{0} >> (64 - kOriginColumns))
                                            << (kOriginBit - kOriginColumns + 1);
  static constexpr std::uint64_t kFarOrigins = (~std::uint64_t{0} >> (64 - (kOriginColumns - kNearOrigins)))
                                               << (kOriginBit - kOriginColumns + 1);

  ProbeWindow(const OCRWorkImage& image, int left, int top) : x0_(left - kLeftMargin), y0_(top - kTopMargin) {
    std::uint64_t rows[kRows + 2];
    for (int r = 0; r < kRows + 2; ++r) rows[r] = OCRRowBits(image, x0_, y0_ - 1 + r);
    for (int r = 0; r < kRows; ++r) {
      const std::uint64_t w = rows[r + 1];
      anyAcross_[r] = w | (w << 1) | (w >> 1);
      allAcross_[r] = w & (w << 1) & (w >> 1);
      anyAlong_[r] = rows[r] | w | rows[r + 2];
      allAlong_[r] = rows[r] & w & rows[r + 2];
    }
  }

  // The origins of row oy at which the class's ink probes leave it a
  // score of 2 or more (at most one probe missed from a near origin, none
  // from a far one): origin column left + j is bit kOriginBit - j. At the
  // others its score falls below 2 before its paper probes, which nothing
  // ranks.
  std::uint64_t InkSurvivors(const InkProgram& program, int oy) const {
    std::uint64_t once = 0, twice = 0;  // origins where one probe, two probes missed
    for (int k = 0; k < program.probes; ++k) {
      const InkProbe& probe = program.probe[k];
      std::uint64_t missed = 0;
      for (int i = 0; i < probe.runs; ++i) missed |= RunMisses(probe.run[i], oy);
      twice |= once & missed;
      once |= missed;
      if (((twice | (once & kFarOrigins)) & kOrigins) == kOrigins) return 0;
    }
    return kOrigins & ~(twice | (once & kFarOrigins));
  }

  // Steps of the segment at (ox, oy) that miss the ink (onInk: all three
  // pixels white) or hit it (paper: all three black).
  int Walk(const E13BSegment& s, int ox, int oy, bool onInk) const {
    int x0 = ox + s.x0, y0 = oy + s.y0, x1 = ox + s.x1, y1 = oy + s.y1;
    int count = 0;
    if (x0 == x1) {
      const std::uint64_t* plane = onInk ? anyAcross_ : allAcross_;
      for (int y = std::min(y0, y1), end = std::max(y0, y1); y <= end; ++y) count += Bit(plane, x0, y) != onInk;
      return count;
    }
    if (x0 > x1) {
      std::swap(x0, x1);
      std::swap(y0, y1);
    }
    const std::uint64_t* plane = onInk ? anyAlong_ : allAlong_;
    const int slope = (y1 - y0) * 8192 / (x1 - x0);
    for (int i = 0; i <= x1 - x0; ++i) count += Bit(plane, x0 + i, y0 + i * slope / 8192) != onInk;
    return count;
  }

 private:
  // The origins of row oy at which some step of the run misses the ink
  // (the three pixels of the step white), as the survivors' bits.
  std::uint64_t RunMisses(const InkRun& run, int oy) const {
    const int r = oy + run.y - y0_;
    std::uint64_t white;  // by column (x0_ + c at bit 63 - c): a step from there misses
    if (run.down) {
      std::uint64_t ink = ~std::uint64_t{0};
      for (int i = 0; i < run.length; ++i) ink &= anyAcross_[r + i];
      white = ~ink;
    } else {
      white = AnyOfLast(~anyAlong_[r], run.length);
    }
    // The run of origin j starts at column kLeftMargin + j + run.x.
    return run.x >= 0 ? white << run.x : white >> -run.x;
  }

  // Bit p: whether any of bits p - n + 1 .. p of v is set (1 <= n <= 64).
  static std::uint64_t AnyOfLast(std::uint64_t v, int n) {
    int w = 1;
    for (; 2 * w <= n; w *= 2) v |= v << w;
    return w == n ? v : v | (v << (n - w));
  }

  bool Bit(const std::uint64_t* plane, int x, int y) const {
    return (plane[y - y0_] >> (63 - (x - x0_))) & 1u;
  }

  int x0_, y0_;
  std::uint64_t anyAcross_[kRows], allAcross_[kRows], anyAlong_[kRows], allAlong_[kRows];
};

// The table's reach (offsets from an origin), checked against the window.
constexpr bool Reaches(int lo, int hi, bool across) {
  for (const auto& cls : E13BProbeSegments)
    for (const E13BSegment& g : cls) {
      const int a = across ? g.x0 : g.y0, b = across ? g.x1 : g.y1;
      if (std::min(a, b) < lo || std::max(a, b) > hi) return false;
    }
  return true;
}
static_assert(Reaches(-6, 18, true) && Reaches(-2, 21, false));
// Origins reach 13 columns and 7 rows past the cell's corner, the
// three-pixel tests one more on every side.
static_assert(ProbeWindow::kLeftMargin - 6 - 1 >= 1 && ProbeWindow::kLeftMargin + kOriginColumns - 1 + 18 + 1 <= 62);
static_assert(ProbeWindow::kTopMargin - 2 - 1 >= 0 && ProbeWindow::kTopMargin + kOriginRows - 1 + 21 + 1 < ProbeWindow::kRows);

// The score of class m at origin (ox, oy) of a cell whose left edge is
// cellLeft; a class whose ink probes all hold at a near origin joins the
// perfect set.
int ScoreClass(const ProbeWindow& window, int m, int ox, int oy, int cellLeft, unsigned* perfect) {
  const E13BSegment* seg = E13BProbeSegments[m];
  int score = ox < cellLeft + kNearOrigins ? 3 : 2;
  int faults = 0;
  for (int s = 0; s < kE13BInkSegments && score >= 2; ++s) {
    if (Unused(seg[s])) continue;
    const int misses = window.Walk(seg[s], ox, oy, true);
    faults += misses;
    if (misses > 0) --score;
  }
  bool exempt = false;
  if (score == 3) {
    exempt = m == kClass8 || m == kClassDash;
    if (m == kClass8 || *perfect == 0 || *perfect == Bit(kClass1)) *perfect = Bit(m);
    else if (*perfect != Bit(kClass8)) *perfect |= Bit(m);
  }
  for (int s = kE13BInkSegments; s < kE13BSegments && score >= 1; ++s) {
    if (Unused(seg[s])) continue;
    const int hits = window.Walk(seg[s], ox, oy, false);
    faults += hits;
    if (hits > 0) --score;
  }
  if (!exempt && faults > 4) --score;
  return score;
}

// What a class's ink probes reach from its origin: the first and last
// column and row.
struct InkExtent {
  int left, right, top, bottom;
};
constexpr InkExtent InkExtentOf(int m) {
  InkExtent e{99, -99, 99, -99};
  for (int s = 0; s < kE13BInkSegments; ++s) {
    const E13BSegment& g = E13BProbeSegments[m][s];
    if (Unused(g)) continue;
    e.left = std::min<int>({e.left, g.x0, g.x1});
    e.right = std::max<int>({e.right, g.x0, g.x1});
    e.top = std::min<int>({e.top, g.y0, g.y1});
    e.bottom = std::max<int>({e.bottom, g.y0, g.y1});
  }
  return e;
}
constexpr std::array<InkExtent, kE13BClasses> MakeInkExtents() {
  std::array<InkExtent, kE13BClasses> t{};
  for (int m = 0; m < kE13BClasses; ++m) t[static_cast<std::size_t>(m)] = InkExtentOf(m);
  return t;
}
constexpr std::array<InkExtent, kE13BClasses> kInkExtents = MakeInkExtents();
static_assert(kInkExtents[0].right == 14 && kInkExtents[0].bottom == 20 && kInkExtents[11].top == 2);

// A template whose last ink row lies this far below the cell, or below
// this many rows of the cell's ink, reads only part of the character. Of
// a box of the box search, which holds its character whole, fewer rows
// tell it (the cell of the gap search is the extent of the ink in its
// window, with rows added over short ink, and may reach a neighbour's).
constexpr int kInkBelowCell = 2;
constexpr int kInkedRowsAbove = 7;
constexpr int kInkedRowsAboveBox = 6;
// How far a template's ink may reach past the right side of a box.
constexpr int kReachPastBox = 2;
// The hole of a '0': white across at least this many columns through the
// middle of its template (column 7, rows 9 to 11) on one of its rows.
constexpr int kZeroHoleColumn = 7;
constexpr int kZeroHoleRow = 10;
constexpr int kZeroHoleRows = 1;  // either side of the middle row
constexpr int kZeroHoleWhite = 6;
constexpr int kClass0 = 0;

bool InkInRow(const OCRWorkImage& image, int y, int x0, int x1) {
  for (int x = x0; x <= x1; ++x)
    if (OCRIsBlack(image, x, y)) return true;
  return false;
}

// Class m's ink probes with its template at the origin.
OCRInkExtent InkAt(int m, OCRPoint origin) {
  const InkExtent e = kInkExtents[static_cast<std::size_t>(m)];
  return {origin.x + e.left, origin.y + e.top, origin.x + e.right, origin.y + e.bottom};
}

// The rows of the cell above the template that hold ink in its columns.
int InkedRowsAbove(const OCRWorkImage& image, const OCRCharBox& cell, const OCRInkExtent& ink) {
  int inked = 0;
  for (int y = cell.top; y < ink.top; ++y) inked += InkInRow(image, y, ink.left, ink.right) ? 1 : 0;
  return inked;
}

// The class of a CodeLine character, or -1.
int ClassOf(char ch) {
  for (int m = 0; m < kE13BClasses; ++m)
    if (kE13BClassChars[m] == ch) return m;
  return -1;
}

// A row of the '0''s hole: white from column 7 of the template across at
// least six columns between its sides.
bool HoleOpen(const OCRWorkImage& image, OCRPoint origin, int y) {
  int l = origin.x + kZeroHoleColumn, r = l;
  if (OCRIsBlack(image, l, y)) return false;
  while (l > origin.x && !OCRIsBlack(image, l - 1, y)) --l;
  while (r < origin.x + kInkExtents[kClass0].right && !OCRIsBlack(image, r + 1, y)) ++r;
  return r - l >= kZeroHoleWhite;
}

// Whether the one class that won leaves the cell's ink unread. The search
// places a template at any of the cell's first 14 columns and 8 rows, and
// on broken print a template placed low reads the lower part of one
// character as another: a '0' whose right side is broken matches the '4'
// with its origin four to seven rows down, the '0''s top unread and the
// template's foot below the ink; the '3' and the transit symbol match the
// on-us symbol the same way. A broken '8' whose middle bar is gone
// matches the '0', though it has no hole.
bool LeavesInkUnread(const OCRWorkImage& image, const OCRCharBox& cell, int m, OCRPoint origin) {
  const OCRInkExtent ink = InkAt(m, origin);
  if (ink.bottom - cell.bottom >= kInkBelowCell) return true;
  // Rows above the template that hold ink in its columns (a speck above
  // the character, or the rows the gap search adds over short ink, are
  // fewer). The dash's probes lie across the middle of its cell.
  if (m != kClassDash && InkedRowsAbove(image, cell, ink) >= kInkedRowsAbove) return true;
  if (m == kClass0) {
    bool open = false;
    for (int d = -kZeroHoleRows; d <= kZeroHoleRows && !open; ++d)
      open = HoleOpen(image, origin, origin.y + kZeroHoleRow + d);
    if (!open) return true;
  }
  return false;
}

// A dash is a band of ink 9 to 15 rows high across the cell.
void DashTest(const OCRWorkImage& image, OCRCharBox* cell, OCRPoint* best) {
  const int x0 = cell->left, x1 = cell->right - 1;
  int top = cell->top + 16;
  for (int y = std::max(cell->top - 4, 0); y < cell->top + 16; ++y)
    if (InkInRow(image, y, x0, x1)) {
      top = y;
      break;
    }
  int bottom = cell->bottom - 16;
  for (int y = std::min(cell->bottom + 4, image.height); y > cell->bottom - 16; --y)
    if (InkInRow(image, y, x0, x1)) {
      bottom = y;
      break;
    }
  if (std::abs(bottom - top - 12) > 3) return;
  const int d = (top + bottom) / 2;
  int count = 0, first = -1, last = -1;
  for (int x = x0; x <= x1; ++x)
    if (OCRIsBlack(image, x, d - 4) && OCRIsBlack(image, x, d) && OCRIsBlack(image, x, d + 4)) {
      ++count;
      if (first < 0) first = x;
      last = x;
    }
  if (count < 8) return;
  if (std::abs(last - first - 13) <= 3 && cell->confidence == 0) {
    cell->ch = '=';
    cell->confidence = 1;
  }
  if (std::abs(last - first - 18) <= 3 && cell->confidence <= 2) {
    cell->ch = '=';
    cell->confidence = 2;
    *best = {first, d - 12};
  }
}

}  // namespace

OCRPoint& funcOCRBestOrigin() { return g_bestOrigin; }

bool funcOCRTemplateInk(char ch, OCRInkExtent* ink) {
  const int m = ClassOf(ch);
  if (m < 0) return false;
  *ink = InkAt(m, g_bestOrigin);
  return true;
}

bool funcOCRReadFitsBox(const OCRCharBox& box) {
  OCRInkExtent ink;
  if (!funcOCRTemplateInk(box.ch, &ink)) return true;
  if (ink.right - box.right > kReachPastBox) return false;
  return ClassOf(box.ch) == kClassDash || InkedRowsAbove(funcOCRWorkImage(), box, ink) < kInkedRowsAboveBox;
}

OCRProbeSearch funcOCRProbeSearch(const OCRCharBox& cell) {
  const ProbeWindow window(funcOCRWorkImage(), cell.left, cell.top);
  OCRPoint best{cell.left + 14, cell.top + 6};
  int bestScore = 0;
  unsigned bestSet = 0, perfect = 0;
  for (int oy = cell.top; oy < cell.top + kOriginRows; ++oy) {
    if (oy >= best.y + 3 && bestScore >= 3) break;
    // Only the classes whose ink probes hold well enough are scored.
    std::uint64_t alive[kE13BClasses];
    for (int m = 0; m < kE13BClasses; ++m) alive[m] = window.InkSurvivors(kInkPrograms[static_cast<std::size_t>(m)], oy);
    for (int ox = cell.left; ox < cell.left + kOriginColumns && ox < best.x + 3; ++ox) {
      const std::uint64_t origin = std::uint64_t{1} << (ProbeWindow::kOriginBit - (ox - cell.left));
      for (int m = 0; m < kE13BClasses; ++m) {
        if (!(alive[m] & origin) || (bestScore >= 3 && (bestSet & Bit(m)))) continue;
        const int score = ScoreClass(window, m, ox, oy, cell.left, &perfect);
        if (score <= 1 || score < bestScore) continue;
        if (score > bestScore) {
          bestSet = Bit(m);
          best = {ox, oy};
        } else if (m == kClass8 || bestSet == Bit(kClass8)) {
          // '8' wins every tie.
          bestSet = Bit(kClass8);
          if (m == kClass8) best = {ox, oy};
        } else if (!(bestSet == Bit(kClass3) && m == kClass1)) {
          bestSet |= Bit(m);
          best = {ox, oy};
        }
        bestScore = score;
      }
    }
  }
  if (bestSet == 0 && perfect != 0) return {perfect, 1, best};
  return {bestSet, bestScore, best};
}

int funcOCRProbeClassify(OCRCharBox* cell) {
  const OCRWorkImage& image = funcOCRWorkImage();
  const OCRProbeSearch found = funcOCRProbeSearch(*cell);
  const unsigned bestSet = found.classes;
  const int bestScore = found.score;
  OCRPoint best = found.origin;
  if (funcBitCount(bestSet) == 1) {
    const int m = std::countr_zero(bestSet);
    cell->ch = kE13BClassChars[m];
    cell->confidence = bestScore;
    // A confident read that leaves ink of the cell unread is a reject of
    // the same score, as an undecided set is.
    if (bestScore >= 2 && LeavesInkUnread(image, *cell, m, best)) cell->ch = '@';
  } else {
    cell->ch = '@';
    cell->confidence = bestSet != 0 ? bestScore : 0;
  }
  if (cell->confidence == 0 || (cell->ch == '=' && cell->confidence <= 1)) DashTest(image, cell, &best);
  g_bestOrigin = best;
  return 0;
}
