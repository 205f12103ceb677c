// Byte-order conversion against libtiff's tiffcp -B, compared with tiffcmp;
// PIL reads the values of every field type; damaged files stay as they were.
#include "imaging/tiff/tiff_byte_order.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>

#include "core/param_store.h"
#include "imaging/tiff/tiff_combine.h"
#include "imaging/tiff/tiff_g4.h"
#include "imaging/tiff/tiff_page.h"
#include "platform/testing/sandbox.h"
#include "tests/imaging/tiff/tiff_tools_fixture.h"

using namespace imaging_test;

namespace {

// Holds one random 240 x 100 bilevel page at 200 dpi and its Group 4 file, lib.tif. The tests
// damage or convert copies of that file, or the file itself, by fixed offsets.
class ByteOrder : public TiffToolsTest {
 protected:
  void SetUp() override {
    TiffToolsTest::SetUp();
    image = RandomBW(240, 100, 200, 9);
    // The offsets below rest on this writer's layout: the directory stands at 8, its 19 entries
    // start at 10 with 12 bytes each, and the strip starts at 512. Entry 12, XResolution, is thus
    // at 10 + 12 * 12 = 154, and the pointer to the next directory at 10 + 12 * 19 = 238. A failed
    // write here keeps the test body from running.
    ASSERT_EQ(WriteG4("lib.tif", AsRaw(image)), 1);
  }
  std::vector<std::uint8_t> image;
};

TEST_F(ByteOrder, LibraryFileSwappedTwiceIsTheSameFile) {
  const std::string before = sb.readFile("lib.tif");
  ASSERT_EQ(Tool("tiffcp -B " + Host("lib.tif") + " " + Host("ref.tif")), 0);
  sb.writeFile("swapped.tif", before);
  ASSERT_EQ(funcSwapTIFFByteOrder("swapped.tif"), 0);
  const std::string mm = sb.readFile("swapped.tif");
  EXPECT_EQ(mm.substr(0, 4), std::string("MM\0*", 4));
  EXPECT_EQ(mm.size(), before.size());
  EXPECT_EQ(mm.substr(512), before.substr(512));   // the image data untouched
  EXPECT_EQ(mm.substr(418, 78), before.substr(418, 78));   // the Software text too
  // Software is entry 16, at 10 + 12 * 16 = 202, with its value field 8 bytes on. ASCII has
  // one-byte items, so the text keeps its order while the offset to it must turn.
  EXPECT_EQ(Get(mm, 202 + 8, 4, true), 418u);              // only its offset turned
  EXPECT_EQ(Tool("tiffcmp " + Host("lib.tif") + " " + Host("swapped.tif")), 0);
  EXPECT_EQ(Tool("tiffcmp " + Host("ref.tif") + " " + Host("swapped.tif")), 0);
  TiffInfo t = ReadTiff(Host("swapped.tif"));
  EXPECT_FLOAT_EQ(t.xres, 200);
  EXPECT_EQ(t.software.substr(0, 22), "Corvessantium ZRNAPI [");
  // The upper-case name must reach the same file, since the bytes are then read back under the
  // lower-case one.
  ASSERT_EQ(funcSwapTIFFByteOrder("SWAPPED.TIF"), 0);
  EXPECT_EQ(sb.readFile("swapped.tif"), before);
}

// Every page of a chain is turned, from big-endian files of libtiff too.
TEST_F(ByteOrder, EveryPageOfABigEndianFile) {
  ASSERT_EQ(WriteG4("p2.tif", AsRaw(image)), 1);
  // Two appends make lib.tif a chain of three pages, so a conversion that stops after the first
  // directory would fail tiffcmp and the page count.
  ASSERT_EQ(funcQUORCombineTIFFS("lib.tif", "p2.tif"), 0);
  ASSERT_EQ(funcQUORCombineTIFFS("lib.tif", "p2.tif"), 0);
  ASSERT_EQ(Tool("tiffcp -B -c g4 " + Host("lib.tif") + " " + Host("mm.tif")), 0);
  const std::string before = sb.readFile("mm.tif");
  ASSERT_EQ(funcSwapTIFFByteOrder("mm.tif"), 0);
  EXPECT_EQ(sb.readFile("mm.tif").substr(0, 2), "II");
  EXPECT_EQ(Tool("tiffcmp " + Host("lib.tif") + " " + Host("mm.tif")), 0);
  EXPECT_EQ(funcQUORGetPageCount("mm.tif"), 3);
  ASSERT_EQ(funcSwapTIFFByteOrder("mm.tif"), 0);
  EXPECT_EQ(sb.readFile("mm.tif"), before);
}

// Field types 6 to 12 by their item sizes, a value shared by two entries
// turned once.
TEST_F(ByteOrder, FieldTypesAndSharedValues) {
  std::string f = sb.readFile("lib.tif");
  // Turning the shared eight bytes once per entry would undo the first turn, and both resolutions
  // would read wrong.
  Put(f, 166 + 8, 4, 504);   // YResolution shares XResolution's value
  // T4Options becomes a private SSHORT pair and the code-line tag a DOUBLE
  // at its value area.
  Put(f, 178, 2, 65001), Put(f, 180, 2, 8), Put(f, 182, 4, 2), Put(f, 186, 2, 0xFFFE), Put(f, 188, 2, 3);
  // The entry's value field already holds 328, so a new type and count are enough to make it point
  // at an eight-byte item. The SSHORT pair above lies inside its entry instead, and must turn as
  // two 2-byte items, not as one 4-byte word.
  Put(f, 226, 2, 65002), Put(f, 228, 2, 12), Put(f, 230, 4, 1);
  const double d = -1.25;
  // The raw copy stores the double in the host's order, which has to be little-endian to match
  // this II file.
  std::memcpy(f.data() + kG4MicrTagValue, &d, 8);
  sb.writeFile("types.tif", f);
  const std::string script =
      "import sys\nfrom PIL import Image\nt = Image.open(sys.argv[1]).tag_v2\n"
      "print(t.get(282), t.get(283), t.get(65001), t.get(65002), end='')";
  const std::string before = RunPython(script, Host("types.tif"));
  EXPECT_EQ(before, "200.0 200.0 (-2, 3) -1.25");
  ASSERT_EQ(funcSwapTIFFByteOrder("types.tif"), 0);
  EXPECT_EQ(RunPython(script, Host("types.tif")), before);
  ASSERT_EQ(funcSwapTIFFByteOrder("types.tif"), 0);
  EXPECT_EQ(sb.readFile("types.tif"), f);
}

TEST_F(ByteOrder, RefusedFilesStayAsTheyWere) {
  const std::string lib = sb.readFile("lib.tif");
  struct Case {
    const char* what;
    // Some damage is subtle. With 3 entries the next pointer is read at 46, where tag 258 and type
    // 3 give 196866, past the end. A count of 0x20000000 rationals makes 2^32 bytes, which is 0 in
    // 32 bits. YResolution at 500 covers only half of XResolution's value at 504, unlike the exact
    // sharing accepted above.
    std::function<void(std::string&)> damage;
    int code;
  } cases[] = {
      {"not a TIFF", [](std::string& f) { f[0] = 'X'; }, 3},
      {"version 41", [](std::string& f) { Put(f, 2, 2, 41); }, 3},
      {"a loop", [](std::string& f) { Put(f, 238, 4, 8); }, 4},
      {"129 entries", [](std::string& f) { Put(f, 8, 2, 129); }, 4},
      {"65535 entries", [](std::string& f) { Put(f, 8, 2, 65535); }, 4},
      {"3 entries", [](std::string& f) { Put(f, 8, 2, 3); }, 4},
      {"directory past the end", [](std::string& f) { Put(f, 4, 4, 1u << 30); }, 4},
      {"truncated", [](std::string& f) { f.resize(200); }, 4},
      {"a value past the end", [](std::string& f) { Put(f, 154 + 8, 4, 0x7FFFFF00); }, 4},
      {"a count beyond the file", [](std::string& f) { Put(f, 154 + 4, 4, 0x20000000); }, 4},
      {"overlapping values", [](std::string& f) { Put(f, 166 + 8, 4, 500); }, 4},
      {"a value over the directory", [](std::string& f) { Put(f, 154 + 8, 4, 100); }, 4},
      {"an unknown type", [](std::string& f) { Put(f, 178 + 2, 2, 13); }, 4},
      {"a sub-directory", [](std::string& f) { Put(f, 178, 2, 330); }, 4},
      {"16-bit samples", [](std::string& f) { Put(f, 46 + 8, 2, 16); }, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from the sound file, so damage never adds up.
    std::string f = lib;
    c.damage(f);
    sb.writeFile("bad.tif", f);
    EXPECT_EQ(funcSwapTIFFByteOrder("bad.tif"), c.code);
    EXPECT_EQ(sb.readFile("bad.tif"), f);
  }
  ASSERT_EQ(Tool("convert -size 32x16 xc:gray -depth 16 " + Host("gray16.tif")), 0);
  const std::string g16 = sb.readFile("gray16.tif");
  EXPECT_EQ(funcSwapTIFFByteOrder("gray16.tif"), 4);
  EXPECT_EQ(sb.readFile("gray16.tif"), g16);
  EXPECT_EQ(funcSwapTIFFByteOrder("missing.tif"), 1);
  ::chmod(Host("lib.tif").c_str(), 0444);
  // Root may write despite mode 0444, so the refusal can be expected only from other users.
  if (::geteuid() != 0) {
    EXPECT_EQ(funcSwapTIFFByteOrder("lib.tif"), 1);
  }
  ::chmod(Host("lib.tif").c_str(), 0644);
  // Write permission is back by now, so the file can be opened and it is the size limit that
  // brings 5, not 1.
  EXPECT_EQ(WithFileSizeLimit(1000, [] { return funcSwapTIFFByteOrder("lib.tif"); }), 5);
  EXPECT_EQ(sb.readFile("lib.tif"), lib);
}

}  // namespace
