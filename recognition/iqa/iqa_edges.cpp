// Corners, solid lines, the top edge, dark areas and the black share.
#include <cstdlib>
#include <initializer_list>

#include "core/apilog.h"
#include "platform/bit_count.h"
#include "recognition/iqa/iqa_bitmap.h"
#include "recognition/iqa/iqa_geometry.h"

namespace {

// Measures black on the loaded bitmap without changing it: how deep the border reaches in at the
// corners and the top, whether a row is black right across, how many large dark regions there are,
// and the overall share. The dark region count is the involved part: it samples a coarse grid,
// grows a box from each black sample, and uses RowBlack, ColumnBlack and BoxCount to decide
// whether the box may grow on. The other tests are single passes that depend on no earlier call
// but the loading.
constexpr int kVerifyLogQuality = 0x2;

// Black pixels of row y from x0 to x1 (inclusive), a byte at a time.
int RowBlack(int y, int x0, int x1) {
  // An empty range counts 0; BoxCount::Of relies on this for a side that has not moved.
  if (x1 < x0) return 0;
  const std::uint8_t* row = g_IQABitmap.bits + static_cast<std::size_t>(y) * g_IQABitmap.bytesPerRow;
  const int b0 = x0 >> 3, b1 = x1 >> 3;
  // The leftmost pixel is the highest bit. For columns 3 to 5, first is 0x1F and last is 0xFC;
  // together they leave 0x1C, three pixels.
  const unsigned first = 0xFFu >> (x0 & 7), last = 0xFF00u >> ((x1 & 7) + 1) & 0xFFu;
  if (b0 == b1) return funcBitCount(row[b0] & first & last);
  return funcBitCount(row[b0] & first) + funcBitCount(row[b1] & last) +
         static_cast<int>(IQACountBlack(row + b0 + 1, static_cast<std::size_t>(b1 - b0 - 1)));
}

// Goes pixel by pixel, as each row's pixel lies in a different byte; both ends are included.
int ColumnBlack(int x, int y0, int y1) {
  int n = 0;
  for (int y = y0; y <= y1; ++y) n += IQABlack(x, y);
  return n;
}

}  // namespace

int VerifyCorners(int* topLeft, int* topRight, int* bottomLeft, int* bottomRight) {
  funcTrace("VerifyCorners");
  const int w = g_IQABitmap.width, h = g_IQABitmap.height;
  // Walks the diagonal from 8 in while black; the corner's value is where
  // it stopped, 0 when it stopped at once.
  auto walk = [](auto inside, auto pixel) {
    // Black from 8 to 19 and white at 20 gives 20. The right and bottom walks subtract 8 more, so
    // they begin 16 pixels from the far edge.
    int i = 8;
    while (inside(i) && pixel(i)) ++i;
    return i > 8 ? i : 0;
  };
  const int tl = walk([&](int i) { return i < w && i < h; }, [](int i) { return IQABlack(i, i); });
  const int tr = walk([&](int i) { return i < w - 8 && i < h; }, [&](int i) { return IQABlack(w - i - 8, i); });
  const int bl = walk([&](int i) { return i < w && i < h - 8; }, [&](int i) { return IQABlack(i, h - i - 8); });
  const int br =
      walk([&](int i) { return i < w - 8 && i < h - 8; }, [&](int i) { return IQABlack(w - i - 8, h - i - 8); });
  // A caller that wants only the largest value may pass null for any corner.
  if (topLeft) *topLeft = tl;
  if (topRight) *topRight = tr;
  if (bottomLeft) *bottomLeft = bl;
  if (bottomRight) *bottomRight = br;
  int largest = tl;
  for (int v : {tr, bl, br})
    if (v > largest) largest = v;
  if (largest > 16) funcTraceDetail("Corners %d,%d,%d,%d", tl, tr, bl, br);
  return largest;
}

int IQAFindSolidLine() {
  funcTrace("IQAFindSolidLine");
  const IQABitmap& b = g_IQABitmap;
  // Bytes 2 to bytesPerRow - 3: a row too narrow to have one has no line.
  const int first = 2, last = b.bytesPerRow - 3;
  if (last < first) return 0;
  // Leaves out 64 rows at the top and bottom, so a found row is at least 64 and cannot be mistaken
  // for the 0 of no line. A bitmap of 128 rows or fewer is not scanned at all.
  for (int y = 64; y < b.height - 64; ++y) {
    const std::uint8_t* row = b.bits + static_cast<std::size_t>(y) * b.bytesPerRow;
    int k = first;
    while (k <= last && row[k] == 0xFF) ++k;
    if (k > last) return y;
  }
  return 0;
}

int IQADoubleTopEdge(int verifyLog) {
  funcTrace("IQADoubleTopEdge");
  const IQABitmap& b = g_IQABitmap;
  if (b.width < 128 || b.height < 100) return 1;
  int edges[16];
  int sum = 0;
  for (int k = 0; k < 16; ++k) {
    // Spreads sixteen columns evenly from 64 to width - 64: a width of 1328 puts them 80 apart.
    const int x = k * (b.width - 128) / 15 + 64;
    // Goes down through the black border to the first white pixel; a column with none ends at the
    // bitmap's height.
    int y = 8;
    while (y < b.height && IQABlack(x, y)) ++y;
    edges[k] = y;
    sum += y;
  }
  const int mean = sum / 16;
  int off = 0;
  for (int e : edges)
    if (std::abs(mean - e) > 16) ++off;
  // One stray column is tolerated. With fourteen edges at 20 and two at 60 the mean is 25, the two
  // are 35 away, and the answer is 2.
  if (off < 2) return 0;
  if (verifyLog & kVerifyLogQuality)
    funcDebugLogf("IQADoubleTopEdge %d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d", edges[0], edges[1], edges[2],
                  edges[3], edges[4], edges[5], edges[6], edges[7], edges[8], edges[9], edges[10], edges[11],
                  edges[12], edges[13], edges[14], edges[15]);
  return 2;
}

namespace {

struct DarkBox {
  int x0, y0, x1, y1;  // inclusive
};

// Black pixels of a box that only ever grows, counted by what it gained.
class BoxCount {
 public:
  // Counts the top row only, so the first box must be a single row high; the caller starts with
  // one pixel.
  explicit BoxCount(const DarkBox& k) : counted_(k), black_(RowBlack(k.y0, k.x0, k.x1)) {}
  // The new box must contain the last one counted. New rows are counted at full width and old rows
  // only in their new side strips, so no pixel counts twice: growing from 1 x 1 to 3 x 3 adds 3 +
  // 3 + 2.
  std::int64_t Of(const DarkBox& k) {
    const DarkBox& c = counted_;
    for (int y = k.y0; y < c.y0; ++y) black_ += RowBlack(y, k.x0, k.x1);
    for (int y = c.y1 + 1; y <= k.y1; ++y) black_ += RowBlack(y, k.x0, k.x1);
    for (int y = c.y0; y <= c.y1; ++y) black_ += RowBlack(y, k.x0, c.x0 - 1) + RowBlack(y, c.x1 + 1, k.x1);
    counted_ = k;
    return black_;
  }

 private:
  DarkBox counted_;
  std::int64_t black_;
};

}  // namespace

int IQACountDarkAreas(int minWidth, int minHeight, int maxWidth, int maxHeight) {
  const IQABitmap& b = g_IQABitmap;
  const int w = b.width, h = b.height;
  // The scan steps by half the minimums: below 2 it would stand still.
  if (minWidth < 2) minWidth = 4;
  if (minHeight < 2) minHeight = 4;
  if (maxWidth > w) maxWidth = w;
  if (maxHeight > h) maxHeight = h;
  // lastBottom is the limit for upward growth, moved down after each counted box so that boxes
  // cannot overlap.
  int count = 0, lastBottom = 64;
  for (int y = 64; y < h - minHeight - 64; y += minHeight / 2) {
    for (int x = 64; x < w - minWidth - 64;) {
      if (!IQABlack(x, y)) {
        x += minWidth / 2;
        continue;
      }
      DarkBox k{x, y, x, y};
      BoxCount dark(k);
      bool grew = true;
      // Each pass tries the four diagonals in turn, and the first black pixel just outside a
      // corner moves that corner out by one row and one column. Reaching either maximum ends the
      // growth, and such a box fails the size check below.
      while (grew && k.x1 - k.x0 < maxWidth && k.y1 - k.y0 < maxHeight) {
        grew = true;
        if (k.x0 > 64 && k.y0 > lastBottom && IQABlack(k.x0 - 1, k.y0 - 1)) {
          --k.x0, --k.y0;
          continue;
        }
        if (k.x1 < w - 64 && k.y1 < h - 64 && IQABlack(k.x1 + 1, k.y1 + 1)) {
          ++k.x1, ++k.y1;
          continue;
        }
        if (k.x0 > 64 && k.y1 < h - 64 && IQABlack(k.x0 - 1, k.y1 + 1)) {
          --k.x0, ++k.y1;
          continue;
        }
        if (k.x1 < w - 64 && k.y0 > lastBottom && IQABlack(k.x1 + 1, k.y0 - 1)) {
          ++k.x1, --k.y0;
          continue;
        }
        // No diagonal: a box past half the minimum and more than half dark
        // may still grow by whole sides that are more than half black.
        grew = false;
        const std::int64_t area = static_cast<std::int64_t>(k.x1 - k.x0) * (k.y1 - k.y0);
        // The size checks come first, so the pixels are counted only once the box is big enough to
        // grow by sides.
        if (k.x1 - k.x0 > minWidth / 2 && k.y1 - k.y0 > minHeight / 2 && dark.Of(k) > area / 2) {
          // More than half of the side: rows 100 to 150 are 51 pixels, and 26 must be black.
          const int column = (k.y1 - k.y0) / 2 + 1;
          if (k.x0 > 64 && ColumnBlack(k.x0 - 1, k.y0, k.y1) >= column) --k.x0, grew = true;
          if (k.x1 < w - 64 && ColumnBlack(k.x1 + 1, k.y0, k.y1) >= column) ++k.x1, grew = true;
          // Worked out after the columns, because they may just have widened the box.
          const int row = (k.x1 - k.x0) / 2 + 1;
          if (k.y0 > lastBottom && RowBlack(k.y0 - 1, k.x0, k.x1) >= row) --k.y0, grew = true;
          if (k.y1 < h - 64 && RowBlack(k.y1 + 1, k.x0, k.x1) >= row) ++k.y1, grew = true;
        }
        const int bw = k.x1 - k.x0, bh = k.y1 - k.y0;
        if (minWidth <= bw && bw < maxWidth && minHeight <= bh && bh < maxHeight) {
          ++count;
          // Later boxes stay below this one; the scan goes on at its foot.
          lastBottom = k.y1;
          // Ends this row's scan; the outer loop still adds its step, so a foot at 300 with a
          // minimum height of 100 resumes at row 351.
          y = k.y1 + 1;
          break;
        }
      }
      // An uncounted box is passed on its right, and x1 is never left of the starting pixel, so
      // the scan moves forward.
      x = k.x1 + 1 + minWidth / 2;
    }
  }
  return count;
}

int IQABlackPercent() {
  const IQABitmap& b = g_IQABitmap;
  const std::int64_t pixels = static_cast<std::int64_t>(b.width) * b.height;
  if (pixels <= 0) return -1;
  const std::size_t bytes = static_cast<std::size_t>(b.bytesPerRow) * static_cast<std::size_t>(b.height);
  const std::int64_t black = IQACountBlack(b.bits, bytes);
  // The product stays in 64 bits, as 100 times the count passes the 32-bit range above some 21
  // million black pixels; 299 black of 1000 gives 29.
  return static_cast<int>(black * 100 / pixels);
}
