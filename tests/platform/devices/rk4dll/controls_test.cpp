// The ink-jet printer (16-bit strings, logo bitmaps, the downloaded font,
// clearing), the print head's absence, pockets, the serial number and
// the last document read back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/platform/devices/rk4dll/host.h"

namespace rk4dll_test {
namespace {

std::map<std::string, std::string> PrinterConfig(bool bitmap) {
  return With(BaseConfig(), {{"DEVICES/Ink-Jet printer", "1"},
                             {"IJ PRINTER/Print BMP file", bitmap ? "1" : "0"},
                             {"DEVICES/Sorter", "1"}});
}

// A 1-bit BMP file of the width.
std::vector<win::BYTE> Logo(int width, int height = 16) {
  std::size_t stride = (static_cast<std::size_t>(width) + 31) / 32 * 4;
  std::size_t size = 62 + stride * height;
  std::vector<win::BYTE> b(size, 0);
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<win::BYTE>(v >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  put32(2, static_cast<std::uint32_t>(size));
  put32(10, 62);
  put32(14, 40);
  put32(18, static_cast<std::uint32_t>(width));
  put32(22, static_cast<std::uint32_t>(height));
  b[26] = 1;
  b[28] = 1;
  return b;
}

std::vector<win::WORD> Wide(const std::string& s) {
  std::vector<win::WORD> w;
  for (char ch : s) w.push_back(static_cast<win::WORD>(static_cast<signed char>(ch)));
  w.push_back(0);
  return w;
}

TEST_F(Rk4Device, PrintStringOfSixteenBitCharactersOnEveryDocument) {
  Ready(PrinterConfig(false));
  rk4dll::LoadDeck({Doc(1), Doc(2), Doc(3)});
  EXPECT_EQ(RKUpdPrtString(120, Wide("PAID 18/12").data()), 0);
  EXPECT_EQ(rk4dll::PrinterText(), "PAID 18/12");
  EXPECT_EQ(rk4dll::PrinterTextPosition(), 120);
  ASSERT_EQ(ScanToMem(), 0);
  ASSERT_EQ(ScanToMem(), 0);
  // Kept at most 255 characters.
  std::string longText(300, 'a');
  EXPECT_EQ(RKUpdPrtString(0, Wide(longText).data()), 0);
  EXPECT_EQ(rk4dll::PrinterText(), longText.substr(0, 255));
  EXPECT_EQ(RKUpdPrtString(0, nullptr), kRK4BadParameter);
  EXPECT_EQ(RKClearPrintArea(0, 0), 0);
  ASSERT_EQ(ScanToMem(), 0);
  const auto& fed = rk4dll::FedDocuments();
  EXPECT_EQ(fed[0].printedText, "PAID 18/12");
  EXPECT_EQ(fed[1].printedText, "PAID 18/12");
  EXPECT_EQ(fed[2].printedText, "");
  EXPECT_EQ(rk4dll::ClearPrintAreaCount(), 1);
}

TEST_F(Rk4Device, LogoBitmapReachesTheHeadAtTheNextSession) {
  Ready(PrinterConfig(true));
  rk4dll::LoadDeck({Doc(1), Doc(2)});
  std::vector<win::BYTE> logo = Logo(200);
  EXPECT_EQ(RKUpdPrtBitmap(0, logo.data()), 0);
  EXPECT_EQ(rk4dll::PendingBitmapWidth(), 200);
  ASSERT_EQ(ScanToMem(), 0);
  ASSERT_EQ(RKCloseScan(), 0);
  ASSERT_EQ(RKOpenScan(), 0);
  EXPECT_EQ(rk4dll::ActiveBitmapWidth(), 200);
  ASSERT_EQ(ScanToMem(), 0);
  EXPECT_EQ(rk4dll::FedDocuments()[0].printedBitmapWidth, 0);
  EXPECT_EQ(rk4dll::FedDocuments()[1].printedBitmapWidth, 200);

  std::vector<win::BYTE> bad = logo;
  bad[0] = 'X';
  EXPECT_EQ(RKUpdPrtBitmap(0, bad.data()), kRK4BadFormat);
  std::vector<win::BYTE> gray = Logo(10);
  gray[28] = 8;
  EXPECT_EQ(RKUpdPrtBitmap(0, gray.data()), kRK4BadFormat);
  std::vector<win::BYTE> huge = Logo(10);
  huge[2] = 0x01;
  huge[3] = 0xFA;   // claims more than 64000 bytes
  EXPECT_EQ(RKUpdPrtBitmap(0, huge.data()), kRK4BadFormat);
  // More rows than the file holds, pixels said to start inside the headers.
  std::vector<win::BYTE> tall = Logo(10);
  tall[22] = 17;
  EXPECT_EQ(RKUpdPrtBitmap(0, tall.data()), kRK4BadFormat);
  std::vector<win::BYTE> early = Logo(10);
  early[10] = 40;
  EXPECT_EQ(RKUpdPrtBitmap(0, early.data()), kRK4BadFormat);
  EXPECT_EQ(rk4dll::PendingBitmapWidth(), 200);
}

TEST_F(Rk4Device, FontTextNeedsTheDownloadedFont) {
  Ready(PrinterConfig(false));
  rk4dll::LoadDeck({Doc(1)});
  EXPECT_EQ(RKStringIJ(10, "ABC", 3, 0), kRK4NoFont);
  const win::BYTE font[] = {1, 2, 3, 4};
  EXPECT_EQ(RKDwlPrinterFont(nullptr), kRK4BadParameter);
  EXPECT_EQ(RKDwlPrinterFont(font), 0);
  EXPECT_TRUE(rk4dll::FontLoaded());
  // The length bounds the text read.
  EXPECT_EQ(RKStringIJ(10, "ENDORSED-XYZ", 8, 0), 0);
  EXPECT_EQ(rk4dll::FontText(), "ENDORSED");
  ASSERT_EQ(ScanToMem(), 0);
  EXPECT_EQ(rk4dll::FedDocuments()[0].fontText, "ENDORSED");
}

TEST_F(Rk4Device, WithoutAPrintHeadPrintingIsRefused) {
  rk4dll::DeviceSetup setup;
  setup.printHead = false;
  Ready(PrinterConfig(false), setup);
  EXPECT_EQ(Status() & kRK4StNoPrintHead, kRK4StNoPrintHead);
  std::vector<win::BYTE> logo = Logo(40);
  const win::BYTE font[] = {0};
  EXPECT_EQ(RKUpdPrtString(0, Wide("X").data()), kRK4NoPrintHead);
  EXPECT_EQ(RKUpdPrtBitmap(0, logo.data()), kRK4NoPrintHead);
  EXPECT_EQ(RKDwlPrinterFont(font), kRK4NoPrintHead);
  EXPECT_EQ(RKClearPrintArea(0, 0), kRK4NoPrintHead);
  rk4dll::SetPrintHead(true);
  EXPECT_EQ(Status() & kRK4StNoPrintHead, 0);
  EXPECT_EQ(RKUpdPrtString(0, Wide("X").data()), 0);
}

TEST_F(Rk4Device, DestinationPocketRoutesTheLastDocumentAndTheNext) {
  Ready(PrinterConfig(false));
  rk4dll::LoadDeck({Doc(1), Doc(2), Doc(3)});
  ASSERT_EQ(ScanToMem(), 0);
  // The document at the pocket gate follows the selection.
  EXPECT_EQ(RKSetDestinationPocket(1), 0);
  ASSERT_EQ(ScanToMem(), 0);
  EXPECT_EQ(RKSetDestinationPocket(0), 0);
  EXPECT_EQ(RKSetDestinationPocket(3), kRK4BadParameter);
  EXPECT_EQ(RKSetDestinationPocket(-1), kRK4BadParameter);
  ASSERT_EQ(ScanToMem(), 0);
  const auto& fed = rk4dll::FedDocuments();
  EXPECT_EQ(fed[0].pocket, 1);
  EXPECT_EQ(fed[1].pocket, 0);
  EXPECT_EQ(fed[2].pocket, 0);
  EXPECT_EQ(rk4dll::DestinationPocket(), 0);
}

TEST_F(Rk4Device, SerialNumberAndTheLastDocumentReadBack) {
  rk4dll::DeviceSetup setup;
  setup.serial = std::string(40, '7');
  Ready(BaseConfig(), setup);
  char serial[64];
  std::memset(serial, 'x', sizeof serial);
  ASSERT_EQ(RKReadSN(serial), 0);
  EXPECT_EQ(std::string(serial), std::string(31, '7'));
  EXPECT_EQ(RKReadSN(nullptr), kRK4BadParameter);

  char line[kRK4CodeLineSize];
  EXPECT_EQ(RKReadCodeline(line, sizeof line, 0), kRK4NoData);
  rk4dll::LoadDeck({Doc(4)});
  ASSERT_EQ(ScanToMem(), 0);
  ASSERT_EQ(RKReadCodeline(line, sizeof line, 0), 0);
  EXPECT_STREQ(line, rk4dll::PlainDocument(4).codeline.c_str());
  std::vector<std::uint8_t> again(kRK4ScanBufferSize);
  win::DWORD written = 0;
  ASSERT_EQ(RKReadImageToMem(again.data(), kRK4ScanBufferSize, 1, &written), 0);
  EXPECT_TRUE(std::equal(again.begin(), again.begin() + written, rear.begin()));
  EXPECT_EQ(RKReadImageToMem(again.data(), written - 1, 1, &written), kRK4NoMemory);
  ASSERT_EQ(RKReadImageToFile("again.tif", 0, 0), 0);
  EXPECT_EQ(box_.readFile("again.tif").substr(0, 2), "II");

  int values[12];
  std::fill(std::begin(values), std::end(values), -9);
  ASSERT_EQ(RKGetExtraRIDO(&values[0], &values[1], &values[2], &values[3], &values[4], &values[5],
                           &values[6], &values[7], &values[8], &values[9], &values[10], &values[11]),
            0);
  EXPECT_EQ(values[2], 50);
  EXPECT_EQ(values[3], 60);
  EXPECT_EQ(values[11], 0);
}

}  // namespace
}  // namespace rk4dll_test
