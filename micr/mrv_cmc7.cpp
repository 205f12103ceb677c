// The second decoder's CMC7 reader: strokes found as dips of the low-passed
// waveform, gap widths learned from their histogram, and each run of seven
// strokes turned into a 6-bit code of its long gaps.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "micr/cmc7_codes.h"
#include "micr/mrv_decoder.h"

namespace {

constexpr int kMaxStrokes = 600;
constexpr int kSentinel = 65535;
constexpr int kLineChars = 200;
constexpr int kNoIndex = -100000;

// The forward table reads the gaps in waveform order (the first interval
// is bit 0, as the shared code counts it); the reverse table reads a
// waveform turned round, the mirrored code.
struct Tables {
  char forward[kCMC7Codes + 1];
  char reverse[kCMC7Codes + 1];
  Tables() {
    for (int code = 0; code < kCMC7Codes; ++code) {
      forward[code] = funcCMC7CodeChar(code);
      reverse[code] = funcCMC7CodeChar(funcCMC7MirrorCode(code));
    }
    forward[kCMC7Codes] = reverse[kCMC7Codes] = 0;
  }
};
const Tables kTables;

int g_position[kMaxStrokes + 1];
int g_level[kMaxStrokes + 1];
MRVGapThresholds g_gap = {1, 1000, 501, 1250, 1400, 6006, 9009};
bool g_check = true;
int g_lastAccepted = kNoIndex;
char g_line[kLineChars + 1];
int g_code[kLineChars];
int g_firstStroke[kLineChars];

void ClearArrays() {
  std::memset(g_position, 0, sizeof g_position);
  std::memset(g_level, 0, sizeof g_level);
  std::memset(g_code, 0, sizeof g_code);
  std::memset(g_firstStroke, 0, sizeof g_firstStroke);
}

int Rejects(const char* line) {
  int n = 0;
  for (; *line; ++line) n += *line == '@';
  return n;
}

// Interval after stroke k; past the end of the list it reads as a
// separator.
int Interval(int k, int n) {
  if (k < 0 || k + 1 > n || k + 1 > kMaxStrokes) return kSentinel;
  return g_position[k + 1] - g_position[k];
}

// One pass: strokes, statistics, gaps. Answers the rejects, or -1 when
// automatic and the waveform is not CMC7.
int Pass(const uint16_t* levels, const int* distances, int count, bool automatic,
         const char* table, char* line) {
  int n = 0;
  funcMRVFindStrokes(levels, distances, count, &n);
  if (!funcMRVGapStatistics(n, automatic)) return -1;
  return funcMRVDecodeGaps(n, table, line);
}

}  // namespace

const char* funcMRVForwardTable() { return kTables.forward; }
const char* funcMRVReverseTable() { return kTables.reverse; }
int* funcMRVStrokePositions() { return g_position; }
int* funcMRVStrokeLevels() { return g_level; }
MRVGapThresholds funcMRVGapThresholds() { return g_gap; }
void funcMRVSetStrokeCheck(bool on) { g_check = on; }
char* funcMRVCMC7Line() { return g_line; }

void funcMRVSetGapThresholds(int S, int L) {
  g_gap.shortMode = S;
  g_gap.longMode = L;
  g_gap.mid = (S + L) / 2 + 1;
  g_gap.longMax = L * 125 / 100;
  g_gap.sep = L * 140 / 100;
  g_gap.pitch = 3 * (L + 2 * S);
  g_gap.blank = 9 * (L + 2 * S) / 2;
}

void funcMRVReverseInvert(uint16_t* levels, int count) {
  if (!levels) return;
  for (int i = 0, j = count - 1; i < j; ++i, --j) {
    const uint16_t a = levels[i], b = levels[j];
    levels[i] = static_cast<uint16_t>(255 - b);
    levels[j] = static_cast<uint16_t>(255 - a);
  }
}

int funcMRVStrokeCentre(const uint16_t* v, int count, int* centre, int scanIndex) {
  const int c = *centre;
  int lowest = v[c];
  int leftTop = c, leftLevel = v[c];
  for (int k = c - 1; k >= 0 && k >= c - 20; --k) {
    if (v[k] >= leftLevel) {
      leftLevel = v[k], leftTop = k;
    } else if (leftLevel > 112) {
      lowest = std::min<int>(lowest, v[k]);
      if (v[k] < leftLevel - 20) break;
    }
  }
  int rightTop = c, rightLevel = v[c];
  for (int k = c + 1; k < count && k <= c + 20; ++k) {
    if (v[k] >= rightLevel) {
      rightLevel = v[k], rightTop = k;
    } else if (rightLevel > 112) {
      lowest = std::min<int>(lowest, v[k]);
      if (v[k] < rightLevel - 20) break;
    }
  }
  const int r = rightLevel - lowest, l = leftLevel - lowest;
  const int depth = 2 * r / 3 < l / 3 ? 2 * r : l;
  const int t = lowest + depth / 3;
  int le = c, re = c;
  while (le > leftTop && v[le] <= t) --le;
  while (re < rightTop && v[re] <= t) ++re;
  *centre = (le + re) / 2;
  return re - scanIndex > 0 ? re - scanIndex : 0;
}

bool funcMRVStrokeCheckAt(const int* d, int* index) {
  const MRVStroke* st = funcMRVStroke();
  const int L = st->length;
  const int x = *index;
  if (d[x] >= st->meanDeviation - st->meanDeviation / 10) return false;
  if (std::abs(x - g_lastAccepted) < L / 2) return false;
  const int far = L > 23 ? 7 : 5, near = L > 23 ? 3 : 2;
  for (int k = x - far; k < x - near; ++k)
    if (d[k + 1] > d[k]) return false;
  for (int k = x + near; k < x + far; ++k)
    if (d[k + 1] < d[k]) return false;
  int best = x - 5;
  for (int k = x - 4; k <= x + 5; ++k)
    if (d[k] < d[best]) best = k;
  *index = best;
  g_lastAccepted = best;
  return true;
}

namespace {
int g_distanceCount = 0;  // entries of the distance signal of this pass
}

bool funcMRVStrokeCheck(int centre, const int* distances) {
  const MRVStroke* st = funcMRVStroke();
  if (!st->learned || !g_check || !distances) return true;
  const int base = centre - 3 * st->length / 4;
  for (int k = -2; k <= 2; ++k) {
    int x = base + k;
    // The check reads 7 distances either side of x.
    if (x - 7 < 0 || x + 7 >= g_distanceCount) continue;
    if (funcMRVStrokeCheckAt(distances, &x)) return true;
  }
  return false;
}

int funcMRVFindStrokes(const uint16_t* v, const int* distances, int count, int* outCount) {
  g_distanceCount = count;
  // Every pass starts without an accepted stroke: one accepted in an
  // earlier pass over these levels, or in the last document, must not keep
  // the check from taking a stroke at the same place.
  g_lastAccepted = kNoIndex;
  int n = 0;
  int c = 256, ci = 0;
  int i = 1;
  while (i < count) {
    const int lv = v[i];
    if (lv < 144 && lv < c) {
      c = lv, ci = i;
      ++i;
      continue;
    }
    if (c <= 255 && i + 2 < count && lv > c + 20 && v[i + 1] > c + 20 && v[i + 2] > c + 20) {
      int skip = 0;
      if (i - ci < 24) {
        int last = i - 1;
        while (last > ci && v[last] != c) --last;
        int centre = (last + ci) / 2;
        if (i - centre < 12) {
          const int prev = n > 0 ? g_position[n - 1] : -1;
          const int bound = (n > 0 && prev > centre - 12) ? prev : centre - 12;
          int top = -1;
          for (int k = centre - 1; k > bound && k >= 0; --k) {
            if (v[k] < c && centre - k <= 8) {
              top = -1;
              break;
            }
            top = std::max<int>(top, v[k]);
          }
          if (top > c + 20 && n > 0 && centre - prev < 20 && prev >= 0 && v[prev] < 20) {
            int k = centre - 1;
            while (k > 0 && v[k - 1] >= v[k]) --k;
            if (centre - 1 >= 0 && v[k] - c < 40) top = -1;
          }
          if (top > c + 20) {
            skip = funcMRVStrokeCentre(v, count, &centre, i);
            if (funcMRVStrokeCheck(centre, distances) && n < kMaxStrokes) {
              g_position[n] = centre;
              g_level[n] = c;
              ++n;
            } else {
              skip = 0;
            }
          }
        }
      }
      // The dip search starts again at this level.
      c = 255;
      i += skip;
      continue;
    }
    ++i;
  }
  g_position[n] = kSentinel;
  if (outCount) *outCount = n;
  return n;
}

int funcMRVGapStatistics(int n, bool automatic) {
  int hist[100] = {};
  int typical = 0;
  for (int k = 0; k + 1 < n; ++k) {
    const int d = g_position[k + 1] - g_position[k];
    if (d >= 0 && d < 100) ++hist[d];
    if (d >= 8 && d <= 19) ++typical;
  }
  if (automatic && (typical < 5 || 3 * typical < n)) return 0;
  const int noise = n / 20 + 2;
  // One mode: the highest bin until two bins in a row fall below noise
  // after it.
  auto walk = [&](int from, int* end) {
    int bestVal = 0, mode = -1, below = 0;
    for (int b = from; b < 100; ++b) {
      const int h = hist[b];
      if (bestVal >= noise) {
        if (h > bestVal) {
          bestVal = h, mode = b, below = 0;
        } else if (h < noise) {
          if (++below >= 2) {
            *end = b + 1;
            return mode;
          }
        } else {
          below = 0;
        }
      } else if (h > 0 && h >= bestVal) {
        bestVal = h, mode = b;
      }
    }
    *end = 100;
    return mode;
  };
  int end = 0;
  int S = walk(0, &end);
  if (S < 0) S = 1;
  int unused = 0;
  int L = end < 100 ? walk(end, &unused) : -1;
  if (L < 0) L = 1000;
  funcMRVSetGapThresholds(S, L);
  return 1;
}

int funcMRVDecodeGaps(int n, const char* table, char* line) {
  const int mid = g_gap.mid, longMax = g_gap.longMax, sep = g_gap.sep;
  int i = 0, j = 0, lastStart = 0;
  while (i < n && j < kLineChars - 1) {
    // Eight strokes before a separator: one of the outer two is extra.
    bool sepSeen = false;
    for (int k = 0; k < 6; ++k)
      if (Interval(i + k, n) > sep) {
        sepSeen = true;
        break;
      }
    if (!sepSeen && Interval(i + 6, n) <= sep && Interval(i + 7, n) > sep && i + 7 < n) {
      const int a = g_level[i + 7], b = g_level[i];
      bool extraFirst = false, extraLast = false;
      if (a < 128 && b < 128) {
        extraFirst = 2 * (128 - b) < 128 - a;
        extraLast = 2 * (128 - a) < 128 - b;
      } else if (a < 128) {
        extraFirst = true;
      } else {
        extraLast = true;
      }
      if (extraLast && b < 108) {
        for (int k = i + 6; k >= i; --k) g_position[k + 1] = g_position[k], g_level[k + 1] = g_level[k];
        ++i;
      } else if (extraFirst && a < 108) {
        ++i;
      }
    }
    if (Interval(i, n) > 2 * longMax) {
      ++i;
      continue;
    }
    int code = 0, shorts = 0, mediums = 0, firstLong = -1;
    for (int k = 0; k < 6; ++k) {
      const int d = Interval(i + k, n);
      if (d > longMax && firstLong < 0) firstLong = k;
      if (d > sep) {
        code = 0;
        break;
      }
      if (d < mid) ++shorts;
      else if (d <= longMax) ++mediums;
      code >>= 1;
      if (d >= mid) code += 32;
    }
    const int start = i;
    char ch = table[code & 63];
    if (ch == '@') {
      if (firstLong == 0) {
        ++i;
        continue;
      }
      if (!(shorts == 4 && mediums == 2) || firstLong >= 0) {
        i = firstLong >= 0 ? i + firstLong + 1 : i + 7;
        code = 0;
      } else {
        i += 7;
      }
    } else {
      i += 7;
    }
    if (j > 0 && start < n) {
      while (g_position[start] - lastStart >= g_gap.blank && j < kLineChars - 1) {
        line[j++] = ' ';
        lastStart += g_gap.pitch;
      }
    }
    if (j >= kLineChars - 1) break;
    line[j] = ch;
    if (ch != '@' && Interval(i - 1, n) < longMax) ++i;
    g_code[j] = code;
    g_firstStroke[j] = start;
    lastStart = g_position[std::min(start, n - 1)];
    ++j;
  }
  line[j] = 0;
  return Rejects(line);
}

int funcMRVDecodeCMC7(uint16_t* levels, int* distances, int count, bool automatic) {
  g_line[0] = 0;
  ClearArrays();
  if (!levels || !distances || count <= 0) return automatic ? -1 : 0;
  funcMRVLowPass(levels, count, 128, 255, 0);
  funcMRVStrokeFilter(levels, distances, count, 0, 128, 255, 0);
  const char* fwd = kTables.forward;
  g_check = true;
  int r = Pass(levels, distances, count, automatic, fwd, g_line);
  if (r < 0) return -1;
  if (r > 0) {
    const int r1 = r;
    g_check = false;
    ClearArrays();
    const int r2 = Pass(levels, distances, count, automatic, fwd, g_line);
    if (r2 < 0) return -1;
    if (r1 < r2) {
      g_check = true;
      ClearArrays();
      Pass(levels, distances, count, automatic, fwd, g_line);
      r = r1;
    } else {
      r = r2;
    }
  }
  std::reverse(g_line, g_line + std::strlen(g_line));
  if (r > 0) {
    funcMRVReverseInvert(levels, count);
    ClearArrays();
    if (g_check) funcMRVStrokeFilter(levels, distances, count, 0, 128, 255, 0);
    char second[kLineChars + 1] = {};
    Pass(levels, distances, count, false, kTables.reverse, second);
    if (Rejects(second) < r) std::memcpy(g_line, second, sizeof second);
  }
  return 0;
}
