// QUORInit over the device families and fall-backs, QUORExit and its
// order, QuorStatus, and what a failed initialisation leaves behind.
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "core/file_names.h"
#include "devices/rk200/rk200_connect.h"
#include "devices/rk200/rk200_scanning.h"
#include "platform/clock.h"
#include "platform/devices/zo2viv/zo2viv.h"
#include "platform/paths.h"
#include "api/zrnscan/zrnscan_buffers.h"
#include "tests/api/init_fixture.h"

namespace inittest {
namespace {

using zo2viv::Call;
using zo2viv::Model;

struct Unit {
  int adapter, target;
  const char* vendor;
  const char* product;
};

struct InitCase {
  const char* name;
  int configuredType;
  int adapter, target;         // the ini's SCSI address
  bool rk200Present;
  Model model;
  bool rk400Library;
  std::vector<Unit> bus;
  int result;
  int scannerType;
  int param103, param102;
  const char* method;          // "MICR Method" afterwards
  int scannerModel;
  int rk200Opens;              // successful RK2OpenConnection calls
  bool rk200Connected;
  std::vector<std::string> log;
  const char* rk4Trace;        // expected within the RK400 library's trace
};
void PrintTo(const InitCase& c, std::ostream* os) { *os << c.name; }

const Unit kRK400At02{0, 2, "PVN SpA ", "Scanner RK400"};

class InitPathTest : public InitTest, public ::testing::WithParamInterface<InitCase> {};

TEST_P(InitPathTest, FindsTheConnectedFamily) {
  const InitCase& c = GetParam();
  zo2viv::DeviceSetup setup;
  setup.present = c.rk200Present;
  setup.model = c.model;
  zo2viv::Reset(setup);
  WriteIni(c.configuredType, c.adapter, c.target);
  if (c.rk400Library) {
    rk4test::Control& rk4 = InstallRK400();
    for (const Unit& u : c.bus) rk4.AddUnit(u.adapter, u.target, u.vendor, u.product);
  }

  EXPECT_EQ(QUORInit(), c.result);
  EXPECT_EQ(g_iScannerType, c.scannerType);
  EXPECT_EQ(g_bInitialised, c.result == 1);
  EXPECT_EQ(funcGetParam(103), c.param103);
  EXPECT_EQ(funcGetParam(102), c.param102);
  EXPECT_EQ(Method(), c.method);
  EXPECT_EQ(g_iScannerModel, c.scannerModel);
  int opens = 0;
  for (const zo2viv::CallRecord& r : zo2viv::CallLog())
    if (r.call == Call::OpenConnection && r.ok) ++opens;
  EXPECT_EQ(opens, c.rk200Opens);
  EXPECT_EQ(funcRK200Connected(), c.rk200Connected);
  EXPECT_TRUE(LogHas(c.log));
  if (c.rk4Trace != nullptr) {
    ASSERT_NE(control_, nullptr);
    EXPECT_NE(std::strstr(control_->state().trace, c.rk4Trace), nullptr) << control_->state().trace;
  }
  EXPECT_TRUE(zo2viv::Violations().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Paths, InitPathTest,
    ::testing::Values(
        InitCase{"Rk200Configured", 200, 0, 2, true, Model::Rk230, false, {},
                 1, 200, 0, 2, "YD", 230, 1, true,
                 {"QUORInit Version 915", "ini C:\\WINDOWS\\rivuzada.ini",
                  "iNumAdapters 4, iScannerType 200", "funcRK200Init", "After funcRK200Init",
                  "After funcRK400GetIniFile", "KivelInit => 1"},
                 nullptr},
        InitCase{"Rk200MissingRk400AtTheConfiguredAddress", 200, 0, 2, false, Model::Rk230, true,
                 {kRK400At02}, 1, 400, 0, 2, "MRV", 200, 0, false,
                 {"iNumAdapters 4, iScannerType 200", "Before funcLoadRK4DLL",
                  "After funcGetSCSIInfo 400", "Mid iScannerType 400", "Leaving QUORInit"},
                 "RKInit(.\\rk4cfg.tmp,.\\rk4cfg.cfg,2,0) RKClearErrors RKSetConfig(1)"},
        InitCase{"Rk400ProbedAtAdapter1Target5", 400, 0, 2, false, Model::Rk230, true,
                 {{1, 5, "MRV srl ", "Scanner RK400"}}, 1, 400, 1, 5, "MRV", 200, 0, false,
                 {"After funcGetSCSIInfo -100", "UnknownScanner Type",
                  "funcGetSCSIInfo(0,0) => -100", "funcGetSCSIInfo(1,4) => -100",
                  "funcGetSCSIInfo(1,5) => 400", "Before funcQUORSetAdapterTarget",
                  "Mid iScannerType 400"},
                 "RKInit(.\\rk4cfg.tmp,.\\rk4cfg.cfg,5,1)"},
        InitCase{"OnlyAQ1500", 400, 0, 2, false, Model::Rk230, true,
                 {{0, 3, "QEV SpA ", "Scanner Q1500"}}, 1, 3, 0, 3, "YD", 200, 0, false,
                 {"funcGetSCSIInfo(0,3) => 3", "funcGetSCSIInfo(3,7) => -100",
                  "Mid iScannerType 3", "Leaving QUORInit"},
                 "RKScsiIdGetInfo(3,7) RKScsiIdGetInfo(0,3)"},
        // A ZE30 that answers on SCSI is driven through the RK400 library.
        InitCase{"Ze30OnScsi", 400, 0, 2, false, Model::Rk230, true,
                 {{0, 2, "ZRN Corp.", "Vantor Scanner LQ 30"}}, 1, 30, 0, 2, "YD", 200, 0, false,
                 {"After funcGetSCSIInfo 30", "Mid iScannerType 30", "Leaving QUORInit"},
                 "RKInit(.\\rk4cfg.tmp,.\\rk4cfg.cfg,2,0) RKClearErrors RKSetConfig(1)"},
        InitCase{"NoScsiScannerNoLibraryRk200Present", 400, 0, 2, true, Model::Rk230, false, {},
                 1, 200, 0, 2, "YD", 230, 1, true,
                 {"Before funcLoadRK4DLL", "Cound Not Find WNASPI32.DLL", "Mid iScannerType -125",
                  "funcRK200Init", "After funcRK400GetIniFile"},
                 nullptr},
        InitCase{"NothingAtAll", 200, 0, 2, false, Model::Rk230, true, {},
                 -125, -125, 0, 2, "YD", 200, 0, false,
                 {"funcGetSCSIInfo(3,7) => -100", "Mid iScannerType -100"}, nullptr},
        InitCase{"Rk205WithYDRestartsWithMRV", 200, 0, 2, true, Model::Rk205, false, {},
                 1, 200, 0, 2, "MRV", 205, 2, true,
                 {"RK200GetScannerType", "funcRK200Exit", "funcRK200Init", "After funcRK200Init"},
                 nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InitTest, StatisticsSwitchDoesNotStopInitialisation) {
  for (const char* on : {"0", "1"}) {
    SetUp();
    WriteIni(200, 0, 2, std::string("[ACQ. SETUP]\r\nStatistics=") + on + "\r\n");
    EXPECT_EQ(QUORInit(), 1) << on;
    EXPECT_EQ(funcGetParam(134), on[0] - '0');
    EXPECT_EQ(QUORExit(), 1) << on;
  }
}

TEST_F(InitTest, SecondInitAndExitInOrder) {
  WriteIni(200);
  ASSERT_EQ(QUORInit(), 1);
  log_.clear();
  zo2viv::ClearCallLog();
  EXPECT_EQ(QUORInit(), -114);
  EXPECT_EQ(zo2viv::CallLog().size(), 0u);
  EXPECT_EQ(QuorStatus(), 0);

  // The best-image scan's buffers are freed at exit.
  ZRNScanWorkBuffers& buffers = funcZRNScanBuffers();
  buffers.frontGray = static_cast<unsigned char*>(std::malloc(64));
  buffers.resample = static_cast<unsigned char*>(std::malloc(64));

  log_.clear();
  zo2viv::ClearCallLog();
  EXPECT_EQ(QUORExit(), 1);
  EXPECT_EQ(buffers.frontGray, nullptr);
  EXPECT_EQ(buffers.resample, nullptr);
  EXPECT_TRUE(LogHas({"QUORExit Called", "before funcRK200Disable()", "before ZRNScanReleaseMemory",
                      "before KivelExit()", "after KivelExit()", "before funcRK200Exit()",
                      "funcRK200Exit", "RK2CloseConnection", "before RKCloseScan()",
                      "before funcUnLoadRK4DLL", "QUORExit -- done", "EXIT"}));
  EXPECT_EQ(zo2viv::CountCalls(Call::CloseConnection), 1);
  EXPECT_EQ(zo2viv::CountCalls(Call::SetEventFunctions), 7);
  EXPECT_FALSE(g_bInitialised);
  EXPECT_EQ(g_iScannerType, 200);   // kept for the next initialisation
  EXPECT_EQ(g_iScannerModel, 230);

  EXPECT_EQ(QUORExit(), -100);
  EXPECT_EQ(QuorStatus(), -100);
  EXPECT_EQ(QUORShowScannerInfo(), -100);
  // A new initialisation starts from the model found before.
  EXPECT_EQ(QUORInit(), 1);
  EXPECT_EQ(g_iScannerModel, 230);
}

TEST_F(InitTest, InformationEjectAndClearGoToTheConnectedRK200) {
  WriteIni(30);   // a ZE30 named by the ini is driven through the RK200 back end
  zo2viv::DeviceSetup setup;
  setup.model = Model::Ze30;
  zo2viv::Reset(setup);
  ASSERT_EQ(QUORInit(), 1);
  EXPECT_EQ(g_iScannerType, 30);
  plat::testing::ScriptedUser user;
  EXPECT_EQ(QUORShowScannerInfo(), 1);
  ASSERT_EQ(user.boxes.size(), 1u);
  EXPECT_EQ(user.boxes[0].text,
            "Host Adapter:  0\nSCSI ID           :  2\nVendor            :  ZRN Corp.\n"
            "Product           :  Vantor Scanner LQ 30\nRelease         :  1.07");
  unsigned char adapter = 0, target = 0;
  char vendor[32], product[32], release[32];
  EXPECT_EQ(QUORGetScannerInfo(&adapter, &target, vendor, product, release, 0), 30);
  EXPECT_EQ(user.boxes.size(), 1u);
  zo2viv::ClearCallLog();
  EXPECT_EQ(QUOREjectDocument(), 0);
  EXPECT_EQ(zo2viv::CountCalls(Call::EjectDocument), 1);
  EXPECT_EQ(QUORClearDocument(), 0);
  EXPECT_EQ(QUORDisplayAbout(), 1);
}

TEST_F(InitTest, AfterExitOnTheRK400FamilyNothingCallsAnEmptySlot) {
  WriteIni(400);
  InstallRK400().AddUnit(0, 2, "PVN SpA ", "Scanner RK400");
  ASSERT_EQ(QUORInit(), 1);
  EXPECT_EQ(QuorStatus(), 0);
  char serial[kSerialBuffer];
  int a = -1, b = -1;
  EXPECT_EQ(QUORGetScannerSerialNumber(serial, &a, &b), 0);
  EXPECT_STREQ(serial, "SN0001");
  EXPECT_EQ(b, 120);   // run time
  EXPECT_EQ(a, 3456);  // documents
  ASSERT_EQ(QUORExit(), 1);
  EXPECT_EQ(g_iScannerType, 400);
  EXPECT_FALSE(funcRK4DLLLoaded());
  EXPECT_EQ(QuorStatus(), -100);
  unsigned char adapter = 9, target = 9;
  char vendor[32], product[32], release[32];
  EXPECT_EQ(QUORGetScannerInfo(&adapter, &target, vendor, product, release, 0), -100);
  EXPECT_STREQ(vendor, "");
  EXPECT_EQ(QUORGetScannerSerialNumber(serial, &a, &b), -125);
  EXPECT_EQ(QUOREjectDocument(), -542);
}

TEST_F(InitTest, FailedInitClosesTheRK200Connection) {
  // The printer is on but has no cartridge: the status check fails after
  // the RK200 connection opened and the settings were read.
  zo2viv::DeviceSetup setup;
  setup.cartridge = false;
  zo2viv::Reset(setup);
  WriteIni(200, 0, 2, "[ACQ. SETUP]\r\nDevices: Ink-Jet printer=1\r\n");
  EXPECT_EQ(QUORInit(), -125);
  EXPECT_EQ(g_iScannerType, -125);
  EXPECT_FALSE(g_bInitialised);
  EXPECT_FALSE(funcRK200Connected());
  EXPECT_EQ(zo2viv::CountCalls(Call::CloseConnection), 1);
  EXPECT_TRUE(zo2viv::Violations().empty());
  // Nothing is left registered: a new connection can open.
  zo2viv::SetCartridge(true);
  EXPECT_EQ(QUORInit(), 1);
  EXPECT_TRUE(zo2viv::Violations().empty());
}

// What initialisation leaves behind, with the platform's folders at their
// defaults under a drive C: that does not exist yet: a failed QUORInit
// creates nothing at all (no folder of the drive, no device configuration
// file); a successful one creates the device configuration file rk4cfg.tmp
// in the current folder (read and write for everybody less the umask) and
// nothing else.
TEST_F(InitTest, AFailedInitCreatesNothingASuccessfulOneTheDeviceConfigurationFile) {
  namespace fs = std::filesystem;
  fs::remove(sandbox_.hostPath(".\\rk4cfg.tmp"));
  plat::DirectorySettings dirs = plat::SaveDirectorySettings();
  const std::string driveC = sandbox_.root() + "/drive-c";
  dirs.drives['C' - 'A'] = driveC;
  dirs.windows.reset();
  dirs.system.reset();
  plat::RestoreDirectorySettings(dirs);
  const mode_t umaskBefore = ::umask(022);
  auto entries = [&] {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(sandbox_.cwd())) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  };

  EXPECT_EQ(QUORInit(), QUOR_STATUS_NO_INI_FILE);
  EXPECT_FALSE(fs::exists(driveC)) << "the ini search looked into the Windows folder without making it";
  EXPECT_EQ(entries(), std::vector<std::string>{});

  zo2viv::DeviceSetup setup;
  setup.cartridge = false;   // the status check fails once the RK200 start-up wrote its configuration
  zo2viv::Reset(setup);
  sandbox_.writeFile(".\\rivuzada.ini", "[SCANNER]\r\nType=200\r\n[ACQ. SETUP]\r\nDevices: Ink-Jet printer=1\r\n");
  EXPECT_EQ(QUORInit(), QUOR_STATUS_SCANNER_MISSING);
  EXPECT_EQ(entries(), std::vector<std::string>{"rivuzada.ini"});
  EXPECT_FALSE(fs::exists(driveC));

  zo2viv::SetCartridge(true);
  ASSERT_EQ(QUORInit(), QUOR_STATUS_DONE);
  EXPECT_EQ(entries(), (std::vector<std::string>{"rivuzada.ini", "rk4cfg.tmp"}));
  struct stat st;
  ASSERT_EQ(::stat(sandbox_.hostPath(".\\rk4cfg.tmp").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  EXPECT_EQ(QUORExit(), QUOR_STATUS_DONE);
  EXPECT_FALSE(fs::exists(driveC)) << "without statistics, logs or reports nothing goes to the drive";
  // A configuration file that was there before a failed start stays.
  zo2viv::SetCartridge(false);
  EXPECT_EQ(QUORInit(), QUOR_STATUS_SCANNER_MISSING);
  EXPECT_EQ(entries(), (std::vector<std::string>{"rivuzada.ini", "rk4cfg.tmp"}));
  ::umask(umaskBefore);
}

TEST_F(InitTest, DeviceNeverReadyIsClosedBeforeTheFallBack) {
  zo2viv::DeviceSetup setup;
  setup.ready = zo2viv::ReadyMode::Never;
  zo2viv::Reset(setup);
  WriteIni(200);
  const win::DWORD start = win::GetTickCount();
  EXPECT_EQ(QUORInit(), -125);
  // Two starts (configured, then the fall-back), each waiting 15000 ms,
  // and each closing its connection with the 10 ms pause of a disconnect.
  EXPECT_EQ(win::GetTickCount() - start, 30020u);
  int opens = 0;
  for (const zo2viv::CallRecord& r : zo2viv::CallLog())
    if (r.call == Call::OpenConnection && r.ok) ++opens;
  EXPECT_EQ(opens, 2);
  EXPECT_FALSE(funcRK200Connected());
  EXPECT_TRUE(zo2viv::Violations().empty());
}

TEST_F(InitTest, IniFileSearchAndPaths) {
  // No ini file anywhere.
  EXPECT_EQ(QUORInit(), -557);
  // A path that does not exist is no ini file, whatever else there is;
  // the name at load is looked for in the Windows directory.
  WriteIni(200);
  EXPECT_EQ(QUORInitPath("", "C:\\nowhere\\my.ini", nullptr), -557);
  QUORSetParamString(135, "rivuzada.ini");
  EXPECT_EQ(QUORInit(), 1);
  EXPECT_STREQ(funcGetParamString(135), "C:\\WINDOWS\\rivuzada.ini");
  EXPECT_EQ(QUORExit(), 1);
  // A given path that exists is used; "NOINI" searches nothing.
  sandbox_.writeFile("C:\\cfg\\other.ini", "[SCANNER]\r\nType=200\r\n");
  EXPECT_EQ(QUORInitPath(nullptr, "C:\\cfg\\other.ini", ".\\"), 1);
  EXPECT_STREQ(funcGetParamString(135), "C:\\cfg\\other.ini");
  EXPECT_EQ(QUORExit(), 1);
  EXPECT_EQ(QUORInitPath(nullptr, "NOINI", nullptr), 1);
  EXPECT_STREQ(funcGetParamString(135), "NOINI");
  // Paths longer than 256 characters are not stored.
  const std::string longPath(257, 'x');
  EXPECT_EQ(QUORExit(), 1);
  EXPECT_EQ(QUORInitPath(longPath.c_str(), longPath.c_str(), longPath.c_str()), 1);
  EXPECT_STREQ(funcGetParamString(135), "NOINI");
}

// The default ini path is the bare name, which opens in the current
// directory; the profile calls would take it from the Windows directory
// and read nothing. The file found is the file read.
TEST_F(InitTest, IniFoundByItsBareNameIsReadWhereItWasFound) {
  sandbox_.writeFile(".\\Rivuzada.ini", "[SCANNER]\r\nType=200\r\n[ACQ. SETUP]\r\nTIFF Micr Tag=0\r\n");
  ASSERT_STREQ(funcGetParamString(135), "rivuzada.ini");
  ASSERT_EQ(QUORInit(), 1);
  EXPECT_STREQ(funcGetParamString(135), ".\\rivuzada.ini");
  EXPECT_EQ(g_iScannerType, 200) << "the configured family, not the default 400";
  EXPECT_EQ(funcGetParam(105), 0) << "the settings come from the file found";
  EXPECT_EQ(QUORExit(), 1);
}

TEST_F(InitTest, FileNameRule) {
  char out[256];
  const std::string longName = std::string(300, 'n');
  const std::string fullThenBlank = std::string(255, 'n') + " tail";
  struct {
    int terminated;
    const char* name;
    std::string expected;
  } cases[] = {
      {0, ".\\images\\f 001.tif", ".\\images\\f"},
      {1, ".\\images\\f 001.tif", ".\\images\\f 001.tif"},
      {0, "", ""},
      {0, fullThenBlank.c_str(), std::string(255, 'n')},
  };
  g_iScannerType = 200;
  for (const auto& c : cases) {
    funcSetParam(104, c.terminated);
    EXPECT_EQ(funcCleanFileName(c.name, out), out);
    EXPECT_EQ(out, c.expected) << c.terminated << " " << c.name;
  }
  EXPECT_EQ(funcCleanFileName(nullptr, out), nullptr);
  // A name longer than the buffer is refused whole, never cut to another
  // name; the buffer keeps what it held.
  for (int terminated : {0, 1}) {
    funcSetParam(104, terminated);
    std::strcpy(out, "kept");
    EXPECT_EQ(funcCleanFileName(longName.c_str(), out), nullptr) << terminated;
    EXPECT_STREQ(out, "kept");
  }
}

}  // namespace
}  // namespace inittest
