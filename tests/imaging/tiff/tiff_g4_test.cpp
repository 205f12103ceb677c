// The Group 4 TIFF writers and header, checked against libtiff and its
// tools, netpbm and ImageMagick.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "core/apilog.h"
#include "core/param_ids.h"
#include "core/param_store.h"
#include "codecs/bilevel/bw_encoder.h"
#include "imaging/tiff/tiff_g4.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/testing/sandbox.h"
#include "tests/imaging/imaging_support.h"

using namespace imaging_test;

namespace {

std::uint32_t Get32(const std::string& s, std::size_t at) { return Get(s, at, 4); }
std::uint16_t Get16(const std::string& s, std::size_t at) { return static_cast<std::uint16_t>(Get(s, at, 2)); }

// The first n directory entries of a little-endian header whose directory
// stands at 8: tag, type, count and value field of each.
void ExpectEntries(const std::string& s, const std::uint32_t (*entries)[4], int n) {
  for (int i = 0; i < n; ++i) {
    const std::size_t at = 10 + 12 * static_cast<std::size_t>(i);
    EXPECT_EQ(Get16(s, at), entries[i][0]) << i;
    EXPECT_EQ(Get16(s, at + 2), entries[i][1]) << i;
    EXPECT_EQ(Get32(s, at + 4), entries[i][2]) << i;
    EXPECT_EQ(Get32(s, at + 8), entries[i][3]) << i;
  }
}

// Bit-by-bit reference of the reflected CCITT CRC (no tables, no nibbles).
int ReferenceCrc(const std::uint8_t* p, std::size_t n, int start = 0) {
  unsigned crc = static_cast<unsigned>(start);
  for (std::size_t i = 0; i < n; ++i) {
    crc ^= p[i];
    for (int k = 0; k < 8; ++k) crc = (crc & 1) ? (crc >> 1) ^ 0x8408 : crc >> 1;
  }
  return static_cast<int>(crc);
}

class TiffWriter : public ::testing::Test {
 protected:
  void SetUp() override {
    funcResetParamStore();
    std::tm tm{};
    tm.tm_year = 2026 - 1900, tm.tm_mon = 11, tm.tm_mday = 18, tm.tm_hour = 9, tm.tm_min = 5, tm.tm_sec = 7;
    tm.tm_isdst = -1;
    plat::SetLocalTime(std::mktime(&tm));
  }
  void TearDown() override {
    plat::ClearLocalTime();
    funcResetParamStore();
  }
  // Writes the image to name through a descriptor as the callers do.
  int WriteFile(const char* name, const RawImage* image, bool micrTag = true) {
    int fd = win::_open(name, win::oWrOnly | win::oCreat | win::oTrunc | win::oBinary,
                        win::sIRead | win::sIWrite | win::sIOwnerOnly);
    EXPECT_GE(fd, 0);
    int r = funcCompressImageTIFF(fd, 0, image, micrTag);
    win::_close(fd);
    return r;
  }
  plat::testing::Sandbox sb;
};

TEST(Crc16, KnownValuesAndBitwiseReference) {
  struct Case {
    const char* text;
    int length, start, expect;
  } cases[] = {
      {"123456789", 9, 0, 0x2189}, {"abc", 3, 0, 0x58e9}, {"\0\0\0\0", 4, 0, 0}, {"xyz", 0, 0x1234, 0x1234},
      {"xyz", -5, 77, 77},
  };
  for (const Case& c : cases) EXPECT_EQ(funcCRC16(c.text, c.length, c.start), c.expect) << c.text;
  std::mt19937 rng(7);
  std::vector<std::uint8_t> data(5000);
  for (auto& b : data) b = static_cast<std::uint8_t>(rng());
  for (std::size_t n : {1u, 2u, 7u, 8u, 9u, 15u, 16u, 17u, 31u, 4999u, 5000u})
    EXPECT_EQ(funcCRC16(data.data(), static_cast<int>(n), 0), ReferenceCrc(data.data(), n)) << n;
  // A running value carries on as if the two runs were one.
  const int head = funcCRC16(data.data(), 13, 0);
  EXPECT_EQ(funcCRC16(data.data() + 13, 4000, head), ReferenceCrc(data.data(), 4013));

  auto img = RandomBW(37, 11, 200, 3);
  EXPECT_EQ(funcImageCRC16(AsRaw(img)), ReferenceCrc(img.data() + 8, img.size() - 8));
  AsRaw(img)->bitsPerPixel = 8;
  EXPECT_EQ(funcImageCRC16(AsRaw(img)), -1);
}

// Long runs go by carry-less multiplication where the processor has it,
// else by tables: both give the bit-by-bit CRC, at every length from the
// first folded one on, from any start value and any alignment.
TEST(Crc16, FoldedAndTabledFormsAgree) {
  std::mt19937 rng(11);
  std::vector<std::uint8_t> data(70000 + 16);
  for (auto& b : data) b = static_cast<std::uint8_t>(rng());
  std::fill(data.begin() + 3000, data.begin() + 6000, 0);
  std::fill(data.begin() + 9000, data.begin() + 9500, 0xFF);
  std::vector<std::size_t> lengths;
  for (std::size_t n = 60; n <= 300; ++n) lengths.push_back(n);
  for (std::size_t n : {1023u, 1024u, 1025u, 4099u, 65536u, 69990u}) lengths.push_back(n);
  for (std::size_t offset : {0u, 1u, 5u, 13u})
    for (std::size_t n : lengths)
      for (int start : {0, 0x1234, 0xFFFF}) {
        const std::uint8_t* p = data.data() + offset;
        const int crc = ReferenceCrc(p, n, start);
        ASSERT_EQ(funcCRC16(p, static_cast<int>(n), start), crc) << offset << " " << n;
        ASSERT_EQ(funcCRC16Tabled(p, static_cast<int>(n), start), crc) << offset << " " << n;
      }
}

// The header bytes, byte for byte where the layout fixes them.
TEST_F(TiffWriter, HeaderGoldenBytes) {
  struct Case {
    int micrTag;
    std::uint32_t width, rows, bytes;
    int dpi, crc;
    const char* digits;
  } cases[] = {
      {1, 1728, 2200, 31234, 200, 0x2189, "2189"},
      {0, 1728, 2200, 31234, 300, 0xabcd, "abcd"},
      {1, 65535, 0, 3, 100, 0x10000 + 0x0f, "000f"},
      // Beyond 16 bits (other producers' encoders): the whole value.
      {1, 70000, 70001, 5, 200, 0, "0000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.digits);
    std::uint8_t h[512];
    funcBuildG4TiffHeader(h, c.width, c.rows, c.bytes, c.dpi, c.crc, c.micrTag != 0);
    std::string s(reinterpret_cast<char*>(h), 512);
    EXPECT_EQ(s.substr(0, 4), std::string("II*\0", 4));
    EXPECT_EQ(Get32(s, 4), 8u);
    EXPECT_EQ(Get16(s, 8), c.micrTag ? 19 : 18);
    // Every entry as the layout fixes it, in ascending tag order: tag,
    // type, count, value (a SHORT in the value field's first two bytes).
    const std::uint32_t entries[18][4] = {
        {254, 4, 1, 0},   {256, 4, 1, c.width},  {257, 4, 1, c.rows},   {258, 3, 1, 1},   {259, 3, 1, 4},
        {262, 3, 1, 0},   {263, 3, 1, 1},        {266, 3, 1, 1},        {273, 4, 1, 512}, {277, 3, 1, 1},
        {278, 4, 1, c.rows}, {279, 4, 1, c.bytes}, {282, 5, 1, 504},    {283, 5, 1, 496}, {292, 4, 1, 0},
        {296, 3, 1, 2},   {305, 2, 78, 418},     {306, 2, 20, 398},
    };
    ExpectEntries(s, entries, 18);
    EXPECT_EQ(Get32(s, 30), c.width);
    EXPECT_EQ(Get32(s, 42), c.rows);
    EXPECT_EQ(Get32(s, 138), c.rows);
    EXPECT_EQ(Get32(s, 150), c.bytes);
    EXPECT_EQ(Get16(s, 66), 4);
    EXPECT_EQ(Get32(s, 114), 512u);            // StripOffsets value
    EXPECT_EQ(Get32(s, 162), 504u);            // XResolution at 504
    EXPECT_EQ(Get32(s, 174), 496u);            // YResolution at 496
    EXPECT_EQ(Get32(s, 206), 78u);             // Software count
    EXPECT_EQ(Get32(s, 210), 418u);
    EXPECT_EQ(Get32(s, 218), 20u);             // DateTime count
    EXPECT_EQ(Get32(s, 222), 398u);
    if (c.micrTag) {
      EXPECT_EQ(Get16(s, 226), 34604);
      EXPECT_EQ(Get16(s, 228), 2);
      EXPECT_EQ(Get32(s, 230), 0u);
      EXPECT_EQ(Get32(s, 234), 328u);
    } else {
      EXPECT_EQ(s.substr(226, 12), std::string(12, '\0'));
    }
    EXPECT_EQ(Get32(s, 238), 0u);
    EXPECT_EQ(s.substr(242, 156), std::string(156, '\0'));   // zero area and the tag's value area
    EXPECT_EQ(s.substr(398, 20), std::string("2026:12:18 09:05:07\0", 20));
    EXPECT_EQ(s.substr(418, 78),
              std::string("Corvessantium ZRNAPI [") + c.digits + "]" + std::string(49, ' ') + std::string(2, '\0'));
    EXPECT_EQ(Get32(s, 496), static_cast<std::uint32_t>(c.dpi));
    EXPECT_EQ(Get32(s, 500), 1u);
    EXPECT_EQ(Get32(s, 504), static_cast<std::uint32_t>(c.dpi));
    EXPECT_EQ(Get32(s, 508), 1u);
  }
}

// libtiff reads what we write: one Group 4 strip at 512, size, dpi and
// pixels; tiffdump shows the private tag with count 0.
TEST_F(TiffWriter, FileReadByLibtiffWithSourcePixels) {
  for (auto [w, h, dpi] : {std::tuple{1700, 800, 200}, std::tuple{13, 5, 300}, std::tuple{9000, 40, 200}}) {
    SCOPED_TRACE(w);
    auto img = RandomBW(w, h, dpi, static_cast<std::uint32_t>(w));
    ASSERT_EQ(WriteFile("out.tif", AsRaw(img)), 1);
    TiffInfo t = ReadTiff(sb.hostPath("out.tif"));
    ASSERT_TRUE(t.ok);
    EXPECT_EQ(t.width, static_cast<std::uint32_t>(w));
    EXPECT_EQ(t.length, static_cast<std::uint32_t>(h));
    EXPECT_EQ(t.rowsPerStrip, static_cast<std::uint32_t>(h));
    EXPECT_EQ(t.compression, 4);
    EXPECT_EQ(t.photometric, 0);
    EXPECT_EQ(t.strips, 1u);
    EXPECT_EQ(t.stripOffset, 512u);
    EXPECT_EQ(t.xres, dpi);
    EXPECT_EQ(t.yres, dpi);
    EXPECT_EQ(t.resUnit, 2);
    EXPECT_EQ(t.dateTime, "2026:12:18 09:05:07");
    char digits[8];
    std::snprintf(digits, sizeof digits, "%04x", funcImageCRC16(AsRaw(img)));
    EXPECT_EQ(t.software.substr(0, 27), std::string("Corvessantium ZRNAPI [") + digits + "]");
    std::string file = sb.readFile("out.tif");
    EXPECT_EQ(file.size(), 512 + t.stripBytes);
    EXPECT_TRUE(std::equal(t.rows.begin(), t.rows.end(), img.begin() + 8));
  }
  // tiffdump walks the directory to its end (it does not list the empty
  // private tag); the entry itself is the directory's 19th.
  std::string dump = RunTool("tiffdump " + sb.hostPath("out.tif"));
  EXPECT_NE(dump.find("next 0 (0)"), std::string::npos) << dump;
  EXPECT_NE(dump.find("DateTime (306) ASCII (2) 20<2026:12:18 09:05:07\\0>"), std::string::npos) << dump;
  std::string file = sb.readFile("out.tif");
  EXPECT_EQ(Get16(file, 8), 19);
  EXPECT_EQ(Get16(file, 10 + 12 * 18), 34604);
  EXPECT_EQ(Get16(file, 12 + 12 * 18), 2);
  EXPECT_EQ(Get32(file, 14 + 12 * 18), 0u);
  EXPECT_EQ(Get32(file, 18 + 12 * 18), 328u);
  EXPECT_EQ(file.substr(328, 70), std::string(70, '\0'));
}

// tifftopnm decodes our file to the very pixels of the source.
TEST_F(TiffWriter, NetpbmAndImageMagickSeeTheSourcePixels) {
  auto img = RandomBW(611, 97, 200, 11);
  ASSERT_EQ(WriteFile("pnm.tif", AsRaw(img)), 1);
  WriteHostFile(sb.hostPath("ref.pbm"), ToPbm(AsRaw(img)));
  int status = 0;
  RunTool("tifftopnm " + sb.hostPath("pnm.tif") + " > " + sb.hostPath("got.pbm") + " 2>/dev/null", &status);
  ASSERT_EQ(status, 0);
  std::string ae = RunTool("compare -metric AE " + sb.hostPath("got.pbm") + " " + sb.hostPath("ref.pbm") +
                       " null: 2>&1");
  EXPECT_EQ(std::stod(ae), 0.0) << ae;
}

// libtiff's own Group 4 coder makes the same strip of the same image.
TEST_F(TiffWriter, StripEqualsLibtiffsGroup4) {
  auto img = RandomBW(1240, 300, 200, 5);
  ASSERT_EQ(WriteFile("ours.tif", AsRaw(img)), 1);
  int status = 0;
  RunTool("tiffcp -c g4 " + sb.hostPath("ours.tif") + " " + sb.hostPath("theirs.tif") + " 2>/dev/null", &status);
  ASSERT_EQ(status, 0);
  TiffInfo ours = ReadTiff(sb.hostPath("ours.tif")), theirs = ReadTiff(sb.hostPath("theirs.tif"));
  ASSERT_TRUE(theirs.ok);
  ASSERT_EQ(theirs.strips, 1u);
  std::string a = sb.readFile("ours.tif").substr(ours.stripOffset, ours.stripBytes);
  std::string b = sb.readFile("theirs.tif").substr(theirs.stripOffset, theirs.stripBytes);
  // libtiff ends the page with the same end-of-facsimile-block.
  EXPECT_EQ(a, b);
}

// The private tag by the switch each write is handed, whatever parameter
// 105 says in the store (here always the opposite).
TEST_F(TiffWriter, MicrTagSwitchAndEmptyImage) {
  auto img = RandomBW(64, 0, 200, 1);
  funcSetParam(105, 1);
  ASSERT_EQ(WriteFile("t18.tif", AsRaw(img), false), 1);
  funcSetParam(105, 0);
  ASSERT_EQ(WriteFile("t19.tif", AsRaw(img), true), 1);
  std::string f18 = sb.readFile("t18.tif"), f19 = sb.readFile("t19.tif");
  EXPECT_EQ(Get16(f18, 8), 18);
  EXPECT_EQ(Get16(f19, 8), 19);
  // 0 rows: lengths 0 and a strip of the end-of-facsimile-block alone.
  EXPECT_EQ(Get32(f19, 42), 0u);
  EXPECT_EQ(Get32(f19, 138), 0u);
  EXPECT_EQ(Get32(f19, 150), 3u);
  EXPECT_EQ(f19.substr(512), std::string("\x00\x10\x01", 3));
  EXPECT_EQ(f19.substr(439, 6), "[0000]");
  EXPECT_EQ(f18.substr(226, 12), std::string(12, '\0'));
  EXPECT_EQ(f18.substr(0, 226), f19.substr(0, 226).replace(8, 1, 1, '\x12'));
  std::string dump = RunTool("tiffdump " + sb.hostPath("t18.tif"));
  EXPECT_NE(dump.find("DateTime (306)"), std::string::npos) << dump;
  EXPECT_NE(dump.find("next 0 (0)"), std::string::npos) << dump;

  // The rows writers and the memory writer likewise.
  auto rows = RandomBW(64, 8, 200, 2);
  const G4Rows g4{RawRows(AsRaw(rows)), 64, 8, 200};
  std::vector<std::uint8_t> block(4096);
  plat::RegisterBuffer(block.data(), block.size());
  char name[64];
  plat::FormatMemoryName(block.data(), name, sizeof name);
  for (const bool tag : {false, true}) {
    SCOPED_TRACE(tag);
    funcSetParam(105, tag ? 0 : 1);
    ASSERT_EQ(funcCompressRowsTIFF("rows.tif", g4, 0, nullptr, tag), 1);
    EXPECT_EQ(Get16(sb.readFile("rows.tif"), 8), tag ? 19 : 18);
    ASSERT_EQ(funcCompressRowsMemTIFF(name, g4, 0, nullptr, tag), 1);
    EXPECT_EQ(block[8], tag ? 19 : 18);
    std::fill(block.begin(), block.end(), 0);
    ASSERT_EQ(funcCompressImageMemTIFF(name, AsRaw(rows), tag), 1);
    EXPECT_EQ(block[8], tag ? 19 : 18);
  }
  plat::UnregisterBuffer(block.data());
}

TEST_F(TiffWriter, RefusalsAndWriteFailures) {
  auto gray = RandomBW(100, 10, 200, 2);
  AsRaw(gray)->bitsPerPixel = 8;
  int fd = win::_open("gray.tif", win::oWrOnly | win::oCreat | win::oTrunc | win::oBinary);
  EXPECT_EQ(funcCompressImageTIFF(fd, 0, AsRaw(gray), true), -552);
  EXPECT_EQ(funcCompressImageTIFF(fd, 0, nullptr, true), -552);
  win::_close(fd);
  EXPECT_EQ(sb.readFile("gray.tif").size(), 0u);

  // A descriptor that cannot be written: the strip's writes fail.
  auto img = RandomBW(2000, 200, 200, 9);
  sb.writeFile("ro.tif", "");
  fd = win::_open("ro.tif", win::oRdOnly | win::oBinary);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(funcCompressImageTIFF(fd, 0, AsRaw(img), true), -233);
  win::_close(fd);
  // A descriptor that is not open cannot be positioned.
  EXPECT_EQ(funcCompressImageTIFF(-1, 0, AsRaw(img), true), -105);
}

// A page whose strip codes larger than its own rows (a checkerboard: a
// change at every pixel) is coded again into more room and written whole;
// the next, ordinary page is written as before.
TEST_F(TiffWriter, AStripLargerThanItsRowsIsWrittenWhole) {
  auto board = MakeBW(2048, 300, 200, [](int x, int y) { return ((x + y) & 1) != 0; });
  const std::size_t rowBytes = board.size() - 8;
  ASSERT_GT(rowBytes, 64u * 1024);
  ASSERT_EQ(WriteFile("board.tif", AsRaw(board)), 1);
  TiffInfo t = ReadTiff(sb.hostPath("board.tif"));
  ASSERT_TRUE(t.ok);
  EXPECT_GT(t.stripBytes, rowBytes) << "the strip outgrows the rows";
  EXPECT_EQ(sb.readFile("board.tif").size(), 512 + t.stripBytes);
  EXPECT_TRUE(std::equal(t.rows.begin(), t.rows.end(), board.begin() + 8));

  auto img = RandomBW(300, 40, 200, 5);
  ASSERT_EQ(WriteFile("after.tif", AsRaw(img)), 1);
  t = ReadTiff(sb.hostPath("after.tif"));
  ASSERT_TRUE(t.ok);
  EXPECT_EQ(sb.readFile("after.tif").size(), 512 + t.stripBytes);
  EXPECT_TRUE(std::equal(t.rows.begin(), t.rows.end(), img.begin() + 8));
}

// A memory image in a live block: libtiff decodes it, the CRC digits are
// always 0000, and names that do not resolve write nothing.
TEST_F(TiffWriter, MemoryImage) {
  auto img = RandomBW(1728, 400, 200, 21);
  const std::size_t blockBytes = 512 + 200000;
  win::HGLOBAL h = win::GlobalAlloc(win::GPTR, blockBytes);
  auto* block = static_cast<std::uint8_t*>(win::GlobalLock(h));
  char name[64];
  plat::FormatMemoryName(block, name, sizeof name);
  ASSERT_EQ(funcCompressImageMemTIFF(name, AsRaw(img), true), 1);
  std::uint32_t bytes;
  std::memcpy(&bytes, block + 150, 4);
  ASSERT_LT(512 + bytes, blockBytes);
  WriteHostFile(sb.hostPath("mem.tif"), std::string(reinterpret_cast<char*>(block), 512 + bytes));
  TiffInfo t = ReadTiff(sb.hostPath("mem.tif"));
  ASSERT_TRUE(t.ok);
  EXPECT_EQ(t.width, 1728u);
  EXPECT_EQ(t.length, 400u);
  EXPECT_EQ(t.software.substr(0, 27), "Corvessantium ZRNAPI [0000]");
  EXPECT_TRUE(std::equal(t.rows.begin(), t.rows.end(), img.begin() + 8));

  // The same image written to a file has the same strip.
  ASSERT_EQ(WriteFile("file.tif", AsRaw(img)), 1);
  EXPECT_EQ(sb.readFile("file.tif").substr(512), std::string(reinterpret_cast<char*>(block) + 512, bytes));

  std::memset(block, 0xA5, blockBytes);
  std::string lower = name;
  lower[0] = 'm', lower[1] = 'd';
  std::uint8_t stack[1024];
  char unregistered[64];
  plat::FormatMemoryName(stack, unregistered, sizeof unregistered);
  const char* bads[] = {lower.c_str(), unregistered, "MD:", "MD:12x", nullptr};
  for (const char* bad : bads)
    EXPECT_EQ(funcCompressImageMemTIFF(bad, AsRaw(img), true), -552) << (bad ? bad : "null");
  // Less than a header's room left in the block.
  char nearEnd[64];
  plat::FormatMemoryName(block + blockBytes - 100, nearEnd, sizeof nearEnd);
  EXPECT_EQ(funcCompressImageMemTIFF(nearEnd, AsRaw(img), true), -552);
  for (std::size_t i = 0; i < blockBytes; ++i) ASSERT_EQ(block[i], 0xA5) << i;

  // Room for the header but not the strip: refused, nothing beyond the block.
  char tight[64];
  plat::FormatMemoryName(block + blockBytes - 1000, tight, sizeof tight);
  EXPECT_EQ(funcCompressImageMemTIFF(tight, AsRaw(img), true), -233);
  win::GlobalUnlock(h);
  win::GlobalFree(h);
}

// The compact header around a strip of our encoder is a TIFF libtiff reads.
TEST_F(TiffWriter, CompactHeader) {
  auto img = RandomBW(300, 50, 200, 4);
  ASSERT_EQ(WriteFile("g4.tif", AsRaw(img)), 1);
  std::string full = sb.readFile("g4.tif");
  std::string strip = full.substr(512);
  std::uint8_t h[256];
  std::memset(h, 0xEE, sizeof h);
  EXPECT_EQ(funcBuildTIFFHeader256(h, 300, 50, static_cast<int>(strip.size()), 200, 150), 0);
  std::string s(reinterpret_cast<char*>(h), 256);
  EXPECT_EQ(s.substr(0, 8), std::string("II*\0\x08\0\0\0", 8));
  EXPECT_EQ(Get16(s, 8), 11);
  // Tag, type, count, value of each entry, as the compact layout fixes them.
  const std::uint32_t entries[11][4] = {
      {255, 3, 1, 1},   {256, 4, 1, 300}, {257, 4, 1, 50},  {259, 3, 1, 4},   {262, 3, 1, 0},   {266, 3, 1, 1},
      {273, 4, 1, 256}, {279, 4, 1, static_cast<std::uint32_t>(strip.size())}, {282, 5, 1, 146}, {283, 5, 1, 154},
      {284, 3, 1, 1},
  };
  ExpectEntries(s, entries, 11);
  EXPECT_EQ(Get32(s, 142), 0u);
  EXPECT_EQ(Get32(s, 150), 1u);
  EXPECT_EQ(Get32(s, 158), 1u);
  EXPECT_EQ(Get32(s, 146), 200u);
  EXPECT_EQ(Get32(s, 154), 150u);
  EXPECT_EQ(s.substr(162), std::string(94, '\0'));
  WriteHostFile(sb.hostPath("c.tif"), s + strip);
  TiffInfo t = ReadTiff(sb.hostPath("c.tif"));
  ASSERT_TRUE(t.ok);
  EXPECT_EQ(t.stripOffset, 256u);
  EXPECT_EQ(t.xres, 200);
  EXPECT_EQ(t.yres, 150);
  EXPECT_TRUE(std::equal(t.rows.begin(), t.rows.end(), img.begin() + 8));
}

// A header write that comes back short is reported and logged.
TEST_F(TiffWriter, ShortHeaderWrite) {
  BWEncoder enc{};
  std::strcpy(enc.name, "BRISALD");
  enc.width = 8;
  enc.fd = -1;
  plat::testing::DebugCapture dbg;
  EXPECT_EQ(funcWriteTIFFHeader(&enc, 0), -233);
  bool logged = false;
  for (const auto& l : dbg.lines()) logged |= l.find("Disk Write Error in funcWriteTIFFHeader") != std::string::npos;
  EXPECT_TRUE(logged);
}

}  // namespace
