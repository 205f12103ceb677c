// The quality-analysis bitmap: loading TIFF files, memory TIFFs and raw
// images, border erase, smoothing and write-back, with libtiff as the
// independent writer and reader.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/param_store.h"
#include "imaging/tiff/tiff_g4.h"
#include "platform/paths.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "recognition/iqa/iqa_bitmap.h"
#include "tests/imaging/imaging_support.h"
#include "tests/recognition/iqa/iqa_support.h"

using namespace iqa_test;

namespace {

// A canvas with something in every corner, so that lost rows or columns show.
Page Marked(int width, int height) {
  Page p = bwtest::noisePage(width, height, 0.2, 11);
  p.fillRect(0, 0, 3, 3);
  p.fillRect(width - 3, height - 3, width, height);
  return p;
}

bool SlackIsZero() {
  const IQABitmap& b = g_IQABitmap;
  const std::uint8_t* end = b.bits + static_cast<std::size_t>(b.bytesPerRow) * b.height;
  for (std::size_t i = 0; i < kIQASlackBytes; ++i)
    if (end[i] != 0) return false;
  return true;
}

// A memory block holding the bytes, and its "MD:" name.
struct MemoryTiff {
  explicit MemoryTiff(const std::vector<std::uint8_t>& bytes, std::size_t extra = 0) {
    h = win::GlobalAlloc(win::GHND, bytes.size() + extra);
    p = static_cast<std::uint8_t*>(win::GlobalLock(h));
    std::memcpy(p, bytes.data(), bytes.size());
    plat::FormatMemoryName(p, name, sizeof name);
  }
  ~MemoryTiff() {
    win::GlobalUnlock(h);
    win::GlobalFree(h);
  }
  win::HGLOBAL h;
  std::uint8_t* p;
  char name[64];
};

// The canvas in our own memory layout (header first, strip from 512), with
// the photometric, the resolution and its unit patched into the header.
std::vector<std::uint8_t> OurTiff(const Page& p, int resolution = 200, int unit = 2, int photometric = 0) {
  MemoryTiff work(std::vector<std::uint8_t>(512 + p.bits.size() * 2 + 4096));
  std::size_t coded = 0;
  EXPECT_EQ(funcCompressRowsMemTIFF(work.name, G4Rows{p.bits.data(), p.width, p.height, resolution}, 0, &coded, true), 1);
  std::vector<std::uint8_t> bytes(work.p, work.p + 512 + coded);
  bytes[78] = static_cast<std::uint8_t>(photometric);  // PhotometricInterpretation's value
  bytes[198] = static_cast<std::uint8_t>(unit);        // ResolutionUnit's value
  if (photometric == 1) {
    // Black is zero: the same picture has every coded bit turned round.
    Page inverted = p;
    for (auto& b : inverted.bits) b = static_cast<std::uint8_t>(~b);
    std::vector<std::uint8_t> again = OurTiff(inverted, resolution, unit, 0);
    again[78] = 1;
    again[198] = static_cast<std::uint8_t>(unit);
    return again;
  }
  return bytes;
}

using LoadTest = IqaTest;

TEST_F(LoadTest, TiffPixelsRoundUpToBytesAndRowsToEight) {
  struct Case {
    int width, height, bitmapWidth, bitmapHeight;
  } cases[] = {{1001, 1003, 1008, 1008}, {1008, 1008, 1008, 1008}, {1, 160, 8, 160}, {999, 161, 1000, 168}};
  for (const Case& c : cases) {
    const Page p = Marked(c.width, c.height);
    ASSERT_EQ(Load(p), IQALoaded) << c.width;
    const IQABitmap& b = g_IQABitmap;
    EXPECT_EQ(b.width, c.bitmapWidth);
    EXPECT_EQ(b.height, c.bitmapHeight);
    EXPECT_EQ(b.bytesPerRow, c.bitmapWidth / 8);
    const Page got = BitmapPage();
    long lost = 0, added = 0;
    for (int y = 0; y < got.height; ++y)
      for (int x = 0; x < got.width; ++x) {
        const bool inside = x < p.width && y < p.height;
        if (inside) lost += got.get(x, y) != p.get(x, y);
        else added += got.get(x, y);
      }
    EXPECT_EQ(lost, 0) << c.width << "x" << c.height;
    EXPECT_EQ(added, 0) << "rounding pixels must be white";
    EXPECT_TRUE(SlackIsZero());
    EXPECT_GT(b.compressedBytes, 0);
  }
}

TEST_F(LoadTest, ResolutionAndHeightRule) {
  const Page p = Marked(300, 200);
  for (int dpi : {190, 200, 210, 230, 240, 250, 290, 300, 310}) {
    TiffOptions o;
    o.xResolution = o.yResolution = static_cast<float>(dpi);
    EXPECT_EQ(Load(p, o), IQALoaded) << dpi;
    EXPECT_EQ(g_IQABitmap.yResolution, dpi);
  }
  for (int dpi : {100, 189, 211, 229, 251, 289, 311}) {
    TiffOptions o;
    o.xResolution = o.yResolution = static_cast<float>(dpi);
    EXPECT_EQ(Load(p, o), IQARefused) << dpi;
    EXPECT_EQ(g_IQABitmap.bits, nullptr);
  }
  // Only the vertical resolution counts for the rule.
  TiffOptions o;
  o.xResolution = 100;
  ASSERT_EQ(Load(p, o), IQALoaded);
  EXPECT_EQ(g_IQABitmap.xResolution, 100);
  EXPECT_EQ(Load(Marked(300, 159)), IQARefused);
  EXPECT_EQ(Load(Marked(300, 160)), IQALoaded);
}

TEST_F(LoadTest, DotsPerCentimetreAreTakenAsInches) {
  // 78.74 dots per centimetre is 200 dpi.
  TiffOptions o;
  o.unit = 3;
  o.xResolution = o.yResolution = 78.74f;
  ASSERT_EQ(Load(Marked(400, 200), o), IQALoaded);
  EXPECT_EQ(g_IQABitmap.xResolution, 198);  // 78 whole dots per centimetre
  EXPECT_EQ(g_IQABitmap.yResolution, 198);
  o.xResolution = o.yResolution = 118.11f;  // 300 dpi
  ASSERT_EQ(Load(Marked(400, 200), o), IQALoaded);
  EXPECT_EQ(g_IQABitmap.yResolution, 300);
  o.xResolution = o.yResolution = 200;      // 508 dpi
  EXPECT_EQ(Load(Marked(400, 200), o), IQARefused);
}

TEST_F(LoadTest, BlackIsZeroPagesLoadAsTheyLook) {
  const Page p = Marked(1001, 1003);
  TiffOptions o;
  o.blackIsZero = true;
  ASSERT_EQ(Load(p, o), IQALoaded);
  const Page got = BitmapPage();
  long wrong = 0, added = 0;
  for (int y = 0; y < got.height; ++y)
    for (int x = 0; x < got.width; ++x) {
      if (x < p.width && y < p.height) wrong += got.get(x, y) != p.get(x, y);
      else added += got.get(x, y);
    }
  EXPECT_EQ(wrong, 0);
  // The decoder's white padding rows and the rounding columns are not
  // turned black, and nothing lands behind the bitmap.
  EXPECT_EQ(added, 0);
  EXPECT_TRUE(SlackIsZero());
}

TEST_F(LoadTest, HorizontalResolutionTheTestsCannotStepByFallsBack) {
  for (float x : {0.0f, 1.0f, 9.0f}) {
    TiffOptions o;
    o.xResolution = x;
    o.yResolution = 240;
    ASSERT_EQ(Load(Marked(400, 300), o), IQALoaded) << x;
    EXPECT_EQ(g_IQABitmap.xResolution, 240) << x;
  }
}

TEST_F(LoadTest, FileAndPageFailures) {
  EXPECT_EQ(LoadIQAMemory("missing.tif", 1), IQANotOpened);
  EXPECT_EQ(LoadIQAMemory(nullptr, 1), IQANotOpened);
  sb.writeFile("text.tif", "not a tiff at all, just some text");
  EXPECT_EQ(LoadIQAMemory("text.tif", 1), IQANoPage);
  WriteTiff(sb.hostPath("one.tif"), Marked(300, 200));
  EXPECT_EQ(LoadIQAMemory("one.tif", 2), IQANoPage);
  // The page in tiles, as tiffcp stores it: no strip to decode.
  ASSERT_EQ(std::system(("tiffcp -c g4 -t -w 256 -l 256 " + sb.hostPath("one.tif") + " " + sb.hostPath("tiled.tif") +
                         " >/dev/null 2>&1").c_str()),
            0);
  EXPECT_EQ(LoadIQAMemory("tiled.tif", 1), IQANoPage);
  EXPECT_EQ(LoadIQAMemory("one.tif", 0), IQANoPage);
  EXPECT_EQ(g_IQABitmap.bits, nullptr);
  EXPECT_EQ(g_IQABitmap.compressedBytes, -1);

  // A strip cut short decodes partly: 5, and the bitmap stays.
  std::string bytes = sb.readFile("one.tif");
  const auto cut = static_cast<std::size_t>(imaging_test::ReadTiff(sb.hostPath("one.tif")).stripOffset) + 200;
  ASSERT_LT(cut, bytes.size());
  const auto stripEnd = static_cast<std::size_t>(imaging_test::ReadTiff(sb.hostPath("one.tif")).stripOffset +
                                                 imaging_test::ReadTiff(sb.hostPath("one.tif")).stripBytes);
  std::string truncated = bytes;
  std::memset(truncated.data() + cut, 0x55, stripEnd - cut);
  sb.writeFile("cut.tif", truncated);
  EXPECT_EQ(LoadIQAMemory("cut.tif", 1), IQANotDecoded);
  EXPECT_NE(g_IQABitmap.bits, nullptr);
}

TEST_F(LoadTest, MemoryTiffReadsWithinItsBlock) {
  const Page p = Marked(1001, 300);
  const std::vector<std::uint8_t> bytes = OurTiff(p);
  {
    MemoryTiff m(bytes);
    ASSERT_EQ(LoadIQAMemory(m.name, 7), IQALoaded);  // the page is not used
    EXPECT_EQ(Differences(BitmapPage(), p), 0);
    EXPECT_EQ(g_IQABitmap.width, 1008);
    EXPECT_EQ(g_IQABitmap.height, 304);
    EXPECT_EQ(g_IQABitmap.compressedBytes, static_cast<std::int32_t>(bytes.size() - 512));
  }
  // A block that ends inside the strip is read up to its end, never past it.
  {
    MemoryTiff head(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(512 + (bytes.size() - 512) / 2)));
    EXPECT_EQ(LoadIQAMemory(head.name, 1), IQANotDecoded);
  }
  // A name inside the block, past its start, reads from there.
  {
    std::vector<std::uint8_t> shifted(100 + bytes.size(), 0xAA);
    std::copy(bytes.begin(), bytes.end(), shifted.begin() + 100);
    MemoryTiff m(shifted);
    char name[64];
    plat::FormatMemoryName(m.p + 100, name, sizeof name);
    EXPECT_EQ(LoadIQAMemory(name, 1), IQALoaded);
  }
  // Names that lead nowhere, or to a block too small for the directory.
  EXPECT_EQ(LoadIQAMemory("MD:", 1), IQANotOpened);
  EXPECT_EQ(LoadIQAMemory("MD:12x", 1), IQANotOpened);
  EXPECT_EQ(LoadIQAMemory("MD:4096", 1), IQANotOpened);
  {
    MemoryTiff m(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 100));
    EXPECT_EQ(LoadIQAMemory(m.name, 1), IQANotOpened);
  }
  // The memory reader takes directories within the first 2048 bytes, which
  // libtiff (writing the strip first) does not give.
  {
    MemoryTiff m(TiffBytes(p));
    EXPECT_EQ(LoadIQAMemory(m.name, 1), IQANotOpened);
  }
  // Not bilevel: not taken, where the strip would be decoded as Group 4.
  {
    std::vector<std::uint8_t> gray = bytes;
    gray[54] = 8;  // BitsPerSample's value
    MemoryTiff m(gray);
    EXPECT_EQ(LoadIQAMemory(m.name, 1), IQANotOpened);
  }
  // Taller than a RawImage can hold: refused like a low resolution.
  {
    std::vector<std::uint8_t> tall = bytes;
    tall[42] = 0x40, tall[43] = 0x9C;  // ImageLength 40000
    MemoryTiff m(tall);
    EXPECT_EQ(LoadIQAMemory(m.name, 1), IQARefused);
  }
  // "md:" is a file name.
  EXPECT_EQ(LoadIQAMemory("md:1234", 1), IQANotOpened);
}

TEST_F(LoadTest, MemoryTiffAtDotsPerCentimetreAndBlackIsZero) {
  const Page p = Marked(641, 200);
  MemoryTiff m(OurTiff(p, 94, 3, 1));  // 94 dots per centimetre, 239 dpi
  ASSERT_EQ(LoadIQAMemory(m.name, 1), IQALoaded);
  EXPECT_EQ(g_IQABitmap.yResolution, 239);
  const Page got = BitmapPage();
  EXPECT_EQ(Differences(got, p), 0);
  long added = 0;
  for (int y = 0; y < got.height; ++y)
    for (int x = p.width; x < got.width; ++x) added += got.get(x, y);
  EXPECT_EQ(added, 0);
}

// A raw image of the depth whose pixel (x, y) is value(x, y).
std::vector<std::uint8_t> Raw(int width, int height, int bits, int dpi, int (*value)(int, int)) {
  const std::size_t stride = RawRowBytes(width, bits);
  std::vector<std::uint8_t> v(kRawImageHeader + stride * height);
  auto* r = reinterpret_cast<RawImage*>(v.data());
  *r = RawImage{static_cast<std::int16_t>(width), static_cast<std::int16_t>(height), static_cast<std::int16_t>(bits),
                static_cast<std::int16_t>(dpi)};
  std::uint8_t* rows = RawRows(r);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int val = value(x, y);
      std::uint8_t* row = rows + stride * y;
      if (bits == 8) row[x] = static_cast<std::uint8_t>(val);
      else if (bits == 4) row[x / 2] |= static_cast<std::uint8_t>((val & 15) << ((x & 1) ? 0 : 4));
      else if (bits == 24) row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = static_cast<std::uint8_t>(val);
    }
  return v;
}

TEST_F(LoadTest, GrayRawImagesBelowTheThresholdAreBlack) {
  // 8 bits: the value equal to the threshold the caller gives is white,
  // one below black. The store's "MICR Gray Threshold" plays no part (it
  // holds 0 until the ini is read, which would load every image white).
  ASSERT_EQ(funcGetParam(118), 0);
  for (int threshold : {96, 128}) {
    auto v = Raw(1003, 170, 8, 200, [](int x, int) { return x % 256; });
    ASSERT_EQ(LoadIQAMemoryFromMem(reinterpret_cast<RawImage*>(v.data()), threshold), IQALoaded);
    EXPECT_EQ(g_IQABitmap.width, 1008);
    EXPECT_EQ(g_IQABitmap.height, 170);  // a raw image keeps its height
    for (int x = 0; x < 1008; ++x)
      ASSERT_EQ(IQAGetPixel(5, x), x < 1003 && x % 256 < threshold ? 1 : 0) << threshold << " " << x;
  }
  // 4 bits with 96: 0 to 5 black, 6 to 15 white.
  auto v4 = Raw(33, 170, 4, 300, [](int x, int) { return x % 16; });
  ASSERT_EQ(LoadIQAMemoryFromMem(reinterpret_cast<RawImage*>(v4.data()), 96), IQALoaded);
  for (int x = 0; x < 40; ++x) ASSERT_EQ(IQAGetPixel(169, x), x < 33 && x % 16 < 6 ? 1 : 0) << x;
  // 24 bits: white, and still loaded.
  auto v24 = Raw(100, 170, 24, 240, [](int, int) { return 0; });
  ASSERT_EQ(LoadIQAMemoryFromMem(reinterpret_cast<RawImage*>(v24.data()), 96), IQALoaded);
  EXPECT_EQ(g_IQABitmap.xResolution, 240);
  long black = 0;
  for (int y = 0; y < 170; ++y)
    for (int x = 0; x < 104; ++x) black += IQAGetPixel(y, x);
  EXPECT_EQ(black, 0);
}

TEST_F(LoadTest, RawImageRefusals) {
  auto v = Raw(100, 159, 8, 200, [](int, int) { return 0; });
  EXPECT_EQ(LoadIQAMemoryFromMem(reinterpret_cast<RawImage*>(v.data()), 96), IQARefused);
  auto w = Raw(100, 160, 8, 211, [](int, int) { return 0; });
  EXPECT_EQ(LoadIQAMemoryFromMem(reinterpret_cast<RawImage*>(w.data()), 96), IQARefused);
  EXPECT_EQ(LoadIQAMemoryFromMem(nullptr, 96), IQARefused);
  RawImage negative{-8, 200, 1, 200};
  EXPECT_EQ(LoadIQAMemoryFromMem(&negative, 96), IQARefused);
  // A width whose rounding would pass the 16-bit fields of a write-back.
  RawImage wide{32767, 200, 1, 200};
  EXPECT_EQ(LoadIQAMemoryFromMem(&wide, 96), IQARefused);
}

TEST_F(LoadTest, PixelAccessOutsideTheBitmap) {
  ASSERT_EQ(LoadRaw(bwtest::blackPage(64, 160)), IQALoaded);
  for (auto [r, c] : {std::pair{-1, 0}, {0, -1}, {160, 0}, {0, 64}, {1 << 30, 5}}) {
    EXPECT_EQ(IQAGetPixel(r, c), 0);
    EXPECT_EQ(IQASetPixel(r, c), 0);
    EXPECT_EQ(IQAClearPixel(r, c), 0);
  }
  EXPECT_TRUE(SlackIsZero());
  EXPECT_EQ(IQAGetPixel(0, 0), 1);
  IQAClearPixel(0, 0);
  EXPECT_EQ(IQAGetPixel(0, 0), 0);
  IQASetPixel(0, 0);
  EXPECT_EQ(IQAGetPixel(0, 0), 1);
}

using EraseTest = IqaTest;

TEST_F(EraseTest, WholeBorderGoesTopFortyBottomTwentyFour) {
  ASSERT_EQ(LoadRaw(bwtest::blackPage(400, 300)), IQALoaded);
  ASSERT_EQ(IQAEraseBorder(0), 0);
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 400; ++x) {
      const bool erased = y < 40 || y >= 300 - 24 || x < 40 || x >= 400 - 40;
      ASSERT_EQ(IQAGetPixel(y, x), erased ? 0 : 1) << x << "," << y;
    }
}

TEST_F(EraseTest, SidesOnlyWhenTheSideBandsAreMostlyBlack) {
  // A left band a little below, then at, half of the 80 side pixels a row.
  for (int band : {39, 40}) {
    Page p = bwtest::blankPage(400, 200);
    p.fillRect(0, 0, band, 200);
    p.fillRect(200, 0, 201, 200);
    ASSERT_EQ(LoadRaw(p), IQALoaded);
    ASSERT_EQ(IQAEraseBorder(1), 0);
    long left = 0, middle = 0;
    for (int y = 0; y < 200; ++y) left += IQAGetPixel(y, 0), middle += IQAGetPixel(y, 200);
    EXPECT_EQ(left, band == 40 ? 0 : 200) << band;
    EXPECT_EQ(middle, 200) << "the top and bottom rows stay with sidesOnly";
  }
}

TEST_F(EraseTest, SmallOrMissingBitmap) {
  EXPECT_EQ(IQAEraseBorder(0), 1);
  // Narrower than 40 pixels: the side bytes would overlap and lie before
  // the row; the size test comes first.
  ASSERT_EQ(LoadRaw(bwtest::blackPage(32, 200)), IQALoaded);
  EXPECT_EQ(IQAEraseBorder(1), 2);
  EXPECT_EQ(IQAEraseBorder(0), 2);
  ASSERT_EQ(LoadRaw(bwtest::blackPage(400, 160)), IQALoaded);
  EXPECT_EQ(IQAEraseBorder(0), 0);
}

using SmoothTest = IqaTest;

TEST_F(SmoothTest, HolesFillLonePixelsAndBumpsGo) {
  Page p = bwtest::blankPage(200, 160);
  p.set(20, 20);                                     // a lone pixel
  p.fillRect(40, 40, 43, 43);
  p.set(41, 41, false);                              // a hole in a block
  p.fillRect(60, 40, 63, 43);
  p.set(61, 42, false);                              // open at the bottom: three black sides
  p.fillRect(80, 40, 90, 50);
  p.set(90, 45);                                     // a bump on the right
  p.set(79, 45);                                     // on the left
  p.set(85, 39);                                     // on the top
  p.set(85, 50);                                     // on the bottom
  ASSERT_EQ(LoadRaw(p), IQALoaded);
  IQASmoothBitmap();
  EXPECT_EQ(IQAGetPixel(20, 20), 0);
  EXPECT_EQ(IQAGetPixel(41, 41), 1);
  EXPECT_EQ(IQAGetPixel(42, 61), 1);
  EXPECT_EQ(IQAGetPixel(45, 90), 0);
  EXPECT_EQ(IQAGetPixel(45, 79), 0);
  EXPECT_EQ(IQAGetPixel(39, 85), 0);
  EXPECT_EQ(IQAGetPixel(50, 85), 0);
  // The blocks themselves stay.
  for (int y = 40; y < 50; ++y)
    for (int x = 80; x < 90; ++x) ASSERT_EQ(IQAGetPixel(y, x), 1) << x << "," << y;
}

// The smoothing pass as a plain pixel walk, to check the byte skips of ours.
void ReferenceSmooth(Page& p) {
  auto g = [&](int x, int y) { return x >= 0 && y >= 0 && x < p.width && y < p.height && p.get(x, y) ? 1 : 0; };
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const int up = g(x, y - 1), dn = g(x, y + 1), lf = g(x - 1, y), rt = g(x + 1, y);
      int on = g(x, y);
      if (!on && up + dn + lf + rt >= 3) p.set(x, y), on = 1;
      if (!on) continue;
      if (up + dn + lf + rt == 0) {
        p.set(x, y, false);
        continue;
      }
      const bool a = g(x - 2, y - 1) && g(x - 1, y - 1) && g(x - 2, y) && lf && g(x - 2, y + 1) && g(x - 1, y + 1) &&
                     !up && !dn && !g(x + 1, y - 1) && !rt && !g(x + 1, y + 1);
      const bool b = !a && g(x + 1, y - 1) && g(x + 2, y - 1) && rt && g(x + 2, y) && g(x + 1, y + 1) &&
                     g(x + 2, y + 1) && !up && !dn && !g(x - 1, y - 1) && !lf && !g(x - 1, y + 1);
      const bool c = !a && !b && g(x - 1, y + 1) && dn && g(x + 1, y + 1) && g(x - 1, y + 2) && g(x, y + 2) &&
                     g(x + 1, y + 2) && !lf && !rt && !g(x - 1, y - 1) && !up && !g(x + 1, y - 1);
      const bool d = !a && !b && !c && g(x - 1, y - 1) && up && g(x + 1, y - 1) && g(x - 1, y - 2) && g(x, y - 2) &&
                     g(x + 1, y - 2) && !lf && !rt && !g(x - 1, y + 1) && !dn && !g(x + 1, y + 1);
      if (a || b || c || d) p.set(x, y, false);
    }
}

TEST_F(SmoothTest, SameAsAPlainPixelWalk) {
  for (double density : {0.05, 0.5, 0.95}) {
    Page p = bwtest::noisePage(256, 170, density, 5);
    p.fillRect(100, 60, 200, 120);  // solid areas whose bytes are skipped
    ASSERT_EQ(LoadRaw(p), IQALoaded);
    IQASmoothBitmap();
    ReferenceSmooth(p);
    EXPECT_EQ(Differences(BitmapPage(), p), 0) << density;
  }
}

using WriteBackTest = IqaTest;

// The bitmap the write-back writes: the loaded one after one smoothing pass.
Page Smoothed() {
  IQASmoothBitmap();
  return BitmapPage();
}

TEST_F(WriteBackTest, IntoTheRawImage) {
  Page p = Track(1003, 200, 30, 20, 990, 180);
  p.set(500, 100);
  std::vector<std::uint8_t> raw(kRawImageHeader + 1008 / 8 * 200 + 64, 0xEE);
  ASSERT_EQ(LoadRaw(p, 240), IQALoaded);
  const Page expected = Smoothed();
  EXPECT_FALSE(expected.get(500, 100));
  ASSERT_EQ(LoadRaw(p, 240), IQALoaded);
  ASSERT_EQ(IQAWriteBack(reinterpret_cast<RawImage*>(raw.data()), nullptr, 0, true), 0);
  const auto* r = reinterpret_cast<const RawImage*>(raw.data());
  EXPECT_EQ(r->width, 1008);
  EXPECT_EQ(r->height, 200);
  EXPECT_EQ(r->bitsPerPixel, 1);
  EXPECT_EQ(r->dpi, 240);
  EXPECT_EQ(std::memcmp(RawRows(r), expected.bits.data(), expected.bits.size()), 0);
  EXPECT_EQ(raw[kRawImageHeader + expected.bits.size()], 0xEE);  // nothing written past the rows
  // The bitmap is gone.
  EXPECT_EQ(g_IQABitmap.bits, nullptr);
  EXPECT_EQ(IQAEraseBorder(0), 1);
  EXPECT_EQ(IQAWriteBack(nullptr, nullptr, 0, true), 1);
}

TEST_F(WriteBackTest, IntoATiffFileThatLibtiffReads) {
  Page p = Track(1001, 300, 40, 30, 960, 280);
  p.set(500, 150);  // a lone pixel the smoothing drops
  ASSERT_EQ(Load(p), IQALoaded);
  const Page expected = Smoothed();
  ASSERT_EQ(Load(p), IQALoaded);
  ASSERT_EQ(IQAWriteBack(nullptr, "out.tif", 1, true), 0);
  const imaging_test::TiffInfo t = imaging_test::ReadTiff(sb.hostPath("out.tif"));
  ASSERT_TRUE(t.ok);
  EXPECT_EQ(t.width, 1008u);
  EXPECT_EQ(t.length, 304u);
  EXPECT_EQ(t.compression, 4);
  EXPECT_EQ(t.xres, 200.0f);
  EXPECT_EQ(t.rows, expected.bits);
  EXPECT_EQ(g_IQABitmap.compressedBytes, static_cast<std::int32_t>(t.stripBytes));
  EXPECT_FALSE(sb.exists("out.tif.~g4"));
  // Update 0 or an empty name writes nothing, and the bitmap is freed anyway.
  ASSERT_EQ(Load(p), IQALoaded);
  ASSERT_EQ(IQAWriteBack(nullptr, "none.tif", 0, true), 0);
  ASSERT_EQ(Load(p), IQALoaded);
  ASSERT_EQ(IQAWriteBack(nullptr, "", 1, true), 0);
  EXPECT_FALSE(sb.exists("none.tif"));
  EXPECT_EQ(g_IQABitmap.bits, nullptr);
}

TEST_F(WriteBackTest, RewritesTheFileItLoadedAndKeepsItWhenTheWriteFails) {
  const Page p = Track(800, 300, 40, 30, 760, 280);
  WriteTiff(sb.hostPath("doc.tif"), p);
  ASSERT_EQ(LoadIQAMemory("doc.tif", 1), IQALoaded);
  const Page expected = Smoothed();
  ASSERT_EQ(LoadIQAMemory("doc.tif", 1), IQALoaded);
  ASSERT_EQ(IQAWriteBack(nullptr, "doc.tif", 1, true), 0);
  EXPECT_EQ(imaging_test::ReadTiff(sb.hostPath("doc.tif")).rows, expected.bits);
  // A folder cannot take the staging file: the former file stays whole.
  const std::string before = sb.readFile("doc.tif");
  ASSERT_EQ(LoadIQAMemory("doc.tif", 1), IQALoaded);
  ASSERT_EQ(IQAWriteBack(nullptr, "nowhere\\doc.tif", 1, true), 0);
  EXPECT_FALSE(sb.exists("nowhere"));
  ASSERT_EQ(LoadIQAMemory("doc.tif", 1), IQALoaded);
  // The new file cannot be put in place (a full disk, say): the former
  // file stays whole.
  int refused = 0;
  plat::testing::SetFileCallFault([&refused](plat::testing::FileCall c) {
    const bool placing = c == plat::testing::FileCall::kLink || c == plat::testing::FileCall::kRename;
    refused += placing;
    return placing ? ENOSPC : 0;
  });
  ASSERT_EQ(IQAWriteBack(nullptr, "doc.tif", 1, true), 0);
  plat::testing::SetFileCallFault(nullptr);
  EXPECT_GT(refused, 0);
  EXPECT_EQ(sb.readFile("doc.tif"), before);
}

TEST_F(WriteBackTest, IntoMemoryNeverAFileOfThatName) {
  const Page p = Track(1001, 300, 40, 30, 960, 280);
  std::vector<std::uint8_t> bytes = TiffBytes(p);
  MemoryTiff m(bytes, 64 * 1024);
  ASSERT_EQ(LoadIQAMemory(m.name, 1), IQALoaded);
  ASSERT_EQ(IQAWriteBack(nullptr, m.name, 1, true), 0);
  // Our layout: the header at the address, the strip from 512, as libtiff reads it.
  const std::size_t coded = static_cast<std::size_t>(g_IQABitmap.compressedBytes);
  ASSERT_GT(coded, 0u);
  imaging_test::WriteHostFile(sb.hostPath("copy.tif"),
                              std::string(reinterpret_cast<const char*>(m.p), 512 + coded));
  const imaging_test::TiffInfo t = imaging_test::ReadTiff(sb.hostPath("copy.tif"));
  ASSERT_TRUE(t.ok);
  EXPECT_EQ(t.width, 1008u);
  EXPECT_EQ(Differences([&] {
              Page q(1008, 304);
              q.bits = t.rows;
              return q;
            }(), p), 0);
  EXPECT_EQ(win::GetFileAttributesA(m.name), win::INVALID_FILE_ATTRIBUTES);
  // A block too small for the image: nothing beyond it, nothing on disk.
  MemoryTiff small(std::vector<std::uint8_t>(600, 0));
  ASSERT_EQ(LoadIQAMemory(m.name, 1), IQALoaded);
  const std::int32_t before = g_IQABitmap.compressedBytes;
  ASSERT_EQ(IQAWriteBack(nullptr, small.name, 1, true), 0);
  EXPECT_EQ(g_IQABitmap.compressedBytes, before);
  EXPECT_EQ(win::GetFileAttributesA(small.name), win::INVALID_FILE_ATTRIBUTES);
}

}  // namespace

namespace {

// The black count of bytes, by the processor's bit count and by its
// portable twin, against a count bit by bit: every length up to three
// words past a few hundred bytes, from every start within a word.
TEST(IQACountBlack, BothFormsCountEveryBit) {
  std::mt19937 rng(3);
  std::vector<std::uint8_t> bytes(700);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
  bytes[5] = 0xFF;
  bytes[6] = 0;
  for (std::size_t start = 0; start < 8; ++start)
    for (std::size_t n : {0u, 1u, 7u, 8u, 9u, 15u, 16u, 17u, 23u, 24u, 25u, 640u, 663u}) {
      long expected = 0;
      for (std::size_t i = 0; i < n; ++i)
        for (int k = 0; k < 8; ++k) expected += (bytes[start + i] >> k) & 1;
      EXPECT_EQ(IQACountBlack(bytes.data() + start, n), expected) << start << " " << n;
      EXPECT_EQ(IQACountBlackPortable(bytes.data() + start, n), expected) << start << " " << n;
    }
}

}  // namespace
