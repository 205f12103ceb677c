// The RK400 device-library binding: where the two libraries are found,
// that exactly the file found is loaded, the missing-library and
// missing-export paths, the call operations and the ASPI status texts.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

#include "core/apilog.h"
#include "core/status_codes.h"
#include "core/status_codes.h"
#include "devices/rk400/rk4dll.h"
#include "platform/modules.h"
#include "platform/testing/sandbox.h"
#include "tests/devices/rk400/fake_rk4_host.h"

namespace {

using rk4test::Control;
using rk4test::Install;

class RK4DLLTest : public ::testing::Test {
 protected:
  void SetUp() override {
    funcSetLogLevel(2);
    // The module directory, where the stand-ins are installed beside the
    // library: a folder of the sandbox, probed after every other place.
    sandbox_.writeFile("C:\\modules\\keep", "");
    plat::SetModuleDir(sandbox_.hostPath("C:\\modules"));
  }
  void TearDown() override {
    funcUnLoadRK4DLL(3);
    plat::SetModuleDir("");
  }
  plat::testing::Sandbox sandbox_;
};

TEST_F(RK4DLLTest, LoadsBothFromTheWindowsDirectoryAndCallsThrough) {
  rk4test::InstallInWindows(sandbox_);
  ASSERT_EQ(funcLoadRK4DLL(nullptr), 1);
  EXPECT_TRUE(funcRK4DLLLoaded());
  EXPECT_EQ(GetASPI32SupportInfo(), 0x0401);   // low 16 bits only
  EXPECT_EQ(funcLoadRK4DLL(nullptr), 1);       // a second load does nothing

  Control c("C:\\WINDOWS\\RK4DLL.DLL");
  c->initResult = 62005;
  EXPECT_EQ(RKInit(".\\RK4CFG.TMP", ".\\RK4CFG.CFG", 2, 1), 62005);
  EXPECT_EQ(RKStringIJ(3, "ab", 2, 0x81), 0);
  EXPECT_STREQ(c->trace, "RKInit(.\\RK4CFG.TMP,.\\RK4CFG.CFG,2,1) RKStringIJ(3,ab,2,129)");

  EXPECT_EQ(funcUnLoadRK4DLL(3), 1);
  EXPECT_FALSE(funcRK4DLLLoaded());
  EXPECT_EQ(RKInit("a", "b", 0, 0), kStatusNoDeviceLibrary);
  EXPECT_EQ(GetASPI32SupportInfo(), kStatusNoDeviceLibrary);
}

// The probe order and that the load takes the very file the probe found,
// never a same-named file elsewhere: each place that must not win holds
// the variant without RKTracer, which fails the load.
struct PlaceCase {
  const char* name;
  const char* directory;       // the configured device-library directory
  const char* good;            // where the complete library lies
  const char* bad;             // a same-named incomplete copy, or nullptr
};
void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

class RK4DLLPlaceTest : public RK4DLLTest, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(RK4DLLPlaceTest, LoadsTheFileItFound) {
  const PlaceCase& p = GetParam();
  Install(sandbox_, rk4test::kAspi, "C:\\WINDOWS\\WNASPI32.DLL");
  Install(sandbox_, rk4test::kDevice, p.good);
  // The module directory comes after every place of the cases.
  Install(sandbox_, rk4test::kDeviceNoTracer, "C:\\modules\\RK4DLL.DLL");
  if (p.bad != nullptr) Install(sandbox_, rk4test::kDeviceNoTracer, p.bad);
  ASSERT_EQ(funcLoadRK4DLL(p.directory), 1);
  Control c(p.good);
  EXPECT_STREQ(c->variant, "full");
  EXPECT_EQ(RKGetParam(0), 0);
  EXPECT_NE(std::strstr(c->trace, "RKGetParam(0)"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Places, RK4DLLPlaceTest,
    ::testing::Values(
        PlaceCase{"ConfiguredDirectoryOnly", "C:\\vendor\\", "C:\\vendor\\rk4dll.dll", nullptr},
        PlaceCase{"ConfiguredBeforeWindows", "C:\\vendor", "C:\\vendor\\RK4DLL.DLL",
                  "C:\\WINDOWS\\RK4DLL.DLL"},
        PlaceCase{"CurrentBeforeWindows", nullptr, "C:\\cwd\\RK4DLL.DLL", "C:\\WINDOWS\\RK4DLL.DLL"},
        PlaceCase{"WindowsBeforeSystem", "", "C:\\WINDOWS\\RK4DLL.DLL",
                  "C:\\WINDOWS\\SYSTEM\\RK4DLL.DLL"},
        PlaceCase{"SystemBeforeModules", nullptr, "C:\\WINDOWS\\SYSTEM\\RK4DLL.DLL", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// Neither library in the current, Windows or system directory: both come
// from the module directory, where they are installed beside the library.
TEST_F(RK4DLLTest, ModuleDirectoryIsTheLastPlace) {
  Install(sandbox_, rk4test::kAspi, "C:\\modules\\WNASPI32.DLL");
  Install(sandbox_, rk4test::kDevice, "C:\\modules\\RK4DLL.DLL");
  ASSERT_EQ(funcLoadRK4DLL(nullptr), 1);
  Control c("C:\\modules\\RK4DLL.DLL");
  EXPECT_STREQ(c->variant, "full");
  EXPECT_EQ(RKGetParam(0), 0);
  EXPECT_NE(std::strstr(c->trace, "RKGetParam(0)"), nullptr) << "the library called the file it found there";
}

TEST_F(RK4DLLTest, MissingOrIncompleteLibraries) {
  // No ASPI manager: -5 and the device library is not touched.
  Install(sandbox_, rk4test::kDevice, "C:\\WINDOWS\\RK4DLL.DLL");
  EXPECT_EQ(funcLoadRK4DLL(nullptr), -5);
  EXPECT_FALSE(funcRK4DLLLoaded());

  // An ASPI manager without SendASPI32Command: -5, and it is freed.
  Install(sandbox_, rk4test::kAspiNoSend, "C:\\WINDOWS\\WNASPI32.DLL");
  EXPECT_EQ(funcLoadRK4DLL(nullptr), -5);
  EXPECT_EQ(GetASPI32SupportInfo(), kStatusNoDeviceLibrary);

  // A device library lacking RKTracer (the last bound): -643, both freed.
  Install(sandbox_, rk4test::kAspi, "C:\\WINDOWS\\WNASPI32.DLL");
  Install(sandbox_, rk4test::kDeviceNoTracer, "C:\\WINDOWS\\RK4DLL.DLL");
  EXPECT_EQ(funcLoadRK4DLL(nullptr), -643);
  EXPECT_FALSE(funcRK4DLLLoaded());
  EXPECT_EQ(GetASPI32SupportInfo(), kStatusNoDeviceLibrary);
  EXPECT_EQ(RKGetParam(0), kStatusNoDeviceLibrary);

  // No device library at all: -643.
  sandbox_.writeFile("C:\\WINDOWS\\RK4DLL.DLL", "");
  ASSERT_TRUE(win::DeleteFileA("C:\\WINDOWS\\RK4DLL.DLL"));
  EXPECT_EQ(funcLoadRK4DLL(nullptr), -643);
  EXPECT_FALSE(funcRK4DLLLoaded());
}

TEST_F(RK4DLLTest, DirectoryTooLongForAProbePathIsSkipped) {
  rk4test::InstallInWindows(sandbox_);
  const std::string dir = "C:\\" + std::string(250, 'd');
  EXPECT_EQ(funcLoadRK4DLL(dir.c_str()), 1);
}

TEST(ASPIStatusText, EveryTextByTheLowByte) {
  const struct {
    int status;
    const char* text;
  } cases[] = {
      {0, "Pending"},
      {1, "Connected"},
      {2, "Aborted"},
      {3, "Aborted and Failed"},
      {4, "General Error"},
      {5, "Unknown Error"},
      {128, "Invalid ASPI command"},
      {0x181, "Invalid host number"},
      {130, "SCSI Device not installed"},
      {224, "Invalid parameter set"},
      {225, "ASPI Manager too old"},
      {226, "Unsupported Windows Mode"},
      {227, "No ASPI Manager Found"},
      {228, "Failed to init ASPI"},
      {229, "No Resources Avail"},
      {230, "Buffer Size too big"},
      {231, "Unknown Error"},
      {-1, "Unknown Error"},
  };
  for (const auto& c : cases) {
    char buffer[32] = "x";
    EXPECT_EQ(funcASPIStatusText(c.status, buffer), buffer);
    EXPECT_STREQ(buffer, c.text) << c.status;
  }
}

}  // namespace
