// The wait for a document's events: when the call gives up, to the virtual
// millisecond, by model, a document at the input, batch scanning, the
// transport event, "Image Wait", and a rear image that never arrives. An
// empty feeder answers -212; a cheque that was fed and whose rear never
// came is handed out as far as it came, with -235, never as an empty
// feeder. The sandbox's clock starts 4096 ms before the tick count wraps.
#include <climits>
#include <string>

#include "api/include/quorapi.h"
#include "platform/clock.h"
#include "tests/api/scan/capture_fixture.h"

namespace capturetest {
namespace {

struct DeadlineCase {
  const char* name;
  int model;
  bool document;      // a document in the feeder (available at the start)
  bool batch;         // "SCANBATCH Enable"
  int imageWait;      // 0: the setting's default
  bool rearNever;     // the rear image comes far too late
  bool usb1;          // "USB1": the document stays in the transport
  win::DWORD elapsed; // call to -212, in ms
};

class DeadlineTest : public CaptureTest, public ::testing::WithParamInterface<DeadlineCase> {
 protected:
  void SetUp() override {}
};

TEST_P(DeadlineTest, NoDocumentAnswersAtTheDeadline) {
  const DeadlineCase& c = GetParam();
  zo2viv::DeviceSetup setup;
  if (c.rearNever) setup.timing.rear = 100000;
  if (c.usb1) setup.timing.pocket = setup.timing.next = 200000;
  Start(c.model, setup);
  if (c.batch) {
    ASSERT_EQ(QUORSetParam(160, 1), 0);
  }
  if (c.imageWait != 0) QUORSetParam(109, c.imageWait);
  if (c.usb1) QUORSetParam(168, 1);
  if (c.document) zo2viv::LoadDeck({Doc(":021000089:  1234;", 3)});
  char size[16], line[128], length[16];
  const win::DWORD start = win::GetTickCount();
  char rearSize[16];
  EXPECT_EQ(RIVUZada(7, ".\\images\\f.tif", size, ".\\images\\b.tif", rearSize, line, length),
            c.document ? -235 : -212);
  EXPECT_EQ(win::GetTickCount() - start, c.elapsed);
  if (c.document) {
    EXPECT_STREQ(line, "E:021000089:1234;");
    EXPECT_TRUE(sandbox_.exists(".\\images\\f.tif"));
    EXPECT_STREQ(rearSize, "0");
    EXPECT_FALSE(sandbox_.exists(".\\images\\b.tif"));
  } else {
    EXPECT_STREQ(length, "0");
  }
  EXPECT_EQ(funcRK200Session().iScanInProgress, 0);
  EXPECT_TRUE(zo2viv::Violations().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, DeadlineTest,
    ::testing::Values(
        // An empty feeder gets only "Image Wait".
        DeadlineCase{"EmptyFeeder", 230, false, false, 0, false, false, 10000},
        DeadlineCase{"ImageWaitSetting", 230, false, false, 3000, false, false, 3000},
        // Batch scanning adds 500 on 230, 240 and 440, not on 220.
        DeadlineCase{"Batch230", 230, false, true, 0, false, false, 10500},
        DeadlineCase{"Batch240", 240, false, true, 0, false, false, 10500},
        DeadlineCase{"Batch440", 440, false, true, 0, false, false, 10500},
        DeadlineCase{"Batch220", 220, false, true, 0, false, false, 10000},
        // The ZE30 always gets 2000 more.
        DeadlineCase{"Ze30", 30, false, false, 0, false, false, 12000},
        // A document at the start: 2000 more, and its transport event 5000
        // more, except on model 440.
        DeadlineCase{"MissingRear", 230, true, false, 0, true, false, 17000},
        DeadlineCase{"MissingRearShortWait", 230, true, false, 1000, true, false, 8000},
        DeadlineCase{"MissingRear440", 440, true, false, 0, true, false, 12000},
        DeadlineCase{"MissingRearBatch", 240, true, true, 0, true, false, 17500},
        // "USB1" with the document still in the transport: up to 5000 more.
        DeadlineCase{"Usb1InTransport", 230, true, false, 0, true, true, 22000},
        // "Image Wait" holds the loop for a minute at the most, however
        // large the setting.
        DeadlineCase{"ImageWaitAtItsLongest", 230, false, false, INT_MAX, false, false, 60000},
        DeadlineCase{"MissingRearLongestWait", 230, true, false, INT_MAX, true, false, 67000}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace capturetest
