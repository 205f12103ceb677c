// RK200 connection: firmware names for the driver, the event registrations,
// the ready wait on the virtual clock, disconnect, disable and reload.
#include <cstring>
#include <ostream>
#include <string>

#include "core/param_calls.h"
#include "core/status.h"
#include "devices/rk200/rk200_config.h"
#include "devices/rk200/rk200_connect.h"
#include "devices/rk200/rk200_scanning.h"
#include "devices/rk200/rk200_status.h"
#include "platform/profile.h"
#include "tests/devices/rk200/rk200_fixture.h"

namespace rk200test {
namespace {

using zo2viv::Call;
using zo2viv::ReadyMode;

TEST_F(BackEndTest, MICRMethodChoosesTheCodeLineEvent) {
  struct {
    const char* method;
    const char* registrations;
  } cases[] = {
      {"YD", "0:fn 1:fn 2:fn 6:fn 4:fn 5:fn"},
      {"MRV", "0:fn 1:fn 2:fn 3:fn 4:fn 5:fn"},
  };
  for (const auto& c : cases) {
    Fresh({});
    ASSERT_EQ(funcSetParamString(159, c.method), 0);
    ASSERT_EQ(funcRK200Init("rivuzada.ini", nullptr), 0) << c.method;
    EXPECT_EQ(Registrations(), c.registrations) << c.method;
    zo2viv::ClearCallLog();
    EXPECT_EQ(funcRK200Exit(), 0);
    EXPECT_EQ(Registrations(), "0:NULL 1:NULL 2:NULL 3:NULL 4:NULL 5:NULL 6:NULL");
    EXPECT_EQ(zo2viv::CountCalls(Call::CloseConnection), 1);
    EXPECT_FALSE(funcRK200Connected());
    EXPECT_TRUE(zo2viv::Violations().empty());
  }
}

// How long the connection takes on the virtual clock, and its result.
struct ReadyCase {
  const char* name;
  ReadyMode mode;
  win::DWORD readyDelay;
  int result;
  win::DWORD elapsed;
  bool connected;
};
void PrintTo(const ReadyCase& c, std::ostream* os) { *os << c.name; }

class ReadyWaitTest : public BackEndTest, public ::testing::WithParamInterface<ReadyCase> {};

TEST_P(ReadyWaitTest, WaitsForTheDevice) {
  const ReadyCase& c = GetParam();
  zo2viv::DeviceSetup setup;
  setup.ready = c.mode;
  setup.readyDelay = c.readyDelay;
  Fresh(setup);
  const win::DWORD start = Now();
  EXPECT_EQ(funcRK200Init("rivuzada.ini", nullptr), c.result);
  EXPECT_EQ(Now() - start, c.elapsed);
  EXPECT_EQ(funcRK200Connected(), c.connected);
  EXPECT_EQ(funcRK200Session().iInitStatus, c.result == 0 ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ReadyWaitTest,
    ::testing::Values(
        // The ready event arrives inside the 10 ms sleep that covers it.
        ReadyCase{"Event", ReadyMode::Event, 1205, 0, 1210, true},
        // Only the status bit: seen by the read after the sleep.
        ReadyCase{"StatusBit", ReadyMode::StatusBit, 1205, 0, 1210, true},
        // Never ready: the whole 15000 ms, then the checks fail; the
        // connection stays open for the caller to close.
        ReadyCase{"Never", ReadyMode::Never, 300, -125, 15000, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BackEndTest, NoDeviceGivesTheConvertedOpenError) {
  zo2viv::DeviceSetup setup;
  setup.present = false;
  Fresh(setup);
  EXPECT_EQ(funcRK200Init("rivuzada.ini", nullptr), funcRK2ConvertYDStatus(kRK2ErrNoUsbPort));
  EXPECT_FALSE(funcRK200Connected());
  EXPECT_EQ(zo2viv::CountCalls(Call::SetEventFunctions), 0);
  // Nothing to ask, nothing to wait for, nothing to disconnect.
  const win::DWORD start = Now();
  EXPECT_EQ(funcRK200Status(), -125);
  EXPECT_EQ(funcRK200StatusCheck(), -125);
  EXPECT_EQ(Now() - start, 0u);
  EXPECT_EQ(funcRK200Exit(), 0);
  EXPECT_TRUE(zo2viv::Violations().empty());
}

TEST_F(BackEndTest, FirmwareNamesForTheDriver) {
  sandbox_.writeFile("C:\\cfg\\keep", "");
  ASSERT_EQ(funcSetParamString(138, "c:\\fw\\RK230firmware.bin"), 0);
  ASSERT_EQ(funcRK200Init("rivuzada.ini", "C:\\cfg"), 0);
  const char* driver = "C:\\cfg\\rk4cfg.tmp";
  auto row = [&](const char* key) {
    char text[256];
    win::GetPrivateProfileStringA("RK220 DRIVER", key, "", text, sizeof text, driver);
    return std::string(text);
  };
  EXPECT_EQ(row("RK220_Firmw"), "C:\\FW\\RK220Firmware.bin");
  EXPECT_EQ(row("RK230_Firmw"), "C:\\FW\\RK230FIRMWARE.BIN");
  EXPECT_EQ(row("ZE30_Firmw"), "C:\\FW\\ZE30Firmware.bin");
  EXPECT_EQ(row("RK240_Firmw"), "C:\\FW\\RK240Firmware.bin");
  EXPECT_EQ(zo2viv::DriverFirmware().at("RK220_Firmw"), "C:\\FW\\RK220Firmware.bin");
}

TEST_F(BackEndTest, FirmwareDefaultsAndTheDriverFileFallback) {
  // No "Firmware File" anywhere: each row's default in the system
  // directory's "drivers" folder, in capitals; a configuration directory
  // too long for the file name falls back to the current directory.
  const std::string longDir = "C:\\" + std::string(242, 'c');
  ASSERT_EQ(longDir.size(), 245u);
  ASSERT_EQ(funcRK200Init("rivuzada.ini", longDir.c_str()), 0);
  char text[256];
  win::GetPrivateProfileStringA("RK220 DRIVER", "ZE30KF_Firmw", "", text, sizeof text,
                                ".\\rk4cfg.tmp");
  EXPECT_STREQ(text, "C:\\WINDOWS\\SYSTEM\\DRIVERS\\ZE30KFFIRMWARE.BIN");
  // A short name (14 characters or less) is written as it is, in capitals.
  funcRK200Exit();
  ASSERT_EQ(funcSetParamString(138, "fw\\rk240fw.bin"), 0);
  ASSERT_EQ(funcRK200Init("rivuzada.ini", nullptr), 0);
  win::GetPrivateProfileStringA("RK220 DRIVER", "RK220_Firmw", "", text, sizeof text,
                                ".\\rk4cfg.tmp");
  EXPECT_STREQ(text, "FW\\RK240FW.BIN");
}

// A reload waits for the transport; switching scanning off does not: the
// document on its way goes on to its pocket, and no further one is taken.
TEST_F(BackEndTest, ReloadRefusesWhileADocumentIsInTheTransportDisableStopsTheNext) {
  Connect();
  zo2viv::LoadDeck({zo2viv::PlainDocument(0), zo2viv::PlainDocument(1)});
  ASSERT_EQ(funcRK200Update(0x1), 1);
  EXPECT_EQ(funcRK200Session().iEnableScan, 1);
  const zo2viv::Timing t = zo2viv::Setup().timing;
  plat::AdvanceClock(t.pick + t.transport + 20);
  EXPECT_EQ(funcRK200Update(0x102), -622);
  EXPECT_EQ(zo2viv::CountCalls(Call::InitDeviceFromFile), 0);
  EXPECT_EQ(funcRK200Session().iEnableScan, 1);
  EXPECT_EQ(funcRK200Disable(), 1);
  EXPECT_EQ(funcRK200Session().iEnableScan, 0);
  plat::AdvanceClock(5000);
  ASSERT_EQ(zo2viv::FedDocuments().size(), 1u);
  EXPECT_EQ(zo2viv::FedDocuments()[0].pocket, 0);
  EXPECT_EQ(zo2viv::FeederCount(), 1u);
}

TEST_F(BackEndTest, ReloadDisablesAndReenables) {
  Connect();
  // The configuration file written and loaded once, as the ini read does.
  ASSERT_EQ(funcMRVWriteIniFileRK200(".\\rk2cfg.tmp"), 1);
  ASSERT_EQ(funcRK200Update(0x1), 1);
  zo2viv::ClearCallLog();
  // 0x102: reload; scanning was on, so it is switched on again.
  EXPECT_EQ(funcRK200Update(0x102), 1);
  EXPECT_EQ(zo2viv::CountCalls(Call::DisableScan), 1);
  EXPECT_EQ(zo2viv::CountCalls(Call::InitDeviceFromFile), 1);
  EXPECT_EQ(zo2viv::CountCalls(Call::EnableScan), 1);
  EXPECT_EQ(funcRK200Session().iEnableScan, 1);
  // 0x2 alone leaves scanning off.
  EXPECT_EQ(funcRK200Update(0x2), 1);
  EXPECT_EQ(funcRK200Session().iEnableScan, 0);
  EXPECT_EQ(zo2viv::ConfigLoads().back().section, "RK200 CONFIG");
  // A failing reload answers the converted error, scanning stays off.
  zo2viv::FailCall(Call::InitDeviceFromFile, 1, kRK2ErrFileNotFound);
  EXPECT_EQ(funcRK200Update(0x102), funcRK2ConvertYDStatus(kRK2ErrFileNotFound));
  EXPECT_EQ(funcRK200Session().iEnableScan, 0);
  EXPECT_EQ(funcRK200Disable(), 1);
}

}  // namespace
}  // namespace rk200test
