// RK200 printing and device controls against the simulated scanner:
// batch counters, logos made by ImageMagick, eject, pockets, franking,
// cleaning and the MICR settings.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "devices/rk200/rk200_config.h"
#include "devices/rk200/rk200_controls.h"
#include "devices/rk200/rk200_print.h"
#include "devices/rk200/rk200_scanning.h"
#include "platform/devices/zo2viv/device.h"
#include "tests/devices/rk200/rk200_fixture.h"
#include "tests/imaging/imaging_support.h"

namespace {

using rk200test::BackEndTest;

class PrintTest : public BackEndTest {
 protected:
  void SetUp() override {
    BackEndTest::SetUp();
    funcResetBatchPrint();
    Connect();
  }
  void TearDown() override {
    funcResetBatchPrint();
    BackEndTest::TearDown();
  }
  // Writes the RK200 configuration from the parameters and loads it.
  static void LoadConfiguration() {
    funcMRVWriteIniFileRK200(funcGetRK200ConfigFile());
    ASSERT_EQ(funcRK200Update(0x2), 1);
  }
  // The text of the most recent RK2PrintText call after its arguments.
  static std::string LastPrintArgs() {
    std::string last;
    for (const auto& r : zo2viv::CallLog())
      if (r.call == zo2viv::Call::PrintText || r.call == zo2viv::Call::PrintBitmap) last = r.args;
    return last;
  }
};

TEST_F(PrintTest, BatchCounterStepsAndWraps) {
  struct Case { int start, step, limit, reset; const char* texts[4]; } cases[] = {
      {9, 1, 10, 1, {"9", "1", "2", "3"}},
      {3, -1, 1, 5, {"3", "2", "5", "4"}},
      {7, 2, 7, 7, {"7", "9", "11", "13"}},  // equal values: no wrapping
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.start);
    funcZRNBatchPrintWrap(c.limit, c.reset);
    ASSERT_EQ(funcZRNBatchPrint("%d", 5, 0x102, c.start, c.step), 1);
    EXPECT_EQ(zo2viv::PrinterText(), c.texts[0]);
    EXPECT_EQ(funcZRNBatchPrintCounter(), c.start);
    for (int i = 1; i < 4; ++i) {
      ASSERT_EQ(BatchPrintString(1), 1);
      EXPECT_EQ(zo2viv::PrinterText(), c.texts[i]);
    }
    // Batch texts go to the printer as given: position and low byte of flags.
    EXPECT_NE(LastPrintArgs().find(", 5, 2 "), std::string::npos) << LastPrintArgs();
  }
  // Stepping back repeats the value.
  ASSERT_EQ(funcZRNBatchPrint("%d", 0, 0, 20, 5), 1);
  BatchPrintString(-1);
  EXPECT_EQ(zo2viv::PrinterText(), "25");
  // An empty format clears the line and ends batch printing.
  EXPECT_EQ(funcZRNBatchPrint("", 0, 0, 1, 1), 0);
  EXPECT_EQ(zo2viv::PrinterText(), "");
  EXPECT_EQ(funcBatchPrintState().mode, 0);
}

TEST_F(PrintTest, UserTextIsNeverAFormat) {
  ASSERT_EQ(funcZRNBatchPrint("%s%s%n %d", 0, 0, 42, 1), 1);
  EXPECT_EQ(zo2viv::PrinterText(), "%s%s%n 42");
  std::string longFormat(150, 'x');
  funcZRNBatchPrint(longFormat.c_str(), 0, 0, 1, 1);
  EXPECT_EQ(zo2viv::PrinterText(), std::string(99, 'x'));
}

TEST_F(PrintTest, RenderedBatchTextPrintsABitmap) {
  ASSERT_EQ(funcZRNBatchPrintBMP("No %d", 10, 0, 1, 1, 14, 0, 0, 1, 0x1234, "Liberation Sans"), 1);
  EXPECT_EQ(funcBatchPrintState().mode, 2);
  EXPECT_EQ(zo2viv::PrinterBitmapWidth(), 1216);  // 1200 up to a multiple of 32
  // Without a font name the text is printed as text.
  ASSERT_EQ(funcZRNBatchPrintBMP("No %d", 10, 0, 1, 1, 14, 0, 0, 1, 0, ""), 1);
  EXPECT_EQ(funcBatchPrintState().mode, 1);
  EXPECT_EQ(zo2viv::PrinterText(), "No 1");
}

TEST_F(PrintTest, SingleTextAddsTheOffsetAndClears) {
  EXPECT_EQ(funcRK200PrintText("", 3, 0), 0);
  EXPECT_EQ(zo2viv::CountCalls(zo2viv::Call::PrintText), 0);
  EXPECT_EQ(funcRK200PrintText("PAID", 3, 0), 1);
  EXPECT_EQ(zo2viv::PrinterText(), "PAID");
  EXPECT_NE(LastPrintArgs().find(", 4, 203, 1 PAID"), std::string::npos) << LastPrintArgs();
  EXPECT_EQ(funcRK200PrintText(nullptr, 3, 0), 0);
  EXPECT_EQ(zo2viv::PrinterText(), "");
}

// Logos from ImageMagick: the core (BMP2) and info (BMP3) headers; the
// device gets the pixel rows from their offset, the height and the width.
TEST_F(PrintTest, LogoPixelsFromBothHeaderForms) {
  const std::string pbm = sandbox_.root() + "/logo.pbm";
  std::string img = "P4\n40 6\n";
  for (int i = 0; i < 30; ++i) img.push_back(static_cast<char>(i * 37 + 1));
  imaging_test::WriteHostFile(pbm, img);
  for (const char* kind : {"BMP2", "BMP3"}) {
    SCOPED_TRACE(kind);
    int status = -1;
    imaging_test::RunTool(std::string("convert ") + pbm + " -monochrome " + kind + ":" + sandbox_.cwd() + "/logo.bmp",
                          &status);
    ASSERT_EQ(status, 0);
    const std::string file = imaging_test::ReadHostFile(sandbox_.cwd() + "/logo.bmp");
    const std::size_t pixels = std::strcmp(kind, "BMP2") == 0 ? 32 : 62;
    ASSERT_EQ(static_cast<unsigned char>(file[10]), pixels);
    EXPECT_EQ(funcRK200PrintLogo("logo.bmp trailing words", 4, 0x10), 1);
    EXPECT_NE(LastPrintArgs().find("bits, 40, 6, 204, 17"), std::string::npos) << LastPrintArgs();
    // The device holds the six rows of 8 bytes as its head prints them:
    // the top row first, a set bit where the file's is clear.
    const zo2viv::InkJetData& sent = zo2viv::Printer();
    ASSERT_EQ(sent.columns, 40);
    ASSERT_EQ(sent.rows, 6);
    std::string rows;
    for (int y = 5; y >= 0; --y)
      for (int i = 0; i < 5; ++i) rows.push_back(static_cast<char>(~file[pixels + static_cast<std::size_t>(y) * 8 + i]));
    EXPECT_EQ(std::string(sent.dots.begin(), sent.dots.end()), rows);
  }
  EXPECT_EQ(funcRK200PrintLogo("", 0, 0), 0);
  EXPECT_EQ(zo2viv::PrinterBitmapWidth(), 0);
}

TEST_F(PrintTest, BadLogosAreRefused) {
  auto bmp = [](std::uint32_t header, int bits, int w, int h, std::size_t total) {
    std::string b(total, '\0');
    b[0] = 'B';
    b[1] = 'M';
    b[14] = static_cast<char>(header);
    if (header == 40) {
      std::memcpy(&b[18], &w, 4);
      std::memcpy(&b[22], &h, 4);
      b[28] = static_cast<char>(bits);
    } else {
      b[18] = static_cast<char>(w);
      b[20] = static_cast<char>(h);
      b[24] = static_cast<char>(bits);
    }
    return b;
  };
  struct Case { const char* what; std::string bytes; int want; } cases[] = {
      {"not BM", "XY" + std::string(100, '\0'), -120},
      {"empty", "", -107},
      {"header 64", bmp(64, 1, 8, 8, 200), -120},
      {"24 bits", bmp(40, 24, 8, 8, 400), -120},
      {"16 bits: palette beyond the file", bmp(40, 16, 8, 8, 400), -120},
      {"rows beyond what was read", bmp(40, 8, 200, 200, 2000), -120},
      {"negative height", bmp(40, 1, 8, -8, 200), -120},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    sandbox_.writeFile("bad.bmp", c.bytes);
    EXPECT_EQ(funcRK200PrintLogo("bad.bmp", 0, 0), c.want);
  }
  EXPECT_EQ(funcRK200PrintLogo("missing.bmp", 0, 0), -120);
  EXPECT_EQ(zo2viv::CountCalls(zo2viv::Call::PrintBitmap), 0);
}

TEST_F(PrintTest, FrankingAndCleaningFollowTheirSettings) {
  funcSetParam(196, 0);
  EXPECT_EQ(funcZRNFrankDocument(1, 2, 3), 1);
  EXPECT_EQ(zo2viv::CountCalls(zo2viv::Call::FrankDocument), 0);
  funcSetParam(196, 3);
  LoadConfiguration();
  EXPECT_EQ(funcZRNFrankDocument(1, 2, 3), 1);
  EXPECT_EQ(zo2viv::CountCalls(zo2viv::Call::FrankDocument), 1);

  EXPECT_EQ(funcZRNCleanMode(2), -102);
  g_iScannerModel = 220;
  EXPECT_EQ(funcZRNCleanMode(1), -552);
  g_iScannerModel = 230;
  EXPECT_EQ(funcZRNCleanMode(1), 1);
  EXPECT_TRUE(zo2viv::CleaningMode());
  funcRK200Session().iEarlyScansIssued = 3;
  EXPECT_EQ(funcZRNCleanMode(0), 1);
  EXPECT_FALSE(zo2viv::CleaningMode());
  EXPECT_EQ(funcRK200Session().iEarlyScansIssued, 0);
}

TEST_F(PrintTest, MicrSettingsReachDeviceAndConfiguration) {
  const std::string cfg = sandbox_.cwd() + "/micr.cfg";
  EXPECT_EQ(funcRK200SetMICRParam(".\\micr.cfg", 193, 120), 1);
  EXPECT_EQ(funcRK200SetMICRParam(nullptr, 194, 1), 1);
  EXPECT_EQ(funcRK200SetMICRParam(nullptr, 50, 1), 1);
  EXPECT_EQ(zo2viv::Micr().gain, 120);
  EXPECT_EQ(zo2viv::Micr().agc, 1);
  const std::string text = imaging_test::ReadHostFile(cfg);
  EXPECT_NE(text.find("MICR Gain (x0.01)=120"), std::string::npos) << text;
  EXPECT_NE(text.find("MICR AGC=1"), std::string::npos) << text;
}

TEST_F(PrintTest, EjectModesAndFirmware) {
  // Mode 3 on the ZE30 needs scan mode 2 and the capability bit.
  g_iScannerModel = 30;
  funcSetParam(191, 1);
  EXPECT_EQ(funcRK200Eject(3), -102);
  EXPECT_EQ(zo2viv::CountCalls(zo2viv::Call::EnableScan), 0);
  g_iScannerModel = 230;
  const win::DWORD before = Now();
  EXPECT_EQ(funcRK200Eject(1), 0);
  EXPECT_GE(Now() - before, 3000u);
  EXPECT_EQ(zo2viv::CountCalls(zo2viv::Call::ClearErrors), 2);
  sandbox_.writeFile("fw.bin", "firmware");
  EXPECT_EQ(funcRK200DownloadFirmware("fw.bin"), 1);
  zo2viv::FailCall(zo2viv::Call::DownloadFirmware, 1);
  EXPECT_LT(funcRK200DownloadFirmware("fw.bin"), 0);
}

TEST_F(PrintTest, PocketNeedsTheSorterAndReportsAJam) {
  funcSetParam(32, 0);
  EXPECT_EQ(funcZRNSetPocket(1), 1);
  EXPECT_EQ(zo2viv::CountCalls(zo2viv::Call::SetPocket), 0);
  funcSetParam(32, 1);
  LoadConfiguration();
  EXPECT_EQ(funcZRNSetPocket(1), 1);
  EXPECT_EQ(zo2viv::CountCalls(zo2viv::Call::SetPocket), 1);
  zo2viv::RaiseError(0x80);
  EXPECT_EQ(funcZRNSetPocket(0), -220);
}

}  // namespace

namespace {

TEST_F(PrintTest, ClearDocumentWithoutADocumentKeepsBatchScanning) {
  funcSetParam(160, 1);
  zo2viv::LoadDeck({});
  EXPECT_EQ(funcRK200ClearDocument(), -212);
  EXPECT_EQ(funcGetParam(160), 1);
  funcRK200Session().iScanInProgress = 1;
  EXPECT_EQ(funcRK200ClearDocument(), -212);
  EXPECT_EQ(funcGetParam(160), 1);
  funcRK200Session().iScanInProgress = 0;
  g_iScannerModel = 200;  // models without the clear answer 0
  EXPECT_EQ(funcRK200ClearDocument(), 0);
}

}  // namespace
