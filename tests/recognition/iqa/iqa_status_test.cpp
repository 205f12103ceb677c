// The entry points: TIFF files and "MD:" memory TIFFs, RawImages, gray
// files through the codec with the contrast and focus against an
// independent measure, packed bitmaps, the library's own result record,
// and the double-feed confirmation on packed bitmaps of cheques, overlapped
// double feeds and torn ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/param_store.h"
#include "imaging/tiff/tiff_g4.h"
#include "micr/verify.h"
#include "platform/memory.h"
#include "recognition/iqa/iqa_bitmap.h"
#include "recognition/iqa/iqa_driver.h"
#include "recognition/iqa/iqa_geometry.h"
#include "recognition/iqa/iqa_status.h"
#include "tests/imaging/imaging_support.h"
#include "tests/recognition/iqa/iqa_support.h"

using namespace iqa_test;

namespace {

// What the best-image scan asks of a front candidate by default, with the
// fields and the measures besides.
constexpr std::uint32_t kMask = 0x801AE5 | kIQATestFields | kIQATestDarkAreas | kIQATestStreaks | kIQATestTopEdge;

Page PageOf(const RawImage* r) {
  Page p(r->width, r->height);
  std::copy(RawRows(r), RawRows(r) + p.bits.size(), p.bits.begin());
  return p;
}

// A fresh ini file's: no debug log, gray below 96 black.
constexpr IQAEntrySettings kSettings{0, kGrayThreshold};

class StatusTest : public IqaTest {
 protected:
  // The file, memory and gray calls with the same limits and texts.
  int File(const char* name, int writeBack = 0, const char* output = nullptr, IQAResults* r = nullptr) {
    return funcIQAStatusFile(name, 1, writeBack, output, kMask, 1200, 5, 60, line_, line_, conf_, 0, 0, 0, 0,
                         r ? r : &results_, kSettings);
  }
  int Mem(RawImage* image, int writeBack = 0, std::uint32_t mask = kMask) {
    return funcIQAStatusMem(image, writeBack, mask, 1200, 5, 60, line_, line_, conf_, 0, 0, 0, 0, &results_, kSettings);
  }
  int Gray(const char* name, RawImage* image, std::uint32_t mask) {
    return funcIQAStatusGray(name, image, mask, 1200, 5, 60, line_, line_, conf_, 0, 0, 0, 0, &results_, kSettings);
  }
  const char* line_ = ":021000021: 123456789<";
  const char* conf_ = "4444444444444444444444";
  IQAResults results_{};
};

// The same pixels give the same grades from a TIFF file, a memory TIFF and
// a RawImage; only the compressed size tells them apart.
TEST_F(StatusTest, FileMemoryTiffAndRawImageGradeAlike) {
  // 6 x 2.76 inches on the track: 1248 x 600 pixels, so that the TIFF
  // loads round nothing up.
  synth::DocumentSpec doc = Cheque(41, true);
  doc.widthIn = 6.0, doc.heightIn = 2.76;
  doc.fields = synth::ChequeFields(doc, synth::ContentFor(doc));
  std::vector<std::uint8_t> raw = RawOf(doc);
  WriteTiff(sb.hostPath("cheque.tif"), PageOf(AsRaw(raw)));
  IQAResults fromFile{};
  const int flags = File("cheque.tif", 0, nullptr, &fromFile);
  ASSERT_GE(flags, 0);
  EXPECT_EQ(flags & kIQAFailCropped, kIQAFailCropped);
  EXPECT_EQ(fromFile.slot[kIQASlotCompressedSize],
            static_cast<std::int32_t>(imaging_test::ReadTiff(sb.hostPath("cheque.tif")).stripBytes));

  win::HGLOBAL block = win::GlobalAlloc(win::GPTR, 4u << 20);
  char name[64];
  plat::FormatMemoryName(block, name, sizeof name);
  ASSERT_EQ(funcCompressImageMemTIFF(name, AsRaw(raw), true), 1);
  IQAResults fromMemory{};
  EXPECT_EQ(File(name, 0, nullptr, &fromMemory), flags);
  win::GlobalFree(block);

  EXPECT_EQ(Mem(AsRaw(raw)), flags);
  for (int i = 0; i < kIQAResultSlots; ++i) {
    if (i == kIQASlotCompressedSize) continue;
    EXPECT_EQ(results_.slot[i], fromFile.slot[i]) << i;
    EXPECT_EQ(fromMemory.slot[i], fromFile.slot[i]) << i;
  }
  EXPECT_EQ(results_.slot[kIQASlotCompressedSize], -1);
}

TEST_F(StatusTest, ImagesThatDoNotLoad) {
  EXPECT_EQ(File("missing.tif"), kIQANotLoaded);
  EXPECT_EQ(File(nullptr), kIQANotLoaded);
  EXPECT_EQ(File("MD:12"), kIQANotLoaded);
  std::vector<std::uint8_t> at100 = imaging_test::MakeRaw(600, 300, 1, 100, [](int, int) { return 0u; });
  WriteTiff(sb.hostPath("at100.tif"), PageOf(AsRaw(at100)), TiffOptions{100, 100});
  EXPECT_EQ(File("at100.tif"), kIQANotLoaded);
  EXPECT_EQ(Mem(AsRaw(at100)), kIQANotLoaded);
  EXPECT_EQ(Mem(nullptr), kIQANotLoaded);
  EXPECT_EQ(g_IQABitmap.bits, nullptr);
}

// The cleaned page written back over the file it came from, and into the
// caller's gray RawImage as a 1-bit one.
TEST_F(StatusTest, WriteBackIntoTheFileAndIntoTheImage) {
  synth::DocumentSpec doc = Cheque(42, false);
  doc.front.speckles = 40;
  std::vector<std::uint8_t> raw = RawOf(doc);
  WriteTiff(sb.hostPath("cheque.tif"), PageOf(AsRaw(raw)));
  ASSERT_GE(File("cheque.tif", 1, "cheque.tif"), 0);
  const int speckles = results_.slot[kIQASlotSpeckles];
  EXPECT_GT(speckles, 100);
  const imaging_test::TiffInfo t = imaging_test::ReadTiff(sb.hostPath("cheque.tif"));
  ASSERT_TRUE(t.ok);
  EXPECT_EQ(t.compression, 4);
  EXPECT_EQ(results_.slot[kIQASlotCompressedSize], static_cast<std::int32_t>(t.stripBytes));
  // What was erased is gone from the file.
  ASSERT_GE(File("cheque.tif"), 0);
  EXPECT_LT(results_.slot[kIQASlotSpeckles], speckles / 10);

  doc.front.bitsPerPixel = 8;
  doc.widthIn = 6.03;  // 1206 pixels: the cleaned image is 1208 wide
  std::vector<std::uint8_t> gray = RawOf(doc);
  gray.resize(gray.size() + 1024);
  ASSERT_EQ(AsRaw(gray)->width, 1206);
  ASSERT_GE(Mem(AsRaw(gray), 1), 0);
  EXPECT_EQ(AsRaw(gray)->bitsPerPixel, 1);
  EXPECT_EQ(AsRaw(gray)->width, 1208);
  EXPECT_EQ(AsRaw(gray)->dpi, 200);
}

// Only a gray or 1-bit image is written back: a colour one would become a
// white page, and one of a depth without rows would be overrun.
TEST_F(StatusTest, WriteBackRefusesOtherDepths) {
  std::vector<std::uint8_t> colour = imaging_test::MakeRaw(400, 300, 24, 200, [](int x, int) { return x * 0x010203u; });
  const std::vector<std::uint8_t> before = colour;
  EXPECT_EQ(Mem(AsRaw(colour), 1), kIQANotLoaded);
  EXPECT_TRUE(colour == before);
  // Without the write-back it is graded as the load takes it: white.
  EXPECT_EQ(Mem(AsRaw(colour), 0, kIQATestSolidLine), 0);
  EXPECT_EQ(results_.slot[kIQASlotBlackPercent], 0);
  std::vector<std::uint8_t> record = {0, 1, 164, 0, 16, 0, 200, 0};  // 256 x 164, 16 bits, no rows
  EXPECT_EQ(Mem(AsRaw(record), 1), kIQANotLoaded);
  EXPECT_EQ(record.size(), 8u);
}

TEST_F(StatusTest, StoredResults) {
  const synth::DocumentSpec doc = Cheque(43, true);
  std::vector<std::uint8_t> raw = RawOf(doc);
  WriteTiff(sb.hostPath("cheque.tif"), PageOf(AsRaw(raw)));
  const int flags = File("cheque.tif");
  EXPECT_EQ(funcIQAStatusFileStored("cheque.tif", 1, 0, nullptr, kMask, 1200, 5, 60, line_, line_, conf_, 0, 0, 0, 0,
                                    kSettings),
            flags);
  for (int i = 0; i < kIQAResultSlots; ++i) EXPECT_EQ(funcIQAGetStoredResult(i), results_.slot[i]) << i;
  EXPECT_EQ(funcIQAGetStoredResult(-1), -1);
  EXPECT_EQ(funcIQAGetStoredResult(32), -1);
  // A call that does not load keeps the record as it was.
  EXPECT_EQ(funcIQAStatusFileStored("missing.tif", 1, 0, nullptr, kMask, 1200, 5, 60, line_, line_, conf_, 0, 0, 0, 0,
                                    kSettings),
            kIQANotLoaded);
  EXPECT_EQ(funcIQAGetStoredResult(kIQASlotResolution), 200);
  // Without a record of the caller's the results are not kept anywhere.
  EXPECT_EQ(
      funcIQAStatusFile("cheque.tif", 1, 0, nullptr, kMask, 1200, 5, 60, line_, line_, conf_, 0, 0, 0, 0, nullptr,
                        kSettings),
      flags);
}

// --- The gray call ---------------------------------------------------------------

// The measure as order statistics of the pixels counted (all but the last
// row and column): the level after the darkest hundredth of the image's
// pixels, the level before the lightest, and the largest step to a
// neighbour below or to the right.
struct Measure {
  int contrast = 0, focus = 0;
};
Measure Oracle(const RawImage* r) {
  const int w = r->width, h = r->height;
  std::vector<int> levels;
  int step = 0;
  for (int y = 0; y + 1 < h; ++y) {
    for (int x = 0; x + 1 < w; ++x) {
      const int v = static_cast<int>(imaging_test::RawPixel(r, x, y));
      levels.push_back(v);
      step = std::max({step, std::abs(v - static_cast<int>(imaging_test::RawPixel(r, x + 1, y))),
                       std::abs(v - static_cast<int>(imaging_test::RawPixel(r, x, y + 1)))});
    }
  }
  std::sort(levels.begin(), levels.end());
  const std::size_t n = static_cast<std::size_t>(w) * h / 100, count = levels.size();
  Measure m;
  const int low = levels[n - 1] + 1, high = levels[count - n] - 1;
  if (low < high) m.contrast = high - low, m.focus = step * r->dpi / m.contrast;
  return m;
}

TEST_F(StatusTest, ContrastAndFocusOfAGrayTiff) {
  synth::DocumentSpec doc = Cheque(44, true);
  doc.front.bitsPerPixel = 8;
  std::vector<std::uint8_t> gray = RawOf(doc);
  // ImageMagick's uncompressed 8-bit page at 200 dpi.
  const std::string pgm = sb.hostPath("cheque.pgm"), tif = sb.hostPath("cheque.tif");
  imaging_test::WriteHostFile(pgm, imaging_test::ToPgm(AsRaw(gray)));
  int status = -1;
  imaging_test::RunTool("convert '" + pgm + "' -density 200 -units PixelsPerInch -compress none '" + tif + "'",
                        &status);
  ASSERT_EQ(status, 0);
  const Measure m = Oracle(AsRaw(gray));
  ASSERT_GT(m.contrast, 100);
  EXPECT_EQ(Gray("cheque.tif", nullptr, kIQATestContrastFocus), 0);
  EXPECT_EQ(results_.slot[kIQASlotContrast], m.contrast);
  EXPECT_EQ(results_.slot[kIQASlotFocus], m.focus);
  EXPECT_EQ(results_.slot[kIQASlotCompressedSize], static_cast<std::int32_t>(imaging_test::ReadHostFile(tif).size()));
  // Without a bilevel test nothing else is measured.
  EXPECT_EQ(results_.slot[kIQASlotResolution], 0);
  EXPECT_EQ(results_.slot[kIQASlotBlackPercent], 0);

  // With them: the grades of the same image given in memory, and the
  // file's size in slot 11.
  const int flags = Gray("cheque.tif", nullptr, kMask | kIQATestContrastFocus);
  ASSERT_GE(flags, 0);
  const IQAResults fromFile = results_;
  EXPECT_EQ(Gray(nullptr, AsRaw(gray), kMask | kIQATestContrastFocus), flags);
  for (int i = 0; i < kIQAResultSlots; ++i) {
    if (i == kIQASlotCompressedSize) continue;
    EXPECT_EQ(results_.slot[i], fromFile.slot[i]) << i;
  }
  EXPECT_EQ(results_.slot[kIQASlotCompressedSize], 0);
  EXPECT_EQ(Mem(AsRaw(gray)), flags);
}

// A progressive JPEG (libjpeg-turbo's cjpeg) goes through the codec's
// coefficient store; libjpeg-turbo's own decode is the measure's oracle,
// within the two decoders' rounding.
TEST_F(StatusTest, ContrastAndFocusOfAProgressiveJpeg) {
  synth::DocumentSpec doc = Cheque(45, true);
  doc.front.bitsPerPixel = 8;
  std::vector<std::uint8_t> gray = RawOf(doc);
  const std::string pgm = sb.hostPath("cheque.pgm"), jpg = sb.hostPath("cheque.jpg");
  imaging_test::WriteHostFile(pgm, imaging_test::ToPgm(AsRaw(gray)));
  int status = -1;
  imaging_test::RunTool("cjpeg -progressive -grayscale -quality 90 -outfile '" + jpg + "' '" + pgm + "'", &status);
  ASSERT_EQ(status, 0);
  const std::string decoded = imaging_test::RunTool("djpeg -grayscale -pnm '" + jpg + "'", &status);
  ASSERT_EQ(status, 0);
  // Without a density in the file: 200 dpi, the image being taller than
  // 432 rows.
  std::vector<std::uint8_t> theirs = imaging_test::FromPnm(decoded, 200);
  ASSERT_FALSE(theirs.empty());
  const Measure m = Oracle(AsRaw(theirs));
  EXPECT_EQ(Gray("cheque.jpg", nullptr, kIQATestContrastFocus | kIQATestAutoCrop), kIQAFailCropped);
  EXPECT_NEAR(results_.slot[kIQASlotContrast], m.contrast, 2);
  EXPECT_NEAR(results_.slot[kIQASlotFocus], m.focus, m.focus / 20 + 1);
  EXPECT_EQ(results_.slot[kIQASlotResolution], 200);
}

TEST_F(StatusTest, ContrastAndFocusOfAFourBitImage) {
  std::vector<std::uint8_t> four = imaging_test::MakeRaw(301, 200, 4, 200, [](int x, int y) {
    return static_cast<std::uint32_t>(x < 100 ? 2 : x < 200 ? 9 : (x + y) % 16);
  });
  Measure m;  // high nibbles against the one below and their neighbour
  {
    std::vector<int> levels;
    int step = 0;
    const RawImage* r = AsRaw(four);
    for (int y = 0; y + 1 < r->height; ++y)
      for (int x = 0; x < r->width; x += 2) {
        const int v = static_cast<int>(imaging_test::RawPixel(r, x, y));
        levels.push_back(16 * v);
        const int right = x + 1 < r->width ? static_cast<int>(imaging_test::RawPixel(r, x + 1, y)) : 0;
        step = std::max({step, 16 * std::abs(v - right),
                         16 * std::abs(v - static_cast<int>(imaging_test::RawPixel(r, x, y + 1)))});
      }
    std::sort(levels.begin(), levels.end());
    const std::size_t n = 301 * 200 / 100;
    const int low = levels[n - 1] + 1, high = levels[levels.size() - n] - 1;
    m.contrast = high - low;
    m.focus = step * 200 / m.contrast;
  }
  EXPECT_EQ(Gray(nullptr, AsRaw(four), kIQATestContrastFocus), 0);
  EXPECT_EQ(results_.slot[kIQASlotContrast], m.contrast);
  EXPECT_EQ(results_.slot[kIQASlotFocus], m.focus);
}

TEST_F(StatusTest, GrayCallFailures) {
  EXPECT_EQ(Gray("missing.jpg", nullptr, kIQATestContrastFocus), -1);
  EXPECT_EQ(Gray(nullptr, nullptr, kIQATestContrastFocus), -1);
  sb.writeFile("notes.txt", "not an image at all, only some text");
  EXPECT_EQ(Gray("notes.txt", nullptr, kIQATestContrastFocus), 3);
  // A file cut short decodes to a failure.
  synth::DocumentSpec doc = Cheque(46, false);
  doc.front.bitsPerPixel = 8;
  std::vector<std::uint8_t> gray = RawOf(doc);
  const std::string pgm = sb.hostPath("c.pgm"), jpg = sb.hostPath("c.jpg");
  imaging_test::WriteHostFile(pgm, imaging_test::ToPgm(AsRaw(gray)));
  imaging_test::RunTool("cjpeg -grayscale -outfile '" + jpg + "' '" + pgm + "'");
  const std::string whole = imaging_test::ReadHostFile(jpg);
  imaging_test::WriteHostFile(sb.hostPath("cut.jpg"), whole.substr(0, whole.size() / 3));
  EXPECT_EQ(Gray("cut.jpg", nullptr, kIQATestContrastFocus), -2);
  // No dpi in the file and at most 432 rows: 100 dpi, which the bilevel
  // load refuses.
  std::vector<std::uint8_t> small = imaging_test::MakeRaw(500, 400, 8, 100, [](int x, int) { return x % 256u; });
  imaging_test::WriteHostFile(pgm, imaging_test::ToPgm(AsRaw(small)));
  imaging_test::RunTool("cjpeg -grayscale -outfile '" + jpg + "' '" + pgm + "'");
  EXPECT_EQ(Gray("c.jpg", nullptr, kIQATestContrastFocus), 0);
  EXPECT_EQ(Gray("c.jpg", nullptr, kIQATestContrastFocus | kIQATestSolidLine), kIQANotLoaded);
}

// Only gray rows are measured: a 1- or 24-bit image is refused rather
// than read as rows of another size; without the measure it is graded.
TEST_F(StatusTest, GrayCallMeasuresOnlyGrayImages) {
  std::vector<std::uint8_t> bw = RawOf(Cheque(47, false));
  std::vector<std::uint8_t> colour = imaging_test::MakeRaw(400, 300, 24, 200, [](int, int) { return 0x808080u; });
  EXPECT_EQ(Gray(nullptr, AsRaw(bw), kIQATestContrastFocus), -2);
  EXPECT_EQ(Gray(nullptr, AsRaw(colour), kIQATestContrastFocus | kIQATestSolidLine), -2);
  EXPECT_EQ(Gray(nullptr, AsRaw(bw), kIQATestSolidLine), 0);
  EXPECT_EQ(results_.slot[kIQASlotResolution], 200);
}

TEST_F(StatusTest, GrayStored) {
  std::vector<std::uint8_t> halves =
      imaging_test::MakeRaw(300, 200, 8, 200, [](int x, int) { return x < 150 ? 10u : 240u; });
  const std::string pgm = sb.hostPath("s.pgm"), jpg = sb.hostPath("s.jpg");
  imaging_test::WriteHostFile(pgm, imaging_test::ToPgm(AsRaw(halves)));
  int status = -1;
  imaging_test::RunTool("cjpeg -grayscale -quality 95 -outfile '" + jpg + "' '" + pgm + "'", &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(funcIQAStatusGrayStored("s.jpg", 7, 1, "ignored.tif", kIQATestContrastFocus, 0, 0, 0, nullptr, nullptr,
                                nullptr, 0, 0, 0, 0, kSettings),
            0);
  EXPECT_GT(funcIQAGetStoredResult(kIQASlotContrast), 200);
  EXPECT_EQ(funcIQAGetStoredResult(kIQASlotCompressedSize), static_cast<int>(imaging_test::ReadHostFile(jpg).size()));
  EXPECT_FALSE(sb.exists("ignored.tif"));
}

// --- Packed bitmaps --------------------------------------------------------------

TEST_F(StatusTest, PackedBitmapsByDepth) {
  // 8 bits: below 80 is black. The rows are stored bottom-up.
  std::vector<std::uint8_t> dib8 = imaging_test::MakeDib(13, 4, 8, [](int x, int y) {
    return static_cast<std::uint32_t>(x == y ? 79 : x == 12 ? 80 : 200);
  });
  g_IQABitmap.compressedBytes = 1234;
  ASSERT_EQ(funcLoadIQAMemoryFromDIB(dib8.data()), IQALoaded);
  EXPECT_EQ(g_IQABitmap.width, 16);
  EXPECT_EQ(g_IQABitmap.height, 4);
  EXPECT_EQ(g_IQABitmap.xResolution, 200);
  EXPECT_EQ(g_IQABitmap.yResolution, 200);
  EXPECT_EQ(g_IQABitmap.compressedBytes, 1234);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 16; ++x) EXPECT_EQ(IQAGetPixel(y, x), x == y ? 1 : 0) << x << "," << y;
  // 4 bits: each nibble below 5 on its own.
  std::vector<std::uint8_t> dib4 = imaging_test::MakeDib(6, 2, 4, [](int x, int y) {
    return static_cast<std::uint32_t>(y == 0 ? (x % 2 ? 4 : 5) : (x % 2 ? 5 : 4));
  });
  ASSERT_EQ(funcLoadIQAMemoryFromDIB(dib4.data()), IQALoaded);
  for (int x = 0; x < 6; ++x) {
    EXPECT_EQ(IQAGetPixel(0, x), x % 2) << x;
    EXPECT_EQ(IQAGetPixel(1, x), 1 - x % 2) << x;
  }
  // 24 bits: a luma-weighted gray of 80 or less; a pure red or blue is
  // that dark, a pure green is not.
  const std::uint32_t colours[] = {0x505050, 0x515151, 0xFF0000, 0x00FF00, 0x0000FF};
  std::vector<std::uint8_t> dib24 = imaging_test::MakeDib(5, 1, 24, [&](int x, int) { return colours[x]; });
  ASSERT_EQ(funcLoadIQAMemoryFromDIB(dib24.data()), IQALoaded);
  const int black24[] = {1, 0, 1, 0, 1};
  for (int x = 0; x < 5; ++x) EXPECT_EQ(IQAGetPixel(0, x), black24[x]) << x;
  // 1 bit: white whatever the pixels.
  std::vector<std::uint8_t> dib1 = imaging_test::MakeDib(16, 2, 1, [](int, int) { return 0u; });
  ASSERT_EQ(funcLoadIQAMemoryFromDIB(dib1.data()), IQALoaded);
  EXPECT_EQ(IQAGetPixel(0, 0) + IQAGetPixel(1, 15), 0);
}

TEST_F(StatusTest, PackedBitmapsWithoutRows) {
  EXPECT_EQ(funcLoadIQAMemoryFromDIB(nullptr), -105);
  std::vector<std::uint8_t> dib = imaging_test::MakeDib(16, 4, 8, [](int, int) { return 0u; });
  auto height = [&](std::int32_t h) { std::memcpy(dib.data() + 8, &h, 4); };
  height(-4);  // a top-down bitmap
  EXPECT_EQ(funcLoadIQAMemoryFromDIB(dib.data()), -105);
  height(0);
  EXPECT_EQ(funcLoadIQAMemoryFromDIB(dib.data()), -105);
  EXPECT_EQ(g_IQABitmap.bits, nullptr);
}

}  // namespace
