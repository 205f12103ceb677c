// Bitmap auto-crop.
#include "imaging/dib_crop.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/apilog.h"
#include "core/status_codes.h"
#include "imaging/byte_luma.h"
#include "imaging/dibutil.h"

namespace {

// The size of the last front side cropped, 0 until one was.
int g_savedWidth = 0;
int g_savedHeight = 0;

struct Pixels {
  const std::uint8_t* rows;
  std::size_t stride;
  int bits;
  int threshold;

  bool dark(int x, int y) const {
    const std::uint8_t* r = rows + static_cast<std::size_t>(y) * stride;
    switch (bits) {
      case 8: return r[x] <= threshold;
      case 4: return r[x / 2] <= threshold;   // the pair of pixels as one byte
      default: {
        const std::uint8_t* p = r + 3 * static_cast<std::size_t>(x);
        return ByteLumaGray(p[2], p[1], p[0]) <= threshold;
      }
    }
  }
};

// Brings the span lo..hi (exclusive) to the saved size when it is close to
// it: a difference d of 2 to 99 shrinks both sides by d / 2, one of -2 to
// -99 grows them, the low side no further than 0 and the high side no
// further than limit.
void MatchSize(int& lo, int& hi, int saved, int limit) {
  int d = (hi - lo) - saved;
  if (d >= 2 && d < 100) {
    lo += d / 2;
    hi -= d / 2;
  } else if (d > -100 && d <= -2) {
    int e = -d, take;
    if (lo - e / 2 >= 0) {
      lo -= e / 2;
      take = e / 2;
    } else {
      take = e - lo;
      lo = 0;
    }
    hi = std::min(hi + take, limit);
  }
}

}  // namespace

int DIBCrop(int enable, int threshold, void* bitmap, int first) {
  if (first) g_savedWidth = g_savedHeight = 0;
  if (enable <= 0) return 0;
  if (!bitmap) return kStatusFileOpen;
  auto* base = static_cast<std::uint8_t*>(bitmap);
  std::uint32_t headerSize;
  std::memcpy(&headerSize, base, 4);
  if (headerSize != 40) return 0;
  const int w = DIBPixelWidth(base), h = DIBPixelHeight(base), bits = DIBBitCount(base);
  if (w <= 0 || h <= 0) return kStatusFileOpen;
  if (bits != 4 && bits != 8 && bits != 24) {
    funcTraceDetail("DIBCrop Done");
    return 0;
  }
  threshold = std::clamp(threshold, 32, 112);
  std::uint8_t* rows = DIBBitsPtr(base);
  const std::size_t stride = DIBStride(w, bits);
  const Pixels px{rows, stride, bits, threshold};
  const int step = bits == 4 ? 2 : 1;

  int m = (w > 900 || h > 450) ? 500 : 250;
  m = std::min(m, h);

  int L = w, R = 0, B = std::min(20, h), T = m;
  for (int k = 1; k <= 10; ++k) {
    const int y = (h / 12) * k, x0 = (w / 12) * k;
    int x = 0;
    while (x < L && px.dark(x, y)) x += step;
    L = std::min(L, x);
    x = w - 1;
    while (x > R && px.dark(x, y)) x -= step;
    R = std::max(R, x);
    int yy = 0;
    while (yy < B && px.dark(x0, yy)) ++yy;
    B = std::min(B, yy);
    yy = h - 1;
    while (yy > T && px.dark(x0, yy)) --yy;
    T = std::max(T, yy);
  }

  if (bits == 24)
    funcTrace("DIBCrop24(%d,%d,%d,%d), Image %d,%d", L, B, R, T, w, h);
  else
    funcTrace("DIBCrop%d(%d,%d,%d,%d), Image %d,%d, T %d", bits, L, B, R, T, w, h, threshold);

  if (L < 4) L = 0;
  if (B < 4) B = 0;
  if (R > w - 4) R = w;
  if (T > h - 4) T = h;
  if (L + 400 > R) {
    L = 0;
    R = w;
    funcTrace("********** OVERCROP *************");
  }
  // No vertical crop either when nothing would be left of the height.
  if (B >= T) {
    B = 0;
    T = h;
  }

  if (first) {
    g_savedWidth = R - L;
    g_savedHeight = T - B;
  } else if (g_savedWidth > 0 && g_savedHeight > 0) {
    MatchSize(L, R, g_savedWidth, w);
    MatchSize(B, T, g_savedHeight, h);
  }

  if (L > 0 || B > 0 || R < w || T < h) {
    const int nw = R - L, nh = T - B;
    std::int32_t v = nw;
    std::memcpy(base + 4, &v, 4);
    v = nh;
    std::memcpy(base + 8, &v, 4);
    const std::size_t s = DIBStride(nw, bits);
    std::size_t offset = bits == 8 ? static_cast<std::size_t>(L)
                         : bits == 4 ? static_cast<std::size_t>(L) / 2
                                     : 3 * static_cast<std::size_t>(L);
    if (s + offset > stride) offset = stride - s;
    for (int y = B; y < T; ++y)
      std::memmove(rows + static_cast<std::size_t>(y - B) * s, rows + static_cast<std::size_t>(y) * stride + offset, s);
  }
  funcTraceDetail("DIBCrop Done");
  return 0;
}
