// The RK200 device configuration: the settings with their unit
// conversions, the regeneration of "RK200 CONFIG" and its reload into the
// simulated device, the family's own section of rivuzada.ini, and the
// firmware names.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "devices/rk200/rk200_config.h"
#include "devices/rk400/rk400_cfg_file.h"
#include "tests/devices/rk200/rk200_fixture.h"
#include "tests/support/ini_oracle.h"

namespace rk200test {
namespace {

using inioracle::Entry;
using inioracle::Parse;
using inioracle::Value;

// The settings tests set parameters by number, let SetConfigData turn them into rows of integers
// and strings, and look the rows up by key. The writer and reload tests follow the same rows
// further, into the ini file and the simulated device. Parameters, rows and the current file name
// live outside the fixture, so a value set earlier in a test still counts later in it. The ini
// read also sets the mark without which a change regenerates nothing.
class RK200ConfigTest : public BackEndTest {
 protected:
  // Model 205, which no per-model rule of the parameter calls touches.
  void SetUp() override {
    // The base set-up goes first, so nothing it does can override the model and log level chosen
    // here.
    BackEndTest::SetUp();
    g_iScannerModel = 205;
    funcSetLogLevel(0);
  }
  // The first row with the key wins, which matters because two keys stand in the table twice. The
  // walk ends at the row whose id is -1.
  static int Row(const char* key) {
    for (const RK200ConfigIntRow* r = funcRK200ConfigIntRows(); r->id != -1; ++r)
      if (std::string(r->key) == key) return r->value;
    // No case expects -9999, so a misspelled or dropped key fails its comparison instead of
    // passing by chance.
    return -9999;
  }
  static std::string StringRow(const char* key) {
    for (const RK200ConfigStringRow* r = funcRK200ConfigStringRows(); r->id != -1; ++r)
      if (std::string(r->key) == key) return r->value;
    return "<missing>";
  }
};

TEST_F(RK200ConfigTest, UnitConversions) {
  struct Case {
    int id, value;
    const char* key;
    int expected;
  };
  // Resolution is a code: 0 gives 100, 1 to 3 give 200, and 4 gives 300, for both sides from the
  // one parameter 6. Printer intensity 90 gives 4 and 100 gives 5, yet 10 also gives 4, so small
  // values do not go lower. The threshold, position, length, gain and margin cases pass through
  // unchanged.
  const Case cases[] = {
      {6, 0, "FRONT_IMG Resolution", 100}, {6, 1, "REAR_IMG Resolution", 200},
      {6, 2, "FRONT_IMG Resolution", 200}, {6, 3, "FRONT_IMG Resolution", 200},
      {6, 4, "REAR_IMG Resolution", 300},  {86, 90, "PRINTER Intensity", 4},
      {86, 10, "PRINTER Intensity", 4},    {86, 100, "PRINTER Intensity", 5},
      {87, 6, "PRINTER Density", 4},       {87, 1, "PRINTER Density", 4},
      {87, 9, "PRINTER Density", 6},       {45, 1, "FRONT_IMG GrayLevels", 256},
      {45, 0, "REAR_IMG GrayLevels", 16},  {11, 3, "FRONT_IMG BW Threshold", 3},
      {200, 450, "FRONT_IMG Scan IniPos", 450}, {98, 25, "DOUBLE FEED Length", 25},
      {193, 120, "MICR Gain (x0.01)", 120}, {198, 70, "FrankerRightMargin", 70},
  };
  for (const Case& c : cases) {
    // A refused value stops the test here, because the row would otherwise show what an earlier
    // case left.
    ASSERT_GE(funcQUORSetParam(c.id, c.value), 0) << c.id;
    // Row reads the table and not the parameters, so the table has to be filled again after each
    // change.
    SetConfigData();
    EXPECT_EQ(Row(c.key), c.expected) << c.id << "=" << c.value;
  }
  // Rows without a parameter take their defaults.
  EXPECT_EQ(Row("REAR_IMG Scan EndPos"), 0);
  EXPECT_EQ(Row("RS232 BaudeRate"), 38400);
  EXPECT_EQ(Row("RS232 CharLen"), 8);
  EXPECT_EQ(Row("RS232 StopBits"), 1);
}

// Parameter 43 switches on both sides and 42 the front alone. With 42 at 0 and 43 at 1 the front
// is still enabled, while the rear follows 43 only.
TEST_F(RK200ConfigTest, FrontEnableFollowsFrontAndRear) {
  const struct {
    int front, both, expected;
  } cases[] = {{0, 1, 1}, {0, 0, 0}, {1, 0, 1}};
  for (const auto& c : cases) {
    funcQUORSetParam(42, c.front);
    funcQUORSetParam(43, c.both);
    SetConfigData();
    EXPECT_EQ(Row("FRONT_IMG Enable"), c.expected) << c.front << c.both;
    EXPECT_EQ(Row("REAR_IMG Enable"), c.both);
  }
}

TEST_F(RK200ConfigTest, NoScannerGivesDefaultsOrConvertedFallbacks) {
  g_iScannerType = -125;  // every parameter reads -125
  SetConfigData();
  // The -125 must not reach a row as a number. Font and Top take defaults, while the converted
  // rows land on ordinary values: 256 is what gray code 1 gives, and 200 what resolution codes 1
  // to 3 give.
  EXPECT_EQ(Row("MICR Font"), 1);
  EXPECT_EQ(Row("FRONT_IMG Top"), 1100);
  EXPECT_EQ(Row("FRONT_IMG GrayLevels"), 256);
  EXPECT_EQ(Row("FRONT_IMG Resolution"), 200);
  EXPECT_EQ(Row("PRINTER Intensity"), 4);
}

TEST_F(RK200ConfigTest, WriterRegeneratesTheSectionAndReloads) {
  Connect();
  // The connection wrote the driver's firmware names; start from none.
  funcResetRK200Config();
  // The connection left driver rows in this file, and with them still there the later check that
  // RK220_Firmw is missing would fail.
  std::filesystem::remove(sandbox_.hostPath(".\\rk4cfg.tmp"));
  EXPECT_STREQ(funcGetRK200ConfigFile(), ".\\rk2cfg.tmp");
  funcQUORSetParam(124, 1000);
  funcQUORSetParamString(113, "c:\\fonts\\ij12.fnt");
  funcQUORSetParamString(138, "");
  EXPECT_EQ(funcMRVWriteIniFileRK200(".\\rk4cfg.tmp"), 1);
  // Reloaded into the device (flags 0x102: the file loaded, scanning left off).
  EXPECT_EQ(zo2viv::CountCalls(zo2viv::Call::InitDeviceFromFile), 1);
  EXPECT_EQ(zo2viv::CountCalls(zo2viv::Call::EnableScan), 0);
  EXPECT_EQ(zo2viv::ConfigLoads().back().section, "RK200 CONFIG");
  EXPECT_STREQ(funcGetRK200ConfigFile(), ".\\rk4cfg.tmp");

  const std::vector<Entry> entries = Parse(".\\rk4cfg.tmp");
  std::vector<std::string> keys;
  for (const Entry& e : entries)
    if (std::get<0>(e) == "RK200 CONFIG") keys.push_back(std::get<1>(e));
  // 53 rows, two keys twice over, and the font row.
  ASSERT_EQ(keys.size(), 52u);
  // A repeated key overwrites its first entry and takes no new place, so the 53 rows fill
  // positions 0 to 50 and the font row follows at 51.
  EXPECT_EQ(keys.front(), "FRONT_IMG Enable");
  EXPECT_EQ(keys[26], "PRINTER Intensity");
  EXPECT_EQ(keys[27], "PRINTER Density");
  EXPECT_EQ(keys[50], "FrankerLength");
  EXPECT_EQ(keys[51], "PRINTER Font 12dot");
  // Both rows of a repeated key are compared with the single entry in the file, so this holds only
  // while the two carry the same value.
  for (const RK200ConfigIntRow* r = funcRK200ConfigIntRows(); r->id != -1; ++r)
    EXPECT_EQ(Value(entries, "RK200 CONFIG", r->key), std::to_string(r->value)) << r->key;
  EXPECT_EQ(Value(entries, "RK200 CONFIG", "FRONT_IMG Top"), "1000");
  EXPECT_EQ(Value(entries, "RK200 CONFIG", "FRONT_IMG Resolution"), "100");  // code 0 at load
  EXPECT_EQ(Value(entries, "RK200 CONFIG", "FRONT_IMG GrayLevels"), "16");
  EXPECT_EQ(Value(entries, "RK200 CONFIG", "PRINTER Font 12dot"), "C:\\FONTS\\IJ12.FNT");
  EXPECT_EQ(Value(entries, "RK220 DRIVER", "RK220_Firmw"), "<missing>");  // empty: not written

  // A path of 256 characters or more leaves the file name as it is; the
  // reload's failure is the result.
  zo2viv::FailCall(zo2viv::Call::InitDeviceFromFile, 1, kRK2ErrFileNotFound);
  const std::string longPath(256, 'p');
  EXPECT_EQ(funcMRVWriteIniFileRK200(longPath.c_str()), funcRK2ConvertYDStatus(kRK2ErrFileNotFound));
  EXPECT_STREQ(funcGetRK200ConfigFile(), ".\\rk4cfg.tmp");
}

TEST_F(RK200ConfigTest, StringRowsKeepTheirLastText) {
  funcQUORSetParamString(138, "c:\\fw\\rk230firmware.bin");
  SetConfigData();
  // Letter case shows how the name was made: the RK230 row keeps the given file, all in capitals,
  // while the other rows join the capitalised directory to their own mixed-case file name.
  EXPECT_EQ(StringRow("RK220_Firmw"), "C:\\FW\\RK220Firmware.bin");
  EXPECT_EQ(StringRow("RK230_Firmw"), "C:\\FW\\RK230FIRMWARE.BIN");
  EXPECT_EQ(StringRow("ZE30_Firmw"), "C:\\FW\\ZE30Firmware.bin");
  funcQUORSetParamString(138, "");
  SetConfigData();
  // Row text outlives a call of SetConfigData, so a test that needs blank rows has to reset the
  // configuration first.
  EXPECT_EQ(StringRow("RK220_Firmw"), "C:\\FW\\RK220Firmware.bin");
}

TEST(FirmwareNameTest, EachRowDerivesItsOwnFile) {
  struct Row {
    const char* key;
    const char* model;     // the model file that the row keeps as it is
    const char* ownFile;
  };
  const Row rows[] = {
      {"RK220_Firmw", "RK220FIRMWARE.BIN", "RK220Firmware.bin"},
      {"RK230_Firmw", "RK230FIRMWARE.BIN", "RK230Firmware.bin"},
      {"RK440_Firmw", "RK440FIRMWARE.BIN", "RK440Firmware.bin"},
      {"ZE30_Firmw", "ZE30FIRMWARE.BIN", "ZE30Firmware.bin"},
      {"ZE30KF_Firmw", "ZE30KFFIRMWARE.BIN", "ZE30KFFirmware.bin"},
      {"RK240_Firmw", "RK240FIRMWARE.BIN", "RK240Firmware.bin"},
  };
  const std::string dir = "C:\\QUOR\\FIRMWARE\\";
  // All 36 pairs are tried. The RK220 row given RK230FIRMWARE.BIN answers RK220Firmware.bin in the
  // same directory, but given its own RK220FIRMWARE.BIN it returns the input untouched.
  for (const Row& row : rows) {
    for (const Row& named : rows) {
      const std::string in = dir + named.model;
      char out[256];
      funcFirmwareName(row.key, in.c_str(), out, sizeof out);
      // Comparing addresses picks out the one pair where the row meets its own model file.
      const std::string expected = &row == &named ? in : dir + row.ownFile;
      EXPECT_EQ(out, expected) << row.key << " given " << named.model;
    }
  }
}

TEST(FirmwareNameTest, ShortAndUnknownNamesStayAsGiven) {
  // A name is replaced only when it ends in a complete known model file. K230FIRMWARE.BIN is long
  // enough at 16 characters but lacks the first letter, and RK999 is no known model, so both come
  // back as given.
  const struct {
    const char* key;
    const char* in;
    const char* out;
  } cases[] = {
      {"RK220_Firmw", "RK230FIRMWARE.", "RK230FIRMWARE."},       // 14 characters
      {"RK220_Firmw", "230FIRMWARE.BIN", "230FIRMWARE.BIN"},     // no room for the prefix
      {"RK220_Firmw", "K230FIRMWARE.BIN", "K230FIRMWARE.BIN"},
      {"RK220_Firmw", "ZE30FIRMWARE.BIN", "RK220Firmware.bin"},  // exactly the file
      {"ZE30KF_Firmw", "E30KFFIRMWARE.BIN", "E30KFFIRMWARE.BIN"},
      {"RK220_Firmw", "C:\\FW\\SCANNER.BIN", "C:\\FW\\SCANNER.BIN"},
      {"RK220_Firmw", "C:\\FW\\RK999FIRMWARE.BIN", "C:\\FW\\RK999FIRMWARE.BIN"},
  };
  for (const auto& c : cases) {
    char out[256];
    funcFirmwareName(c.key, c.in, out, sizeof out);
    EXPECT_STREQ(out, c.out) << c.key << " " << c.in;
  }
  // A name at the length limit still fits after the longer own file.
  const std::string longIn = std::string(239, 'D') + "ZE30FIRMWARE.BIN";
  char out[256];
  funcFirmwareName("ZE30KF_Firmw", longIn.c_str(), out, sizeof out);
  // The input is 239 + 16 = 255 characters, which with the terminator fills the buffer. The ZE30KF
  // file name has 18, making 257, so the last two characters are cut and the result ends in
  // "ZE30KFFirmware.b".
  EXPECT_EQ(std::string(out), (std::string(239, 'D') + "ZE30KFFirmware.bin").substr(0, 255));
}

struct RK200Case {
  int id;
  const char* key;
  int value;
};
// Apart from the two Color entries, every value differs, so a key read into the wrong parameter
// shows up.
const RK200Case kRK200Keys[] = {
    {119, "FRONT_IMG Color", 1},           {120, "FRONT_IMG RED Intensity", 21},
    {121, "FRONT_IMG GREEN Intensity", 22}, {122, "FRONT_IMG BLU Intensity", 23},
    {123, "FRONT_IMG Bottom", 24},         {124, "FRONT_IMG Top", 900},
    {125, "FRONT_IMG Contrast", 26},       {126, "REAR_IMG Color", 1},
    {127, "REAR_IMG RED Intensity", 31},   {128, "REAR_IMG GREEN Intensity", 32},
    {129, "REAR_IMG BLU Intensity", 33},   {130, "REAR_IMG Bottom", 34},
    {131, "REAR_IMG Top", 950},            {132, "REAR_IMG Contrast", 36},
};

TEST_F(RK200ConfigTest, TheIniReadTakesTheFamilysSectionAndLoadsIt) {
  Connect();
  std::string ini = "[RK200 CONFIG]\n";
  for (const RK200Case& c : kRK200Keys) ini += std::string(c.key) + "=" + std::to_string(c.value) + "\n";
  sandbox_.writeFile(".\\test.ini", ini);
  // Success is 0 here, whereas the writer and the update call answer 1.
  EXPECT_EQ(funcRK200LoadIniConfig(".\\test.ini"), 0);
  for (const RK200Case& c : kRK200Keys) EXPECT_EQ(funcQUORGetParam(c.id), c.value) << c.key;
  EXPECT_TRUE(funcRK200RegeneratesOnChange());
  EXPECT_EQ(zo2viv::CountCalls(zo2viv::Call::InitDeviceFromFile), 1);
  EXPECT_STREQ(funcGetRK200ConfigFile(), funcRK400CfgFile());
  // The 900 has gone the whole way: from the ini text into parameter 124, then into the row and
  // out to the regenerated file.
  EXPECT_EQ(Value(Parse(funcRK400CfgFile()), "RK200 CONFIG", "FRONT_IMG Top"), "900");

  // A failed reload is the read's result, and the mark stays clear.
  funcRK200HoldRegeneration(true);
  zo2viv::FailCall(zo2viv::Call::InitDeviceFromFile, 1, kRK2ErrFileNotFound);
  EXPECT_EQ(funcRK200LoadIniConfig(".\\test.ini"), funcRK2ConvertYDStatus(kRK2ErrFileNotFound));
  EXPECT_FALSE(funcRK200RegeneratesOnChange());
}

// Changes regenerate the configuration once the ini read has loaded it,
// and not while they are held (the ini read, the scan set-up's changes);
// released, they regenerate it again.
TEST_F(RK200ConfigTest, ChangesRegenerateOnceLoadedAndNotWhileHeld) {
  Connect();
  sandbox_.writeFile(".\\test.ini", "[RK200 CONFIG]\nFRONT_IMG Top=900\n");
  auto loads = [] { return zo2viv::CountCalls(zo2viv::Call::InitDeviceFromFile); };
  // The device is already connected, so it is the missing ini read that holds this back. The
  // answer is 0 when nothing was done and 1 after a regeneration.
  EXPECT_EQ(kRK200BackEnd.regenerateConfiguration(), 0);
  EXPECT_EQ(loads(), 0) << "regenerated before the ini read loaded the configuration";
  ASSERT_EQ(funcRK200LoadIniConfig(".\\test.ini"), 0);
  EXPECT_EQ(kRK200BackEnd.regenerateConfiguration(), 1);
  // One load came from the ini read and one from the call just made.
  EXPECT_EQ(loads(), 2);
  kRK200BackEnd.holdRegeneration(true);
  EXPECT_EQ(kRK200BackEnd.regenerateConfiguration(), 0);
  EXPECT_EQ(loads(), 2);
  // Releasing the hold loads nothing by itself. The count goes from 2 to 3 through the next call,
  // and would reach 4 if the release loaded too.
  kRK200BackEnd.holdRegeneration(false);
  EXPECT_EQ(kRK200BackEnd.regenerateConfiguration(), 1);
  EXPECT_EQ(loads(), 3);
}

}  // namespace
}  // namespace rk200test
