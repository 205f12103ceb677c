// Tarnwell's scan loop as a person runs it, headless on the virtual clock
// over the simulated RK200-family scanner: one run per row of a table,
// each a set-up and what the person presses, and what the run did: the
// documents franked, the pockets asked for, the items shown, the titles
// in their order, the code-line file and the next item number kept in
// win.ini.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "api/include/quorapi.h"
#include "app/tarnwell.h"
#include "platform/devices/zo2viv/zo2viv_sim.h"
#include "platform/events.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/testing/sandbox.h"
#include "platform/ui/driver.h"
#include "tests/app/library_calls.h"
#include "tests/platform/synth/ocr_reader.h"

namespace {

using Texts = std::vector<std::string>;
using Items = std::vector<long>;

constexpr const char* kEmptyFeeder = "(-212)  Please Load More Documents -- Input Feeder is Empty";

// What one run did.
struct Result {
  Texts titles;        // each new title of the main window once the person acted; a code line as "MICR"
  Items franked;       // the documents franked (ZRNFrankDocument with 1), by item number
  std::string pockets; // the pocket of each RK400SetPocket call, in order
  Items shownFront, shownRear;   // the items shown in image windows 1 and 2
  Texts mcr;           // the front file of each line of tarnwell.mcr
  std::string itemNumber;        // "ItemNumber" in win.ini
  std::string rate, rateLabel;   // the panel's rate text and its label at the end
  std::string scanButton;        // the text of the panel's Scan button at the end
  int fed = 0;         // documents that left the feeder
  std::size_t boxes = 0;         // message boxes shown
  std::vector<std::vector<ocr_test::Line>> rears;   // what tesseract read on each shown rear's file, when asked
};

struct Row {
  const char* what = "";
  int deck = 4;
  zo2viv::Model model = zo2viv::Model::Rk230;
  std::function<void(zo2viv::DeviceSetup&)> device{};   // more of the scanner's set-up
  std::string ini{};                       // more lines of Rivuzada.ini
  Texts profile{};                         // win.ini lines of Tarnwell's section, "Key=value"
  Texts files{};                           // files there before the start (each holds its own name)
  std::function<void()> prepare{};         // after the start-up, before the person acts
  int press = IDC_SCAN;                    // what the person presses
  std::function<void()> during{};          // polled every 5 ms while the run goes
  // What the run must have done.
  Texts titles{};
  Items franked{}, shownFront{}, shownRear{};
  std::string pockets{};
  Texts mcr{};
  std::string itemNumber{};
  bool readRears = false;                  // read the shown rears' files with tesseract
  std::function<void(const Result&)> check{};   // anything more
};

// The front files of items first .. last in format 0.
Texts Fronts(long first, long last) {
  Texts out;
  for (long n = first; n <= last; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, ".\\images\\f%07ld.tif", n);
    out.push_back(name);
  }
  return out;
}

Texts Micr(int n) { return Texts(static_cast<std::size_t>(n), "MICR"); }
Texts Join(Texts a, const Texts& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A file of the program's folders, as it stands.
std::string HostFile(const char* winPath) {
  std::ifstream in(plat::TranslatePath(winPath), std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

long ItemOf(const std::string& callLine) {
  const std::size_t at = callLine.find("images\\");
  return at == std::string::npos ? -1 : std::atol(callLine.c_str() + at + 8);
}

class TarnwellScanLoop : public ::testing::Test {
 protected:
  void SetUp() override { ForgetClasses(); }
  void TearDown() override {
    plat::ui::SetSurfaceListener(nullptr);
    plat::CancelAllEvents();
    App() = AppState{};
    ForgetClasses();
  }
  static void ForgetClasses() {
    for (const char* name : {kMainClass, kPaneClass, kContainerClass}) win::UnregisterClassA(name, nullptr);
  }
  static void Post(int command) { win::PostMessageA(App().panel, win::WM_COMMAND, command, 0); }

  // The program started afresh in a sandbox of its own over the row's
  // scanner and deck; the person presses the row's button once the
  // start-up is done, and closes the window once the run has ended.
  Result RunRow(const Row& row, std::vector<zo2viv::Document> deck, const zo2viv::DeviceSetup& device) {
    plat::testing::Sandbox box;
    plat::testing::ScriptedUser user;
    ForgetClasses();
    box.writeFile("Rivuzada.ini", "[SCANNER]\r\nType=200\r\n[ACQ. SETUP]\r\nFileNamesTerminated=1\r\n" + row.ini);
    box.writeFile("rk4cfg.tmp", "");
    std::string profile = "[Corvessantium TARNWELL]\r\n";
    for (const std::string& line : row.profile) profile += line + "\r\n";
    box.writeFile("C:\\WINDOWS\\win.ini", profile);
    for (const std::string& f : row.files) box.writeFile(f, f);
    zo2viv::Reset(device);
    zo2viv::LoadDeck(std::move(deck));
    App() = AppState{};
    calls::Clear();
    Result r;
    bool acted = false;
    std::string last;
    plat::ui::SetSurfaceListener([&](win::HWND top) {
      if (!acted || top != App().mainWindow || !win::IsWindow(top)) return;
      const std::string t = plat::ui::WindowTitle(top);
      if (t == last) return;
      last = t;
      r.titles.push_back(t.rfind("MICR Code Line -> ", 0) == 0 ? "MICR" : t);
    });
    std::function<void()> watch = [&] {
      AppState& a = App();
      if (!acted) {
        if (!a.panel || a.initialising) return void(plat::ScheduleEvent(5, watch));
        if (row.prepare) row.prepare();
        acted = true;
        Post(row.press);
        return void(plat::ScheduleEvent(5, watch));
      }
      if (row.during) row.during();
      // The run is over when nothing is scanning, nothing is queued for
      // the panel and the scanner has no document left in its track.
      if (a.scanning || a.busy) return void(plat::ScheduleEvent(5, watch));
      win::MSG m;
      if (win::PeekMessageA(&m, nullptr, 0, 0, win::PM_NOREMOVE)) return void(plat::ScheduleEvent(5, watch));
      r.rate = plat::ui::ControlText(a.panel, IDC_RATE);
      r.rateLabel = plat::ui::ControlText(a.panel, IDC_RATELABEL);
      r.scanButton = plat::ui::ControlText(a.panel, IDC_SCAN);
      win::PostMessageA(a.mainWindow, win::WM_CLOSE, 0, 0);
    };
    plat::ScheduleEvent(5, watch);
    EXPECT_EQ(TarnwellMain(nullptr, win::SW_SHOWNORMAL), kExitOk);
    plat::CancelAllEvents();
    plat::ui::SetSurfaceListener(nullptr);

    r.fed = static_cast<int>(zo2viv::FedDocuments().size());
    long item = 0;
    for (const std::string& l : calls::Lines()) {
      if (l.rfind("RIVUZada", 0) == 0) item = ItemOf(l);
      if (l == "ZRNFrankDocument(1,0,0)") r.franked.push_back(item);
      if (l.rfind("RK400SetPocket(", 0) == 0) r.pockets += l.substr(15, 1);
      if (l.rfind("QUORSetImageMultPage(", 0) == 0 && l.find("images") != std::string::npos)
        (l.substr(l.size() - 3) == ",1)" ? r.shownFront : r.shownRear).push_back(ItemOf(l));
    }
    std::istringstream in(box.readFile("tarnwell.mcr"));
    for (std::string line; std::getline(in, line);) r.mcr.push_back(line.substr(0, line.find(" => ")));
    char text[32] = "";
    win::GetProfileStringA(kProfileSection, "ItemNumber", "", text, sizeof text);
    r.itemNumber = text;
    r.boxes = user.boxes.size();
    for (const std::string& f : row.files) EXPECT_EQ(box.readFile(f), f) << "written over";
    for (long item : row.readRears ? r.shownRear : Items{}) {
      char name[32];
      std::snprintf(name, sizeof name, "Images\\b%07ld.tif", item);
      r.rears.push_back(ocr_test::ReadLines(plat::TranslatePath(name)));
    }
    return r;
  }

  // Each row a run of its own.
  void RunTable(const std::vector<Row>& rows) {
    for (const Row& row : rows) {
      SCOPED_TRACE(row.what);
      zo2viv::DeviceSetup device;
      device.model = row.model;
      if (row.device) row.device(device);
      const Result r = RunRow(row, zo2viv::DefaultDeck(7, row.deck), device);
      Check(row, r);
    }
  }

  void Check(const Row& row, const Result& r) {
    EXPECT_EQ(r.titles, row.titles);
    EXPECT_EQ(r.franked, row.franked);
    EXPECT_EQ(r.pockets, row.pockets);
    EXPECT_EQ(r.shownFront, row.shownFront);
    EXPECT_EQ(r.shownRear, row.shownRear);
    EXPECT_EQ(r.mcr, row.mcr);
    EXPECT_EQ(r.itemNumber, row.itemNumber);
    EXPECT_LE(calls::DeepestScan(), 1) << "a scan inside a scan";
    EXPECT_EQ(r.scanButton, "Scan");
    EXPECT_EQ(r.boxes, 0u);
    EXPECT_TRUE(zo2viv::Violations().empty()) << zo2viv::Violations()[0];
    if (row.check) row.check(r);
  }
};

// The endorsement each shown rear carries, as the scanner's head printed
// it an inch behind the leading edge (the print offset of 800 and the 200
// the library adds for the RK200 family's single text or logo, in
// thousandths of an inch: 200 pixels at 200 dpi), the texts one to one,
// within a letter or digit (each document's own text is what the device
// printed, above).
void ExpectRearsRead(const Result& r, const Texts& texts) {
  ASSERT_EQ(r.rears.size(), texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    std::size_t distance = 0;
    const ocr_test::Text read = ocr_test::Closest(r.rears[i], texts[i], &distance);
    EXPECT_LE(distance, 1u) << "\"" << texts[i] << "\" read as \"" << read.text << "\"";
    EXPECT_NEAR(read.left, 200, 8) << texts[i];
  }
}

// What the device printed on each document: its text, or "bitmap".
Texts Printed() {
  Texts out;
  for (const zo2viv::FedDocument& f : zo2viv::FedDocuments())
    out.push_back(f.printedBitmapWidth > 0 ? "bitmap" : f.printedText);
  return out;
}

Items Every(long first, long last, long step = 1) {
  Items out;
  for (long n = first; n <= last; n += step) out.push_back(n);
  return out;
}

const Texts kRun = {"Scanning Started...."};

// Two documents, 4417 and 4418, endorsed in the mode (1 a text, 2 a
// bitmap) with the words and their number, as the device records its
// prints and as each rear reads.
Row EndorsedRow(const char* what, int mode, std::string words) {
  return {.what = what,
          .deck = 2,
          .model = zo2viv::Model::Rk220Zrn,
          .profile = {"ItemNumber=4417"},
          .prepare =
              [mode, words] {
                // As in a program of its own: no batch printing left on by
                // an earlier test of this process (its text would be
                // printed over the endorsement).
                ZRNBatchPrint(nullptr, 0, 0, 0, 0);
                App().endorsementMode = mode;
                std::snprintf(App().endorsementText, sizeof App().endorsementText, "%s %%d", words.c_str());
              },
          .titles = Join(kRun, Micr(2)),
          .shownFront = Every(4417, 4418),
          .shownRear = Every(4417, 4418),
          .mcr = Fronts(4417, 4418),
          .itemNumber = "4419",
          .readRears = true,
          .check =
              [mode, words](const Result& r) {
                const Texts texts = {words + " 4417", words + " 4418"};
                EXPECT_EQ(Printed(), (mode == 2 ? Texts{"bitmap", "bitmap"} : texts));
                ExpectRearsRead(r, texts);
              }};
}

TEST_F(TarnwellScanLoop, FrankingSortingAndViewingGoByTheirRules) {
  RunTable({
      {.what = "a run scans the feeder and ends quietly when it runs empty",
       .deck = 3,
       .titles = Join(kRun, Micr(3)),
       .shownFront = Every(0, 2),
       .shownRear = Every(0, 2),
       .mcr = Fronts(0, 2),
       .itemNumber = "3",
       .check =
           [](const Result&) {
             EXPECT_EQ(calls::Starting("QUORSetParamString(135,"), Texts{"QUORSetParamString(135,.\\Rivuzada.ini)"})
                 << "the ini file only in the current folder";
           }},
      {.what = "franking mode 3 franks every fourth item",
       .deck = 12,
       .prepare = [] { QUORSetParam(196, 3); },
       .titles = Join(kRun, Micr(12)),
       .franked = {3, 7, 11},
       .shownFront = Every(0, 11),
       .shownRear = Every(0, 11),
       .mcr = Fronts(0, 11),
       .itemNumber = "12"},
      {.what = "the sorter sends every eighth item to pocket 1",
       .deck = 9,
       .prepare = [] { App().sortEnabled = 1; },
       .titles = Join(kRun, Micr(9)),
       .shownFront = Every(0, 8),
       .shownRear = Every(0, 8),
       .pockets = "000000010",
       .mcr = Fronts(0, 8),
       .itemNumber = "9"},
      {.what = "on the RK440 the sorter goes by the run's count, which starts after the first document",
       .deck = 10,
       .model = zo2viv::Model::Rk440,
       .prepare = [] { QUORSetParam(32, 1); },
       .titles = Join(kRun, Micr(10)),
       .shownFront = Every(0, 9),
       .shownRear = Every(0, 9),
       .pockets = "0000000100",
       .mcr = Fronts(0, 9),
       .itemNumber = "10"},
      {.what = "viewing every tenth image shows items 0 and 10",
       .deck = 12,
       .prepare = [] { App().displayEvery = 10; },
       .titles = Join(kRun, Micr(12)),
       .shownFront = {0, 10},
       .shownRear = {0, 10},
       .mcr = Fronts(0, 11),
       .itemNumber = "12"},
      {.what = "with no code line nothing goes to tarnwell.mcr and the title is the program's",
       .deck = 3,
       .prepare = [] { App().micrMode = 3; },
       .titles = {"Scanning Started....", kMainClass},
       .shownFront = Every(0, 2),
       .shownRear = Every(0, 2),
       .itemNumber = "3"},
  });
}

TEST_F(TarnwellScanLoop, TheEmptyFeederQuitAndScan1GoByTheirRules) {
  std::size_t fedAtQuit = 0;
  bool scan1Posted = false;
  RunTable({
      {.what = "an empty feeder at the first document of a run is shown",
       .deck = 0,
       .titles = {"Scanning Started....", kEmptyFeeder},
       .itemNumber = "0"},
      {.what = "an empty feeder at the first document of Scan 1 is shown",
       .deck = 0,
       .press = IDC_SCAN1,
       .titles = {"Scanning Started....", kEmptyFeeder},
       .itemNumber = "0"},
      {.what = "Quit ends the run after the document in the track",
       .deck = 10,
       .during =
           [&] {
             if (fedAtQuit == 0 && zo2viv::FedDocuments().size() >= 2 && App().scanning) {
               fedAtQuit = zo2viv::FedDocuments().size();
               Post(IDC_SCAN);   // the button reads "Quit"
             }
           },
       .titles = Join(kRun, Micr(2)),
       .shownFront = Every(0, 1),
       .shownRear = Every(0, 1),
       .mcr = Fronts(0, 1),
       .itemNumber = "2",
       .check =
           [&](const Result& r) {
             EXPECT_EQ(fedAtQuit, 2u);
             EXPECT_EQ(r.fed, 2) << "nothing more was fed";
           }},
      {.what = "Scan 1 while a scan is under way is dropped",
       .deck = 3,
       .press = IDC_SCAN1,
       .during =
           [&] {
             if (!scan1Posted && App().busy) {
               scan1Posted = true;
               Post(IDC_SCAN1);
             }
           },
       .titles = Join(kRun, Micr(1)),
       .shownFront = {0},
       .shownRear = {0},
       .mcr = Fronts(0, 0),
       .itemNumber = "1",
       .check = [&](const Result& r) {
         EXPECT_TRUE(scan1Posted);
         EXPECT_EQ(r.fed, 1);
       }},
  });
}

TEST_F(TarnwellScanLoop, ItemNumbersTheRateEndorsementsAndTheProfileGoByTheirRules) {
  RunTable({
      {.what = "a negative item number in win.ini starts at 0",
       .deck = 2,
       .profile = {"ItemNumber=-5"},
       .press = IDC_SCAN1,
       .titles = Join(kRun, Micr(1)),
       .shownFront = {0},
       .shownRear = {0},
       .mcr = Fronts(0, 0),
       .itemNumber = "1"},
      // The device's cycle of 1.92 s after the pick, with the library's
      // steps, gives about 1.97 s a document: five in a little under 10 s.
      {.what = "the rate shows once five documents follow the first: 5 in 10 s are 30 a minute",
       .deck = 6,
       .device = [](zo2viv::DeviceSetup& d) { d.timing.next = 1920; },
       .titles = Join(kRun, Micr(6)),
       .shownFront = Every(0, 5),
       .shownRear = Every(0, 5),
       .mcr = Fronts(0, 5),
       .itemNumber = "6",
       .check =
           [](const Result& r) {
             EXPECT_EQ(r.rate, "30 per min.");
             EXPECT_EQ(r.rateLabel, "Scan Rate");
           }},
      {.what = "a text endorsement prints each document's own number",
       .deck = 3,
       .model = zo2viv::Model::Rk220Zrn,
       .prepare =
           [] {
             App().endorsementMode = 1;
             std::snprintf(App().endorsementText, sizeof App().endorsementText, "No %%d");
           },
       .titles = Join(kRun, Micr(3)),
       .shownFront = Every(0, 2),
       .shownRear = Every(0, 2),
       .mcr = Fronts(0, 2),
       .itemNumber = "3",
       .check = [](const Result&) { EXPECT_EQ(Printed(), (Texts{"No 0", "No 1", "No 2"})); }},
      // What the head printed is on the rear files, a text in the
      // printer's font and a bitmap in the Arial of the endorsement.
      EndorsedRow("a text endorsement is on each document's rear", 1, "DEPOSITED No"),
      EndorsedRow("and a bitmap endorsement", 2, "PAID No"),
      // The start-up loads the ini file's print string into the device;
      // the bitmap of each document cannot be written (a folder has its
      // name), so each document must go unprinted, not printed with what
      // the device still holds, and the title must say so.
      {.what = "a failed endorsement prints nothing on its document and is shown",
       .deck = 3,
       .model = zo2viv::Model::Rk220Zrn,
       .ini = "[TARNWELL]\r\nPrintString=START\r\n",
       .prepare =
           [] {
             ASSERT_EQ(::mkdir("Tarnwell.BMP", 0700), 0);
             App().endorsementMode = 2;
             std::snprintf(App().endorsementText, sizeof App().endorsementText, "No %%d");
           },
       .titles = {"Scanning Started....", "Endorsement (-704)"},
       .shownFront = Every(0, 2),
       .shownRear = Every(0, 2),
       .mcr = Fronts(0, 2),
       .itemNumber = "3",
       .check = [](const Result&) { EXPECT_EQ(Printed(), (Texts{"", "", ""})); }},
      // A run killed before it could keep its next number leaves images
      // under numbers win.ini does not know are taken.
      {.what = "numbers whose images are there are passed over at the start, the rear's as well",
       .deck = 2,
       .profile = {"ItemNumber=40"},
       .files = {"Images\\f0000040.tif", "Images\\b0000041.tif"},
       .titles = Join(kRun, Micr(2)),
       .shownFront = {42, 43},
       .shownRear = {42, 43},
       .mcr = Fronts(42, 43),
       .itemNumber = "44",
       .check = [](const Result&) { EXPECT_EQ(calls::Starting("RIVUZada(").size(), 3u); }},
      {.what = "and during a run",
       .deck = 3,
       .prepare = [] { std::ofstream(plat::TranslatePath("Images\\f0000001.tif")) << "taken"; },
       .during = [] { EXPECT_EQ(HostFile("Images\\f0000001.tif"), "taken") << "written over"; },
       .titles = Join(kRun, Micr(3)),
       .shownFront = {0, 2, 3},
       .shownRear = {0, 2, 3},
       .mcr = Join(Fronts(0, 0), Fronts(2, 3)),
       .itemNumber = "4"},
      {.what = "the next number is kept after every document, once its code line is in the file",
       .deck = 4,
       .during =
           [] {
             char text[32] = "";
             win::GetProfileStringA(kProfileSection, "ItemNumber", "", text, sizeof text);
             const std::string mcr = HostFile("tarnwell.mcr");
             const long lines = static_cast<long>(std::count(mcr.begin(), mcr.end(), '\n'));
             if (lines > 0) {
               EXPECT_EQ(std::atol(text), lines) << "while the scanner works on the next document";
             }
           },
       .titles = Join(kRun, Micr(4)),
       .shownFront = Every(0, 3),
       .shownRear = Every(0, 3),
       .mcr = Fronts(0, 3),
       .itemNumber = "4"},
      {.what = "an image format outside 0..8 is format 0, and Back on shows both sides with Front off",
       .deck = 2,
       .profile = {"ImageFormat=9", "Front=0", "Back=1", "ItemNumber=40"},
       .titles = Join(kRun, Micr(2)),
       .shownFront = {40, 41},
       .shownRear = {40, 41},
       .mcr = Fronts(40, 41),
       .itemNumber = "42"},
  });
}

// A long continuous run: each document's scan is posted by the one
// before, so the panel's handler never runs inside itself and the stack
// stays where it was, document after document.
TEST_F(TarnwellScanLoop, TenThousandDocumentsRunAtTheSameDepth) {
  constexpr int kDocuments = 10000;
  std::vector<zo2viv::Document> deck;
  // Small pages (a little over the least the library takes) and no log:
  // the run's length is in the documents, not in their pixels.
  for (int i = 0; i < kDocuments; ++i) {
    deck.push_back(zo2viv::PlainDocument(i));
    deck.back().widthMm = 26;
    deck.back().heightMm = 17;
  }
  // The images of the documents done are taken away as the run goes, as
  // the bank's system would: a folder of 20,000 files makes every new name
  // slower to find.
  long kept = 0;
  Row row{.what = "10,000 documents",
          .deck = kDocuments,
          .ini = "Delay RK200=0\r\n",
          .prepare = [] { App().displayEvery = 0; App().micrMode = 3; },
          .during =
              [&] {
                for (; kept + 1 < App().itemNumber; ++kept)
                  for (const char side : {'f', 'b'}) {
                    char name[32];
                    std::snprintf(name, sizeof name, "Images\\%c%07ld.tif", side, kept);
                    std::remove(plat::TranslatePath(name).c_str());
                  }
              },
          .titles = {"Scanning Started....", kMainClass},
          .itemNumber = std::to_string(kDocuments)};
  zo2viv::DeviceSetup device;
  const Result r = RunRow(row, std::move(deck), device);
  Check(row, r);
  EXPECT_EQ(r.fed, kDocuments);
  EXPECT_EQ(calls::Starting("RIVUZada(").size(), static_cast<std::size_t>(kDocuments) + 1) << "and the empty feeder";
  EXPECT_LT(calls::ScanStackSpread(), 256u) << "the handler ran inside itself";
}

}  // namespace
