// Device memory images: scanner-style TIFF and BMP file images (built here,
// by libtiff and by ImageMagick) become raw images in their own buffer.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/param_ids.h"
#include "core/param_store.h"
#include "imaging/devmem.h"
#include "imaging_support.h"
#include "platform/testing/sandbox.h"

namespace {

using imaging_test::ReadHostFile;
using imaging_test::RunTool;

// A TIFF laid out as the scanner writes it: header, directory at 8, the
// resolution rationals, then one uncompressed strip.
struct DeviceTiff {
  bool bigEndian = false;
  int version = 42;
  int width = 0, height = 0, bits = 1;
  int dpi = 200;
  int stripCount = 1;
  bool tiled = false;
  int extraEntries = 0;     // padding tags to push the entry count
  // A negative override keeps the value BuildTiff computes. An override changes only the directory
  // entry; the rows are still copied to the computed place.
  long stripOffsetOverride = -1;
  long stripBytesOverride = -1;
};

// Writes the two bytes of v in either order: 0x0102 becomes 01 02 when be is set and 02 01
// otherwise. There is no bounds check, so the caller must leave room.
void Put16(std::vector<std::uint8_t>& b, std::size_t at, unsigned v, bool be) {
  b[at + (be ? 0 : 1)] = static_cast<std::uint8_t>(v >> 8);
  b[at + (be ? 1 : 0)] = static_cast<std::uint8_t>(v);
}
void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v, bool be) {
  for (int i = 0; i < 4; ++i) b[at + (be ? i : 3 - i)] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

// rows: the strip as the device writes it (1-bit: set bit = white paper).
std::vector<std::uint8_t> BuildTiff(const DeviceTiff& t, const std::vector<std::uint8_t>& rows,
                                    std::size_t bufferBytes = kDeviceMemoryImageBytes) {
  std::vector<std::uint8_t> b(bufferBytes, 0);
  const bool be = t.bigEndian;
  b[0] = b[1] = be ? 'M' : 'I';
  Put16(b, 2, t.version, be);
  Put32(b, 4, 8, be);
  struct E { unsigned tag, type; std::uint32_t count, value; };
  std::vector<E> e = {{256, 4, 1, static_cast<std::uint32_t>(t.width)},
                      {257, 4, 1, static_cast<std::uint32_t>(t.height)},
                      {258, 3, 1, static_cast<std::uint32_t>(t.bits)},
                      {262, 3, 1, 0}};
  for (int i = 0; i < t.extraEntries; ++i) e.push_back({305, 3, 1, 0});
  if (t.tiled) e.push_back({322, 3, 1, 16});
  // Four entries are still to be pushed (273, 279, 282, 283), and their values depend on the final
  // count. With no extras n is 8, so the directory ends at 8 + 2 + 96 + 4 = 110, the rationals
  // start there and the strip follows at 126. Adding another entry below means changing this 4.
  const std::size_t n = e.size() + 4;
  const std::size_t rational = 8 + 2 + 12 * n + 4;
  const std::size_t strip = rational + 16;
  e.push_back({273, 4, static_cast<std::uint32_t>(t.stripCount),
               static_cast<std::uint32_t>(t.stripOffsetOverride >= 0 ? t.stripOffsetOverride : strip)});
  e.push_back({279, 4, static_cast<std::uint32_t>(t.stripCount),
               static_cast<std::uint32_t>(t.stripBytesOverride >= 0 ? t.stripBytesOverride : rows.size())});
  e.push_back({282, 5, 1, static_cast<std::uint32_t>(rational)});
  e.push_back({283, 5, 1, static_cast<std::uint32_t>(rational + 8)});
  Put16(b, 8, static_cast<unsigned>(e.size()), be);
  for (std::size_t i = 0; i < e.size(); ++i) {
    std::size_t at = 10 + 12 * i;
    Put16(b, at, e[i].tag, be);
    Put16(b, at + 2, e[i].type, be);
    Put32(b, at + 4, e[i].count, be);
    // A 16-bit value sits in the first two bytes of the four-byte value field in both byte orders.
    // Writing it with Put32 would put a big-endian value in the last two.
    if (e[i].type == 3) Put16(b, at + 8, e[i].value, be);
    else Put32(b, at + 8, e[i].value, be);
  }
  // The resolution is stored as a fraction over 10, so 200 dpi is written as 2000/10 and the
  // reader has to divide.
  Put32(b, rational, static_cast<std::uint32_t>(t.dpi * 10), be);
  Put32(b, rational + 4, 10, be);
  Put32(b, rational + 8, static_cast<std::uint32_t>(t.dpi * 10), be);
  Put32(b, rational + 12, 10, be);
  // Rows that do not fit are left out, so a small buffer can carry a header that promises more
  // than it holds.
  if (strip + rows.size() <= b.size()) std::memcpy(b.data() + strip, rows.data(), rows.size());
  return b;
}

std::vector<std::uint8_t> RandomBytes(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<std::uint8_t> v(n);
  for (auto& x : v) x = static_cast<std::uint8_t>(rng());
  return v;
}

// A 1-bit device page: paper (set bits) everywhere except a dark band of
// `rightDark` columns at the right edge and `topDark` rows at the top.
std::vector<std::uint8_t> DevicePage(int w, int h, int rightDark, int topDark) {
  const std::size_t r = (w + 7) / 8;
  // Starts all dark; only paper bits are set, most significant bit first. The unused bits at the
  // end of a row stay dark.
  std::vector<std::uint8_t> rows(r * h, 0);
  for (int y = topDark; y < h; ++y)
    for (int x = 0; x < w - rightDark; ++x) rows[y * r + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
  return rows;
}

// Views the start of the buffer as the raw header, whose pixels begin at byte 8. The pointer holds
// only while the vector is alive and not reallocated.
const RawImage* Raw(const std::vector<std::uint8_t>& b) { return reinterpret_cast<const RawImage*>(b.data()); }

// The conversions follow the settings they are given, not the parameter
// store: it stays empty here.
class DeviceMemory : public ::testing::Test {
 protected:
  // Reset before and after, so parameters left by another test cannot influence these and none
  // pass on from here.
  void SetUp() override { funcResetParamStore(); }
  void TearDown() override { funcResetParamStore(); }
  plat::testing::Sandbox sandbox_;
  const DeviceImageSettings uncropped_{};  // crop off unless a test asks
};

TEST_F(DeviceMemory, UncroppedTiffBecomesRawImageInBothByteOrders) {
  for (bool be : {false, true}) {
    for (int bits : {1, 8}) {
      SCOPED_TRACE(testing::Message() << "be " << be << " bits " << bits);
      DeviceTiff t;
      t.bigEndian = be;
      // Only the big-endian runs carry version 43; the little-endian ones keep 42.
      t.version = be ? 43 : 42;  // a later version is still taken
      t.width = 101;
      t.height = 37;
      t.bits = bits;
      t.dpi = 300;
      auto strip = RandomBytes(RawRowBytes(t.width, bits) * t.height, 7);
      auto buf = BuildTiff(t, strip);
      // Starting from -1 shows that both outputs are really written. The size counts the 8 header
      // bytes as well as the pixels.
      long size = -1, offset = -1;
      EXPECT_EQ(funcAddMemTIFFHeader(buf.data(), 1, &size, &offset, 0, uncropped_), 37);
      EXPECT_EQ(offset, 0);
      EXPECT_EQ(size, static_cast<long>(strip.size() + 8));
      EXPECT_EQ(Raw(buf)->width, 101);
      EXPECT_EQ(Raw(buf)->height, 37);
      EXPECT_EQ(Raw(buf)->bitsPerPixel, bits);
      EXPECT_EQ(Raw(buf)->dpi, 300);
      for (std::size_t i = 0; i < strip.size(); ++i) {
        // The device's 1-bit rows have paper set while the raw image has black set, so each byte
        // is inverted. 8-bit samples pass through unchanged.
        std::uint8_t want = bits == 1 ? static_cast<std::uint8_t>(~strip[i]) : strip[i];
        ASSERT_EQ(buf[8 + i], want) << "byte " << i;
      }
    }
  }
}

TEST_F(DeviceMemory, LibtiffWrittenTiffConverts) {
  const std::string host = (sandbox_.root() + "/lt.tif");
  TIFF* t = TIFFOpen(host.c_str(), "wb");
  ASSERT_NE(t, nullptr);
  const int w = 40, h = 30;
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
  // Puts all rows into one strip, since the parser turns down a file with more than one.
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, h);
  TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
  TIFFSetField(t, TIFFTAG_XRESOLUTION, 200.0f);
  TIFFSetField(t, TIFFTAG_YRESOLUTION, 200.0f);
  auto px = RandomBytes(static_cast<std::size_t>(w) * h, 11);
  for (int y = 0; y < h; ++y) TIFFWriteScanline(t, px.data() + y * w, y, 0);
  TIFFClose(t);
  std::string file = ReadHostFile(host);
  std::vector<std::uint8_t> buf(kDeviceMemoryImageBytes, 0);
  std::memcpy(buf.data(), file.data(), file.size());
  long size = 0, offset = 0;
  ASSERT_EQ(funcAddMemTIFFHeader(buf.data(), 1, &size, &offset, 0, uncropped_), h);
  EXPECT_EQ(Raw(buf)->width, w);
  EXPECT_EQ(Raw(buf)->bitsPerPixel, 8);
  EXPECT_EQ(Raw(buf)->dpi, 200);
  EXPECT_EQ(0, std::memcmp(buf.data() + 8, px.data(), px.size()));
}

TEST_F(DeviceMemory, ColumnCropKeepsPaperAndHonoursTheOtherSidesWidth) {
  const DeviceImageSettings right{true, false, 0};  // "Crop" on, "Rotate" off
  // The paper ends at column 1664. A minimum of 0 keeps just that, 1700 is rounded up to whole
  // bytes (213 * 8 = 1704), and 5000 is capped at the image's 1728. With "Rotate" off the call
  // returns the kept width.
  struct Case { int minimum, kept; } cases[] = {{0, 1664}, {1700, 1704}, {5000, 1728}};
  for (auto c : cases) {
    SCOPED_TRACE(c.minimum);
    DeviceTiff t;
    t.width = 1728;
    t.height = 800;
    auto buf = BuildTiff(t, DevicePage(1728, 800, 64, 0));
    long size = 0, offset = 0;
    ASSERT_EQ(funcAddMemTIFFHeader(buf.data(), 1, &size, &offset, c.minimum, right), c.kept);
    EXPECT_EQ(Raw(buf)->width, c.kept);
    EXPECT_EQ(Raw(buf)->height, 800);
    // Repacked rows, inverted: paper white (0), the kept dark band black.
    const std::size_t r = c.kept / 8;
    // First, middle and last rows reveal a wrong stride: at 1664 columns a row takes 208 bytes
    // instead of 216, so row 799 must have moved to 8 + 799 * 208. Byte 207 is the last one of
    // paper, and the last byte of a wider row lies wholly in the dark band.
    for (int y : {0, 399, 799}) {
      const std::uint8_t* row = buf.data() + 8 + y * r;
      EXPECT_EQ(row[0], 0x00);
      EXPECT_EQ(row[1663 / 8], 0x00);
      if (c.kept > 1664) {
        EXPECT_EQ(row[r - 1], 0xFF);
      }
    }
  }
}

TEST_F(DeviceMemory, RowCropKeepsAtLeastTheMinimum) {
  const DeviceImageSettings top{true, true, 0};  // "Crop" and "Rotate" on
  // With "Rotate" on the crop removes rows from the top and the call returns the kept height. In
  // the second case only 100 rows hold paper, so the one-third floor decides, not the paper edge.
  struct Case { int topDark, minimum, kept; } cases[] = {
      {100, 0, 800},   // paper from row 100
      {800, 0, 300},   // a third of 900 at least
      {800, 5000, 900} // a minimum beyond the image cuts nothing
  };
  for (auto c : cases) {
    SCOPED_TRACE(c.topDark);
    DeviceTiff t;
    t.width = 640;
    t.height = 900;
    auto page = DevicePage(640, 900, 0, c.topDark);
    // Rows are 80 bytes, so this is byte 5 of row 899. The bottom rows are the ones kept, so the
    // mark must end up in row kept - 1, inverted from 0x5A to 0xA5.
    page[(899) * 80 + 5] = 0x5A;  // a mark in the last row to follow
    auto buf = BuildTiff(t, page);
    long size = 0, offset = 0;
    ASSERT_EQ(funcAddMemTIFFHeader(buf.data(), 1, &size, &offset, c.minimum, top), c.kept);
    EXPECT_EQ(Raw(buf)->height, c.kept);
    EXPECT_EQ(buf[8 + (c.kept - 1) * 80 + 5], static_cast<std::uint8_t>(~0x5A));
  }
}

TEST_F(DeviceMemory, CropsRefuseDeepImages) {
  std::vector<std::uint8_t> b(8 + 64, 0);
  // The crop functions are called directly on a hand-made 8-bit raw image, 8 header bytes and 64
  // pixels, because only 1-bit images may be cropped.
  auto* img = reinterpret_cast<RawImage*>(b.data());
  *img = {8, 8, 8, 200};
  EXPECT_EQ(funcCropBWImageTop(img, 0, 0), -555);
  EXPECT_EQ(funcCropBWImageRight(img, 0, 0), -555);
}

TEST_F(DeviceMemory, HostileTiffHeadersFailAndLeaveTheBufferAlone) {
  const std::size_t small = 8192;
  auto rows = RandomBytes(12 * 20, 3);
  struct Case {
    const char* what;
    DeviceTiff t;
    // The parser's own result. 0 means the directory reads well and it is the conversion that has
    // to refuse the values; the conversion returns -316 in either case.
    int parse;
  };
  // Each case changes one setting of this page of 12 bytes by 20 rows, 240 in all. That makes a
  // strip of 100 bytes too short, and one at 8000 would end at 8240, past the 8192-byte buffer.
  // The base directory has 8 entries, so 143 extra ones make 151.
  auto base = [] { DeviceTiff t; t.width = 96; t.height = 20; return t; };
  std::vector<Case> cases;
  { auto t = base(); t.extraEntries = 151 - 8; cases.push_back({"151 entries", t, 1}); }
  { auto t = base(); t.version = 41; cases.push_back({"version 41", t, 1}); }
  { auto t = base(); t.stripCount = 2; cases.push_back({"two strips", t, 2}); }
  { auto t = base(); t.tiled = true; cases.push_back({"tiled", t, 3}); }
  { auto t = base(); t.stripOffsetOverride = 8000; cases.push_back({"strip past the end", t, 0}); }
  { auto t = base(); t.stripBytesOverride = 0x7FFFFFF0; cases.push_back({"huge strip", t, 0}); }
  { auto t = base(); t.stripBytesOverride = 100; cases.push_back({"strip short of the rows", t, 0}); }
  { auto t = base(); t.bits = 16; cases.push_back({"16 bits", t, 0}); }
  { auto t = base(); t.height = 0; cases.push_back({"no rows", t, 0}); }
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto buf = BuildTiff(c.t, rows, small);
    auto before = buf;
    MemTiffInfo info{};
    EXPECT_EQ(funcParseMemTIFFHeader(buf.data(), &info, small), c.parse);
    long size = 5, offset = 6;
    EXPECT_EQ(funcAddMemTIFFHeader(buf.data(), 1, &size, &offset, 0, uncropped_, small), -316);
    // Comparing the whole buffer catches a conversion that starts moving pixels or writing its
    // header before all checks are done. The size output must also keep its old value.
    EXPECT_EQ(buf, before);
    EXPECT_EQ(size, 5);
  }
  // A directory beyond 2048, and one that does not fit a tiny buffer.
  std::vector<std::uint8_t> b = {'I', 'I', 42, 0, 0x10, 0x08, 0, 0};
  // The directory offset is 0x0810, or 2064, so the parser answers 4 before it looks for entries.
  // Changing it to 4 leaves only four bytes for the directory, which gives 1.
  MemTiffInfo info{};
  EXPECT_EQ(funcParseMemTIFFHeader(b.data(), &info, b.size()), 4);
  b[4] = 4;
  b[5] = 0;
  EXPECT_EQ(funcParseMemTIFFHeader(b.data(), &info, b.size()), 1);
}

TEST_F(DeviceMemory, RationalBounds) {
  std::vector<std::uint8_t> b(4096, 0);
  Put32(b, 100, 600, false);
  Put32(b, 104, 2, false);
  Put32(b, 200, 5, false);  // denominator 0 at 204
  // The rational is read at offset minus base: 200 with base 100 lands on the 600/2 at 100 and
  // gives 300, while 100 with base 200 is negative. Whatever cannot be read or divided yields 1
  // rather than an error.
  struct Case { long offset, base; int want; } cases[] = {
      {100, 0, 300}, {200, 0, 1}, {-4, 0, 1}, {100, 200, 1}, {2040, 0, 1}, {200, 100, 300}};
  for (auto c : cases) EXPECT_EQ(funcReadMemTIFFRational(b.data(), c.offset, c.base, 0x4949, b.size()), c.want)
      << c.offset << "," << c.base;
  // The buffer is said to end at 104, so the numerator fits but the denominator does not.
  EXPECT_EQ(funcReadMemTIFFRational(b.data(), 100, 0, 0x4949, 104), 1);  // past the buffer
}

// ImageMagick's BMP files: the rows top-first at their own width, the
// stride padding dropped, the dpi from the resolution setting.
TEST_F(DeviceMemory, ImageMagickBmpBecomesRawImage) {
  struct Case { const char* type; int bits; int width; int resolution, dpi; } cases[] = {
      {"-type palette", 8, 1001, 4, 300}, {"-monochrome", 1, 93, 0, 100}, {"-type palette -colors 16", 4, 31, 2, 200}};
  for (auto c : cases) {
    SCOPED_TRACE(c.type);
    const int h = 13;
    std::string pgm = "P5\n" + std::to_string(c.width) + " " + std::to_string(h) + "\n255\n";
    auto px = RandomBytes(static_cast<std::size_t>(c.width) * h, 5);
    // Reduces the noise to levels the target depth can hold, so the palette loses little. For 4
    // bits the high nibble is repeated, 0xA7 becoming 0xAA, which gives 16 grays 17 apart; for 1
    // bit the lowest bit picks black or white.
    for (auto& v : px) v = c.bits == 1 ? (v & 1 ? 255 : 0) : c.bits == 4 ? (v & 0xF0) | (v >> 4) : v;
    pgm.append(reinterpret_cast<const char*>(px.data()), px.size());
    imaging_test::WriteHostFile((sandbox_.root() + "/in.pgm"), pgm);
    int status = -1;
    RunTool("convert " + (sandbox_.root() + "/in.pgm") + " " + c.type + " -compress none BMP3:" +
                (sandbox_.root() + "/out.bmp"), &status);
    ASSERT_EQ(status, 0);
    std::string file = ReadHostFile((sandbox_.root() + "/out.bmp"));
    // Byte 28 holds the bit depth in a BMP header. ImageMagick picks the depth itself, so a
    // different choice stops the test here instead of failing obscurely below.
    ASSERT_EQ(file[28], c.bits) << "ImageMagick wrote another depth";
    std::vector<std::uint8_t> buf(kDeviceMemoryImageBytes, 0);
    std::memcpy(buf.data(), file.data(), file.size());
    // The offset starts at 7 so that the 0 expected later proves it was written.
    long size = 0, offset = 7;
    ASSERT_EQ(funcAddMemHeaderToBMP(buf.data(), 0, &size, &offset, {false, false, c.resolution}), 0);
    const std::size_t r = RawRowBytes(c.width, c.bits);
    EXPECT_EQ(size, static_cast<long>(8 + r * h));
    EXPECT_EQ(offset, 0);
    EXPECT_EQ(Raw(buf)->width, c.width);
    EXPECT_EQ(Raw(buf)->height, h);
    EXPECT_EQ(Raw(buf)->bitsPerPixel, c.bits);
    EXPECT_EQ(Raw(buf)->dpi, c.dpi);
    // Rows come back top-first: compare with the source through the palette.
    const std::uint8_t* bm = reinterpret_cast<const std::uint8_t*>(file.data());
    // The palette follows the 14-byte file header and the 40-byte info header, four bytes per
    // entry. One colour byte is enough because the picture is gray.
    const std::size_t table = 54;
    // A BMP normally stores its bottom row first, so the first and last rows show whether the
    // order was turned round; the last column shows whether rows start at the right byte.
    for (int y : {0, h - 1}) {
      for (int x : {0, c.width / 2, c.width - 1}) {
        const std::uint8_t* row = buf.data() + 8 + y * r;
        int index = c.bits == 8 ? row[x] : c.bits == 4 ? (row[x / 2] >> (x % 2 ? 0 : 4)) & 15
                                                        : (row[x / 8] >> (7 - x % 8)) & 1;
        int gray = bm[table + 4 * index];
        // The packed depths may be off by one step of the 16-level scale, 17; 8-bit pixels only by
        // 3.
        EXPECT_NEAR(gray, px[y * c.width + x], c.bits == 8 ? 3 : 17) << x << "," << y;
      }
    }
  }
}

TEST_F(DeviceMemory, HostileBmpHeadersFailAndLeaveTheBufferAlone) {
  const std::size_t small = 4096;
  auto make = [&](int bits, std::int32_t w, std::int32_t h, std::uint32_t pixels) {
    // The filler 0x33 makes a stray write visible in the comparison with the copy.
    std::vector<std::uint8_t> b(small, 0x33);
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 10, pixels, false);
    Put32(b, 14, 40, false);
    Put32(b, 18, static_cast<std::uint32_t>(w), false);
    Put32(b, 22, static_cast<std::uint32_t>(h), false);
    Put16(b, 28, static_cast<unsigned>(bits), false);
    return b;
  };
  // An 8-bit file has its pixels at 54 + 256 * 4 = 1078, so 64 rows of 64 bytes end at 5174,
  // beyond the 4096-byte buffer. The offset 0xFFFFFFF0 plus 32 bytes of rows would wrap to 16 in
  // 32-bit arithmetic and seem to fit.
  struct Case { const char* what; std::vector<std::uint8_t> b; } cases[] = {
      {"not BM", [&] { auto b = make(8, 10, 10, 1078); b[1] = 'X'; return b; }()},
      {"24 bits", make(24, 10, 10, 54)},
      {"rows past the end", make(8, 64, 64, 1078)},
      {"offset past the end", make(1, 8, 8, 0xFFFFFFF0u)},
      {"top-down", make(8, 10, -10, 1078)},
      {"zero width", make(8, 0, 10, 1078)},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto before = c.b;
    long size = 1, offset = 2;
    EXPECT_EQ(funcAddMemHeaderToBMP(c.b.data(), 0, &size, &offset, uncropped_, small), -316);
    EXPECT_EQ(c.b, before);
  }
}

}  // namespace
