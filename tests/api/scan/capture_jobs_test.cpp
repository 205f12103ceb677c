// The scan calls' jobs, arguments and outputs through the RK200 back end:
// the set-up's job table with the configuration regenerated once per
// change, the name buffers and the file-name rule, the code-line copy,
// scans into memory, and Group 4 memory images.
#include <tiffio.h>

#include <cstring>
#include <string>

#include "api/include/quorapi.h"
#include "core/param_ids.h"
#include "devices/rk200/rk200_backend.h"
#include "devices/rk200/rk200_config.h"
#include "devices/rk400/rk400_cfg_file.h"
#include "platform/clock.h"
#include "platform/memory.h"
#include "tests/api/scan/capture_fixture.h"

namespace capturetest {
namespace {

using imaging_test::ReadTiff;

// A connected scanner whose ini asked for the front image only: the
// configuration it loaded scans no rear side.
class JobTest : public CaptureTest {
 protected:
  void SetUp() override {
    CaptureTest::SetUp();
    funcSetParam(kParamMicrEnable, 0);
    funcSetParam(kParamFrontOnly, 1);
    funcSetParam(kParamFrontRear, 0);
    ASSERT_EQ(funcMRVWriteIniFileRK200(funcRK400CfgFile()), 1);
    funcRK200HoldRegeneration(false);
    ASSERT_FALSE(zo2viv::ActiveConfig().rearEnable);
  }
};

TEST_F(JobTest, EachChangeOfJobLoadsTheJobsSettingsOnce) {
  struct {
    int job;
    std::size_t loads;   // configuration loads by this scan
    bool rear, codeLine;
  } steps[] = {{7, 1, true, true}, {1, 1, false, false}, {1, 0, false, false}, {7, 1, true, true}};
  int n = 0;
  for (const auto& step : steps) {
    SCOPED_TRACE(n);
    char read[32], formatted[32], f[32], b[32];
    std::snprintf(read, sizeof read, ":021000089: 55%d;", n);
    std::snprintf(formatted, sizeof formatted, "E:021000089:55%d;", n);
    std::snprintf(f, sizeof f, ".\\images\\f%d.tif", n);
    std::snprintf(b, sizeof b, ".\\images\\b%d.tif", n);
    zo2viv::LoadDeck({Doc(read, 20 + n)});
    // The previous document reaches its pocket.
    plat::AdvanceClock(1000);
    const std::size_t before = zo2viv::ConfigLoads().size();
    char frontSize[16], rearSize[16], line[128], length[16];
    ASSERT_EQ(RIVUZada(step.job, f, frontSize, b, rearSize, line, length), 0);
    EXPECT_EQ(zo2viv::ConfigLoads().size() - before, step.loads);
    EXPECT_EQ(zo2viv::ActiveConfig().rearEnable, step.rear);
    EXPECT_EQ(zo2viv::ActiveConfig().micrEnable, step.codeLine);
    EXPECT_TRUE(sandbox_.exists(f));
    EXPECT_EQ(sandbox_.exists(b), step.rear);
    EXPECT_EQ(std::string(rearSize) != "0", step.rear);
    EXPECT_STREQ(line, step.codeLine ? formatted : "");
    if (step.rear) {
      EXPECT_TRUE(ReadTiff(Host(b)).ok);
    }
    ++n;
  }
  EXPECT_FALSE(g_bConfigReloadPending);
  EXPECT_TRUE(zo2viv::Violations().empty());
}

// A reload the device refuses before the document is made again once the
// document is done: the call has what the settings the device kept gave
// (-235), and the next call has the job whole with no further reload.
TEST_F(JobTest, AReloadRefusedBeforeTheDocumentIsMadeAfterIt) {
  zo2viv::LoadDeck({Doc(":021000089: 550;", 20), Doc(":021000089: 551;", 21)});
  const std::size_t loads = zo2viv::ConfigLoads().size();
  const int tries = zo2viv::CountCalls(zo2viv::Call::InitDeviceFromFile);
  zo2viv::FailCall(zo2viv::Call::InitDeviceFromFile, 1, kRK2ErrFileNotFound);
  char frontSize[16], rearSize[16], line[128], length[16];
  EXPECT_EQ(RIVUZada(7, ".\\images\\f0.tif", frontSize, ".\\images\\b0.tif", rearSize, line, length), -235);
  EXPECT_TRUE(sandbox_.exists(".\\images\\f0.tif"));
  EXPECT_FALSE(sandbox_.exists(".\\images\\b0.tif"));
  EXPECT_STREQ(line, "");
  EXPECT_EQ(zo2viv::CountCalls(zo2viv::Call::InitDeviceFromFile) - tries, 2) << "refused, then made";
  EXPECT_EQ(zo2viv::ConfigLoads().size() - loads, 1u);
  EXPECT_TRUE(zo2viv::ActiveConfig().rearEnable);
  EXPECT_FALSE(g_bConfigReloadPending);

  plat::AdvanceClock(1000);
  EXPECT_EQ(RIVUZada(7, ".\\images\\f1.tif", frontSize, ".\\images\\b1.tif", rearSize, line, length), 0);
  EXPECT_TRUE(sandbox_.exists(".\\images\\b1.tif"));
  EXPECT_STREQ(line, "E:021000089:551;");
  EXPECT_EQ(zo2viv::ConfigLoads().size() - loads, 1u);
  EXPECT_TRUE(zo2viv::Violations().empty());
}

// The capture takes its job from the call, not back from the parameters:
// asked for all three parts of a device set up for the front alone (and
// parameters saying so: no set-up ran), it brings the front and answers
// that the job asked more than the device gave.
TEST_F(JobTest, TheJobComesWithTheRequest) {
  zo2viv::LoadDeck({Doc(":021000089: 550;", 20)});
  ScanRequest request;
  request.job = kScanAll;
  request.frontFile = ".\\images\\f.tif";
  request.rearFile = ".\\images\\b.tif";
  ScanOutcome outcome;
  EXPECT_EQ(kRK200BackEnd.scan(request, outcome), -235);
  EXPECT_GT(outcome.frontSize, 0);
  EXPECT_EQ(outcome.rearSize, 0);
  EXPECT_STREQ(outcome.codeLine, "");
  EXPECT_TRUE(sandbox_.exists(".\\images\\f.tif"));
  EXPECT_FALSE(sandbox_.exists(".\\images\\b.tif"));
}

// A call refused before anything is scanned hands out what every failure
// does: sizes and length 0 and an empty code line, so that buffers reused
// from the previous cheque keep nothing of it; the cheque stays in the
// feeder.
TEST_F(CaptureTest, ArgumentsRefusedBeforeAnythingIsScanned) {
  zo2viv::LoadDeck({Doc(":1:", 1)});
  const std::string longName = ".\\images\\" + std::string(260, 'n') + ".tif";
  struct {
    const char* what;
    int job;
    const char* front;
    bool initialised;
    int result;
  } cases[] = {{"job 0", 0, ".\\images\\f.tif", true, -101},     {"job 8", 8, ".\\images\\f.tif", true, -101},
               {"job -1", -1, ".\\images\\f.tif", true, -101},   {"job 2", 2, ".\\images\\f.tif", true, -102},
               {"job 4", 4, ".\\images\\f.tif", true, -102},     {"job 6", 6, ".\\images\\f.tif", true, -102},
               {"a name too long", 7, longName.c_str(), true, -103}, {"before QUORInit", 7, ".\\images\\f.tif", false, -100}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    g_bInitialised = c.initialised;
    char size[16] = "1234", rearSize[16] = "5678", line[128] = "E:previous:", length[16] = "11";
    EXPECT_EQ(RIVUZada(c.job, c.front, size, ".\\images\\b.tif", rearSize, line, length), c.result);
    EXPECT_STREQ(size, "0");
    EXPECT_STREQ(rearSize, "0");
    EXPECT_STREQ(length, "0");
    EXPECT_STREQ(line, "");
    if (c.result == -103) continue;   // the memory calls take no names
    std::vector<std::uint8_t> front(QUOR_MEMORY_IMAGE_BYTES_RK200);
    int frontSize = 1234, rearSizeOut = 5678, lengthOut = 11;
    std::strcpy(line, "E:previous:");
    EXPECT_EQ(RIVUZadaMemory(c.job, reinterpret_cast<RawImage*>(front.data()), &frontSize, nullptr, &rearSizeOut,
                             line, &lengthOut),
              c.result);
    EXPECT_EQ(frontSize, 0);
    EXPECT_EQ(rearSizeOut, 0);
    EXPECT_EQ(lengthOut, 0);
    EXPECT_STREQ(line, "");
  }
  g_bInitialised = true;
  EXPECT_EQ(zo2viv::FeederCount(), 1u);
  EXPECT_EQ(zo2viv::CountCalls(zo2viv::Call::EnableScan), 0);
}

TEST_F(CaptureTest, NamesAreCutAtTheBlankAndKeptForTheNextCall) {
  zo2viv::LoadDeck({Doc(":021000089: 1;", 5), Doc(":021000089: 2;", 6)});
  char size[16], rearSize[16], line[128] = "untouched";
  ASSERT_EQ(RIVUZada(3, ".\\images\\first.tif extra", size, ".\\images\\back.tif", rearSize, line, nullptr), 0);
  EXPECT_TRUE(sandbox_.exists(".\\images\\first.tif"));
  // Without a length text no code line is copied.
  EXPECT_STREQ(line, "untouched");
  // NULL names reuse the previous ones.
  ASSERT_EQ(std::remove(Host(".\\images\\back.tif").c_str()), 0);
  ASSERT_EQ(RIVUZada(3, nullptr, size, nullptr, rearSize, line, nullptr), 0);
  EXPECT_EQ(std::to_string(imaging_test::ReadHostFile(Host(".\\images\\back.tif")).size()), rearSize);
  EXPECT_EQ(std::to_string(imaging_test::ReadHostFile(Host(".\\images\\first.tif")).size()), size);
}

TEST_F(CaptureTest, MemoryScanFillsOneBitImagesByThreshold) {
  const zo2viv::Document doc = Doc(":021000089: 77;", 9, 300, 150);
  zo2viv::LoadDeck({doc});
  std::vector<std::uint8_t> front(8 + 38 * 150 + 64, 0xEE), rear(8 + 38 * 150 + 64, 0xEE);
  int frontSize = -1, rearSize = -1, length = -1;
  char line[128];
  auto* f = reinterpret_cast<RawImage*>(front.data());
  auto* r = reinterpret_cast<RawImage*>(rear.data());
  ASSERT_EQ(RIVUZadaMemory(7, f, &frontSize, r, &rearSize, line, &length), 0);
  EXPECT_EQ(frontSize, 8 + 38 * 150);
  EXPECT_EQ(rearSize, 8 + 38 * 150);
  EXPECT_EQ(length, 15);
  EXPECT_STREQ(line, "E:021000089:77;");
  struct {
    RawImage* image;
    const std::vector<std::uint8_t>* page;
  } sides[] = {{f, &doc.front}, {r, &doc.rear}};
  for (const auto& side : sides) {
    EXPECT_EQ(side.image->width, 300);
    EXPECT_EQ(side.image->height, 150);
    EXPECT_EQ(side.image->bitsPerPixel, 1);
    EXPECT_EQ(side.image->dpi, 200);
    const std::vector<std::uint8_t> rows(RawRows(side.image), RawRows(side.image) + 38 * 150);
    EXPECT_EQ(rows, Threshold(*side.page, kThreshold));
  }
  // Nothing written past the image.
  EXPECT_EQ(front[8 + 38 * 150], 0xEE);

  // Without a document: the sizes and the length are 0, the depth 1.
  length = frontSize = -1;
  EXPECT_EQ(RIVUZadaMemory(5, f, &frontSize, nullptr, nullptr, line, &length), -212);
  EXPECT_EQ(frontSize, 0);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(f->width, 0);
  EXPECT_EQ(f->bitsPerPixel, 1);
}

// libtiff over a memory buffer.
struct MemoryFile {
  const std::uint8_t* data;
  toff_t size, at;
};
tsize_t MemRead(thandle_t h, tdata_t buf, tsize_t n) {
  auto* m = static_cast<MemoryFile*>(h);
  if (m->at >= m->size) return 0;
  const toff_t k = std::min<toff_t>(static_cast<toff_t>(n), m->size - m->at);
  std::memcpy(buf, m->data + m->at, k);
  m->at += k;
  return static_cast<tsize_t>(k);
}
tsize_t MemWrite(thandle_t, tdata_t, tsize_t) { return -1; }
toff_t MemSeek(thandle_t h, toff_t off, int whence) {
  auto* m = static_cast<MemoryFile*>(h);
  m->at = whence == SEEK_SET ? off : whence == SEEK_CUR ? m->at + off : m->size + off;
  return m->at;
}
int MemClose(thandle_t) { return 0; }
toff_t MemSize(thandle_t h) { return static_cast<MemoryFile*>(h)->size; }
int MemMap(thandle_t, tdata_t*, toff_t*) { return 0; }
void MemUnmap(thandle_t, tdata_t, toff_t) {}

TEST_F(CaptureTest, CompressImageIntoMemoryAndIntoFiles) {
  std::vector<std::uint8_t> raw = imaging_test::RandomBW(250, 140, 200, 11);
  const RawImage* image = reinterpret_cast<const RawImage*>(raw.data());

  const std::size_t blockSize = 64 * 1024;
  win::HGLOBAL block = win::GlobalAlloc(win::GPTR, blockSize);
  ASSERT_NE(block, nullptr);
  auto* at = static_cast<std::uint8_t*>(win::GlobalLock(block));
  char name[40];
  std::snprintf(name, sizeof name, "MD:%ju", static_cast<std::uintmax_t>(reinterpret_cast<std::uintptr_t>(at)));
  ASSERT_EQ(QUORCompressImage(name, image), 1);

  MemoryFile m{at, blockSize, 0};
  TIFF* t = TIFFClientOpen("memory", "r", &m, MemRead, MemWrite, MemSeek, MemClose, MemSize, MemMap, MemUnmap);
  ASSERT_NE(t, nullptr);
  std::uint32_t width = 0, height = 0;
  std::uint16_t compression = 0;
  TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(t, TIFFTAG_IMAGELENGTH, &height);
  TIFFGetField(t, TIFFTAG_COMPRESSION, &compression);
  EXPECT_EQ(width, 250u);
  EXPECT_EQ(height, 140u);
  EXPECT_EQ(compression, COMPRESSION_CCITTFAX4);
  std::vector<std::uint8_t> rows(32 * 140);
  for (std::uint32_t y = 0; y < height; ++y) ASSERT_EQ(TIFFReadScanline(t, rows.data() + 32 * y, y), 1);
  TIFFClose(t);
  EXPECT_EQ(rows, std::vector<std::uint8_t>(raw.begin() + 8, raw.end()));

  // A file: the name cut at its blank; "MD" without the colon is a name.
  EXPECT_EQ(QUORCompressImage(".\\images\\c.tif more", image), 1);
  EXPECT_EQ(ReadTiff(Host(".\\images\\c.tif")).rows, rows);
  EXPECT_EQ(QUORCompressImage("MD", image), 1);
  EXPECT_TRUE(sandbox_.exists("MD"));
  // The prefix is "MD:" in capitals: a lower-case one names a file.
  const std::string lower = "md:" + std::to_string(reinterpret_cast<std::uintptr_t>(at));
  EXPECT_EQ(QUORCompressImage(lower.c_str(), image), 1);
  EXPECT_EQ(ReadTiff(sandbox_.hostPath(lower)).rows, rows);
  // Refused: no name, a memory name outside live memory, a folder that
  // is not there.
  EXPECT_EQ(QUORCompressImage(nullptr, image), -103);
  EXPECT_EQ(QUORCompressImage("MD:16", image), -552);
  EXPECT_EQ(QUORCompressImage(".\\nowhere\\x.tif", image), -105);
  win::GlobalUnlock(block);
  win::GlobalFree(block);
}

}  // namespace
}  // namespace capturetest

namespace capturetest {
namespace {

// The gray calls' black-and-white outputs, with name buffers of their own.
TEST_F(CaptureTest, GrayCallsServeBlackAndWhite) {
  zo2viv::LoadDeck({Doc(":021000089: 1;", 31), Doc(":021000089: 2;", 32), Doc(":021000089: 3;", 33)});
  char size[16], rearSize[16], line[128], length[16];
  ASSERT_EQ(RIVUZada(3, ".\\images\\plain_f.tif", size, ".\\images\\plain_b.tif", rearSize, line, length), 0);
  plat::AdvanceClock(1000);
  ASSERT_EQ(RIVUZadaGray(3, ".\\images\\gray_f.tif", size, ".\\images\\gray_b.tif", rearSize, line, length, 1), 0);
  EXPECT_EQ(imaging_test::ReadTiff(Host(".\\images\\gray_f.tif")).compression, 4);
  // A plain call with NULL names still writes to its own previous names.
  ASSERT_EQ(std::remove(Host(".\\images\\plain_f.tif").c_str()), 0);
  plat::AdvanceClock(1000);
  ASSERT_EQ(RIVUZada(3, nullptr, size, nullptr, rearSize, line, length), 0);
  EXPECT_TRUE(sandbox_.exists(".\\images\\plain_f.tif"));

  std::vector<std::uint8_t> front(8 + 50 * 200), rear(8 + 50 * 200);
  int frontSize = 0, rearBytes = 0, codeLength = 0;
  zo2viv::LoadDeck({Doc(":021000089: 4;", 34)});
  plat::AdvanceClock(1000);
  ASSERT_EQ(RIVUZadaMemoryGray(7, reinterpret_cast<RawImage*>(front.data()), &frontSize,
                               reinterpret_cast<RawImage*>(rear.data()), &rearBytes, line, &codeLength, 1),
            0);
  EXPECT_EQ(frontSize, 8 + 50 * 200);
  EXPECT_EQ(reinterpret_cast<RawImage*>(front.data())->bitsPerPixel, 1);
  EXPECT_STREQ(line, "E:021000089:4;");
}

}  // namespace
}  // namespace capturetest

namespace capturetest {
namespace {

// The next job comes while the last document is still in the transport:
// the device refuses the load then, and it is made once the track is free.
TEST_F(JobTest, LoadRefusedWhileADocumentMovesIsMadeLater) {
  zo2viv::LoadDeck({Doc(":021000089: 1;", 41), Doc(":021000089: 2;", 42)});
  char size[16], rearSize[16], line[128], length[16];
  plat::AdvanceClock(1000);
  ASSERT_EQ(RIVUZada(7, ".\\images\\f1.tif", size, ".\\images\\b1.tif", rearSize, line, length), 0);
  ASSERT_TRUE(zo2viv::ActiveConfig().rearEnable);
  EXPECT_EQ(RIVUZada(1, ".\\images\\f2.tif", size, ".\\images\\b2.tif", rearSize, line, length), 0);
  EXPECT_FALSE(zo2viv::ActiveConfig().rearEnable);
  EXPECT_FALSE(zo2viv::ActiveConfig().micrEnable);
  EXPECT_FALSE(g_bConfigReloadPending);
  EXPECT_TRUE(zo2viv::Violations().empty());
}

}  // namespace
}  // namespace capturetest
