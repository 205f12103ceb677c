// The second decoder's signal filters: the windowed-sinc low-pass, the
// learned stroke template and the matched filter against it, and the
// level stretch.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "micr/mrv_decoder.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kCutoff = 0.13;
constexpr int kWindows = 70;       // windows summed into the template
constexpr int kMinMatches = 70;    // more than this are needed to learn
constexpr int kRankedLevel = 50;   // crest and trough levels: the 50th met
constexpr int kNoMatch = 0x7FFF;   // a distance that never passes the check

double g_kernel[kMRVLowPassTaps];
MRVStroke g_stroke = {14, {}, 0, false};

// Whether the window at i has the shape of a stroke of length L.
bool StrokeAt(const uint16_t* v, int i, int L, int hi, int lo) {
  const int crest = v[i + L / 4], trough = v[i + 3 * L / 4];
  const int a = v[i], b = v[i + L / 8], c = v[i + 3 * L / 8], d = v[i + L / 2];
  const int e = v[i + 5 * L / 8], f = v[i + 7 * L / 8], g = v[i + L];
  return crest >= hi && trough <= lo && b >= a && b < crest && c < crest && d < c && e < d &&
         trough < e && f > trough && g >= f;
}

}  // namespace

void funcMRVLowPassKernel(double cutoff, int taps, double* kernel) {
  if (!kernel || taps <= 0) return;
  double sum = 0.0;
  for (int i = 0; i < taps; ++i) {
    const int m = i - taps / 2;
    double h = m == 0 ? 2 * kPi * cutoff : std::sin(2 * kPi * cutoff * m) / m;
    h *= 0.54 - 0.46 * std::cos(2 * kPi * i / taps);
    kernel[i] = h;
    sum += h;
  }
  if (sum != 0.0)
    for (int i = 0; i < taps; ++i) kernel[i] /= sum;
}

void funcMRVBuildLowPass() { funcMRVLowPassKernel(kCutoff, kMRVLowPassTaps, g_kernel); }
const double* funcMRVLowPassTaps() { return g_kernel; }

void funcMRVFir(uint16_t* levels, int count, const double* kernel, int taps, int centre,
                int maximum, int minimum) {
  if (!levels || !kernel || taps <= 0 || count <= 0) return;
  // The history of inputs, taps - 1 zeros first: x[taps - 1 + n] is input n,
  // and the kernel turned round, so that output n is the plain dot product
  // of the taps with x[n .. n + taps - 1].
  std::vector<double> x(static_cast<size_t>(taps - 1 + count), 0.0);
  for (int n = 0; n < count; ++n)
    x[static_cast<size_t>(taps - 1 + n)] = static_cast<double>(levels[n]) - centre;
  std::vector<double> turned(kernel, kernel + taps);
  std::reverse(turned.begin(), turned.end());
  const double* k = turned.data();
  for (int n = 0; n < count; ++n) {
    const double* w = &x[static_cast<size_t>(n)];
    int j = 0;
    double y = 0.0;
#if defined(__SSE2__)
    // Eight products at a time in four running pairs.
    __m128d a0 = _mm_setzero_pd(), a1 = a0, a2 = a0, a3 = a0;
    for (; j + 8 <= taps; j += 8) {
      a0 = _mm_add_pd(a0, _mm_mul_pd(_mm_loadu_pd(k + j), _mm_loadu_pd(w + j)));
      a1 = _mm_add_pd(a1, _mm_mul_pd(_mm_loadu_pd(k + j + 2), _mm_loadu_pd(w + j + 2)));
      a2 = _mm_add_pd(a2, _mm_mul_pd(_mm_loadu_pd(k + j + 4), _mm_loadu_pd(w + j + 4)));
      a3 = _mm_add_pd(a3, _mm_mul_pd(_mm_loadu_pd(k + j + 6), _mm_loadu_pd(w + j + 6)));
    }
    const __m128d sum = _mm_add_pd(_mm_add_pd(a0, a1), _mm_add_pd(a2, a3));
    y = _mm_cvtsd_f64(_mm_add_sd(sum, _mm_unpackhi_pd(sum, sum)));
#endif
    for (; j < taps; ++j) y += k[j] * w[j];
    const int v = centre + static_cast<int>(y);
    levels[n] = static_cast<uint16_t>(std::clamp(v, minimum, maximum));
  }
}

void funcMRVLowPass(uint16_t* levels, int count, int centre, int maximum, int minimum) {
  funcMRVFir(levels, count, g_kernel, kMRVLowPassTaps, centre, maximum, minimum);
}

MRVStroke* funcMRVStroke() { return &g_stroke; }

void funcMRVResetStroke() { g_stroke = {14, {}, 0, false}; }

bool funcMRVLearnStroke(const uint16_t* v, int count, int centre, int maximum, int minimum) {
  if (!v || count <= 0) return false;
  const int top = std::clamp(maximum, 0, 255), bottom = std::clamp(minimum, 0, 255);
  int hist[256] = {};
  for (int i = 0; i < count; ++i) ++hist[std::min<int>(v[i], 255)];
  int hi = top, lo = bottom, seen = 0;
  for (int l = top; l >= bottom; --l)
    if (hist[l] > 0) {
      hi = l;
      if (++seen == kRankedLevel) break;
    }
  seen = 0;
  for (int l = bottom; l <= top; ++l)
    if (hist[l] > 0) {
      lo = l;
      if (++seen == kRankedLevel) break;
    }
  int bestL = 14, bestCount = -1;
  for (int L = 14; L <= 16; ++L) {
    int matches = 0;
    for (int i = 0; i < count - L; ++i)
      if (StrokeAt(v, i, L, hi, lo)) ++matches;
    if (matches >= bestCount) bestCount = matches, bestL = L;
  }
  if (bestCount <= kMinMatches) return false;
  const int L = bestL;
  long sums[17] = {};
  int taken = 0;
  for (int i = 0; i < count - L && taken < kWindows + 1; ++i)
    if (StrokeAt(v, i, L, hi, lo)) {
      if (taken < kWindows)
        for (int k = 0; k < L; ++k) sums[k] += v[i + k];
      ++taken;
    }
  int deviation = 0;
  for (int k = 0; k < L; ++k) {
    g_stroke.shape[k] = static_cast<int>((g_stroke.shape[k] + sums[k]) / (kWindows + 1));
    deviation += std::abs(centre - g_stroke.shape[k]);
  }
  g_stroke.meanDeviation = (g_stroke.meanDeviation + deviation) / L;
  g_stroke.length = L;
  return true;
}

void funcMRVMatchStroke(const uint16_t* v, int* distances, int count) {
  if (!v || !distances || count <= 0) return;
  const int L = g_stroke.length;
  int i = 0;
  for (; i <= count - 101; ++i) {
    int sum = 0;
    for (int j = 0; j < L; ++j) sum += std::abs(static_cast<int>(v[i + j]) - g_stroke.shape[j]);
    distances[i] = sum / L;
  }
  // The tail is never matched: it must not pass for a stroke either.
  for (; i < count; ++i) distances[i] = kNoMatch;
}

int funcMRVStrokeFilter(const uint16_t* levels, int* distances, int count, int, int centre,
                        int maximum, int minimum) {
  if (!levels || !distances || count <= 0) return 0;
  std::vector<uint16_t> copy(levels, levels + count);
  if (funcMRVLearnStroke(copy.data(), count, centre, maximum, minimum)) {
    g_stroke.learned = true;
    funcMRVMatchStroke(copy.data(), distances, count);
  } else {
    g_stroke.learned = false;
  }
  return 0;
}

void funcMRVStretchLevels(uint16_t* levels, int count, int centre, int maximum, int) {
  if (!levels || count <= 0) return;
  const int a = centre, b = maximum;
  int hist[256] = {};
  for (int i = 0; i < count; ++i) ++hist[std::min<int>(levels[i], 255)];
  int top = -1, bottom = -1;
  for (int l = 255; l > a; --l)
    if (hist[l] > 30) {
      top = l;
      break;
    }
  for (int l = 0; l < a; ++l)
    if (hist[l] > 30) {
      bottom = l;
      break;
    }
  for (int i = 0; i < count; ++i) {
    const double v = levels[i];
    if (v > a && top > a) {
      const double r = a + (v - a) * (b - a) / (top - a);
      levels[i] = static_cast<uint16_t>(std::min(r, static_cast<double>(b)));
    } else if (v < a && bottom >= 0 && b - bottom - a != 0) {
      const double inner = a + (b - v - a) * (b - a) / (b - bottom - a);
      levels[i] = inner > b ? 0 : static_cast<uint16_t>(std::max(0.0, b - inner));
    }
  }
}
