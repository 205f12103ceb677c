// Gray level stretching and clipping of 4- and 8-bit raw images.
#include "imaging/gray_saturate.h"

#include <array>
#include <cstdint>

#include "core/apilog.h"
#include "core/status_codes.h"
#include "imaging/histogram.h"

namespace {

constexpr long long kLeastSpread = 32;

// The levels moved by the tails of the full histogram: the low one by the
// bins that make up the darkest 32nd of the pixels, the high one to the
// bin where the lightest 32nd begins, less one. With fewer than 32 pixels
// nothing is a 32nd: the low level stays and the high one gains 16 x 255.
void MoveByHistogram(const RawImage* image, long long& lo, long long& hi) {
  int bins[kHistogramBins] = {};
  funcGetHistogram(image, kHistogramFull, bins);
  long long n = 0;
  for (int b : bins) n += b;
  const long long q = n >> 5;
  long long sum = 0;
  int low = 0;
  while (sum < q && low < kHistogramBins) sum += bins[low++];
  // The high end counts down from level 255 of a 256-entry table of which
  // only the 16 bins hold counts: the entries above them add nothing.
  sum = 0;
  int high = 255;
  if (q > 0) {
    high = kHistogramBins - 1;
    while (sum < q && high >= 0) sum += bins[high--];
  }
  lo += 16LL * low;
  hi += 16LL * high;
  if (hi < lo + kLeastSpread) {
    lo -= 16;
    hi += 16;
  }
}

// What one level becomes. Levels of 4-bit nibbles are 16 x n and come back
// >> 4.
int Map(int level, int lo, int hi, bool spread, int white) {
  if (spread) {
    if (level <= lo) return 0;
    if (level >= hi) return white;
    const int v = ((level - lo) * 256) / (hi - lo);
    return white == 255 ? v : v >> 4;
  }
  if (lo > 0 && level <= lo) return 0;
  if (hi < 255 && level >= hi) return white;
  return white == 255 ? level : level >> 4;
}

}  // namespace

int funcQUORGraySaturate(RawImage* image, int iMin, int iMax, int iSpread, int iHist) {
  funcTrace("QUORGraySaturate iMin %d, iMax %d, iSpread %d, iHist %d", iMin, iMax, iSpread, iHist);
  if (!image || (image->bitsPerPixel != 4 && image->bitsPerPixel != 8)) return kStatusInvalid;
  const int bits = image->bitsPerPixel;
  long long lo = iMin, hi = iMax;
  if (iHist) MoveByHistogram(image, lo, hi);
  if (lo > 128) lo = 128;
  if (hi < 128) hi = 128;
  if (hi < lo + kLeastSpread) {
    lo -= 16;
    hi += 16;
  }
  if (lo < 0) lo = 0;
  if (hi > 255) hi = 255;
  const int mn = static_cast<int>(lo), mx = static_cast<int>(hi);
  funcTrace("QUORGraySaturate2 iMin %d, iMax %d", mn, mx);
  const bool spread = iSpread != 0;
  // Clipping between 0 and 255 changes nothing.
  if (!spread && mn <= 0 && mx >= 255) return 1;
  std::array<std::uint8_t, 256> table{};
  for (int f = 0; f < 256; ++f) {
    if (bits == 8) {
      table[f] = static_cast<std::uint8_t>(Map(f, mn, mx, spread, 255));
    } else {
      const int high = Map((f >> 4) * 16, mn, mx, spread, 15), low = Map((f & 0x0F) * 16, mn, mx, spread, 15);
      table[f] = static_cast<std::uint8_t>((high << 4) | low);
    }
  }
  if (image->width <= 0 || image->height <= 0) return 1;
  const std::size_t area = RawRowBytes(image->width, bits) * static_cast<std::size_t>(image->height);
  std::uint8_t* p = RawRows(image);
  for (std::size_t i = 0; i < area; ++i) p[i] = table[p[i]];
  return 1;
}
