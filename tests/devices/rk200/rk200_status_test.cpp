// RK200 status: the reconnection wait of the full status check on the
// virtual clock, the power-on flag, the error map, and the document-ready
// status behind QuorStatus.
#include <climits>
#include <ostream>
#include <string>

#include "devices/rk200/rk200_scanning.h"
#include "devices/rk200/rk200_status.h"
#include "tests/devices/rk200/rk200_fixture.h"

namespace rk200test {
namespace {

using zo2viv::Call;

// Stands for the converted error of the failing read.
constexpr int kNoConnection = 1;

struct SilenceCase {
  const char* name;
  int reconnectDelay;      // parameter 139; 0 stands for "not set"
  win::DWORD silence;      // ms the device stays silent
  bool failing;            // failing reads, or reads with both words zero
  int result;
  win::DWORD elapsed;
};
void PrintTo(const SilenceCase& c, std::ostream* os) { *os << c.name; }

class ReconnectTest : public BackEndTest, public ::testing::WithParamInterface<SilenceCase> {};

TEST_P(ReconnectTest, ReadsAgainEvery10msUpToTheDelay) {
  const SilenceCase& c = GetParam();
  Connect();
  funcSetParam(139, c.reconnectDelay);
  g_bConfigReloadPending = false;
  zo2viv::Silence(c.silence, c.failing, kRK2ErrNoConnection);
  const int expected =
      c.result == kNoConnection ? funcRK2ConvertYDStatus(kRK2ErrNoConnection) : c.result;
  const win::DWORD start = Now();
  EXPECT_EQ(funcGetStatus(funcRK200Session().dwDeviceID), expected);
  EXPECT_EQ(Now() - start, c.elapsed);
  EXPECT_EQ(g_bConfigReloadPending, expected < 0);
}


INSTANTIATE_TEST_SUITE_P(
    Waits, ReconnectTest,
    ::testing::Values(
        SilenceCase{"BackAfter3s", 0, 2995, true, 0, 3000},
        SilenceCase{"SilentZerosBackAfter3s", 0, 3000, false, 0, 3000},
        SilenceCase{"FailingBeyondTheDefault8s", 0, 20000, true, kNoConnection, 8000},
        SilenceCase{"ZerosBeyondTheDefault", 0, 20000, false, -618, 8000},
        SilenceCase{"FailingBeyondASetDelay", 500, 20000, true, kNoConnection, 500},
        // A minute at the most, however large the setting.
        SilenceCase{"FailingBeyondTheLongestDelay", INT_MAX, 200000, true, kNoConnection, 60000}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BackEndTest, PowerOnFlagIsClearedAndTheConfigurationReloaded) {
  Connect();
  ASSERT_EQ(funcMRVWriteIniFileRK200(".\\rk2cfg.tmp"), 1);
  zo2viv::ClearCallLog();
  EXPECT_EQ(funcGetStatus(funcRK200Session().dwDeviceID), 0);
  EXPECT_EQ(zo2viv::CountCalls(Call::ClearPowerOnFlag), 1);
  EXPECT_EQ(zo2viv::CountCalls(Call::InitDeviceFromFile), 1);
  // Once cleared, it stays so.
  EXPECT_EQ(funcRK200Status(), 0);
  EXPECT_EQ(zo2viv::CountCalls(Call::ClearPowerOnFlag), 1);
}

TEST_F(BackEndTest, LatchedErrorsMapToStatuses) {
  struct {
    win::DWORD bits;
    int getStatus;     // funcGetStatus
    int posted;        // iScannerStatus afterwards
  } cases[] = {
      {kRK2ErCommand, -614, 0},
      {kRK2ErCondition, 0, -644},
  };
  for (const auto& c : cases) {
    Fresh({});
    g_iScannerModel = 200;
    Connect();
    zo2viv::RaiseError(c.bits);
    g_bConfigReloadPending = false;
    EXPECT_EQ(funcGetStatus(funcRK200Session().dwDeviceID), c.getStatus) << c.bits;
    EXPECT_EQ(funcRK200Session().iScannerStatus, c.posted) << c.bits;
    EXPECT_TRUE(g_bConfigReloadPending) << c.bits;
  }
  // The document-ready status posts -644 and answers 0 for the condition bit.
  Fresh({});
  g_iScannerModel = 200;
  Connect();
  zo2viv::RaiseError(kRK2ErCondition);
  EXPECT_EQ(funcRK200Status(), 0);
  EXPECT_EQ(funcRK200Session().iScannerStatus, -644);
}

TEST_F(BackEndTest, MissingCartridgeWithThePrinterOn) {
  zo2viv::DeviceSetup setup;
  setup.cartridge = false;
  Fresh(setup);
  Connect();
  EXPECT_EQ(funcGetStatus(funcRK200Session().dwDeviceID), 0);
  funcSetParam(31, 1);
  EXPECT_EQ(funcGetStatus(funcRK200Session().dwDeviceID), -553);
  funcSetParam(164, 1);
  EXPECT_EQ(funcRK200Status(), -553);
  funcSetParam(164, 0);
  EXPECT_EQ(funcRK200Status(), 0);
}

TEST_F(BackEndTest, DocumentReadyFollowsTheInputSensor) {
  Connect();
  EXPECT_EQ(funcRK200Status(), 0);
  EXPECT_EQ(funcRK200StatusCheck(), 0);
  zo2viv::LoadDeck({zo2viv::PlainDocument(0)});
  plat::AdvanceClock(10);
  EXPECT_EQ(funcRK200Status(), 1);
  // The check behind parameter 169 does not count the input sensor.
  EXPECT_EQ(funcRK200StatusCheck(), 0);
  EXPECT_TRUE(zo2viv::Violations().empty());
}

TEST_F(BackEndTest, StatusChangeEventsMarkTheDocumentAndPostErrors) {
  Connect();
  funcSetParam(1, 1);
  funcSetParam(43, 1);
  ASSERT_EQ(funcMRVWriteIniFileRK200(".\\rk2cfg.tmp"), 1);
  zo2viv::Document jammed = zo2viv::PlainDocument(0);
  jammed.faults.jam = zo2viv::JamAt::BeforeImages;
  zo2viv::LoadDeck({jammed});
  ASSERT_EQ(funcRK200Update(0x1), 1);
  plat::AdvanceClock(2000);
  RK200Session& s = funcRK200Session();
  EXPECT_NE(s.iDocumentStatus & kDocInTransport, 0);
  EXPECT_NE(s.iDocumentStatus & kDocCodeline, 0);
  EXPECT_EQ(s.iDocumentStatus & (kDocFront | kDocRear), 0);
  EXPECT_EQ(s.iScannerStatus, -220);
  // Model 230 clears the jam on the device and posts it for the scan loop.
  EXPECT_EQ(s.DFStatus, -220);
  EXPECT_GE(zo2viv::CountCalls(Call::ClearErrors), 2);
  EXPECT_TRUE(g_bConfigReloadPending);
}

}  // namespace
}  // namespace rk200test

namespace rk200test {
namespace {

TEST_F(BackEndTest, Model440InterlockAnswers219AfterFiveReads) {
  zo2viv::DeviceSetup setup;
  setup.model = zo2viv::Model::Rk440;
  Fresh(setup);
  g_iScannerModel = 440;
  Connect();
  zo2viv::Document held = zo2viv::PlainDocument(0);
  held.faults.interlock = 1000;
  zo2viv::LoadDeck({held});
  plat::AdvanceClock(10);
  funcRK200Session().iScanInProgress = 1;
  const win::DWORD start = Now();
  EXPECT_EQ(funcRK200Status(), -219);
  // Four pauses of 100 ms between the five reads.
  EXPECT_EQ(Now() - start, 400u);
  EXPECT_EQ(funcRK200Session().iScanInProgress, 0);
  // Once the interlock has gone, the document is ready.
  plat::AdvanceClock(1000);
  EXPECT_EQ(funcRK200Status(), 1);
}

TEST_F(BackEndTest, InputFeederBeep) {
  plat::testing::ScriptedUser user;
  Connect();
  funcSetParam(183, 1);
  // The first document seen beeps.
  zo2viv::LoadDeck({zo2viv::PlainDocument(0)});
  plat::AdvanceClock(10);
  EXPECT_EQ(user.beeps, 1);
  // Taken out and put back within 200 ms: no beep; after longer: a beep.
  zo2viv::LoadDeck({});
  plat::AdvanceClock(100);
  zo2viv::LoadDeck({zo2viv::PlainDocument(1)});
  plat::AdvanceClock(10);
  EXPECT_EQ(user.beeps, 1);
  zo2viv::LoadDeck({});
  plat::AdvanceClock(300);
  zo2viv::LoadDeck({zo2viv::PlainDocument(2)});
  plat::AdvanceClock(10);
  EXPECT_EQ(user.beeps, 2);
  ASSERT_FALSE(user.beepTypes.empty());
  EXPECT_EQ(user.beepTypes.back(), 1u);
}

}  // namespace
}  // namespace rk200test

namespace rk200test {
namespace {

// Batch scanning on a fast model: a status event that shows the device
// ready for the next document with one at the input arms one early scan,
// and no second one until the first is counted as used.
TEST_F(BackEndTest, StatusEventArmsOneEarlyScan) {
  Connect();
  funcSetParam(1, 1);
  funcSetParam(43, 1);
  funcSetParam(160, 1);
  ASSERT_EQ(funcMRVWriteIniFileRK200(".\\rk2cfg.tmp"), 1);
  funcRK200Session().iFastFeed = 1;
  zo2viv::LoadDeck({zo2viv::PlainDocument(0), zo2viv::PlainDocument(1), zo2viv::PlainDocument(2)});
  ASSERT_EQ(funcRK200Update(0x1), 1);
  plat::AdvanceClock(3000);
  EXPECT_EQ(zo2viv::CountCalls(zo2viv::Call::EnableEarlyScan), 1);
  EXPECT_EQ(funcRK200Session().iEarlyScansIssued, 1);
  EXPECT_EQ(zo2viv::FedDocuments().size(), 1u);
  funcRK200Session().iEarlyScansUsed = 1;
  ASSERT_EQ(funcRK200Update(0x1), 1);
  plat::AdvanceClock(3000);
  EXPECT_EQ(zo2viv::CountCalls(zo2viv::Call::EnableEarlyScan), 2);
  EXPECT_EQ(funcRK200Session().iEarlyScansIssued, 2);
  // Without batch scanning no early scan is armed.
  funcSetParam(160, 0);
  funcRK200Session().iEarlyScansUsed = 2;
  ASSERT_EQ(funcRK200Update(0x1), 1);
  plat::AdvanceClock(3000);
  EXPECT_EQ(zo2viv::CountCalls(zo2viv::Call::EnableEarlyScan), 2);
  EXPECT_TRUE(zo2viv::Violations().empty());
}

}  // namespace
}  // namespace rk200test
