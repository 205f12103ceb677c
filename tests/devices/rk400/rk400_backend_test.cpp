// The RK400 back end against the simulated RK400 scanner (RK4DLL.DLL and
// WNASPI32.DLL as the library loads them), on the virtual clock: the scan
// session, the status check, the three read routes and the controls.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/param_calls.h"
#include "core/param_ids.h"
#include "core/param_store.h"
#include "core/state.h"
#include "devices/rk400/rk400_backend.h"
#include "devices/rk400/rk400_cfg_file.h"
#include "devices/rk400/rk400_config.h"
#include "devices/rk400/rk400_controls.h"
#include "devices/rk400/rk400_print.h"
#include "devices/rk400/rk400_scan.h"
#include "devices/rk400/rk4dll.h"
#include "imaging/devmem.h"
#include "platform/clock.h"
#include "platform/devices/rk4dll/rk4dll_sim.h"
#include "platform/devices/wnaspi32/wnaspi32_sim.h"
#include "platform/modules.h"
#include "platform/testing/sandbox.h"
#include "tests/imaging/imaging_support.h"

namespace {

const std::string g_builtDir = plat::ModuleDir();

class RK400Test : public ::testing::Test {
 protected:
  void SetUp() override {
    funcResetCoreState();
    funcResetRK400BackEnd();
    funcSelectBackEnd(&kRK400BackEnd);
    rk4dll::Reset();
    wnaspi32::Reset();
    rk4dll::Attach(0, 2, rk4dll::Model::Rk400Pvn);
    // The libraries in the Windows directory are the very files this
    // program uses, so the simulator's controls reach what the library loads.
    for (const char* name : {"RK4DLL.DLL", "WNASPI32.DLL"})
      std::filesystem::create_symlink(g_builtDir + "/" + name, sandbox_.hostPath(std::string("C:\\WINDOWS\\") + name));
    ASSERT_EQ(funcLoadRK4DLL(nullptr), 1);
    g_iScannerType = 400;
    g_iScannerModel = 400;
    g_bInitialised = true;
    funcSetRK400CfgNames(".\\");
    Set({{1, 1}, {2, 1}, {6, 1}, {7, 1}, {31, 0}, {32, 0}, {33, 0}, {42, 0}, {43, 1}, {45, 1}, {92, 3}, {23, 0},
         {102, 2}, {103, 0}, {106, 1}, {116, 0}});
    Reload();
  }
  void TearDown() override {
    funcUnLoadRK4DLL(3);
    rk4dll::Reset();
    funcResetCoreState();
  }

  static void Set(std::initializer_list<std::pair<int, int>> values) {
    for (auto [id, v] : values) funcSetParam(id, v);
  }
  // Writes the configuration from the parameters and loads it.
  void Reload() {
    sandbox_.writeFile("rk4cfg.tmp", "");
    ASSERT_EQ(funcWriteRK400Config(".\\rk4cfg.tmp"), 1);
    ASSERT_EQ(funcRK400LoadConfig(), 0);
  }
  static void Deck(int n) {
    std::vector<rk4dll::Document> d;
    for (int i = 0; i < n; ++i) d.push_back(rk4dll::PlainDocument(i));
    rk4dll::LoadDeck(d);
  }
  int ScanMemory() {
    front_.assign(kDeviceMemoryImageBytes, 0);
    rear_.assign(kDeviceMemoryImageBytes, 0);
    code_[0] = '\0';
    return funcRK400ScanOne(7, &frontSize_, &rearSize_, code_, &codeLength_, nullptr, nullptr, Front(), Rear(), 1, 1);
  }
  RawImage* Front() { return reinterpret_cast<RawImage*>(front_.data()); }
  RawImage* Rear() { return reinterpret_cast<RawImage*>(rear_.data()); }

  plat::testing::Sandbox sandbox_;
  std::vector<std::uint8_t> front_, rear_;
  char code_[80] = "";
  int frontSize_ = 0, rearSize_ = 0, codeLength_ = 0;
};

TEST_F(RK400Test, SessionOpensOnceAndReopensWhenTheResolutionChanges) {
  Deck(3);
  win::DWORD t0 = win::GetTickCount();
  ASSERT_EQ(ScanMemory(), 0);
  EXPECT_GE(win::GetTickCount() - t0, 2000u);
  EXPECT_EQ(rk4dll::OpenCount(), 1);
  t0 = win::GetTickCount();
  ASSERT_EQ(ScanMemory(), 0);
  EXPECT_LT(win::GetTickCount() - t0, 2000u);
  EXPECT_EQ(rk4dll::OpenCount(), 1);
  EXPECT_EQ(rk4dll::CloseCount(), 0);
  funcSetParam(6, 4);
  Reload();
  t0 = win::GetTickCount();
  ASSERT_EQ(ScanMemory(), 0);
  EXPECT_GE(win::GetTickCount() - t0, 2000u);
  EXPECT_EQ(rk4dll::CloseCount(), 1);
  EXPECT_EQ(rk4dll::OpenCount(), 2);
  EXPECT_EQ(Front()->dpi, 300);
  EXPECT_TRUE(rk4dll::Violations().empty());
}

TEST_F(RK400Test, EmptyFeederWithoutPrinterAnswersBeforeScanning) {
  Deck(1);
  ASSERT_EQ(ScanMemory(), 0);
  const int scans = rk4dll::CountCalls(rk4dll::Call::ScanDocToMem);
  EXPECT_EQ(ScanMemory(), -212);
  EXPECT_EQ(rk4dll::CountCalls(rk4dll::Call::ScanDocToMem), scans);
  // A device error is the status, not "no document".
  rk4dll::RaiseError(0x4);
  EXPECT_EQ(ScanMemory(), -215);
  EXPECT_EQ(rk4dll::CountCalls(rk4dll::Call::ScanDocToMem), scans);
}

TEST_F(RK400Test, StatusBitsBecomeCodes) {
  struct Case { win::WORD errors; bool head; int doubleFeed, printer, want; } cases[] = {
      {0x1, true, 1, 0, -217}, {0x2, true, 1, 0, -216}, {0x4, true, 1, 0, -215}, {0x8, true, 1, 0, -521},
      {0x40, true, 1, 0, -524}, {0x80, true, 1, 0, -602}, {0, false, 1, 1, -553}, {0, false, 1, 0, 0},
      {0x1, true, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.want);
    rk4dll::LoadDeck({});
    Set({{7, c.doubleFeed}, {31, c.printer}});
    rk4dll::SetPrintHead(c.head);
    if (c.errors != 0) rk4dll::RaiseError(c.errors);
    EXPECT_EQ(funcRK400StatusCheck(), c.want);
    RKClearErrors();
  }
  rk4dll::SetPrintHead(true);
  Deck(1);
  EXPECT_EQ(funcRK400StatusCheck(), 1);
  // A device that keeps asking for its configuration.
  rk4dll::PowerCycle();
  EXPECT_EQ(funcRK400StatusCheck(), 1);  // reloaded once, then on line
}

TEST_F(RK400Test, MemoryRouteConvertsTiffAndBmpImages) {
  for (int format : {3, 1}) {
    SCOPED_TRACE(format);
    funcSetParam(92, format);
    Reload();
    Deck(1);
    ASSERT_EQ(ScanMemory(), 0);
    EXPECT_GT(Front()->width, 0);
    EXPECT_GT(Front()->height, 0);
    EXPECT_EQ(Front()->bitsPerPixel, 8);
    EXPECT_EQ(Front()->dpi, 200);
    EXPECT_EQ(rearSize_, 8 + Rear()->width * Rear()->height);
    // Code lines come back formatted: 'E' first, no blanks.
    EXPECT_EQ(code_[0], 'E');
    EXPECT_EQ(std::string(code_).find(' '), std::string::npos);
    EXPECT_EQ(codeLength_, static_cast<int>(std::strlen(code_)));
  }
  // Without a rear buffer a front-and-rear job is refused.
  Deck(1);
  EXPECT_EQ(funcRK400ScanOne(7, nullptr, nullptr, code_, nullptr, nullptr, nullptr, Front(), nullptr, 1, 1), -102);
}

// A black-and-white page with a dark margin on its right and below its
// top: the memory route crops it by "Image: Crop" and "Image: Rotate" (at
// the right unrotated, at the top rotated), the front first and the rear
// no narrower than the front was kept.
TEST_F(RK400Test, MemoryRouteCropsBlackAndWhitePagesByTheCropSettings) {
  const auto page = [](const rk4dll::ImageRequest& r) {
    const int w = 1728, h = 800;
    std::vector<std::uint8_t> b(8 + (w / 8) * h, 0);
    *reinterpret_cast<RawImage*>(b.data()) = RawImage{w, h, 1, static_cast<std::int16_t>(r.dpi)};
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (x >= w - 64 || y < 100) b[8 + y * (w / 8) + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    return b;
  };
  struct Case {
    int crop, rotate, width, height;
  } cases[] = {{0, 0, 1728, 800}, {1, 0, 1664, 800}, {1, 1, 1728, 700}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.crop) + " " + std::to_string(c.rotate));
    Set({{23, 1}, {36, c.crop}, {37, c.rotate}});
    Reload();
    rk4dll::Document d = rk4dll::PlainDocument(0);
    d.render = page;
    rk4dll::LoadDeck({d});
    ASSERT_EQ(ScanMemory(), 0);
    EXPECT_EQ(Front()->bitsPerPixel, 1);
    EXPECT_EQ(Front()->width, c.width);
    EXPECT_EQ(Front()->height, c.height);
    EXPECT_EQ(Rear()->width, c.width);
    EXPECT_EQ(Rear()->height, c.height);
  }
}

TEST_F(RK400Test, FileRoutesWriteFilesOfTheirSize) {
  funcSetParam(23, 1);  // black and white
  Reload();
  Deck(2);
  front_.clear();
  ASSERT_EQ(funcRK400ScanOne(7, &frontSize_, &rearSize_, code_, &codeLength_, "f.tif", "b.tif", nullptr, nullptr, 0, 1),
            0);
  const auto info = imaging_test::ReadTiff(sandbox_.cwd() + "/f.tif");
  ASSERT_TRUE(info.ok);
  EXPECT_EQ(info.compression, 4);  // Group 4
  EXPECT_EQ(frontSize_, static_cast<int>(imaging_test::ReadHostFile(sandbox_.cwd() + "/f.tif").size()));
  EXPECT_EQ(rearSize_, static_cast<int>(imaging_test::ReadHostFile(sandbox_.cwd() + "/b.tif").size()));
  // Direct files written by the device.
  ASSERT_EQ(funcRK400ScanOne(7, &frontSize_, &rearSize_, code_, &codeLength_, "fd.tif", "bd.tif", nullptr, nullptr, 0,
                             0),
            0);
  EXPECT_EQ(frontSize_, static_cast<int>(imaging_test::ReadHostFile(sandbox_.cwd() + "/fd.tif").size()));
  EXPECT_GT(frontSize_, 0);
}

TEST_F(RK400Test, GrayFileRouteWritesBmpFilesFromEitherDeviceForm) {
  for (int deviceFormat : {3, 1}) {  // TIFF, then BMP device images
    SCOPED_TRACE(deviceFormat);
    funcSetParam(92, deviceFormat);
    Reload();
    Deck(1);
    ASSERT_EQ(funcRK400ScanOne(7, &frontSize_, &rearSize_, code_, &codeLength_, "f.bmp", "b.bmp", nullptr, nullptr, 0,
                               3),
              0);
    const std::string bmp = imaging_test::ReadHostFile(sandbox_.cwd() + "/f.bmp");
    ASSERT_GT(bmp.size(), 54u);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    EXPECT_EQ(frontSize_, static_cast<int>(bmp.size()));
    int status = -1;
    const std::string size = imaging_test::RunTool("identify -format %w " + sandbox_.cwd() + "/b.bmp", &status);
    EXPECT_EQ(status, 0);
    EXPECT_GT(std::atoi(size.c_str()), 100);
  }
}

// The files of the file route follow the file settings: the Group 4 ones
// carry the private code-line tag while "TIFF Micr Tag" is on (19
// directory entries, 18 without), the gray JPEG ones take "JPEG Quality"
// as ImageMagick reads it from their tables.
TEST_F(RK400Test, FileRouteFollowsTheFileSettings) {
  struct Case {
    int id, value, gray, format;
    const char *front, *rear;
  } cases[] = {{kParamTiffMicrTag, 0, 1, 1, "/f.tif", "/b.tif"},
               {kParamTiffMicrTag, 1, 1, 1, "/f.tif", "/b.tif"},
               {kParamJpegQuality, 35, 0, 4, "/f.jpg", "/b.jpg"},
               {kParamJpegQuality, 90, 0, 4, "/f.jpg", "/b.jpg"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.id) + " at " + std::to_string(c.value));
    funcSetParam(23, c.gray);  // 1: black and white
    Reload();
    funcSetParam(c.id, c.value);
    Deck(1);
    ASSERT_EQ(funcRK400ScanOne(7, &frontSize_, &rearSize_, code_, &codeLength_, c.front + 1, c.rear + 1, nullptr,
                               nullptr, 0, c.format),
              0);
    for (const char* side : {c.front, c.rear}) {
      const std::string host = sandbox_.cwd() + side;
      if (c.id == kParamTiffMicrTag) {
        const std::string file = imaging_test::ReadHostFile(host);
        ASSERT_GT(file.size(), 512u) << side;
        EXPECT_EQ(static_cast<unsigned char>(file[8]), c.value ? 19u : 18u) << side;
        EXPECT_TRUE(imaging_test::ReadTiff(host).ok) << side;
      } else {
        int status = -1;
        const std::string q = imaging_test::RunTool("identify -format %Q " + host, &status);
        EXPECT_EQ(status, 0) << side;
        EXPECT_EQ(std::atoi(q.c_str()), c.value) << side;
      }
    }
  }
}

TEST_F(RK400Test, FileRouteWithAnUnwritablePathFails) {
  funcSetParam(23, 1);
  Reload();
  Deck(1);
  const int r = funcRK400ScanOne(7, &frontSize_, &rearSize_, code_, &codeLength_, "nodir\\f.tif", "nodir\\b.tif",
                                 nullptr, nullptr, 0, 1);
  EXPECT_LT(r, 0);
}

TEST_F(RK400Test, PrintDataReachesTheDeviceBeforeTheDocument) {
  Set({{31, 1}});
  Reload();
  Deck(2);
  std::string longText(300, 'A');
  EXPECT_EQ(funcRK400SetPrintData(34, 7, longText.c_str(), false), 1);
  ASSERT_EQ(ScanMemory(), 0);
  EXPECT_EQ(rk4dll::PrinterText(), std::string(255, 'A'));
  EXPECT_EQ(rk4dll::PrinterTextPosition(), 7);
  // A logo or a text that changed the print mode reloads the configuration;
  // the same kind again does not.
  imaging_test::WriteHostFile(sandbox_.cwd() + "/logo.pbm", std::string("P4\n64 8\n") + std::string(64, '\x0F'));
  int status = -1;
  imaging_test::RunTool("convert " + sandbox_.cwd() + "/logo.pbm -monochrome BMP3:" + sandbox_.cwd() + "/logo.bmp", &status);
  ASSERT_EQ(status, 0);
  const std::size_t loads = rk4dll::ConfigLoads().size();
  EXPECT_EQ(funcRK400SetPrintData(35, 5, "logo.bmp", true), 0);
  EXPECT_EQ(rk4dll::ConfigLoads().size(), loads + 1);
  EXPECT_EQ(funcRK400SetPrintData(34, 5, "TEXT", true), 0);
  EXPECT_EQ(rk4dll::ConfigLoads().size(), loads + 2);
  EXPECT_EQ(funcRK400SetPrintData(34, 5, "TEXT", false), 1);
  EXPECT_EQ(rk4dll::ConfigLoads().size(), loads + 2);
  EXPECT_EQ(funcRK400SetPrintData(35, 5, "missing.bmp", false), -120);
  EXPECT_EQ(funcRK400SetPrintData(99, 0, "x", false), -102);
}

TEST_F(RK400Test, PrinterFontOnlyCountsWhenDownloaded) {
  EXPECT_EQ(funcRK400StringIJ(0, "", 0), 1);
  EXPECT_EQ(funcRK400StringIJ(0, "abc", 0), -601);
  EXPECT_EQ(funcRK400LoadPrinterFont("nofont.bin"), -600);
  sandbox_.writeFile("font.bin", std::string(512, '\x11'));
  rk4dll::FailCall(rk4dll::Call::DwlPrinterFont, 1);
  EXPECT_LT(funcRK400LoadPrinterFont("font.bin"), 0);
  EXPECT_FALSE(funcInkJetPrintData().printerFontLoaded);
  EXPECT_EQ(funcRK400StringIJ(0, "abc", 0), -601);
  EXPECT_EQ(funcRK400LoadPrinterFont("font.bin"), 1);
  EXPECT_TRUE(funcInkJetPrintData().printerFontLoaded);
  EXPECT_EQ(funcRK400StringIJ(0, "abc", 0), 0);
}

// The family's scanners have no model number of their own: the per-model
// rules treat them as model 200, ScannerModel's value at load, whatever an
// earlier RK200-family scanner of the process left in it.
TEST_F(RK400Test, ThePerModelRulesSeeNoModel) {
  for (const ScannerBackEnd* table : {&kRK400BackEnd, &kSCSIScannerBackEnd, &kQ1000BackEnd}) {
    funcSelectBackEnd(table);
    for (int model : {200, 205, 215, 220, 230, 240, 440, 30}) {
      g_iScannerModel = model;
      for (int trait = kTraitRawWaveform; trait <= kTraitLargeImages; ++trait)
        EXPECT_FALSE(funcScannerHas(static_cast<ScannerTrait>(trait))) << table->name << " " << model;
    }
  }
  funcSelectBackEnd(&kRK400BackEnd);
  g_iScannerModel = 440;   // a model with a sorter
  EXPECT_EQ(funcQUORSetParam(32, 1), 0);
  EXPECT_EQ(funcGetParam(32), 0);
}

TEST_F(RK400Test, SorterPocketEjectAndCounters) {
  EXPECT_EQ(funcSetSorterParams(10, "a", "b"), -102);
  EXPECT_EQ(funcSetSorterParams(-1, nullptr, nullptr), -102);
  EXPECT_GE(funcSetSorterParams(9, "a", "b"), 0);
  EXPECT_EQ(funcGetParam(39), 9);
  EXPECT_STREQ(funcGetParamString(40), "a");
  EXPECT_EQ(funcRK400SetPocket(1), 1);
  EXPECT_EQ(rk4dll::DestinationPocket(), 1);
  EXPECT_EQ(funcRK400Eject(0, 1), 0);
  int run = 0, docs = 0;
  EXPECT_EQ(funcRK400ReadRunInfo(&run, &docs), 0);
  EXPECT_EQ(run, 1234);
  EXPECT_EQ(docs, 56789);
  EXPECT_EQ(funcCheckCodeLine("1@3", 3), -525);
  EXPECT_EQ(funcCheckCodeLine("1", 1), -525);
  EXPECT_EQ(funcCheckCodeLine("123@", 3), 0);
}

TEST(ImageFormatCode, ByOutput) {
  struct {
    int format, memory, blackAndWhite, grayLevels, rotate;
    short code;
  } cases[] = {
      {1, 0, 1, 0, 0, 3}, {4, 1, 1, 1, 2, 5},   // black and white: rotate + 3
      {4, 0, 0, 1, 0, 1}, {3, 1, 0, 1, 1, 2},   // gray levels: rotate + 1
      {3, 0, 0, 0, 0, 1}, {3, 1, 0, 0, 0, 3},   // BMP files rotate + 1, else rotate + 3
      {4, 0, 0, 0, 2, 5},
  };
  for (const auto& c : cases)
    EXPECT_EQ(funcImageFormatCode(c.format, c.memory, c.blackAndWhite, c.grayLevels, c.rotate), c.code)
        << c.format << c.memory << c.blackAndWhite << c.grayLevels << c.rotate;
}

}  // namespace
