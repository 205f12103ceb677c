// Multi-page combining: the pages libtiff's tiffinfo lists and tiffsplit
// splits back, pixel for pixel, from sources of the library's own writer and
// of libtiff in either byte order; hostile chains, aliases and a full disk
// leave the target as it was.
#include "imaging/tiff/tiff_combine.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>

#include "core/param_store.h"
#include "imaging/tiff/tiff_g4.h"
#include "imaging/tiff/tiff_page.h"
#include "platform/testing/sandbox.h"
#include "tests/imaging/tiff/tiff_tools_fixture.h"

using namespace imaging_test;

namespace {

class Combine : public TiffToolsTest {
 protected:
  void SetUp() override {
    TiffToolsTest::SetUp();
    for (int i = 0; i < 3; ++i) pages.push_back(RandomBW(200 + 40 * i, 90 + 10 * i, 200, 20 + i));
    ASSERT_EQ(WriteG4("target.tif", AsRaw(pages[0])), 1);
    ASSERT_EQ(WriteG4("lib.tif", AsRaw(pages[1])), 1);
    ASSERT_EQ(WriteG4("p2.tif", AsRaw(pages[2])), 1);
    // The same pages as libtiff writes them: strip first, directory last.
    ASSERT_EQ(Tool("tiffcp -c g4 -r 100000 " + Host("p2.tif") + " " + Host("libtiff.tif")), 0);
    ASSERT_EQ(Tool("tiffcp -B -c g4 -r 100000 " + Host("p2.tif") + " " + Host("mm.tif")), 0);
  }
  int TiffinfoPages(const char* file) {
    const std::string info = RunTool("tiffinfo " + Host(file) + " 2>/dev/null");
    int n = 0;
    for (std::size_t at = 0; (at = info.find("TIFF Directory at offset", at)) != std::string::npos; ++at) ++n;
    return n;
  }
  // tiffsplit's pages of a file, decoded.
  std::vector<TiffInfo> Split(const char* file) {
    std::filesystem::create_directory(sb.cwd() + "/split");
    for (const auto& e : std::filesystem::directory_iterator(sb.cwd() + "/split")) std::filesystem::remove(e.path());
    EXPECT_EQ(Tool("tiffsplit " + Host(file) + " " + sb.cwd() + "/split/page"), 0);
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(sb.cwd() + "/split")) names.push_back(e.path());
    std::sort(names.begin(), names.end());
    std::vector<TiffInfo> out;
    for (const auto& n : names) out.push_back(ReadTiff(n));
    return out;
  }
  void ExpectPages(const char* file, const std::vector<int>& which) {
    EXPECT_EQ(TiffinfoPages(file), static_cast<int>(which.size()));
    EXPECT_EQ(funcQUORGetPageCount(file), static_cast<int>(which.size()));
    auto split = Split(file);
    ASSERT_EQ(split.size(), which.size());
    for (std::size_t i = 0; i < which.size(); ++i) {
      SCOPED_TRACE(i);
      ASSERT_TRUE(split[i].ok);
      const RawImage* r = AsRaw(pages[static_cast<std::size_t>(which[i])]);
      EXPECT_EQ(split[i].width, static_cast<std::uint32_t>(r->width));
      EXPECT_EQ(split[i].rows, std::vector<std::uint8_t>(RawRows(r), RawRows(r) + RawRowBytes(r->width, 1) * r->height));
      EXPECT_FLOAT_EQ(split[i].xres, 200);
    }
  }
  std::vector<std::vector<std::uint8_t>> pages;
};

TEST_F(Combine, PagesFromEveryWriterAndByteOrderSplitBack) {
  ASSERT_EQ(funcQUORCombineTIFFS("target.tif", "lib.tif"), 0);
  ASSERT_EQ(funcQUORCombineTIFFS("target.tif", "libtiff.tif"), 0);
  ASSERT_EQ(funcQUORCombineTIFFS("target.tif", "mm.tif"), 0);
  ASSERT_EQ(funcQUORCombineTIFFS("target.tif", "lib.tif"), 0);
  ExpectPages("target.tif", {0, 1, 2, 2, 1});
  // Every directory on a word boundary.
  const std::string f = sb.readFile("target.tif");
  for (std::uint32_t d = Get(f, 4, 4); d != 0; d = Get(f, d + 2 + 12 * Get(f, d, 2), 4)) EXPECT_EQ(d % 2, 0u);
  // tiffcp reads the whole chain as well.
  ASSERT_EQ(Tool("tiffcp " + Host("target.tif") + " " + Host("copy.tif")), 0);
  EXPECT_EQ(TiffinfoPages("copy.tif"), 5);
}

// A big-endian target gets a big-endian directory whose rationals, texts
// and strip offset read right.
TEST_F(Combine, IntoABigEndianTarget) {
  ASSERT_EQ(Tool("tiffcp -B -c g4 -r 100000 " + Host("target.tif") + " " + Host("bigtarget.tif")), 0);
  ASSERT_EQ(funcQUORCombineTIFFS("bigtarget.tif", "lib.tif"), 0);
  ASSERT_EQ(funcQUORCombineTIFFS("bigtarget.tif", "p2.tif"), 0);
  EXPECT_EQ(sb.readFile("bigtarget.tif").substr(0, 2), "MM");
  ExpectPages("bigtarget.tif", {0, 1, 2});
  const std::string pil = RunPython(
      "import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\nim.seek(2)\nt = im.tag_v2\n"
      "print(t.get(282), t.get(305)[:22], t.get(273), end='')",
      Host("bigtarget.tif"));
  EXPECT_NE(pil.find("200.0 Corvessantium ZRNAPI ["), std::string::npos) << pil;
}

TEST_F(Combine, RefusalsLeaveTheTargetAsItWas) {
  const std::string before = sb.readFile("target.tif");
  ASSERT_EQ(::symlink(Host("target.tif").c_str(), (sb.cwd() + "/link.tif").c_str()), 0);
  ASSERT_EQ(Tool("convert -size 64x32 xc:gray " + Host("gray.tif")), 0);
  // A page of 62 bytes: directory and strip pointer sound, the file short.
  std::string tiny(62, '\0');
  tiny[0] = tiny[1] = 'I';
  Put(tiny, 2, 2, 42);
  Put(tiny, 4, 4, 8);
  Put(tiny, 8, 2, 4);
  auto entry = [&](int i, int tag, int type, std::uint32_t value) {
    Put(tiny, 10 + 12 * i, 2, static_cast<std::uint32_t>(tag));
    Put(tiny, 12 + 12 * i, 2, static_cast<std::uint32_t>(type));
    Put(tiny, 14 + 12 * i, 4, 1);
    Put(tiny, 18 + 12 * i, 4, value);
  };
  entry(0, 256, 3, 8), entry(1, 257, 3, 1), entry(2, 259, 3, 4), entry(3, 273, 4, 58);
  sb.writeFile("tiny.tif", tiny);
  struct Case {
    const char* target;
    const char* source;
    short status;
  } cases[] = {
      {"target.tif", "target.tif", -103}, {"target.tif", ".\\target.tif", -103}, {"TARGET.TIF", "target.tif", -103},
      {"target.tif", "link.tif", -103},   {"missing.tif", "lib.tif", -103},      {"target.tif", "missing.tif", -103},
      {"target.tif", "gray.tif", -104},   {"target.tif", "tiny.tif", -107},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.target) + " + " + c.source);
    EXPECT_EQ(funcQUORCombineTIFFS(c.target, c.source), c.status);
    EXPECT_EQ(sb.readFile("target.tif"), before);
  }
}

// Damaged chains in the target or the source: -104, nothing written.
TEST_F(Combine, HostileDirectories) {
  ASSERT_EQ(funcQUORCombineTIFFS("target.tif", "lib.tif"), 0);
  const std::string two = sb.readFile("target.tif");
  const std::uint32_t second = Get(two, 238, 4);
  const std::string lib = sb.readFile("lib.tif");
  struct Case {
    const char* what;
    bool inTarget;
    std::function<void(std::string&)> damage;
  } cases[] = {
      {"a loop", true, [&](std::string& f) { Put(f, second + 2 + 12 * 19, 4, 8); }},
      {"a loop onto itself", true, [&](std::string& f) { Put(f, second + 2 + 12 * 19, 4, second); }},
      {"a next directory past the end", true, [&](std::string& f) { Put(f, second + 2 + 12 * 19, 4, 1u << 28); }},
      {"171 entries", true, [&](std::string& f) { Put(f, second, 2, 171); }},
      {"65535 entries", true, [&](std::string& f) { Put(f, second, 2, 65535); }},
      {"truncated", true, [&](std::string& f) { f.resize(second + 100); }},
      {"source of 171 entries", false, [](std::string& f) { Put(f, 8, 2, 171); }},
      {"source of 65535 entries", false, [](std::string& f) { Put(f, 8, 2, 65535); }},
      {"source value past the end", false, [](std::string& f) { Put(f, 202 + 8, 4, 0x7FFFFF00); }},
      {"source values beyond 4096 bytes", false, [](std::string& f) { Put(f, 202 + 4, 4, 5000); }},
      {"source strip past the end", false, [](std::string& f) { Put(f, 106 + 8, 4, 0x7FFFFF00); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    funcResetCombineCache();
    std::string target = two, source = lib;
    c.damage(c.inTarget ? target : source);
    sb.writeFile("t.tif", target);
    sb.writeFile("s.tif", source + std::string(6000, '\0'));
    EXPECT_EQ(funcQUORCombineTIFFS("t.tif", "s.tif"), -104);
    EXPECT_EQ(sb.readFile("t.tif"), target);
  }
}

// Source pages whose layout values libtiff refuses (tiffinfo fails on each):
// -104, and nothing is appended to the target.
TEST_F(Combine, BrokenSourcePagesAreRefused) {
  WriteMagickG4("magick.tif", AsRaw(pages[2]));
  const std::string good = sb.readFile("magick.tif");
  const std::string before = sb.readFile("target.tif");
  for (const PageValue& c : kValuesReadersRefuse) {
    SCOPED_TRACE(c.what);
    WriteWithValue(good, c, "broken.tif");
    EXPECT_EQ(funcQUORCombineTIFFS("target.tif", "broken.tif"), -104);
    EXPECT_TRUE(sb.readFile("target.tif") == before);
  }
  // The page as ImageMagick wrote it is appended.
  ASSERT_EQ(funcQUORCombineTIFFS("target.tif", "magick.tif"), 0);
  ExpectPages("target.tif", {0, 2});
}

// Appending goes on from the cached last directory while the target stays
// the file it was, and walks the chain again once another program changed
// it.
TEST_F(Combine, CacheFollowsTheTarget) {
  ASSERT_EQ(funcQUORCombineTIFFS("target.tif", "lib.tif"), 0);
  ASSERT_EQ(funcQUORCombineTIFFS("target.tif", "p2.tif"), 0);
  ASSERT_EQ(Tool("tiffcp " + Host("target.tif") + " " + Host("other.tif")), 0);
  std::filesystem::rename(Host("other.tif"), Host("target.tif"));
  ASSERT_EQ(funcQUORCombineTIFFS("target.tif", "lib.tif"), 0);
  ExpectPages("target.tif", {0, 1, 2, 1});
  // Another file under the same name with the same length: walked anew.
  ASSERT_EQ(WriteG4("a.tif", AsRaw(pages[0])), 1);
  ASSERT_EQ(funcQUORCombineTIFFS("a.tif", "lib.tif"), 0);
  std::string changed = sb.readFile("a.tif");
  Put(changed, 238, 4, 0);   // one page only, the length unchanged
  sb.writeFile("a.tif", changed);
  ASSERT_EQ(funcQUORCombineTIFFS("a.tif", "p2.tif"), 0);
  ExpectPages("a.tif", {0, 2});
}

// A disk that fills while the page is appended: -233, and the target is cut
// back to the file it was.
TEST_F(Combine, AFullDiskLeavesTheTargetReadable) {
  const std::string before = sb.readFile("target.tif");
  const long limit = static_cast<long>(before.size()) + 300;
  EXPECT_EQ(WithFileSizeLimit(limit, [] { return static_cast<int>(funcQUORCombineTIFFS("target.tif", "lib.tif")); }),
            -233);
  EXPECT_EQ(sb.readFile("target.tif"), before);
  EXPECT_EQ(TiffinfoPages("target.tif"), 1);
  ASSERT_EQ(funcQUORCombineTIFFS("target.tif", "lib.tif"), 0);
  ExpectPages("target.tif", {0, 1});
}

}  // namespace
