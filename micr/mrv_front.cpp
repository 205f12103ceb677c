// The second decoder's front end: its input format, the conversion of the
// raw samples, the choice of font and the line handed out.
#include <algorithm>
#include <cstring>

#include "micr/mag_signal.h"
#include "micr/mrv_decoder.h"

namespace {

constexpr size_t kLevelWords = 32768;

// MRVFormat, the input format MRVMICRSetFormat sets; a decode works on a
// copy of it.
micr::MagFormat g_format;
uint16_t g_levels[kLevelWords];
int g_distances[kLevelWords];
uint16_t g_resample[kLevelWords];
int g_lastFont = 0;
char g_line[200];
bool g_kernelBuilt = false;

}  // namespace

int MRVMICRSetFormat(int kind, int, int minimum, int maximum, int rate, int order, int, int) {
  switch (kind) {
    case 1: g_format = {1, 0, 255, micr::kWorkRate, 1}; break;
    case 9: g_format = {1, 0, 255, micr::kWorkRate, 0}; break;
    case 2: g_format = {2, 0, 1023, micr::kWorkRate, 0}; break;
    case 10: g_format = {2, 0, 1023, micr::kWorkRate, 1}; break;
    case 3:
      g_format = {3, 0, 65535, rate, 0};
      micr::BuildCubicTables();
      break;
    case 11:
      g_format = {3, 0, 65535, rate, 1};
      micr::BuildCubicTables();
      break;
    default:
      g_format = {0, minimum, maximum, rate, order};
      if (rate != micr::kWorkRate) micr::BuildCubicTables();
      break;
  }
  funcMRVBuildLowPass();
  g_kernelBuilt = true;
  return 0;
}

void funcMRVCubicTables() { micr::BuildCubicTables(); }

int funcMRVResample(uint16_t* output, const uint16_t* input, int count, int inRate, int outRate) {
  if (!output || !input) return 0;
  return micr::Resample(output, kLevelWords, input, count, inRate, outRate);
}

int funcMRVNormalise(uint16_t* output, const uint16_t* input, int count) {
  if (!output || !input) return 0;
  if (g_format.kind != 1 && g_format.kind != 2 && g_format.kind != 3) return count;
  micr::MagFormat work = g_format;
  return micr::Normalise(work, micr::OrderRule::kSecond, output, kLevelWords, input, count,
                         g_resample);
}

int funcMRVLastFont() { return g_lastFont; }

int MRVMICRDecode(const uint16_t* samples, int count, int font, int endTrim, int startTrim) {
  if (!g_kernelBuilt) {
    funcMRVBuildLowPass();
    g_kernelBuilt = true;
  }
  if (!samples || count < 0) count = 0;
  const int taken = std::min(count, micr::kMaxSamples);
  int c = 0;
  const int rate = g_format.kind == 3 ? micr::kWorkRate : g_format.rate;
  if (taken > 0) {
    if (g_format.kind == 1 || g_format.kind == 2 || g_format.kind == 3) {
      c = funcMRVNormalise(g_levels, samples, taken);
    } else {
      c = taken;  // custom samples are taken as levels
      for (int i = 0; i < c; ++i) g_levels[i] = static_cast<uint16_t>(std::min<int>(samples[i], 255));
    }
  }
  // Trims in 1/10000 s; negative trims count as none.
  const int64_t endCut = endTrim > 0 ? std::min<int64_t>(c, int64_t{endTrim} * rate / 10000) : 0;
  const int64_t startCut = startTrim > 0 ? std::min<int64_t>(c, int64_t{startTrim} * rate / 10000) : 0;
  const int end = static_cast<int>(c - endCut);
  const int start = startTrim > 0 ? static_cast<int>(c - startCut) : 0;
  char* cmc7 = funcMRVCMC7Line();
  char* e13b = funcMRVE13BLine();
  if (start >= end) {
    // Nothing to decode: no line of an earlier document survives.
    cmc7[0] = 0;
    e13b[0] = 0;
    return 0;
  }
  uint16_t* lv = g_levels + start;
  const int n = end - start;
  if (font == 1) {
    cmc7[0] = 0;
    funcMRVDecodeCMC7(lv, g_distances, n, false);
    g_lastFont = 1;
  } else if (font == 2) {
    e13b[0] = 0;
    funcMRVDecodeE13B(lv, n);
    g_lastFont = 2;
  } else {
    cmc7[0] = 0;
    g_lastFont = 1;
    if (funcMRVDecodeCMC7(lv, g_distances, n, true) == -1) {
      e13b[0] = 0;
      funcMRVDecodeE13B(lv, n);
      g_lastFont = 2;
    }
  }
  return 0;
}

const char* funcMRVBuildCodeline(int mode, char reject) {
  g_line[0] = 0;
  const char* src = g_lastFont == 2 ? funcMRVE13BLine() : g_lastFont == 1 ? funcMRVCMC7Line() : "";
  if (mode < 0 || mode > 2) return g_line;
  size_t w = 0;
  bool lastBlank = false;
  for (const char* p = src; *p && w < sizeof g_line - 1; ++p) {
    char ch = *p == '@' ? reject : *p;
    if (*p == ' ') {
      if (mode == 0) continue;
      if (mode == 1 && lastBlank) continue;
      lastBlank = true;
    } else {
      lastBlank = false;
    }
    g_line[w++] = ch;
  }
  while (w > 0 && g_line[w - 1] == ' ') --w;
  g_line[w] = 0;
  return g_line;
}

int MRVMICRGetCodeline(int mode, char reject, char* output) {
  const char* line = funcMRVBuildCodeline(mode, reject);
  const size_t n = std::strlen(line);
  if (output) std::memcpy(output, line, n + 1);
  return static_cast<int>(n);
}
