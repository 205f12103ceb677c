// When the device's events come: the other orders a device may deliver a
// document's events in, steps that fall on device time however late the
// ones before them ran, and drawing done before a document is due.
#include <gtest/gtest.h>

#include "tests/platform/devices/zo2viv/host.h"

namespace zo2viv_test {
namespace {

using zo2viv::EventOrder;

// A blank packed bitmap of the depth asked for, 200 x 100 pixels.
std::vector<std::uint8_t> Blank(const zo2viv::ImageRequest& req) {
  const int w = 200, h = 100, bits = req.bits;
  const std::size_t stride = (static_cast<std::size_t>(w) * bits + 31) / 32 * 4;
  const std::size_t colours = bits <= 8 ? std::size_t{1} << bits : 0;
  std::vector<std::uint8_t> dib(40 + colours * 4 + stride * h, 0);
  auto put = [&](std::size_t at, std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) dib[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  put(0, 40, 4);
  put(4, w, 4);
  put(8, h, 4);
  put(12, 1, 2);
  put(14, static_cast<std::uint32_t>(bits), 2);
  return dib;
}

struct OrderCase {
  EventOrder order;
  const char* sequence;   // the events of one document
};

class OrderTest : public DeviceTest, public ::testing::WithParamInterface<OrderCase> {};

// Whatever the order, the document hands over the same code line and
// images and ends in the pocket, the device ready for the next one.
TEST_P(OrderTest, SameDocumentInAnotherOrder) {
  zo2viv::DeviceSetup setup;
  setup.timing = zo2viv::TimingOf(GetParam().order);
  Fresh(setup);
  Host h;
  h.OpenReady();
  zo2viv::LoadDeck({zo2viv::PlainDocument(1), zo2viv::PlainDocument(2)});
  plat::AdvanceClock(500);
  h.seen.clear();
  ASSERT_TRUE(RK2EnableScan(h.handle));
  plat::AdvanceClock(2000);
  EXPECT_EQ(h.Sequence(), GetParam().sequence);
  ASSERT_EQ(h.Of(kRK2EventCodeline).size(), 1u);
  EXPECT_EQ(h.Of(kRK2EventCodeline)[0].codeline, zo2viv::PlainDocument(1).codeline);
  ASSERT_EQ(h.Of(kRK2EventFrontImage).size(), 1u);
  ASSERT_EQ(h.Of(kRK2EventRearImage).size(), 1u);
  EXPECT_NE(h.Of(kRK2EventFrontImage)[0].image, nullptr);
  EXPECT_NE(h.Of(kRK2EventRearImage)[0].image, nullptr);
  ASSERT_EQ(zo2viv::FedDocuments().size(), 1u) << "arming takes one document";
  EXPECT_EQ(zo2viv::FedDocuments()[0].pocket, 0);
  EXPECT_TRUE(h.Status() & kRK2StReadyForNext);
}

INSTANTIATE_TEST_SUITE_P(
    Orders, OrderTest,
    ::testing::Values(OrderCase{EventOrder::Usual, "2 2 3 2 4 5 2 2 2"},
                      OrderCase{EventOrder::ImagesFirst, "2 2 4 5 2 3 2 2 2"},
                      OrderCase{EventOrder::RearFirst, "2 2 3 2 5 4 2 2 2"},
                      // The status events still come, each 400 ms after its change.
                      OrderCase{EventOrder::LateStatus, "3 4 5 2 2 2 2 2 2"},
                      OrderCase{EventOrder::CodelineLast, "2 2 4 5 2 2 3 2 2"}),
    [](const auto& info) { return std::string(zo2viv::NameOf(info.param.order)); });

// A callback that takes its time does not move the device's steps: they
// are due at their offsets from the feed, the next feed a pick after the
// ready step, and that document's steps at their offsets from then.
TEST_F(DeviceTest, StepsFallOnDeviceTimeAfterASlowCallback) {
  Host h;
  h.OpenReady();
  zo2viv::LoadDeck({zo2viv::PlainDocument(1), zo2viv::PlainDocument(2)});
  plat::AdvanceClock(1);
  bool slowed = false;
  h.onEvent = [&](const Seen& s) {
    // Inside an event the clock moves, but nothing runs.
    if (s.event == kRK2EventStatusChange && (s.status & kRK2StInPocket) && !slowed) {
      slowed = true;
      plat::AdvanceClock(300);
    }
    // Armed again for the next document once the images are in.
    if (s.event == kRK2EventRearImage) RK2EnableScan(h.handle);
  };
  const zo2viv::Timing t = zo2viv::Setup().timing;
  ASSERT_TRUE(RK2EnableScan(h.handle));
  plat::AdvanceClock(3000);
  const auto& fed = zo2viv::FedDocuments();
  ASSERT_EQ(fed.size(), 2u);
  const std::vector<Seen> rear = h.Of(kRK2EventRearImage);
  ASSERT_EQ(rear.size(), 2u);
  EXPECT_EQ(rear[1].tick - fed[0].feedTick, t.next + t.pick + t.rear);
}

// The synthesiser draws a document when the device is armed for it, or,
// armed early while another one is in the track, when it is picked; never
// as it enters the feeder and never in the steps of its transport: filling
// the feeder takes no time, an early arming does not hold up the caller
// waiting for the document in the track, and the steps keep to device
// time.
TEST_F(DeviceTest, DocumentsAreDrawnWhenArmedForOrPicked) {
  Host h;
  h.OpenReady();
  std::vector<std::pair<win::DWORD, int>> drawn;   // when, and at what depth
  zo2viv::Document d = zo2viv::PlainDocument(1);
  d.render = [&drawn](const zo2viv::ImageRequest& req) {
    drawn.emplace_back(win::GetTickCount(), req.bits);
    return Blank(req);
  };
  zo2viv::LoadDeck({d, d, d, d});
  EXPECT_TRUE(drawn.empty()) << "nothing is drawn as the documents enter";
  ASSERT_TRUE(Load(h, {{"FRONT_IMG GrayLevels", "16"}}));
  EXPECT_TRUE(drawn.empty());
  // Once the images are in: armed again for the second document, armed
  // early for the third.
  h.onEvent = [&](const Seen& s) {
    if (s.event != kRK2EventRearImage) return;
    if (zo2viv::FedDocuments().size() == 1) RK2EnableScan(h.handle);
    else if (zo2viv::FedDocuments().size() == 2) RK2EnableEarlyScan(h.handle);
  };
  const win::DWORD armed = win::GetTickCount();
  ASSERT_TRUE(RK2EnableScan(h.handle));
  ASSERT_EQ(drawn.size(), 2u) << "both sides of the document armed for, at once";
  EXPECT_EQ(drawn[0].first, armed);
  EXPECT_EQ(drawn[0].second, 4) << "the front at the depth loaded";
  plat::AdvanceClock(4000);
  const auto& fed = zo2viv::FedDocuments();
  ASSERT_EQ(fed.size(), 3u);
  ASSERT_EQ(drawn.size(), 6u) << "the second and third documents, and the fourth not at all";
  const std::vector<Seen> rear = h.Of(kRK2EventRearImage);
  ASSERT_EQ(rear.size(), 3u);
  EXPECT_EQ(drawn[2].first, rear[0].tick) << "the second inside the arming call the first one's rear event made";
  EXPECT_EQ(drawn[4].first, fed[2].feedTick) << "the third when picked, not when armed early";
  EXPECT_GT(fed[2].feedTick, rear[1].tick);
  const zo2viv::Timing t = zo2viv::Setup().timing;
  EXPECT_EQ(rear[2].tick - fed[2].feedTick, t.rear) << "its steps on device time";
  ASSERT_EQ(h.Of(kRK2EventFrontImage).size(), 3u);
  EXPECT_EQ(h.Of(kRK2EventFrontImage)[0].bits, 4);
}

}  // namespace
}  // namespace zo2viv_test
