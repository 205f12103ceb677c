// The second decoder's E13B reader: each character cut into nine segments
// of one pitch, the pattern of strong segments classified by rules and
// confirmed by the correlation of the segment extremes with the class.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "micr/mrv_decoder.h"

namespace {

constexpr int kWindow = 234;
constexpr int kPeakIndex = 49;
constexpr int kLine = 200;
constexpr int kMinPitch = 14, kMaxPitch = 17;
constexpr char kAlphabet[] = "0123456789:;<=";

const int kSmoothTaps[16] = {-1509, -1164, -1379, -1401, -1135, -499, 561, 2059,
                             3962,  6182,  8587,  11008, 13256, 15143, 16505, 17218};

struct Rule {
  int positive, negative, expected, forbidden, cls;
};
const Rule kRules[15] = {
    {81, 98, 48, 128, 6},    {74, 96, 40, 149, 4},    {65, 114, 34, 140, 9},
    {44, 80, 120, 131, 12},  {17, 98, 115, 140, 8},   {118, 120, 10, 129, 1},
    {113, 124, 8, 130, 2},   {113, 98, 3, 140, 3},    {115, 108, 6, 128, 7},
    {97, 120, 16, 134, 5},   {18, 73, 91, 164, 13},   {20, 74, 94, 161, 11},
    {32, 65, 97, 158, 0},    {16, 68, 84, 171, 10},   {4, 74, 78, 161, 11},
};

struct ClassRow {
  int coefficient[8];
  int positionMask;
};
const ClassRow kClasses[14] = {
    {{100, -87, 0, 0, 0, 0, 87, -100}, 97},   {{80, 0, 100, -68, -112, 0, 0, 0}, 28},
    {{105, -55, 0, 55, -105, 0, 0, 0}, 13},   {{75, 75, -105, 0, 0, -45, 0, 0}, 19},
    {{60, 0, -45, 0, 90, 0, -105, 0}, 42},    {{105, -55, 0, 0, 55, -105, 0, 0}, 25},
    {{40, -20, 22, -14, 0, 58, -86, 0}, 50},  {{80, -48, 84, -100, 40, -56, 0, 0}, 23},
    {{85, 85, -105, 0, 0, 105, -85, -85}, 115}, {{100, -35, -50, 0, 0, 45, -60, 0}, 50},
    {{100, 0, 0, -100, 0, 105, 0, -105}, 84}, {{70, 0, -70, 75, -75, 70, 0, -70}, 94},
    {{62, 0, 0, -62, 100, -100, 100, -100}, 112}, {{75, -75, 75, 0, -75, 75, 0, -75}, 91},
};

struct Segment {
  int area, extreme, position;
};
struct Slot {
  char character;
  int area, spread, count;
  unsigned score;
};

// Working state of one decode.
const uint16_t* g_levels = nullptr;
int g_count = 0;
int g_peak = 0;
int g_window[kWindow];
int g_pitch = 16;
Segment g_segment[9];
Slot g_slot[4];
int g_positive = 0, g_negative = 0, g_strong = 0;
char g_line[kLine + 1];

Slot& SlotOf(int p) { return g_slot[p - kMinPitch]; }

int Norm(const ClassRow& c) {
  int n = 0;
  for (int v : c.coefficient) n += v * v;
  return n;
}

int funcMRVClassify() {
  int cls = -1;
  for (const Rule& r : kRules) {
    if (((g_positive & r.positive) | (g_negative & r.negative)) != r.expected) continue;
    if (g_strong & r.forbidden) continue;
    if (cls >= 0 && cls != r.cls) return 15;
    cls = r.cls;
  }
  return cls < 0 ? 15 : cls;
}

}  // namespace

char* funcMRVE13BLine() { return g_line; }

int funcMRVFindPeak(int from) {
  int i = std::max(from, 0);
  while (i < g_count && g_levels[i] < 149) ++i;
  if (i >= g_count) return 0;
  int top = 0, saturated = 0;
  for (; i < g_count; ++i) {
    const int v = g_levels[i];
    if (v >= 253) ++saturated;
    if (v < 253 && v < top) break;
    top = std::max(top, v);
  }
  if (i >= g_count) return 0;
  g_peak = i - (saturated / 2 + 1);
  for (int k = 0; k < kWindow; ++k) {
    const int at = g_peak - kPeakIndex + k;
    g_window[k] = (at >= 0 && at < g_count) ? g_levels[at] : 128;
  }
  return 1;
}

int funcMRVSegments(int index, int pitch) {
  int total = 0;
  for (int s = 0; s < 9; ++s) {
    const int from = index + s * pitch;
    int sum = 0, low = 128, high = 128, lowAt = -1, highAt = -1;
    for (int k = from; k < from + pitch; ++k) {
      const int v = g_window[k];
      const int before = k > 0 ? g_window[k - 1] : 128;
      const int after = k + 1 < kWindow ? g_window[k + 1] : 128;
      sum += v;
      if (v <= 128 && v <= before && v <= after && v < low) low = v, lowAt = k;
      if (v > 128 && v >= before && v >= after && v > high) high = v, highAt = k;
    }
    Segment& g = g_segment[s];
    g.area = sum - pitch * 128;
    const int at = g.area <= 0 ? lowAt : highAt;
    g.extreme = (g.area <= 0 ? low : high) - 128;
    g.position = at >= 0 ? pitch - (at - from) : pitch / 2;
    if (s < 8) total += std::abs(g.area);
  }
  return total;
}

char funcMRVMatchPitch(int pitch) {
  const int A = funcMRVSegments(kPeakIndex - pitch / 2, pitch) / 8;
  int S = 0, M = 0;
  for (int s = 0; s < 8; ++s) S += g_segment[s].extreme, M += std::abs(g_segment[s].extreme);
  const int t = std::max(21, M / 12);
  g_positive = g_negative = g_strong = 0;
  for (int s = 1; s <= 8; ++s) {
    const int mag = std::abs(g_segment[s].extreme);
    if (mag <= t) continue;
    const int bit = 1 << (s - 1);
    if (g_segment[s].area <= 0) g_negative |= bit;
    else g_positive |= bit;
    if (mag > M / 7) g_strong |= bit;
  }
  Slot& slot = SlotOf(pitch);
  if (A < 100 && ((g_positive | g_negative) & ~1) == 0) {
    slot = {0, A, 0, 0, 0};
    return 0;
  }
  const int k = funcMRVClassify();
  int spread = 1, count = 1;
  uint64_t score = 0;
  if (k < 15) {
    const ClassRow& c = kClasses[k];
    spread = count = 0;
    for (int s = 1; s <= 7; ++s)
      if (c.positionMask & (1 << (s - 1))) {
        spread += std::abs(g_segment[s].position - g_segment[0].position);
        ++count;
      }
    const int mean = S >> 3;
    int64_t E = 0, C = 0;
    for (int s = 0; s < 8; ++s) {
      const int d = (g_segment[s].extreme - mean) >> 1;
      E += int64_t{d} * d;
      C += int64_t{c.coefficient[s]} * d;
    }
    const uint64_t divisor = static_cast<uint64_t>(Norm(c)) * static_cast<uint64_t>(E) / 100;
    score = divisor ? static_cast<uint64_t>(C * C) / divisor : 0;
  }
  const char ch = (k >= 15 || score < 83) ? '?' : kAlphabet[k];
  slot = {ch, A, spread, count, static_cast<unsigned>(std::min<uint64_t>(score, 0xFFFFFFFFu))};
  return ch;
}

char funcMRVBestPitch(int lo, int hi) {
  lo = std::max(lo, kMinPitch), hi = std::min(hi, kMaxPitch);
  for (int p = lo; p <= hi; ++p)
    if (SlotOf(p).character == 0 && funcMRVMatchPitch(p) == 0) return 0;
  int best = -1;
  for (int p = lo; p <= hi; ++p) {
    const Slot& s = SlotOf(p);
    if (s.character == 0 || s.character == '?') continue;
    if (best < 0 || s.score > SlotOf(best).score ||
        (s.score == SlotOf(best).score && s.spread > SlotOf(best).spread))
      best = p;
  }
  if (best < 0) return '?';
  g_pitch = best;
  return SlotOf(best).character;
}

char funcMRVReadChar() {
  for (Slot& s : g_slot) s.character = 0;
  char ch;
  if (g_pitch < kMinPitch || g_pitch > kMaxPitch) {
    g_pitch = 15;
    ch = funcMRVBestPitch(kMinPitch, kMaxPitch);
  } else {
    ch = funcMRVMatchPitch(g_pitch);
  }
  const int remembered = g_pitch;
  if (ch == 0) {
    g_pitch = remembered;
    return 0;
  }
  if (ch == '?' || SlotOf(g_pitch).score < 90) {
    ch = funcMRVBestPitch(g_pitch - 1, g_pitch + 1);
    if (ch == '?' || (ch != 0 && SlotOf(g_pitch).score < 88)) ch = funcMRVBestPitch(kMinPitch, kMaxPitch);
    if (ch == 0) {
      g_pitch = remembered;
      return 0;
    }
    if (SlotOf(g_pitch).score < 94 || ch == '?') {
      char c = '?';
      int votes = 0;
      for (int p = kMinPitch; p <= kMaxPitch; ++p) {
        const Slot& s = SlotOf(p);
        if (c == '?') {
          if (s.character != 0 && s.character != '?' && s.score >= 80) c = s.character, votes = 1;
        } else if (s.character == c && s.score >= 80) {
          if (++votes == 2) break;
        } else {
          c = '?', votes = 0;
        }
      }
      ch = c;
    }
  }
  if (ch == '?') g_pitch = remembered;
  return ch;
}

void funcMRVSmoothChar() {
  int taps[32];
  for (int k = 0; k < 16; ++k) taps[k] = taps[31 - k] = kSmoothTaps[k];
  int ring[32];
  for (int k = 0; k < 32; ++k) ring[k] = g_window[k] - 128;  // ring[k]: window level k
  int head = 0;  // oldest entry
  for (int j = 0; j <= 201; ++j) {
    ring[head] = g_window[32 + j] - 128;
    head = (head + 1) & 31;
    // Tap 0 on the newest entry.
    int64_t sum = 0;
    for (int t = 0; t < 32; ++t) sum += int64_t{taps[t]} * ring[(head + 31 - t) & 31];
    g_window[16 + j] = std::clamp(static_cast<int>(sum >> 17) + 128, 0, 255);
  }
}

int funcMRVDecodeE13B(const uint16_t* levels, int count) {
  std::memset(g_line, 0, sizeof g_line);
  g_levels = levels;
  g_count = levels ? count : 0;
  g_pitch = 16;
  std::memset(g_slot, 0, sizeof g_slot);
  int pos = kLine - 1, previous = 0, placed = 0, search = 51;
  char buf[kLine] = {};
  while (funcMRVFindPeak(search)) {
    const int peak = g_peak;
    char ch = funcMRVReadChar();
    if (ch == 0) {
      search = peak + g_pitch;
      continue;
    }
    if (ch == '?') {
      funcMRVSmoothChar();
      ch = funcMRVReadChar();
      if (ch == 0) ch = '?';
    }
    if (previous) {
      const int step = g_pitch * 77 / 8, half = step * 3 / 2;
      if (placed == 1 && previous < 1000 && (ch == ';' || peak - previous > half)) {
        ++pos;
        placed = 0;
      } else {
        for (int gap = peak - previous; gap > half && pos >= 2; gap -= step) buf[pos--] = ' ';
      }
    }
    if (pos <= 0) break;
    buf[pos--] = ch == '?' ? '@' : ch;
    ++placed;
    if (pos <= 0) break;
    previous = peak;
    search = peak + 8 * g_pitch;
  }
  const int n = kLine - 1 - pos;
  std::memcpy(g_line, buf + pos + 1, static_cast<size_t>(n));
  g_line[n] = 0;
  return 0;
}

const int* funcMRVSmoothTaps() { return kSmoothTaps; }
const int* funcMRVCoefficients(int cls) {
  return cls >= 0 && cls < 14 ? kClasses[cls].coefficient : nullptr;
}
int funcMRVPitch() { return g_pitch; }
