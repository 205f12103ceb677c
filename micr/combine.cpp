// funcCombineMICR and its generic rules: the magnetic line is the base;
// rejects are filled and known confusions corrected from the optical read
// where its confidence and the neighbouring characters allow it.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/apilog.h"
#include "core/param_store.h"
#include "micr/verify_state.h"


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
  Count(5, earlyFills);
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
  CloseWalk(O, Q, M, out);
  return out;
}

}  // namespace

int funcCombineMICR(char* magnetic, const char* ocrText, const char* ocrConf, char* out, int limit) {
  if (limit >= 0 && IsYD()) return funcCombineMICRYD(magnetic, ocrText, ocrConf, out, limit);
  const int hongKong = Param(kParamMicrHongKongRules), lowConf = Param(kParamMicrLowConfidence);
  ClearOutcome();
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
