// Tarnwell's set-up dialog over the initialised library and the simulated
// scanner: the click rules, the threshold bars and what OK hands over.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "api/include/quorapi.h"
#include "app/tarnwell.h"
#include "platform/devices/zo2viv/zo2viv_sim.h"
#include "platform/profile.h"
#include "platform/testing/sandbox.h"
#include "platform/ui/driver.h"
#include "platform/ui/resources.h"

namespace {

class SetupDialog : public ::testing::Test {
 protected:
  plat::testing::Sandbox box;
  plat::testing::ScriptedUser user;
  void SetUp() override {
    box.writeFile("Rivuzada.ini", "[SCANNER]\r\nType=200\r\n");
    box.writeFile("rk4cfg.tmp", "");
    zo2viv::Reset(zo2viv::DeviceSetup{});
    QUORSetParamString(135, ".\\Rivuzada.ini");
    ASSERT_GE(QUORInit(), 0);
    RegisterAppResources();
    App() = AppState{};
    App().family = kFamilyRK230;
  }
  void TearDown() override { QUORExit(); }
  // Runs the dialog; `script` acts on it once, then OK is clicked.
  void Run(const std::function<void(win::HWND)>& script) {
    bool done = false;
    plat::ui::SetModalDriver([&](win::HWND d) {
      if (done) return false;
      done = true;
      script(d);
      plat::ui::Click(d, 601);
      return true;
    });
    win::DialogBoxParamA(nullptr, "TARNWELLSETUP", nullptr, &SetupDlgProc, 0);
    plat::ui::SetModalDriver(nullptr);
  }
};

TEST_F(SetupDialog, ThresholdBarsGoOneStepPastTheirRange) {
  App().frontThreshold = 12;
  Run([](win::HWND d) {
    for (int i = 0; i < 5; ++i) plat::ui::ScrollControl(d, 621, win::SB_LINERIGHT);
    EXPECT_EQ(plat::ui::ControlText(d, 623), "14");
    EXPECT_EQ(plat::ui::ScrollOf(win::GetDlgItem(d, 621), win::SB_CTL).pos, 13) << "the thumb stays at the end";
  });
  EXPECT_EQ(App().frontThreshold, 14);
  EXPECT_EQ(QUORGetParam(11), 14) << "OK sets parameter 11 from the label's value";
}

TEST_F(SetupDialog, ChoicesTheFamilyDoesNotOfferAreIgnored) {
  App().family = kFamilyRK200;
  App().imageFormat = 0;
  Run([](win::HWND d) {
    plat::ui::Click(d, 611);   // COLOR: not for family 3
    EXPECT_TRUE(plat::ui::IsChecked(d, 603));
    plat::ui::Click(d, 616);   // 300x300: only families 8 and 9
    plat::ui::Click(d, 619);   // Back on with Front off turns both on
  });
  EXPECT_EQ(App().imageFormat, 0);
  EXPECT_EQ(App().dpi, 200);
  EXPECT_EQ(user.beeps, 1);
  EXPECT_EQ(QUORGetParam(6), 1) << "200 dpi";
}

TEST_F(SetupDialog, EndorsementWithoutTextIsSwitchedOff) {
  Run([](win::HWND d) {
    plat::ui::Click(d, 648);   // ASCII String, the text left empty
    plat::ui::TypeText(d, 652, "");
  });
  EXPECT_EQ(App().endorsementMode, 0);
  EXPECT_EQ(QUORGetParam(31), 0);
  EXPECT_EQ(QUORGetParam(116), 3);
}

// What OK hands to the library and the profile for each image format,
// code-line mode and resolution (the RK230 in the track keeps 256 gray
// levels whatever parameter 45 is given).
TEST_F(SetupDialog, OkAppliesTheChoices) {
  struct Case {
    int format, micrMode, dpi;
    int colour, font, resolution;   // parameters 119 and 126, 2, 6
  } cases[] = {
      {0, 1, 200, 0, 1, 1},   // black and white, E13B
      {2, 2, 200, 0, 2, 1},   // gray at 16 levels, CMC7
      {3, 0, 200, 0, 0, 1},   // gray at 256 levels, automatic font
      {4, 1, 300, 0, 1, 4},   // 16 levels at 300 dpi
      {6, 3, 200, 1, 2, 1},   // colour; no code line leaves the font as it was (2)
      {8, 2, 300, 1, 2, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    App().imageFormat = c.format;
    App().micrMode = c.micrMode;
    App().dpi = c.dpi;
    App().frontThreshold = 5;
    App().rearThreshold = 9;
    QUORSetParam(2, 2);
    QUORSetParam(116, 0);
    Run([](win::HWND) {});
    EXPECT_EQ(QUORGetParam(119), c.colour);
    EXPECT_EQ(QUORGetParam(126), c.colour);
    EXPECT_EQ(QUORGetParam(45), 1);
    EXPECT_EQ(QUORGetParam(2), c.font);
    EXPECT_EQ(QUORGetParam(6), c.resolution);
    EXPECT_EQ(QUORGetParam(11), 5);
    EXPECT_EQ(QUORGetParam(12), 9);
    EXPECT_EQ(QUORGetParam(116), 3);
    char text[16] = "";
    win::GetProfileStringA("Corvessantium TARNWELL", "ImageFormat", "", text, sizeof text);
    EXPECT_EQ(std::string(text), std::to_string(c.format));
  }
}

}  // namespace
