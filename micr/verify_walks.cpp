// The YD correction walks, once the optical read is aligned: the
// character walk of models 440 and ZE30, and the position walks of the
// other models with their second and third repair passes.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/apilog.h"
#include "micr/verify_dispute.h"
#include "micr/verify_yd.h"

namespace verify {

namespace {

// Confusion pairs (optical, own) that an optical confidence of '3' or
// more may correct.
bool ConfusionPair(char optical, char own, char quality) {
  if (quality < '3') return false;
  // The two strings are read column by column, optical character first, and must stay equally
  // long. The pairs have a direction: an optical 5 may replace an own 7, but not the reverse.
  static const char kOptical[] = "25:4006699556";
  static const char kOwn[] = "524:690906677";
  for (int k = 0; kOptical[k]; ++k)
    if (kOptical[k] == optical && kOwn[k] == own) return true;
  return false;
}

bool EndsInAmount(const std::string& s) {
  const long L = Len(s);
  return L > 11 && s[L - 11] == ';' && std::all_of(s.end() - 10, s.end(), IsDigit);
}

// Walks the own line M (index a) and the optical line O (index n) together and builds the result
// from M, taking O's character where a rule in Run allows it. The two own reads and V act as
// further votes at index a. Run tests its rules in a fixed order, so each one sees only what the
// earlier ones left.
class CharWalk {
 public:
  explicit CharWalk(YDContext& c) : c(c), M(c.M), O(c.O), Q(c.Q) {}
  std::string Run();

 private:
  // V may be read at an own index only when it is as long as the reads; RepairV can bring that
  // about.
  bool VFits() const { return Len(c.V) == Len(c.R1); }
  // The next characters support a correction: they match, or M has a reject there, or a blank and
  // then the match. Where both lines end, the two terminators match too.
  bool Agree(long n, long a) const {
    return At(O, n + 1) == At(M, a + 1) || At(M, a + 1) == '@' ||
           (At(M, a + 1) == ' ' && At(O, n + 1) == At(M, a + 2));
  }
  bool Next2(long n, long a) const { return At(M, a + 1) == At(O, n + 1) && At(M, a + 2) == At(O, n + 2); }
  bool Same3(long n, long a) const {
    return At(O, n) == At(M, a) && At(O, n + 1) == At(M, a + 1) && At(O, n + 2) == At(M, a + 2);
  }
  // The caller must know that n lies inside O, since O[n] is read unchecked.
  void Take(std::string& out, long& n, long& a, int flag, int counter) {
    out += O[n], ++n, ++a;
    Flag(flag), Count(counter);
  }
  void RepairV();

  YDContext& c;
  const std::string& M;
  const std::string& O;
  const std::string& Q;
};

// A blank of V that M does not have, where dropping it lines the rest up
// better, is removed from V.
void CharWalk::RepairV() {
  std::string& V = c.V;
  bool changed = false;
  for (long k = 0; k < Len(V) && k < Len(M) && Len(V) > Len(M); ++k) {
    if (V[k] != ' ' || M[k] == ' ') continue;
    int score = 0;
    // Mismatches from k on as V stands, less those left once the blank is gone. M 12345 against V
    // 1 2345 scores 4, so the blank goes; a gain of 1 is not enough.
    for (long p = k; p < Len(V) && p < Len(M); ++p) score += (V[p] != M[p]) - (At(V, p + 1) != M[p]);
    if (score > 1) V.erase(static_cast<size_t>(k), 1), changed = true;
  }
  if (changed) c.StoreV();
}

std::string CharWalk::Run() {
  RepairV();
  long a = c.StartOfReads();
  c.startV = c.StartInV();
  long n = 0;
  while (At(M, a) == ' ') ++a;
  while (At(O, n) == ' ') ++n;
  std::string out;
  bool transitTaken = false;
  if (At(O, n) == ':' && Same3(n + 1, a)) {
    // Only O has the leading symbol, as with O :1234 and M 1234. Flag and counter wait until the
    // lines are known to align, since a failed alignment returns M as it is.
    out += ':', ++n, transitTaken = true;
  } else if (At(M, a) == ':' && Same3(n, a + 1)) {
    out += ':', ++a;
  }
  int count;
  const int shift = BestShift(O, n, M, a, false, &count);
  // With fewer than five of eight pairs agreeing, the optical line is not used and M is returned,
  // rejects included.
  if (count < 5) {
    if (Rejects(M) > 0) Flag(kVerifyNotVerified), Count(6);
    if (DebugLogOn(c.settings)) funcDebugLogf("%s -- ReSync Failed - NO OCR MICR", CountersText().c_str());
    return M;
  }
  if (transitTaken) Flag(kVerifyTransitTaken), Count(5);
  if (shift != 0 && n + shift >= 0) n += shift;

  const long start = a;
  const bool low = c.LowConfidence();
  while (a < Len(M)) {
    const char m = M[a], o = At(O, n), q = At(Q, n);
    if (m == o) {
      out += m, ++n, ++a;
    } else if (n >= Len(O)) {
      // A reject in M's last place is dropped here, or becomes ';' when the output ends in ';' and
      // ten digits; both count as a fill.
      if (a == Len(M) - 1 && m == '@') {
        if (EndsInAmount(out)) out += ';';
        Flag(kVerifyRejectFilled), Count(5);
      } else {
        out += m;
      }
      ++a;
    } else if (o == ' ' && m != ' ') {
      ++n;
    } else if (m == ' ') {
      // A read is weak here when it saw a blank or has a confidence below 6. If both are weak, V's
      // vote for the optical character counts only with optical confidence 2 or more.
      const bool weak1 = At(c.R1, a) == ' ' || At(c.C1, a) < '6';
      const bool weak2 = At(c.R2, a) == ' ' || At(c.C2, a) < '6';
      if (VFits() && At(c.V, a) == o && (!(weak1 && weak2) || q >= '2'))
        Take(out, n, a, kVerifyRejectFilled, 5);
      else
        out += ' ', ++a;
    } else if (m == '@' && o != '@') {
      if (q >= '2' && Agree(n, a)) {
        Take(out, n, a, kVerifyRejectFilled, 5);
      } else {
        out += '@';
        Flag(kVerifyNotVerified);
        // O moves on with M only when the next characters match. Otherwise this optical character
        // waits for the next own one, since the optical line may lack the rejected one.
        if (At(O, n + 1) == At(M, a + 1)) ++n;
        ++a;
      }
    } else if (o == '@' || q < '2') {
      out += m, ++n, ++a;
    } else if (o == At(c.R1, a) || o == At(c.R2, a) || (VFits() && At(c.V, a) == o)) {
      Take(out, n, a, kVerifyRejectFilled, 5);
    } else if (((m == '2' && o == '5') || (m == '5' && o == '2')) &&
               (At(M, a + 1) == At(O, n + 1) || At(M, a + 1) == '@' ||
                (At(M, a + 1) == ' ' && At(M, a + 2) == At(O, n + 1)) ||
                (At(O, n + 1) == ' ' && At(M, a + 1) == At(O, n + 2)))) {
      Take(out, n, a, kVerifyPairCorrected, 4);
    } else if (((m == ':' && o == '4') || (m == '4' && o == ':')) && Next2(n, a)) {
      Take(out, n, a, kVerifyPairCorrected, 4);
    } else if (((m == '0' && o == '6') || (m == '0' && o == '9') || (m == '6' && o == '5')) && Next2(n, a) &&
               q >= '3') {
      Take(out, n, a, kVerifyPairCorrected, 4);
    } else if (q >= '3' && At(c.C1, a) < '8' && At(c.C2, a) < '8' &&
               (!VFits() || At(c.V, a) == ' ' || At(c.V, a) == '@') && Agree(n, a)) {
      Take(out, n, a, kVerifyRejectFilled, 5);
    } else if (const int run = DisputedRun(O, Q, M, n, a, start)) {
      DisputeEvent();
      // An own 12945 against a confident optical 12745 gives 12@45 when no earlier rule has
      // settled it.
      out.append(static_cast<size_t>(run), '@');
      n += run, a += run;
    } else if (At(O, n + 1) == At(M, a + 1) && At(O, n + 2) == At(M, a + 2) && (a == 0 || o != At(M, a - 1))) {
      Flag(kVerifyEvent);
      if (low) out += '@', ++n, ++a;
      else out += m, ++a;
    } else if (o == At(M, a + 1) && At(O, n + 1) == At(M, a + 2) && At(O, n + 2) == At(M, a + 3)) {
      // The optical line lacks this character: O 1345 and M 12345 match again after the 2, so the
      // 2 is kept and n waits.
      out += m, ++a;
    } else {
      // No rule fits, so the own character is kept and n is set anew by the best shift, unless
      // that would make it negative.
      const int s = BestShift(O, n, M, a, false, &count);
      if (s != 0 && n + s >= 0) n += s;
      out += m, ++n, ++a;
    }
  }
  CloseWalk(O, Q, M, out, c.settings);
  return out;
}

// Pairs own and optical characters by their column rather than by index. Run strips blanks and
// rejects from O, asks Decide about each own character that is not blank, mends the ends of the
// line and then lets RepairPasses try the rejects that are left. out and source grow together,
// entry for entry.
class PositionWalk {
 public:
  explicit PositionWalk(YDContext& c) : c(c) {}
  std::string Run();

 private:
  // The character for own position a (V at index v when V is used).
  char Decide(long a, long v, bool withV);
  // Only records the correction; the caller sets the character.
  void Correct(char optical, int flag, int counter) {
    Flag(flag), Count(counter), AddDifferences();
    (void)optical;
  }
  void Put(char ch, long own) {
    if (out.size() >= kMaxOut) return;
    out += ch;
    source.push_back(own);
  }
  void RepairPasses();

  YDContext& c;
  std::string out;
  std::vector<long> source;   // own position of each output character, or -1
  long n = 0;
  // Drift between optical and own column at the last well-read match, added to the next expected
  // column. It is measured afresh each time, not summed: optical 130 against own 127 gives 3, and
  // an own 152 is then sought at 155.
  int correction = 0;
};

char PositionWalk::Decide(long a, long v, bool withV) {
  const std::string &R1 = c.R1, &R2 = c.R2, &O = c.O, &Q = c.Q;
  const char r1 = At(R1, a), r2 = At(R2, a), c1 = At(c.C1, a), c2 = At(c.C2, a);
  const int target = c.Rel(a) + correction;
  while (n < Len(O) && c.P[n] + 12 < target) ++n;
  // With O used up the distance is made huge, which leads to the part below that does without an
  // optical partner.
  const long d = n < Len(O) ? std::labs(static_cast<long>(c.P[n]) - target) : 1L << 30;
  const char q = At(Q, n);
  if (d < 9 && q > '1') {
    const char o = O[n];
    // R1's character stands wherever no branch below sets another.
    char ch = r1;
    if (r1 == o) {
      if ((c1 > '7' || (r2 == o && c2 > '7')) && q > '2' && d < 4) correction = c.P[n] - c.Rel(a);
    } else if (r2 == o) {
      ch = o;
      if (c2 > '7' && q > '2' && d < 4) correction = c.P[n] - c.Rel(a);
    } else if (withV && At(c.V, v) == o) {
      ch = o;
    } else if (r1 == '@' || c1 < '4') {
      if (c2 < '4') {
        if (q < '3') {
          if (c.LowConfidence()) ch = '@';
          else ch = o, Flag(kVerifyEvent | kVerifyRejectFilled), Count(5);
        } else {
          ch = o, Correct(o, kVerifyRejectFilled, 5);
        }
      } else if (ConfusionPair(o, r2, q)) {
        ch = o, Correct(o, kVerifyPairCorrected, 4);
      } else if (q < '3' || c2 > '6') {
        ch = '@';
      } else {
        ch = o, Correct(o, kVerifyRejectFilled, 5);
      }
    } else if (r2 == '@' || c2 < '4') {
      if (ConfusionPair(o, r1, q)) ch = o, Correct(o, kVerifyPairCorrected, 4);
      else if (c2 < '7') {
        if (q < '3' || c1 > '5') ch = '@';
        else ch = o, Correct(o, kVerifyRejectFilled, 5);
      }
    } else if (ConfusionPair(o, r1, q) || ConfusionPair(o, r2, q)) {
      ch = o, Correct(o, kVerifyPairCorrected, 4);
    } else if (r1 != r2 || (c1 < '7' && c2 < '7')) {
      if (c2 >= '8') ch = r2;
      else if (c1 == '9') ch = r1;
      else if (q >= '3') ch = o, Correct(o, kVerifyRejectFilled, 5);
      else if (c.LowConfidence()) ch = '@';
      else if (c2 >= '6') ch = r2;
      else if (c1 < '6') ch = '@';
    }
    // A magnetic character the rules above left standing against a
    // confident optical one at its position.
    if (Disputes(o, q, ch)) {
      // A ch that equals o or is already a reject is no dispute, so the corrections made above are
      // not touched.
      ch = '@';
      DisputeEvent();
    }
    ++n;
    return ch;
  }
  AddDifferences();
  if (DebugLogOn(c.settings) && (c1 < '8' || c2 < '8' || r1 != r2)) {
    if (withV)
      funcDebugLogf("MSync3 %c (%c) %c (%c) %c <== Mag %c", r1, c1, r2, c2, At(c.V, v), At(c.M, a));
    else
      funcDebugLogf("MSyncOld %c (%c) %c (%c)", r1, c1, r2, c2);
  }
  if (withV) return At(c.M, a);
  // Without V the two reads decide alone. Where they differ, confidences 3 and 6 give R2's
  // character, 4 and 3 a reject, and 7 and 5 R1's.
  if ((r1 != r2 || (c1 < '4' && c2 < '4')) && (c1 <= c2 || c1 < '5')) return (c2 < c1 || c2 < '5') ? '@' : r2;
  return r1;
}

void PositionWalk::RepairPasses() {
  const std::string &O = c.O, &Q = c.Q;
  long k = 0;
  for (long p = 0; p < Len(out); ++p) {
    const char ch = out[p];
    if (ch == ' ') continue;
    if (ch != '@') {
      // out and O are matched by counting characters, so after the first mismatch k no longer
      // points at the partner and the repair must end.
      if (ch != At(O, k)) break;
      ++k;
      continue;
    }
    const long own = source[p];
    const char c1 = own >= 0 ? At(c.C1, own) : '0', c2 = own >= 0 ? At(c.C2, own) : '0';
    const bool before = At(O, k - 1) == At(out, p - 1) || (At(out, p - 1) == ' ' && At(O, k - 1) == At(out, p - 2));
    const bool after = At(O, k + 1) == At(out, p + 1) || (At(out, p + 1) == ' ' && At(O, k + 1) == At(out, p + 2));
    if (k >= 1 && k < Len(O) && At(Q, k) >= '3' && c1 <= '5' && c2 <= '5' && before && after) {
      out[p] = O[k++];
      Correct(out[p], kVerifyRejectFilled, 5);
      if (DebugLogOn(c.settings)) funcDebugLogf("Second Pass Correction %c %ld", out[p], p);
    } else if (k < Len(O) && At(Q, k) > '1' && c1 < '8' && c2 < '8' && p == 0 && Len(out) > 10 && out[10] == ':' &&
               O[k] == ':') {
      // An output such as @123456789: gets its opening symbol here when the optical line starts
      // with one.
      out[p] = ':', ++k;
      Correct(':', kVerifyRejectFilled, 5);
      if (DebugLogOn(c.settings)) funcDebugLogf("Third Pass Correction %c %ld", ':', p);
    } else {
      break;
    }
  }
}

std::string PositionWalk::Run() {
  // The optical line without its rejects and blanks.
  std::string o, q;
  std::vector<int> pos;
  for (long k = 0; k < Len(c.O); ++k)
    if (c.O[k] != '@' && c.O[k] != ' ') o += c.O[k], q += c.Q[k], pos.push_back(c.P[k]);
  c.O = o, c.Q = q, c.P = pos;
  const long reads = std::min<long>(Len(c.R1), 100);
  // positionOffset is optical minus own column, so this brings the own offsets onto the optical
  // scale. It alters the shared decode result, so the walk may run only once for each decode.
  for (long k = 0; k < reads; ++k) c.reads->offsets[k] += c.positionOffset;

  const std::string& R1 = c.R1;
  const std::string& V = c.V;
  long a = c.startOwn;
  if (c.skip) {
    for (; a < Len(R1); ++a) Put(R1[a] != ' ' ? Decide(a, 0, false) : R1[a], a);
  } else {
    long v = c.startV;
    if (c.lead && v < Len(V)) Put(V[v++], -1);
    while ((a < Len(R1) || v < Len(V)) && out.size() < kMaxOut) {
      while (At(V, v) == ' ') ++v;
      if (a >= Len(R1)) {
        // Past the own reads only V speaks.
        if (v >= Len(V)) break;
        Put(V[v++], -1);
        continue;
      }
      if (R1[a] == ' ') {
        Put(' ', a), ++a;
        continue;
      }
      Put(Decide(a, v, true), a);
      ++a;
      if (v < Len(V)) ++v;
    }
  }
  // The optical characters from n on found no own partner, and each is a difference.
  AddDifferences(static_cast<int>(std::max<long>(0, Len(c.O) - n)));

  const long L = Len(out);
  if (L >= 23 && out[L - 1] != ';' && At(c.C1, L - 1) <= '7' && out[L - 12] == ';' &&
      std::all_of(out.begin() + (L - 11), out.end() - 1, IsDigit)) {
    out[L - 1] = ';';
    Count(5), AddDifferences();
  } else if (L > 21 && EndsInAmount(out) && out.size() < kMaxOut) {
    Put(';', -1);
    Count(5), AddDifferences();
  }
  if (Len(out) > 9 && At(c.O, 0) == ':' && IsDigit(out[0]) && IsDigit(out[1]) && IsDigit(out[2]) &&
      IsDigit(out[3]) && (IsDigit(out[4]) || out[4] == '=') && IsDigit(out[5]) && IsDigit(out[6]) &&
      IsDigit(out[7]) && IsDigit(out[8]) && out[9] == ':' && out.size() < kMaxOut) {
    out.insert(out.begin(), ':');
    // source needs the same insertion, or RepairPasses would look up the confidences of the wrong
    // character.
    source.insert(source.begin(), -1);
    Count(5), AddDifferences();
  }
  // This comes before the rejects are counted, so that a mended one no longer marks the line as
  // not verified.
  RepairPasses();
  if (Rejects(out) > 0) Flag(kVerifyNotVerified), Count(6);
  else if (Flags() & 0xF) Count(3);
  if (DebugLogOn(c.settings)) {
    funcDebugLog(out.c_str());
    funcDebugLogf("%s   (%d)%s", CountersText().c_str(), Differences(),
                  Flags() ? (c.skip ? "  -- MICR VerEvent" : " -- MICR VerEvent") : "");
  }
  return out;
}

}  // namespace

std::string CharacterWalk(YDContext& c) { return CharWalk(c).Run(); }
std::string PositionWalks(YDContext& c) { return PositionWalk(c).Run(); }

}  // namespace verify
