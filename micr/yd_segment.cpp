// The own decoder's segmentation: where characters start in the prepared
// waveform, and the signed lobes (peaks) that describe each of them.
#include <algorithm>
#include <cstring>

#include "core/apilog.h"
#include "micr/yd_decoder.h"

namespace {

constexpr int kRecords = 400;
constexpr int kMaxPeaks = 12;
YDCharRecord g_records[kRecords];
int g_lowerThreshold = -32;
int g_upperThreshold = 32;

constexpr int kWindow = 167;
constexpr int kWideWindow = 182;
constexpr int kNarrowLobe = 16;   // lobes shorter than this are narrow
constexpr int kMaxClimb = 15;
constexpr int kSplitDepth = 20;
constexpr int kSplitSpacing = 13;

struct PassState {
  int count = 0;
  int width = 0;
  int lobeStart[kMaxPeaks] = {};
  int widthAt[kMaxPeaks] = {};
};

// One lobe [from, to) of sign sign (+1 above the upper threshold, -1 below
// the lower one) turned into zero, one or two peaks.
void LobePeaks(YDCharRecord& r, PassState& st, const uint16_t* s, int from, int to,
               int sign, int start, int end, int base) {
  auto lvl = [&](int i) { return sign * (static_cast<int>(s[i]) - base); };
  auto store = [&](int pos, int width, int charWidth) {
    if (st.count >= kMaxPeaks) return;
    const int k = st.count++;
    r.peakPosition[k] = pos - start;
    r.peakHeight[k] = static_cast<int>(s[pos]) - base;
    r.peakWidth[k] = width;
    st.width = charWidth;
    st.lobeStart[k] = from;
    st.widthAt[k] = charWidth;
  };
  const int len = to - from;
  int top = from;
  for (int i = from + 1; i < to; ++i)
    if (lvl(i) > lvl(top)) top = i;
  if (len < kNarrowLobe) {
    // A narrow lobe counts only when it stands out within 10 samples.
    int best = -1, bestLevel = 0;
    for (int i = std::max(0, top - 10); i < std::min(end, top + 10); ++i)
      if (lvl(i) > bestLevel) bestLevel = lvl(i), best = i;
    if (best == top) store(top, len, to - start);
    return;
  }
  // Wide lobe: climb from both ends to find the first and the last top.
  int first = from;
  if (sign > 0) {
    for (int steps = 0; steps < kMaxClimb && first + 1 < to && lvl(first + 1) > lvl(first); ++steps)
      ++first;
  } else {
    while (first + 1 < to && lvl(first + 1) >= lvl(first)) ++first;
  }
  int last = to - 1;
  while (last - 1 >= from && lvl(last - 1) >= lvl(last)) --last;
  if (first >= last) {
    store(first, len, to - start);
    return;
  }
  int valley = first;
  for (int i = first + 1; i <= last; ++i)
    if (lvl(i) < lvl(valley)) valley = i;
  int p1 = from;
  for (int i = from; i < valley; ++i)
    if (lvl(i) >= lvl(p1)) p1 = i;
  int p2 = valley;
  for (int i = valley; i < to; ++i)
    if (lvl(i) >= lvl(p2)) p2 = i;
  if (p1 < valley && lvl(p1) - lvl(valley) >= kSplitDepth &&
      lvl(p2) - lvl(valley) >= kSplitDepth && valley < p2 && p2 - p1 >= kSplitSpacing) {
    store(p1, valley - from, valley - start);
    store(p2, (p1 - from) - (valley - from), to - start);
  } else {
    store(lvl(p2) > lvl(p1) ? p2 : p1, len, to - start);
  }
}

}  // namespace

YDCharRecord* funcYDRecords() { return g_records; }

void funcYDSetLobeThresholds(int lower, int upper) {
  g_lowerThreshold = lower;
  g_upperThreshold = upper;
}

void funcYDLobeThresholds(int* lower, int* upper) {
  if (lower) *lower = g_lowerThreshold;
  if (upper) *upper = g_upperThreshold;
}

int funcYDFindPeaks(int recordIndex, int start, const uint16_t* s, int end, int base) {
  if (recordIndex < 0 || recordIndex >= kRecords || !s) return start + 1;
  YDCharRecord& r = g_records[recordIndex];
  int window = std::min(kWindow, end - start);
  int up = g_upperThreshold, lo = g_lowerThreshold;
  int passes = 1;
  int resume = start;
  for (int pass = 1; pass <= passes; ++pass) {
    PassState st;
    r.offset = start;
    int i = start;
    const int limit = std::min(start + window, end);
    while (i < limit) {
      auto rel = [&](int k) { return static_cast<int>(s[k]) - base; };
      if (i + 2 < end && rel(i) > up && rel(i + 1) > up && rel(i + 2) > up) {
        int j = i;
        while (j < limit && rel(j) > up) ++j;
        LobePeaks(r, st, s, i, j, +1, start, end, base);
        i = j;
      } else if (i + 2 < end && rel(i) < lo && rel(i + 1) < lo && rel(i + 2) < lo) {
        int j = i;
        while (j < limit && rel(j) < lo) ++j;
        LobePeaks(r, st, s, i, j, -1, start, end, base);
        i = j;
      } else {
        ++i;
      }
    }
    resume = i;
    // The list of this pass ends here, whatever an earlier pass stored.
    for (int k = st.count; k < kMaxPeaks; ++k)
      r.peakPosition[k] = r.peakWidth[k] = r.peakHeight[k] = 0;
    // Trailing positive lobes belong to the next character.
    bool again = false;
    for (int k = st.count - 1; k >= 1; --k) {
      if (pass == 1) {
        if (st.count >= 7) {
          up += 5, lo -= 5, again = true;
        } else if (st.count < 4) {
          up -= 5, lo += 5;
          if (up > 10) again = true;
        } else {
          bool small = true;
          for (int m = 0; m < st.count; ++m)
            if (r.peakHeight[m] <= -100 || r.peakHeight[m] >= 100) small = false;
          if (small && st.count < 6 && up > 18) up -= 5, lo += 5, again = true;
        }
      }
      if (r.peakHeight[k] < 0) break;
      if (pass == 1 && st.width > 100) {
        std::memset(&r, 0, sizeof r);
        window = std::min(kWideWindow, end - start);
        again = true;
        break;
      }
      resume = st.lobeStart[k];
      st.width = st.widthAt[k];
      r.peakPosition[k] = r.peakWidth[k] = r.peakHeight[k] = 0;
    }
    r.width = st.width;
    if (again && pass == 1) passes = 2;
  }
  r.offset = start;
  return resume;
}

int funcYDSegment(const uint16_t* s, int byteCount) {
  std::memset(g_records, 0, sizeof g_records);
  if (!s || byteCount <= 0) return 0;
  const int n = byteCount / 2;
  int burst = -1;
  for (int i = 50; i < n - 6; ++i) {
    int steps = 0;
    for (int k = 0; k < 5; ++k) {
      const int d = static_cast<int>(s[i + k + 1]) - static_cast<int>(s[i + k]);
      if (d > 96 || d < -96) ++steps;
    }
    if (steps >= 3) {
      burst = i;
      break;
    }
  }
  int scanEnd;
  if (burst < 0) scanEnd = n - 167;
  else if (burst > 15199) scanEnd = burst - 167;
  else scanEnd = n > 15167 ? 15000 : n - 167;
  const int dataEnd = std::min(n, scanEnd + 167);

  long sum = 0;
  const int baseCount = std::min(n, 300);
  for (int i = 0; i < baseCount; ++i) sum += s[i];
  const int base = baseCount > 0 ? static_cast<int>(sum / baseCount) : 0;

  const int model = funcYDModelCode();
  const int thr = (model == 5 || model == 8 || model == 9) ? 24 : 32;
  int count = 0;
  int previous = -1000;
  int steps = 0;
  for (int i = 50; i < scanEnd && steps < 100000; ++steps) {
    const int b = base + 25;
    if (s[i] > b && s[i + 1] > b && s[i + 2] > b) {
      if (count >= 398) break;
      funcYDSetLobeThresholds(-thr, thr);
      int next = funcYDFindPeaks(count, i - 1, s, dataEnd, base);
      const bool tooClose = next < previous + 5;
      const int returned = next;
      if (g_records[count].width < 50 || tooClose) {
        std::memset(&g_records[count], 0, sizeof(YDCharRecord));
        if (tooClose) {
          funcApiLogf("BUG FIX:::::iIndex = %d, iChar = %d, iCount = %d", next, count, 3);
          next += 5;
        }
      } else {
        ++count;
      }
      previous = returned;
      i = next + 1;
    } else {
      ++i;
    }
  }
  return count;
}
