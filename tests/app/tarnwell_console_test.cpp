// Tarnwell on a terminal: its command line and help, and what an
// unattended run prints and answers as its exit code, in-process over the
// simulated RK200-family scanner on the virtual clock.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/console.h"
#include "app/tarnwell.h"
#include "platform/devices/zo2viv/zo2viv_sim.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/modules.h"
#include "platform/testing/sandbox.h"
#include "platform/ui/winuser.h"

namespace {

// A stream whose text the test reads back.
class Captured {
 public:
  Captured() : file_(open_memstream(&data_, &size_)) {}
  ~Captured() {
    std::fclose(file_);
    std::free(data_);
  }
  std::FILE* file() const { return file_; }
  std::string text() {
    std::fflush(file_);
    return std::string(data_, size_);
  }

 private:
  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::FILE* file_;
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    out.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return out;
}

TEST(CommandLine, OptionsHelpAndMistakes) {
  struct Case {
    std::vector<const char*> args;
    bool help, headless, autoRun;
    const char* error;
  };
  const Case cases[] = {
      {{"Tarnwell"}, false, false, false, ""},
      {{"Tarnwell", "--headless", "--auto"}, false, true, true, ""},
      {{"Tarnwell", "-h"}, true, false, false, ""},
      {{"Tarnwell", "--help", "--headless"}, true, true, false, ""},
      {{"Tarnwell", "--rk400"}, false, false, false, "unknown option --rk400"},
      {{"Tarnwell", "images", "--headless"}, false, true, false, "unexpected argument images"},
  };
  for (const Case& c : cases) {
    const CommandLine l = ParseCommandLine(static_cast<int>(c.args.size()), c.args.data());
    SCOPED_TRACE(c.args.back());
    EXPECT_EQ(l.help, c.help);
    EXPECT_EQ(l.headless, c.headless);
    EXPECT_EQ(l.autoRun, c.autoRun);
    EXPECT_EQ(l.error, c.error);
  }
}

TEST(CommandLine, HelpNamesEveryOptionAndSetting) {
  const std::string help = HelpText();
  for (const char* word : {"--headless", "--auto", "--help", "QUOR_RK200_DECK", "QUOR_RK200_MODEL", "QUOR_RK400_DECK",
                           "QUOR_DEBUG_OUTPUT", "QUOR_WINDIR", "QUOR_TEMP", "QUOR_DRIVE_<X>", "QUOR_MODULE_DIR",
                           "Rivuzada.ini", "rk4cfg.tmp", "tarnwell.mcr", "Exit status"})
    EXPECT_NE(help.find(word), std::string::npos) << word;
}

TEST(ConsoleServices, BoxesBecomeLinesWithTheAnswerNobodyGave) {
  Captured err;
  ConsoleServices console(err.file());
  EXPECT_EQ(console.MessageBox(nullptr, "Missing file", "Error", win::MB_OK), win::IDOK);
  EXPECT_EQ(console.MessageBox(nullptr, "Go on?", "", win::MB_YESNO), win::IDNO);
  EXPECT_EQ(console.MessageBox(nullptr, "Again?", nullptr, win::MB_OKCANCEL), win::IDCANCEL);
  char name[64] = "x";
  win::OPENFILENAMEA ofn{};
  ofn.lpstrFile = name;
  ofn.nMaxFile = sizeof name;
  EXPECT_FALSE(console.OpenFileName(&ofn));
  EXPECT_EQ(err.text(), "Tarnwell: Error: Missing file\nTarnwell: Go on?\nTarnwell: Again?\n");
}

// The in-process run: rivuzada.ini in the sandbox's Windows folder, a
// deck in the simulated scanner, the console report on captured streams.
class TarnwellConsole : public ::testing::Test {
 protected:
  plat::testing::Sandbox box;
  Captured out, err;
  ConsoleReport report{out.file(), err.file()};
  ConsoleServices console{err.file()};

  void SetUp() override {
    ForgetClasses();   // the program registers its classes at every start
    box.writeFile("C:\\WINDOWS\\Rivuzada.ini", "[SCANNER]\r\nType=200\r\n[ACQ. SETUP]\r\nFileNamesTerminated=1\r\n");
    box.writeFile("rk4cfg.tmp", "");
    zo2viv::Reset(zo2viv::DeviceSetup{});
    App() = AppState{};
    App().autoRun = 1;
    App().reporter = &report;
    plat::SetUserServices(&console);
  }
  void TearDown() override {
    plat::SetUserServices(nullptr);
    App() = AppState{};
    plat::CancelAllEvents();
    ForgetClasses();
  }
  int Run() { return TarnwellMain(nullptr, win::SW_SHOWNORMAL); }
  static void ForgetClasses() {
    for (const char* name : {kMainClass, kPaneClass, kContainerClass}) win::UnregisterClassA(name, nullptr);
  }
};

TEST_F(TarnwellConsole, OneLinePerDocumentThenTheWaitAndTheSummary) {
  zo2viv::LoadDeck(zo2viv::DefaultDeck(7, 3));
  EXPECT_EQ(Run(), kExitOk);
  const std::vector<std::string> lines = Lines(out.text());
  ASSERT_EQ(lines.size(), 6u) << out.text();
  EXPECT_EQ(lines[0].rfind("Tarnwell: scanner ", 0), 0u) << lines[0];
  for (int i = 0; i < 3; ++i) {
    char head[64];
    std::snprintf(head, sizeof head, "%07d  .\\images\\f%07d.tif  .\\images\\b%07d.tif  E", i, i, i);
    EXPECT_EQ(lines[1 + i].rfind(head, 0), 0u) << lines[1 + i];
    EXPECT_EQ(lines[1 + i].substr(lines[1 + i].size() - 4), "  ok") << lines[1 + i];
  }
  EXPECT_EQ(lines[4], "Tarnwell: no document after 5 s; the scanner waits up to 10 s for its feeder");
  EXPECT_EQ(lines[5].rfind("Tarnwell: 3 documents, 0 with code-line rejects, ", 0), 0u) << lines[5];
  EXPECT_NE(lines[5].find(" per min."), std::string::npos) << lines[5];
  EXPECT_EQ(err.text(), "") << "an empty feeder after a good run is no failure";
}

// The report's own counts: documents, those with a reject ('@') in their
// code line, the rate from the scanner's start to the last document, and
// a failure on stderr at the end.
TEST(ConsoleReport, CountsDocumentsRejectsAndTheRate) {
  plat::testing::Sandbox box;   // the virtual clock
  Captured out, err;
  ConsoleReport report(out.file(), err.file());
  report.ScannerReady("ZRN  ", " Vantor Scanner Rk230 ", "1.07");
  plat::AdvanceClock(10000);
  report.Document(7, "f.tif", "b.tif", "E:123456789:12@4<", 0);
  plat::AdvanceClock(10000);
  report.Document(8, "f8.tif", "b8.tif", "", 0);
  report.Document(9, "f9.tif", "b9.tif", "", -217);
  report.RunEnded();
  report.RunEnded();   // once only
  EXPECT_EQ(out.text(),
            "Tarnwell: scanner ZRN Vantor Scanner Rk230, firmware 1.07; images in Images/, code lines in tarnwell.mcr\n"
            "0000007  f.tif  b.tif  E:123456789:12@4<  ok\n"
            "0000008  f8.tif  b8.tif  -  ok\n"
            "0000009  -  -  -  -217 Error Double Feed Detected\n"
            "Tarnwell: 2 documents, 1 with code-line rejects, 6 per min.\n");
  EXPECT_EQ(err.text(), "Tarnwell: the run stopped: -217 Error Double Feed Detected\n");
}

// With a person at the window the terminal hears only why it could not start.
TEST(ConsoleReport, WithAPersonOnlyAFailedStart) {
  Captured out, err;
  ConsoleReport report(out.file(), err.file(), false);
  report.ScannerReady("v", "p", "r");
  report.WaitingForDocuments(5000, 10000);
  report.Document(1, "f", "b", "E:1:", 0);
  report.Document(2, "f", "b", "", -220);
  report.RunEnded();
  EXPECT_EQ(out.text(), "");
  EXPECT_EQ(err.text(), "");
  report.StartFailed(-125, "the library found no scanner it could start");
  EXPECT_EQ(err.text(), "Tarnwell: cannot start: the library found no scanner it could start (-125 Error Scanner Missing)\n");
}

TEST_F(TarnwellConsole, EmptyFeederAtTheFirstDocumentStopsTheRunWithItsStatus) {
  zo2viv::LoadDeck({});
  EXPECT_EQ(Run(), kExitRunFailed) << err.text();
  const std::vector<std::string> lines = Lines(out.text());
  ASSERT_EQ(lines.size(), 4u) << out.text();
  EXPECT_EQ(lines[2], "0000000  -  -  -  -212 Please Load More Documents -- Input Feeder is Empty");
  EXPECT_EQ(lines[3], "Tarnwell: 0 documents, 0 with code-line rejects");
  EXPECT_EQ(err.text(), "Tarnwell: the run stopped: -212 Please Load More Documents -- Input Feeder is Empty\n");
}

TEST_F(TarnwellConsole, NoIniFileCannotStart) {
  box.writeFile("C:\\WINDOWS\\Rivuzada.ini", "");
  ASSERT_TRUE(win::DeleteFileA("C:\\WINDOWS\\Rivuzada.ini"));
  EXPECT_EQ(Run(), kExitCannotStart);
  const std::string e = err.text();
  EXPECT_NE(e.find("Tarnwell: Error: Get Default Rivuzada.ini from installation disk: Missing Rivuzada.ini "
                   "initialization file\n"),
            std::string::npos)
      << e;
  EXPECT_NE(e.find("Tarnwell: cannot start: no Rivuzada.ini in the Windows folder "), std::string::npos) << e;
  EXPECT_NE(e.find("(-557 Error Rivuzada.ini Not Found)\n"), std::string::npos) << e;
  EXPECT_EQ(out.text(), "");
}

TEST_F(TarnwellConsole, ImageFolderThatCannotBeMadeCannotStart) {
  box.writeFile("Images", "a file where the folder belongs");
  EXPECT_EQ(Run(), kExitCannotStart);
  EXPECT_NE(err.text().find("Tarnwell: cannot start: the image folder "), std::string::npos) << err.text();
  EXPECT_EQ(zo2viv::FedDocuments().size(), 0u) << "nothing is scanned";
}

TEST_F(TarnwellConsole, NoScannerCannotStart) {
  zo2viv::DeviceSetup absent;
  absent.present = false;
  zo2viv::Reset(absent);
  // Nor an RK400-family library where the library looks last.
  box.writeFile("C:\\modules\\keep", "");
  plat::SetModuleDir(box.hostPath("C:\\modules"));
  const int code = Run();
  plat::SetModuleDir("");
  EXPECT_EQ(code, kExitCannotStart);
  const std::string e = err.text();
  EXPECT_NE(e.find("Tarnwell: CREATE: QUORInit => "), std::string::npos) << e;
  EXPECT_NE(e.find("Tarnwell: cannot start: the library found no scanner it could start ("), std::string::npos) << e;
}

// One rule for the files a run writes: images of every format and the
// code-line file are for their owner only, whatever the umask allows.
TEST_F(TarnwellConsole, EveryFileARunWritesIsForItsOwnerOnly) {
  const mode_t umaskBefore = ::umask(022);
  struct Format {
    int imageFormat;
    const char* item;
    const char* front;
    const char* rear;
  };
  const Format formats[] = {{0, "0", "Images\\f0000000.tif", "Images\\b0000000.tif"},
                            {3, "1", "Images\\f0000001.jpg", "Images\\b0000001.jpg"},
                            {5, "2", "Images\\f0000002.bmp", "Images\\b0000002.bmp"}};
  for (const Format& f : formats) {
    SCOPED_TRACE(f.front);
    box.writeFile("C:\\WINDOWS\\win.ini", std::string("[Corvessantium TARNWELL]\r\nImageFormat=") +
                                             std::to_string(f.imageFormat) + "\r\nItemNumber=" + f.item + "\r\n");
    ForgetClasses();
    zo2viv::Reset(zo2viv::DeviceSetup{});
    zo2viv::LoadDeck(zo2viv::DefaultDeck(7, 1));
    App() = AppState{};
    App().autoRun = 1;
    App().reporter = &report;
    ASSERT_EQ(Run(), kExitOk) << err.text();
    for (const char* name : {f.front, f.rear, "tarnwell.mcr"}) {
      struct stat st{};
      ASSERT_EQ(::stat(box.hostPath(name).c_str(), &st), 0) << name;
      EXPECT_EQ(st.st_mode & 0777, 0600u) << name;
    }
  }
  ::umask(umaskBefore);
}

}  // namespace
