// funcCombineMICR and its generic rules: the magnetic line is the base;
// rejects are filled and known confusions corrected from the optical read
// where its confidence and the neighbouring characters allow it.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/apilog.h"
#include "micr/verify_dispute.h"
#include "micr/verify_state.h"


using namespace verify;

namespace {

bool IsYD(const MICRVerifySettings& s) {
  const char* method = s.format.method;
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
  Generic(const std::string& m, const std::string& o, const std::string& q, const MICRVerifySettings& s)
      : M(m), O(o), Q(q), hongKong(s.hongKong == 1), lowConf(s.lowConfidence != 0), settings(s) {}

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
  // O[i..i+2] equal M[j+1..j+3]: the magnetic line may hold an extra
  // character (or the optical read have lost one).
  bool ExtraMagnetic(long i, long j) const {
    return At(O, i) == At(M, j + 1) && At(O, i + 1) == At(M, j + 2) && At(O, i + 2) == At(M, j + 3);
  }
  // At least two of the three pairs after O[i] and M[j] agree, blanks
  // stepped over.
  bool FollowedByAgreement(long i, long j) const {
    int agree = 0;
    for (int k = 0; k < 3; ++k) {
      ++i, ++j;
      while (At(O, i) == ' ') ++i;
      while (At(M, j) == ' ') ++j;
      agree += At(O, i) != '\0' && At(O, i) == At(M, j);
    }
    return agree >= 2;
  }
  // An optical blank facing a magnetic character stands for it, unread,
  // rather than for a gap between fields: the optical characters after it
  // go with the magnetic ones after this one, not with this one.
  bool BlankStandsFor(long i, long j) const {
    long ni = i;
    while (At(O, ni) == ' ') ++ni;
    return At(O, ni) != At(M, j) && FollowedByAgreement(ni - 1, j);
  }
  // The first place among the next magnetic characters from which the
  // lines align, for lines whose starts do not: from there on the walk
  // can compare them. Answers false when there is none.
  bool AlignFurther(long* i, long* j) const;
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
  long start_ = 0;   // where the walk began to compare the lines in M
  const bool hongKong, lowConf;
  const MICRVerifySettings& settings;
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

bool Generic::AlignFurther(long* i, long* j) const {
  constexpr long kSearch = 12;
  for (long step = 0; step <= kSearch && *j + step < Len(M); ++step) {
    int count;
    const int s = BestShift(O, *i + step, M, *j + step, true, &count);
    if (count < 5 || *i + step + s < 0) continue;
    // The walk starts at the first pair of the window that agrees and is
    // followed by agreement, or at the pair before it when that holds two
    // characters to compare.
    long oi = *i + step + s, mi = *j + step;
    bool found = false;
    for (int l = 0; l < 8; ++l, ++oi, ++mi) {
      while (At(O, oi) == ' ') ++oi;
      while (At(M, mi) == ' ') ++mi;
      found = At(O, oi) == At(M, mi) && FollowedByAgreement(oi, mi);
      if (found) break;
    }
    if (!found) continue;
    if (oi > 0 && mi > *j && At(O, oi - 1) != ' ' && At(M, mi - 1) != ' ') --oi, --mi;
    *i = oi, *j = mi;
    return true;
  }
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
  int shift = BestShift(O, i, M, j, false, &count);
  // Lines whose starts do not align (the optical read lost or garbled its
  // first characters) are compared from the first place that does; the
  // magnetic characters before it stay as they are.
  long alignedI = i, alignedJ = j;
  if (count < 5 && AlignFurther(&alignedI, &alignedJ)) {
    out.append(M, static_cast<size_t>(j), static_cast<size_t>(alignedJ - j));
    i = alignedI, j = alignedJ, shift = 0, count = 5;
  }
  start_ = j;
  if (count < 5) {
    if (Rejects(M) > 0) {
      Flag(kVerifyNotVerified);
      Count(6);
    }
    if (DebugLogOn(settings)) DebugLine("ReSync Failed - NO OCR MICR");
    return M;
  }
  Flag(earlyFlags);
  Count(5, earlyFills);
  if (shift != 0 && i + shift >= 0) {
    i += shift;
  } else if (shift != 0) {
    // The optical line lacks the magnetic line's first characters: they
    // stay as they are and the walk starts where the two lines align.
    const long lacking = std::min(-(i + shift), Len(M) - j);
    out.append(M, static_cast<size_t>(j), static_cast<size_t>(lacking));
    j += lacking;
    start_ = j;
  }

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
      if (BlankStandsFor(i, j)) {
        // Read as what it is: an unread optical character.
        while (At(O, i + 1) == ' ') ++i;
        O[static_cast<size_t>(i)] = '@';
        Q[static_cast<size_t>(i)] = '0';
      } else {
        ++i;
      }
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
    } else if (const int run = DisputedRun(O, Q, M, i, j, start_)) {
      DisputeEvent();
      out.append(static_cast<size_t>(run), '@');
      i += run, j += run;
    } else if (At(O, i + 1) == At(M, j + 1) && At(O, i + 2) == At(M, j + 2) && (j == 0 || o != At(M, j - 1))) {
      Flag(kVerifyEvent);
      if (lowConf) out += '@', ++i, ++j;
      else out += m, ++j;
    } else if (ExtraMagnetic(i, j)) {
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
  CloseWalk(O, Q, M, out, settings);
  return out;
}

}  // namespace

int funcCombineMICR(char* magnetic, const char* ocrText, const char* ocrConf, char* out, int limit,
                    const MICRVerifySettings& settings) {
  if (limit >= 0 && IsYD(settings)) return funcCombineMICRYD(magnetic, ocrText, ocrConf, out, limit, settings);
  ClearOutcome();
  if (!magnetic || !ocrText || !ocrConf || !out) return 1;
  if (DebugLogOn(settings)) {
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
    if (DebugLogOn(settings)) DebugLine("Too Many Mag Errors - MICR VerEvent");
    return 0;
  }
  if (Rejects(M) == 0 && Identical(M, ocrText)) Flag(kVerifyIdentical);
  Generic rules(M, ocrText, ocrConf, settings);
  Store(out, rules.Run(), M.size() + 2);
  return 0;
}
