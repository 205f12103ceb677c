// Synthetic cheques through the device: rendered for the device's model
// and settings, handed out in the device's own order, faults by name.
#include <gtest/gtest.h>

#include "platform/devices/zo2viv/zo2viv_synth.h"
#include "tests/platform/devices/zo2viv/host.h"

namespace zo2viv_test {
namespace {

synth::DocumentSpec Spec() { return synth::DefaultDeck(11, 1).docs.at(0); }

// The samples the device hands out are the ones the synthesiser renders
// for that model, in that model's order (model 440 runs the other way).
TEST_F(DeviceTest, SyntheticWaveformInTheDevicesOrder) {
  for (zo2viv::Model m : {zo2viv::Model::Rk230, zo2viv::Model::Rk440}) {
    zo2viv::DeviceSetup setup;
    setup.model = m;
    Fresh(setup);
    Host h(true);
    h.OpenReady();
    ASSERT_TRUE(Load(h, {{"FRONT_IMG Enable", "0"}, {"REAR_IMG Enable", "0"}}));
    zo2viv::LoadDeck({zo2viv::FromSpec(Spec())});
    ASSERT_TRUE(RK2EnableScan(h.handle));
    plat::AdvanceClock(2000);
    synth::DocumentSpec s = Spec();
    s.wave.model = zo2viv::ModelNumber(m);
    std::vector<std::uint16_t> want = synth::RenderWaveform(s);
    ASSERT_FALSE(want.empty());
    EXPECT_EQ(h.Of(kRK2EventMICRRaw).at(0).samples, want) << zo2viv::ModelNumber(m);
  }
}

// The head is sampled at the rate the library expects of each model for
// the loaded "FRONT_IMG Color" and "REAR_IMG Color": the RK230 family
// (the 215 names itself a 230) and the 440 sample faster only where a
// side's setting is 2, the 220 more slowly and the ZE30 at its colour rate
// where either is not 0; the 240 keeps its rate.
TEST_F(DeviceTest, SamplingRateFollowsTheColourSettings) {
  struct M { zo2viv::Model model; int number; };
  const M models[] = {{zo2viv::Model::Rk215, 215}, {zo2viv::Model::Rk220Mrv, 220}, {zo2viv::Model::Rk230, 230},
                      {zo2viv::Model::Rk240, 240}, {zo2viv::Model::Rk440, 440}, {zo2viv::Model::Ze30, 30}};
  const synth::DocumentSpec spec = Spec();
  const double seconds = (spec.widthIn + 0.1) / (synth::kTransportIps * spec.wave.speedScale);
  for (const M& m : models) {
    for (int front = 0; front < 3; ++front) {
      for (int rear = 0; rear < 3; ++rear) {
        SCOPED_TRACE(testing::Message() << "model " << m.number << " colour " << front << rear);
        const bool full = front == 2 || rear == 2, colour = front != 0 || rear != 0;
        double rate = 50000;
        if (m.number == 215 || m.number == 230 || m.number == 440) rate = full ? 75000 : 50000;
        if (m.number == 220) rate = colour ? 37500 : 50000;
        if (m.number == 30) rate = colour ? 54000 : 55800;
        if (m.number == 240) rate = 56065;
        zo2viv::DeviceSetup setup;
        setup.model = m.model;
        Fresh(setup);
        Host h(true);
        h.OpenReady();
        const std::string f = std::to_string(front), r = std::to_string(rear);
        ASSERT_TRUE(Load(h, {{"FRONT_IMG Color", f.c_str()}, {"REAR_IMG Color", r.c_str()}, {"REAR_IMG Enable", "0"}}));
        zo2viv::LoadDeck({zo2viv::FromSpec(spec)});
        ASSERT_TRUE(RK2EnableScan(h.handle));
        plat::AdvanceClock(2000);
        ASSERT_EQ(h.Of(kRK2EventMICRRaw).size(), 1u);
        // the speed wobbles a little around the document's speed
        EXPECT_NEAR(static_cast<double>(h.Of(kRK2EventMICRRaw)[0].samples.size()), seconds * rate, seconds * rate * 0.015);
      }
    }
  }
}

TEST_F(DeviceTest, SyntheticImagesFollowTheLoadedSettings) {
  Host h;
  h.OpenReady();
  ASSERT_TRUE(Load(h, {{"FRONT_IMG GrayLevels", "16"}, {"FRONT_IMG Resolution", "100"},
                       {"REAR_IMG Enable", "0"}}));
  zo2viv::LoadDeck({zo2viv::FromSpec(Spec())});
  ASSERT_TRUE(RK2EnableScan(h.handle));
  plat::AdvanceClock(2000);
  synth::DocumentSpec s = Spec();
  s.front.dpi = 100;
  s.front.bitsPerPixel = 4;
  std::vector<std::uint8_t> want = synth::RenderPackedDib(s, false);
  const win::BYTE* got = RK2GetFrontImage(h.handle);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(std::vector<std::uint8_t>(got, got + want.size()), want);
  EXPECT_EQ(h.Of(kRK2EventCodeline).at(0).codeline, s.codeLine);
}

TEST_F(DeviceTest, SyntheticFaultsByName) {
  zo2viv::DeviceSetup setup;
  setup.model = zo2viv::Model::Ze30;
  Fresh(setup);
  Host h;
  h.OpenReady();
  ASSERT_TRUE(Load(h, {{"FRONT_IMG Resolution", "100"}, {"REAR_IMG Resolution", "100"}}));
  synth::DocumentSpec s = Spec();
  s.faults = {"late-jam", "double-feed", "no-such-fault"};
  zo2viv::Document d = zo2viv::FromSpec(s);
  EXPECT_EQ(d.faults.jam, zo2viv::JamAt::AfterImages);
  EXPECT_TRUE(d.faults.doubleFeed);
  s.faults = {"interlock=450"};
  EXPECT_EQ(zo2viv::FromSpec(s).faults.interlock, 450u);
  zo2viv::LoadDeck({d});
  plat::AdvanceClock(1);
  h.seen.clear();
  ASSERT_TRUE(RK2EnableScan(h.handle));
  plat::AdvanceClock(2000);
  EXPECT_EQ(h.Sequence(), "2 2 3 2 4 5 2");
  EXPECT_EQ(h.Errors(), kRK2ErJam | kRK2ErDoubleFeed);
}

}  // namespace
}  // namespace zo2viv_test
