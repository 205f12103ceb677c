// The YD rules: the magnetic line rebuilt from the own decoder's two reads,
// checked against the second decoder's line V and compared with the
// optical line; here the flow up to the correction walks and the outcomes
// that need no optical alignment.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/apilog.h"
#include "core/state.h"
#include "micr/verify_yd.h"

namespace verify {

namespace {

std::string Text(const char* s, size_t cap) { return std::string(s, strnlen(s, cap)); }

bool Doubtful(const YDContext& c, long a) {
  const char r1 = At(c.R1, a), r2 = At(c.R2, a);
  if (r1 == ':' || r2 == ':') return false;
  return r1 == '@' || r2 == '@' || (At(c.C1, a) < '8' && At(c.C2, a) < '8') || (r1 == ' ' && r2 == ' ');
}

void Finish(char* out, const std::string& line, const MICRVerifySettings& settings) {
  Store(out, line);
  funcFormatMICR(out, kMaxOut + 1, settings.format);
}

}  // namespace

long YDContext::StartOfReads() const {
  long a = 0;
  while (a < Len(R1) && Doubtful(*this, a)) ++a;
  const bool kept = At(R1, a) == ':' || At(R2, a) == ':' || At(R1, a + 4) == ':' || At(R2, a + 4) == ':';
  if (!kept) return 0;
  if (a > 0) Count(5), AddDifferences();
  return a;
}

long YDContext::StartInV() const {
  long c = 0;
  while (At(V, c) == '@' || At(V, c) == ' ') ++c;
  if (At(V, c) != ':' && At(V, c + 4) != ':') return 0;
  if (c > 0) Count(5), AddDifferences();
  return c;
}

void YDContext::StoreV() { Store(reads->secondLine, V); }

}  // namespace verify

using namespace verify;

namespace {

// A distance along the line in samples as pixel columns at 200 dpi. The
// line's own character pitch (E13B: eight characters to the inch, 25
// columns) sets the scale, so that the positions meet the optical ones
// whatever the document's speed through the reader; 8 samples a column
// (200 a character) when no pitch was measured.
int Columns(int samples, const MICRPitch& pitch) {
  constexpr long long kColumnsPerCharacter = 25;
  if (pitch.counted == 0) return samples / 8;
  return static_cast<int>(samples * kColumnsPerCharacter * pitch.counted / pitch.sum);
}

// Rebuilds the own line: R1's character where its confidence leads and is
// at least '5', else R2's at '5' or more, else a reject.
std::string OwnLine(const YDContext& c, int* rejects) {
  std::string m;
  *rejects = 0;
  for (long p = 0; p < Len(c.R1); ++p) {
    const char c1 = At(c.C1, p), c2 = At(c.C2, p);
    if (c1 > c2 && c1 >= '5') m += c.R1[p];
    else if (c2 >= '5' && At(c.R2, p) != '\0') m += c.R2[p];
    else m += '@', ++*rejects;
  }
  return m;
}

// O against V, a blank on either side skipped, until one is used up: true
// when no non-blank pair differs.
bool MatchesV(const std::string& o, const std::string& v) {
  long i = 0, j = 0;
  while (i < Len(o) && j < Len(v)) {
    if (o[i] == ' ') ++i;
    else if (v[j] == ' ') ++j;
    else if (o[i] != v[j]) return false;
    else ++i, ++j;
  }
  return true;
}

bool In(char c, const char* set) { return c != '\0' && std::strchr(set, c) != nullptr; }

void DebugRule(const YDContext& c, const char* name) {
  if (DebugLogOn(c.settings)) funcDebugLog(name);
}

// V holds one character in front of M's first nine.
bool LeadsBy(const std::string& m, const std::string& v) {
  for (long k = 0; k < 9; ++k)
    if (At(m, k) == '\0' || At(m, k) != At(v, k + 1)) return false;
  return true;
}

// Checks M against V, correcting M where the rules allow; sets the lead
// and skip marks.
void CheckAgainstV(YDContext& c) {
  std::string& M = c.M;
  const std::string& V = c.V;
  if (Rejects(V) >= 3 || Len(M) > Len(V) + 3) c.skip = true;
  long i = 0, j = 0;
  while (!c.skip && i < Len(M) && j < Len(V)) {
    const char m = M[i], v = V[j], r1 = At(c.R1, i), r2 = At(c.R2, i);
    if (i == 0 && j == 0 && v != '@' && LeadsBy(M, V)) {
      c.lead = true;
      j = 1;
    } else if (m == v) {
      ++i, ++j;
    } else if (m == ' ') {
      ++i;
    } else if (v == ' ') {
      ++j;
    } else if (m == '@' && i > 0 && j > 0 && M[i - 1] == V[j - 1]) {
      M[i] = v, ++i, ++j;
      DebugRule(c, "MRV LC ERROR");
    } else if (v == '@') {
      ++i, ++j;
    } else if (In(m, "25") && In(v, "25")) {
      ++i, ++j;
    } else if ((In(r1, ":4") || In(r2, ":4")) && In(v, "4:")) {
      M[i] = v, ++i, ++j;
      DebugRule(c, "MRV :4 ERROR");
    } else if (In(m, "0569") && In(v, "0569")) {
      if (r1 == v || r2 == v) {
        M[i] = v;
        DebugRule(c, "MRV Noise ERROR");
      } else if (DebugLogOn(c.settings)) {
        funcDebugLogf("MRV Noise ERROR-Skipped at i %ld, j %ld", i, j);
      }
      ++i, ++j;
    } else if (r1 == v || r2 == v) {
      M[i] = v, ++i, ++j;
      DebugRule(c, "MRV Match LC MICR 2 out of 3");
    } else if (At(M, i + 1) == At(V, j + 1)) {
      if (DebugLogOn(c.settings))
        funcDebugLogf("Mag MATCH Question %c (%c) %c (%c) %c", r1, At(c.C1, i), r2, At(c.C2, i), v);
      ++i, ++j;
    } else {
      if (DebugLogOn(c.settings))
        funcDebugLogf("Mag MATCH ERROR %c (%c) %c (%c) %c", r1, At(c.C1, i), r2, At(c.C2, i), v);
      c.skip = true;
    }
  }
  if (c.skip) DebugRule(c, "Skipping MRV MICR");
}

// A leading '4' or weak character before a transit symbol at 10 is ':'.
void RoutingTransit(std::string& line, const YDContext& c) {
  if (Len(line) > 11 && line[0] != ':' && line[10] == ':' &&
      (line[0] == '4' || (At(c.C1, 0) < '8' && At(c.C2, 0) < '8')))
    line[0] = ':';
}

// The reads, V and the optical line say the same: fills out on success.
bool VerifiedSame(const YDContext& c, std::string* out) {
  const std::string &R1 = c.R1, &R2 = c.R2, &V = c.V, &O = c.O;
  long a = 0, n = 0, v = 0;
  if (c.lead) {
    while (At(O, n) == ' ') ++n;
    if (At(V, 0) != At(O, n) || At(O, n) == '\0') return false;
    *out += V[0], ++v, ++n;
  }
  while (a < Len(R1)) {
    const char o = At(O, n);
    if (o == '@' || o == '\0') return false;
    if (R1[a] == o && At(c.C1, a) > '4') {
      *out += o, ++a, ++n;
      if (v < Len(V)) ++v;
    } else if (At(R2, a) == o && At(c.C2, a) > '4') {
      *out += o, ++a, ++n;
      if (v < Len(V)) ++v;
    } else if (At(V, v) == o) {
      *out += o, ++v, ++n;
      if (a < Len(R1)) ++a;
    } else if (o == ' ') {
      ++n;
    } else if (R1[a] == ' ' && At(R2, a) == ' ') {
      *out += ' ', ++a;
      if (At(V, v) == ' ') ++v;
    } else if (At(V, v) == ' ') {
      ++v;
    } else {
      return false;
    }
  }
  while (n < Len(O) && (O[n] == ' ' || At(c.Q, n) < '3')) ++n;
  // Nothing read on either side is no agreement.
  return n >= Len(O) && out->find_first_not_of(' ') != std::string::npos;
}

// The 8 pairs of the alignment at the best shift, blanks stepped over:
// the first agreeing pair whose position offset ten characters confirm.
bool FindPositionOffset(YDContext& c, long n, long a) {
  const std::string &O = c.O, &M = c.M;
  long oi = n, mi = a;
  for (int l = 0; l < 8; ++l, ++oi, ++mi) {
    while (oi >= 0 && oi < Len(O) && O[oi] == ' ') ++oi;
    while (mi < Len(M) && M[mi] == ' ') ++mi;
    if (oi < 0 || oi >= Len(O) || mi >= Len(M) || O[oi] != M[mi]) continue;
    const int offset = c.P[oi] - c.Rel(mi);
    int counted = 0;
    long k = 0;
    for (long m = 0; m < Len(M) && counted < 10; ++m) {
      if (M[m] == ' ') continue;
      const int own = c.Rel(m) + offset;
      while (k < Len(O) && c.P[k] + 12 < own) ++k;
      if (k < Len(O) && std::abs(c.P[k] - own) < 12 && O[k] == M[m]) ++counted;
    }
    if (counted >= 10) {
      c.hasOffset = true;
      c.positionOffset = offset;
      return true;
    }
  }
  return false;
}

// No usable optical read: the line from the magnetic reads alone.
std::string MagneticOnly(YDContext& c) {
  if (DebugLogOn(c.settings)) funcDebugLog("OCR NOT AVAILABLE -- Compare MICR ONLY");
  std::string out;
  if (!c.skip) {
    const size_t first = c.M.find_first_not_of(' ');
    if (first != std::string::npos) out = c.M.substr(first);
  } else {
    long a = c.startOwn;
    while (At(c.R1, a) == ' ') ++a;
    for (; a < Len(c.R1); ++a) {
      const char r1 = c.R1[a], r2 = At(c.R2, a), c1 = At(c.C1, a), c2 = At(c.C2, a);
      if (r1 == r2 && (c1 > '4' || c2 > '3')) out += r1;
      else if (c2 < c1 || c2 < '4') out += (c2 < c1 && c1 > '4') ? r1 : '@';
      else out += r2;
    }
  }
  RoutingTransit(out, c);
  const long L = Len(out);
  if (L > 22 && out[L - 1] != ';' && At(c.C1, L - 1) < '8' && out[L - 12] == ';' &&
      std::all_of(out.begin() + (L - 11), out.end() - 1, IsDigit)) {
    out[L - 1] = ';';
    Count(5), AddDifferences();
  }
  long confident = 0;
  for (long n = 0; n < Len(c.O); ++n)
    if (c.O[n] != ' ' && At(c.Q, n) > '2') ++confident;
  if (Len(out) < confident && c.settings.skipDropOut == 0) {
    out.resize(std::min<size_t>(static_cast<size_t>(confident), kMaxOut), '@');
    if (DebugLogOn(c.settings)) funcDebugLog("Possible Magnetic MICR Drop Out");
  }
  if (Rejects(out) > 0) Flag(kVerifyNotVerified), Count(6);
  else if (Flags() & 0xF) Count(3);
  if (DebugLogOn(c.settings)) {
    funcDebugLog(out.c_str());
    funcDebugLogf("%s - NO OCR For Comparsion  (%d)%s", CountersText().c_str(), Differences(),
                  (Flags() & kVerifyNotVerified) ? " -- MICR VerEvent" : "");
  }
  return out;
}

}  // namespace

int funcCombineMICRYD(char* magnetic, const char* ocrText, const char* ocrConf, char* out, int limit,
                      const MICRVerifySettings& settings) {
  YDContext c;
  c.settings = settings;
  ClearOutcome();
  if (!magnetic || !ocrText || !ocrConf || !out) return 1;
  MICRDecodeResult& r = funcMICRDecodeResult();
  c.reads = &r;
  c.R1 = Text(r.peakText, sizeof r.peakText - 1);
  c.C1 = Text(r.peakConfidence, sizeof r.peakConfidence - 1);
  c.R2 = Text(r.waveText, sizeof r.waveText - 1);
  c.C2 = Text(r.waveConfidence, sizeof r.waveConfidence - 1);
  c.V = Text(r.secondLine, sizeof r.secondLine - 1);
  if (DebugLogOn(c.settings)) {
    funcDebugLogf("OCR => %s", ocrText);
    funcDebugLogf("OCRC=> %s", ocrConf);
    funcDebugLogf("YD1 => %s", c.R1.c_str());
    funcDebugLogf("Conf=> %s", c.C1.c_str());
    funcDebugLogf("YD2 => %s", c.R2.c_str());
    funcDebugLogf("Conf=> %s", c.C2.c_str());
    funcDebugLogf("MRV => %s", c.V.c_str());
  }
  c.O = ocrText;
  c.Q = ocrConf;
  if (c.O.size() != c.Q.size()) return 1;
  // The reader keeps positions for its first characters only.
  if (c.O.size() > static_cast<size_t>(kOpticalPositions)) c.O.resize(kOpticalPositions), c.Q.resize(kOpticalPositions);
  const int32_t* positions = funcOCRMICRPositions();
  c.P.assign(positions, positions + c.O.size());
  c.model = g_iScannerModel;

  int ownRejects = 0;
  c.M = OwnLine(c, &ownRejects);
  Store(magnetic, c.M);

  if (Rejects(c.V) == 0 && Len(c.V) > 10 && (ownRejects >= 3 || Len(c.V) == Len(c.M) + 1) &&
      MatchesV(c.O, c.V)) {
    if (DebugLogOn(c.settings)) funcDebugLogf("%s -- MRV/OCR Match Override", CountersText().c_str());
    Finish(out, c.V, settings);
    return 0;
  }

  CheckAgainstV(c);
  RoutingTransit(c.M, c);
  Store(magnetic, c.M);
  const int rejects = Rejects(c.M);

  // Sample offsets become pixel columns from the first character.
  const long reads = std::min<long>(Len(c.R1), 100);
  const MICRPitch pitch = funcMeasureMICRPitch(r.offsets, static_cast<int>(reads) - 1);
  for (long k = reads - 1; k >= 0; --k) r.offsets[k] = Columns(r.offsets[0] - r.offsets[k], pitch);

  const int rejectLimit = limit > 0 ? limit : 5;
  if (rejects > rejectLimit) {
    Flag(kVerifyNotVerified), Count(6);
    if (funcLogLevel() > 1) funcWriteApiLog("Too Many Magnetic Errors - Quiting Verify");
    if (DebugLogOn(c.settings))
      funcDebugLogf("%s -- Too Many Mag Errors - MICR VerEvent (%d)", CountersText().c_str(), Differences());
    Finish(out, c.M, settings);
    return 0;
  }

  std::string same;
  if (VerifiedSame(c, &same)) {
    Flag(kVerifyIdentical);
    if (funcLogLevel() > 1) funcWriteApiLog("Verified Same");
    if (DebugLogOn(c.settings)) {
      funcDebugLog(same.c_str());
      funcDebugLogf("%s -- Verified Same", CountersText().c_str());
    }
    Finish(out, same, settings);
    return 0;
  }

  // The optical tail of blanks and weak characters goes.
  while (!c.O.empty() && (c.O.back() == ' ' || c.Q[c.O.size() - 1] < '2')) c.O.pop_back();
  c.Q.resize(c.O.size());
  c.P.resize(c.O.size());

  long a = c.StartOfReads(), n = 0;
  while (a < Len(c.R1) && n < Len(c.O)) {
    if (c.R1[a] == ' ') ++a;
    else if (c.O[n] == ' ' || (c.O[n] == '@' && At(c.O, n + 1) == ' ')) ++n;
    else break;
  }
  int count;
  const int shift = BestShift(c.O, n, c.M, a, true, &count);
  if (count > 4) FindPositionOffset(c, n + shift, a);

  c.startOwn = c.StartOfReads();
  c.startV = c.StartInV();

  std::string line;
  if ((c.model == 440 || c.model == 30) && c.hasOffset) line = CharacterWalk(c);
  else if (!c.hasOffset) line = MagneticOnly(c);
  else line = PositionWalks(c);
  Finish(out, line, settings);
  return 0;
}
