// Faults of one document through the capture: a jam with and without
// "Force Eject" by model, a double feed under each "Double feed det."
// setting and its confirmation, and a double feed left over from an
// earlier document.
#include <string>

#include "core/exception_table.h"
#include "api/include/quorapi.h"
#include "platform/clock.h"
#include "tests/api/scan/capture_fixture.h"

namespace capturetest {
namespace {

using zo2viv::Call;

struct JamCase {
  const char* name;
  int model;
  bool forceEject;
  int clearErrors;      // RK2ClearErrors calls during the scan
  int disables;         // RK2DisableScan calls
  bool deferred;        // the disable is left to the next scan (model 220)
};

class JamTest : public CaptureTest, public ::testing::WithParamInterface<JamCase> {
 protected:
  void SetUp() override {}
};

TEST_P(JamTest, JamEndsTheScanAndLeavesTheDeviceByModel) {
  const JamCase& c = GetParam();
  Start(c.model);
  QUORSetParam(184, c.forceEject ? 1 : 0);
  zo2viv::Document doc = Doc(":021000089: 9;", 2);
  doc.faults.jam = zo2viv::JamAt::BeforeImages;
  zo2viv::LoadDeck({doc});
  char size[16] = "x", rearSize[16] = "x", line[128] = "x", length[16] = "x";
  EXPECT_EQ(RIVUZada(7, ".\\images\\f.tif", size, ".\\images\\b.tif", rearSize, line, length), -220);
  EXPECT_STREQ(size, "0");
  EXPECT_STREQ(length, "0");
  EXPECT_STREQ(line, "");
  EXPECT_FALSE(sandbox_.exists(".\\images\\f.tif"));
  EXPECT_EQ(zo2viv::CountCalls(Call::ClearErrors), c.clearErrors);
  EXPECT_EQ(zo2viv::CountCalls(Call::DisableScan), c.disables);
  EXPECT_EQ(funcRK200Session().iErrorOutStanding, c.deferred ? 1 : 0);
  EXPECT_EQ(funcRK200Session().iEnableScan, 0);
  EXPECT_EQ(funcRK200Session().iScanInProgress, 0);
  EXPECT_EQ(funcRK200Session().DFStatus, 0);
  EXPECT_TRUE(zo2viv::Violations().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Models, JamTest,
    ::testing::Values(
        // The status event clears the errors unless "Force Eject" keeps a
        // jam for 230, 240 and 440; leaving clears them again. The job's
        // settings are loaded before the scan, scanning off first. Without
        // "Force Eject" the reload the jam asked for disables scanning
        // again; model 220 leaves its own disable to the next scan.
        JamCase{"Rk220", 220, false, 2, 2, true},
        JamCase{"Rk220Forced", 220, true, 2, 1, true},
        JamCase{"Rk230", 230, false, 4, 3, false},
        JamCase{"Rk230Forced", 230, true, 0, 2, false},
        JamCase{"Rk240", 240, false, 4, 3, false},
        JamCase{"Rk240Forced", 240, true, 0, 2, false},
        JamCase{"Rk440", 440, false, 4, 3, false},
        JamCase{"Rk440Forced", 440, true, 0, 2, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct DoubleFeedCase {
  const char* name;
  int detection;          // "Double feed det."
  const char* codeline;
  int exceptionOptions;   // a matching exception row's options, 0 none
  int result;
  bool delivered;         // sizes and code line returned
  const char* logged;     // the DFNS line the debug log holds, nullptr none
};

class DoubleFeedTest : public CaptureTest, public ::testing::WithParamInterface<DoubleFeedCase> {
 protected:
  void TearDown() override {
    ZRNScanExceptionTable& table = funcExceptionTable();
    delete[] table.rows;
    table = ZRNScanExceptionTable{};
    CaptureTest::TearDown();
  }
};

TEST_P(DoubleFeedTest, DetectionAndConfirmation) {
  const DoubleFeedCase& c = GetParam();
  QUORSetParam(7, c.detection);
  if (c.exceptionOptions != 0) {
    ZRNScanExceptionTable& table = funcExceptionTable();
    table.rows = new ZRNScanException[1]{};
    std::snprintf(table.rows[0].routing, sizeof table.rows[0].routing, "021000089");
    table.rows[0].options = c.exceptionOptions;
    table.count = 1;
  }
  QUORSetParam(117, 2);
  zo2viv::Document doc = Doc(c.codeline, 8);
  doc.faults.doubleFeed = true;
  zo2viv::LoadDeck({doc});
  char size[16] = "x", rearSize[16] = "x", line[128] = "x", length[16] = "x";
  EXPECT_EQ(RIVUZada(7, ".\\images\\f.tif", size, ".\\images\\b.tif", rearSize, line, length), c.result);
  EXPECT_EQ(std::string(size) != "0", c.delivered);
  EXPECT_EQ(std::string(rearSize) != "0", c.delivered);
  EXPECT_EQ(std::string(length) != "0", c.delivered && c.codeline[0] != '\0');
  EXPECT_EQ(funcRK200Session().DFStatus, 0);
  const std::string log = sandbox_.readFile("C:\\TEMP\\quorapi.log");
  if (c.logged) EXPECT_NE(log.find(c.logged), std::string::npos) << log;
  else EXPECT_EQ(log.find("DFNS"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(
    Settings, DoubleFeedTest,
    ::testing::Values(
        // Detection off: the device reports nothing.
        DoubleFeedCase{"Off", 0, ":021000089: 1;", 0, 0, true, nullptr},
        // On: the scan stops with -217 and returns nothing.
        DoubleFeedCase{"On", 1, ":021000089: 1;", 0, -217, false, nullptr},
        // Reported only: the images are taken and the double feed is
        // confirmed; kept when the image test does not clear it, with the
        // sizes and the code line still returned. These pages are noise:
        // one document by their geometry, but no code line can be read
        // from them to accept it (answer 3).
        DoubleFeedCase{"ReportedUnreadable", 2, ":021000089: 1;", 0, -217, true, "DFNS Image Error 3"},
        DoubleFeedCase{"ReportedTwoRejects", 2, ":0210@@089: 1;", 0, -217, true, "DFNS MICR ERRORS 2"},
        // Without a code line the image test dismisses it.
        DoubleFeedCase{"ReportedNoCodeLine", 2, "", 0, 0, true, nullptr},
        // An exception row with option 0x20 dismisses it; 0x80 keeps it.
        DoubleFeedCase{"ExceptionDismisses", 2, ":021000089: 1;", 0x20, 0, true, nullptr},
        DoubleFeedCase{"ExceptionKeeps", 2, ":021000089: 1;", 0x80, -217, true, "DFNS MICR ERRORS 2"}),
    [](const auto& info) { return std::string(info.param.name); });

// A double feed seen for an earlier document whose scan ended early does
// not fall on the next one.
TEST_F(CaptureTest, LeftOverDoubleFeedIsNotTheNextDocuments) {
  QUORSetParam(7, 2);
  funcRK200Session().DFStatus = -217;
  zo2viv::LoadDeck({Doc(":0210@@089: 3;", 12)});
  char size[16], rearSize[16], line[128], length[16];
  EXPECT_EQ(RIVUZada(7, ".\\images\\f.tif", size, ".\\images\\b.tif", rearSize, line, length), 0);
  EXPECT_STREQ(line, "E:0210@@089:3;");
}

}  // namespace
}  // namespace capturetest

namespace capturetest {
namespace {

struct DeviceFaultCase {
  const char* name;
  void (*fault)(zo2viv::Document&);
  int result;
};

class DeviceFaultTest : public CaptureTest, public ::testing::WithParamInterface<DeviceFaultCase> {};

TEST_P(DeviceFaultTest, FaultBecomesTheResult) {
  const DeviceFaultCase& c = GetParam();
  zo2viv::Document doc = Doc(":021000089: 4;", 14);
  c.fault(doc);
  zo2viv::LoadDeck({doc});
  char size[16] = "x", rearSize[16] = "x", line[128] = "x", length[16] = "x";
  EXPECT_EQ(RIVUZada(7, ".\\images\\f.tif", size, ".\\images\\b.tif", rearSize, line, length), c.result);
  EXPECT_STREQ(size, "0");
  EXPECT_STREQ(rearSize, "0");
  EXPECT_STREQ(line, "");
  EXPECT_EQ(funcRK200Session().iErrorStatus, 0);
  EXPECT_EQ(funcRK200Session().pDIBPtrFront, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, DeviceFaultTest,
    ::testing::Values(
        // The device answers NULL for an image: its converted error.
        DeviceFaultCase{"NullFront", [](zo2viv::Document& d) { d.faults.nullFront = true; }, -626},
        DeviceFaultCase{"NullRear", [](zo2viv::Document& d) { d.faults.nullRear = true; }, -626},
        DeviceFaultCase{"NullCodeLine", [](zo2viv::Document& d) { d.faults.nullCodeline = true; }, -626},
        // A front image narrower than 200 pixels.
        DeviceFaultCase{"SmallImage", [](zo2viv::Document& d) { d.front = GrayPage(199, 140, 1); }, -607},
        DeviceFaultCase{"Misfeed", [](zo2viv::Document& d) { d.faults.misfeed = true; }, -216}),
    [](const auto& info) { return std::string(info.param.name); });

// With "Enable Scan" on, scanning is on again when the call returns, also
// after a jam.
TEST_F(CaptureTest, EnableScanReenablesBeforeLeaving) {
  QUORSetParam(111, 1);
  zo2viv::Document doc = Doc(":021000089: 5;", 15);
  doc.faults.jam = zo2viv::JamAt::BeforeImages;
  zo2viv::LoadDeck({doc, Doc(":021000089: 6;", 16)});
  char size[16], rearSize[16], line[128], length[16];
  EXPECT_EQ(RIVUZada(7, ".\\images\\f.tif", size, ".\\images\\b.tif", rearSize, line, length), -220);
  EXPECT_EQ(funcRK200Session().iEnableScan, 1);
  ASSERT_FALSE(zo2viv::CallLog().empty());
  const zo2viv::CallRecord* lastArming = nullptr;
  for (const zo2viv::CallRecord& r : zo2viv::CallLog())
    if (r.call == Call::EnableScan || r.call == Call::DisableScan) lastArming = &r;
  ASSERT_NE(lastArming, nullptr);
  EXPECT_EQ(lastArming->call, Call::EnableScan);
}

}  // namespace
}  // namespace capturetest

namespace capturetest {
namespace {

int g_nestedResult = 0;
int NestedScan(win::DWORD) {
  // A handler that asks for a reload and starts a scan of its own.
  g_bConfigReloadPending = true;
  char size[16], line[128], length[16];
  g_nestedResult = RIVUZada(7, ".\\images\\nested_f.tif", size, ".\\images\\nested_b.tif", size, line, length);
  return 0;
}

TEST_F(CaptureTest, ScanStartedWhileOneWaitsIsRefused) {
  ASSERT_EQ(funcSetUpCallBack(VBMICR, NestedScan), 1);
  zo2viv::LoadDeck({Doc(":021000089: 8;", 17)});
  char size[16], rearSize[16], line[128], length[16];
  g_nestedResult = 1;
  EXPECT_EQ(RIVUZada(7, ".\\images\\outer_f.tif", size, ".\\images\\outer_b.tif", rearSize, line, length), 0);
  EXPECT_EQ(g_nestedResult, -212);
  EXPECT_TRUE(sandbox_.exists(".\\images\\outer_f.tif"));
  EXPECT_TRUE(sandbox_.exists(".\\images\\outer_b.tif"));
  EXPECT_FALSE(sandbox_.exists(".\\images\\nested_f.tif"));
  EXPECT_STREQ(line, "E:021000089:8;");
}

}  // namespace
}  // namespace capturetest
