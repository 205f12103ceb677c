// Loading the E13B reader's working image: TIFF pages written by libtiff
// and by the library's own memory writer, 1-bit raw images at 200, 240
// and 300 dpi, the band, and the failures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "imaging/devmem.h"
#include "imaging/tiff/tiff_g4.h"
#include "micr/verify.h"
#include "platform/memory.h"
#include "platform/testing/sandbox.h"
#include "recognition/ocr/e13b_image.h"
#include "recognition/ocr/e13b_reduce.h"
#include "tests/recognition/ocr/e13b_support.h"

using namespace e13b_test;

namespace {

class E13BLoad : public E13BFixture {
 protected:
  std::string Host(const char* name) const { return sb.hostPath(name); }
  plat::testing::Sandbox sb;
};

// A page with a few blocks whose positions tell the scale and the turn.
std::vector<std::uint8_t> MarkedPage(int width, int height, int dpi) {
  std::vector<std::uint8_t> raw = BlankRaw(width, height, dpi);
  FillRect(raw, 0, 0, 5, 5);
  FillRect(raw, width / 2, height / 2, width / 2 + 11, height / 2 + 11);
  FillRect(raw, width - 3, height - 3, width - 1, height - 1);
  return raw;
}

// Pixels of the working image against the raw image's (white past it).
int Differences(const RawImage* img) {
  const OCRWorkImage& w = funcOCRWorkImage();
  const std::size_t rb = RawRowBytes(img->width, 1);
  int differ = 0;
  for (int y = 0; y < w.height; ++y)
    for (int x = 0; x < w.width; ++x) {
      const bool src = x < img->width && y < img->height &&
                       (RawRows(img)[static_cast<std::size_t>(y) * rb + static_cast<std::size_t>(x / 8)] & (0x80 >> (x % 8)));
      differ += src != WorkBlack(x, y);
    }
  return differ;
}

TEST_F(E13BLoad, TiffAt200DpiIsThePageWithWhiteMargins) {
  std::vector<std::uint8_t> raw = RenderFront(CleanCheque(3, ":123456789: 0123<", 200));
  const RawImage* img = AsRaw(raw);
  WriteTiff(Host("c:\\page.tif"), img);
  ASSERT_EQ(funcOCRLoadTIFF("c:\\page.tif", 1, 0), kOCRLoaded);
  const OCRWorkImage& w = funcOCRWorkImage();
  EXPECT_EQ(w.width, (img->width + 16) / 8 * 8);
  EXPECT_EQ(w.height, (img->height + 16) / 8 * 8);
  EXPECT_EQ(w.resolution, 200);
  EXPECT_EQ(Differences(img), 0);
  EXPECT_EQ(funcOCRFreeImage(), 0);
  EXPECT_EQ(funcOCRWorkImage().bits, nullptr);
}

TEST_F(E13BLoad, PagesWrittenByImageMagickAndTiffcp) {
  std::vector<std::uint8_t> raw = RenderFront(CleanCheque(9, ";0000012345; 76<", 200));
  const RawImage* img = AsRaw(raw);
  std::string pbm = "P4\n" + std::to_string(img->width) + " " + std::to_string(img->height) + "\n";
  pbm.append(reinterpret_cast<const char*>(RawRows(img)), RawRowBytes(img->width, 1) * static_cast<std::size_t>(img->height));
  sb.writeFile("c:\\page.pbm", pbm);
  const std::string in = Host("c:\\page.pbm"), im = Host("c:\\magick.tif"), lsb = Host("c:\\lsb.tif");
  ASSERT_EQ(std::system(("convert '" + in + "' -density 200 -units PixelsPerInch -compress Group4 '" + im + "'").c_str()), 0);
  ASSERT_EQ(std::system(("tiffcp -f lsb2msb -c g4 '" + im + "' '" + lsb + "'").c_str()), 0);
  // The same page stored with black as 0.
  const std::string mib = Host("c:\\mib.tif");
  ASSERT_EQ(std::system(("convert '" + in + "' -density 200 -units PixelsPerInch -compress Group4 " +
                         "-define quantum:polarity=min-is-black '" + mib + "'").c_str()),
            0);
  for (const char* name : {"c:\\magick.tif", "c:\\lsb.tif", "c:\\mib.tif"}) {
    ASSERT_EQ(funcOCRLoadTIFF(name, 1, 0), kOCRLoaded) << name;
    EXPECT_EQ(Differences(img), 0) << name;
  }
}

TEST_F(E13BLoad, TiffAt240And300DpiIsScaledTo200) {
  struct Case {
    int width, height, dpi, workWidth, workHeight;
  } cases[] = {
      {2550, 1200, 300, 1712, 816},  // (2550 * 2 / 3 + 16) and (1200 * 2 / 3 + 16), to multiples of 8
      {1440, 660, 240, 1216, 560},   // (1440 * 5 / 6 + 16), (660 * 5 / 6 + 16)
      {1207, 305, 206, 1216, 320},   // 206 dpi is used unscaled
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> raw = MarkedPage(c.width, c.height, c.dpi);
    WriteTiff(Host("c:\\scaled.tif"), AsRaw(raw));
    ASSERT_EQ(funcOCRLoadTIFF("c:\\scaled.tif", 1, 0), kOCRLoaded) << c.dpi;
    const OCRWorkImage& w = funcOCRWorkImage();
    EXPECT_EQ(w.width, c.workWidth);
    EXPECT_EQ(w.height, c.workHeight);
    EXPECT_EQ(w.resolution, c.dpi == 206 ? 206 : 200);
    // The middle block lands at its scaled place, about 12 * 200 / dpi wide.
    const double k = c.dpi == 206 ? 1.0 : 200.0 / c.dpi;
    const int mx = static_cast<int>(c.width / 2 * k), my = static_cast<int>(c.height / 2 * k);
    EXPECT_TRUE(WorkBlack(mx + 1, my + 1) && WorkBlack(mx + 6, my + 6)) << c.dpi;
    EXPECT_FALSE(WorkBlack(mx - 2, my - 2) || WorkBlack(mx + static_cast<int>(13 * k) + 1, my + 4)) << c.dpi;
  }
}

TEST_F(E13BLoad, TiffPagesAndTheirFailures) {
  std::vector<std::uint8_t> raw = MarkedPage(400, 200, 200);
  WriteTiff(Host("c:\\two.tif"), AsRaw(raw), COMPRESSION_CCITTFAX4, 2);
  ASSERT_EQ(funcOCRLoadTIFF("c:\\two.tif", 2, 0), kOCRLoaded);
  EXPECT_FALSE(WorkBlack(0, 0));  // the second page is shifted 8 pixels right
  EXPECT_TRUE(WorkBlack(8, 0));
  EXPECT_EQ(funcOCRLoadTIFF("c:\\two.tif", 3, 0), kOCRLoadPageFailed);
  EXPECT_EQ(funcOCRWorkImage().bits, nullptr);
  EXPECT_EQ(funcOCRLoadTIFF("c:\\missing.tif", 1, 0), kOCRLoadOpenFailed);
  EXPECT_EQ(funcOCRLoadTIFF(nullptr, 1, 0), kOCRLoadOpenFailed);
  sb.writeFile("c:\\text.tif", "this is no TIFF at all, just some text");
  EXPECT_EQ(funcOCRLoadTIFF("c:\\text.tif", 1, 0), kOCRLoadPageFailed);
  // The page in tiles, as tiffcp stores it: no strip to decode.
  ASSERT_EQ(std::system(("tiffcp -c g4 -t -w 256 -l 256 " + Host("c:\\two.tif") + " " + Host("c:\\tiled.tif") +
                         " >/dev/null 2>&1").c_str()),
            0);
  EXPECT_EQ(funcOCRLoadTIFF("c:\\tiled.tif", 1, 0), kOCRLoadPageFailed);

  // Uncompressed and PackBits pages go through the same band decoder.
  for (int compression : {COMPRESSION_NONE, COMPRESSION_PACKBITS}) {
    WriteTiff(Host("c:\\other.tif"), AsRaw(raw), compression);
    ASSERT_EQ(funcOCRLoadTIFF("c:\\other.tif", 1, 0), kOCRLoaded) << compression;
    EXPECT_TRUE(WorkBlack(200 + 5, 100 + 5));
  }
}

TEST_F(E13BLoad, ResolutionAndHeightLimits) {
  struct Case {
    int dpi, height, tiff, raw;
  } cases[] = {
      {100, 300, kOCRLoadResolution, kOCRLoadResolution}, {189, 300, kOCRLoadResolution, kOCRLoadResolution},
      {190, 300, kOCRLoaded, kOCRLoaded},                 {210, 300, kOCRLoaded, kOCRLoaded},
      {211, 300, kOCRLoadResolution, kOCRLoadResolution}, {230, 300, kOCRLoaded, kOCRLoaded},
      {251, 300, kOCRLoadResolution, kOCRLoadResolution}, {310, 300, kOCRLoaded, kOCRLoaded},
      {200, 160, kOCRLoaded, kOCRLoaded},
      // A TIFF under 160 rows is refused; a raw image of any height is taken.
      {200, 150, kOCRLoadResolution, kOCRLoaded},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> raw = MarkedPage(320, c.height, c.dpi);
    WriteTiff(Host("c:\\limits.tif"), AsRaw(raw));
    EXPECT_EQ(funcOCRLoadTIFF("c:\\limits.tif", 1, 0), c.tiff) << c.dpi << " " << c.height;
    EXPECT_EQ(funcOCRLoadRawImage(AsRaw(raw)), c.raw) << c.dpi << " " << c.height;
  }
  std::vector<std::uint8_t> colour = BlankRaw(100, 200, 200);
  AsRaw(colour)->bitsPerPixel = 24;
  EXPECT_EQ(funcOCRLoadRawImage(AsRaw(colour)), kOCRLoadPageFailed);
  EXPECT_EQ(funcOCRLoadRawImage(nullptr), kOCRLoadPageFailed);
}

TEST_F(E13BLoad, WorkingSizeStaysWithin16Bits) {
  struct Case {
    int width;
    int result;
  } cases[] = {{65512, kOCRLoaded}, {65600, kOCRLoadResolution}};  // working widths 65528 and 65616
  for (const Case& c : cases) {
    TIFF* t = TIFFOpen(Host("c:\\long.tif").c_str(), "w");
    SetBilevelPage(t, c.width, 170, 200, COMPRESSION_CCITTFAX4);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(c.width + 7) / 8, 0);
    for (std::uint32_t y = 0; y < 170; ++y) TIFFWriteScanline(t, row.data(), y, 0);
    TIFFClose(t);
    EXPECT_EQ(funcOCRLoadTIFF("c:\\long.tif", 1, 0), c.result) << c.width;
  }
}

// The coded strip of the image's first `rows` rows as libtiff writes it.
std::string StripOfRows(const std::string& host, const RawImage* image, int rows) {
  std::vector<std::uint8_t> copy(kRawImageHeader + RawRowBytes(image->width, 1) * static_cast<std::size_t>(rows));
  std::memcpy(copy.data(), image, copy.size());
  AsRaw(copy)->height = static_cast<std::int16_t>(rows);
  WriteTiff(host, AsRaw(copy));
  TIFF* t = TIFFOpen(host.c_str(), "r");
  std::string strip(static_cast<std::size_t>(TIFFRawStripSize(t, 0)), '\0');
  TIFFReadRawStrip(t, 0, strip.data(), static_cast<tmsize_t>(strip.size()));
  TIFFClose(t);
  return strip;
}

// A Group 4 page whose strip holds only the data of its first rows.
void WriteCutTiff(const std::string& host, const RawImage* image, const std::string& strip) {
  TIFF* t = TIFFOpen(host.c_str(), "w");
  SetBilevelPage(t, image->width, image->height, 200, COMPRESSION_CCITTFAX4);
  TIFFWriteRawStrip(t, 0, const_cast<char*>(strip.data()), static_cast<tmsize_t>(strip.size()));
  TIFFClose(t);
}

TEST_F(E13BLoad, PageBreakingDownNearItsBottomStillLoads) {
  std::vector<std::uint8_t> raw = RenderFront(CleanCheque(5, "0123456789", 200));
  RawImage* img = AsRaw(raw);
  img->height = 300;  // the bottom of the cheque, rows of ink in every band
  std::memmove(RawRows(img), RawRows(img) + RawRowBytes(img->width, 1) * 250, RawRowBytes(img->width, 1) * 300);
  struct Case {
    int codedRows, result;
  } cases[] = {{300, kOCRLoaded}, {290, kOCRLoaded}, {250, kOCRLoadDecodeFailed}};
  for (const Case& c : cases) {
    std::string strip = StripOfRows(Host("c:\\part.tif"), img, c.codedRows);
    if (c.codedRows < 300) strip.resize(strip.size() - 4);  // no end-of-block, the last row or two cut
    WriteCutTiff(Host("c:\\cut.tif"), img, strip);
    EXPECT_EQ(funcOCRLoadTIFF("c:\\cut.tif", 1, 0), c.result) << c.codedRows;
    // What was decoded stays loaded.
    EXPECT_NE(funcOCRWorkImage().bits, nullptr);
  }
}

TEST_F(E13BLoad, MemoryTiffIsReadWithinItsBlock) {
  std::vector<std::uint8_t> raw = MarkedPage(600, 240, 200);
  // The library's own memory writer, then the name of what it wrote.
  win::HGLOBAL h = win::GlobalAlloc(win::GMEM_FIXED, 200000);
  auto* block = static_cast<std::uint8_t*>(win::GlobalLock(h));
  char name[64];
  plat::FormatMemoryName(block, name, sizeof name);
  ASSERT_EQ(funcCompressImageMemTIFF(name, AsRaw(raw), true), 1);
  ASSERT_EQ(funcOCRLoadTIFF(name, 7, 0), kOCRLoaded);  // the page number is not used
  EXPECT_TRUE(WorkBlack(300 + 5, 120 + 5));
  EXPECT_EQ(funcOCRWorkImage().width, 616);

  // A copy in a block that ends inside the strip, its header still
  // claiming the whole strip: nothing past the block is read.
  MemTiffInfo info{};
  ASSERT_EQ(funcParseMemTIFFHeader(block, &info, 200000), 0);
  ASSERT_GT(info.stripBytes, 20);
  const std::size_t cut = kG4HeaderBytes + static_cast<std::size_t>(info.stripBytes) / 2;
  win::HGLOBAL h2 = win::GlobalAlloc(win::GMEM_FIXED, cut);
  auto* part = static_cast<std::uint8_t*>(win::GlobalLock(h2));
  std::memcpy(part, block, cut);
  plat::FormatMemoryName(part, name, sizeof name);
  EXPECT_EQ(funcOCRLoadTIFF(name, 1, 0), kOCRLoadDecodeFailed);

  // Names of no live memory, or not a TIFF there.
  EXPECT_EQ(funcOCRLoadTIFF("MD:12", 1, 0), kOCRLoadOpenFailed);
  EXPECT_EQ(funcOCRLoadTIFF("MD:", 1, 0), kOCRLoadOpenFailed);
  std::string bad = std::string(name) + "x";
  EXPECT_EQ(funcOCRLoadTIFF(bad.c_str(), 1, 0), kOCRLoadOpenFailed);
  std::memset(part, 0, 16);
  EXPECT_EQ(funcOCRLoadTIFF(name, 1, 0), kOCRLoadOpenFailed);
  win::GlobalFree(h2);
  win::GlobalFree(h);
}

TEST_F(E13BLoad, TurnedPagesStayWithinTheWorkingImage) {
  // A wide page: turned a quarter, its bands are taller than the working
  // image and wider than its rows.
  std::vector<std::uint8_t> raw = MarkedPage(2400, 200, 200);
  WriteTiff(Host("c:\\wide.tif"), AsRaw(raw));
  for (int rotation : {1, 2, 3}) EXPECT_EQ(funcOCRLoadTIFF("c:\\wide.tif", 1, rotation), kOCRLoaded) << rotation;
  // A half turn puts the page's bottom right corner at the working image's
  // top left, the margins now above and left of the page.
  ASSERT_EQ(funcOCRLoadTIFF("c:\\wide.tif", 1, 2), kOCRLoaded);
  const OCRWorkImage& w = funcOCRWorkImage();
  const int dx = w.width - 2400, dy = w.height - 200;
  EXPECT_TRUE(WorkBlack(dx, dy) && WorkBlack(dx + 2, dy + 2));
  EXPECT_FALSE(WorkBlack(dx - 1, dy - 1));
  EXPECT_TRUE(WorkBlack(w.width - 1, w.height - 1) && WorkBlack(w.width - 6, w.height - 6));
  EXPECT_EQ(funcOCRLoadTIFF("c:\\wide.tif", 1, 4), kOCRLoadDecodeFailed);
}

TEST_F(E13BLoad, RawImageAt200DpiKeepsItsSizeAndIgnoresRowPadding) {
  std::vector<std::uint8_t> raw = BlankRaw(21, 170, 206);
  FillRect(raw, 20, 0, 20, 169);
  for (std::size_t y = 0; y < 170; ++y) RawRows(AsRaw(raw))[y * 3 + 2] |= 0x07;  // padding bits set
  ASSERT_EQ(funcOCRLoadRawImage(AsRaw(raw)), kOCRLoaded);
  const OCRWorkImage& w = funcOCRWorkImage();
  EXPECT_EQ(w.width, 21);
  EXPECT_EQ(w.height, 170);
  EXPECT_EQ(w.resolution, 206);
  EXPECT_TRUE(WorkBlack(20, 50));
  EXPECT_EQ(w.bits[50 * 3 + 2], 0x08);  // the padding reads white
  int first = 0, end = 0;
  funcOCRBandRows(&first, &end);
  EXPECT_EQ(first, 170 - 103);
  EXPECT_EQ(end, 170);
}

TEST(E13BReduce, SixToFiveTableAndRows) {
  for (int i = 0; i < 24; ++i) EXPECT_EQ(E13BReduce6to5[i], i);
  EXPECT_EQ(E13BReduce6to5[24], 12);
  EXPECT_EQ(E13BReduce6to5[31], 15);
  EXPECT_EQ(E13BReduce6to5[41], 17);
  EXPECT_EQ(E13BReduce6to5[63], 31);
  // 300 dpi: of every three pixels a b c, a and c are kept.
  const std::uint8_t in3[3] = {0b10010010, 0b01001001, 0b00100100};  // a of groups 0..7
  std::uint8_t out[2] = {};
  funcOCRReduceRow3to2(in3, 3, 24, out, 2);
  EXPECT_EQ(out[0], 0b10101010);
  EXPECT_EQ(out[1], 0b10101010);
  const std::uint8_t mid[3] = {0b01001001, 0b00100100, 0b10010010};  // the middle pixels only
  funcOCRReduceRow3to2(mid, 3, 24, out, 2);
  EXPECT_EQ(out[0] | out[1], 0);
  // 240 dpi: 48 pixels become 40, six by six through the table.
  const std::uint8_t in6[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  std::uint8_t out5[5] = {};
  funcOCRReduceRow6to5(in6, 6, 48, out5, 5);
  for (std::uint8_t b : out5) EXPECT_EQ(b, 0xFF);
}

TEST_F(E13BLoad, RawImageReductionsGroupRowsAndStayWithinTheSource) {
  // 300 dpi: rows in threes, the first alone, the other two ORed.
  std::vector<std::uint8_t> r3 = BlankRaw(24, 7, 300);
  SetPixel(r3, 0, 0);    // row 0 alone -> working row 0
  SetPixel(r3, 3, 1);    // rows 1 | 2 -> working row 1
  SetPixel(r3, 6, 2);
  SetPixel(r3, 9, 3);    // row 3 -> working row 2
  SetPixel(r3, 12, 6);   // row 6 without a partner -> working row 4
  ASSERT_EQ(funcOCRLoadRawImage(AsRaw(r3)), kOCRLoaded);
  EXPECT_EQ(funcOCRWorkImage().width, 16);
  EXPECT_EQ(funcOCRWorkImage().height, 8);
  EXPECT_EQ(funcOCRWorkImage().resolution, 200);
  EXPECT_TRUE(WorkBlack(0, 0));
  EXPECT_TRUE(WorkBlack(2, 1) && WorkBlack(4, 1));
  EXPECT_TRUE(WorkBlack(6, 2));
  EXPECT_TRUE(WorkBlack(8, 4));
  int black = 0;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) black += WorkBlack(x, y);
  EXPECT_EQ(black, 5);

  // 240 dpi: rows in sixes, the first four alone, the last two ORed.
  std::vector<std::uint8_t> r6 = BlankRaw(48, 12, 240);
  for (int y = 0; y < 12; ++y) SetPixel(r6, 0, y);
  ASSERT_EQ(funcOCRLoadRawImage(AsRaw(r6)), kOCRLoaded);
  EXPECT_EQ(funcOCRWorkImage().width, 40);
  EXPECT_EQ(funcOCRWorkImage().height, 16);
  for (int y = 0; y < 10; ++y) EXPECT_TRUE(WorkBlack(0, y)) << y;
  EXPECT_FALSE(WorkBlack(0, 10));

  // Narrow rows: a reduction group is wider than the row, and what lies
  // past the row end (the padding bits, the next row, past the last row)
  // reads white.
  for (int dpi : {240, 300}) {
    std::vector<std::uint8_t> narrow = BlankRaw(8, 3, dpi);  // exactly the record, nothing behind it
    FillRect(narrow, 0, 1, 7, 2);                            // the rows after row 0 are black
    ASSERT_EQ(funcOCRLoadRawImage(AsRaw(narrow)), kOCRLoaded);
    EXPECT_EQ(funcOCRWorkImage().bits[0], 0) << dpi;  // row 0 stays white
    // Row 1: the eight source pixels and white beyond them (three by three
    // the middle one dropped; six by six through the table).
    EXPECT_EQ(funcOCRWorkImage().bits[1], dpi == 300 ? 0xF8 : 0xFE) << dpi;
  }
  std::vector<std::uint8_t> padded = BlankRaw(20, 3, 300);
  for (int y = 0; y < 3; ++y) RawRows(AsRaw(padded))[y * 3 + 2] = 0x0F;  // padding only
  ASSERT_EQ(funcOCRLoadRawImage(AsRaw(padded)), kOCRLoaded);
  for (int x = 0; x < funcOCRWorkImage().width; ++x) EXPECT_FALSE(WorkBlack(x, 0)) << x;
}

TEST_F(E13BLoad, BandFollowsTheVerificationRows) {
  std::vector<std::uint8_t> raw = BlankRaw(300, 500, 200);
  ASSERT_EQ(funcOCRLoadRawImage(AsRaw(raw)), kOCRLoaded);
  struct Case {
    int top, bottom, first, end;
  } cases[] = {
      {0, 0, 400, 500},        // the bottom half inch
      {300, 100, 400, 500},    // top not below bottom: the same
      {-50, 0, 450, 500},      // counted from the bottom
      {-800, 0, 0, 500},       // raised to 0
      {100, 250, 100, 250},    // as set
      {100, 9000, 100, 500},   // cut to the height
  };
  for (const Case& c : cases) {
    funcSetOCRMICRRows(c.top, c.bottom);
    int first = -1, end = -1;
    funcOCRBandRows(&first, &end);
    EXPECT_EQ(first, c.first) << c.top << "," << c.bottom;
    EXPECT_EQ(end, c.end) << c.top << "," << c.bottom;
  }
}

}  // namespace
