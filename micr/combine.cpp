// funcCombineMICR and its generic rules: the magnetic line is the base;
// rejects are filled and known confusions corrected from the optical read
// where its confidence and the neighbouring characters allow it. Home of
// MICRVerifyFlags, the six run counters, the difference count and the
// optical row band.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/apilog.h"
#include "core/param_store.h"
#include "micr/verify_state.h"

namespace verify {

int g_flags = 0;
int g_counters[6] = {};
int g_differences = 0;

namespace {
int g_firstRow = 0, g_endRow = 0;
int32_t g_positions[kOpticalPositions] = {};
MICRDecodeResult g_decodeResult = {};
}  // namespace

int Rejects(const std::string& s) { return static_cast<int>(std::count(s.begin(), s.end(), '@')); }

int Param(int id) { return funcGetParam(id); }

bool DebugLogOn() { return (Param(kParamOcrMicrVerifyLog) & 2) != 0; }

std::string CountersText() {
  char text[96];
  std::snprintf(text, sizeof text, "%5d %5d %5d %5d %5d %5d", g_counters[0], g_counters[1], g_counters[3],
                g_counters[4], g_counters[5], g_flags);
  return text;
}

void LogOutcome(const std::string& ocr, const std::string& conf, const std::string& mag,
                const std::string& out) {
  if (funcLogLevel() == 0) return;
  const int status = funcGetMICRVerifyStatus();
  funcApiLogf("MICR Verify Status %d", status);
  if (status < 3) {
    funcApiLog(ocr.c_str());
    funcApiLog(conf.c_str());
    funcApiLog(mag.c_str());
  }
  funcApiLogf("MICR Results [%s]", out.c_str());
}

int BestShift(const std::string& o, long i, const std::string& m, long j, bool skipBlanks, int* count) {
  int best = -1, bestShift = 0;
  for (int s = -3; s <= 3; ++s) {
    int agree = 0;
    long oi = i + s, mi = j;
    for (int l = 0; l < 8; ++l, ++oi, ++mi) {
      if (skipBlanks) {
        while (oi >= 0 && oi < Len(o) && o[oi] == ' ') ++oi;
        while (mi < Len(m) && m[mi] == ' ') ++mi;
      }
      if (oi >= 0 && oi < Len(o) && mi < Len(m) && o[oi] == m[mi]) ++agree;
    }
    if (agree > best || (agree == best && s == 0)) best = agree, bestShift = s;
  }
  *count = best;
  return bestShift;
}

void Store(char* out, const std::string& s, size_t cap) {
  const size_t n = std::min(s.size(), cap);
  std::memcpy(out, s.data(), n);
  out[n] = '\0';
}

}  // namespace verify

using namespace verify;

namespace {

bool IsYD() {
  const char* method = funcGetParamString(kParamMicrMethod);
  return method && std::strncmp(method, "YD", 2) == 0;
}

// Every non-blank character of m (past a leading 'E') pairs with an equal
// one of o, and both end together.
// Two lines with nothing read are not identical.
bool Identical(const std::string& m, const std::string& o) {
  long j = !m.empty() && m[0] == 'E' ? 1 : 0, i = 0;
  bool any = false;
  for (;;) {
    while (At(m, j) == ' ') ++j;
    while (At(o, i) == ' ') ++i;
    const char a = At(m, j), b = At(o, i);
    if (a != b) return false;
    if (a == '\0') return any;
    any = true;
    ++i, ++j;
  }
}

void DebugLine(const char* text) {
  funcDebugLogf("%s -- %s", CountersText().c_str(), text);
}

class Generic {
 public:
  Generic(const std::string& m, const std::string& o, const std::string& q, int hk, int low)
      : M(m), O(o), Q(q), hongKong(hk == 1), lowConf(low != 0) {}

  std::string Run();

 private:
  // Neighbours agree for a fill: the next characters match, the next
  // magnetic one is a reject too, or it is a blank before a match.
  bool Agree(long i, long j) const {
    return At(O, i + 1) == At(M, j + 1) || At(M, j + 1) == '@' ||
           (At(M, j + 1) == ' ' && At(O, i + 1) == At(M, j + 2));
  }
  bool Same3(long i, long j) const {
    return At(O, i) == At(M, j) && At(O, i + 1) == At(M, j + 1) && At(O, i + 2) == At(M, j + 2);
  }
  bool PairFix(long i, long j) const;
  void Realign(long* i, long j) const {
    int count;
    const int s = BestShift(O, *i, M, j, false, &count);
    if (s != 0 && *i + s >= 0) *i += s;
  }
  void TakeOptical(std::string& out, long& i, long& j, int flag, int counter) {
    out += O[i], ++i, ++j;
    Flag(flag);
    Count(counter);
  }

  const std::string M;
  std::string O, Q;
  const bool hongKong, lowConf;
};

bool Generic::PairFix(long i, long j) const {
  const char m = M[j], o = O[i];
  const bool next2 = At(M, j + 1) == At(O, i + 1) && At(M, j + 2) == At(O, i + 2);
  if ((m == '2' && o == '5') || (m == '5' && o == '2'))
    return At(M, j + 1) == At(O, i + 1) || At(M, j + 1) == '@' ||
           (At(M, j + 1) == ' ' && At(M, j + 2) == At(O, i + 1)) ||
           (At(O, i + 1) == ' ' && At(M, j + 1) == At(O, i + 2));
  if ((m == ':' && o == '4') || (m == '4' && o == ':') || (m == '0' && o == '6') || (m == '0' && o == '9') ||
      (m == '6' && o == '5'))
    return next2;
  if (hongKong && i != 0)
    return next2 || (At(M, j - 1) == At(O, i - 1) &&
                     (At(M, j + 1) == At(O, i + 1) || At(M, j + 2) == At(O, i + 2)));
  return false;
}

std::string Generic::Run() {
  std::string out;
  long j = 0, i = 0;
  // Corrections made before the alignment; undone when it fails, as the
  // output then is the magnetic line as it came.
  int earlyFlags = 0, earlyFills = 0;
  while (!O.empty() && O.back() == ' ') O.pop_back();
  Q.resize(O.size());
  if (At(M, 0) == 'E') {
    out += 'E', j = 1;
  }
  if (At(M, j) == '@' && At(M, j + 1) == ' ' && (At(M, j + 2) == ' ' || At(M, j + 2) == ':')) {
    earlyFlags |= kVerifyRejectFilled, ++earlyFills;
    j += 2;
  }
  while (At(M, j) == ' ') ++j;
  while (At(O, i) == ' ') ++i;
  if (At(O, i) == ':' && Same3(i + 1, j)) {
    out += ':', ++i;
    earlyFlags |= kVerifyTransitTaken, ++earlyFills;
  } else if (At(M, j) == ':' && Same3(i, j + 1)) {
    out += ':', ++j;
  }
  int count;
  const int shift = BestShift(O, i, M, j, false, &count);
  if (count < 5) {
    if (Rejects(M) > 0) {
      Flag(kVerifyNotVerified);
      Count(6);
    }
    if (DebugLogOn()) DebugLine("ReSync Failed - NO OCR MICR");
    return M;
  }
  Flag(earlyFlags);
  g_counters[4] += earlyFills;
  if (shift != 0 && i + shift >= 0) i += shift;

  while (j < Len(M)) {
    const char m = M[j], o = At(O, i);
    if (m == o) {
      out += m, ++i, ++j;
    } else if (i >= Len(O)) {
      const long remaining = Len(M) - j;
      long rest = j;
      while (rest < Len(M) && (M[rest] == '@' || M[rest] == ' ')) ++rest;
      if (j == Len(M) - 1 && m == '@' && Rejects(out) == 0) {
        Flag(kVerifyRejectFilled), Count(5), ++j;
      } else if (hongKong && rest == Len(M) && Rejects(M.substr(j)) > 0) {
        Flag(kVerifyRejectFilled), Count(5), j = Len(M);
      } else {
        out += m, ++j;
      }
      if (remaining > 3) Flag(kVerifyOpticalShort);
    } else if (o == ' ' && m != ' ') {
      ++i;
    } else if (m == ' ') {
      const char before = At(O, i - 1), after = At(O, i + 1);
      if (i >= 1 && j >= 1 && before != ' ' && before != '@' && after != ' ' && after != '@' && after != '\0' &&
          before == At(M, j - 1) && after == At(M, j + 1) && At(O, i + 2) == At(M, j + 2) && At(Q, i) >= '3')
        TakeOptical(out, i, j, kVerifyRejectFilled, 5);
      else
        out += ' ', ++j;
    } else if (m == '@' && o != '@') {
      const char q = At(Q, i);
      const bool agree = Agree(i, j);
      if ((q >= '2' && agree) || (q >= '2' && hongKong) || (q >= '1' && hongKong && agree)) {
        TakeOptical(out, i, j, kVerifyRejectFilled, 5);
      } else {
        out += '@';
        Flag(kVerifyNotVerified);
        if (At(O, i + 1) == At(M, j + 1)) ++i;
        ++j;
      }
    } else if (o == '@') {
      out += m, ++i, ++j;
    } else if (At(Q, i) < '3') {
      out += m, ++j;
      bool extra = Same3(i, j);
      if (extra && hongKong && At(O, i + 1) == At(M, j) && At(O, i + 2) == At(M, j + 1)) extra = false;
      if (!extra) ++i;
    } else if (PairFix(i, j)) {
      TakeOptical(out, i, j, kVerifyPairCorrected, 4);
    } else if (At(O, i + 1) == At(M, j + 1) && At(O, i + 2) == At(M, j + 2) && (j == 0 || o != At(M, j - 1))) {
      Flag(kVerifyEvent);
      if (lowConf) out += '@', ++i, ++j;
      else out += m, ++j;
    } else if (At(O, i) == At(M, j + 1) && At(O, i + 1) == At(M, j + 2) && At(O, i + 2) == At(M, j + 3)) {
      out += m, ++j;
    } else {
      Realign(&i, j);
      out += m, ++i, ++j;
    }
  }
  if (i > 7 && j > 7 && i == Len(O) - 1 && At(O, i) != ' ' && At(O, i) != '@' && At(Q, i) > '2' &&
      At(O, i - 1) == At(M, j - 1) && At(O, i - 2) == At(M, j - 2) && At(O, i - 3) == At(M, j - 3)) {
    out += O[i];
    Flag(kVerifyRejectFilled), Count(5);
  }
  if (Rejects(out) == 0) {
    if (g_flags & 0xF) Count(3);
  } else {
    Flag(kVerifyNotVerified), Count(6);
  }
  LogOutcome(O, Q, M, out);
  if (DebugLogOn()) {
    funcDebugLog(out.c_str());
    funcDebugLogf("%s%s", CountersText().c_str(), (g_flags & 0x1F) ? " -- MICR VerEvent" : "");
  }
  return out;
}

}  // namespace

int funcCombineMICR(char* magnetic, const char* ocrText, const char* ocrConf, char* out, int limit) {
  if (limit >= 0 && IsYD()) return funcCombineMICRYD(magnetic, ocrText, ocrConf, out, limit);
  const int hongKong = Param(kParamMicrHongKongRules), lowConf = Param(kParamMicrLowConfidence);
  g_differences = 0;
  g_flags = 0;
  if (!magnetic || !ocrText || !ocrConf || !out) return 1;
  if (DebugLogOn()) {
    funcDebugLogf("Combine MagMICR => %s", magnetic);
    funcDebugLogf("OCR             => %s", ocrText);
    funcDebugLogf("OCR Conf        => %s", ocrConf);
  }
  if (std::strlen(ocrText) != std::strlen(ocrConf)) return 1;
  const std::string M(magnetic);
  const long allowed = std::min<long>(std::labs(static_cast<long>(limit)), 5);
  if (Rejects(M) > allowed) {
    Store(out, M);
    Flag(kVerifyNotVerified), Count(6);
    if (DebugLogOn()) DebugLine("Too Many Mag Errors - MICR VerEvent");
    return 0;
  }
  if (Rejects(M) == 0 && Identical(M, ocrText)) Flag(kVerifyIdentical);
  Generic rules(M, ocrText, ocrConf, hongKong, lowConf);
  Store(out, rules.Run(), M.size() + 2);
  return 0;
}

int funcGetMICRVerifyStatus() {
  if (g_flags & kVerifyNotVerified) return 0;
  if (g_flags & kVerifyEvent) return 1;
  if ((g_flags & (kVerifyTransitTaken | kVerifyRejectFilled | kVerifyPairCorrected)) || g_flags == 0) return 2;
  if (g_flags & kVerifyIdentical) return 3;
  return 0;
}

int funcGetMICRVerifyCounters(int* reads, int* readFailures, int* corrected, int* pairs, int* fills,
                              int* notVerified, int* flags) {
  int* const to[7] = {reads, readFailures, corrected, pairs, fills, notVerified, flags};
  for (int k = 0; k < 6; ++k)
    if (to[k]) *to[k] = g_counters[k];
  if (flags) *flags = g_flags;
  return 0;
}

int funcSetOCRMICRRows(int firstRow, int endRow) {
  g_firstRow = firstRow;
  g_endRow = endRow;
  return 0;
}

void funcGetOCRMICRRows(int* firstRow, int* endRow) {
  if (firstRow) *firstRow = g_firstRow;
  if (endRow) *endRow = g_endRow;
}

void funcCountOCRMICRRead(bool failed) {
  Count(1);
  if (failed) Count(2);
}

int32_t* funcOCRMICRPositions() { return g_positions; }
MICRDecodeResult& funcMICRDecodeResult() { return g_decodeResult; }
int funcMICRVerifyFlags() { return g_flags; }
int funcMICRDifferenceCount() { return g_differences; }

void funcResetMICRVerify() {
  g_flags = 0;
  std::memset(g_counters, 0, sizeof g_counters);
  g_differences = 0;
  g_firstRow = g_endRow = 0;
  std::memset(g_positions, 0, sizeof g_positions);
  std::memset(&g_decodeResult, 0, sizeof g_decodeResult);
}
