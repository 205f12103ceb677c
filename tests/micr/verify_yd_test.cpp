// The YD rules: the magnetic line rebuilt from the own decoder's two
// reads, checked against the second decoder's line, and combined with the
// optical read by character order (models 440 and ZE30) or by measured
// position (the others); and the choice between two passes.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core/state.h"
#include "micr/verify.h"
#include "tests/micr/verify_support.h"

namespace {

using verifytest::Between;
using verifytest::Counters;
using verifytest::Deltas;

// One document as the decoders and the optical reader left it.
struct Doc {
  int model = 230;
  std::string R1, C1, R2, C2, V;
  std::vector<int> offsets;
  std::string O, Q;
  std::vector<int> P;

  // Clean reads of truth: both own reads the truth with confidence '9',
  // characters 200 samples apart; the second decoder agrees; the optical
  // line is the truth with confidence '4', at the own positions / 8 plus
  // a fixed shift.
  static Doc Of(const std::string& truth, int model = 230) {
    Doc d;
    d.model = model;
    d.R1 = d.R2 = d.V = d.O = truth;
    d.C1 = d.C2 = std::string(truth.size(), '9');
    d.Q = std::string(truth.size(), '4');
    for (size_t k = 0; k < truth.size(); ++k) {
      d.offsets.push_back(30000 - 200 * static_cast<int>(k));
      d.P.push_back(25 * static_cast<int>(k) + 100);
    }
    return d;
  }
  // Both own reads at position k: characters and confidences.
  Doc& Own(size_t k, char r1, char c1, char r2, char c2) {
    R1[k] = r1, C1[k] = c1, R2[k] = r2, C2[k] = c2;
    return *this;
  }
  Doc& Optical(size_t k, char o, char q) {
    O[k] = o, Q[k] = q;
    return *this;
  }
  Doc& NoOptical() {
    O.clear(), Q.clear(), P.clear();
    return *this;
  }

  void Install() const {
    MICRDecodeResult& r = funcMICRDecodeResult();
    std::memset(&r, 0, sizeof r);
    std::snprintf(r.peakText, sizeof r.peakText, "%s", R1.c_str());
    std::snprintf(r.peakConfidence, sizeof r.peakConfidence, "%s", C1.c_str());
    std::snprintf(r.waveText, sizeof r.waveText, "%s", R2.c_str());
    std::snprintf(r.waveConfidence, sizeof r.waveConfidence, "%s", C2.c_str());
    std::snprintf(r.secondLine, sizeof r.secondLine, "%s", V.c_str());
    for (size_t k = 0; k < offsets.size() && k < 100; ++k) r.offsets[k] = offsets[k];
    int32_t* p = funcOCRMICRPositions();
    std::memset(p, 0, sizeof(int32_t) * kOpticalPositions);
    for (size_t k = 0; k < P.size() && k < kOpticalPositions; ++k) p[k] = P[k];
    g_iScannerModel = model;
  }
};

struct Outcome {
  std::string out, mag;
};

// The YD rules, handing out the line as they left it ("MICR: Format" 2).
const MICRVerifySettings kYD{.format = {2, "YD"}};

Outcome Combine(const Doc& d, int limit, const MICRVerifySettings& rules = kYD) {
  d.Install();
  char mag[256] = "ignored", out[256];
  std::memset(out, 'x', sizeof out);
  EXPECT_EQ(funcCombineMICR(mag, d.O.c_str(), d.Q.c_str(), out, limit, rules), 0);
  verifytest::ExpectSound(out, sizeof out);
  return {out, mag};
}

class YDRules : public ::testing::Test {
 protected:
  void SetUp() override { funcResetMICRVerify(); }
};

struct Row {
  const char* name;
  std::function<Doc()> doc;
  int limit;
  const char* out;
  int flags;
  Deltas deltas;
  const char* mag = nullptr;   // the rebuilt magnetic line, when it matters
  int differences = -1;
};

const std::string T = "31415926535897932384";

std::string WithBlank(const std::string& s, size_t k) { return s.substr(0, k) + ' ' + s.substr(k); }

Doc Skipped(Doc d) {   // the second decoder's line fails its checks
  d.V[17] = d.V[18] = d.V[19] = '@';
  return d;
}
Doc Marker(Doc d) {    // a weak own position the second decoder repairs
  d.Own(10, T[10], '3', T[10], '3');
  return d;
}

class YDTable : public YDRules, public ::testing::WithParamInterface<Row> {};

TEST_P(YDTable, CombinesAsTheRulesSay) {
  const Row& r = GetParam();
  const Counters before = Counters::Now();
  const Outcome o = Combine(r.doc(), r.limit);
  EXPECT_EQ(o.out, r.out);
  EXPECT_EQ(funcMICRVerifyFlags(), r.flags);
  EXPECT_EQ(Between(before, Counters::Now()), r.deltas);
  if (r.mag) {
    EXPECT_EQ(o.mag, r.mag);
  }
  if (r.differences >= 0) {
    EXPECT_EQ(funcMICRDifferenceCount(), r.differences);
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Rebuild, YDTable, ::testing::Values(
    Row{"CleanReadsVerifiedSame", [] { return Doc::Of(T); }, 4, "31415926535897932384", 0x100, {}},
    Row{"WeakTailOfTheOpticalLineIgnored", [] { Doc d = Doc::Of(T); d.O += "12"; d.Q += "22"; d.P.push_back(600); d.P.push_back(625); return d; },
        4, "31415926535897932384", 0x100, {}},
    Row{"BothConfidencesBelowFiveMakeAReject", [] { return Skipped(Doc::Of(T).Own(5, '2', '4', '2', '4')).NoOptical(); },
        4, "31415226535897932384", 0, {}, "31415@26535897932384"},
    Row{"SecondDecoderOverridesWhenOneLonger", [] { Doc d = Doc::Of("3141592653589"); d.V += "7"; d.O = "3141 592653 5897"; d.Q = std::string(d.O.size(), '4'); d.O[4] = ' '; return d; },
        4, "31415926535897", 0, {}},
    Row{"SecondDecoderOverridesPoorOwnLineWithoutOptical",
        [] { return Doc::Of(T).Own(2, '4', '3', '4', '3').Own(6, '2', '3', '2', '3').Own(9, '3', '2', '3', '2').NoOptical(); },
        4, "31415926535897932384", 0, {}},
    Row{"ThreeRejectsInSecondLineNoOverride",
        [] { return Skipped(Doc::Of(T).Own(2, '4', '3', '4', '3').Own(6, '2', '3', '2', '3').Own(9, '3', '2', '3', '2')).NoOptical(); },
        4, "31@159@65@5897932384", 0x1, {0, 0, 0, 1}},
    Row{"TooManyOwnRejects", [] { Doc d = Skipped(Doc::Of(T)); for (size_t k : {1, 3, 5, 7, 9, 11}) d.Own(k, T[k], '3', T[k], '3'); return d; },
        0, "3@4@5@2@5@5@97932384", 0x1, {0, 0, 0, 1}},
    Row{"RejectLimitAboveFiveGoesOn", [] { Doc d = Skipped(Doc::Of(T)); for (size_t k : {1, 3, 5, 7, 9, 11}) d.Own(k, T[k], '3', T[k], '3'); return d; },
        7, "31415926535897932384", 0x100, {}},
    Row{"LeadCharacterOfTheSecondLine", [] { Doc d = Doc::Of(T); d.V = ":" + T; d.V[15] = '@'; d.O = ":" + T; d.Q = std::string(d.O.size(), '4'); return d; },
        4, ":31415926535897932384", 0x100, {}},
    Row{"RoutingTransitForALeading4", [] { Doc d = Doc::Of("4123456789:1234").NoOptical(); return d; },
        4, ":123456789:1234", 0, {}},
    Row{"AmountSymbolForAWeakLastCharacter", [] { Doc d = Doc::Of("123456789012;1234567890;"); d.Own(23, '7', '6', '1', '3').NoOptical(); return d; },
        4, "123456789012;1234567890;", 0, {0, 0, 1, 0}, nullptr, 1},
    Row{"DropOutPadsToTheOpticalCount", [] { Doc d = Doc::Of("314159265358979"); d.O = std::string(20, '0'); d.Q = std::string(20, '3'); return d; },
        4, "314159265358979@@@@@", 0x1, {0, 0, 0, 1}}),
    [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

// The rules of the checks against the second decoder's line, seen in the
// line handed out when there is no optical read; the weak marker at 10 is
// repaired only while the walk goes on.
INSTANTIATE_TEST_SUITE_P(SecondLineChecks, YDTable, ::testing::Values(
    Row{"Same", [] { return Marker(Doc::Of(T)).NoOptical(); }, 4, "31415926535897932384", 0, {}},
    Row{"OwnBlankStepped", [] { Doc d = Doc::Of(T); d.R1 = WithBlank(d.R1, 5); d.R2 = WithBlank(d.R2, 5); d.C1 += '9'; d.C2 += '9';
                                  d.Own(11, T[10], '3', T[10], '3'); return d.NoOptical(); },
        4, "31415 926535897932384", 0, {}},
    Row{"SecondLineBlankStepped", [] { Doc d = Marker(Doc::Of(T)); d.V = WithBlank(d.V, 5); d.V[20] = '@'; return d.NoOptical(); },
        4, "31415926535897932384", 0, {}},
    Row{"SecondLineReject", [] { Doc d = Marker(Doc::Of(T)); d.V[5] = '@'; return d.NoOptical(); }, 4, "31415926535897932384", 0, {}},
    Row{"TwoAndFiveKeepTheOwn", [] { Doc d = Marker(Doc::Of(T)).Own(5, '2', '9', '2', '9'); d.V[5] = '5'; return d.NoOptical(); },
        4, "31415226535897932384", 0, {}},
    Row{"TransitFor4", [] { Doc d = Marker(Doc::Of(T)).Own(0, '4', '9', '4', '9'); d.V[0] = ':'; return d.NoOptical(); },
        4, ":1415926535897932384", 0, {}},
    Row{"NoiseTakenWhenAReadAgrees", [] { Doc d = Marker(Doc::Of(T)).Own(5, '6', '9', '9', '3'); d.V[5] = '9'; return d.NoOptical(); },
        4, "31415926535897932384", 0, {}},
    Row{"NoiseSkippedWhenNoReadAgrees", [] { Doc d = Marker(Doc::Of(T)).Own(5, '6', '9', '6', '9'); d.V[5] = '9'; return d.NoOptical(); },
        4, "31415626535897932384", 0, {}},
    Row{"TwoOutOfThree", [] { Doc d = Marker(Doc::Of(T)).Own(5, '7', '9', '9', '3'); d.V[5] = '9'; return d.NoOptical(); },
        4, "31415926535897932384", 0, {}},
    Row{"QuestionKeepsTheOwn", [] { Doc d = Marker(Doc::Of(T)).Own(5, '7', '9', '7', '9'); d.V[5] = '1'; return d.NoOptical(); },
        4, "31415726535897932384", 0, {}},
    Row{"ErrorStopsTheChecks", [] { Doc d = Marker(Doc::Of(T)).Own(5, '7', '9', '7', '9'); d.V[5] = '1'; d.V[6] = '1'; return d.NoOptical(); },
        4, "3141572653@897932384", 0x1, {0, 0, 0, 1}}),
    [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

// Position walks (models other than 440 and ZE30).
INSTANTIATE_TEST_SUITE_P(PositionWalk, YDTable, ::testing::Values(
    Row{"OpticalRejectLeavesTheOwnRead", [] { return Doc::Of(T).Optical(12, '@', '0'); }, 4, "31415926535897932384", 0, {}, nullptr, 1},
    Row{"WeakAgreeingReadsTakeTheOptical", [] { Doc d = Doc::Of(T).Own(7, '8', '4', '8', '4').Optical(7, '0', '4'); d.V[7] = '8'; d.P[7] += 2; return d; },
        4, "31415920535897932384", 0x4, {1, 0, 1, 0}, nullptr, 1},
    Row{"ConfusionPairNineForZero", [] { Doc d = Doc::Of(T).Own(9, '0', '5', '0', '6').Optical(9, '9', '3'); d.V[9] = '0'; return d; },
        4, "31415926595897932384", 0x8, {1, 1, 0, 0}, nullptr, 1},
    Row{"NoOpticalNearKeepsTheLeadingRead", [] { Doc d = Skipped(Doc::Of(T)).Own(2, '4', '6', '8', '4').Optical(15, '@', '0'); d.P[2] -= 20; return d; },
        4, "31415926535897932384", 0, {}},
    Row{"RoutingTransitFromTheOptical", [] { Doc d = Doc::Of("123456789:1234567890"); d.O = ":" + d.O; d.Q += '4'; d.P.insert(d.P.begin(), 75); return d; },
        4, ":123456789:1234567890", 0, {0, 0, 1, 0}},
    Row{"SecondPassFillsARejectBetweenAgreeingNeighbours",
        [] { Doc d = Doc::Of(T).Own(8, T[8], '3', T[8], '2').Optical(8, T[8], '3'); d.V[7] = d.V[8] = d.V[9] = '@'; d.P[8] += 9; return d; },
        4, "31415926535897932384", 0x4, {1, 0, 1, 0}},
    // Both own reads and the second decoder agree on an '8' where the
    // optical read has the drawn '6' at confidence 4, no pair of the table.
    Row{"ConfidentOpticalDisputesAgreeingReads", [] { Doc d = Doc::Of(T).Own(7, '8', '9', '8', '9'); d.V[7] = '8'; return d; },
        4, "3141592@535897932384", 0x11, {0, 0, 0, 1}},
    Row{"ConfidentOpticalDisputesTheReadsWithoutTheSecondLine", [] { Doc d = Skipped(Doc::Of(T)).Own(7, '8', '9', '8', '8'); d.V[7] = '8'; return d; },
        4, "3141592@535897932384", 0x11, {0, 0, 0, 1}},
    Row{"WeakOwnAgainstWeakOptical", [] { Doc d = Doc::Of(T).Own(5, '@', '0', '1', '3').Optical(5, '9', '2'); d.V[5] = '@'; return d; },
        4, "31415926535897932384", 0x14, {1, 0, 1, 0}}),
    [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

// Character walk (models 440 and ZE30).
const std::string A = "12345678901;1234567890;";
INSTANTIATE_TEST_SUITE_P(CharacterWalk, YDTable, ::testing::Values(
    Row{"BlankTakesTheOpticalWhenTheSecondLineHasIt", [] { Doc d = Doc::Of(T, 440).Own(6, ' ', '9', ' ', '9').Optical(15, '@', '0'); return d; },
        4, "31415926535897932384", 0x4, {1, 0, 1, 0}},
    Row{"BlankKeptWithoutTheSecondLine", [] { Doc d = Doc::Of(T, 440).Own(6, ' ', '9', ' ', '9').Optical(15, '@', '0'); d.V[6] = ' '; return d; },
        4, "314159 6535897932384", 0, {}},
    Row{"BlankOnTheZE30Too", [] { Doc d = Doc::Of(T, 30).Own(6, ' ', '9', ' ', '9').Optical(15, '@', '0'); return d; },
        4, "31415926535897932384", 0x4, {1, 0, 1, 0}},
    Row{"SixAgainstFiveAtTwoIsAnEvent", [] { return Doc::Of(T, 440).Optical(7, '5', '2'); }, 4, "31415926535897932384", 0x10, {}},
    Row{"ConfidentOpticalDisputesAgreeingReads", [] { Doc d = Doc::Of(T, 440).Own(7, '8', '9', '8', '9'); d.V[7] = '8'; return d; },
        4, "3141592@535897932384", 0x11, {0, 0, 0, 1}},
    Row{"SixAgainstFiveAtThreeIsCorrected", [] { return Doc::Of(T, 440).Optical(7, '5', '3'); }, 4, "31415925535897932384", 0x8, {1, 1, 0, 0}},
    Row{"LastRejectAfterAnAmountBecomesItsSymbol", [] { Doc d = Doc::Of(A, 440).Own(22, ';', '3', ';', '3'); d.V.pop_back(); d.O.pop_back(); d.Q.pop_back(); d.P.pop_back(); return d; },
        4, "12345678901;1234567890;", 0x4, {1, 0, 1, 0}}),
    [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });
// clang-format on

// Every confusion pair both ways round, at optical confidence 2 and 3, in
// the position walk: only a pair of the table at '3' takes the optical;
// any other pair at '3' disputes the agreeing own reads (a reject).
TEST_F(YDRules, ConfusionPairsNeedConfidenceThree) {
  const std::string optical = "25:4006699556", own = "524:690906677";
  auto inTable = [&](char o, char w) {
    for (size_t k = 0; k < optical.size(); ++k)
      if (optical[k] == o && own[k] == w) return true;
    return false;
  };
  for (size_t k = 0; k < optical.size(); ++k) {
    for (int way = 0; way < 2; ++way) {
      const char o = way ? own[k] : optical[k], w = way ? optical[k] : own[k];
      for (char q : {'2', '3'}) {
        SCOPED_TRACE(std::string("optical ") + o + " own " + w + " confidence " + q);
        funcResetMICRVerify();
        Doc d = Doc::Of(T).Own(5, w, '7', w, '7').Optical(5, o, q);
        d.V[5] = w;
        const Outcome out = Combine(d, 4);
        const bool taken = q == '3' && inTable(o, w), disputed = q == '3' && !taken;
        EXPECT_EQ(out.out[5], taken ? o : disputed ? '@' : w);
        EXPECT_EQ(funcMICRVerifyFlags(), taken ? 0x8 : disputed ? 0x11 : 0);
      }
    }
  }
}

// A document that passes the head a tenth faster or slower than nominal:
// its characters lie fewer or more samples apart than 200, while the
// optical read still finds them 25 columns apart. The positions meet, and the
// weak own position near the end takes the drawn optical character.
TEST_F(YDRules, PositionsFollowTheDocumentsSpeed) {
  for (int pitch : {180, 222}) {
    SCOPED_TRACE(pitch);
    funcResetMICRVerify();
    Doc d = Skipped(Doc::Of(T)).Own(15, '@', '0', '@', '0');
    d.V[15] = '@';
    for (size_t k = 0; k < d.offsets.size(); ++k) d.offsets[k] = 30000 - pitch * static_cast<int>(k);
    EXPECT_EQ(Combine(d, 4).out, T);
    EXPECT_EQ(funcMICRVerifyFlags(), 0x4);
  }
}

TEST_F(YDRules, LowConfidenceTurnsAWeakOpticalFillIntoAReject) {
  MICRVerifySettings low = kYD;
  low.lowConfidence = 1;
  Doc d = Doc::Of(T).Own(5, '@', '0', '1', '3').Optical(5, '9', '2');
  d.V[5] = '@';
  EXPECT_EQ(Combine(d, 4, low).out, "31415@26535897932384");
  EXPECT_EQ(funcMICRVerifyFlags(), 0x1);
  funcResetMICRVerify();
  EXPECT_EQ(Combine(Doc::Of(T, 440).Optical(7, '5', '2'), 4, low).out, "3141592@535897932384");
  EXPECT_EQ(funcMICRVerifyFlags(), 0x11);
}

// The rules leave their changes in the decode result: offsets become pixel
// columns with the position offset added, and on model 440 a blank the
// second decoder put in is taken out; a further combination starts there.
TEST_F(YDRules, SecondCombinationStartsFromTheChangedReads) {
  Combine(Doc::Of(T).Optical(12, '@', '0'), 4);
  const MICRDecodeResult& r = funcMICRDecodeResult();
  for (int k = 0; k < 20; ++k) ASSERT_EQ(r.offsets[k], 25 * k + 100) << k;
  std::vector<int> first(r.offsets, r.offsets + 20);
  char mag[256], out[256];
  funcCombineMICR(mag, "", "", out, 4, kYD);
  for (int k = 0; k < 20; ++k) EXPECT_EQ(r.offsets[k], (first[0] - first[k]) / 8) << k;

  Doc d = Doc::Of(T, 440).Optical(12, '@', '0');
  d.V = WithBlank(d.V, 6);
  Combine(d, 4);
  EXPECT_STREQ(r.secondLine, T.c_str());
  EXPECT_EQ(funcMICRVerifyFlags(), 0);
  funcCombineMICR(mag, d.O.c_str(), d.Q.c_str(), out, 4, kYD);
  EXPECT_STREQ(r.secondLine, T.c_str());
  EXPECT_STREQ(out, T.c_str());
}

TEST_F(YDRules, MissingTextsAnswerOne) {
  char mag[256] = "", out[256] = "untouched";
  Doc::Of(T).Install();
  EXPECT_EQ(funcCombineMICR(mag, nullptr, "", out, 4, kYD), 1);
  EXPECT_EQ(funcCombineMICR(mag, "12", "4", out, 4, kYD), 1);
  EXPECT_STREQ(out, "untouched");
}

TEST_F(YDRules, SkippingTheDropOutTestKeepsTheLineLength) {
  MICRVerifySettings skip = kYD;
  skip.skipDropOut = 1;
  Doc d = Doc::Of("314159265358979");
  d.O = std::string(20, '0');
  d.Q = std::string(20, '3');
  EXPECT_EQ(Combine(d, 4, skip).out, "314159265358979");
  EXPECT_EQ(funcMICRVerifyFlags(), 0);
}

// The longest second decoder's line comes out whole and terminated.
TEST_F(YDRules, LongSecondLineStaysBounded) {
  Doc d = Doc::Of("3141592653589");
  d.V = std::string(255, '7');
  d.NoOptical();
  d.R1 = d.R2 = std::string(99, '7');
  d.C1 = d.C2 = std::string(99, '3');
  const Outcome o = Combine(d, 4);
  EXPECT_EQ(o.out, std::string(255, '7'));
}

// Reads of every shape, fixed seed: both rule sets and both walks answer a
// terminated, bounded line with flags that agree with the status, and
// touch nothing outside their buffers.
TEST_F(YDRules, ArbitraryReadsStaySound) {
  std::mt19937 rng(20261218);
  const std::string alphabet = "0123456789:;<= @";
  auto text = [&](size_t n) {
    std::string t;
    for (size_t k = 0; k < n; ++k) t += alphabet[rng() % alphabet.size()];
    return t;
  };
  auto digits = [&](size_t n, char top) {
    std::string t;
    for (size_t k = 0; k < n; ++k) t += static_cast<char>('0' + rng() % (top - '0' + 1));
    return t;
  };
  const int models[] = {230, 440, 30, 240};
  const int limits[] = {-4, -3, -1, 0, 4, 7};
  for (int round = 0; round < 3000; ++round) {
    MICRVerifySettings rules = kYD;
    rules.hongKong = static_cast<int>(rng() % 2);
    rules.lowConfidence = static_cast<int>(rng() % 2);
    rules.skipDropOut = static_cast<int>(rng() % 2);
    const size_t n = rng() % 100;
    Doc d = Doc::Of(text(n), models[rng() % 4]);
    if (rng() % 3) {   // a near copy: a few edits of the truth
      d.R2 = d.R1;
      for (int e = 0; e < 4; ++e)
        if (n) d.R2[rng() % n] = alphabet[rng() % alphabet.size()];
    } else {
      d.R2 = text(n);
    }
    d.C1 = digits(n, '9');
    d.C2 = digits(n, '9');
    d.V = rng() % 4 ? d.R1 : text(rng() % 256);
    if (rng() % 2 && n) d.V = d.V.substr(0, rng() % (d.V.size() + 1)) + text(rng() % 3);
    if (d.V.size() > 255) d.V.resize(255);
    const size_t m = rng() % 130;
    d.O = rng() % 2 ? d.R1.substr(0, std::min(n, m)) : text(m);
    d.Q = digits(d.O.size(), '4');
    d.P.clear();
    int x = static_cast<int>(rng() % 300) - 150;
    for (size_t k = 0; k < d.O.size(); ++k) d.P.push_back(x += static_cast<int>(rng() % 40));
    for (size_t k = 0; k < n; ++k) d.offsets[k] = 30000 - 200 * static_cast<int>(k) + static_cast<int>(rng() % 60);
    d.Install();
    std::vector<char> mag(256, 'm'), out(256, 'x');
    mag[255] = '\0';
    const int limit = limits[rng() % 6];
    const int result = funcCombineMICR(mag.data(), d.O.c_str(), d.Q.c_str(), out.data(), limit, rules);
    ASSERT_TRUE(result == 0 || result == 1) << round;
    if (result == 0) {
      SCOPED_TRACE(round);
      verifytest::ExpectSound(out.data(), out.size());
      if (::testing::Test::HasFailure()) return;
    }
    char pass[80];
    const std::string a = text(rng() % 79), b = text(rng() % 79);
    ASSERT_LE(funcChooseMICRPass(a.c_str(), b.c_str(), pass, rules), 2);
    ASSERT_NE(std::memchr(pass, '\0', sizeof pass), nullptr);
  }
}

struct PassRow {
  const char* name;
  const char* first;
  const char* second;
  int result;
  const char* out;
};

class PassChoice : public YDRules, public ::testing::WithParamInterface<PassRow> {};

TEST_P(PassChoice, TakesTheBetterPassOrMerges) {
  const PassRow& r = GetParam();
  char out[80];
  std::memset(out, 'x', sizeof out);
  EXPECT_EQ(funcChooseMICRPass(r.first, r.second, out, kYD), r.result);
  EXPECT_STREQ(out, r.out);
  for (size_t k = std::strlen(out); k < sizeof out; ++k) ASSERT_EQ(out[k], '\0') << k;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Rows, PassChoice, ::testing::Values(
    PassRow{"FirstCleanWithAmount", ":123456789:12345;1234567890;", ":123456789:12345;1234567899;", 0, ":123456789:12345;1234567890;"},
    PassRow{"SecondCleanWhenFirstHasAReject", ":1234@6789:12345", ":123456789:12345", 1, ":123456789:12345"},
    PassRow{"SecondWithFourRejectsNeverWins", ":1234@6789:12345", ":@@@@56789:12345", 0, ":1234@6789:12345"},
    PassRow{"SecondFarLonger", "@12345", ":123456789:12345@", 1, ":123456789:12345@"},
    PassRow{"BothWithARejectMerge", ":1234@6789:12345", ":123456789:1@345", 2, ":123456789:12345"},
    PassRow{"MergeTakesTheSecondAmount", ":1234@6789:12345 ;12345", ":123456789:12@45 ;1234567890;", 2, ":123456789:12345 ;1234567890;"}),
    [](const ::testing::TestParamInfo<PassRow>& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
