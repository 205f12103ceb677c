// QUORClearDocument with a document in the track: the document runs out
// to its pocket and the call answers how (a clean run-out -217, a jam, an
// event's error status, a device condition), batch printing stops where
// the run-out failed, no further document is taken, and the next scan is
// not answered with what the run-out left behind.
#include <string>

#include "api/include/quorapi.h"
#include "core/param_ids.h"
#include "devices/rk200/rk200_print.h"
#include "platform/clock.h"
#include "tests/api/scan/capture_fixture.h"

namespace capturetest {
namespace {

struct ClearCase {
  const char* name;
  void (*fault)(zo2viv::Document&);
  int result;
  bool batchPrintingStays;
};

void None(zo2viv::Document&) {}
void Jam(zo2viv::Document& d) { d.faults.jam = zo2viv::JamAt::BeforeImages; }
void NullFront(zo2viv::Document& d) { d.faults.nullFront = true; }

class ClearTest : public CaptureTest, public ::testing::WithParamInterface<ClearCase> {};

TEST_P(ClearTest, DocumentInTheTrackRunsOut) {
  const ClearCase& c = GetParam();
  // With "Enable Scan" on the device stays armed after a scan and takes
  // the second cheque by itself.
  QUORSetParam(kParamEnableScan, 1);
  zo2viv::Document second = Doc(":021000089: 2;", 2);
  c.fault(second);
  zo2viv::LoadDeck({Doc(":021000089: 1;", 1), second, Doc(":021000089: 3;", 3)});
  char size[16], rearSize[16], line[128], length[16];
  ASSERT_EQ(RIVUZada(7, ".\\images\\f.tif", size, ".\\images\\b.tif", rearSize, line, length), 0);
  ASSERT_EQ(ZRNBatchPrint("No %d", 0, 0, 1, 1), 1);
  // The second cheque is in the transport.
  const zo2viv::Timing t = zo2viv::Setup().timing;
  plat::AdvanceClock(t.next - t.rear + t.pick + t.transport + 10);
  ASSERT_EQ(zo2viv::FedDocuments().size(), 2u);
  ASSERT_EQ(QuorStatus(), 1);

  EXPECT_EQ(QUORClearDocument(), c.result);
  EXPECT_EQ(funcBatchPrintState().mode != 0, c.batchPrintingStays);
  EXPECT_EQ(funcRK200Session().iScanInProgress, 0);
  EXPECT_EQ(funcRK200Session().iEnableScan, 0);
  plat::AdvanceClock(2000);
  EXPECT_EQ(zo2viv::FedDocuments().size(), 2u) << "the clear takes no further cheque";
  EXPECT_EQ(zo2viv::FeederCount(), 1u);
  if (c.fault == None) {
    EXPECT_EQ(zo2viv::FedDocuments()[1].pocket, 0);
  }
  if (c.fault == Jam) {
    EXPECT_EQ(QUOREjectDocument(), 0);
  }

  // The next scan has the third cheque, and its own result.
  ASSERT_EQ(ZRNBatchPrint("", 0, 0, 1, 1), 0);
  EXPECT_EQ(RIVUZada(7, ".\\images\\f.tif", size, ".\\images\\b.tif", rearSize, line, length), 0);
  EXPECT_STREQ(line, "E:021000089:3;");
  EXPECT_TRUE(zo2viv::Violations().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Runs, ClearTest,
    ::testing::Values(
        // Run out without an error: -217, as the run-out answers it.
        ClearCase{"Clean", None, -217, true},
        // A jam on the way: batch printing stops.
        ClearCase{"Jam", Jam, -220, false},
        // An image the device could not hand over: that event's status.
        ClearCase{"EventError", NullFront, -626, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace capturetest
