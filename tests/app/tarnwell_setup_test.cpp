// Tarnwell's set-up dialog over the initialised library and the simulated
// scanner: the click rules, the threshold bars, and the library calls the
// clicks and OK make, in their order.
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
#include "tests/app/library_calls.h"

namespace {

using Lines = std::vector<std::string>;

class SetupDialog : public ::testing::Test {
 protected:
  plat::testing::Sandbox box;
  plat::testing::ScriptedUser user;
  void SetUp() override { Start(zo2viv::Model::Rk230, kFamilyRK230); }
  void TearDown() override { QUORExit(); }
  // The library started afresh on a scanner of this model.
  void Start(zo2viv::Model model, int family) {
    QUORExit();
    box.writeFile("Rivuzada.ini", "[SCANNER]\r\nType=200\r\n");
    box.writeFile("rk4cfg.tmp", "");
    zo2viv::DeviceSetup setup;
    setup.model = model;
    zo2viv::Reset(setup);
    QUORSetParamString(135, ".\\Rivuzada.ini");
    ASSERT_GE(QUORInit(), 0);
    RegisterAppResources();
    App() = AppState{};
    App().family = family;
  }
  // Runs the dialog; `script` acts on it once, then OK is clicked. The
  // calls the script made are in `atClicks`, those of OK in `atOk`.
  void Run(const std::function<void(win::HWND)>& script) {
    bool done = false;
    atClicks.clear();
    atOk.clear();
    plat::ui::SetModalDriver([&](win::HWND d) {
      if (done) return false;
      done = true;
      calls::Clear();
      script(d);
      atClicks = calls::Lines();
      calls::Clear();
      plat::ui::Click(d, IDC_SETUPOK);
      atOk = calls::Lines();
      return true;
    });
    win::DialogBoxParamA(nullptr, "TARNWELLSETUP", nullptr, &SetupDlgProc, 0);
    plat::ui::SetModalDriver(nullptr);
  }
  Lines atClicks, atOk;
};

TEST_F(SetupDialog, ThresholdBarsGoOneStepPastTheirRange) {
  App().frontThreshold = 12;
  Run([](win::HWND d) {
    for (int i = 0; i < 5; ++i) plat::ui::ScrollControl(d, IDC_FRONTBAR, win::SB_LINERIGHT);
    EXPECT_EQ(plat::ui::ControlText(d, IDC_FRONTVALUE), "14");
    EXPECT_EQ(plat::ui::ScrollOf(win::GetDlgItem(d, IDC_FRONTBAR), win::SB_CTL).pos, 13) << "the thumb stays at the end";
  });
  EXPECT_EQ(App().frontThreshold, 14);
  EXPECT_EQ(QUORGetParam(11), 14) << "OK sets parameter 11 from the label's value";
}

TEST_F(SetupDialog, ChoicesTheFamilyDoesNotOfferAreIgnored) {
  App().family = kFamilyRK200;
  App().imageFormat = 0;
  Run([](win::HWND d) {
    plat::ui::Click(d, IDC_FMT_COLOR);   // not for family 3
    EXPECT_TRUE(plat::ui::IsChecked(d, IDC_FMT_TIFF));
    plat::ui::Click(d, IDC_DPI300);      // only families 8 and 9
    plat::ui::Click(d, IDC_SHOWREAR);    // Back on with Front off turns both on
  });
  EXPECT_EQ(App().imageFormat, 0);
  EXPECT_EQ(App().dpi, 200);
  EXPECT_EQ(user.beeps, 1);
  EXPECT_EQ(QUORGetParam(6), 1) << "200 dpi";
}

// OK hands the choices to the library in this order: the colour and gray
// settings, the font (not for "NO MICR"), the resolution, batch scanning,
// the ink-jet printer with the batch printing of the endorsement, the
// thresholds and the code-line check. The calls are what the dialog asks,
// whatever the model then keeps (the RK230 keeps 256 gray levels).
TEST_F(SetupDialog, OkMakesTheCallsOfTheChoicesInTheirOrder) {
  struct Case {
    const char* what;
    int format, micrMode, dpi, endorsement;
    Lines want;
  };
  const Lines tail = {"QUORSetParam(11,5)", "QUORSetParam(12,9)", "QUORSetParam(116,3)"};
  const Case cases[] = {
      {"black and white, E13B", 0, 1, 200, 0,
       {"QUORSetParam(119,0)", "QUORSetParam(126,0)", "QUORSetParam(45,1)", "QUORSetParam(2,1)", "QUORSetParam(6,1)",
        "QUORSetParam(160,1)", "QUORSetParam(31,0)"}},
      {"JPEG at 16 levels, automatic font", 2, 2, 200, 0,
       {"QUORSetParam(119,0)", "QUORSetParam(126,0)", "QUORSetParam(45,0)", "QUORSetParam(2,2)", "QUORSetParam(6,1)",
        "QUORSetParam(160,1)", "QUORSetParam(31,0)"}},
      {"JPEG at 256 levels, CMC7", 3, 0, 200, 0,
       {"QUORSetParam(119,0)", "QUORSetParam(126,0)", "QUORSetParam(45,1)", "QUORSetParam(2,0)", "QUORSetParam(6,1)",
        "QUORSetParam(160,1)", "QUORSetParam(31,0)"}},
      {"BMP at 16 levels, 300 dpi", 4, 1, 300, 0,
       {"QUORSetParam(119,0)", "QUORSetParam(126,0)", "QUORSetParam(45,0)", "QUORSetParam(2,1)", "QUORSetParam(6,4)",
        "QUORSetParam(160,1)", "QUORSetParam(31,0)"}},
      {"colour, no code line: the font stays", 6, 3, 200, 0,
       {"QUORSetParam(119,1)", "QUORSetParam(126,1)", "QUORSetParam(6,1)", "QUORSetParam(160,1)",
        "QUORSetParam(31,0)"}},
      {"colour with the edge-detected front, 300 dpi", 8, 2, 300, 0,
       {"QUORSetParam(119,1)", "QUORSetParam(126,1)", "QUORSetParam(2,2)", "QUORSetParam(6,4)", "QUORSetParam(160,1)",
        "QUORSetParam(31,0)"}},
      {"a text endorsement, batch printed from the next item", 0, 1, 200, 1,
       {"QUORSetParam(119,0)", "QUORSetParam(126,0)", "QUORSetParam(45,1)", "QUORSetParam(2,1)", "QUORSetParam(6,1)",
        "QUORSetParam(160,1)", "QUORSetParam(31,1)", "ZRNBatchPrint(No %d,750,0,12,1)"}},
      {"a bitmap endorsement, in bold Arial of height 16", 5, 1, 200, 2,
       {"QUORSetParam(119,0)", "QUORSetParam(126,0)", "QUORSetParam(45,1)", "QUORSetParam(2,1)", "QUORSetParam(6,1)",
        "QUORSetParam(160,1)", "QUORSetParam(31,1)", "ZRNBatchPrintBMP(No %d,750,0,12,1,16,0,1,1,0,Arial)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    App().imageFormat = c.format;
    App().micrMode = c.micrMode;
    App().dpi = c.dpi;
    App().frontThreshold = 5;
    App().rearThreshold = 9;
    App().itemNumber = 12;
    App().endorsementMode = c.endorsement;
    std::snprintf(App().endorsementText, sizeof App().endorsementText, "%s", c.endorsement ? "No %d" : "");
    App().printOffset = 750;
    Run([](win::HWND) {});
    Lines want = c.want;
    want.insert(want.end(), tail.begin(), tail.end());
    EXPECT_EQ(atOk, want);
    char text[16] = "";
    win::GetProfileStringA("Corvessantium TARNWELL", "ImageFormat", "", text, sizeof text);
    EXPECT_EQ(std::string(text), std::to_string(c.format));
  }
}

// A model that does not batch-scan keeps parameter 160 at 0: the printer
// is switched on, and the endorsement is printed document by document.
TEST_F(SetupDialog, WithoutBatchScanningOkSetsUpNoBatchPrinting) {
  Start(zo2viv::Model::Rk220Zrn, kFamilyRK220);
  App().endorsementMode = 1;
  std::snprintf(App().endorsementText, sizeof App().endorsementText, "No %%d");
  Run([](win::HWND) {});
  EXPECT_EQ(atOk, (Lines{"QUORSetParam(119,0)", "QUORSetParam(126,0)", "QUORSetParam(45,1)", "QUORSetParam(2,1)",
                         "QUORSetParam(6,1)", "QUORSetParam(160,1)", "QUORSetParam(31,1)", "QUORSetParam(11,8)",
                         "QUORSetParam(12,8)", "QUORSetParam(116,3)"}));
  EXPECT_EQ(App().endorsementMode, 1);
}

TEST_F(SetupDialog, EndorsementWithoutTextIsSwitchedOff) {
  Run([](win::HWND d) {
    plat::ui::Click(d, IDC_ENDORSETEXT);   // ASCII String, the text left empty
    plat::ui::TypeText(d, IDC_TEXT, "");
  });
  EXPECT_EQ(App().endorsementMode, 0);
  EXPECT_EQ(QUORGetParam(31), 0);
  EXPECT_EQ(QUORGetParam(116), 3);
}

// Franker mode, double feed and the sorter reach the library at the click;
// the sorter's code-line callback is registered only on family 7 and only
// while the store keeps the sorter on.
TEST_F(SetupDialog, SomeChoicesReachTheLibraryAtTheClick) {
  struct Case {
    zo2viv::Model model;
    int family;
    Lines want;
  };
  const Case cases[] = {
      {zo2viv::Model::Rk440, kFamilyRK440,
       {"QUORSetParam(196,3)", "QUORSetParam(7,0)", "QUORSetParam(32,1)", "funcSetUpCallBack(VBMICR,SortCallBack)",
        "QUORSetParam(32,0)", "funcSetUpCallBack(VBMICR,null)"}},
      // The RK230 has no sorter: the store keeps 0, so the second click
      // asks for it again.
      {zo2viv::Model::Rk230, kFamilyRK230,
       {"QUORSetParam(196,3)", "QUORSetParam(7,0)", "QUORSetParam(32,1)", "funcSetUpCallBack(VBMICR,null)",
        "QUORSetParam(32,1)", "funcSetUpCallBack(VBMICR,null)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.family);
    Start(c.model, c.family);
    Run([](win::HWND d) {
      plat::ui::Click(d, IDC_FRANKUSER);
      EXPECT_TRUE(plat::ui::IsChecked(d, IDC_FRANKUSER));
      plat::ui::Click(d, IDC_DOUBLEFEEDOFF);
      plat::ui::Click(d, IDC_SORT);
      plat::ui::Click(d, IDC_SORT);
    });
    EXPECT_EQ(atClicks, c.want);
    EXPECT_EQ(QUORGetParam(196), 3);
  }
}

}  // namespace
