// The RK400 device configuration file: written from the parameter table,
// read back into it, and loaded into the device (the test-only device
// library records the calls); the family's codes and identification.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/apilog.h"
#include "core/param_calls.h"
#include "core/param_store.h"
#include "core/state.h"
#include "core/status.h"
#include "devices/rk400/rk400_backend.h"
#include "devices/rk400/rk400_cfg_file.h"
#include "devices/rk400/rk400_config.h"
#include "devices/rk400/rk400_identify.h"
#include "devices/rk400/rk4dll.h"
#include "platform/testing/sandbox.h"
#include "tests/devices/rk400/fake_rk4_host.h"
#include "tests/support/ini_oracle.h"

namespace {

using inioracle::Entry;
using inioracle::Parse;
using inioracle::Value;

// An RK400-family scanner (model 205, which no per-model rule touches) on
// the test-only device library at adapter 0, target 2.
class RK400ConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    funcResetCoreState();
    funcResetRK400BackEnd();
    funcSelectBackEnd(&kRK400BackEnd);
    g_iScannerType = 400;
    g_iScannerModel = 205;
    funcSetLogLevel(0);
    rk4test::InstallInWindows(sandbox_);
    ASSERT_EQ(funcLoadRK4DLL(nullptr), 1);
    device_ = std::make_unique<rk4test::Control>("C:\\WINDOWS\\RK4DLL.DLL");
    device_->AddUnit(0, 2, "PVN SpA ", "Scanner RK400");
  }
  void TearDown() override {
    device_.reset();
    funcUnLoadRK4DLL(3);
    funcResetCoreState();
  }
  std::string Trace() const { return (*device_)->trace; }
  void ClearTrace() const { (*device_)->trace[0] = '\0'; }

  plat::testing::Sandbox sandbox_;
  std::unique_ptr<rk4test::Control> device_;
};

TEST_F(RK400ConfigTest, NullPathIsRefused) { EXPECT_EQ(funcWriteRK400Config(nullptr), -558); }

// While the library holds the file, a changed setting's key is written into
// it where it stands, and the device loads the file before the next scan.
// A row without a key leaves the file alone. The best-image scan's
// settings (section "ZRNSCAN") are not the device's: a change of them is
// neither written nor loaded (the file written whole holds them).
TEST_F(RK400ConfigTest, AChangedSettingWritesItsKey) {
  funcSetRK400CfgNames(".\\");
  const std::string before = "[ACQ. SETUP]\r\nUSB1=1\r\nSCAN Mode=0\r\n[ZRNSCAN]\r\nStartContrast=450\r\n";
  sandbox_.writeFile(".\\rk4cfg.tmp", before);
  g_bInitialised = true;
  EXPECT_EQ(funcQUORSetParam(147, 600), 0);
  EXPECT_EQ(funcQUORSetParamString(177, "C:\\kivel"), 0);
  EXPECT_EQ(funcQUORSetParam(167, 230), 0);   // the model's mirror has a section but no key
  EXPECT_EQ(sandbox_.readFile(".\\rk4cfg.tmp"), before);
  EXPECT_EQ(funcGetParam(147), 600);
  EXPECT_TRUE(g_bConfigReloadPending) << "the keyless row's change is the device's";
  g_bConfigReloadPending = false;
  EXPECT_EQ(funcQUORSetParam(147, 750), 0);
  EXPECT_FALSE(g_bConfigReloadPending);

  EXPECT_EQ(funcQUORSetParam(168, 5), 0);
  EXPECT_EQ(sandbox_.readFile(".\\rk4cfg.tmp"),
            "[ACQ. SETUP]\r\nUSB1=5\r\nSCAN Mode=0\r\n[ZRNSCAN]\r\nStartContrast=450\r\n");
  EXPECT_TRUE(g_bConfigReloadPending);
  g_bInitialised = false;
}

TEST_F(RK400ConfigTest, EveryKeyedRowIsWrittenWithItsStoredValue) {
  funcQUORSetParam(11, 8);    // stored complemented: 7
  funcQUORSetParam(12, 0);    // 15
  funcQUORSetParam(6, 1);     // stored code 2
  funcQUORSetParam(23, 1);    // gray: the black-and-white flag 0
  funcQUORSetParam(98, 33);
  funcQUORSetParam(162, 1);   // the device's "LOG Messages"
  funcQUORSetParam(166, 0);   // the API log's "Log Messages"
  funcQUORSetParamString(40, "ABC");
  sandbox_.writeFile(".\\dev.cfg", "[ACQ. SETUP]\nMarker=kept\n");

  ASSERT_EQ(funcWriteRK400Config(".\\dev.cfg"), 1);
  const std::vector<Entry> entries = Parse(".\\dev.cfg");

  std::set<Entry> expected = {{"ACQ. SETUP", "Marker", "kept"},
                              {"MISCELLANEOUS", "Double feed lenght", "33"}};
  for (const ParamIntRow* r = funcParamIntRows(); r->id != -1; ++r)
    if (r->key != nullptr && r->key[0] != '\0' && r->id != 166)
      expected.insert({r->section, r->key, std::to_string(r->value)});
  for (const ParamStringRow* r = funcParamStringRows(); r->id != -1; ++r)
    if (r->section != nullptr && r->section[0] != '\0') expected.insert({r->section, r->key, r->value});
  EXPECT_EQ(std::set<Entry>(entries.begin(), entries.end()), expected);
  // 149 keyed rows without 166, 10 string rows with a section, the second
  // spelling of the double-feed length and the marker.
  EXPECT_EQ(entries.size(), 161u);

  const struct {
    const char* section;
    const char* key;
    const char* value;
  } pinned[] = {
      {"IMAGE", "Front B/W threshold", "7"}, {"IMAGE", "Rear B/W threshold", "15"},
      {"IMAGE", "Resolution", "2"},          {"IMAGE", "B/W", "0"},
      {"MISCELLANEOUS", "Double feed length", "33"}, {"ACQ. SETUP", "LOG Messages", "1"},
      {"SORTER", "String1", "ABC"},          {"ACQ. SETUP", "Frank Right Margin", "0"},
      {"AUX. READER", "Char lenght", "0"},   {"MICR", "Font", "1"},
  };
  for (const auto& p : pinned) EXPECT_EQ(Value(entries, p.section, p.key), p.value) << p.key;
  EXPECT_EQ(Value(entries, "", "Ini Path"), "<missing>");
}

TEST_F(RK400ConfigTest, TableReaderFillsRowsAndApplies) {
  sandbox_.writeFile(".\\in.cfg",
                     "[IJ PRINTER]\nIntensity=44\n[MICR]\nFont=2\n[SCSI]\nAdapter ID=7\nTarget ID=265\n"
                     "[SORTER]\nString1=abc\n[]\nIni Path=elsewhere.ini\n");
  int adapter = -1, target = -1;
  ClearTrace();
  EXPECT_EQ(funcMRVGetIniFile(".\\in.cfg", &adapter, &target), 0);
  EXPECT_EQ(funcFindParamRow(86)->value, 44);
  EXPECT_EQ(funcFindParamRow(86)->saved, 44);
  EXPECT_EQ(funcFindParamRow(89)->value, 25);  // "Clean 18" missing
  EXPECT_EQ(funcFindParamRow(2)->value, 2);
  EXPECT_EQ(funcFindParamRow(84)->value, funcFindParamRow(84)->saved);
  EXPECT_STREQ(funcFindParamStringRow(40)->value, "abc");
  EXPECT_STREQ(funcFindParamStringRow(40)->saved, "abc");
  EXPECT_STREQ(funcGetParamString(135), "rivuzada.ini");  // rows without a section are not read
  EXPECT_EQ(adapter, 7);
  EXPECT_EQ(target, 9);
  EXPECT_EQ(Trace(), "RKSetConfig(1)");
  EXPECT_EQ(Value(Parse(funcRK400CfgFile()), "IJ PRINTER", "Intensity"), "44");

  (*device_)->setConfigResult = 62002;
  EXPECT_EQ(funcMRVGetIniFile(".\\in.cfg", &adapter, &target), funcConvertStatus(62002));
}

TEST_F(RK400ConfigTest, TheIniReadsLastStepWritesLoadsAndIdentifies) {
  funcSetParam(103, 1);
  funcSetParam(102, 3);
  device_->AddUnit(1, 3, "PVN SpA ", "Scanner RK400");
  g_bConfigReloadPending = true;
  funcSetRK400CfgNames(".\\");
  funcSetParam(51, 1);
  ClearTrace();
  EXPECT_EQ(funcRK400LoadIniConfig(), 0);
  EXPECT_EQ(Trace(), "RKInit(.\\rk4cfg.tmp,.\\rk4cfg.cfg,3,1) RKClearErrors RKSetConfig(1) RKScsiIdGetInfo(1,3)");
  EXPECT_FALSE(g_bConfigReloadPending);
  EXPECT_EQ(Value(Parse(".\\rk4cfg.tmp"), "MISCELLANEOUS", "Manual Feed"), "1");

  // A device error ends the step with its converted code.
  (*device_)->clearErrorsResult = 62001;
  ClearTrace();
  EXPECT_EQ(funcRK400LoadIniConfig(), funcConvertStatus(62001));
  EXPECT_EQ(Trace(), "RKInit(.\\rk4cfg.tmp,.\\rk4cfg.cfg,3,1) RKClearErrors");
}

TEST_F(RK400ConfigTest, TheLibrarysCodesUseTheRK400MapForEveryScannerItDrives) {
  // A ZE30, or an RK200-family scanner, answering on SCSI speaks the
  // RK400 library's codes; the Q1000 and Q1500 keep -211 for every code.
  for (int type : {400, 300, 314, 30, 200}) {
    g_iScannerType = type;
    funcSelectBackEnd(funcRK400BackEndFor(type));
    EXPECT_EQ(funcConvertStatus(62003), -521) << type;
    EXPECT_EQ(funcConvertStatus(62020), -125) << type;
    EXPECT_EQ(funcConvertStatus(62999), -211) << type;
  }
  for (int type : {2, 3}) {
    g_iScannerType = type;
    funcSelectBackEnd(funcRK400BackEndFor(type));
    EXPECT_EQ(funcConvertStatus(62003), -211) << type;
  }
}

}  // namespace
