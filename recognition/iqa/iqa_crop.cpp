// Auto-crop of the black borders and speckle removal.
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

}  // namespace

int CleanDocument(int maxWidth, int maxHeight, int skipMargins) {
  funcTrace("CleanDocument");
  if (maxWidth < 1 || maxWidth > 10 || maxHeight < 1 || maxHeight > 10) return 0;
  const IQABitmap& b = g_IQABitmap;
  const IQAArea a = SearchArea(skipMargins);
  int count = 0;
  for (int y = a.y0; y < a.y1; ++y) {
    const std::uint8_t* row = b.bits + static_cast<std::size_t>(y) * b.bytesPerRow;
    int x = a.x0;
    while (x < a.x1) {
      if ((x & 7) == 0 && x + 8 <= a.x1 && row[x >> 3] == 0) {
        x += 8;
        continue;
      }
      if (!IQABlack(x, y)) {
        ++x;
        continue;
      }
      IQABox k{x, y, x, y};
      while (k.right + 1 < a.x1 && IQABlack(k.right + 1, y)) ++k.right;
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
