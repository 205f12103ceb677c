// The parameter calls: the setter's per-model rules, the store's aliases
// and range rules, and how a change reaches the selected back end.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/apilog.h"
#include "core/param_calls.h"
#include "core/param_store.h"
#include "core/state.h"
#include "platform/profile.h"
#include "platform/testing/sandbox.h"
#include "tests/support/fake_backend.h"

namespace {

// The store with an RK200-family scanner connected, model 200, the RK200
// configuration not loaded yet: a change touches no file and no device.
// The library holds its device configuration file, as while QUORInit runs.
class ParamStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    funcResetCoreState();
    fakeback::Install();
    g_iScannerType = 200;
    g_bInitialising = true;
    funcSetLogLevel(0);
  }
  void TearDown() override { funcResetCoreState(); }
  static int Stored(int id) {
    const ParamIntRow* row = funcFindParamRow(id);
    return row ? row->value : -9999;
  }
  static void Store(int id, int value) { funcFindParamRow(id)->value = value; }
  // A key the store wrote into the family's keyed configuration file;
  // "(missing)" when none.
  static std::string CfgKey(const char* section, const char* key) {
    const auto& keys = fakeback::Recorded().keys;
    const auto it = keys.find(std::string(section) + "/" + key);
    return it != keys.end() ? it->second : "(missing)";
  }
  static bool KeysWritten() { return !fakeback::Recorded().keys.empty(); }

  plat::testing::Sandbox sandbox_;
};

// The traits the recording back end answers for the scanner (whatever its
// model): which model has which is the families' (tests/devices).
constexpr unsigned T(ScannerTrait trait) { return 1u << trait; }
constexpr unsigned kNone = 0;
constexpr unsigned kReview = T(kTraitDoubleFeedReview), kNoDetection = T(kTraitNoDoubleFeedDetection);
constexpr unsigned kColour2 = T(kTraitSecondColourSetting), kOnly256 = T(kTraitOnly256Grays);
constexpr unsigned kBatch = T(kTraitBatchScanning), kSorter = T(kTraitSorter);

struct FrontCase {
  const char* what;
  unsigned traits;
  int speed;
  int preId, preValue;   // a row set beforehand (0: none)
  int id, value;
  int result;
  int storedId, stored;  // the row that takes the value, as stored
  int readBack;          // QUORGetParam (storedId... in the caller's id)
  int otherId, other;    // a second row the rule touches (0: none)
};

const FrontCase kFrontCases[] = {
    // Resolution: caller codes 0..4 are stored as 0, 2, 3, 3, 4.
    {"resolution 1", kNone, 100, 0, 0, 6, 1, 0, 6, 2, 1, 0, 0},
    {"resolution 2", kNone, 100, 0, 0, 6, 2, 0, 6, 3, 3, 0, 0},
    {"resolution 3", kNone, 100, 0, 0, 6, 3, 0, 6, 3, 3, 0, 0},
    {"resolution 4", kNone, 100, 0, 0, 6, 4, 0, 6, 4, 4, 0, 0},
    {"resolution 0", kNone, 100, 6, 4, 6, 0, 0, 6, 0, 0, 0, 0},
    {"resolution out of range", kNone, 100, 0, 0, 6, 5, -102, 6, 0, 0, 0, 0},
    {"resolution negative", kNone, 100, 0, 0, 6, -1, -102, 6, 0, 0, 0, 0},
    {"stored code 1 reads as 3", kNone, 100, 6, 1, 6, 3, 3, 6, 1, 3, 0, 0},
    // The caller's gray flag is stored inverted.
    {"gray on", kNone, 100, 23, 1, 23, 1, 0, 23, 0, 1, 0, 0},
    {"gray off", kNone, 100, 0, 0, 23, 0, 0, 23, 1, 0, 0, 0},
    {"gray 5 counts as on", kNone, 100, 23, 1, 23, 5, 0, 23, 0, 1, 0, 0},
    // Double-feed detection and its alias 50.
    {"df 2 without review", kNone, 100, 0, 0, 7, 2, 0, 7, 1, 1, 0, 0},
    {"df 2 kept for review", kReview, 100, 0, 0, 7, 2, 0, 7, 2, 2, 0, 0},
    {"df 2 kept for review via 50", kReview, 100, 0, 0, 50, 2, 0, 7, 2, 2, 0, 0},
    {"df 2 via 50 without review", kNone, 100, 0, 0, 50, 2, 0, 7, 1, 1, 0, 0},
    {"df off without detection", kNoDetection, 100, 7, 1, 7, 2, 0, 7, 0, 0, 0, 0},
    {"df off without detection via 50", kNoDetection, 100, 7, 1, 50, 2, 0, 7, 0, 0, 0, 0},
    // Front and rear colour.
    {"front colour 2 without it", kNone, 100, 0, 0, 119, 2, 0, 119, 1, 1, 0, 0},
    {"rear colour 2", kColour2, 100, 0, 0, 126, 2, 0, 126, 2, 2, 0, 0},
    {"rear colour 2 without it", kNone, 100, 0, 0, 126, 2, 0, 126, 1, 1, 0, 0},
    // 256 gray levels stay on where the scanner scans no other.
    {"gray levels kept", kOnly256, 100, 45, 1, 45, 0, 0, 45, 1, 1, 0, 0},
    {"gray levels switched", kNone, 100, 45, 1, 45, 0, 0, 45, 0, 0, 0, 0},
    // Black-and-white thresholds: the complement in 4 bits.
    {"front threshold 8", kNone, 100, 0, 0, 11, 8, 0, 11, 7, 8, 0, 0},
    {"rear threshold 0", kNone, 100, 0, 0, 12, 0, 0, 12, 15, 0, 0, 0},
    {"front threshold 18", kNone, 100, 0, 0, 11, 18, 0, 11, 13, 2, 0, 0},
    // SCANBATCH only where the scanner scans batches; it switches "Enable
    // Scan" off.
    {"batch without it", kNone, 100, 111, 1, 160, 1, 0, 160, 0, 0, 111, 1},
    {"batch", kBatch, 100, 111, 1, 160, 1, 0, 160, 1, 1, 111, 0},
    {"batch at speed 35", kBatch, 35, 111, 1, 160, 1, 0, 160, 0, 0, 111, 1},
    {"batch 2", kBatch, 100, 111, 1, 160, 2, 0, 160, 2, 2, 111, 1},
    // Speed 35 switches SCANBATCH off.
    {"speed 35", kBatch, 100, 160, 1, 163, 35, 0, 163, 35, 35, 160, 0},
    // The sorter is refused on a scanner without one.
    {"sorter without one", kNone, 100, 0, 0, 32, 1, 0, 32, 0, 0, 0, 0},
    {"sorter", kSorter, 100, 0, 0, 32, 1, 0, 32, 1, 1, 0, 0},
    // The MICR read window keeps its start below its end.
    {"start past end", kNone, 100, 71, 1000, 14, 1200, 0, 14, 1, 1, 0, 0},
    {"start at end", kNone, 100, 71, 1000, 14, 1000, 0, 14, 1, 1, 0, 0},
    {"start below end", kNone, 100, 71, 1000, 14, 999, 0, 14, 999, 999, 0, 0},
    {"start with the end at 0", kNone, 100, 0, 0, 14, 5, 0, 14, 1, 1, 0, 0},
    {"end before start", kNone, 100, 14, 5, 71, 3, 0, 71, 1005, 1005, 0, 0},
    {"end at start", kNone, 100, 14, 5, 71, 5, 0, 71, 1005, 1005, 0, 0},
    {"end after start", kNone, 100, 14, 5, 71, 6, 0, 71, 6, 6, 0, 0},
    // Aliases resolved by the store.
    {"alias 48 of 2", kNone, 100, 0, 0, 48, 2, 0, 2, 2, 2, 0, 0},
    {"alias 56 of 1", kNone, 100, 0, 0, 56, 1, 0, 1, 1, 1, 0, 0},
    {"alias 24 of 98", kNone, 100, 0, 0, 24, 55, 0, 98, 55, 55, 0, 0},
    {"alias 57 of 107", kNone, 100, 0, 0, 57, 3, 0, 107, 3, 3, 0, 0},
    // Id 178 below 1 is an ordinary row.
    {"178 negative", kNone, 100, 0, 0, 178, -1, 0, 178, -1, -1, 0, 0},
    // Unknown ids.
    {"unknown id", kNone, 100, 0, 0, 999, 5, -102, 0, 0, -102, 0, 0},
};

TEST_F(ParamStoreTest, FrontRulesStoreAndReadBack) {
  for (const FrontCase& c : kFrontCases) {
    SCOPED_TRACE(c.what);
    SetUp();
    fakeback::Recorded().traits = c.traits;
    g_iSpeedSetting = c.speed;
    if (c.preId) Store(c.preId, c.preValue);
    EXPECT_EQ(funcQUORSetParam(c.id, c.value), c.result);
    if (c.storedId) {
      EXPECT_EQ(Stored(c.storedId), c.stored);
      EXPECT_EQ(funcQUORGetParam(c.storedId), c.readBack);
    } else {
      EXPECT_EQ(funcQUORGetParam(c.id), c.readBack);
    }
    if (c.otherId) {
      EXPECT_EQ(Stored(c.otherId), c.other);
    }
    EXPECT_EQ(fakeback::Recorded().trace, "");
  }
}

TEST_F(ParamStoreTest, AnEqualValueReturnsItselfAndTouchesNothing) {
  fakeback::Recorded().regenerates = true;
  Store(7, 1);
  EXPECT_EQ(funcQUORSetParam(7, 1), 1);
  Store(193, 100);
  EXPECT_EQ(funcQUORSetParam(193, 100), 100);
  // Compared in the caller's terms: stored 2 reads as resolution 1.
  Store(6, 2);
  EXPECT_EQ(funcQUORSetParam(6, 1), 1);
  EXPECT_EQ(Stored(6), 2);
  EXPECT_EQ(funcQUORSetParam(11, 15), 15);   // stored 0
  EXPECT_EQ(Stored(11), 0);
  EXPECT_EQ(fakeback::Recorded().trace, "");
  EXPECT_FALSE(g_bConfigReloadPending);
}

TEST_F(ParamStoreTest, WithoutAScannerTheIntegerCallsAnswerMinus125) {
  for (int type : {0, -1, -125}) {
    g_iScannerType = type;
    EXPECT_EQ(funcQUORSetParam(7, 1), -125) << type;
    EXPECT_EQ(funcQUORSetParam(165, 0), -125) << type;
    EXPECT_EQ(funcQUORSetParam(178, 1), -125) << type;
    EXPECT_EQ(funcQUORGetParam(7), -125) << type;
    EXPECT_EQ(funcQUORGetParam(166), -125) << type;
    EXPECT_EQ(funcQUORGetParam(169), -125) << type;
  }
  EXPECT_EQ(Stored(7), 0);
  EXPECT_EQ(fakeback::Recorded().trace, "");
  // The string calls work without a scanner.
  EXPECT_EQ(funcQUORSetParamString(40, "ABC"), 0);
  EXPECT_STREQ(funcQUORGetParamString(40), "ABC");
}

TEST_F(ParamStoreTest, TheLogLevelTakesEffectBeforeTheScannerTest) {
  g_iScannerType = -125;
  EXPECT_EQ(funcQUORSetParam(165, 0), -125);
  EXPECT_EQ(funcLogLevel(), 0);
  EXPECT_EQ(funcQUORSetParam(165, 3), -125);
  EXPECT_EQ(funcLogLevel(), 3);
  EXPECT_EQ(Stored(165), 0);   // the row is not stored without a scanner
  g_iScannerType = 200;
  EXPECT_EQ(funcQUORSetParam(165, 1), 0);
  EXPECT_EQ(funcLogLevel(), 1);
  EXPECT_EQ(Stored(165), 1);
  funcSetLogLevel(0);
}

TEST_F(ParamStoreTest, LogMessagesSwitchLivesOutsideTheTable) {
  EXPECT_EQ(funcQUORSetParam(166, 1), 0);
  EXPECT_EQ(funcLogToFile(), 1);
  EXPECT_EQ(funcQUORGetParam(166), 1);
  EXPECT_EQ(funcQUORSetParam(166, 1), 1);   // equal: returns the value
  EXPECT_EQ(funcQUORSetParam(166, 0), 0);
  EXPECT_EQ(funcLogToFile(), 0);
  EXPECT_EQ(funcQUORGetParam(166), 0);
  EXPECT_EQ(Stored(166), 0);
}

TEST_F(ParamStoreTest, SpeedCanBeLoweredOnceFrom100) {
  EXPECT_EQ(funcQUORSetParam(163, 65), 0);
  EXPECT_EQ(g_iSpeedSetting, 65);
  EXPECT_EQ(g_iFullSpeed, 0);
  EXPECT_EQ(Stored(163), 65);
  EXPECT_EQ(funcQUORSetParam(163, 100), 65);
  EXPECT_EQ(funcQUORSetParam(163, 35), 65);
  EXPECT_EQ(g_iSpeedSetting, 65);
  EXPECT_EQ(Stored(163), 65);

  SetUp();
  EXPECT_EQ(funcQUORSetParam(163, 120), 100);   // above 100: refused
  EXPECT_EQ(Stored(163), 0);
  EXPECT_EQ(funcQUORSetParam(163, 80), 0);
  EXPECT_EQ(g_iFullSpeed, 1);
  EXPECT_EQ(funcQUORSetParam(163, 35), 80);
}

TEST_F(ParamStoreTest, BatchScanningFollowsTheStoreRulesToo) {
  // funcSetParam alone (as identification uses it) refuses 1 on a scanner
  // without double-feed detection, and at speed 35.
  fakeback::Recorded().traits = kNoDetection;
  EXPECT_EQ(funcSetParam(160, 1), 0);
  EXPECT_EQ(Stored(160), 0);
  fakeback::Recorded().traits = kBatch;
  g_iSpeedSetting = 35;
  EXPECT_EQ(funcSetParam(160, 1), 0);
  EXPECT_EQ(Stored(160), 0);
  g_iSpeedSetting = 100;
  EXPECT_EQ(funcSetParam(160, 1), 0);
  EXPECT_EQ(Stored(160), 1);
}

TEST_F(ParamStoreTest, Id178DisablesScanningAtOnce) {
  fakeback::Recorded().disableResult = -618;
  EXPECT_EQ(funcQUORSetParam(178, 1), -618);
  EXPECT_EQ(fakeback::Recorded().disables, 1);
  EXPECT_EQ(Stored(178), 0);
  EXPECT_EQ(funcQUORSetParam(178, 0), 0);   // equal to the row: nothing happens
  EXPECT_EQ(fakeback::Recorded().disables, 1);
}

// Whatever the family, parameter 169 is its document status; a family
// without one answers -605 (the id is not a wrong one).
TEST_F(ParamStoreTest, DocumentStatusIsAskedOfTheBackEnd) {
  struct {
    int type;
    int result;
    int checks;
  } cases[] = {{30, 9, 1}, {200, 9, 1}, {300, 9, 1}, {400, 9, 1}, {314, 9, 1}, {3, 9, 1}, {-125, -125, 0}};
  for (const auto& c : cases) {
    fakeback::Install();
    fakeback::Recorded().documentStatusResult = 9;
    g_iScannerType = c.type;
    EXPECT_EQ(funcQUORGetParam(169), c.result) << c.type;
    EXPECT_EQ(fakeback::Recorded().documentStatusChecks, c.checks) << c.type;
  }
  ScannerBackEnd none = fakeback::kFakeBackEnd;
  none.documentStatus = nullptr;
  funcSelectBackEnd(&none);
  g_iScannerType = 400;
  EXPECT_EQ(funcQUORGetParam(169), -605);
  fakeback::Install();
}

TEST_F(ParamStoreTest, MICRMethodFollowsTheFont) {
  ParamStringRow* method = funcFindParamStringRow(159);
  ASSERT_STREQ(method->value, "YD");
  // E13B or automatic to CMC7: the device decodes.
  EXPECT_EQ(funcQUORSetParam(2, 0), 0);
  EXPECT_STREQ(method->value, "MRV");
  EXPECT_EQ(fakeback::Recorded().trace, "restart");

  // Back to E13B: only on a scanner whose raw waveform the library
  // decodes.
  fakeback::Install();
  EXPECT_EQ(funcQUORSetParam(2, 1), 0);
  EXPECT_STREQ(method->value, "MRV");
  EXPECT_EQ(fakeback::Recorded().trace, "");
  for (int font : {1, 2}) {
    fakeback::Install();
    fakeback::Recorded().traits = T(kTraitRawWaveform);
    funcFindParamRow(2)->value = 0;
    std::snprintf(method->value, sizeof method->value, "MRV");
    EXPECT_EQ(funcQUORSetParam(2, font), 0);
    EXPECT_STREQ(method->value, "YD") << font;
    EXPECT_EQ(fakeback::Recorded().trace, "restart") << font;
  }

  // The alias 48 passes the front rules under its own number.
  fakeback::Install();
  EXPECT_EQ(funcQUORSetParam(48, 0), 0);
  EXPECT_EQ(Stored(2), 0);
  EXPECT_STREQ(method->value, "YD");
  EXPECT_EQ(fakeback::Recorded().trace, "");
}

TEST_F(ParamStoreTest, RK200ChangesRegenerateTheConfigurationOnceLoaded) {
  fakeback::Recorded().configChangedResult = -233;
  // Not loaded yet (the ini reader is running): no regeneration.
  EXPECT_EQ(funcQUORSetParam(31, 1), 0);
  EXPECT_EQ(fakeback::Recorded().configChanged, 0);

  fakeback::Recorded().regenerates = true;
  EXPECT_EQ(funcQUORSetParam(86, 50), -233);   // flagged row: its failure is returned
  EXPECT_EQ(Stored(86), 50);               // and the value stays stored
  EXPECT_EQ(fakeback::Recorded().configChanged, 1);

  EXPECT_EQ(funcQUORSetParam(109, 5000), 0);   // row without the flag
  EXPECT_EQ(fakeback::Recorded().configChanged, 1);
  EXPECT_FALSE(g_bConfigReloadPending);
}

TEST_F(ParamStoreTest, MICRDeviceSettingsGoToTheDeviceAtOnce) {
  fakeback::Recorded().deviceSettingResult = 7;
  for (int id : {191, 193, 194}) {
    fakeback::Install();
    fakeback::Recorded().deviceSettingResult = 7;
    EXPECT_EQ(funcQUORSetParam(id, 150), 7) << id;
    EXPECT_EQ(fakeback::Recorded().lastSettingId, id);
    EXPECT_EQ(fakeback::Recorded().lastSettingValue, 150);
    EXPECT_EQ(Stored(id), 150);
  }
  // On the RK400 family the setting only goes into the file.
  fakeback::InstallKeyed();
  g_iScannerType = 400;
  EXPECT_EQ(funcQUORSetParam(193, 120), 0);
  EXPECT_EQ(fakeback::Recorded().deviceSettings, 0);
}

TEST_F(ParamStoreTest, StringRowsKeep255CharactersAndNullIsEmpty) {
  EXPECT_EQ(funcQUORSetParamString(135, nullptr), 0);
  EXPECT_STREQ(funcQUORGetParamString(135), "");
  std::string longText(300, 'x');
  longText[254] = 'y';
  EXPECT_EQ(funcQUORSetParamString(34, longText.c_str()), 0);
  EXPECT_EQ(std::string(funcQUORGetParamString(34)), longText.substr(0, 255));
  // The table's own text handed back, whole or from within.
  EXPECT_EQ(funcQUORSetParamString(34, funcQUORGetParamString(34)), 0);
  EXPECT_EQ(std::string(funcQUORGetParamString(34)), longText.substr(0, 255));
  EXPECT_EQ(funcQUORSetParamString(34, funcQUORGetParamString(34) + 2), 0);
  EXPECT_EQ(std::string(funcQUORGetParamString(34)), longText.substr(2, 253));
  EXPECT_EQ(funcQUORSetParamString(999, "x"), -102);
  EXPECT_EQ(funcQUORGetParamString(999), nullptr);
  EXPECT_EQ(funcGetParamString(-1), nullptr);
}

TEST_F(ParamStoreTest, IntegerRowsAtLoad) {
  const std::set<int> flagged{61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 55, 47, 3,  4,  31, 32, 7,   1,
                              2,  14, 71, 72, 73, 74, 75, 76, 77, 78, 79, 49, 39, 80, 81, 82, 33, 84,
                              85, 86, 87, 140, 141, 88, 89, 90, 91, 114, 92, 42, 43, 23, 45, 6, 11, 12,
                              19, 21, 20, 22, 93, 94, 96, 95, 97, 98, 133, 51, 119, 126, 196, 197, 198, 199};
  const std::set<int> noKey{167, 172, 173, 174, 175, 176, 178};
  const std::map<int, int> nonZeroAtLoad{{2, 1}, {115, -1}, {164, 1}};
  std::set<int> ids;
  int n = 0;
  for (const ParamIntRow* row = funcParamIntRows(); row->id != -1; ++row, ++n) {
    SCOPED_TRACE(row->id);
    EXPECT_TRUE(ids.insert(row->id).second);
    EXPECT_EQ(row->rk200Flag, flagged.count(row->id) ? 1 : 0);
    EXPECT_EQ(row->key == nullptr, noKey.count(row->id) == 1);
    EXPECT_EQ(row->section == nullptr, noKey.count(row->id) == 1 && row->id != 167);
    auto it = nonZeroAtLoad.find(row->id);
    EXPECT_EQ(row->value, it == nonZeroAtLoad.end() ? 0 : it->second);
  }
  EXPECT_EQ(n, 157);
  EXPECT_EQ(funcParamIntRows()[0].id, 61);
  EXPECT_EQ(funcParamIntRows()[156].id, 200);
  struct {
    int id;
    const char* section;
    const char* key;
    int saved;
  } samples[] = {{71, "MICR", "End pos.", 1000},
                 {78, "AUX. READER", "Char lenght", 1},
                 {22, "CLIP AREA", "Img Top", 863},
                 {139, "RK200 CONFIG", "Reconnect Delay", 8000},
                 {115, "ACQ. SETUP", "EdgeMicrSetting", -1},
                 {193, "ACQ. SETUP", "MICR Gain (x0.01)", 100},
                 {197, "ACQ. SETUP", "FrankerSmartModeBadQtyAllowed", 0},
                 {199, "ACQ. SETUP", "Frank Length", 280}};
  for (const auto& r : samples) {
    const ParamIntRow* row = funcFindParamRow(r.id);
    ASSERT_NE(row, nullptr) << r.id;
    EXPECT_STREQ(row->section, r.section);
    EXPECT_STREQ(row->key, r.key);
    EXPECT_EQ(row->saved, r.saved) << r.id;
  }
}

// The image settings before initialisation are a fresh ini file's: "MICR
// Gray Threshold" 96 and "MICR HongKong Rules" 0, not the 0 the store holds
// until the ini is read; once initialised, the current value.
TEST_F(ParamStoreTest, ImageSettingsAreTheSavedDefaultsUntilInitialised) {
  ASSERT_EQ(funcGetParam(118), 0);
  EXPECT_EQ(funcGetParamOrSaved(118), 96);
  EXPECT_EQ(funcGetParamOrSaved(142), 0);
  Store(118, 120);
  EXPECT_EQ(funcGetParamOrSaved(118), 96);
  g_bInitialised = true;
  EXPECT_EQ(funcGetParamOrSaved(118), 120);
  EXPECT_EQ(funcGetParamOrSaved(9999), -102);
  g_bInitialised = false;
  EXPECT_EQ(funcGetParamOrSaved(9999), -102);
}

TEST_F(ParamStoreTest, StringRowsAtLoad) {
  struct {
    int id;
    const char* saved;
    const char* value;
  } rows[] = {{135, "", "rivuzada.ini"},    {136, "", ".\\"},
              {35, "Logo.bmp", ""},         {83, "Rk4ij_k.fnt", ""},
              {112, "Logo.bmp", ""},        {113, "rk4_ij12_k.fnt", ""},
              {159, "YD", "YD"},            {177, "", ""}};
  for (const auto& r : rows) {
    const ParamStringRow* row = funcFindParamStringRow(r.id);
    ASSERT_NE(row, nullptr) << r.id;
    EXPECT_STREQ(row->saved, r.saved) << r.id;
    EXPECT_STREQ(row->value, r.value) << r.id;
  }
  int n = 0;
  for (const ParamStringRow* row = funcParamStringRows(); row->id != -1; ++row) ++n;
  EXPECT_EQ(n, 14);
}

TEST_F(ParamStoreTest, Type314ReadsThe12DotPrinterNames) {
  ASSERT_EQ(funcQUORSetParamString(35, "logo9.bmp"), 0);
  ASSERT_EQ(funcQUORSetParamString(112, "logo12.bmp"), 0);
  ASSERT_EQ(funcQUORSetParamString(83, "font9.fnt"), 0);
  ASSERT_EQ(funcQUORSetParamString(113, "font12.fnt"), 0);
  for (int type : {-1, 400, 300, 200}) {
    g_iIdentifiedScannerType = type;
    EXPECT_STREQ(funcQUORGetParamString(35), "logo9.bmp") << type;
    EXPECT_STREQ(funcQUORGetParamString(83), "font9.fnt") << type;
  }
  g_iIdentifiedScannerType = 314;
  {
    // The type is asked twice per read, each time logged at level 3.
    plat::testing::DebugCapture debug;
    funcSetLogLevel(3);
    EXPECT_STREQ(funcGetParamString(35), "logo12.bmp");
    funcSetLogLevel(0);
    ASSERT_EQ(debug.lines().size(), 2u);
    EXPECT_EQ(debug.lines()[0].substr(12), "ScannerType = 314");
  }
  EXPECT_STREQ(funcQUORGetParamString(83), "font12.fnt");
  EXPECT_STREQ(funcQUORGetParamString(112), "logo12.bmp");
  EXPECT_STREQ(funcQUORGetParamString(40), "");
}

TEST_F(ParamStoreTest, PrinterNamesFollowTheirStringRows) {
  funcQUORSetParamString(35, "a.bmp");
  EXPECT_STREQ(g_szInkJetLogoFile, "a.bmp");
  funcQUORSetParamString(112, "b.bmp");
  EXPECT_STREQ(g_szInkJetLogoFile, "b.bmp");
  funcQUORSetParamString(83, "c.fnt");
  EXPECT_STREQ(g_szInkJetFontFile, "c.fnt");
  funcQUORSetParamString(113, "d.fnt");
  EXPECT_STREQ(g_szInkJetFontFile, "d.fnt");
  funcQUORSetParamString(34, "e");
  EXPECT_STREQ(g_szInkJetLogoFile, "b.bmp");
  EXPECT_STREQ(g_szInkJetFontFile, "d.fnt");
}

TEST_F(ParamStoreTest, RK200StringChangesRegenerateOnlyWhenInitialisedAndLoaded) {
  fakeback::Recorded().configChangedResult = -233;
  g_bInitialised = true;
  EXPECT_EQ(funcQUORSetParamString(40, "A"), 0);   // not loaded yet
  EXPECT_EQ(fakeback::Recorded().configChanged, 0);
  fakeback::Recorded().regenerates = true;
  EXPECT_EQ(funcQUORSetParamString(158, "200"), -233);   // any string row
  EXPECT_EQ(fakeback::Recorded().configChanged, 1);
  EXPECT_STREQ(funcQUORGetParamString(158), "200");
  EXPECT_FALSE(g_bConfigReloadPending);
}

TEST_F(ParamStoreTest, OtherFamiliesWriteTheChangedKeyIntoTheirKeyedFile) {
  for (int type : {400, 300, 314, 30}) {
    SCOPED_TRACE(type);
    SetUp();
    g_iScannerType = type;
    fakeback::InstallKeyed();
    fakeback::Recorded().regenerates = true;   // only the RK200 family regenerates
    EXPECT_EQ(funcQUORSetParam(193, 120), 0);
    EXPECT_EQ(CfgKey("ACQ. SETUP", "MICR Gain (x0.01)"), "120");
    EXPECT_TRUE(g_bConfigReloadPending);
    // The stored form is written: the complemented threshold.
    EXPECT_EQ(funcQUORSetParam(11, 8), 0);
    EXPECT_EQ(CfgKey("IMAGE", "Front B/W threshold"), "7");
    EXPECT_EQ(funcQUORSetParam(24, 55), 0);
    EXPECT_EQ(CfgKey("MISCELLANEOUS", "Double feed length"), "55");
    EXPECT_EQ(fakeback::Recorded().trace, "");
  }
}

TEST_F(ParamStoreTest, AnEqualValueLeavesTheKeyedFileAlone) {
  g_iScannerType = 400;
  fakeback::InstallKeyed();
  Store(7, 1);
  EXPECT_EQ(funcQUORSetParam(7, 1), 1);
  EXPECT_EQ(funcQUORSetParam(178, 0), 0);
  EXPECT_FALSE(KeysWritten());
  EXPECT_FALSE(g_bConfigReloadPending);
}

// A key the family's device does not read is written as the family
// decides, and marks no reload.
TEST_F(ParamStoreTest, ASettingTheDeviceDoesNotReadMarksNoReload) {
  g_iScannerType = 400;
  fakeback::InstallKeyed();
  fakeback::Recorded().keysForDevice = false;
  EXPECT_EQ(funcQUORSetParam(147, 600), 0);
  EXPECT_EQ(Stored(147), 600);
  EXPECT_EQ(CfgKey("ZRNSCAN", "StartContrast"), "600");
  EXPECT_EQ(funcQUORSetParamString(40, "S1"), 0);
  EXPECT_FALSE(g_bConfigReloadPending);
  fakeback::Recorded().keysForDevice = true;
  EXPECT_EQ(funcQUORSetParam(148, 700), 0);
  EXPECT_TRUE(g_bConfigReloadPending);
}

TEST_F(ParamStoreTest, StringRowsOutsideTheRK200FamilyWriteTheirKey) {
  g_iScannerType = 400;
  EXPECT_EQ(funcQUORSetParamString(40, "S1"), 0);
  EXPECT_EQ(CfgKey("SORTER", "String1"), "S1");
  EXPECT_TRUE(g_bConfigReloadPending);

  // The logo names are written without marking a reload.
  g_bConfigReloadPending = false;
  EXPECT_EQ(funcQUORSetParamString(35, "logo.bmp"), 0);
  EXPECT_EQ(funcQUORSetParamString(112, "logo12.bmp"), 0);
  EXPECT_EQ(CfgKey("IJ PRINTER", "BMP filename"), "logo.bmp");
  EXPECT_EQ(CfgKey("IJ PRINTER", "BMP12 filename"), "logo12.bmp");
  EXPECT_FALSE(g_bConfigReloadPending);
  EXPECT_EQ(funcQUORSetParamString(83, "f.fnt"), 0);
  EXPECT_EQ(CfgKey("IJ PRINTER", "Font filename"), "f.fnt");
  EXPECT_TRUE(g_bConfigReloadPending);

  // Rows with an empty section, and the scanner type, method and Kivel
  // path, stay out of the file.
  g_bConfigReloadPending = false;
  for (int id : {135, 136, 158, 159, 177}) EXPECT_EQ(funcQUORSetParamString(id, "x"), 0) << id;
  EXPECT_EQ(CfgKey("SCANNER", "Type"), "(missing)");
  EXPECT_EQ(CfgKey("MICR", "MICR Method"), "(missing)");
  EXPECT_EQ(CfgKey("ZRNSCAN", "Kivel Path"), "(missing)");
  EXPECT_EQ(CfgKey("", "Ini Path"), "(missing)");
  EXPECT_FALSE(g_bConfigReloadPending);
}

TEST_F(ParamStoreTest, RK200StringChangesWhileInitialisingGoToTheRK400File) {
  fakeback::Recorded().regenerates = true;
  EXPECT_EQ(funcQUORSetParamString(41, "S2"), 0);
  EXPECT_EQ(fakeback::Recorded().configChanged, 0);
  EXPECT_EQ(CfgKey("SORTER", "String2"), "S2");
}

// Before QUORInit and after QUORExit the library does not hold its device
// configuration file (another program may): a change is stored, nothing
// is written, nothing reaches the device, no reload is marked.
TEST_F(ParamStoreTest, OutsideInitialisationAChangeIsOnlyStored) {
  for (bool keyed : {true, false}) {
    SCOPED_TRACE(keyed ? "keyed file" : "RK200 family");
    SetUp();
    g_bInitialising = false;
    if (keyed) {
      fakeback::InstallKeyed();
      g_iScannerType = 400;
    }
    fakeback::Recorded().regenerates = true;
    EXPECT_EQ(funcQUORSetParamString(41, "S2"), 0);
    EXPECT_STREQ(funcQUORGetParamString(41), "S2");
    EXPECT_EQ(funcQUORSetParam(193, 120), 0);
    EXPECT_EQ(funcQUORGetParam(193), 120);
    EXPECT_EQ(funcQUORSetParam(6, 4), 0);
    EXPECT_FALSE(KeysWritten());
    EXPECT_FALSE(g_bConfigReloadPending);
    EXPECT_EQ(fakeback::Recorded().configChanged, 0);
    EXPECT_EQ(fakeback::Recorded().trace, "");
  }
}

TEST_F(ParamStoreTest, CallsAreLoggedWhenTheLevelIsNotZero) {
  plat::testing::DebugCapture debug;
  auto texts = [&] {
    std::vector<std::string> out;
    for (const std::string& line : debug.lines()) out.push_back(line.substr(12));
    return out;
  };
  funcSetLogLevel(0);
  funcQUORSetParam(165, 1);     // the new level logs this very call
  funcQUORSetParam(7, 1);
  funcQUORGetParam(7);          // the getter logs nothing
  funcQUORSetParamString(40, nullptr);
  funcQUORGetParamString(40);
  funcQUORSetParam(165, 0);     // and the level 0 silences it
  funcQUORSetParam(7, 0);
  EXPECT_EQ(texts(), (std::vector<std::string>{"QUORSetParam(165,1)", "QUORSetParam(7,1)",
                                               "QUORSetParamString(40,(null))",
                                               "QUORGetParamString(40)"}));
  // A long text is cut, never overrun.
  debug.clear();
  funcSetLogLevel(1);
  std::string longText(600, 'q');
  funcQUORSetParamString(34, longText.c_str());
  ASSERT_EQ(debug.lines().size(), 1u);
  EXPECT_EQ(debug.lines()[0].size(), 399u);
  funcSetLogLevel(0);
}

}  // namespace
