// Tarnwell end to end, headless, on the virtual clock: the program starts
// over the library and the simulated RK200-family scanner, scans its
// feeder continuously into numbered Group 4 TIFF files and the code-line
// file, and ends when the feeder runs empty.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdio>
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
  // A printed code line as the library hands it out ("MICR: Format" 0).
  static std::string AsHandedOut(const std::string& printed) {
    std::string out = "E";
    for (char c : printed)
      if (c != ' ') out += c;
    return out;
  }
  // A deck of cheques whose magnetic line, as an RK205 reads it, has two
  // rejects (the second digit of the routing field and the third of the
  // account), loaded into an RK205; answers the lines as printed, as the
  // library hands them out.
  std::vector<std::string> LoadRejectDeck(std::uint32_t seed, int count) {
    std::vector<zo2viv::Document> deck;
    std::vector<std::string> printed;
    for (const synth::DocumentSpec& doc : synth::DefaultDeck(seed, count).docs) {
      zo2viv::Document d = zo2viv::FromSpec(doc);
      const std::size_t transit = d.codeline.find(':');
      const std::size_t account = d.codeline.find_first_not_of(' ', d.codeline.find(':', transit + 1) + 1);
      d.codeline[transit + 2] = '@';
      d.codeline[account + 2] = '@';
      deck.push_back(d);
      printed.push_back(AsHandedOut(doc.codeLine));
    }
    zo2viv::DeviceSetup rk205;
    rk205.model = zo2viv::Model::Rk205;
    LoadDeck(std::move(deck), rk205);
    return printed;
  }
  // The code-line file's lines.
  std::vector<std::string> CodeLines() const {
    std::istringstream in(box.readFile("tarnwell.mcr"));
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) {
      while (!line.empty() && line.back() == '\r') line.pop_back();
      out.push_back(line);
    }
    return out;
  }
  // Runs the program in the image format: it must run quietly and write
  // one line a document to the code-line file, the front file's name (of
  // the extension) and the line as printed. Answers whether the number of
  // lines was right.
  bool RunInFormat(int format, const std::vector<std::string>& printed, const char* frontExtension) {
    win::WriteProfileStringA("Corvessantium TARNWELL", "ImageFormat", std::to_string(format).c_str());
    EXPECT_EQ(TarnwellMain(nullptr, win::SW_SHOWNORMAL), 0);
    EXPECT_TRUE(user.boxes.empty()) << user.boxes[0].text;
    const std::vector<std::string> lines = CodeLines();
    EXPECT_EQ(lines.size(), printed.size());
    if (lines.size() != printed.size()) return false;
    for (std::size_t n = 0; n < printed.size(); ++n) {
      char name[32];
      std::snprintf(name, sizeof name, ".\\images\\f%07d.%s => ", static_cast<int>(n), frontExtension);
      EXPECT_EQ(lines[n], name + printed[n]);
    }
    return true;
  }
  // A run in image format 7 or 8.
  void BestImageRun(int format);
  // A run in image format 6 or 8 on an RK230.
  void ColourRunOnRK230(int format);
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
  const std::vector<std::string> printed = LoadRejectDeck(31, 3);
  EXPECT_EQ(TarnwellMain(nullptr, win::SW_SHOWNORMAL), 0);
  const std::vector<std::string> lines = CodeLines();
  ASSERT_EQ(lines.size(), printed.size());
  for (std::size_t n = 0; n < printed.size(); ++n) EXPECT_EQ(lines[n].substr(lines[n].find(" => ") + 4), printed[n]) << n;
}

// Image formats 7 and 8 scan through the best-image scan: the front's
// best black-and-white image as the f-named Group 4 TIFF, the gray (8:
// colour) front as the b-named JPEG, and the code line verified against
// the optical read (two rejects of an RK205's magnetic line filled).
void TarnwellRun::BestImageRun(int format) {
  const std::vector<std::string> printed = LoadRejectDeck(40 + format, 2);
  if (format == 8)
    box.writeFile("Rivuzada.ini", "[SCANNER]\r\nType=200\r\n[ACQ. SETUP]\r\nFileNamesTerminated=1\r\n"
                                  "[RK200 CONFIG]\r\nFRONT_IMG Color=1\r\nREAR_IMG Color=1\r\n");
  if (!RunInFormat(format, printed, "tif")) return;
  for (std::size_t n = 0; n < printed.size(); ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "Images\\f%07d.tif", static_cast<int>(n));
    TIFF* t = TIFFOpen(box.hostPath(name).c_str(), "r");
    ASSERT_NE(t, nullptr) << name;
    std::uint16_t compression = 0, bits = 0;
    TIFFGetField(t, TIFFTAG_COMPRESSION, &compression);
    TIFFGetField(t, TIFFTAG_BITSPERSAMPLE, &bits);
    EXPECT_EQ(compression, COMPRESSION_CCITTFAX4);
    EXPECT_EQ(bits, 1);
    TIFFClose(t);
    std::snprintf(name, sizeof name, "Images\\b%07d.jpg", static_cast<int>(n));
    EXPECT_EQ(box.readFile(name).substr(0, 2), "\xFF\xD8") << name;
  }
}

TEST_F(TarnwellRun, GrayBestImageFormatScansThroughZRNScan) { BestImageRun(7); }
TEST_F(TarnwellRun, ColourBestImageFormatScansThroughZRNScan) { BestImageRun(8); }

// The colour formats on an RK230, whose raw magnetic waveform the library
// decodes itself: the code-line file holds the lines as printed, for the
// COLOR format's JPEG files and for Color/BW Edge Det's best-image scan.
void TarnwellRun::ColourRunOnRK230(int format) {
  std::vector<zo2viv::Document> deck;
  std::vector<std::string> printed;
  for (const synth::DocumentSpec& doc : synth::DefaultDeck(56, 3).docs) {
    deck.push_back(zo2viv::FromSpec(doc));
    printed.push_back(AsHandedOut(doc.codeLine));
  }
  zo2viv::DeviceSetup rk230;
  rk230.model = zo2viv::Model::Rk230;
  LoadDeck(std::move(deck), rk230);
  // What Setup leaves for both colour formats: colour on both sides.
  box.writeFile("Rivuzada.ini", "[SCANNER]\r\nType=200\r\n[ACQ. SETUP]\r\nFileNamesTerminated=1\r\n"
                                "[RK200 CONFIG]\r\nFRONT_IMG Color=1\r\nREAR_IMG Color=1\r\n");
  RunInFormat(format, printed, format == 6 ? "jpg" : "tif");
}

TEST_F(TarnwellRun, ColourFormatOnAnRK230KeepsTheCodeLines) { ColourRunOnRK230(6); }
TEST_F(TarnwellRun, ColourEdgeFormatOnAnRK230KeepsTheCodeLines) { ColourRunOnRK230(8); }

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
