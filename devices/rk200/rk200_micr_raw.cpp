// The raw code-line event (event 6, "MICR Method" YD): both magnetic
// decoders read the waveform, the second decoder's line stands in for a
// poor own read with the automatic font, the two reads are merged, and the
// result becomes the back end's code line.
#include "devices/rk200/rk200_micr_raw.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "core/apilog.h"
#include "core/param_ids.h"
#include "core/param_store.h"
#include "core/scanner_models.h"
#include "core/state.h"
#include "devices/rk200/rk200_callbacks.h"
#include "devices/rk200/rk200_events.h"
#include "devices/rk200/rk200_session.h"
#include "micr/micr_format.h"
#include "micr/mrv_decoder.h"
#include "micr/yd_decoder.h"
#include "platform/devices/zo2viv/zo2viv.h"

namespace {

constexpr size_t kLine = 256;
constexpr size_t kSpareWords = 512;   // 1024 spare bytes behind each copy

char g_internalMRV[kLine];

void CountLine(const char* s, int* rejects, int* valid) {
  *rejects = *valid = 0;
  for (; *s; ++s) {
    if (*s == '@') ++*rejects;
    else if (*s != ' ') ++*valid;
  }
}

bool Either(char a, char b, const char* set) {
  return a != '\0' && b != '\0' && std::strchr(set, a) && std::strchr(set, b);
}

// The second decoder's rate, scaled alike when the own decoder stretched
// the waveform.
int SecondRate() {
  const int base = g_iScannerModel == kModelZE30 ? 74000 : g_iScannerModel == kModelRK240 ? 70866 : 63200;
  int num = 1, den = 1;
  funcYDRateFix(&num, &den);
  if (num <= 0 || den <= 0) return base;
  return static_cast<int>(static_cast<int64_t>(base) * den / num);
}

// One of the device's NUL-separated identification texts.
int ReadIdentityText(int index, char* text, size_t cap) {
  char buffer[257] = {};
  if (!text || cap == 0) return -1;
  text[0] = '\0';
  if ((RK2GetIdentification(funcRK200Session().dwDeviceID, buffer, 256) & 0xFF) == 0) return -1;
  size_t pos = 0;
  for (int i = 0; i < index && pos < 256; ++i) pos += std::strlen(buffer + pos) + 1;
  if (pos >= 256) return -1;
  std::snprintf(text, cap, "%s", buffer + pos);
  return 0;
}
int ReadProduct(char* text, size_t cap) { return ReadIdentityText(1, text, cap); }
int ReadSerial(char* text, size_t cap) { return ReadIdentityText(4, text, cap); }

}  // namespace

void funcRK200InstallMICRReaders() { funcYDSetIdentityReaders(ReadProduct, ReadSerial); }

const char* funcInternalMRVLine() { return g_internalMRV; }

void funcMergeMICRReads(const char* own, const char* second, char* merged, int* repaired, int* left) {
  const size_t lo = std::strlen(own), ls = std::strlen(second);
  size_t i = 0, j = 0, k = 0;
  *repaired = *left = 0;
  while ((i < lo || j < ls) && k < kLine - 1) {
    // A line that has ended offers no character: it settles nothing.
    const char a = i < lo ? own[i] : '\0', b = j < ls ? second[j] : '\0';
    if (a == b) {
      merged[k++] = a, ++i, ++j;
    } else if (a == ' ') {
      merged[k++] = ' ', ++i;
    } else if (b == ' ') {
      ++j;
    } else if (a == '\0' || b == '\0') {
      // Only one line has characters left: the own ones stay, the second
      // line's extra ones (rejects or not) are disagreements.
      if (a != '\0') {
        merged[k++] = a, ++i;
        if (a != '@') ++*left;
      } else {
        if (b != '@') ++*left;
        ++j;
      }
    } else if (a == '@') {
      merged[k++] = b, ++i, ++j, ++*repaired;
    } else if (b == '@') {
      merged[k++] = a, ++i, ++j;
    } else if (Either(a, b, "25")) {
      merged[k++] = a, ++i, ++j;
    } else if ((a == ':' && b == '4') || (a == '4' && b == ':')) {
      merged[k++] = b, ++i, ++j, ++*repaired;
    } else if (Either(a, b, "0569")) {
      merged[k++] = b, ++i, ++j, ++*repaired;
    } else {
      merged[k++] = a, ++i, ++j, ++*left;
    }
  }
  merged[k] = '\0';
}

bool funcTakeMergedReads(char* own, const char* second) {
  char merged[kLine];
  int repaired = 0, left = 0;
  funcMergeMICRReads(own, second, merged, &repaired, &left);
  const bool use = repaired < 3 && left == 0;
  if (funcGetParam(kParamOcrMicrVerifyLog) & 2) {
    if (repaired || left) funcDebugLogf("Magnetic MICR Event, Repaired %d, Left %d", repaired, left);
    else funcDebugLog("Magnetic MICR Review");
    funcDebugLogf("YD Combined => %s", own);
    funcDebugLogf("Internal MRV=> %s", second);
    funcDebugLogf(use ? "Updated     => %s" : "Ignored     => %s", use ? merged : own);
  }
  if (use) std::memcpy(own, merged, kLine);
  return use;
}

void cbMICRRaw(std::uintptr_t, std::uintptr_t waveform) {
  funcTrace("cbMICRRaw Start");
  RK200Session& s = funcRK200Session();
  char own[kLine] = "", ownConf[kLine] = "";
  s.RK200CodeLine[0] = '\0';
  if (waveform == 0) {
    funcTraceDetail("BAD_VALUE in cbMICRRaw");
    return;
  }
  const MICRWaveform* record = reinterpret_cast<const MICRWaveform*>(waveform);
  funcTraceDetail("cbMICRRaw buffer %" PRIuPTR ", Size %d", waveform, static_cast<int>(record->size));
  const int size = record->size > 0 && record->size <= 0x7FFFFFFEu ? static_cast<int>(record->size & ~1u) : 0;
  std::memset(g_internalMRV, 0, sizeof g_internalMRV);

  const size_t count = static_cast<size_t>(size) / 2;
  std::unique_ptr<uint16_t[]> first, second;
  if (count > 0 && record->samples) {
    first.reset(new (std::nothrow) uint16_t[count + kSpareWords]());
    second.reset(new (std::nothrow) uint16_t[count + kSpareWords]());
  }
  if (first && second) {
    std::memcpy(second.get(), record->samples, count * 2);
    if (g_iScannerModel == kModelRK440) std::reverse_copy(record->samples, record->samples + count, first.get());
    else std::memcpy(first.get(), record->samples, count * 2);

    funcYDDecodeMICR(second.get(), size, own, ownConf,
                     {funcGetParam(kParamFrontColor), funcGetParam(kParamRearColor), funcGetParam(kParamOcrMicrVerifyLog)});
    const int font = funcGetParam(kParamMicrFont);
    if (font == 1 || font == 2) MRVMICRSetFormat(3, 0, 0, 255, SecondRate(), 1, 0, 0);
    if (font == 1) {
      MRVMICRDecode(first.get(), static_cast<int>(count), 2, 0, 0);
      std::memset(g_internalMRV, 0, sizeof g_internalMRV);
      MRVMICRGetCodeline(1, '@', g_internalMRV);
    } else if (font == 2) {
      MICRAutoFontE13B = 1;
      int k, v;
      CountLine(own, &k, &v);
      MRVMICRDecode(first.get(), static_cast<int>(count), 0, 0, 0);
      if (v < 5 || k > 4) {
        MRVMICRGetCodeline(2, '@', g_internalMRV);
        int m, n;
        CountLine(g_internalMRV, &m, &n);
        if (m <= k && n > v && n > 8) {
          MICRAutoFontE13B = 0;
          std::snprintf(own, sizeof own, "%s", g_internalMRV);
        }
      } else {
        MRVMICRGetCodeline(1, '@', g_internalMRV);
      }
    }
    g_internalMRV[kLine - 1] = '\0';

    funcTakeMergedReads(own, g_internalMRV);
  }
  std::snprintf(s.RK200CodeLine, sizeof s.RK200CodeLine, "%s", own);
  funcTraceDetail("Done with MICR Pointer");
  funcFormatMICR(s.RK200CodeLine, sizeof s.RK200CodeLine,
                 {funcGetParam(kParamMicrFormat), funcGetParamString(kParamMicrMethod)});
  s.iDocumentStatus |= kDocCodeline;
  funcCallBackMICRReady();
  funcTraceDetail("cbMICRRaw End");
}
