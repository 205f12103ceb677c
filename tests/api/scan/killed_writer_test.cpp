// A scanning process that is killed leaves nothing behind: a child process
// initialises the library on a simulated scanner and scans one cheque
// after another into the image folder, and is killed at several points:
// by SIGKILL from its own code-line callback (the outputs' names are
// reserved, no image is written yet), by SIGKILL from outside at a range of
// moments, and by SIGXFSZ under a small file-size limit inside the writers
// (the library's Group 4 and BMP writers, and the RK400 device library
// writing its own files). Afterwards the image folder and the current
// folder hold no staging file, and every image in the folder is whole.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <tiffio.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "api/include/quorapi.h"
#include "api/library_reset.h"
#include "platform/devices/rk4dll/rk4dll_sim.h"
#include "platform/devices/rk4dll/rk4dll_synth.h"
#include "platform/devices/zo2viv/zo2viv_sim.h"
#include "platform/devices/zo2viv/zo2viv_synth.h"
#include "platform/files.h"
#include "platform/synth/synth.h"
#include "platform/testing/sandbox.h"
#include "tests/api/scan/capture_fixture.h"

namespace {

namespace fs = std::filesystem;

// Every cheque of a deck is drawn when it enters the feeder, which under the
// sanitizers takes a second or more a cheque: a few are enough for the
// kills to fall inside the scans.
constexpr int kDeck = 6;

// The child's exit codes when it was not killed.
constexpr int kChildInitFailed = 10;
constexpr int kChildScanFailed = 11;

int g_progress = -1;   // the child's end of the pipe to the parent

int KillFromCallBack(std::uint32_t) {
  ::raise(SIGKILL);
  return 0;
}

enum class Family { RK200, RK400 };

class KilledWriter : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!plat::testing::UnnamedStagingAvailable(sandbox_.cwd()))
      GTEST_SKIP() << "the file system of " << sandbox_.cwd() << " has no unnamed files (the named staging road "
                   << "leaves its hidden files when a writer is killed)";
  }

  // Prepares the scanner of the family in the sandbox (the child inherits
  // it), with a deck of synthetic cheques.
  void ClearImages() {
    if (fs::exists(sandbox_.hostPath(".\\images")))
      for (const auto& e : fs::directory_iterator(sandbox_.hostPath(".\\images"))) fs::remove(e.path());
  }
  void Prepare(Family family) {
    ClearImages();
    std::vector<synth::DocumentSpec> specs = synth::DefaultDeck(4900, kDeck).docs;
    if (family == Family::RK200) {
      funcResetLibraryState();
      zo2viv::DeviceSetup setup;
      setup.model = zo2viv::Model::Rk205;
      zo2viv::Reset(setup);
      std::vector<zo2viv::Document> deck;
      for (const auto& s : specs) deck.push_back(zo2viv::FromSpec(s));
      zo2viv::LoadDeck(deck);
      sandbox_.writeFile(".\\rk4cfg.tmp", "");
      sandbox_.writeFile("C:\\WINDOWS\\rivuzada.ini", "[SCANNER]\r\nType=200\r\n");
      win::CreateDirectoryA(".\\images", nullptr);
    } else {
      capturetest::SetUpScsiScanner(sandbox_, rk4dll::Model::Rk400Mrv, 400);
      std::vector<rk4dll::Document> deck;
      for (const auto& s : specs) deck.push_back(rk4dll::FromSpec(s));
      rk4dll::LoadDeck(deck);
    }
  }

  // Runs the scan loop in a child: one document to settle the job's
  // settings, then the file-size limit (0: none), then a byte to the
  // parent and a document after another until the deck is empty. Answers
  // the child's wait status; act runs in the parent meanwhile.
  // A child that is killed from outside waits for its kill when the deck
  // runs out first (a fast machine), so that every kill finds it alive.
  int ScanInChild(int format, rlim_t limit, bool killInCallBack, const std::function<void(pid_t, int)>& act,
                  bool awaitKill = false) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(pipeFds[0]);
      g_progress = pipeFds[1];
      const int result = ScanLoop(format, limit, killInCallBack);
      while (awaitKill && result == 0) ::pause();
      ::_exit(result);
    }
    ::close(pipeFds[1]);
    act(pid, pipeFds[0]);
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
  }

  static int ScanLoop(int format, rlim_t limit, bool killInCallBack) {
    if (QUORInit() != QUOR_STATUS_DONE) return kChildInitFailed;
    for (int i = 0; i < kDeck; ++i) {
      char front[64], rear[64], frontSize[16], rearSize[16], line[128], length[16];
      // The RK400 device writes its gray images as BMP files.
      const char* ext = format == QUOR_FORMAT_G4_TIFF ? "tif" : "bmp";
      std::snprintf(front, sizeof front, ".\\images\\f%04d.%s", i, ext);
      std::snprintf(rear, sizeof rear, ".\\images\\b%04d.%s", i, ext);
      if (i == 1) {
        if (limit != 0) {
          const rlimit fsize = {limit, limit};
          ::setrlimit(RLIMIT_FSIZE, &fsize);
        }
        if (killInCallBack) funcSetUpCallBack(VBMICR, KillFromCallBack);
        const char started = 's';
        if (::write(g_progress, &started, 1) != 1) return kChildScanFailed;
      }
      const int r = format == QUOR_FORMAT_G4_TIFF
                        ? RIVUZada(QUOR_JOB_ALL, front, frontSize, rear, rearSize, line, length)
                        : RIVUZadaGray(QUOR_JOB_ALL, front, frontSize, rear, rearSize, line, length, format);
      if (r < 0) return r == QUOR_STATUS_FEEDER_EMPTY ? 0 : kChildScanFailed;
    }
    QUORExit();
    return 0;
  }

  // What the child left: the staging files, and the images that are not
  // whole (a TIFF libtiff cannot decode, a BMP shorter than its header
  // says).
  std::vector<std::string> LeftBehind() const {
    std::vector<std::string> out;
    for (const std::string& folder : {sandbox_.cwd(), sandbox_.hostPath(".\\images")}) {
      for (const auto& e : fs::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (name[0] == '.' || name.find(".tmp.") != std::string::npos) out.push_back(name);
        else if (e.path().extension() == ".tif" && !WholeTiff(e.path().string())) out.push_back(name + " (torn)");
        else if (e.path().extension() == ".bmp" && !WholeBmp(e.path().string())) out.push_back(name + " (torn)");
      }
    }
    return out;
  }

  // The staging names among what the child left, and the rest.
  static std::vector<std::string> Staging(std::vector<std::string>& left) {
    std::vector<std::string> staging, rest;
    for (const std::string& n : left)
      (n.rfind(plat::kStagingPrefix, 0) == 0 ? staging : rest).push_back(n);
    left = rest;
    return staging;
  }

  // Runs body in a child with the file calls' seam stopping it at call
  // `killAt` (-1: never) once `arm` says so; the child reports the count
  // of calls it made through the pipe when it ends by itself. Answers the
  // wait status and, through *calls, that count.
  static int InChild(int killAt, const std::function<void(const std::function<void()>& arm)>& body, int* calls) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(pipeFds[0]);
      static int count = 0;
      static int at = -1;
      at = killAt;
      body([] {
        plat::testing::SetFileCallFault([](plat::testing::FileCall) {
          if (count++ == at) ::raise(SIGKILL);
          return 0;
        });
      });
      const int n = count;
      if (::write(pipeFds[1], &n, sizeof n) != sizeof n) ::_exit(kChildScanFailed);
      ::_exit(0);
    }
    ::close(pipeFds[1]);
    int n = -1;
    if (::read(pipeFds[0], &n, sizeof n) == sizeof n && calls != nullptr) *calls = n;
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
  }

  static bool WholeTiff(const std::string& path) {
    TIFFSetWarningHandler(nullptr);
    TIFFSetErrorHandler(nullptr);
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (tif == nullptr) return false;
    std::vector<unsigned char> strip(static_cast<std::size_t>(TIFFStripSize(tif)));
    bool whole = true;
    for (tstrip_t s = 0; s < TIFFNumberOfStrips(tif) && whole; ++s)
      whole = TIFFReadEncodedStrip(tif, s, strip.data(), static_cast<tmsize_t>(strip.size())) >= 0;
    TIFFClose(tif);
    return whole;
  }

  static bool WholeBmp(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    unsigned char header[6] = {};
    const bool read = std::fread(header, 1, sizeof header, f) == sizeof header;
    std::fclose(f);
    const std::uintmax_t declared = header[2] | header[3] << 8 | header[4] << 16 | std::uintmax_t{header[5]} << 24;
    return read && header[0] == 'B' && header[1] == 'M' && declared == fs::file_size(path);
  }

  static void WaitForStart(int progress) {
    char byte;
    ASSERT_EQ(::read(progress, &byte, 1), 1) << "the child did not start scanning";
  }

  plat::testing::Sandbox sandbox_;
};

::testing::AssertionResult KilledBy(int status, int signal) {
  if (WIFSIGNALED(status) && WTERMSIG(status) == signal) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "wait status " << status << ", exit " << WEXITSTATUS(status);
}

TEST_F(KilledWriter, KilledWhileTheScanWaitsForItsImages) {
  Prepare(Family::RK200);
  const int status = ScanInChild(QUOR_FORMAT_G4_TIFF, 0, true, [](pid_t, int progress) { WaitForStart(progress); });
  EXPECT_TRUE(KilledBy(status, SIGKILL));
  EXPECT_EQ(LeftBehind(), std::vector<std::string>{});
}

TEST_F(KilledWriter, KilledAtAnyMomentOfAScanLeavesNoPartOfAFile) {
  // The parent's scanner is not touched by its children: one deck serves
  // every child.
  Prepare(Family::RK200);
  for (int delayMs : {0, 2, 5, 11, 23, 47, 95}) {
    SCOPED_TRACE(delayMs);
    ClearImages();
    const int status = ScanInChild(QUOR_FORMAT_G4_TIFF, 0, false, [delayMs](pid_t pid, int progress) {
      WaitForStart(progress);
      std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
      ::kill(pid, SIGKILL);
    }, true);
    EXPECT_TRUE(KilledBy(status, SIGKILL));
    EXPECT_EQ(LeftBehind(), std::vector<std::string>{});
  }
}

// The file-size limit stops the writer inside its write: the library's
// Group 4 and BMP writers, and the device library writing the files it
// was named (RIVUZadaGray with format 0 on the RK400 family).
TEST_F(KilledWriter, KilledInsideTheWritersByTheFileSizeLimit) {
  const struct {
    const char* what;
    Family family;
    int format;
    rlim_t limit;
  } kCases[] = {
      {"Group 4 TIFF", Family::RK200, QUOR_FORMAT_G4_TIFF, 2048},
      {"BMP", Family::RK200, QUOR_FORMAT_BMP, 65536},
      {"device's own files", Family::RK400, QUOR_FORMAT_DEVICE, 65536},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    Prepare(c.family);
    const int status = ScanInChild(c.format, c.limit, false, [](pid_t, int progress) { WaitForStart(progress); });
    EXPECT_TRUE(KilledBy(status, SIGXFSZ));
    EXPECT_EQ(LeftBehind(), std::vector<std::string>{});
    if (c.family == Family::RK400) capturetest::TearDownScsiScanner();
  }
}

// A kill at each system call of putting a scan's two images in place:
// every image left is whole, the staging names it may leave are removed by
// the next process that writes into the folder, and that process scans
// as ever.
TEST_F(KilledWriter, KilledAtEachSystemCallOfPuttingTheImagesInPlace) {
  Prepare(Family::RK200);
  auto scan = [](int index) {
    char front[64], rear[64], frontSize[16], rearSize[16], line[128], length[16];
    std::snprintf(front, sizeof front, ".\\images\\f%04d.tif", index % 2);
    std::snprintf(rear, sizeof rear, ".\\images\\b%04d.tif", index % 2);
    return RIVUZada(QUOR_JOB_ALL, front, frontSize, rear, rearSize, line, length);
  };
  // Two scans settle the job and leave two images under the names the
  // third replaces.
  auto body = [&](const std::function<void()>& arm) {
    if (QUORInit() != QUOR_STATUS_DONE) ::_exit(kChildInitFailed);
    if (scan(0) != 0 || scan(1) != 0) ::_exit(kChildScanFailed);
    arm();
    if (scan(2) != 0) ::_exit(kChildScanFailed);
  };
  int calls = 0;
  ASSERT_EQ(InChild(-1, body, &calls), 0);
  ASSERT_GT(calls, 8);
  for (int k = 0; k < calls; ++k) {
    SCOPED_TRACE(k);
    ClearImages();
    EXPECT_TRUE(KilledBy(InChild(k, body, nullptr), SIGKILL));
    std::vector<std::string> left = LeftBehind();
    const std::size_t staging = Staging(left).size();
    EXPECT_EQ(left, std::vector<std::string>{});
    // The next process to write there.
    EXPECT_EQ(InChild(-1, [&](const std::function<void()>&) {
      if (QUORInit() != QUOR_STATUS_DONE) ::_exit(kChildInitFailed);
      if (scan(0) != 0) ::_exit(kChildScanFailed);
    }, nullptr), 0);
    EXPECT_EQ(LeftBehind(), std::vector<std::string>{});
    RecordProperty("kill at call " + std::to_string(k + 1) + " of the third scan",
                   std::to_string(staging) + " staging name(s) left, no torn image; none after the next process's scan");
  }
}

// The same for the device configuration file QUORInit writes and rewrites
// in the current folder: killed at each system call of those rewrites, it
// is left whole, and the next QUORInit removes the staging names left.
TEST_F(KilledWriter, KilledAtEachSystemCallOfTheConfigurationRewrites) {
  Prepare(Family::RK200);
  auto body = [](const std::function<void()>& arm) {
    arm();
    if (QUORInit() != QUOR_STATUS_DONE) ::_exit(kChildInitFailed);
  };
  int calls = 0;
  ASSERT_EQ(InChild(-1, body, &calls), 0);
  ASSERT_GT(calls, 4);
  for (int k = 0; k < calls; ++k) {
    SCOPED_TRACE(k);
    sandbox_.writeFile(".\\rk4cfg.tmp", "");
    EXPECT_TRUE(KilledBy(InChild(k, body, nullptr), SIGKILL));
    std::vector<std::string> left = LeftBehind();
    const std::size_t staging = Staging(left).size();
    EXPECT_EQ(left, std::vector<std::string>{});
    // Whole lines: the empty file as it was, or a whole rewrite.
    const std::string config = sandbox_.readFile(".\\rk4cfg.tmp");
    EXPECT_TRUE(config.empty() || (config.size() >= 2 && config.compare(config.size() - 2, 2, "\r\n") == 0)) << config;
    EXPECT_EQ(InChild(-1, [](const std::function<void()>&) {
      if (QUORInit() != QUOR_STATUS_DONE) ::_exit(kChildInitFailed);
    }, nullptr), 0);
    EXPECT_EQ(LeftBehind(), std::vector<std::string>{});
    RecordProperty("kill at call " + std::to_string(k + 1) + " of QUORInit",
                   std::to_string(staging) + " staging name(s) left, rk4cfg.tmp whole; none after the next QUORInit");
  }
}

}  // namespace
