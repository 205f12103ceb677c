// The TIFF tag table and editor, checked with libtiff's tools and with
// PIL's own TIFF directory reader.
#include "imaging/tiff/tiff_tags.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <unistd.h>
#include <string>

#include "core/param_store.h"
#include "codecs/bilevel/bw_view.h"
#include "imaging/tiff/tiff_g4.h"
#include "codecs/tiff/tiff_directory.h"
#include "imaging/tiff/tiff_page.h"
#include "platform/files.h"
#include "platform/testing/sandbox.h"
#include "tests/imaging/tiff/tiff_tools_fixture.h"

using namespace imaging_test;

namespace {

// Edits a TIFF's tag directory in one process-wide table and holds the results against outside
// readers. A load fills the table from a page of a little-endian file, insert, modify and delete
// change it in place, and a write puts out a whole file and, when it succeeds, empties the table.
// The tag getter needs no loaded table; it reads a file directly and leaves the type and count of
// its last read to be asked for separately. Each test starts from a fresh sandbox holding src.tif,
// a one-page Group 4 file.
class TagTable : public TiffToolsTest {
 protected:
  void SetUp() override {
    // The base step comes first because it empties the shared table, which would otherwise carry
    // entries over from an earlier test.
    TiffToolsTest::SetUp();
    image = RandomBW(300, 120, 200, 11);
    ASSERT_EQ(WriteG4("src.tif", AsRaw(image)), 1);
  }
  std::string Pil(const char* file, int tag) { return PilTag(file, tag); }
  // Reads the tags afresh from the table in index order, so neighbours in the result are
  // neighbours in the directory to be written.
  std::vector<unsigned> TableTags() {
    std::vector<unsigned> tags;
    for (int i = 0; i < funcTIFFTagTableCount(); ++i) tags.push_back(funcTIFFTagTableEntry(i)->tag);
    return tags;
  }
  std::vector<std::uint8_t> image;
};

TEST_F(TagTable, LoadsTheLibraryFileAndEditsKeepTagOrder) {
  ASSERT_EQ(funcLoadTIFFTags("src.tif", 1), 0);
  EXPECT_EQ(funcTIFFTagTableCount(), 19);
  const TiffTagEntry* sw = funcTIFFTagTableEntry(16);
  ASSERT_EQ(sw->tag, 305);
  ASSERT_NE(sw->data, nullptr);
  // Only the first 22 characters are held fixed; the rest of the string may vary.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(sw->data), 22), "Corvessantium ZRNAPI [");
  const TiffTagEntry* micr = funcTIFFTagTableEntry(18);
  EXPECT_EQ(micr->tag, kMicrTag);
  EXPECT_EQ(micr->count, 0u);
  EXPECT_EQ(micr->data, nullptr);

  // 300 must land between 296 and 305, so it takes index 16 and 305 moves up to 17. An append
  // would break the ascending order TIFF asks of a directory.
  EXPECT_EQ(funcInsertTIFFTag(300, kTiffShort, 1, 7, nullptr), 0);
  auto tags = TableTags();
  auto at = std::find(tags.begin(), tags.end(), 300u);
  ASSERT_NE(at, tags.end());
  EXPECT_EQ(*(at - 1), 296u);
  EXPECT_EQ(*(at + 1), 305u);

  // The codes in the order the checks run.
  EXPECT_EQ(funcInsertTIFFTag(300, kTiffShort, 1, 7, nullptr), 3);
  // Type 6 is refused, and so is tag 70000, which does not fit the 16 bits of a directory entry's
  // tag.
  EXPECT_EQ(funcInsertTIFFTag(301, 6, 1, 7, nullptr), 4);
  EXPECT_EQ(funcInsertTIFFTag(70000, kTiffShort, 1, 7, nullptr), 4);
  // Five ASCII bytes do not fit the four-byte value field, so they need a data pointer; a negative
  // count is refused even with one.
  EXPECT_EQ(funcInsertTIFFTag(301, kTiffAscii, 5, 0, nullptr), 5);
  EXPECT_EQ(funcInsertTIFFTag(301, kTiffAscii, -1, 0, "x"), 5);
  // Tag 301 is absent too, which alone would give 2, so the 4 shows that the type is checked
  // before the tag is looked up.
  EXPECT_EQ(funcModifyTIFFTag(301, 9, 1, 0, nullptr), 4);
  EXPECT_EQ(funcModifyTIFFTag(301, kTiffShort, 1, 0, nullptr), 2);
  // Two LONGs take 8 bytes, too many to be held inline, and no data is given. The refusal must
  // come before the entry is touched, as the next check confirms.
  EXPECT_EQ(funcModifyTIFFTag(300, kTiffLong, 2, 0, nullptr), 5);
  EXPECT_EQ(funcTIFFTagTableEntry(static_cast<int>(at - tags.begin()))->type, kTiffShort);   // left as it was
  EXPECT_EQ(funcDeleteTIFFTag(301), 2);
  // Fills every remaining slot. Tags rising from 40000 avoid duplicates, so the loop can end only
  // at a full table or a failed insert.
  for (int tag = 40000; funcTIFFTagTableCount() < kTiffTagTableSize; ++tag)
    ASSERT_EQ(funcInsertTIFFTag(tag, kTiffLong, 1, tag, nullptr), 0);
  // 39999 is not in the table, so the refusal is for want of room. For insert 2 means a full
  // table, while modify and delete return 2 for an absent tag.
  EXPECT_EQ(funcInsertTIFFTag(39999, kTiffLong, 1, 0, nullptr), 2);
  EXPECT_EQ(funcDeleteTIFFTag(40000), 0);
  EXPECT_EQ(funcTIFFTagTableCount(), kTiffTagTableSize - 1);

  // With no table loaded, each editing and writing call answers 1 before anything else.
  funcEmptyTIFFTagTable();
  EXPECT_EQ(funcInsertTIFFTag(300, kTiffShort, 1, 7, nullptr), 1);
  EXPECT_EQ(funcDeleteTIFFTag(300), 1);
  EXPECT_EQ(funcModifyTIFFTag(300, kTiffShort, 1, 7, nullptr), 1);
  EXPECT_EQ(funcWriteTIFFTagsII("out.tif"), 1);
  EXPECT_EQ(funcWriteTIFFTagsMM("out.tif"), 1);
}

// Insert, delete and modify, written in both byte orders: libtiff decodes
// the same pixels, PIL reads the edited tags, the page reader sees the
// source's page.
TEST_F(TagTable, EditedFilesReadRightInBothByteOrders) {
  struct Case {
    const char* name;
    int (*write)(const char*);
    const char* magic;
  } cases[] = {{"ii.tif", funcWriteTIFFTagsII, "II"}, {"mm.tif", funcWriteTIFFTagsMM, "MM"}};
  TiffInfo src = ReadTiff(Host("src.tif"));
  ASSERT_TRUE(src.ok);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Loaded again on each pass, because the write of the pass before emptied the table.
    ASSERT_EQ(funcLoadTIFFTags("src.tif", 1), 0);
    const char artist[] = "Tarnwell bench";
    const char software[] = "Edited by the tag editor";
    // The size of the array counts the closing NUL, as a TIFF ASCII count does: 14 letters and the
    // NUL give the 15 that tiffdump shows below.
    EXPECT_EQ(funcInsertTIFFTag(315, kTiffAscii, sizeof artist, 0, artist), 0);
    // The first SHORT sits in the low half, so 0x00030001 means 1, then 3. The big-endian writer
    // must swap each half on its own; swapping all four bytes as one LONG would give 3, then 1.
    EXPECT_EQ(funcInsertTIFFTag(297, kTiffShort, 2, 0x00030001, nullptr), 0);   // PageNumber 1 of 3, inline
    EXPECT_EQ(funcInsertTIFFTag(269, kTiffAscii, 3, 'a' | 'b' << 8, nullptr), 0);   // "ab", inline
    EXPECT_EQ(funcDeleteTIFFTag(263), 0);
    EXPECT_EQ(funcModifyTIFFTag(305, kTiffAscii, sizeof software, 0, software), 0);
    // A RATIONAL with count 1 is two 32-bit numbers, numerator first, so the data is 8 bytes long.
    const std::uint32_t res[2] = {300, 1};
    EXPECT_EQ(funcModifyTIFFTag(282, kTiffRational, 1, 0, res), 0);
    ASSERT_EQ(c.write(c.name), 0);
    EXPECT_EQ(funcTIFFTagTableCount(), 0);   // emptied by the write

    const std::string file = sb.readFile(c.name);
    EXPECT_EQ(file.substr(0, 2), c.magic);
    TiffInfo t = ReadTiff(Host(c.name));
    ASSERT_TRUE(t.ok);
    EXPECT_EQ(t.width, src.width);
    EXPECT_EQ(t.length, src.length);
    EXPECT_EQ(t.rows, src.rows);
    EXPECT_EQ(t.software, software);
    EXPECT_FLOAT_EQ(t.xres, 300);
    // The vertical resolution was not edited and must keep the source's 200 beside the new 300.
    EXPECT_FLOAT_EQ(t.yres, 200);
    EXPECT_EQ(Pil(c.name, 315), "'Tarnwell bench'");
    EXPECT_EQ(Pil(c.name, 297), "(1, 3)");
    EXPECT_EQ(Pil(c.name, 269), "'ab'");
    EXPECT_EQ(Pil(c.name, 263), "None");
    EXPECT_EQ(Pil(c.name, 305), "'Edited by the tag editor'");
    const std::string dump = RunTool("tiffdump " + Host(c.name));
    EXPECT_NE(dump.find("Artist (315) ASCII (2) 15<Tarnwell bench\\0>"), std::string::npos) << dump;
    EXPECT_EQ(dump.find("Threshholding"), std::string::npos) << dump;

    // The page reader takes both as the source's page.
    BWView a{}, b{};
    int fa = win::_open("src.tif", win::oRdOnly | win::oBinary), fb = win::_open(c.name, win::oRdOnly | win::oBinary);
    EXPECT_EQ(funcReadTIFFPageInfo(fa, &a, 1), 0);
    EXPECT_EQ(funcReadTIFFPageInfo(fb, &b, 1), 0);
    win::_close(fa);
    win::_close(fb);
    EXPECT_EQ(b.imageWidth, a.imageWidth);
    EXPECT_EQ(b.imageHeight, a.imageHeight);
    EXPECT_EQ(b.compression, a.compression);
    EXPECT_EQ(b.imageResX, 300u);
    EXPECT_EQ(b.imageResY, a.imageResY);
    EXPECT_EQ(b.stripBytes, a.stripBytes);
  }
  int status = 0;
  // Compares the two outputs with each other, so that byte order is shown to make no difference to
  // what libtiff reads.
  RunTool("tiffcmp " + Host("ii.tif") + " " + Host("mm.tif"), &status);
  EXPECT_EQ(status, 0);
}

TEST_F(TagTable, GetReadsEveryTypeInEitherByteOrder) {
  int status = 0;
  RunTool("tiffcp -B " + Host("src.tif") + " " + Host("mm.tif") + " 2>/dev/null", &status);
  ASSERT_EQ(status, 0);
  RunTool("tiffset -s 315 'An artist' " + Host("mm.tif") + " && tiffset -s 315 'An artist' " + Host("src.tif"),
          &status);
  ASSERT_EQ(status, 0);
  for (const char* file : {"src.tif", "mm.tif"}) {
    SCOPED_TRACE(file);
    char buf[64];
    // Filled with a nonzero byte, so the string compares equal only if the call itself stored the
    // closing NUL.
    std::memset(buf, 0x55, sizeof buf);
    ASSERT_EQ(funcGetTIFFTag(file, 1, 315, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "An artist");
    EXPECT_EQ(funcGetTIFFTagType(), static_cast<int>(kTiffAscii));
    EXPECT_EQ(funcGetTIFFTagCount(), 10u);
    std::uint16_t s = 0;
    ASSERT_EQ(funcGetTIFFTag(file, 1, 258, buf, sizeof buf), 0);
    std::memcpy(&s, buf, 2);
    EXPECT_EQ(s, 1);
    std::uint32_t l = 0;
    std::memset(buf, 0, sizeof buf);
    ASSERT_EQ(funcGetTIFFTag(file, 1, 256, buf, sizeof buf), 0);
    // The width may be stored as SHORT or LONG, depending on the writer. Since l starts at 0,
    // copying two bytes still gives the full value on a little-endian host.
    std::memcpy(&l, buf, funcGetTIFFTagType() == static_cast<int>(kTiffLong) ? 4 : 2);
    EXPECT_EQ(l, 300u);
    ASSERT_EQ(funcGetTIFFTag(file, 1, 279, buf, sizeof buf), 0);   // StripByteCounts, a LONG
    EXPECT_EQ(funcGetTIFFTagType(), static_cast<int>(kTiffLong));
    std::memcpy(&l, buf, 4);
    EXPECT_EQ(l, ReadTiff(Host(file)).stripBytes);
    std::uint32_t r[2] = {};
    ASSERT_EQ(funcGetTIFFTag(file, 1, 282, buf, sizeof buf), 0);
    std::memcpy(r, buf, 8);
    // The quotient is compared because writers may choose different fractions for the same 200,
    // such as 200/1 or 2000/10.
    EXPECT_EQ(r[0] / r[1], 200u);
    // A short buffer: only the type and count are learnt.
    std::memset(buf, 0x55, sizeof buf);
    // The value is 10 bytes with its NUL, and a size of 10 does not get it copied: the call still
    // returns 0 but leaves the buffer alone.
    EXPECT_EQ(funcGetTIFFTag(file, 1, 315, buf, 10), 0);
    EXPECT_EQ(buf[0], 0x55);
    EXPECT_EQ(funcGetTIFFTagCount(), 10u);
    // A page beyond the last reads the last; an absent tag is 5.
    EXPECT_EQ(funcGetTIFFTag(file, 3, 256, buf, sizeof buf), 0);
    EXPECT_EQ(funcGetTIFFTag(file, 1, 999, buf, sizeof buf), 5);
    // A failed lookup clears the type, so the one from the previous read does not linger.
    EXPECT_EQ(funcGetTIFFTagType(), 0);
    int n = 0;
    unsigned short tags[4] = {};
    // The last argument is a size in bytes: 6 holds three 16-bit tags, so tags[3] stays 0, while n
    // still reports all the tags of the page.
    EXPECT_EQ(funcListTIFFTags(file, 1, &n, tags, 6), 0);
    EXPECT_GE(n, 15);
    EXPECT_EQ(tags[0], 254);
    EXPECT_EQ(tags[3], 0);   // only three fitted
  }
  EXPECT_EQ(funcGetTIFFTag("missing.tif", 1, 256, nullptr, 0), 1);
  sb.writeFile("text.tif", "not a tiff at all, only text");
  EXPECT_EQ(funcGetTIFFTag("text.tif", 1, 256, nullptr, 0), 3);
  EXPECT_EQ(funcLoadTIFFTags("mm.tif", 1), 3);   // the loader takes little-endian files only
  EXPECT_EQ(funcGetTIFFTag("src.tif", 0, 256, nullptr, 0), 4);
}

// Damaged and hostile directories: each refused with its code, the table
// kept or emptied as the code says, and no output written from them.
TEST_F(TagTable, HostileDirectoriesAreRefused) {
  const std::string good = sb.readFile("src.tif");
  struct Case {
    const char* what;
    // The offsets follow from the directory at byte 8: after its 2-byte count, entry k starts at
    // 10 + 12k, with type at +2, count at +4 and value at +8. So 202 is entry 16, the Software
    // tag.
    std::function<void(std::string&)> damage;
    int code;
    // In these rows code 4 leaves the earlier table in place, while 5, 6, 8 and 9 come back with
    // it emptied.
    bool tableKept;
  } cases[] = {
      {"171 entries", [](std::string& f) { Put(f, 8, 2, 171); }, 4, true},
      {"65535 entries", [](std::string& f) { Put(f, 8, 2, 65535); }, 4, true},
      {"3 entries", [](std::string& f) { Put(f, 8, 2, 3); }, 4, true},
      {"truncated in the directory", [](std::string& f) { f.resize(120); }, 4, true},
      {"directory past the end", [](std::string& f) { Put(f, 4, 4, 1u << 30); }, 4, true},
      {"4 entries", [](std::string& f) { Put(f, 8, 2, 4); }, 5, false},
      {"30 entries", [](std::string& f) { Put(f, 8, 2, 30); }, 5, false},
      {"a value past the end", [](std::string& f) { Put(f, 154 + 8, 4, 0x7FFFFFF0); }, 8, false},
      {"a count beyond the file", [](std::string& f) { Put(f, 202 + 4, 4, 0x40000000); }, 8, false},
      {"an unknown type", [](std::string& f) { Put(f, 94 + 2, 2, 7); }, 6, false},
      {"two strips", [](std::string& f) { Put(f, 106 + 4, 4, 2); }, 9, false},
      {"a tile width", [](std::string& f) { Put(f, 178, 2, 322); }, 9, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new copy for each row, so one row's damage does not carry into the next.
    std::string f = good;
    c.damage(f);
    sb.writeFile("bad.tif", f);
    // Puts 19 known entries in the table, so the count after the failed load tells kept from
    // emptied.
    ASSERT_EQ(funcLoadTIFFTags("src.tif", 1), 0);
    EXPECT_EQ(funcLoadTIFFTags("bad.tif", 1), c.code);
    EXPECT_EQ(funcTIFFTagTableCount(), c.tableKept ? 19 : 0);
    EXPECT_EQ(sb.readFile("bad.tif"), f);
  }
  // A chain that loops: page 3 of a one-directory loop.
  std::string loop = good;
  // 238 is 8 + 2 + 19 * 12, the link to the next directory. Pointing it back to 8 makes the
  // directory follow itself.
  Put(loop, 238, 4, 8);
  sb.writeFile("loop.tif", loop);
  EXPECT_EQ(funcLoadTIFFTags("loop.tif", 3), 4);
  // A loop is an error here, unlike a chain that ends early, where the getter settles for the last
  // page.
  EXPECT_EQ(funcGetTIFFTag("loop.tif", 2, 256, nullptr, 0), 4);
  EXPECT_EQ(funcLoadTIFFTags("loop.tif", 1), 0);   // the first page itself is sound
}

TEST_F(TagTable, AFailedWriteLeavesTheOutputAsItWas) {
  sb.writeFile("out.tif", "the old output");
  ASSERT_EQ(funcLoadTIFFTags("src.tif", 1), 0);
  EXPECT_EQ(funcWriteTIFFTagsII("no\\such\\folder\\out.tif"), 4);
  // The limit makes the write fail partway, after output has begun, which a missing folder cannot
  // show.
  const int r = WithFileSizeLimit(1000, [] { return funcWriteTIFFTagsII("out.tif"); });
  EXPECT_EQ(r, 6);
  EXPECT_EQ(sb.readFile("out.tif"), "the old output");
  EXPECT_EQ(funcTIFFTagTableCount(), 19);   // kept for another try
  ::unlink(Host("src.tif").c_str());
  // The table holds tags, not the page's coded data, so the write needs the source file again and
  // fails once it is gone.
  EXPECT_EQ(funcWriteTIFFTagsII("out.tif"), 2);
  // None of the failed writes may leave a dot-named temporary file behind.
  EXPECT_EQ(HiddenFiles(), 0u);
}

}  // namespace
