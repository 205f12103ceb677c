// A change of job between two calls, every pair of the jobs 1, 3, 5 and 7
// on both families: each call returns its own cheque (its front image and,
// when it has one, its code line), no cheque that left the feeder is
// reported as an empty feeder, and the feeder and the pockets account for
// every cheque. With "Enable Scan" on, the RK200-family device takes the
// next cheque as soon as the last one is done, with the settings it has:
// a job that asks for more than those gave gets what there is, with a
// status of its own (-235), and the next call has the new job whole.
#include <cstdio>
#include <string>
#include <vector>

#include "api/include/quorapi.h"
#include "core/param_ids.h"
#include "platform/clock.h"
#include "platform/devices/rk4dll/rk4dll_sim.h"
#include "tests/api/scan/capture_fixture.h"

namespace capturetest {
namespace {

constexpr int kJobs[] = {1, 3, 5, 7};
constexpr int kDeck = 4;

// Cheque i: its own code line, and a front image of its own width.
std::string CodeLine(int i) { return ":021000089: 55" + std::to_string(i) + ";"; }
std::string Formatted(int i) { return "E:021000089:55" + std::to_string(i) + ";"; }
int FrontWidth(int i) { return 400 + 16 * i; }

struct Call {
  int result;
  std::string line, frontSize, rearSize;
  std::uint32_t frontWidth, frontLength;
  bool rearFile;
};

// One file call with the job; the files are named after the call.
Call ScanWith(const plat::testing::Sandbox& sandbox, int job, int n) {
  char front[32], rear[32], frontSize[16] = "", rearSize[16] = "", line[128] = "", length[16] = "";
  std::snprintf(front, sizeof front, ".\\images\\f%d.tif", n);
  std::snprintf(rear, sizeof rear, ".\\images\\b%d.tif", n);
  std::remove(sandbox.hostPath(front).c_str());
  std::remove(sandbox.hostPath(rear).c_str());
  Call c;
  c.result = RIVUZada(job, front, frontSize, rear, rearSize, line, length);
  c.line = line;
  c.frontSize = frontSize;
  c.rearSize = rearSize;
  const imaging_test::TiffInfo t = sandbox.exists(front) ? imaging_test::ReadTiff(sandbox.hostPath(front))
                                                         : imaging_test::TiffInfo{};
  c.frontWidth = t.width;
  c.frontLength = t.length;
  c.rearFile = sandbox.exists(rear);
  return c;
}

// What call n (0, 1, 2 with the jobs a, b, b) must return: cheque n, the
// parts the job asks for that the device gave.
void ExpectOwnCheque(const Call& c, int n, int job, int gaveJob, int expectedResult) {
  SCOPED_TRACE("call " + std::to_string(n) + ", job " + std::to_string(job));
  EXPECT_EQ(c.result, expectedResult);
  EXPECT_EQ(c.frontWidth, static_cast<std::uint32_t>(FrontWidth(n)));
  EXPECT_NE(c.frontSize, "0");
  const bool line = (job & 4) && (gaveJob & 4), rear = (job & 2) && (gaveJob & 2);
  EXPECT_EQ(c.line, line ? Formatted(n) : "");
  EXPECT_EQ(c.rearFile, rear);
  EXPECT_EQ(c.rearSize != "0", rear);
}

class RK200JobChange : public CaptureTest, public ::testing::WithParamInterface<int> {};

// "Enable Scan" off (0: each call arms the device for its own cheque) and
// on (1: the device is left armed and takes the next cheque between calls).
INSTANTIATE_TEST_SUITE_P(EnableScan, RK200JobChange, ::testing::Values(0, 1));

TEST_P(RK200JobChange, EachCallReturnsItsOwnCheque) {
  const bool armed = GetParam() == 1;
  for (int a : kJobs) {
    for (int b : kJobs) {
      if (a == b) continue;
      SCOPED_TRACE("job " + std::to_string(a) + " then " + std::to_string(b));
      Start(230);
      QUORSetParam(kParamEnableScan, GetParam());
      std::vector<zo2viv::Document> deck;
      for (int i = 0; i < kDeck; ++i) deck.push_back(Doc(CodeLine(i), 10 + i, FrontWidth(i)));
      zo2viv::LoadDeck(deck);
      const int jobs[] = {a, b, b};
      for (int n = 0; n < 3; ++n) {
        const Call c = ScanWith(sandbox_, jobs[n], n);
        // With the device left armed, the second cheque went in with the
        // first job's settings.
        const int gave = armed && n == 1 ? a : jobs[n];
        ExpectOwnCheque(c, n, jobs[n], gave, (jobs[n] & ~gave) ? -235 : 0);
        // The application takes its time before the next call.
        plat::AdvanceClock(1000);
      }
      const auto& fed = zo2viv::FedDocuments();
      int pocketed = 0;
      for (const auto& f : fed) pocketed += f.pocket >= 0;
      EXPECT_EQ(static_cast<int>(fed.size() + zo2viv::FeederCount()), kDeck);
      EXPECT_EQ(pocketed, static_cast<int>(fed.size()));
      EXPECT_EQ(fed.size(), armed ? 4u : 3u) << "an armed device took the fourth cheque after the third call";
      EXPECT_TRUE(zo2viv::Violations().empty());
      TearDown();
    }
  }
}

// The RK400 family feeds each cheque inside the call that asks for it.
TEST(RK400JobChange, EachCallReturnsItsOwnCheque) {
  for (int a : kJobs) {
    for (int b : kJobs) {
      if (a == b) continue;
      SCOPED_TRACE("job " + std::to_string(a) + " then " + std::to_string(b));
      plat::testing::Sandbox sandbox;
      SetUpScsiScanner(sandbox, rk4dll::Model::Rk400Pvn, 400);
      ASSERT_EQ(QUORInit(), 1);
      std::vector<rk4dll::Document> deck;
      for (int i = 0; i < kDeck; ++i) {
        rk4dll::Document d;
        d.codeline = CodeLine(i);
        d.widthMm = 150 + 8 * i;
        deck.push_back(d);
      }
      rk4dll::LoadDeck(deck);
      const int jobs[] = {a, b, b};
      std::uint32_t lastLength = 0;
      for (int n = 0; n < 3; ++n) {
        SCOPED_TRACE("call " + std::to_string(n));
        const Call c = ScanWith(sandbox, jobs[n], n);
        EXPECT_EQ(c.result, 0);
        // The device turns its images a quarter turn: a longer cheque has more rows.
        EXPECT_GT(c.frontLength, lastLength) << "each cheque is longer than the one before";
        lastLength = c.frontLength;
        EXPECT_EQ(c.line, (jobs[n] & 4) ? Formatted(n) : "");
        EXPECT_EQ(c.rearFile, (jobs[n] & 2) != 0);
        EXPECT_EQ(static_cast<int>(rk4dll::FedDocuments().size()), n + 1);
      }
      int pocketed = 0;
      for (const auto& f : rk4dll::FedDocuments()) pocketed += f.pocket >= 0;
      EXPECT_EQ(pocketed, 3);
      EXPECT_EQ(rk4dll::FeederCount(), static_cast<std::size_t>(kDeck - 3));
      EXPECT_TRUE(rk4dll::Violations().empty());
      TearDownScsiScanner();
    }
  }
}

// A cheque whose call ended on a device error (a double feed with
// detection on) still runs through the track and hands over its images
// after the error: they are not the next call's cheque, whether the
// device was left armed or not, and also when "Force Eject" leaves the
// reload the error asked for to the next call.
TEST_F(CaptureTest, ACallAfterAnErrorReturnsTheNextCheque) {
  struct {
    int model, enableScan, forceEject;
  } cases[] = {{230, 0, 0}, {230, 1, 0}, {230, 0, 1}, {230, 1, 1}, {440, 0, 0}, {440, 1, 0}, {440, 0, 1}};
  for (const auto& k : cases) {
    SCOPED_TRACE("model " + std::to_string(k.model) + ", \"Enable Scan\" " + std::to_string(k.enableScan) +
                 ", \"Force Eject\" " + std::to_string(k.forceEject));
    Start(k.model);
    QUORSetParam(kParamEnableScan, k.enableScan);
    QUORSetParam(kParamForceEject, k.forceEject);
    QUORSetParam(kParamDoubleFeed, 1);
    zo2viv::Document doubled = Doc(CodeLine(0), 10, FrontWidth(0));
    doubled.faults.doubleFeed = true;
    zo2viv::LoadDeck({doubled, Doc(CodeLine(1), 11, FrontWidth(1)), Doc(CodeLine(2), 12, FrontWidth(2))});
    EXPECT_EQ(ScanWith(sandbox_, 7, 0).result, -217);
    plat::AdvanceClock(1000);
    const Call c = ScanWith(sandbox_, 7, 1);
    EXPECT_EQ(c.result, 0);
    EXPECT_EQ(c.line, Formatted(1));
    EXPECT_EQ(c.frontWidth, static_cast<std::uint32_t>(FrontWidth(1)));
    TearDown();
  }
}

// Batch scanning arms the device early for the next cheque once the last
// one is ready for it; the device then takes that cheque while the
// application is still busy with the last one, and its events come in
// before the next call. That call returns it (it was thrown away and the
// call waited for a cheque that had gone, then answered -212).
TEST_F(CaptureTest, ChequeTakenByAnEarlyScanBetweenCallsIsTheNextCallsCheque) {
  zo2viv::DeviceSetup setup;
  // Ready for the next cheque as soon as the rear image is in.
  setup.timing.pocket = setup.timing.next = setup.timing.rear;
  Start(230, setup);
  ASSERT_EQ(QUORSetParam(kParamScanBatch, 1), 0);
  std::vector<zo2viv::Document> deck;
  for (int i = 0; i < 3; ++i) deck.push_back(Doc(CodeLine(i), 10 + i, FrontWidth(i)));
  zo2viv::LoadDeck(deck);
  for (int n = 0; n < 3; ++n) {
    SCOPED_TRACE("call " + std::to_string(n));
    const Call c = ScanWith(sandbox_, 7, n);
    EXPECT_EQ(c.result, 0);
    EXPECT_EQ(c.line, Formatted(n));
    EXPECT_EQ(c.frontWidth, static_cast<std::uint32_t>(FrontWidth(n)));
    plat::AdvanceClock(1000);
  }
  EXPECT_EQ(zo2viv::FedDocuments().size(), 3u);
  EXPECT_EQ(zo2viv::FeederCount(), 0u);
}

}  // namespace
}  // namespace capturetest
