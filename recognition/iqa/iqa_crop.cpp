// Auto-crop of the black borders and speckle removal.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "core/apilog.h"
#include "recognition/iqa/iqa_bitmap.h"
#include "recognition/iqa/iqa_blob.h"
#include "recognition/iqa/iqa_geometry.h"

namespace {

constexpr int kCropLeast = 200;      // bitmaps below this either way are not cropped
constexpr int kCropProbeLimit = 100;  // a border run that reaches it cancels the side
constexpr int kCropProbes = 8;

// Black run from (x, y) by (dx, dy), up to the probe limit.
int Run(int x, int y, int dx, int dy) {
  int n = 0;
  while (n < kCropProbeLimit && IQABlack(x + n * dx, y + n * dy)) ++n;
  return n;
}

// The side's crop over its probes: the shortest run, 0 when one reaches the
// limit (a dark stamp at the edge, say) or the shortest is 8 or less.
struct Side {
  int crop = kCropProbeLimit;
  bool cancelled = false;
  void Probe(int run) {
    if (run >= kCropProbeLimit) cancelled = true;
    else if (run < crop) crop = run;
  }
  int Result() const { return cancelled || crop <= 8 ? 0 : crop; }
};

}  // namespace

int IQAAutoCrop() {
  funcTrace("IQAAutoCrop");
  IQABitmap& b = g_IQABitmap;
  if (!b.bits || b.height < kCropLeast || b.width < kCropLeast) return 0;
  Side left, right, top, bottom;
  for (int i = 0; i < kCropProbes; ++i) {
    const int y = 64 + i * ((b.height - 128) / 8);
    const int x = 64 + i * ((b.width - 128) / 8);
    left.Probe(Run(0, y, 1, 0));
    right.Probe(Run(b.width - 8, y, -1, 0));
    top.Probe(Run(x, 0, 0, 1));
    bottom.Probe(Run(x, b.height - 8, 0, -1));
  }
  // Whole bytes at the sides.
  const int l = left.Result() / 8 * 8, r = right.Result() / 8 * 8;
  const int t = top.Result(), d = bottom.Result();
  if (l == 0 && r == 0 && t == 0 && d == 0) return 0;

  const std::size_t oldBytes = static_cast<std::size_t>(b.bytesPerRow) * b.height;
  const int bytesPerRow = b.bytesPerRow - l / 8 - r / 8;
  const int height = b.height - t - d;
  for (int y = 0; y < height; ++y)
    std::memmove(b.bits + static_cast<std::size_t>(y) * bytesPerRow,
                 b.bits + static_cast<std::size_t>(y + t) * b.bytesPerRow + l / 8, static_cast<std::size_t>(bytesPerRow));
  // What lay behind the new last row is zero again, as after a load.
  const std::size_t newBytes = static_cast<std::size_t>(bytesPerRow) * height;
  std::memset(b.bits + newBytes, 0, oldBytes - newBytes);
  b.bytesPerRow = bytesPerRow;
  b.width = bytesPerRow * 8;
  b.height = height;
  return l + t + r + d;
}

namespace {

// The margins a speck search spares at the resolutions it knows.
IQAArea SearchArea(int skipMargins) {
  const IQABitmap& b = g_IQABitmap;
  const IQAArea whole{0, b.width, 0, b.height};
  if (!skipMargins) return whole;
  struct Margin {
    int dpi, side, bottom;
  };
  for (const Margin& m : {Margin{200, 50, 25}, Margin{240, 60, 30}, Margin{300, 75, 37}}) {
    if (b.xResolution >= m.dpi - 10 && b.xResolution <= m.dpi + 10)
      return {m.side, b.width - m.side, m.side, b.height - m.bottom};
  }
  return whole;
}

// The row's pixels from x on, as far as 57 of them, in the high bits of a
// word (the next row and the slack behind the last one are readable).
inline std::uint64_t PixelsFrom(const std::uint8_t* row, int x) {
  std::uint64_t w;
  std::memcpy(&w, row + (x >> 3), sizeof w);
  if constexpr (std::endian::native == std::endian::little) w = __builtin_bswap64(w);
  return w << (x & 7);
}

// The first pixel of the colour (1 black, 0 white) in [x, end) of the
// row, or end.
int NextOf(const std::uint8_t* row, int x, int end, int colour) {
  const std::uint64_t flip = colour ? 0 : ~std::uint64_t{0};
  while (x < end) {
    const int valid = 64 - (x & 7);
    // The bits shifted in at the bottom are not the row's: cut them off.
    const std::uint64_t w = (PixelsFrom(row, x) ^ flip) & (~std::uint64_t{0} << (x & 7));
    if (w != 0) return std::min(x + std::countl_zero(w), end);
    x += valid;
  }
  return end;
}

}  // namespace

int CleanDocument(int maxWidth, int maxHeight, int skipMargins) {
  funcTrace("CleanDocument");
  if (maxWidth < 1 || maxWidth > 10 || maxHeight < 1 || maxHeight > 10) return 0;
  const IQABitmap& b = g_IQABitmap;
  const IQAArea a = SearchArea(skipMargins);
  int count = 0;
  for (int y = a.y0; y < a.y1; ++y) {
    const std::uint8_t* row = b.bits + static_cast<std::size_t>(y) * b.bytesPerRow;
    // Each black run from its left end: the box around it grows while it
    // stays within the speck size. A run wider than that is no speck.
    for (int x = NextOf(row, a.x0, a.x1, 1); x < a.x1; x = NextOf(row, x, a.x1, 1)) {
      IQABox k{x, y, NextOf(row, x + 1, a.x1, 0) - 1, y};
      while (k.right - k.left < maxWidth && k.bottom - k.top < maxHeight && IQAGrowBox(k, a)) {
      }
      if (k.right - k.left < maxWidth && k.bottom - k.top < maxHeight) {
        for (int r = k.top; r <= k.bottom; ++r)
          for (int c = k.left; c <= k.right; ++c) IQAClearPixel(r, c);
        count += (k.right - k.left + 1) * (k.bottom - k.top + 1);
      }
      x = k.right + 1;
    }
  }
  funcTraceDetail("Speckles %d", count);
  return count;
}
