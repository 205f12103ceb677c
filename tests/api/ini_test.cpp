// The rivuzada.ini reader and writer: look-up chains and their fallbacks,
// sentinels and ranges, the exception-document table, the SCSI settings,
// the device configuration of each family and the writer's round trip.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "core/exception_table.h"
#include "devices/rk200/rk200_backend.h"
#include "devices/rk200/rk200_connect.h"
#include "devices/rk400/rk400_cfg_file.h"
#include "imaging/gray_writers.h"
#include "platform/devices/zo2viv/zo2viv_sim.h"
#include "tests/api/ini_fixture.h"

namespace cfgtest {
namespace {

class IniReadTest : public ConfigTest {
 protected:
  // Reads a file on the RK400 family without a configuration directory.
  int Read(const std::string& text) {
    WriteFile(".\\test.ini", text);
    int adapter = -1, target = -1;
    return funcRK400GetIniFile(".\\test.ini", nullptr, &adapter, &target);
  }
};

struct ChainCase {
  int id;
  const char* setupKey;
  int value;
};

// Every chain that ends in the older section, with a value that no rule of
// the store changes on model 205.
const ChainCase kSetupOnly[] = {
    {51, "Manual Feed", 7},       {55, "DSP", 1},
    {3, "Badge", 1},              {4, "Endorser", 1},
    {31, "Printer", 1},           {32, "Sorter", 1},
    {7, "Acq: Doc.thickness", 1}, {1, "MICR: Enable", 0},
    {2, "MICR: Font", 2},         {14, "MICR: initial pos.", 30},
    {71, "MICR: end pos.", 900},  {72, "Ext.reader: type", 11},
    {73, "MagnType", 12},         {74, "Ext.reader: initial pos.", 13},
    {75, "Ext.reader: end pos.", 14}, {76, "Ext.reader: baud-rate", 15},
    {77, "Ext.reader: parity", 16}, {78, "Ext.reader: char length", 17},
    {79, "Ext.reader: stop-bit", 18}, {49, "Sorter: Input", 19},
    {39, "Algorithm", 20},        {80, "Sorter: Init.string pos.", 21},
    {81, "Sorter: End string pos.", 22}, {84, "Printer: Initial pos.", 23},
    {85, "Printer: Selection", 24}, {86, "Printer: Intensity", 25},
    {140, "Printer: Intensity12", 26}, {87, "Printer: Xpixeld", 27},
    {141, "Printer: Xpixeld12", 28}, {33, "Print file:", 1},
    {54, "IMG_Format", 29},       {42, "Front", 1},
    {43, "Back", 0},              {45, "Acq: Gray 256 lev.", 0},
    {6, "Resolution", 3},         {11, "FrontThreshold", 3},
    {12, "RearThreshold", 5},     {36, "Image: Crop", 0},
    {37, "Image: Rotate", 0},     {19, "WindowX1", 31},
    {21, "WindowX2", 32},         {20, "WindowY1", 33},
    {22, "WindowY2", 34},         {93, "RS232: Mode", 35},
    {94, "RS232: Baud-rate", 36}, {96, "RS232: Char length", 37},
    {95, "RS232: Parity", 38},    {97, "RS232: Stop bit", 39},
    {104, "FileNamesTerminated", 0}, {105, "TIFF Micr Tag", 0},
    {106, "Printer BMP Load Once", 1}, {98, "Double feed: length", 41},
    {133, "Double feed: delay", 42},
};

TEST_F(IniReadTest, OlderSectionAloneFillsEveryChain) {
  std::string ini = "[Setup]\n";
  for (const ChainCase& c : kSetupOnly)
    ini += std::string(c.setupKey) + "=" + std::to_string(c.value) + "\n";
  ini += "Sorter: STR1=first\nSorter: STR2=second\nPrint filename:=logo.bmp\n"
         "Font filename:=font.fnt\n";

  EXPECT_EQ(Read(ini), 1);  // "Back" and "Resolution" count as present
  for (const ChainCase& c : kSetupOnly) EXPECT_EQ(QUORGetParam(c.id), c.value) << c.setupKey;
  EXPECT_EQ(Text(40), "first");
  EXPECT_EQ(Text(41), "second");
  EXPECT_EQ(Text(35), "logo.bmp");
  EXPECT_EQ(Text(112), "logo.bmp");
  EXPECT_STREQ(g_szInkJetLogoFile, "logo.bmp");
  EXPECT_EQ(Text(83), "font.fnt");
  EXPECT_EQ(Text(113), "font.fnt");
  EXPECT_TRUE(g_bInkJetFontPending);
  EXPECT_TRUE(g_bInkJetLogoPending);  // after "TIFF Micr Tag"
}

TEST_F(IniReadTest, NewerKeysWinOverOlderOnes) {
  Read("[ACQ. SETUP]\n"
       "MICR: Font=2\n"
       "Devices: Double feed detect=1\n"
       "Photo_delay=9\n"
       "Sorter: STR1=new\n"
       "[Setup]\n"
       "MICR: Font=0\n"
       "Acq: Doc.thickness=0\n"
       "Sorter: STR1=old\n"
       "Print string:=\n");
  EXPECT_EQ(QUORGetParam(2), 2);
  EXPECT_EQ(QUORGetParam(7), 1);    // the second newer spelling before "Setup"
  EXPECT_EQ(QUORGetParam(98), 9);   // the third key of its chain
  EXPECT_EQ(Text(40), "new");
}

TEST_F(IniReadTest, DefaultsApplyToAnEmptyOrMissingFile) {
  const std::pair<int, int> defaults[] = {
      {51, 0},    {62, 1},    {63, 50},     {2, 1},     {71, 1000}, {81, 300},  {82, 1},
      {86, 8},    {140, 185}, {54, 2},      {43, 1},    {6, 1},     {11, 8},    {36, 1},
      {21, 4000}, {22, 863},  {93, 1},      {104, 1},   {115, -1},  {139, 8000}, {98, 3},
      {109, 10000}, {110, 75}, {116, 3},    {118, 96},  {146, 0x801AE5}, {147, 450},
      {156, 1},   {192, 40},  {164, 1},     {193, 100}, {92, 4},
  };
  EXPECT_EQ(Read(""), 2);
  for (const auto& [id, value] : defaults) EXPECT_EQ(QUORGetParam(id), value) << id;

  // Initialisation without an ini file reads the name "NOINI", which is
  // never there.
  SetUp();
  EXPECT_EQ(funcRK400GetIniFile("NOINI", nullptr, nullptr, nullptr), 2);
  for (const auto& [id, value] : defaults) EXPECT_EQ(QUORGetParam(id), value) << "NOINI " << id;
}

TEST_F(IniReadTest, SentinelsCountAsMissing) {
  struct Case {
    const char* what;
    const char* ini;
    int id;
    int expected;
    int result;
  };
  const Case cases[] = {
      {"crop 4095 falls back", "[ACQ. SETUP]\nImage: Crop=4095\n[Setup]\nImage: Crop=0\n", 36, 0, 2},
      {"crop 65535 is a value", "[ACQ. SETUP]\nImage: Crop=65535\n[Setup]\nImage: Crop=0\n", 36,
       65535, 2},
      {"65535 falls back", "[ACQ. SETUP]\nManual Feed=65535\n[Setup]\nManual Feed=1\n", 51, 1, 2},
      {"4096 falls back", "[ACQ. SETUP]\nFileNamesTerminated=4096\n[Setup]\nFileNamesTerminated=0\n",
       104, 0, 2},
      {"last key takes the value as read", "[Setup]\nManual Feed=65535\n", 51, 65535, 2},
      {"front+rear sentinel in both", "[ACQ. SETUP]\nAcq: Front + Rear=65535\n[Setup]\nBack=65535\n",
       43, 1, 2},
      {"resolution sentinel in both", "[ACQ. SETUP]\nAcq: Resolution=65535\n[Setup]\nResolution=65535\n",
       6, 1, 2},
      {"front+rear present", "[ACQ. SETUP]\nAcq: Front + Rear=0\n", 43, 0, 1},
      {"resolution present in the older section", "[Setup]\nResolution=4\n", 6, 4, 1},
  };
  for (const Case& c : cases) {
    SetUp();
    EXPECT_EQ(Read(c.ini), c.result) << c.what;
    EXPECT_EQ(QUORGetParam(c.id), c.expected) << c.what;
  }
}

TEST_F(IniReadTest, RangesOfJpegQualityAndRearThreshold) {
  const std::pair<int, int> quality[] = {{3, 75}, {4, 75}, {5, 5}, {95, 95}, {96, 75}};
  for (const auto& [in, out] : quality) {
    Read("[ACQ. SETUP]\nJPEG Quality=" + std::to_string(in) + "\n");
    EXPECT_EQ(QUORGetParam(110), out) << in;
  }
  const std::pair<int, int> rear[] = {{150, 0}, {199, 0}, {200, 200}, {500, 500}, {900, 900}, {901, 0}};
  for (const auto& [in, out] : rear) {
    Read("[ZRNSCAN]\nRear Threshold=" + std::to_string(in) + "\n");
    EXPECT_EQ(QUORGetParam(200), out) << in;
  }
}

TEST_F(IniReadTest, SectionsAndKeysMatchWithoutCaseAcrossCRLF) {
  Read("[acq. setup]\r\nmicr: FONT = 2\r\n[SETUP]\r\nbadge=1\r\n"
       "[double light source]\r\nFRONT: RIDO EN.=1\r\n[zrnscan]\r\nmaxspeckles=77\r\n");
  EXPECT_EQ(QUORGetParam(2), 2);
  EXPECT_EQ(QUORGetParam(3), 1);
  EXPECT_EQ(QUORGetParam(61), 1);
  EXPECT_EQ(QUORGetParam(151), 77);
}

TEST_F(IniReadTest, ReadWindowIsCheckedOnceBothEndsAreKnown) {
  // A start beyond the end at load (1000) must not be bent to 1.
  Read("[ACQ. SETUP]\nMICR: initial pos.=1200\nMICR: end pos.=2000\n");
  EXPECT_EQ(QUORGetParam(14), 1200);
  EXPECT_EQ(QUORGetParam(71), 2000);
  // And an end below the current start must not become start + 1000.
  Read("[ACQ. SETUP]\nMICR: initial pos.=100\nMICR: end pos.=500\n");
  EXPECT_EQ(QUORGetParam(14), 100);
  EXPECT_EQ(QUORGetParam(71), 500);
}

// The "Pelvo JPEG" switch of the ini file reaches the gray JPEG writer:
// on, the file is written in the restart form (no JFIF header, a restart
// interval of one row of blocks); off, with the JFIF header.
TEST_F(IniReadTest, PelvoJPEGReachesTheGrayJPEGWriter) {
  std::vector<char> record(8 + 64 * 16, 0x40);
  RawImage* image = reinterpret_cast<RawImage*>(record.data());
  *image = RawImage{64, 16, 8, 200};
  const std::string interval("\xFF\xDD\x00\x04\x00\x08", 6);   // DRI, (64 + 7) / 8
  for (bool on : {true, false}) {
    SCOPED_TRACE(on ? "on" : "off");
    Read(on ? "[ACQ. SETUP]\nPelvo JPEG=1\n" : "[ACQ. SETUP]\n");
    ASSERT_EQ(QUORCompressImageGray(".\\pelvo.jpg", image, 4), 1);
    const std::string bytes = sandbox_.readFile(".\\pelvo.jpg");
    ASSERT_EQ(bytes.substr(0, 2), "\xFF\xD8");
    EXPECT_EQ(bytes.find("JFIF") == std::string::npos, on);
    EXPECT_EQ(bytes.find(interval) != std::string::npos, on);
  }
}

TEST_F(IniReadTest, GlobalsAndSpecialRows) {
  Read("[ACQ. SETUP]\nPelvo JPEG=1\nRK230_65=65\nLow Level Debug=1\n"
       "[ZRNSCAN]\nKivel Path=/opt/kivel\n");
  EXPECT_EQ(funcPelvoJPEG(), 1);
  EXPECT_EQ(g_iSpeedSetting, 65);
  EXPECT_EQ(QUORGetParam(162), 1);
  EXPECT_EQ(Text(177), "/opt/kivel");
  EXPECT_EQ(QUORGetParam(92), 4);

  // Missing keys keep the current log level, switch and speed; an empty
  // Kivel path keeps the stored one.
  funcSetLogLevel(0);
  Read("[ACQ. SETUP]\nLog Messages=0\n");
  EXPECT_EQ(funcLogLevel(), 0);
  EXPECT_EQ(g_iSpeedSetting, 65);
  EXPECT_EQ(funcPelvoJPEG(), 0);
  EXPECT_EQ(Text(177), "/opt/kivel");

  Read("[ACQ. SETUP]\nDelay RK200=3\n");
  EXPECT_EQ(funcLogLevel(), 3);
  funcSetLogLevel(0);
}

TEST_F(IniReadTest, FontNameIsReadOnlyWhenNoneIsSet) {
  QUORSetParamString(113, "keep.fnt");
  Read("[ACQ. SETUP]\nFont filename:=other.fnt\n");
  EXPECT_EQ(Text(83), "keep.fnt");
  EXPECT_EQ(Text(113), "keep.fnt");
  EXPECT_TRUE(g_bInkJetFontPending);
}

TEST_F(IniReadTest, ExceptionTableRowsAndClamps) {
  Read("[ZRNSCAN EXCEPTION]\nCount=3\n"
       "1Routing=123456789012345678\n1Accout=ACC\n1Threshold=2\n1Contrast=600\n1Min=300\n"
       "1Options=33\n"
       "3Threshold=7\n3Contrast=100\n3Min=255\n");
  const ZRNScanExceptionTable& t = funcExceptionTable();
  ASSERT_EQ(t.count, 3);
  EXPECT_STREQ(t.rows[0].routing, "123456789012345");
  EXPECT_STREQ(t.rows[0].account, "ACC");
  EXPECT_EQ(t.rows[0].method, 2);
  EXPECT_EQ(t.rows[0].contrast, 10);
  EXPECT_EQ(t.rows[0].min, 0);
  EXPECT_EQ(t.rows[0].options, 33);
  EXPECT_STREQ(t.rows[1].routing, "=========");
  EXPECT_STREQ(t.rows[1].account, "");
  EXPECT_EQ(t.rows[1].method, 1);
  EXPECT_EQ(t.rows[1].contrast, 600);
  EXPECT_EQ(t.rows[2].method, 1);
  EXPECT_EQ(t.rows[2].contrast, 600);
  EXPECT_EQ(t.rows[2].min, 255);

  for (const char* count : {"150", "-1", "0"}) {
    Read(std::string("[ZRNSCAN EXCEPTION]\nCount=") + count + "\n");
    EXPECT_EQ(funcExceptionTable().count, 0) << count;
    EXPECT_EQ(funcExceptionTable().rows, nullptr) << count;
  }
}

TEST_F(IniReadTest, PrintStringGoesToThePrinterOnlyWhenSet) {
  g_bInitialised = true;   // the print call answers -124 before initialisation
  Read("[Setup]\nPrint string:=PAID\n");
  EXPECT_EQ(Device().prints, 1);
  EXPECT_EQ(Device().lastPrintKind, 34);
  EXPECT_EQ(Device().lastPrintPosition, 0);
  EXPECT_EQ(Device().lastPrintText, "PAID");
  Read("[ACQ. SETUP]\nPrint file:=1\n");
  EXPECT_EQ(Device().prints, 1);
}

TEST_F(IniReadTest, TheBackEndWritesAndLoadsItsConfigurationLast) {
  funcSetParam(103, 1);
  funcSetParam(102, 3);
  g_bInitialised = true;
  WriteFile(".\\rk4cfg.tmp", "");
  WriteFile(".\\test.ini", "[ACQ. SETUP]\nManual Feed=1\nPrint string:=X\n");
  int adapter = -1, target = -1;
  EXPECT_EQ(funcRK400GetIniFile(".\\test.ini", ".\\", &adapter, &target), 2);
  EXPECT_EQ(adapter, 1);
  EXPECT_EQ(target, 3);
  // Every setting is stored before the device configuration is loaded,
  // and the print string goes to the printer after it.
  EXPECT_EQ(Device().trace, "loadConfiguration setPrint");
  EXPECT_EQ(Device().lastLoadIni, ".\\test.ini");
  EXPECT_EQ(QUORGetParam(51), 1);
}

TEST_F(IniReadTest, TheBackEndsFailureEndsTheRead) {
  Device().loadResult = -622;
  g_bInitialised = true;
  EXPECT_EQ(Read("[Setup]\nPrint string:=X\n"), -622);
  EXPECT_EQ(Device().prints, 0);
}

TEST_F(IniReadTest, MissingRK400FileInTheConfigurationDirectory) {
  WriteFile(".\\test.ini", "[ACQ. SETUP]\nManual Feed=1\n");
  int adapter = 0, target = 0;
  EXPECT_EQ(funcRK400GetIniFile(".\\test.ini", "cfg", &adapter, &target), -558);
  EXPECT_EQ(QUORGetParam(51), 0);  // nothing read
  EXPECT_EQ(Device().trace, "");
  EXPECT_STREQ(funcRK400CfgFile(), "cfg\\rk4cfg.tmp");
  EXPECT_STREQ(funcRK400CfgCompanion(), "cfg\\rk4cfg.cfg");
}

TEST_F(IniReadTest, NameVariantsResolveToOneFile) {
  // The store writes single keys into ".\RK4CFG.TMP" (the name at load);
  // the reader then names ".\rk4cfg.tmp" from the configuration directory.
  ScannerBackEnd keyed = fakeback::kFakeKeyedBackEnd;
  keyed.writeConfigurationKey = funcRK400WriteKey;   // the RK400 family's
  funcSelectBackEnd(&keyed);
  QUORSetParam(51, 1);
  WriteFile(".\\rivuzada.ini", "[ACQ. SETUP]\nMICR: Format=3\n");
  int adapter = 0, target = 0;
  ASSERT_EQ(funcRK400GetIniFile(".\\RIVUZADA.INI", ".\\", &adapter, &target), 2);
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(plat::TranslatePath(".\\"))) {
    std::string name = e.path().filename().string();
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    if (name == "rk4cfg.tmp") ++files;
  }
  EXPECT_EQ(files, 1);
  const std::vector<Entry> entries = Parse(".\\RK4CFG.TMP");
  EXPECT_EQ(Value(entries, "ACQ. SETUP", "MICR: Format"), "3");
  EXPECT_EQ(QUORGetParam(107), 3);
}

class ReadConfigTest : public ConfigTest {};

TEST_F(ReadConfigTest, EntryPointChecks) {
  EXPECT_EQ(QUORReadConfig(nullptr), -103);
  EXPECT_EQ(QUORWriteConfig(nullptr), -103);
  g_iScannerType = -125;
  EXPECT_EQ(QUORReadConfig(".\\a.ini"), -125);
  EXPECT_EQ(QUORWriteConfig(".\\a.ini"), -125);
}

// A file that cannot be read is refused and every setting stays as it
// was; a file that is there but holds no settings reads as defaults.
TEST_F(ReadConfigTest, NamedFileMustBeThereToBeRead) {
  QUORSetParam(51, 1);
  QUORSetParam(110, 60);
  win::CreateDirectoryA(".\\folder.ini", nullptr);
  const std::string tooLong = ".\\" + std::string(260, 'a') + ".ini";
  struct {
    const char* name;
    int result;
  } refused[] = {{".\\missing.ini", -105}, {".\\folder.ini", -103}, {tooLong.c_str(), -103}};
  for (const auto& c : refused) {
    EXPECT_EQ(QUORReadConfig(c.name), c.result) << c.name;
    EXPECT_EQ(QUORGetParam(51), 1) << c.name;
    EXPECT_EQ(QUORGetParam(110), 60) << c.name;
  }
  // Bytes that are no profile at all: a file, read, its settings defaults.
  std::string noise;
  for (int i = 0; i < 4096; ++i) noise += static_cast<char>((i * 7919 + 13) % 251);
  WriteFile(".\\noise.ini", noise);
  EXPECT_EQ(QUORReadConfig(".\\noise.ini"), 2);
  EXPECT_EQ(QUORGetParam(51), 0);
  EXPECT_EQ(QUORGetParam(110), 75);
}

// The writer reports a file it could not write, and leaves one it could
// not finish as it was.
TEST_F(ReadConfigTest, WriteThatFailsIsReported) {
  EXPECT_EQ(QUORWriteConfig(".\\nowhere\\out.ini"), -233);
  EXPECT_FALSE(Exists(".\\nowhere\\out.ini"));
  const std::string before = "[ACQ. SETUP]\r\nManual Feed=1\r\n";
  WriteFile(".\\out.ini", before);
  struct rlimit saved;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct rlimit small = saved;
  small.rlim_cur = 512;
  auto* previous = ::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const int result = QUORWriteConfig(".\\out.ini");
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::signal(SIGXFSZ, previous);
  EXPECT_EQ(result, -233);
  EXPECT_EQ(sandbox_.readFile(".\\out.ini"), before);
  EXPECT_EQ(QUORWriteConfig(".\\out.ini"), 1);
  EXPECT_GT(sandbox_.readFile(".\\out.ini").size(), 2000u);
}

TEST_F(ReadConfigTest, NullRereadsTheCurrentIniFile) {
  WriteFile(".\\a.ini", "[ACQ. SETUP]\nManual Feed=1\n");
  QUORSetParamString(135, ".\\a.ini");
  g_bInitialised = true;
  EXPECT_EQ(QUORReadConfig(nullptr), 2);
  EXPECT_EQ(QUORGetParam(51), 1);
  EXPECT_STREQ(funcGetIniPath(), ".\\a.ini");
}

TEST_F(ReadConfigTest, LaterReadsUseTheRecordedConfigurationDirectory) {
  WriteFile(".\\a.ini", "");
  WriteFile(".\\rk4cfg.tmp", "");
  int adapter = 0, target = 0;
  ASSERT_EQ(funcRK400GetIniFile(".\\a.ini", ".\\", &adapter, &target), 2);
  std::remove(plat::TranslatePath(".\\rk4cfg.tmp").c_str());
  EXPECT_EQ(QUORReadConfig(".\\a.ini"), -558);
}

TEST_F(ReadConfigTest, FileNameRuleCutsAtTheFirstBlank) {
  QUORSetParam(104, 0);
  EXPECT_EQ(QUORWriteConfig(".\\out.ini trailing words"), 1);
  EXPECT_TRUE(Exists(".\\out.ini"));
  QUORSetParam(104, 1);
  EXPECT_EQ(QUORWriteConfig(".\\my out.ini"), 1);
  EXPECT_TRUE(Exists(".\\my out.ini"));
}

class ScsiSettingsTest : public ConfigTest {};

TEST_F(ScsiSettingsTest, DefaultsAndTypeFromTheFile) {
  WriteFile(".\\s.ini", "");
  int type = 0, adapter = -1, target = -1;
  g_iScannerType = -1;
  EXPECT_EQ(funcGetSCSISettings(".\\s.ini", nullptr, &g_iScannerType, &adapter, &target), 4);
  EXPECT_EQ(g_iScannerType, 400);  // stored before the parameters, which need a scanner
  EXPECT_EQ(adapter, 0);
  EXPECT_EQ(target, 2);
  EXPECT_EQ(QUORGetParam(101), 4);
  EXPECT_EQ(QUORGetParam(102), 2);

  WriteFile(".\\s.ini", "[SCANNER]\nType=200\n[SCSI]\nAdapter ID=260\nTarget ID=5\nAdapters=1000\n");
  EXPECT_EQ(funcGetSCSISettings(".\\s.ini", nullptr, &type, &adapter, &target), 256);
  EXPECT_EQ(type, 200);
  EXPECT_EQ(adapter, 4);  // low byte
  EXPECT_EQ(target, 5);
  EXPECT_EQ(QUORGetParam(103), 260);

  WriteFile(".\\s.ini", "[SCANNER]\nType=30\n[SCSI]\nAdapters=-3\n");
  EXPECT_EQ(funcGetSCSISettings(".\\s.ini", nullptr, &type, &adapter, &target), 0);
  EXPECT_EQ(type, 30);
  QUORSetParamString(158, "400");
  funcGetSCSISettings(".\\s.ini", nullptr, &type, &adapter, &target);
  EXPECT_EQ(type, 400);  // the parameter wins when it names 200 or 400
}

TEST_F(ScsiSettingsTest, ConfigurationNamesFromTheDirectory) {
  WriteFile(".\\s.ini", "");
  int type = 0, adapter = 0, target = 0;
  funcGetSCSISettings(".\\s.ini", "c:\\cfg\\", &type, &adapter, &target);
  EXPECT_STREQ(funcRK400CfgFile(), "c:\\cfg\\rk4cfg.tmp");
  EXPECT_STREQ(funcRK400CfgCompanion(), "c:\\cfg\\rk4cfg.cfg");
  const std::string tooLong(245, 'd');
  funcGetSCSISettings(".\\s.ini", tooLong.c_str(), &type, &adapter, &target);
  EXPECT_STREQ(funcRK400CfgFile(), "c:\\cfg\\rk4cfg.tmp");
}

TEST_F(ScsiSettingsTest, RereadUsesTheCurrentPathAndKeepsTheType) {
  WriteFile(".\\s.ini", "[SCSI]\nTarget ID=6\n");
  int type = 0, adapter = 0, target = 0;
  funcGetSCSISettings(".\\s.ini", nullptr, &type, &adapter, &target);
  WriteFile(".\\s.ini", "[SCANNER]\nType=200\n[SCSI]\nTarget ID=4\n");
  funcRereadSCSISettings();
  EXPECT_EQ(QUORGetParam(102), 4);
  EXPECT_EQ(g_iScannerType, 400);
}

// The writer's keys in file order: sections in the order they first appear,
// keys in the order they were first written.
const std::vector<std::pair<std::string, std::vector<std::string>>> kWrittenOrder = {
    {"SCSI", {"Adapters", "Adapter ID", "Target ID"}},
    {"ACQ. SETUP",
     {"Devices: DSP", "Devices: External reader", "Devices: Badge reader", "Devices: Endorser",
      "Devices: Ink-Jet printer", "Devices: Sorter", "Acq: Doc.thickness", "MICR: Enable",
      "MICR: Font", "MICR: Format", "MICR: Initial pos.", "MICR: End pos.", "Ext.reader: Type",
      "Ext.reader: Font", "Ext.reader: Initial pos.", "Ext.reader: End pos.",
      "Ext.reader: Baud-rate", "Ext.reader: Parity", "Ext.reader: Char length",
      "Ext.reader: Stop-bit", "Sorter: Input", "Sorter: Algorithm", "Sorter: Init.string pos.",
      "Sorter: End string pos.", "Sorter: STR1", "Sorter: STR2", "Printer: Initial pos.",
      "Printer: Selection", "Printer: Intensity", "Printer: Intensity12", "Printer: Xpixeld",
      "Printer: Xpixeld12", "Printer: Clean 44", "Printer: Clean 18", "Printer: Clean 6",
      "Printer: Clean 2", "Print file:", "Print String:", "BMP filename:", "Font filename:",
      "IMG_Format", "Acq: Front only", "Acq: Front + Rear", "Acq: Gray", "Acq: Gray 256 lev.",
      "Acq: Resolution", "Acq: Front B/W threshold", "Acq: Rear B/W threshold", "Image: Crop",
      "Image: Rotate", "Acq: Img Right", "Acq: Img Left", "Acq: Img Bottom", "Acq: Img Top",
      "RS232: Baud-rate", "RS232: Char length", "RS232: Parity", "RS232: Stop bit",
      "FileNamesTerminated", "Printer BMP Load Once", "Manual Feed", "Double feed: length",
      "Double feed: delay", "Crop Threshold", "JPEG Quality", "Enable Scan", "OCR MICR Verify",
      "MICR Gray Threshold", "Delay RK200", "Log Messages", "USB1", "American MICR Rules",
      "MICR Parse Error Test", "Force Eject", "SCANBATCH Enable", "Devices: Double feed detect",
      "Image Wait"}},
    {"DOUBLE LIGHT SOURCE",
     {"Front: RIDO en.", "Front: out format", "Front: intensity share", "Front: clip threshold",
      "Front: B/W threshold", "Rear: RIDO en.", "Rear: out format", "Rear: intensity share",
      "Rear: clip threshold", "Rear: B/W threshold"}},
    {"RK200 CONFIG",
     {"FRONT_IMG Color", "FRONT_IMG RED Intensity", "FRONT_IMG GREEN Intensity",
      "FRONT_IMG BLU Intensity", "FRONT_IMG Bottom", "FRONT_IMG Top", "FRONT_IMG Contrast",
      "REAR_IMG Color", "REAR_IMG RED Intensity", "REAR_IMG GREEN Intensity",
      "REAR_IMG BLU Intensity", "REAR_IMG Bottom", "REAR_IMG Top", "REAR_IMG Contrast"}},
    {"ZRNSCAN",
     {"IQATests", "StartContrast", "EndContrast", "IncrementContrast", "JPEGEndResolution",
      "MaxSpeckles", "MinMICRQuality", "MaxBentCorner", "MaxRawDensity", "MaxTiffImageSize",
      "Options", "Min Length"}},
};

// Every integer the writer writes and the reader reads back, with a value
// the store keeps as it is on model 205 (the read window's end first: at
// load both ends are 0).
const std::pair<int, int> kRoundTrip[] = {
    {101, 3},   {103, 1},   {102, 5},   {55, 1},    {47, 1},    {3, 1},     {4, 1},
    {31, 1},    {32, 1},    {7, 1},     {1, 0},     {2, 2},     {107, 3},   {71, 1900},
    {14, 120},  {72, 2},    {73, 0},    {74, 11},   {75, 900},  {76, 5},    {77, 1},
    {78, 0},    {79, 1},    {49, 1},    {39, 4},    {80, 7},    {81, 250},  {84, 33},
    {85, 2},    {86, 12},   {140, 150}, {87, 9},    {141, 4},   {88, 1400}, {89, 470},
    {90, 50},   {91, 4},    {33, 1},    {54, 3},    {42, 1},    {43, 0},    {23, 1},
    {45, 0},    {6, 4},     {11, 3},    {12, 0},    {36, 0},    {37, 0},    {19, 5},
    {21, 3900}, {20, 6},    {22, 800},  {94, 4},    {96, 0},    {95, 2},    {97, 1},
    {104, 0},   {106, 1},   {61, 1},    {62, 0},    {63, 40},   {64, 55},   {65, 7},
    {66, 1},    {67, 0},    {68, 45},   {69, 65},   {70, 6},    {51, 1},    {98, 30},
    {133, 8},   {108, 70},  {110, 60},  {111, 0},   {116, 2},   {118, 100}, {119, 1},
    {120, 90},  {121, 91},  {122, 92},  {123, 10},  {124, 1000}, {125, 95}, {126, 1},
    {127, 80},  {128, 81},  {129, 82},  {130, 11},  {131, 1050}, {132, 85}, {146, 0x1AE5},
    {147, 400}, {148, 800}, {149, 100}, {150, 300}, {151, 1000}, {152, 6},  {153, 50},
    {154, 20},  {155, 90},  {156, 0},   {192, 30},  {168, 1},   {179, 1},   {180, 1},
    {184, 1},   {109, 9000},
};

class IniWriteTest : public ConfigTest {};

TEST_F(IniWriteTest, RoundTripKeepsEverySharedKeyInTheFixedOrder) {
  for (const auto& [id, value] : kRoundTrip) ASSERT_GE(QUORSetParam(id, value), 0) << id;
  QUORSetParamString(40, "S1");
  QUORSetParamString(41, "S2");
  QUORSetParamString(34, "ENDORSED");
  QUORSetParamString(35, "logo.bmp");
  QUORSetParamString(83, "font.fnt");
  QUORSetParam(93, 0);  // "RS232: Mode" is not written

  ASSERT_EQ(funcWriteIniFile(".\\rt.ini"), 1);
  const std::vector<Entry> entries = Parse(".\\rt.ini");
  std::vector<Entry> order;
  for (const Entry& e : entries) order.emplace_back(std::get<0>(e), std::get<1>(e), "");
  std::vector<Entry> expected;
  for (const auto& [section, keys] : kWrittenOrder)
    for (const std::string& key : keys) expected.emplace_back(section, key, "");
  EXPECT_EQ(order, expected);
  EXPECT_EQ(Value(entries, "ACQ. SETUP", "Delay RK200"), "0");  // the log level
  EXPECT_EQ(Value(entries, "ACQ. SETUP", "Acq: Gray"), "1");     // caller's terms
  EXPECT_EQ(Value(entries, "ACQ. SETUP", "Acq: Front B/W threshold"), "3");

  funcResetParamStore();
  g_iScannerModel = 205;
  funcSetLogLevel(0);
  EXPECT_EQ(funcGetSCSISettings(".\\rt.ini", nullptr, &g_iScannerType, nullptr, nullptr), 3);
  g_bInitialised = true;   // the print string reaches the printer once initialised
  EXPECT_EQ(funcRK400GetIniFile(".\\rt.ini", nullptr, nullptr, nullptr), 1);
  // A back end other than the RK200 family's does not read the "RK200
  // CONFIG" section back; the RK200 back end, connected, does.
  EXPECT_EQ(QUORGetParam(124), 0);
  zo2viv::Reset({});
  ASSERT_EQ(funcRK200Init("rivuzada.ini", nullptr), 0);
  funcSelectBackEnd(&kRK200BackEnd);
  g_iScannerType = 200;
  EXPECT_EQ(funcRK400GetIniFile(".\\rt.ini", nullptr, nullptr, nullptr), 1);
  funcRK200Disconnect();
  // The print string read last switches "Print BMP file" (33) off, as a
  // print string handed to the printer does.
  for (const auto& [id, value] : kRoundTrip) EXPECT_EQ(QUORGetParam(id), id == 33 ? 0 : value) << id;
  EXPECT_EQ(Text(40), "S1");
  EXPECT_EQ(Text(41), "S2");
  EXPECT_EQ(Text(83), "font.fnt");
  // The asymmetries: the logo is written as "BMP filename:" but read as
  // "Print filename:"; the print string reaches the printer, not the store.
  EXPECT_EQ(Text(35), "");
  EXPECT_EQ(Text(34), "");
  EXPECT_EQ(Device().lastPrintText, "ENDORSED");
  EXPECT_EQ(QUORGetParam(93), 1);  // "RS232: Mode" default
}

TEST_F(IniWriteTest, BentReadWindowIsResetBeforeItIsWritten) {
  funcFindParamRow(14)->value = 1200;  // as a direct table reader may leave it
  funcFindParamRow(71)->value = 1000;
  funcWriteIniFile(".\\w.ini");
  const std::vector<Entry> entries = Parse(".\\w.ini");
  EXPECT_EQ(Value(entries, "ACQ. SETUP", "MICR: Initial pos."), "0");
  EXPECT_EQ(Value(entries, "ACQ. SETUP", "MICR: End pos."), "1000");
  EXPECT_EQ(QUORGetParam(14), 0);

  funcFindParamRow(14)->value = -5;  // below the end, but not unsigned
  funcFindParamRow(71)->value = 0;
  funcWriteIniFile(".\\w.ini");
  EXPECT_EQ(QUORGetParam(14), 0);
  EXPECT_EQ(QUORGetParam(71), 1000);
}

TEST_F(IniWriteTest, NullNameWritesTheCurrentIniFile) {
  WriteFile(".\\cur.ini", "[Other]\nKeep=1\n");
  funcRK400GetIniFile(".\\cur.ini", nullptr, nullptr, nullptr);
  QUORSetParam(51, 1);
  funcWriteIniFile(nullptr);
  const std::vector<Entry> entries = Parse(".\\cur.ini");
  EXPECT_EQ(Value(entries, "ACQ. SETUP", "Manual Feed"), "1");
  EXPECT_EQ(Value(entries, "Other", "Keep"), "1");
}

}  // namespace
}  // namespace cfgtest
