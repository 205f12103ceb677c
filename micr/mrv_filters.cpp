// The second decoder's signal filters: the windowed-sinc low-pass, the
// learned stroke template and the matched filter against it, and the
// level stretch.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>
#if defined(__SSE2__)
#include <immintrin.h>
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

namespace {

// The low-pass over the turned kernel: output n is the dot product of the
// taps with x[n .. n + taps - 1], summed tap by tap from the first. The
// vector forms work on sixteen outputs at once, each output with its own
// running sum in the same order, so every form gives the same bits.
void FirPlain(const double* k, const double* x, double* y, int from, int count, int taps) {
  for (int n = from; n < count; ++n) {
    double sum = 0.0;
    for (int j = 0; j < taps; ++j) sum += k[j] * x[n + j];
    y[n] = sum;
  }
}

#if defined(__SSE2__)
int FirSse2(const double* k, const double* x, double* y, int count, int taps) {
  int n = 0;
  for (; n + 16 <= count; n += 16) {
    __m128d a[8];
    for (__m128d& v : a) v = _mm_setzero_pd();
    for (int j = 0; j < taps; ++j) {
      const __m128d kj = _mm_set1_pd(k[j]);
      const double* w = x + n + j;
      for (int r = 0; r < 8; ++r) a[r] = _mm_add_pd(a[r], _mm_mul_pd(kj, _mm_loadu_pd(w + 2 * r)));
    }
    for (int r = 0; r < 8; ++r) _mm_storeu_pd(y + n + 2 * r, a[r]);
  }
  return n;
}

__attribute__((target("avx"))) int FirAvx(const double* k, const double* x, double* y, int count, int taps) {
  int n = 0;
  for (; n + 16 <= count; n += 16) {
    __m256d a0 = _mm256_setzero_pd(), a1 = a0, a2 = a0, a3 = a0;
    for (int j = 0; j < taps; ++j) {
      const __m256d kj = _mm256_broadcast_sd(k + j);
      const double* w = x + n + j;
      a0 = _mm256_add_pd(a0, _mm256_mul_pd(kj, _mm256_loadu_pd(w)));
      a1 = _mm256_add_pd(a1, _mm256_mul_pd(kj, _mm256_loadu_pd(w + 4)));
      a2 = _mm256_add_pd(a2, _mm256_mul_pd(kj, _mm256_loadu_pd(w + 8)));
      a3 = _mm256_add_pd(a3, _mm256_mul_pd(kj, _mm256_loadu_pd(w + 12)));
    }
    _mm256_storeu_pd(y + n, a0);
    _mm256_storeu_pd(y + n + 4, a1);
    _mm256_storeu_pd(y + n + 8, a2);
    _mm256_storeu_pd(y + n + 12, a3);
  }
  return n;
}
#endif

void Fir(const double* k, const double* x, double* y, int count, int taps) {
  int done = 0;
#if defined(__SSE2__)
  static const bool avx = __builtin_cpu_supports("avx");
  done = avx ? FirAvx(k, x, y, count, taps) : FirSse2(k, x, y, count, taps);
#endif
  FirPlain(k, x, y, done, count, taps);
}

}  // namespace

void funcMRVFir(uint16_t* levels, int count, const double* kernel, int taps, int centre,
                int maximum, int minimum) {
  if (!levels || !kernel || taps <= 0 || count <= 0) return;
  // The history of inputs, taps - 1 zeros first: x[taps - 1 + n] is input n,
  // and the kernel turned round.
  std::vector<double> x(static_cast<size_t>(taps - 1 + count), 0.0);
  for (int n = 0; n < count; ++n)
    x[static_cast<size_t>(taps - 1 + n)] = static_cast<double>(levels[n]) - centre;
  std::vector<double> turned(kernel, kernel + taps);
  std::reverse(turned.begin(), turned.end());
  std::vector<double> y(static_cast<size_t>(count));
  Fir(turned.data(), x.data(), y.data(), count, taps);
  for (int n = 0; n < count; ++n) {
    const int v = centre + static_cast<int>(y[static_cast<size_t>(n)]);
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
