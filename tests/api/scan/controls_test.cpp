// The device controls through the entry points and the back end that
// initialisation selected: the eject mode each family's device receives,
// the ZE30's reverse eject.
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "api/include/quorapi.h"
#include "core/param_ids.h"
#include "core/state.h"
#include "core/status.h"
#include "devices/rk400/rk400_cfg_file.h"
#include "platform/profile.h"
#include "platform/clock.h"
#include "platform/devices/rk4dll/rk4dll_sim.h"
#include "tests/api/scan/capture_fixture.h"

namespace capturetest {
namespace {

// The arguments of each RK2EjectDocument since the call log was cleared.
std::vector<std::string> RK200Ejects() {
  std::vector<std::string> out;
  for (const zo2viv::CallRecord& r : zo2viv::CallLog())
    if (r.call == zo2viv::Call::EjectDocument) out.push_back(r.args);
  return out;
}

// QUOREjectDocument ejects in mode 0; QUOREjectDocumentEx hands its first
// value to the family's eject as the mode, whatever the second.
TEST_F(CaptureTest, EachEjectCallSendsItsModeToTheRK200Device) {
  struct {
    const char* call;
    int mode, kind;   // QUOREjectDocumentEx's values; -1: QUOREjectDocument
    const char* sent;
  } cases[] = {
      {"QUOREjectDocument", -1, -1, "0"},   {"QUOREjectDocumentEx(0,0)", 0, 0, "0"},
      {"QUOREjectDocumentEx(0,1)", 0, 1, "0"}, {"QUOREjectDocumentEx(1,0)", 1, 0, "1"},
      {"QUOREjectDocumentEx(1,3)", 1, 3, "1"}, {"QUOREjectDocumentEx(2,0)", 2, 0, "2"},
      {"QUOREjectDocumentEx(2,1)", 2, 1, "2"},
  };
  for (const auto& c : cases) {
    zo2viv::ClearCallLog();
    const int r = c.mode < 0 ? QUOREjectDocument() : QUOREjectDocumentEx(c.mode, c.kind);
    EXPECT_EQ(r, 0) << c.call;
    EXPECT_EQ(RK200Ejects(), std::vector<std::string>{c.sent}) << c.call;
  }
}

// The ZE30 in scan mode 2 runs a document held in its track out through
// scan mode 3 when the eject's mode is 3, and only then.
TEST_F(CaptureTest, Ze30ReverseEjectRunsTheHeldDocumentOut) {
  Start(30);
  zo2viv::Document held = Doc(":021000089: 1;", 1);
  held.faults.jam = zo2viv::JamAt::BeforeImages;
  zo2viv::LoadDeck({held, Doc(":021000089: 2;", 2)});
  char size[16], rearSize[16], line[128], length[16];
  ASSERT_EQ(RIVUZada(7, ".\\images\\f.tif", size, ".\\images\\b.tif", rearSize, line, length), -220);
  ASSERT_EQ(zo2viv::FedDocuments().size(), 1u);
  QUORSetParam(kParamScanMode, 2);

  // A 3 in the second place is no reverse eject: a plain eject in mode 0.
  zo2viv::ClearCallLog();
  const int sentBefore = zo2viv::Micr().scanModeCalls;
  EXPECT_EQ(QUOREjectDocumentEx(0, 3), 0);
  EXPECT_EQ(RK200Ejects(), std::vector<std::string>{"0"});
  EXPECT_EQ(zo2viv::Micr().scanModeCalls, sentBefore);

  Start(30);
  zo2viv::LoadDeck({held, Doc(":021000089: 2;", 2)});
  ASSERT_EQ(RIVUZada(7, ".\\images\\f.tif", size, ".\\images\\b.tif", rearSize, line, length), -220);
  QUORSetParam(kParamScanMode, 2);
  zo2viv::ClearCallLog();
  EXPECT_EQ(QUOREjectDocumentEx(3, 0), 0);
  EXPECT_TRUE(RK200Ejects().empty()) << "the reverse eject runs the document out by scanning";
  EXPECT_TRUE(zo2viv::FedDocuments()[0].ejected);
  EXPECT_EQ(zo2viv::FedDocuments().size(), 1u) << "no further document was taken";
  EXPECT_EQ(zo2viv::Micr().scanMode, 2) << "the device is back in scan mode 2";
  EXPECT_EQ(QUORGetParam(kParamScanMode), 2);
}

// Print and sorter arguments out of range: -102 on every family, checked
// before the call reaches the device; nothing is sent, no setting changes.
struct BadArgument {
  const char* call;
  int (*run)();
};
const BadArgument kBadArguments[] = {
    {"funcRK400SetPrint(34, 0, NULL)", [] { return funcRK400SetPrint(34, 0, nullptr); }},
    {"funcRK400SetPrint(35, 0, NULL)", [] { return funcRK400SetPrint(35, 0, nullptr); }},
    {"funcRK400SetPrint(60, 0, NULL)", [] { return funcRK400SetPrint(60, 0, nullptr); }},
    {"funcRK400SetPrint(33, 0, \"x\")", [] { return funcRK400SetPrint(33, 0, "x"); }},
    {"funcRK400SetSorter(-1)", [] { return funcRK400SetSorter(-1, "A", "B"); }},
    {"funcRK400SetSorter(10)", [] { return funcRK400SetSorter(10, "A", "B"); }},
    {"funcRK400SetSorter(INT_MIN)", [] { return funcRK400SetSorter(INT_MIN, nullptr, nullptr); }},
};

// Runs every row with the print mode off and on; deviceCalls counts the
// device library's calls so far.
void ExpectBadArgumentsRefused(const std::function<std::size_t()>& deviceCalls) {
  for (int printBmp : {0, 1}) {
    QUORSetParam(kParamPrintBmp, printBmp);
    for (const BadArgument& c : kBadArguments) {
      SCOPED_TRACE(c.call);
      const int algorithm = QUORGetParam(kParamSorterAlgorithm);
      const std::size_t before = deviceCalls();
      EXPECT_EQ(c.run(), -102);
      EXPECT_EQ(deviceCalls(), before);
      EXPECT_EQ(QUORGetParam(kParamPrintBmp), printBmp);
      EXPECT_EQ(QUORGetParam(kParamSorterAlgorithm), algorithm);
    }
  }
}

TEST_F(CaptureTest, BadPrintAndSorterArgumentsOnTheRK200Family) {
  for (int model : {230, 30}) {
    SCOPED_TRACE(model);
    Start(model);
    ExpectBadArgumentsRefused([] { return zo2viv::CallLog().size(); });
  }
}

// A ZE30 over USB keeps the sorter's settings in the store, as the RK400
// family does: the algorithm checked, parameters 39, 40 and 41 stored.
// Type 200 sets its sorter through the pockets: 0, nothing stored.
TEST_F(CaptureTest, SorterSettingsAreStoredOnTheZe30) {
  Start(30);
  EXPECT_EQ(funcRK400SetSorter(10, "A", "B"), -102);
  EXPECT_GE(funcRK400SetSorter(4, "12", "34"), 0);
  EXPECT_EQ(QUORGetParam(kParamSorterAlgorithm), 4);
  EXPECT_STREQ(QUORGetParamString(kParamSorterString1), "12");
  EXPECT_STREQ(QUORGetParamString(kParamSorterString2), "34");

  Start(230);
  const int algorithm = QUORGetParam(kParamSorterAlgorithm);
  EXPECT_EQ(funcRK400SetSorter(6, "X", "Y"), 0);
  EXPECT_EQ(QUORGetParam(kParamSorterAlgorithm), algorithm);
  EXPECT_STRNE(QUORGetParamString(kParamSorterString1), "X");
}

// The ZE30 over USB keeps the keyed configuration file of the RK400
// family: a changed setting is written there as its key and loaded before
// the next scan, and no MICR setting goes to the device at once. Its device
// errors are those of the RK200 family's library.
TEST_F(CaptureTest, Ze30SettingsGoToTheKeyedConfigurationFile) {
  Start(30);
  g_bConfigReloadPending = false;
  const int gainCalls = zo2viv::Micr().gainCalls;
  EXPECT_EQ(QUORSetParam(kParamMicrGain, 120), 0);
  char text[32];
  win::GetPrivateProfileStringA("ACQ. SETUP", "MICR Gain (x0.01)", "", text, sizeof text, funcRK400CfgFile());
  EXPECT_STREQ(text, "120");
  EXPECT_TRUE(g_bConfigReloadPending);
  EXPECT_EQ(zo2viv::Micr().gainCalls, gainCalls);
  EXPECT_EQ(funcConvertStatus(1248), -642);

  Start(230);
  const int before = zo2viv::Micr().gainCalls;
  EXPECT_GE(QUORSetParam(kParamMicrGain, 130), 0);
  EXPECT_EQ(zo2viv::Micr().gainCalls, before + 1) << "type 200 sends it at once";
  EXPECT_EQ(funcConvertStatus(1248), -642);
}

// The RK400 family ejects on pocket 0, in mode 1 when the second value is 1.
class ScsiControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetUpScsiScanner(sandbox_, rk4dll::Model::Rk400Pvn, 400);
    ASSERT_EQ(QUORInit(), 1);
  }
  void TearDown() override { TearDownScsiScanner(); }
  static std::vector<std::string> Ejects() {
    std::vector<std::string> out;
    for (const rk4dll::CallRecord& r : rk4dll::CallLog())
      if (r.call == rk4dll::Call::Eject) out.push_back(r.args);
    return out;
  }
  plat::testing::Sandbox sandbox_;
};

TEST_F(ScsiControlsTest, EachEjectCallSendsItsModeToTheRK400Device) {
  struct {
    int mode, kind;   // -1: QUOREjectDocument
    const char* sent;
  } cases[] = {{-1, -1, "0, 1"}, {0, 0, "0, 0"}, {0, 1, "0, 1"}, {2, 1, "0, 1"}, {1, 0, "0, 0"}, {1, 5, "0, 0"}};
  for (const auto& c : cases) {
    rk4dll::ClearCallLog();
    EXPECT_EQ(c.mode < 0 ? QUOREjectDocument() : QUOREjectDocumentEx(c.mode, c.kind), 0) << c.mode << "," << c.kind;
    EXPECT_EQ(Ejects(), std::vector<std::string>{c.sent}) << c.mode << "," << c.kind;
  }
}

TEST_F(ScsiControlsTest, BadPrintAndSorterArgumentsOnTheRK400Family) {
  ExpectBadArgumentsRefused([] { return rk4dll::CallLog().size(); });
}

// Parameter 169 is the RK400 status check: 1 with a document ready, 0
// without one.
TEST_F(ScsiControlsTest, DocumentStatusIsTheStatusCheck) {
  rk4dll::LoadDeck({rk4dll::PlainDocument(0)});
  EXPECT_EQ(QUORGetParam(kParamDocumentStatus), 1);
  rk4dll::LoadDeck({});
  EXPECT_EQ(QUORGetParam(kParamDocumentStatus), 0);
}

// The Q1500 has no status check: -605.
TEST(ScsiDocumentStatus, Q1500HasNone) {
  plat::testing::Sandbox sandbox;
  SetUpScsiScanner(sandbox, rk4dll::Model::Q1500, 400);
  ASSERT_EQ(QUORInit(), 1);
  ASSERT_EQ(QUORGetScannerType(), 3);
  EXPECT_EQ(QUORGetParam(kParamDocumentStatus), -605);
  TearDownScsiScanner();
}

}  // namespace
}  // namespace capturetest
