// Image files by name, from every writer: written whole or not at all. An
// image a writer does not take is refused before its file is touched; a
// write that fails half way (here a file-size limit, as a full disk would)
// leaves what stood under the name before and nothing beside it; a link at
// the name is replaced, never written through.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "imaging/dib_output.h"
#include "imaging/endorsement/endorse.h"
#include "imaging/gray_writers.h"
#include "imaging/image_files.h"
#include "imaging/windows/image_window.h"
#include "imaging_support.h"
#include "platform/memory.h"
#include "platform/testing/sandbox.h"

namespace {

// The outputs' settings: no optical check, the codec's JPEG quality.
const DibOutputSettings kOutput{};
const ImageFileSettings kFiles{};

namespace fs = std::filesystem;
using imaging_test::AsRaw;

std::uint32_t Noise(int x, int y) {
  std::uint32_t v = static_cast<std::uint32_t>(x) * 2654435761u ^ static_cast<std::uint32_t>(y) * 40503u;
  v ^= v >> 13;
  return (v * 2246822519u) >> 24;
}

class OutputFiles : public ::testing::Test {
 protected:
  void SetUp() override { box.writeFile("source.bin", std::string(100000, 's')); }
  plat::testing::Sandbox box;
  // The names in the current folder.
  std::vector<std::string> Folder() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(box.cwd())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(OutputFiles, G4FileRefusesAnImageBeforeTouchingTheFile) {
  auto bw = imaging_test::RandomBW(64, 16, 200, 3);
  auto gray = imaging_test::MakeRaw(64, 16, 8, 200, Noise);
  auto noRows = imaging_test::RandomBW(64, 16, 200, 3);
  AsRaw(noRows)->height = 0;
  auto narrow = imaging_test::RandomBW(64, 16, 200, 3);
  AsRaw(narrow)->width = -5;
  box.writeFile("old.tif", "old");
  for (std::vector<std::uint8_t>* image : {&gray, &noRows, &narrow}) {
    EXPECT_EQ(funcWriteG4File("old.tif", AsRaw(*image), kFiles), -232);
    EXPECT_EQ(funcWriteG4File("new.tif", AsRaw(*image), kFiles), -232);
  }
  EXPECT_EQ(funcWriteG4File("old.tif", nullptr, kFiles), -232);
  EXPECT_EQ(box.readFile("old.tif"), "old");
  EXPECT_EQ(Folder(), (std::vector<std::string>{"old.tif", "source.bin"}));
  // Into memory alike: an image without rows is not written.
  char name[40];
  win::HGLOBAL h = win::GlobalAlloc(win::GMEM_FIXED | win::GMEM_ZEROINIT, 4096);
  plat::FormatMemoryName(win::GlobalLock(h), name, sizeof name);
  EXPECT_EQ(funcWriteG4File(name, AsRaw(noRows), kFiles), -552);
  win::GlobalUnlock(h);
  win::GlobalFree(h);
  // A good image replaces the file whole; libtiff reads it back.
  ASSERT_EQ(funcWriteG4File("old.tif", AsRaw(bw), kFiles), 1);
  const imaging_test::TiffInfo t = imaging_test::ReadTiff(box.hostPath("old.tif"));
  ASSERT_TRUE(t.ok);
  EXPECT_EQ(t.rows, std::vector<std::uint8_t>(bw.begin() + 8, bw.end()));
  EXPECT_EQ(Folder(), (std::vector<std::string>{"old.tif", "source.bin"}));
}

// One writer by name: its status.
struct Writer {
  const char* name;
  std::function<int(const char* file)> write;
};

std::vector<Writer> Writers() {
  static auto bw = imaging_test::RandomBW(1600, 800, 200, 9);
  static auto gray = imaging_test::MakeRaw(1600, 800, 8, 200, Noise);
  static auto dib = imaging_test::MakeDib(1600, 800, 8, Noise);
  static auto bwRows = imaging_test::MakeDib(1600, 800, 1, [](int x, int y) { return Noise(x, y) & 1; });
  auto kz = [](int mode) {
    return [mode](const char* file) {
      std::vector<std::uint8_t> copy = dib;
      return KZ_CompressDIB(copy.data(), file, mode, 0, 0, 128, 300, nullptr, kOutput);
    };
  };
  return {
      {"G4 file", [](const char* f) { return funcWriteG4File(f, AsRaw(bw), kFiles); }},
      {"gray BMP", [](const char* f) { return funcWriteGrayFile(f, AsRaw(gray), 3, kFiles); }},
      {"gray JPEG", [](const char* f) { return funcWriteGrayFile(f, AsRaw(gray), 4, kFiles); }},
      {"own BMP", [](const char* f) { return funcCompressImageBMP(f, AsRaw(gray), 0); }},
      {"bitmap TIFF", kz(1)},
      {"bitmap BMP", kz(3)},
      {"bitmap JPEG", kz(4)},
      {"bitmap GIF", kz(5)},
      {"bitmap PCX", kz(6)},
      {"raw to TIFF", [](const char* f) { return funcConvImageToFile(AsRaw(gray), 128, 1, 1, 1, f, kFiles); }},
      {"raw to half BMP", [](const char* f) { return funcConvImageToFile(AsRaw(gray), 128, 2, 8, 3, f, kFiles); }},
      {"raw BMP", [](const char* f) {
         return funcRawToBMP(f, bwRows.data() + 48, 1600, 800, 1, 200, 200);
       }},
      {"file copy", [](const char* f) { return static_cast<int>(funcCopyFile("source.bin", f)); }},
  };
}

TEST_F(OutputFiles, WriteFailingHalfWayLeavesTheOldFileAndNothingElse) {
  struct rlimit saved;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  auto* previous = ::signal(SIGXFSZ, SIG_IGN);
  for (const Writer& w : Writers()) {
    box.writeFile("out.img", "old");
    struct rlimit small = saved;
    small.rlim_cur = 8 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const int result = w.write("out.img");
    ::setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_LT(result, 0) << w.name;
    EXPECT_EQ(box.readFile("out.img"), "old") << w.name;
    EXPECT_EQ(Folder(), (std::vector<std::string>{"out.img", "source.bin"})) << w.name;
  }
  ::signal(SIGXFSZ, previous);
}

TEST_F(OutputFiles, LinkAtTheNameIsReplacedNotWrittenThrough) {
  for (const Writer& w : Writers()) {
    box.writeFile("precious.txt", "keep");
    std::error_code ec;
    fs::remove(box.hostPath("out.img"), ec);
    fs::create_symlink(box.hostPath("precious.txt"), box.hostPath("out.img"));
    EXPECT_GE(w.write("out.img"), 0) << w.name;
    EXPECT_EQ(box.readFile("precious.txt"), "keep") << w.name;
    struct stat st;
    ASSERT_EQ(::lstat(box.hostPath("out.img").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode)) << w.name;
    EXPECT_GT(st.st_size, 1000) << w.name;
  }
}

// A memory block too small for the file image: refused, repeatedly,
// without keeping anything of the attempt (the sanitizer build checks
// that nothing leaks).
TEST_F(OutputFiles, MemoryBlockTooSmallForTheHeaderKeepsNothing) {
  auto gray = imaging_test::MakeRaw(64, 16, 8, 200, Noise);
  win::HGLOBAL h = win::GlobalAlloc(win::GMEM_FIXED | win::GMEM_ZEROINIT, 32);
  char name[40];
  plat::FormatMemoryName(win::GlobalLock(h), name, sizeof name);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(funcWriteGrayFile(name, AsRaw(gray), 3, kFiles), -232);
    EXPECT_EQ(funcWriteGrayFile(name, AsRaw(gray), 4, kFiles), -232);
  }
  win::GlobalUnlock(h);
  win::GlobalFree(h);
}

}  // namespace
