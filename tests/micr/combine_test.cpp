// The generic combination rules: the magnetic line against the optical
// read, rejects filled and confusions corrected where the optical
// confidence and the neighbours allow, the outcome in the flags and the
// run counters.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/param_ids.h"
#include "core/param_store.h"
#include "micr/verify.h"
#include "platform/testing/sandbox.h"
#include "tests/micr/verify_support.h"

namespace {

using verifytest::Between;
using verifytest::Counters;
using verifytest::Deltas;

struct Row {
  const char* name;
  const char* mag;
  const char* ocr;
  const char* conf;   // "" = all '4'
  int limit, hongKong, lowConf;
  const char* out;
  int flags;
  int status;
  Deltas deltas;
};

// The generic rules ("MICR Method" MRV) and the YD rules handing out the
// line as they left it ("MICR: Format" 2).
const MICRVerifySettings kMRV{.format = {0, "MRV"}};
const MICRVerifySettings kYD{.format = {2, "YD"}};

std::string Conf(const Row& r) {
  if (*r.conf) return r.conf;
  return std::string(std::strlen(r.ocr), '4');
}

class Generic : public ::testing::TestWithParam<Row> {
 protected:
  void SetUp() override { funcResetMICRVerify(); }
};

TEST_P(Generic, CombinesAsTheRulesSay) {
  const Row& r = GetParam();
  const MICRVerifySettings rules{.format = {0, "MRV"}, .hongKong = r.hongKong, .lowConfidence = r.lowConf};
  char mag[256], out[256];
  std::snprintf(mag, sizeof mag, "%s", r.mag);
  std::memset(out, 'x', sizeof out);
  const std::string conf = Conf(r);
  const Counters before = Counters::Now();
  EXPECT_EQ(funcCombineMICR(mag, r.ocr, conf.c_str(), out, r.limit, rules), 0);
  EXPECT_STREQ(out, r.out);
  EXPECT_EQ(funcMICRVerifyFlags(), r.flags);
  EXPECT_EQ(funcGetMICRVerifyStatus(), r.status);
  EXPECT_EQ(Between(before, Counters::Now()), r.deltas);
  EXPECT_EQ(funcMICRDifferenceCount(), 0);
  EXPECT_LE(std::strlen(out), std::strlen(r.mag) + 2);
  verifytest::ExpectSound(out, sizeof out);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Rules, Generic, ::testing::Values(
    Row{"TooManyRejects", "1234@@@@@5678", "1234000005678", "", -4, 0, 0, "1234@@@@@5678", 0x1, 0, {0, 0, 0, 1}},
    Row{"LimitZeroWithoutYD", "12345@7890", "1234567890", "", 0, 0, 0, "12345@7890", 0x1, 0, {0, 0, 0, 1}},
    Row{"IdenticalApartFromBlanks", "E:12345678: 123;", ":12345678:123;", "", -4, 0, 0, "E:12345678: 123;", 0x100, 3, {}},
    Row{"TransitFromOptical", "12345678:9012", ":12345678:9012", "", -4, 0, 0, ":12345678:9012", 0x2, 2, {1, 0, 1, 0}},
    Row{"TransitFromMagnetic", ":12345678:9012", "12345678:9012", "", -4, 0, 0, ":12345678:9012", 0, 2, {}},
    Row{"RejectFilledAtTwo", "1234@678901", "12345678901", "44442444444", -4, 0, 0, "12345678901", 0x4, 2, {1, 0, 1, 0}},
    Row{"RejectNotFilledAtOne", "1234@678901", "12345678901", "44441444444", -4, 0, 0, "1234@678901", 0x1, 0, {0, 0, 0, 1}},
    Row{"RejectFilledAtOneHongKong", "1234@678901", "12345678901", "44441444444", -4, 1, 0, "12345678901", 0x4, 2, {1, 0, 1, 0}},
    Row{"RejectBetweenDisagreeingNeighbours", "1234@678901", "12345978901", "44442444444", -4, 0, 0, "1234@678901", 0x1, 0, {0, 0, 0, 1}},
    // Under Hong Kong rules the fill needs no agreeing neighbour, and the
    // confident disagreement after it is corrected as a pair.
    Row{"RejectWithoutNeighboursHongKong", "1234@678901", "12345978901", "44442444444", -4, 1, 0, "12345978901", 0xC, 2, {1, 1, 1, 0}},
    Row{"Pair2To5AtThree", "1234267890", "1234567890", "4444344444", -4, 0, 0, "1234567890", 0x8, 2, {1, 1, 0, 0}},
    Row{"Pair2To5AtTwo", "1234267890", "1234567890", "4444244444", -4, 0, 0, "1234267890", 0, 2, {}},
    Row{"PairTransitFor4", "1234:67890", "1234467890", "", -4, 0, 0, "1234467890", 0x8, 2, {1, 1, 0, 0}},
    Row{"Pair0To9", "1234067890", "1234967890", "", -4, 0, 0, "1234967890", 0x8, 2, {1, 1, 0, 0}},
    // Not a pair of the table the other way round: a confident
    // disagreement between agreeing neighbours, so a reject.
    Row{"Pair5To6OnlyOneWay", "1234567890", "1234667890", "", -4, 0, 0, "1234@67890", 0x11, 0, {0, 0, 0, 1}},
    Row{"HongKongAnyPair", "1234567890", "1234667890", "", -4, 1, 0, "1234667890", 0x8, 2, {1, 1, 0, 0}},
    // A confident optical character against a magnetic one, the lines
    // agreeing around them: nothing tells which read is right, so the
    // character is a reject, with "MICR Low Confidence" on or off; the
    // magnetic character left standing would be a wrong character no one
    // downstream sees.
    Row{"ConfidentDisagreement", "1234367890", "1234867890", "", -4, 0, 0, "1234@67890", 0x11, 0, {0, 0, 0, 1}},
    Row{"DisputedRunOfTwo", "1234567890", "1239867890", "", -4, 0, 0, "123@@67890", 0x11, 0, {0, 0, 0, 1}},
    // Equal digits after it fit a lost or an extra character no better.
    Row{"DisputedBeforeARunOfEqualDigits", ":354444829:692", ":355444829:   692", "", -4, 0, 0, ":35@444829:692",
        0x11, 0, {0, 0, 0, 1}},
    // The optical read lost the field's last symbol a little further on.
    Row{"DisputedBeforeALostSymbol", "E:275616491:5230617", ":27561659@   5230617", "", -4, 0, 0,
        "E:275616@91:5230617", 0x11, 0, {0, 0, 0, 1}},
    Row{"DisputedAfterAnOpticalFieldGap", "E:123456789:4567<", ":123456789:   8567<", "", -4, 0, 0,
        "E:123456789:@567<", 0x11, 0, {0, 0, 0, 1}},
    Row{"DisputedBesideAnOpticalReject", "1234567890", "12349@7890", "", -4, 0, 0, "1234@67890", 0x11, 0, {0, 0, 0, 1}},
    Row{"DisputedWhereTheOpticalLineEnds", "256=534546:<", "256=5345464", "", -4, 0, 0, "256=534546@<", 0x11, 0,
        {0, 0, 0, 1}},
    // An optical blank inside a field stands for a character the read
    // lost: the characters after it are compared with the magnetic ones
    // after it (and a disagreement there is disputed).
    Row{"OpticalBlankForALostCharacter", "4727<1234", "47 7<1234", "", -4, 0, 0, "4727<1234", 0, 2, {}},
    Row{"OpticalBlankForALostDash", "074=111976<", "074 111976<", "", -4, 0, 0, "074=111976<", 0, 2, {}},
    Row{"DisputedAfterALostCharacter", "E:1234:792=4913<", ":1234:  792 5913<", "", -4, 0, 0, "E:1234:792=@913<",
        0x11, 0, {0, 0, 0, 1}},
    // The optical read has three rejects for two characters: the lines
    // are realigned, nothing disputed.
    Row{"OpticalHoldsAnExtraCharacter", "7530<6086;3389983967;", "7530@608@@@3389983967;", "", -4, 0, 0,
        "7530<6086;3389983967;", 0, 2, {}},
    // The optical read lost the line's first characters: they stay, and
    // the lines are compared from where they align.
    Row{"OpticalLacksTheFirstCharacters", "E:192930224:8817", "92930224:   8817", "", -4, 0, 0, "E:192930224:8817",
        0, 2, {}},
    Row{"OpticalLacksTheFirstSymbol", "E<48258<:2839", "58258@ :2839", "", -4, 0, 0, "E<@8258<:2839", 0x11, 0,
        {0, 0, 0, 1}},
    // Starts that do not align (four of eight agree): the lines are
    // compared from the first place that does.
    Row{"ComparedFromWhereTheLinesAlign", "E<3888<:130681111:8437038<9420;",
        "3888@@@@30681111:         8437038@9520 ;", "", -4, 0, 0, "E<3888<:130681111:8437038<9@20;", 0x11, 0,
        {0, 0, 0, 1}},
    Row{"ConfidentDisagreementLowConfidence", "1234367890", "1234867890", "", -4, 0, 1, "1234@67890", 0x11, 0, {0, 0, 0, 1}},
    Row{"WeakDisagreementKeepsMagnetic", "1234367890", "1234867890", "4444244444", -4, 0, 0, "1234367890", 0, 2, {}},
    Row{"BlankReplacedAtThree", "1234 67890", "1234567890", "4444344444", -4, 0, 0, "1234567890", 0x4, 2, {1, 0, 1, 0}},
    Row{"BlankKeptAtTwo", "1234 67890", "1234567890", "4444244444", -4, 0, 0, "1234 67890", 0, 2, {}},
    Row{"OpticalEndsFourEarly", "12345678901234", "1234567890", "", -4, 0, 0, "12345678901234", 0x20, 0, {}},
    Row{"OpticalEndsThreeEarly", "1234567890123", "1234567890", "", -4, 0, 0, "1234567890123", 0, 2, {}},
    Row{"LastRejectDropped", "1234567890@", "1234567890", "", -4, 0, 0, "1234567890", 0x4, 2, {1, 0, 1, 0}},
    Row{"TrailingRejectsKept", "1234567890@@", "1234567890", "", -4, 0, 0, "1234567890@@", 0x1, 0, {0, 0, 0, 1}},
    Row{"TrailingRejectsDroppedHongKong", "1234567890@@", "1234567890", "", -4, 1, 0, "1234567890", 0x4, 2, {1, 0, 1, 0}},
    Row{"LastOpticalAppended", "123456789", "1234567890", "", -4, 0, 0, "1234567890", 0x4, 2, {1, 0, 1, 0}},
    Row{"LastOpticalWeakNotAppended", "123456789", "1234567890", "4444444442", -4, 0, 0, "123456789", 0, 2, {}},
    Row{"LeadingNoiseRejectDropped", "E@ :12345678", ":12345678", "", -4, 0, 0, "E:12345678", 0x4, 2, {1, 0, 1, 0}},
    Row{"ShiftedByFourNotAligned", "12345@7890", "abcd12345@7890", "44444404444444", -4, 0, 0, "12345@7890", 0x1, 0, {0, 0, 0, 1}},
    Row{"NotAlignedCleanLine", "1234567890", "abcd1234567890", "", -4, 0, 0, "1234567890", 0, 2, {}},
    // The output is the magnetic line as it came: the dropped reject and
    // the transit symbol taken before the alignment failed are not in it.
    Row{"NotAlignedReportsNoCorrection", "E@ :12345678", "wxyz:12345678", "", -4, 0, 0, "E@ :12345678", 0x1, 0, {0, 0, 0, 1}},
    Row{"NotAlignedTransitNotReported", "12345678", ":123wxyzvuts", "", -1, 0, 0, "12345678", 0, 2, {}},
    Row{"OpticalShiftedByOne", "1234@678901", "x12345678901", "", -4, 0, 0, "12345678901", 0x4, 2, {1, 0, 1, 0}}),
    [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });
// clang-format on

TEST(GenericArguments, MissingTextOrConfidenceLengthAnswersOneAndLeavesTheOutput) {
  funcResetMICRVerify();
  char mag[] = "1234@678901", out[32] = "untouched";
  // A verified combination first, so that clearing the flags shows.
  ASSERT_EQ(funcCombineMICR(mag, "12345678901", "44444444444", out, -4, kMRV), 0);
  ASSERT_NE(funcMICRVerifyFlags(), 0);
  std::strcpy(out, "untouched");
  EXPECT_EQ(funcCombineMICR(mag, "12345678901", "4444", out, -4, kMRV), 1);
  EXPECT_EQ(funcMICRVerifyFlags(), 0);
  EXPECT_EQ(funcCombineMICR(nullptr, "1", "4", out, -4, kMRV), 1);
  EXPECT_EQ(funcCombineMICR(mag, nullptr, "4", out, -4, kMRV), 1);
  EXPECT_EQ(funcCombineMICR(mag, "1", nullptr, out, -4, kMRV), 1);
  EXPECT_EQ(funcCombineMICR(mag, "1", "4", nullptr, -4, kMRV), 1);
  EXPECT_STREQ(out, "untouched");
}

TEST(GenericArguments, RejectLimitIsCappedAtFive) {
  funcResetMICRVerify();
  char six[] = "12345@@@@@@7890", five[] = "12345@@@@@67890", out[64];
  EXPECT_EQ(funcCombineMICR(six, "12345abcdef7890", "444444444444444", out, -9, kMRV), 0);
  EXPECT_STREQ(out, six);
  EXPECT_EQ(funcMICRVerifyFlags(), 0x1);
  EXPECT_EQ(funcCombineMICR(five, "12345abcde67890", "444444444444444", out, -9, kMRV), 0);
  EXPECT_STREQ(out, "12345abcde67890");
  EXPECT_EQ(funcCombineMICR(five, "12345abcde67890", "444444444444444", out, INT32_MIN, kMRV), 0);
  EXPECT_STREQ(out, "12345abcde67890");
}

// A negative limit selects the generic rules whatever the method; with
// the method YD and a limit of 0 or more the YD rules decide, and those
// rebuild the magnetic line from the own reads.
TEST(GenericArguments, MethodAndLimitChooseTheRules) {
  funcResetMICRVerify();
  char mag[64] = "1234567890", out[256];
  EXPECT_EQ(funcCombineMICR(mag, "1234567890", "4444444444", out, -1, kYD), 0);
  EXPECT_STREQ(out, "1234567890");
  EXPECT_EQ(funcMICRVerifyFlags(), 0x100);
  EXPECT_EQ(funcCombineMICR(mag, "1234567890", "4444444444", out, 4, kYD), 0);
  EXPECT_STREQ(mag, "");   // no own reads: the rebuilt line is empty
}

TEST(Counters, OpticalReadsAndRowBandAreKeptBesideTheFlags) {
  funcResetMICRVerify();
  funcCountOCRMICRRead(false);
  funcCountOCRMICRRead(true);
  funcSetOCRMICRRows(-120, 0);
  int v[7];
  EXPECT_EQ(funcGetMICRVerifyCounters(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6]), 0);
  EXPECT_EQ(v[0], 2);
  EXPECT_EQ(v[1], 1);
  int first, end;
  funcGetOCRMICRRows(&first, &end);
  EXPECT_EQ(first, -120);
  EXPECT_EQ(end, 0);
}

// With bit value 2 of "OCR MICR Verify Log" each rule set writes its
// inputs, the outcome and the counter line to the debug log.
TEST(VerifyLog, RecordsInputsOutcomeAndCounters) {
  plat::testing::Sandbox sandbox;
  funcResetMICRVerify();
  MICRVerifySettings mrv = kMRV, yd = kYD;
  mrv.verifyLog = yd.verifyLog = 2;
  char mag[] = "1234@678901", out[64];
  funcCombineMICR(mag, "12345678901", "44444444444", out, -4, mrv);
  char bad[] = "12@@@@@@@@8";
  funcCombineMICR(bad, "12345678901", "44444444444", out, -4, mrv);
  funcCombineMICR(mag, "", "", out, 4, yd);
  const std::string log = sandbox.readFile("C:\\TEMP\\quorapi.log");
  for (const char* line : {"Combine MagMICR => 1234@678901", "OCR             => 12345678901",
                           "OCR Conf        => 44444444444", " 12345678901\n",
                           "    0     0     0     1     0     4 -- MICR VerEvent\n",
                           "    0     0     0     1     1     1 -- Too Many Mag Errors - MICR VerEvent",
                           "YD1 => ", "MRV => ", "OCR NOT AVAILABLE -- Compare MICR ONLY"})
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
}

// Nothing read on either side is neither identical nor verified same.
TEST(EmptyLines, AreNotReportedIdentical) {
  funcResetMICRVerify();
  char mag[256] = "", out[256];   // lines are up to 255 characters
  EXPECT_EQ(funcCombineMICR(mag, "", "", out, -4, kMRV), 0);
  EXPECT_EQ(funcMICRVerifyFlags() & 0x100, 0);
  EXPECT_EQ(funcCombineMICR(mag, "", "", out, 4, kYD), 0);
  EXPECT_STREQ(out, "");
  EXPECT_EQ(funcMICRVerifyFlags() & 0x100, 0);
  EXPECT_NE(funcGetMICRVerifyStatus(), 3);
}

// The rules follow the settings they are given, whatever the parameter
// store holds: a reject read at confidence 1 is filled under the Hong Kong
// rules alone, and a limit of 4 under the method YD would hand the line to
// the YD rules (which rebuild it from the own reads, here none).
TEST(SettingsPassed, TheRulesFollowTheValueNotTheStore) {
  plat::testing::Sandbox sandbox;
  funcResetParamStore();
  funcSetParamString(kParamMicrMethod, "YD");
  funcSetParam(kParamMicrHongKongRules, 1);
  funcSetParam(kParamOcrMicrVerifyLog, 2);
  funcResetMICRVerify();
  char mag[] = "1234@678901", out[64];
  ASSERT_EQ(funcCombineMICR(mag, "12345678901", "44441444444", out, 4, kMRV), 0);
  EXPECT_STREQ(out, "1234@678901");
  EXPECT_EQ(funcMICRVerifyFlags(), 0x1);
  EXPECT_EQ(sandbox.readFile("C:\\TEMP\\quorapi.log").find("Combine MagMICR"), std::string::npos);

  funcResetParamStore();   // no Hong Kong rules, no debug log
  MICRVerifySettings hongKong = kMRV;
  hongKong.hongKong = 1;
  hongKong.verifyLog = 2;
  ASSERT_EQ(funcCombineMICR(mag, "12345678901", "44441444444", out, 4, hongKong), 0);
  EXPECT_STREQ(out, "12345678901");
  EXPECT_EQ(funcMICRVerifyFlags(), 0x4);
  EXPECT_NE(sandbox.readFile("C:\\TEMP\\quorapi.log").find("Combine MagMICR => 1234@678901"), std::string::npos);
}

}  // namespace
