// 16-bin histograms of 4- and 8-bit raw images.
#include "imaging/histogram.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/apilog.h"
#include "core/status_codes.h"

namespace {

constexpr int kSamples = 8;  // sampled columns a row
constexpr int kLightBin = 8; // a sample above this bin is light

// The row window and the column sampling of one count.
struct Window {
  int top, bottom;  // rows top to bottom - 1
  int first, end;   // 8-bit: pixels first..end-1; 4-bit: bytes first..end-1
  int step;         // distance between samples (pixels or bytes)
};

// The bin of sample k (1 to 8) of a row.
inline int SampleBin(const std::uint8_t* row, int bits, const Window& w, int k) {
  const std::uint8_t v = row[w.first + k * w.step];
  return bits == 8 ? v >> 4 : v & 0x0F;
}

void CountSampled(const std::uint8_t* rows, std::size_t rowBytes, int bits, const Window& w, int* bins) {
  for (int r = w.top; r < w.bottom; ++r) {
    const std::uint8_t* row = rows + static_cast<std::size_t>(r) * rowBytes;
    for (int k = 1; k <= kSamples; ++k) ++bins[SampleBin(row, bits, w, k)];
  }
}

void CountAll(const std::uint8_t* rows, std::size_t rowBytes, int bits, const Window& w, int* bins) {
  // Four partial tables keep the increments of neighbouring pixels apart.
  std::uint32_t part[4][kHistogramBins] = {};
  for (int r = w.top; r < w.bottom; ++r) {
    const std::uint8_t* p = rows + static_cast<std::size_t>(r) * rowBytes + w.first;
    const std::size_t n = static_cast<std::size_t>(w.end - w.first);
    std::size_t i = 0;
    if (bits == 8) {
      for (; i + 4 <= n; i += 4) {
        ++part[0][p[i] >> 4];
        ++part[1][p[i + 1] >> 4];
        ++part[2][p[i + 2] >> 4];
        ++part[3][p[i + 3] >> 4];
      }
      for (; i < n; ++i) ++part[0][p[i] >> 4];
    } else {
      for (; i + 2 <= n; i += 2) {
        ++part[0][p[i] >> 4];
        ++part[1][p[i] & 0x0F];
        ++part[2][p[i + 1] >> 4];
        ++part[3][p[i + 1] & 0x0F];
      }
      for (; i < n; ++i) {
        ++part[0][p[i] >> 4];
        ++part[1][p[i] & 0x0F];
      }
    }
  }
  for (int b = 0; b < kHistogramBins; ++b)
    bins[b] += static_cast<int>(part[0][b] + part[1][b] + part[2][b] + part[3][b]);
}

// The first row to count below the dark top rows: the row after the first
// row of the top half with three or more light samples, else h / 2.
int RowBelowDarkTop(const std::uint8_t* rows, std::size_t rowBytes, int bits, const Window& w, int height) {
  for (int r = 0; r < height / 2; ++r) {
    const std::uint8_t* row = rows + static_cast<std::size_t>(r) * rowBytes;
    int light = 0;
    for (int k = 1; k <= kSamples; ++k) light += SampleBin(row, bits, w, k) > kLightBin;
    if (light >= 3) return r + 1;
  }
  return height / 2;
}

// What both calls do first: bins cleared for the depths counted. False
// when there is nothing (more) to count.
bool Begin(const RawImage* image, int* bins) {
  if (image->bitsPerPixel != 4 && image->bitsPerPixel != 8) return false;
  std::fill(bins, bins + kHistogramBins, 0);
  return image->width > 0 && image->height > 0;
}

}  // namespace

int funcGetHistogram(const RawImage* image, int mode, int* bins) {
  funcTrace("funcGetHistogram(%d)", mode);
  if (!image || !bins) return kStatusInvalid;
  if (!Begin(image, bins)) return 1;
  const int bits = image->bitsPerPixel, w = image->width, h = image->height;
  const std::size_t rowBytes = RawRowBytes(w, bits);
  const std::uint8_t* rows = RawRows(image);
  Window win{0, h, 0, static_cast<int>(rowBytes), bits == 8 ? w / 9 : w / 18};
  if (mode == kHistogramSampled || mode == kHistogramBelowDarkTop) {
    if (mode == kHistogramBelowDarkTop) win.top = RowBelowDarkTop(rows, rowBytes, bits, win, h);
    CountSampled(rows, rowBytes, bits, win, bins);
  } else {
    CountAll(rows, rowBytes, bits, win, bins);
  }
  return 1;
}

int funcMiniGetHistogram(const RawImage* image, int mode, int* bins, int top, int left, int bottom, int right) {
  funcTrace("funcMiniGetHistogram(%d)", mode);
  if (top >= bottom || static_cast<long long>(left) >= static_cast<long long>(right) + 18) return kStatusInvalid;
  if (!image || !bins) return kStatusInvalid;
  if (!Begin(image, bins)) return 1;
  const int bits = image->bitsPerPixel, w = image->width, h = image->height;
  top = std::max(top, 0);
  bottom = std::min(bottom, h);
  left = std::max(left, 0);
  right = std::min(right, w);
  if (top >= bottom || left >= right) return 1;
  const std::size_t rowBytes = RawRowBytes(w, bits);
  const Window win = bits == 8 ? Window{top, bottom, left, right, (right - left) / 9}
                               : Window{top, bottom, left / 2, (right + 1) / 2, (right - left) / 18};
  if (mode == kHistogramSampled) CountSampled(RawRows(image), rowBytes, bits, win, bins);
  else CountAll(RawRows(image), rowBytes, bits, win, bins);
  return 1;
}

HistogramWalk funcHistogramFromDark(const int* bins, long need, int stop) {
  HistogramWalk w{0, bins[0]};
  while (w.count < need && w.bin < stop) w.count += bins[++w.bin];
  return w;
}

HistogramWalk funcHistogramFromLight(const int* bins, long need, int stop) {
  HistogramWalk w{kHistogramBins - 1, bins[kHistogramBins - 1]};
  while (w.count < need && w.bin > stop) w.count += bins[--w.bin];
  return w;
}

long funcHistogramTotal(const int* bins) {
  long n = 0;
  for (int i = 0; i < kHistogramBins; ++i) n += bins[i];
  return n;
}
