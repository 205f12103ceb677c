// The capture over each order a device may deliver a document's events in
// (the code line after the images or after the pocket, the rear before the
// front, every status event late): the same result, sizes and code line as
// in the device's usual order.
#include <string>
#include <vector>

#include "api/include/quorapi.h"
#include "core/param_ids.h"
#include "platform/clock.h"
#include "tests/api/scan/capture_fixture.h"

namespace capturetest {
namespace {

using zo2viv::EventOrder;

struct Outcome {
  int result;
  std::string frontSize, rearSize, line;
  bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Outcome& o) {
  return os << o.result << " [" << o.frontSize << "/" << o.rearSize << "] \"" << o.line << "\"";
}

struct Scenario {
  const char* name;
  int job;
  int doubleFeedDetection;   // "Double feed det."
  void (*fault)(zo2viv::Document&);
  int result;
  bool delivered;            // sizes and code line handed back
};

void None(zo2viv::Document&) {}
void DoubleFeed(zo2viv::Document& d) { d.faults.doubleFeed = true; }
void JamAfterCodeline(zo2viv::Document& d) { d.faults.jam = zo2viv::JamAt::BeforeImages; }
void NullFront(zo2viv::Document& d) { d.faults.nullFront = true; }
void NullRear(zo2viv::Document& d) { d.faults.nullRear = true; }
void SmallImage(zo2viv::Document& d) {
  d.faults.smallImage = true;
  d.front.clear();   // generated, then, at the small size
  d.rear.clear();
}

const Scenario kScenarios[] = {
    {"Whole", 7, 1, None, 0, true},
    {"FrontAndCodeLine", 5, 1, None, 0, true},
    {"FrontAndRear", 3, 1, None, 0, true},
    // Detection on: -217 and nothing handed back.
    {"DoubleFeed", 7, 1, DoubleFeed, -217, false},
    // Reported only: upheld by the code line's two rejects, handed back.
    {"DoubleFeedReported", 7, 2, DoubleFeed, -217, true},
    {"Jam", 7, 1, JamAfterCodeline, -220, false},
    {"NullFront", 7, 1, NullFront, -626, false},
    {"NullRear", 7, 1, NullRear, -626, false},
    {"SmallImage", 7, 1, SmallImage, -607, false},
};

class OrderCaptureTest : public CaptureTest,
                         public ::testing::WithParamInterface<std::tuple<EventOrder, Scenario>> {
 protected:
  void SetUp() override {}
};

TEST_P(OrderCaptureTest, SameResultSizesAndCodeLine) {
  const auto& [order, sc] = GetParam();
  // The same document in the usual order, then in this one.
  std::vector<Outcome> seen;
  for (EventOrder o : {EventOrder::Usual, order}) {
    zo2viv::DeviceSetup setup;
    setup.timing = zo2viv::TimingOf(o);
    Start(230, setup);
    QUORSetParam(kParamDoubleFeed, sc.doubleFeedDetection);
    zo2viv::Document doc = Doc(":0210@@089: 4;", 14);
    sc.fault(doc);
    zo2viv::LoadDeck({doc, Doc(":021000089: 5;", 15)});
    char size[16] = "x", rearSize[16] = "x", line[128] = "x", length[16] = "x";
    Outcome out;
    out.result = RIVUZada(sc.job, ".\\images\\f.tif", size, ".\\images\\b.tif", rearSize, line, length);
    out.frontSize = size;
    out.rearSize = rearSize;
    out.line = line;
    seen.push_back(out);
    EXPECT_EQ(zo2viv::FedDocuments().size(), 1u) << zo2viv::NameOf(o);
    TearDown();
  }
  EXPECT_EQ(seen[0].result, sc.result);
  EXPECT_EQ(seen[0].frontSize != "0", sc.delivered);
  EXPECT_EQ(seen[1], seen[0]) << "in the order " << zo2viv::NameOf(order);
}

INSTANTIATE_TEST_SUITE_P(
    Orders, OrderCaptureTest,
    ::testing::Combine(::testing::Values(EventOrder::ImagesFirst, EventOrder::RearFirst, EventOrder::LateStatus,
                                         EventOrder::CodelineLast),
                       ::testing::ValuesIn(kScenarios)),
    [](const auto& info) {
      return std::string(zo2viv::NameOf(std::get<0>(info.param))) + std::get<1>(info.param).name;
    });

}  // namespace
}  // namespace capturetest
