// funcFormatMICR: "MICR: Format" 0 and 1 drop the blanks (0 puts an 'E'
// in front), 3 re-spaces the line by the positions the own decoder
// measured for its characters.
#include "micr/micr_format.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/apilog.h"
#include "core/param_ids.h"
#include "core/param_store.h"
#include "micr/yd_decoder.h"

namespace {

constexpr int kMaxReads = 100;
constexpr int kWalkInput = 66;
constexpr int kShortened = 65;

// Copies src into dst (capacity bytes), cut to fit.
void CopyBounded(char* dst, std::size_t capacity, const char* src) {
  const std::size_t n = ::strnlen(src, capacity - 1);
  std::memmove(dst, src, n);
  dst[n] = '\0';
}

// 'E' (when wanted) and the non-blank characters of line, in place.
void DropBlanks(char* line, std::size_t capacity, bool withE) {
  // Work on a copy so that the 'E' never overwrites an unread character.
  std::size_t len = ::strnlen(line, capacity - 1);
  char* copy = static_cast<char*>(std::malloc(len + 1));
  if (copy == nullptr) return;
  std::memcpy(copy, line, len);
  copy[len] = '\0';
  std::size_t k = 0;
  if (withE && k + 1 < capacity) line[k++] = 'E';
  for (std::size_t i = 0; i < len && k + 1 < capacity; ++i)
    if (copy[i] != ' ') line[k++] = copy[i];
  line[k] = '\0';
  std::free(copy);
}

// Leaves out blanks that are followed by two more blanks, from the left,
// while more than 65 characters would remain; then ends after 65.
void Shorten(char* out) {
  char copy[kFormatMaxOutput + 1];
  CopyBounded(copy, sizeof copy, out);
  const int len = static_cast<int>(std::strlen(copy));
  int dropped = 0, kept = 0;
  for (int i = 0; i < len && kept < kShortened; ++i) {
    if (copy[i] == ' ' && copy[i + 1] == ' ' && copy[i + 2] == ' ' && len - dropped > kShortened) {
      ++dropped;
      continue;
    }
    out[kept++] = copy[i];
  }
  out[kept] = '\0';
}

// The re-spacing walk over the line S and the peak read T with offsets O.
// out receives at most kFormatMaxOutput characters and a NUL.
void Respace(const char* S, const char* T, const int* O, char* out) {
  const int lenS = static_cast<int>(std::strlen(S));
  const int pitch = funcMeasureMICRPitch(O, std::min({lenS - 1, kFormatMaxOutput, kMaxReads - 1})).Samples();
  int expected = (O[1] - O[0] > 0) ? O[0] - pitch : O[0] + pitch;

  int i = 0, j = 0, k = 0;
  while (j < kWalkInput && j < lenS && k < kFormatMaxOutput && i + 2 < kMaxReads) {
    int d = std::abs(O[i] - expected);
    if (funcLogLevel() > 2)
      funcApiLogf("iIndex1 %d, iIndexSrc %d  (%c, %c), iCharOffset %d, iCharSize %d", i, j, T[i], S[j], d,
                  pitch);
    if (d < pitch + pitch / 2) {
      if (S[j] != T[i] && S[j] == ' ') {
        out[k++] = ' ';
        ++j;
      } else if (S[j] != T[i] && j < kMaxReads && T[j] == ' ') {
        expected = O[i];
        ++i;
      }
      if (k >= kFormatMaxOutput || i + 2 >= kMaxReads) break;
      if (S[j] == T[i] || (S[j + 1] == T[i + 1] && S[j + 2] == T[i + 2])) {
        out[k++] = S[j];
        ++j;
        expected = O[i];
        ++i;
      } else if (j == 0 && S[0] == ':' && S[0] == T[i + 1]) {
        out[k++] = S[0];
        if (k < kFormatMaxOutput && S[1] != '\0') out[k++] = S[1];
        j = 2;
        expected = O[i];
        ++i;
      } else {
        CopyBounded(out, kFormatMaxOutput + 1, S);
        return;
      }
    } else {
      while (d >= pitch / 2 && k < kFormatMaxOutput && pitch > 0) {
        out[k++] = ' ';
        d -= pitch;
        if (expected < O[i]) {
          expected += pitch;
          if (O[i] - expected < pitch) expected = O[i] - pitch;
        } else {
          expected -= pitch;
          if (O[i] - expected < pitch) expected = O[i] + pitch;
        }
      }
      while (j < lenS && S[j] == ' ') ++j;
      while (i + 2 < kMaxReads && T[i] == ' ') {
        expected = O[i];
        ++i;
      }
      if (pitch <= 0) break;
    }
  }
  out[k] = '\0';
}

}  // namespace

MICRPitch funcMeasureMICRPitch(const int* offsets, int count) {
  MICRPitch p;
  for (int i = 0; i < count && offsets[i] > 0; ++i) {
    const int gap = std::abs(offsets[i + 1] - offsets[i]);
    if (gap > 120 && gap < 250) {
      p.sum += gap;
      ++p.counted;
    }
  }
  return p;
}

int funcRespaceMICR(char* line, std::size_t capacity, const char* peakText, const int* offsets) {
  if (line == nullptr || capacity == 0 || peakText == nullptr || offsets == nullptr) return 0;
  // Two spare places behind each text for the look-ahead.
  char S[kFormatWorkChars + 3] = {};
  CopyBounded(S, std::min(kFormatWorkChars + 1, capacity), line);
  char T[kMaxReads + 3] = {};
  CopyBounded(T, kMaxReads, peakText);
  int O[kMaxReads + 3] = {};
  std::memcpy(O, offsets, sizeof(int) * kMaxReads);
  char out[kFormatMaxOutput + 1] = {};
  Respace(S, T, O, out);
  if (std::strlen(out) > static_cast<std::size_t>(kShortened)) Shorten(out);
  CopyBounded(line, capacity, out);
  return 0;
}

int funcFormatMICR(char* line, std::size_t capacity) {
  if (line == nullptr || capacity == 0) return 0;
  // Nothing is written unless the line changes.
  if (line[0] != '\0') {
    const int format = funcGetParam(kParamMicrFormat);
    if (format == 0 || format == 1) {
      DropBlanks(line, capacity, format == 0);
    } else if (format == 3) {
      const char* method = funcGetParamString(kParamMicrMethod);
      if (method == nullptr || std::strncmp(method, "MRV", 3) != 0) {
        char T[kMaxReads] = {}, tConf[kMaxReads] = {}, wave[kMaxReads] = {}, wConf[kMaxReads] = {};
        int O[kMaxReads] = {};
        funcYDGetMICRReads(T, tConf, O, wave, wConf);
        T[kMaxReads - 1] = tConf[kMaxReads - 1] = wave[kMaxReads - 1] = wConf[kMaxReads - 1] = '\0';
        if (funcLogLevel() > 2) {
          funcApiLog(line);
          funcApiLog(T);
          funcApiLog(tConf);
          funcApiLog(wave);
          funcApiLog(wConf);
        }
        funcRespaceMICR(line, capacity, T, O);
      }
    }
  }
  if (funcLogLevel() > 2)
    funcApiLogf("Final MICR [%.*s]", static_cast<int>(::strnlen(line, capacity)), line);
  return 0;
}
