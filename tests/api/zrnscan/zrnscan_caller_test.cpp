// ZRNScan's caller errors: every output it is given is checked before the
// document is fed, so a mistake costs no cheque; and the codes of a cause
// that the file scan calls share with it.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/state.h"
#include "platform/devices/zo2viv/zo2viv_synth.h"
#include "platform/memory.h"
#include "tests/api/zrnscan/zrnscan_fixture.h"
#include "tests/support/folder_names.h"

namespace zrnscantest {
namespace {

using testsupport::FolderNames;

// Runs fn with writes limited to `bytes` per file, as on a full disk.
int WithFullDisk(long bytes, const std::function<int()>& fn) {
  struct rlimit saved;
  ::getrlimit(RLIMIT_FSIZE, &saved);
  struct rlimit small = saved;
  small.rlim_cur = static_cast<rlim_t>(bytes);
  auto* previous = ::signal(SIGXFSZ, SIG_IGN);
  ::setrlimit(RLIMIT_FSIZE, &small);
  const int r = fn();
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::signal(SIGXFSZ, previous);
  return r;
}

class ZRNScanCaller : public ZRNScanRoad {
 protected:
  void SetUp() override {
    Start(zo2viv::Model::Rk230);
    first_ = Cheque(301);
    zo2viv::LoadDeck({zo2viv::FromSpec(first_), zo2viv::FromSpec(Cheque(302))});
  }
  // Nothing was fed, nothing written, and the failure left no record.
  void ExpectNothingMoved(const std::string& what) {
    EXPECT_TRUE(zo2viv::FedDocuments().empty()) << what;
    EXPECT_EQ(zo2viv::FeederCount(), 2u) << what;
    EXPECT_EQ(FolderNames(Host(".\\images")), std::vector<std::string>{}) << what;
  }
  synth::DocumentSpec first_;
};

// Each output's mistakes: a name longer than the 255 characters the
// library takes, a missing folder, a folder given as the name, an "MD:"
// name outside the library's memory, two outputs naming one file, and with
// option 0x80 a gray buffer of the caller's own. Each is answered before
// the feed; the cheque refused is the one the next good call scans.
TEST_F(ZRNScanCaller, MistakesAreRefusedBeforeTheFeed) {
  std::string tooLong = ".\\images\\" + std::string(300, 'n') + ".tif";
  std::vector<char> own(4'000'000, 0);   // a buffer of the caller's own
  // Blocks of the library's memory without the room of the largest image
  // the scanner delivers (QUOR_MEMORY_IMAGE_BYTES_RK200).
  char* tiny = static_cast<char*>(ZRNScanAllocBuffer(1000));
  char* small = static_cast<char*>(ZRNScanAllocBuffer(QUOR_MEMORY_IMAGE_BYTES_RK200 - 1));
  char* room = static_cast<char*>(ZRNScanAllocBuffer(QUOR_MEMORY_IMAGE_BYTES_RK200));
  ASSERT_TRUE(tiny != nullptr && small != nullptr && room != nullptr);
  char tinyName[48], smallName[48], pastStart[48];
  plat::FormatMemoryName(tiny, tinyName, sizeof tinyName);
  plat::FormatMemoryName(small, smallName, sizeof smallName);
  plat::FormatMemoryName(room + 1, pastStart, sizeof pastStart);   // the room less a byte from there
  struct Case {
    const char* name;
    int options;
    std::string frontBW, rearBW, frontGray, rearGray;
    char* grayBuffer;
    int result;
  } cases[] = {
      {"front name too long", 1, tooLong, "", "", "", nullptr, -103},
      {"rear name too long", 1, ".\\images\\f.tif", tooLong, "", "", nullptr, -103},
      {"gray name too long", 1, "", "", tooLong, "", nullptr, -103},
      {"front in a missing folder", 1, ".\\nowhere\\f.tif", "", "", "", nullptr, -105},
      {"rear in a missing folder", 1, ".\\images\\f.tif", ".\\nowhere\\r.tif", "", "", nullptr, -105},
      {"gray in a missing folder", 1, "", "", "", ".\\nowhere\\g.jpg", nullptr, -105},
      {"front a folder", 1, ".\\images", "", "", "", nullptr, -105},
      {"gray a folder", 1, "", "", ".\\images", "", nullptr, -105},
      {"front in memory the library does not know", 1, "MD:4096", "", "", "", nullptr, -552},
      {"rear in memory the library does not know", 1, "", "MD:4096", "", "", nullptr, -552},
      {"gray in memory the library does not know", 1, "", "", "MD:12345678", "", nullptr, -552},
      {"front and rear one file", 1, ".\\images\\f.tif", ".\\images\\f.tif", "", "", nullptr, -103},
      {"front and rear one file, spelt apart", 1, ".\\images\\f.tif", ".\\images\\.\\f.tif", "", "", nullptr, -103},
      {"front and its gray copy one file", 1, ".\\images\\f.tif", "", ".\\images\\f.tif", "", nullptr, -103},
      {"option 0x80, a front buffer of the caller's own", 0x81, "", "", "", "", own.data(), -552},
      {"front into a block of 1000 bytes", 1, tinyName, "", "", "", nullptr, -552},
      {"rear into a block a byte short", 1, "", smallName, "", "", nullptr, -552},
      {"front into a block from its second byte", 1, pastStart, "", "", "", nullptr, -552},
      {"gray copy into a block a byte short", 1, "", "", smallName, "", nullptr, -552},
      {"option 0x80, a block of 1000 bytes", 0x81, "", "", "", "", tiny, -552},
      {"option 0x80, a block a byte short", 0x81, "", "", "", "", small, -552},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    QUORSetParam(156, c.options);
    std::string names[4] = {c.frontBW, c.rearBW, c.frontGray, c.rearGray};
    char* p[4];
    for (int i = 0; i < 4; ++i) p[i] = names[i].empty() ? nullptr : names[i].data();
    if (c.grayBuffer != nullptr) p[2] = c.grayBuffer;
    char line[256] = "x";
    int quality = 7, contrast = 7;
    IQAResults status{};
    EXPECT_EQ(ZRNScan(p[0], p[1], p[2], p[3], line, &quality, &contrast, &status), c.result);
    EXPECT_EQ(quality, -1);
    EXPECT_STREQ(line, "");
    EXPECT_EQ(own[0], 0);
    ExpectNothingMoved(c.name);
  }
  bool reported = false;
  for (const std::string& l : InfoLines()) reported |= !l.empty() && (l[0] == 'D' || l[0] == 'E');
  EXPECT_FALSE(reported) << "a refused call scanned no document to report";

  QUORSetParam(156, 1);
  const Scan s = Run(".\\images\\f.tif", ".\\images\\r.tif");
  ASSERT_EQ(s.result, 0);
  EXPECT_EQ(s.codeLine, Formatted(first_.codeLine)) << "the refused cheque, kept in the feeder";
  EXPECT_EQ(zo2viv::FedDocuments().size(), 1u);
  // A block with the room takes the image.
  QUORSetParam(156, 0x81);
  char line[256];
  int quality = 0, contrast = 0;
  ASSERT_EQ(ZRNScan(nullptr, nullptr, room, nullptr, line, &quality, &contrast, nullptr), 0);
  EXPECT_EQ(reinterpret_cast<const RawImage*>(room)->bitsPerPixel, 8);
  for (char* block : {tiny, small, room}) ZRNScanFreeBuffer(block);
}

// The room a block needs is the memory scan calls' room of the connected
// family for the side: the colour room for a gray side in colour on the
// RK200 family. A block a byte short is refused before the feed, and one
// with the room takes the image.
TEST_F(ZRNScanCaller, ABlockNeedsTheRoomOfTheSidesLargestImage) {
  QUORSetParam(156, 0x81);
  QUORSetParam(QUOR_PARAM_FRONT_COLOUR, QUOR_COLOUR_ON);
  char* short1 = static_cast<char*>(ZRNScanAllocBuffer(QUOR_MEMORY_IMAGE_BYTES_RK200_COLOUR - 1));
  char* colour = static_cast<char*>(ZRNScanAllocBuffer(QUOR_MEMORY_IMAGE_BYTES_RK200_COLOUR));
  char* gray = static_cast<char*>(ZRNScanAllocBuffer(QUOR_MEMORY_IMAGE_BYTES_RK200));
  char line[256];
  int quality = 0, contrast = 0;
  EXPECT_EQ(ZRNScan(nullptr, nullptr, short1, gray, line, &quality, &contrast, nullptr), -552);
  ExpectNothingMoved("a colour front into a block a byte short of the colour room");
  ASSERT_EQ(ZRNScan(nullptr, nullptr, colour, gray, line, &quality, &contrast, nullptr), 0);
  EXPECT_EQ(reinterpret_cast<const RawImage*>(colour)->bitsPerPixel, 24);
  EXPECT_EQ(reinterpret_cast<const RawImage*>(gray)->bitsPerPixel, 8);
  QUORSetParam(QUOR_PARAM_FRONT_COLOUR, QUOR_COLOUR_OFF);
  for (char* block : {short1, colour, gray}) ZRNScanFreeBuffer(block);
}

TEST_F(ZRNScanCaller, FolderThatCannotBeWrittenIsRefusedBeforeTheFeed) {
  if (::geteuid() == 0) GTEST_SKIP() << "a read-only folder is writable for root";
  win::CreateDirectoryA(".\\locked", nullptr);
  ::chmod(Host(".\\locked").c_str(), 0555);
  const int r = Run(".\\images\\f.tif", "", ".\\locked\\g.jpg").result;
  ::chmod(Host(".\\locked").c_str(), 0755);
  EXPECT_EQ(r, -105);
  ExpectNothingMoved("read-only folder");
}

// Without an initialised library, before QUORInit and after QUORExit,
// ZRNScan answers -100 ("Not Initialized"): nothing is fed or written and
// the code line stays empty.
TEST_F(ZRNScanRoad, WithoutTheLibraryNothingIsFedOrWritten) {
  zo2viv::DeviceSetup setup;
  setup.model = zo2viv::Model::Rk230;
  zo2viv::Reset(setup);
  win::CreateDirectoryA(".\\images", nullptr);
  zo2viv::LoadDeck({zo2viv::FromSpec(Cheque(311))});
  ASSERT_FALSE(g_bInitialised);
  const Scan before = Run(".\\images\\f.tif", ".\\images\\b.tif", ".\\images\\g.jpg");
  EXPECT_EQ(before.result, -100);
  EXPECT_EQ(before.codeLine, "");
  EXPECT_TRUE(zo2viv::FedDocuments().empty());
  EXPECT_EQ(FolderNames(Host(".\\images")), std::vector<std::string>{});

  Start(zo2viv::Model::Rk230);
  zo2viv::LoadDeck({zo2viv::FromSpec(Cheque(312))});
  ASSERT_EQ(QUORExit(), 1);
  const Scan after = Run(".\\images\\f.tif", ".\\images\\b.tif", ".\\images\\g.jpg");
  EXPECT_EQ(after.result, -100);
  EXPECT_EQ(after.codeLine, "");
  EXPECT_TRUE(zo2viv::FedDocuments().empty());
  EXPECT_EQ(zo2viv::FeederCount(), 1u);
  EXPECT_EQ(FolderNames(Host(".\\images")), std::vector<std::string>{});
}

// One cause, one code, whichever call meets it: a folder given as a file
// name is -105 ("Error Opening File") before the feed, and a write that
// comes back short (a full disk) is -233 ("Error Disk Read/Write"), for
// the black-and-white and gray file scans and for each of ZRNScan's
// outputs. Nothing of a failed write stays.
TEST_F(ZRNScanCaller, OneCauseGetsOneCodeInEveryCall) {
  char size[16], rearSize[16], line[256], length[16];
  auto rivuzada = [&](const char* front) {
    return RIVUZada(7, front, size, ".\\images\\b.tif", rearSize, line, length);
  };
  auto gray = [&](const char* front, int format) {
    return RIVUZadaGray(7, front, size, format == 4 ? ".\\images\\b.jpg" : ".\\images\\b.bmp", rearSize, line, length,
                        format);
  };
  EXPECT_EQ(rivuzada(".\\images"), -105);
  EXPECT_EQ(gray(".\\images", 4), -105);
  EXPECT_EQ(Run(".\\images").result, -105);
  ExpectNothingMoved("a folder as the name");

  struct Case {
    const char* name;
    std::function<int()> call;
  } cases[] = {
      {"RIVUZada", [&] { return rivuzada(".\\images\\f.tif"); }},
      {"RIVUZadaGray JPEG", [&] { return gray(".\\images\\f.jpg", 4); }},
      {"RIVUZadaGray BMP", [&] { return gray(".\\images\\f.bmp", 3); }},
      {"ZRNScan front", [&] { return Run(".\\images\\f.tif").result; }},
      {"ZRNScan rear", [&] { return Run("", ".\\images\\r.tif").result; }},
      {"ZRNScan gray copy", [&] { return Run("", "", ".\\images\\g.jpg").result; }},
  };
  std::uint32_t seed = 310;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    zo2viv::LoadDeck({zo2viv::FromSpec(Cheque(++seed))});
    EXPECT_EQ(WithFullDisk(600, c.call), -233);
    EXPECT_EQ(FolderNames(Host(".\\images")), std::vector<std::string>{});
  }
}

// A write that fails once the cheque is read (a full disk, the images'
// folder removed since the check) fails the call with -233 but hands out
// the code line, the magnetic one as the scan read it: the caller knows
// which cheque went to the pocket without its images.
TEST_F(ZRNScanCaller, AWriteThatFailsOnceTheChequeIsReadHandsOutTheCodeLine) {
  static std::string folder;
  folder = Host(".\\images");
  struct Case {
    const char* name;
    std::string frontBW, rearBW, frontGray;
    bool removeFolder;
  } cases[] = {
      {"front, full disk", ".\\images\\f.tif", "", "", false},
      {"rear, full disk", "", ".\\images\\r.tif", "", false},
      {"gray copy, full disk", "", "", ".\\images\\g.jpg", false},
      {"front, folder removed", ".\\images\\f.tif", "", "", true},
      {"gray copy, folder removed", "", "", ".\\images\\g.jpg", true},
  };
  std::uint32_t seed = 330;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    win::CreateDirectoryA(".\\images", nullptr);
    const synth::DocumentSpec spec = Cheque(++seed);
    zo2viv::LoadDeck({zo2viv::FromSpec(spec)});
    if (c.removeFolder) {
      funcSetUpCallBack(VBMICR, [](std::uint32_t) {
        std::filesystem::remove_all(folder);
        return 0;
      });
    }
    Scan r;
    if (c.removeFolder) {
      r = Run(c.frontBW, c.rearBW, c.frontGray);
    } else {
      WithFullDisk(600, [&] {
        r = Run(c.frontBW, c.rearBW, c.frontGray);
        return r.result;
      });
    }
    funcSetUpCallBack(VBMICR, nullptr);
    EXPECT_EQ(r.result, -233);
    EXPECT_EQ(r.codeLine, Formatted(spec.codeLine));
    EXPECT_EQ(r.quality, -1);
    EXPECT_EQ(zo2viv::FeederCount(), 0u) << "the cheque was fed";
    if (std::filesystem::exists(folder)) {
      EXPECT_EQ(FolderNames(folder), std::vector<std::string>{});
    }
  }
}

}  // namespace
}  // namespace zrnscantest
