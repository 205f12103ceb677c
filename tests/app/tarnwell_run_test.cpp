// Tarnwell end to end, headless, on the virtual clock: the program starts
// over the library and the simulated RK200-family scanner, scans its
// feeder continuously into numbered Group 4 TIFF files and the code-line
// file, and ends when the feeder runs empty.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <functional>
#include <sstream>
#include <string>

#include "api/library_reset.h"
#include "app/tarnwell.h"
#include "platform/devices/zo2viv/zo2viv_sim.h"
#include "platform/events.h"
#include "platform/messages.h"
#include "platform/profile.h"
#include "platform/testing/sandbox.h"
#include "platform/ui/driver.h"

namespace {

// Tarnwell in its demonstration mode over a deck in the simulated scanner.
class TarnwellRun : public ::testing::Test {
 protected:
  plat::testing::Sandbox box;
  plat::testing::ScriptedUser user;
  // Each run starts a program afresh: no window class registered, the
  // library at its state at load.
  void SetUp() override {
    plat::ui::ResetAll();
    funcResetLibraryState();
  }
  void LoadDeck(int documents) {
    box.writeFile("Rivuzada.ini", "[SCANNER]\r\nType=200\r\n[ACQ. SETUP]\r\nFileNamesTerminated=1\r\n");
    box.writeFile("rk4cfg.tmp", "");
    zo2viv::Reset(zo2viv::DeviceSetup{});
    zo2viv::LoadDeck(zo2viv::DefaultDeck(7, documents));
    App() = AppState{};
    App().autoRun = 1;
  }
  // Checks the code-line file and both Group 4 files of every line;
  // answers the number of lines.
  int CheckOutput() {
    std::istringstream lines(box.readFile("tarnwell.mcr"));
    std::string line;
    int n = 0;
    for (; std::getline(lines, line); ++n) {
      char want[32];
      std::snprintf(want, sizeof want, ".\\images\\f%07d.tif => E", n);
      EXPECT_EQ(line.rfind(want, 0), 0u) << line;
      for (const char side : {'f', 'b'}) {
        char name[32];
        std::snprintf(name, sizeof name, "Images\\%c%07d.tif", side, n);
        TIFF* t = TIFFOpen(box.hostPath(name).c_str(), "r");
        EXPECT_NE(t, nullptr) << name;
        if (!t) continue;
        std::uint16_t compression = 0;
        TIFFGetField(t, TIFFTAG_COMPRESSION, &compression);
        EXPECT_EQ(compression, COMPRESSION_CCITTFAX4) << name;
        TIFFClose(t);
      }
    }
    return n;
  }
  static std::string ItemNumber() {
    char item[32] = "";
    win::GetProfileStringA("Corvessantium TARNWELL", "ItemNumber", "", item, sizeof item);
    return item;
  }
};

TEST_F(TarnwellRun, ScansTheFeederIntoNumberedFilesAndTheCodeLineFile) {
  LoadDeck(4);
  EXPECT_EQ(TarnwellMain(nullptr, win::SW_SHOWNORMAL), 0);
  EXPECT_TRUE(user.boxes.empty()) << user.boxes[0].text;
  EXPECT_EQ(CheckOutput(), 4) << "one line per document, then the empty feeder ends the run quietly";
  EXPECT_EQ(ItemNumber(), "4") << "the run's end keeps the next item number";
}

// Closing the window while the feeder still holds documents: the document
// in the track is finished and written, nothing more is fed, and the
// program ends cleanly with the next item number kept.
TEST_F(TarnwellRun, ClosingDuringTheRunFinishesTheDocumentInTheTrack) {
  LoadDeck(10);
  // The close arrives as a queued message once two documents have left
  // the feeder, as a click on the frame would while the scanner runs.
  bool posted = false;
  std::function<void()> watch = [&] {
    if (zo2viv::FedDocuments().size() >= 2 && App().mainWindow) {
      win::PostMessageA(App().mainWindow, win::WM_CLOSE, 0, 0);
      posted = true;
    } else {
      plat::ScheduleEvent(5, watch);
    }
  };
  plat::ScheduleEvent(5, watch);
  EXPECT_EQ(TarnwellMain(nullptr, win::SW_SHOWNORMAL), 0);
  plat::CancelAllEvents();
  ASSERT_TRUE(posted);
  EXPECT_TRUE(user.boxes.empty()) << user.boxes[0].text;
  const std::size_t fed = zo2viv::FedDocuments().size();
  EXPECT_GE(fed, 2u);
  EXPECT_LT(fed, 10u) << "the run stopped with documents left in the feeder";
  const int n = CheckOutput();
  EXPECT_EQ(static_cast<std::size_t>(n), fed) << "every document that left the feeder was written, no more";
  EXPECT_EQ(ItemNumber(), std::to_string(n));
}

}  // namespace
