// The ink-jet printer's work as the rear camera sees it: the print string
// or the logo (as "Print BMP file" says) and the text in the downloaded
// font on the rear of the documents scanned with the printer on, where
// their positions put them and as tall as the head; a document scanned
// with nothing to print comes out as it would without a printer.
// tesseract reads the rear files the device writes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/devices/rk4dll/rk4dll_synth.h"
#include "tests/platform/devices/rk4dll/host.h"
#include "tests/platform/synth/magick_text.h"
#include "tests/platform/synth/ocr_reader.h"

namespace rk4dll_test {
namespace {

class PrintedRear : public Rk4Device {
 protected:
  // The scanner of the model configured with the keys, a session open, a
  // deck of copies of one synthetic cheque in the feeder.
  void Start(rk4dll::Model model, const std::map<std::string, std::string>& keys, int documents) {
    rk4dll::Attach(0, 2, model);
    WriteConfig(keys);
    ASSERT_EQ(Init(), 0);
    ASSERT_EQ(RKClearErrors(), 0);
    ASSERT_EQ(RKOpenScan(), 0);
    std::vector<rk4dll::Document> deck;
    for (int i = 0; i < documents; ++i) deck.push_back(rk4dll::FromSpec(synth::DefaultDeck(33, 1).docs.at(0)));
    rk4dll::LoadDeck(std::move(deck));
  }
  // Scans one document into files; answers the rear file's bytes.
  std::string ScanRear() {
    char line[kRK4CodeLineSize] = {};
    EXPECT_EQ(RKScanDoc(".\\front.tif", ".\\rear.tif", line, kRK4CodeLineSize, 0), 0);
    return box_.readFile("rear.tif");
  }
  // The text is on the last rear scanned, its first column `thousandths`
  // of an inch behind the leading edge, no taller than the head of
  // `nozzles` (96 to the inch) and at least half as tall, at 200 dpi.
  void ExpectText(const std::string& text, int thousandths, int nozzles) {
    std::size_t distance = 0;
    const ocr_test::Text read = ocr_test::Closest(ocr_test::ReadLines(box_.hostPath("rear.tif")), text, &distance);
    EXPECT_LE(distance, 1u) << "\"" << text << "\" read as \"" << read.text << "\"";
    EXPECT_NEAR(read.left, thousandths * 0.2, 8);
    EXPECT_LE(read.bottom - read.top, (nozzles / 96.0 + 0.02) * 200);
    EXPECT_GE(read.bottom - read.top, nozzles / 96.0 * 100);
  }
};

std::map<std::string, std::string> Printer(bool bitmap, const char* blackWhite) {
  return With(BaseConfig(), {{"DEVICES/Ink-Jet printer", "1"},
                             {"IJ PRINTER/Print BMP file", bitmap ? "1" : "0"},
                             {"IJ PRINTER/PrintPos", "2000"},
                             {"IMAGE/B/W", blackWhite}});
}

std::vector<win::WORD> Wide(const std::string& s) {
  std::vector<win::WORD> w(s.begin(), s.end());
  w.push_back(0);
  return w;
}

// Three copies of one cheque: nothing to print yet, the print string and
// a text in the downloaded font, everything cleared.
TEST_F(PrintedRear, PrintStringAndFontTextOnTheDocumentsPrintedOn) {
  if (!ocr_test::Available()) GTEST_SKIP() << ocr_test::kMissing;
  struct Case {
    rk4dll::Model model;
    const char* blackWhite;
    int nozzles;
  } cases[] = {{rk4dll::Model::Rk400Pvn, "1", 24}, {rk4dll::Model::Rk400Pvn, "0", 24}, {rk4dll::Model::Rk300Es, "0", 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "B/W " << c.blackWhite << ", " << c.nozzles << " nozzles");
    rk4dll::Reset();
    Start(c.model, Printer(false, c.blackWhite), 3);
    const std::string unprinted = ScanRear();
    ASSERT_EQ(RKUpdPrtString(500, Wide("PAID 18 12").data()), 0);
    const win::BYTE font[] = {1, 2, 3, 4};
    ASSERT_EQ(RKDwlPrinterFont(font), 0);
    ASSERT_EQ(RKStringIJ(3200, "VOID 9931", 9, 0), 0);
    ScanRear();
    ExpectText("PAID 18 12", 500, c.nozzles);
    ExpectText("VOID 9931", 3200, c.nozzles);
    ASSERT_EQ(RKClearPrintArea(0, 0), 0);
    EXPECT_EQ(ScanRear(), unprinted) << "a document not printed on";
  }
}

// A logo as RKUpdPrtBitmap takes it (a BMP turned a quarter anticlockwise:
// its stored rows are the columns, each row's first pixel the top
// nozzle), made of a text ImageMagick drew, comes out at "PrintPos" once
// a session has taken it.
TEST_F(PrintedRear, LogoReadsAtThePrintPositionOnceTheSessionTookIt) {
  if (!ocr_test::Available()) GTEST_SKIP() << ocr_test::kMissing;
  const ocr_test::DrawnText logo = ocr_test::DrawText(box_.hostPath("logo.pbm"), "LOGO 5150", 400, 24, 18, 0, 19);
  ASSERT_EQ(logo.height, 24) << "ImageMagick drew nothing";
  const int width = logo.width;
  // The file: 24 pixels wide, a stored row per column of the text.
  const std::size_t stride = 4;
  std::vector<win::BYTE> bmp(62 + stride * static_cast<std::size_t>(width), 0);
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bmp[at + i] = static_cast<win::BYTE>(v >> (8 * i));
  };
  bmp[0] = 'B';
  bmp[1] = 'M';
  put32(2, static_cast<std::uint32_t>(bmp.size()));
  put32(10, 62);
  put32(14, 40);
  put32(18, 24);
  put32(22, static_cast<std::uint32_t>(width));
  bmp[26] = 1;
  bmp[28] = 1;
  put32(58, 0xFFFFFF);
  for (int x = 0; x < width; ++x)
    for (int y = 0; y < 24; ++y)
      if (logo.At(x, y))
        bmp[62 + stride * static_cast<std::size_t>(x) + static_cast<std::size_t>(y / 8)] |=
            static_cast<win::BYTE>(0x80 >> (y % 8));

  Start(rk4dll::Model::Rk400Pvn, Printer(true, "0"), 2);
  ASSERT_EQ(RKUpdPrtBitmap(0, bmp.data()), 0);
  const std::string before = ScanRear();
  ASSERT_EQ(RKCloseScan(), 0);
  ASSERT_EQ(RKOpenScan(), 0);
  ScanRear();
  ExpectText("LOGO 5150", 2000, 24);
  EXPECT_NE(box_.readFile("rear.tif"), before) << "the logo waits for the next session";
}

}  // namespace
}  // namespace rk4dll_test
