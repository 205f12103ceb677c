// The code-line tag calls: the text set and patched is what libtiff's
// tools and PIL read, and no spelling of one file lets a call destroy it.
#include "imaging/tiff/tiff_micr_tag.h"

#include <gtest/gtest.h>
#include <tiffio.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "core/param_store.h"
#include "imaging/tiff/tiff_g4.h"
#include "imaging/tiff/tiff_tags.h"
#include "platform/testing/sandbox.h"
#include "tests/imaging/tiff/tiff_tools_fixture.h"

using namespace imaging_test;

namespace {

class MicrTag : public TiffToolsTest {
 protected:
  void SetUp() override {
    TiffToolsTest::SetUp();
    image = RandomBW(256, 64, 200, 5);
    ASSERT_EQ(WriteG4("Cheque.tif", AsRaw(image)), 1);
  }
  std::string PilTag(const char* file) const { return TiffToolsTest::PilTag(file, kMicrTag); }
  std::string Get(const char* file, short length = 80) {
    char buf[128];
    std::memset(buf, 0x55, sizeof buf);
    last = funcQUORGetMicrTag(file, 1, buf, length);
    return buf;
  }
  std::vector<std::uint8_t> image;
  short last = 0;
};

// The tag's text as libtiff reads it: its count and bytes.
std::string LibtiffMicrTag(const std::string& host) {
  TIFFSetWarningHandler(nullptr);
  TIFF* t = TIFFOpen(host.c_str(), "r");
  if (!t) return "(no file)";
  std::uint32_t count = 0;
  const char* text = nullptr;
  std::string out = "(no tag)";
  if (TIFFGetField(t, kMicrTag, &count, &text) && text) out = std::string(text, count);
  TIFFClose(t);
  return out;
}

TEST_F(MicrTag, AnEmptyTagReadsEmpty) {
  EXPECT_EQ(Get("cheque.TIF"), "");
  EXPECT_EQ(last, 0);
  char buf[8];
  EXPECT_EQ(funcQUORGetMicrTag("Cheque.tif", 1, buf, 0), -315);
  EXPECT_EQ(funcQUORGetMicrTag("Cheque.tif", 1, buf, -5), -315);
  EXPECT_EQ(funcQUORGetMicrTag("Cheque.tif", 1, nullptr, 40), -315);
  ASSERT_EQ(WriteG4("plain.tif", AsRaw(image), false), 1);
  EXPECT_EQ(Get("plain.tif"), "");
  EXPECT_EQ(last, -315);
}

TEST_F(MicrTag, SetWritesANewFileThatEveryReaderReads) {
  const std::string line = "E:123456789<0012345678<1234";
  for (int length : {static_cast<int>(line.size()), 4, 1, 0}) {
    SCOPED_TRACE(length);
    std::filesystem::remove(Host("out.tif"));
    ASSERT_EQ(funcQUORSetMicrTag("Cheque.tif", 1, line.c_str(), static_cast<short>(length), "out.tif"), 1);
    const std::string text = line.substr(0, static_cast<std::size_t>(length));
    EXPECT_EQ(Get("out.tif"), text);
    EXPECT_EQ(last, 0);
    if (length > 0) {
      EXPECT_EQ(PilTag("out.tif"), "'" + text + "'");
    }
    TiffInfo in = ReadTiff(Host("Cheque.tif")), out = ReadTiff(Host("out.tif"));
    ASSERT_TRUE(out.ok);
    EXPECT_EQ(out.rows, in.rows);
    const std::string dump = RunTool("tiffdump " + Host("out.tif"));
    // The text and its NUL.
    EXPECT_NE(dump.find("34604 (0x872c) ASCII (2) " + std::to_string(length ? length + 1 : 0)), std::string::npos)
        << dump;
    if (length > 0) {
      EXPECT_EQ(LibtiffMicrTag(Host("out.tif")), text + '\0');
    }
  }
  // A text longer than the buffer comes back cut and terminated.
  ASSERT_EQ(funcQUORSetMicrTag("Cheque.tif", 1, line.c_str(), static_cast<short>(line.size()), "out.tif"), 1);
  EXPECT_EQ(Get("out.tif", 20), line.substr(0, 19));
  // Setting it again on a file that has it modifies the tag.
  ASSERT_EQ(funcQUORSetMicrTag("out.tif", 1, "E:987654321<", 12, "again.tif"), 1);
  EXPECT_EQ(Get("again.tif"), "E:987654321<");
}

TEST_F(MicrTag, SetRefusesWhatItCannotDo) {
  sb.writeFile("text.tif", "nothing like a TIFF file, only a few words of text");
  EXPECT_EQ(funcQUORSetMicrTag("text.tif", 1, "E1", 2, "out.tif"), -316);
  ASSERT_EQ(Tool("tiffcp -B " + Host("Cheque.tif") + " " + Host("mm.tif")), 0);
  EXPECT_EQ(funcQUORSetMicrTag("mm.tif", 1, "E1", 2, "out.tif"), -316);
  // Not a bilevel page: the call does not work on it.
  ASSERT_EQ(Tool("convert -size 64x32 xc:gray -depth 8 -compress none " + Host("gray.tif")), 0);
  EXPECT_EQ(funcQUORSetMicrTag("gray.tif", 1, "E1", 2, "out.tif"), -316);
  EXPECT_EQ(funcTIFFTagTableCount(), 0);
  EXPECT_FALSE(sb.exists("out.tif"));
  // A tag that cannot be set still gives a copy, and says so.
  EXPECT_EQ(funcQUORSetMicrTag("Cheque.tif", 1, nullptr, 30, "copy.tif"), -317);
  EXPECT_EQ(funcQUORSetMicrTag("Cheque.tif", 1, "E1", -3, "copy2.tif"), -317);
  EXPECT_EQ(Get("copy.tif"), "");
  EXPECT_EQ(ReadTiff(Host("copy2.tif")).rows, ReadTiff(Host("Cheque.tif")).rows);
  // An output that cannot be written.
  EXPECT_EQ(funcQUORSetMicrTag("Cheque.tif", 1, "E1", 2, "no\\folder\\out.tif"), -319);
}

// Every name of the source itself is refused before anything is written.
TEST_F(MicrTag, AliasesOfTheSourceAreRefused) {
  const std::string before = sb.readFile("Cheque.tif");
  ASSERT_EQ(::symlink(Host("Cheque.tif").c_str(), (sb.cwd() + "/link.tif").c_str()), 0);
  for (const char* alias : {"Cheque.tif", ".\\Cheque.tif", "CHEQUE.TIF", "link.tif", "C:\\cwd\\cheque.tif"}) {
    SCOPED_TRACE(alias);
    EXPECT_EQ(funcQUORSetMicrTag("Cheque.tif", 1, "E:12345", 7, alias), -318);
    EXPECT_EQ(funcQUORSetMicrTag(alias, 1, "E:12345", 7, "cheque.tif"), -318);
    EXPECT_EQ(sb.readFile("Cheque.tif"), before);
  }
}

TEST_F(MicrTag, PatchRewritesTheLibraryHeaderOnly) {
  const std::string before = sb.readFile("Cheque.tif");
  EXPECT_EQ(funcQUORPatchMicrTag("cheque.tif", "E:0123456789<", 13), 0);
  EXPECT_EQ(Get("Cheque.tif"), "E:0123456789<");
  EXPECT_EQ(PilTag("Cheque.tif"), "'E:0123456789<'");
  std::string after = sb.readFile("Cheque.tif");
  EXPECT_EQ(after.size(), before.size());
  EXPECT_EQ(after.substr(512), before.substr(512));
  const std::string full(69, '7');
  EXPECT_EQ(funcQUORPatchMicrTag("Cheque.tif", full.c_str(), 69), 0);
  EXPECT_EQ(Get("Cheque.tif"), full);
  after = sb.readFile("Cheque.tif");
  for (short length : {70, -1, 200}) EXPECT_EQ(funcQUORPatchMicrTag("Cheque.tif", full.c_str(), length), 0);
  EXPECT_EQ(sb.readFile("Cheque.tif"), after);
  // A file of another writer is left alone; errors of the file itself.
  ASSERT_EQ(Tool("tiffcp " + Host("Cheque.tif") + " " + Host("other.tif")), 0);
  const std::string other = sb.readFile("other.tif");
  EXPECT_EQ(funcQUORPatchMicrTag("other.tif", "E1", 2), 0);
  EXPECT_EQ(sb.readFile("other.tif"), other);
  EXPECT_EQ(funcQUORPatchMicrTag("missing.tif", "E1", 2), -103);
  sb.writeFile("short.tif", before.substr(0, 300));
  EXPECT_EQ(funcQUORPatchMicrTag("short.tif", "E1", 2), -107);
  // A link at the name is not written through, even to a file beside it.
  ASSERT_EQ(::symlink(Host("Cheque.tif").c_str(), (sb.cwd() + "/link.tif").c_str()), 0);
  const std::string patched = sb.readFile("Cheque.tif");
  EXPECT_EQ(funcQUORPatchMicrTag("link.tif", "E:55", 4), -103);
  EXPECT_TRUE(sb.readFile("Cheque.tif") == patched);
  EXPECT_TRUE(std::filesystem::is_symlink(sb.cwd() + "/link.tif"));
}

// A page past the last one has no tag, whatever the last page holds; page 2
// of a two-page file is read from its own directory.
TEST_F(MicrTag, GetReadsOnlyThePageAskedFor) {
  ASSERT_EQ(funcQUORPatchMicrTag("Cheque.tif", "E:111<", 6), 0);
  ASSERT_EQ(WriteG4("second.tif", AsRaw(image)), 1);
  ASSERT_EQ(funcQUORPatchMicrTag("second.tif", "E:222<", 6), 0);
  ASSERT_EQ(funcQUORCombineTIFFS("Cheque.tif", "second.tif"), 0);
  ASSERT_EQ(RunTool("tiffinfo " + Host("Cheque.tif") + " 2>/dev/null | grep -c 'TIFF Directory'"), "2\n");
  struct Case {
    short page;
    const char* text;
    short status;
  } cases[] = {{1, "E:111<", 0}, {2, "E:222<", 0}, {3, "", -315}, {0, "", -315}, {-1, "", -315}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    char buf[40];
    std::memset(buf, 0x55, sizeof buf);
    EXPECT_EQ(funcQUORGetMicrTag("Cheque.tif", c.page, buf, sizeof buf), c.status);
    EXPECT_STREQ(buf, c.text);
  }
  char buf[40];
  EXPECT_EQ(funcQUORGetMicrTag("second.tif", 2, buf, sizeof buf), -315);
  EXPECT_STREQ(buf, "");
}

// Every length, from a text longer than it: exactly that many characters,
// out of the entry (its value field keeps offset 328), nothing more of the
// caller's buffer; over a longer text patched before, and from a fresh file.
TEST_F(MicrTag, PatchStoresExactlyTheLengthGiven) {
  const std::string line = "E:123456789<0012345678<1234567", earlier(69, '7');
  for (int length : {0, 1, 2, 3, 4, 5, 69}) {
    for (bool patchedBefore : {false, true}) {
      SCOPED_TRACE(std::to_string(length) + (patchedBefore ? " over a longer text" : ""));
      ASSERT_EQ(WriteG4("Cheque.tif", AsRaw(image)), 1);
      if (patchedBefore) {
        ASSERT_EQ(funcQUORPatchMicrTag("Cheque.tif", earlier.c_str(), 69), 0);
      }
      const std::string given = length == 69 ? std::string(70, 'x') : line;   // longer than the length
      const std::string text = given.substr(0, static_cast<std::size_t>(length));
      ASSERT_EQ(funcQUORPatchMicrTag("Cheque.tif", given.c_str(), static_cast<short>(length)), 0);
      EXPECT_EQ(Get("Cheque.tif"), text);
      EXPECT_EQ(last, 0);
      const std::string file = sb.readFile("Cheque.tif");
      EXPECT_EQ(imaging_test::Get(file, kG4MicrTagEntry + 8, 4), 328u) << "the value field keeps the offset";
      const std::uint32_t count = imaging_test::Get(file, kG4MicrTagEntry + 4, 4);
      EXPECT_EQ(count, length == 0 ? 0u : std::max(5u, static_cast<std::uint32_t>(length) + 1));
      // libtiff: the text, then only NULs up to the count (no tag at all
      // for a count of 0).
      const std::string got = LibtiffMicrTag(Host("Cheque.tif"));
      if (length > 0) {
        EXPECT_EQ(got.substr(0, text.size()), text);
        EXPECT_EQ(got.find_first_not_of('\0', text.size()), std::string::npos) << got;
      }
      const std::string dump = RunTool("tiffdump " + Host("Cheque.tif"));
      std::string shown = text;
      for (std::size_t i = text.size(); i < count; ++i) shown += "\\0";
      if (length > 0) {
        // (tiffdump shows the first 24 characters of a long text.)
        EXPECT_NE(dump.find("ASCII (2) " + std::to_string(count) + "<" + shown.substr(0, 24)), std::string::npos)
            << dump;
        // PIL keeps the NULs before the last one.
        std::string pil = text;
        for (std::uint32_t i = static_cast<std::uint32_t>(length) + 1; i < count; ++i) pil += "\\x00";
        EXPECT_EQ(PilTag("Cheque.tif"), "'" + pil + "'");
      }
    }
  }
}

// A disk that fills during the rewrite leaves the file as it was.
TEST_F(MicrTag, AFullDiskLeavesTheFilesReadable) {
  const std::string before = sb.readFile("Cheque.tif");
  EXPECT_EQ(WithFileSizeLimit(600, [] { return static_cast<int>(funcQUORPatchMicrTag("Cheque.tif", "E:1234", 6)); }),
            -107);
  EXPECT_EQ(sb.readFile("Cheque.tif"), before);
  sb.writeFile("out.tif", "previous output");
  EXPECT_EQ(WithFileSizeLimit(600, [] {
              return static_cast<int>(funcQUORSetMicrTag("Cheque.tif", 1, "E:1234", 6, "out.tif"));
            }),
            -319);
  EXPECT_EQ(sb.readFile("out.tif"), "previous output");
  EXPECT_EQ(sb.readFile("Cheque.tif"), before);
}

}  // namespace
