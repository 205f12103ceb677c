// Tarnwell end to end, headless, on the virtual clock: the program starts
// over the library and the simulated RK200-family scanner, scans its
// feeder continuously into numbered Group 4 TIFF files and the code-line
// file, and ends when the feeder runs empty.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <functional>
#include <sstream>
#include <string>

#include "app/tarnwell.h"
#include "platform/devices/zo2viv/zo2viv_sim.h"
#include "platform/devices/zo2viv/zo2viv_synth.h"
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
  // Each run starts a program afresh: the program registers its window
  // classes at every start, so none of an earlier run may be left.
  void SetUp() override { ForgetClasses(); }
  void TearDown() override { ForgetClasses(); }
  static void ForgetClasses() {
    for (const char* name : {kMainClass, kPaneClass, kContainerClass}) win::UnregisterClassA(name, nullptr);
  }
  void LoadDeck(int documents) { LoadDeck(zo2viv::DefaultDeck(7, documents)); }
  void LoadDeck(std::vector<zo2viv::Document> deck, const zo2viv::DeviceSetup& setup = {}) {
    box.writeFile("Rivuzada.ini", "[SCANNER]\r\nType=200\r\n[ACQ. SETUP]\r\nFileNamesTerminated=1\r\n");
    box.writeFile("rk4cfg.tmp", "");
    zo2viv::Reset(setup);
    zo2viv::LoadDeck(std::move(deck));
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

// Cheques whose magnetic line, as an RK205 reads it, has two rejects: the
// optical read of the front image fills them, and the code-line file
// holds the lines as printed.
TEST_F(TarnwellRun, CodeLineFileHoldsTheLinesTheOpticalReadRepaired) {
  std::vector<zo2viv::Document> deck;
  std::vector<std::string> printed;
  for (const synth::DocumentSpec& doc : synth::DefaultDeck(31, 3).docs) {
    zo2viv::Document d = zo2viv::FromSpec(doc);
    // The second digit of the routing field and the third of the account.
    const std::size_t transit = d.codeline.find(':');
    const std::size_t account = d.codeline.find_first_not_of(' ', d.codeline.find(':', transit + 1) + 1);
    d.codeline[transit + 2] = '@';
    d.codeline[account + 2] = '@';
    deck.push_back(d);
    std::string formatted = "E";
    for (char c : doc.codeLine)
      if (c != ' ') formatted += c;
    printed.push_back(formatted);
  }
  zo2viv::DeviceSetup rk205;
  rk205.model = zo2viv::Model::Rk205;
  LoadDeck(std::move(deck), rk205);
  EXPECT_EQ(TarnwellMain(nullptr, win::SW_SHOWNORMAL), 0);
  std::istringstream lines(box.readFile("tarnwell.mcr"));
  std::string line;
  for (std::size_t n = 0; n < printed.size(); ++n) {
    ASSERT_TRUE(std::getline(lines, line)) << n;
    while (!line.empty() && line.back() == '\r') line.pop_back();
    EXPECT_EQ(line.substr(line.find(" => ") + 4), printed[n]) << n;
  }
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
