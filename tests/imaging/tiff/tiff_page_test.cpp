// The page layout of bilevel TIFF files and their page counts, with
// libtiff as the independent writer of the files read.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdint>
#include <string>
#include <vector>

#include "imaging/tiff/tiff_page.h"
#include "platform/files.h"
#include "platform/testing/sandbox.h"
#include "tests/imaging/imaging_support.h"
#include "tests/imaging/libtiff_pages.h"

namespace {

using imaging_test::Page;
using imaging_test::RandomPage;
using imaging_test::TiffOptions;
using imaging_test::WriteTiff;

class ImageFiles : public ::testing::Test {
 protected:
  plat::testing::Sandbox box;
  std::string host(const char* win) { return box.hostPath(win); }
};

// Every coding libtiff writes for a bilevel page is read as the page it
// wrote, T.4 with or without two-dimensional rows and fill bits among them.
TEST_F(ImageFiles, PageLayoutOfBilevelTiffs) {
  Page p = RandomPage(100, 60, 1);
  struct Case {
    const char* name;
    TiffOptions o;
    int result;
    std::uint32_t rotation;
  };
  std::vector<Case> cases;
  cases.push_back({"g4ii.tif", {}, 0, 0});
  TiffOptions mm;
  mm.bigEndian = true;
  cases.push_back({"g4mm.tif", mm, 0, 0});
  TiffOptions g3;
  g3.compression = COMPRESSION_CCITTFAX3;
  g3.t4options = 0;
  cases.push_back({"g3.tif", g3, 0, 0});
  g3.t4options = GROUP3OPT_2DENCODING;
  cases.push_back({"g3k.tif", g3, 0, 0});
  g3.t4options = GROUP3OPT_FILLBITS;
  cases.push_back({"g3fill.tif", g3, 0, 0});
  g3.t4options = GROUP3OPT_FILLBITS | GROUP3OPT_2DENCODING;
  cases.push_back({"g3both.tif", g3, 0, 0});
  g3.bigEndian = true;
  cases.push_back({"g3bothmm.tif", g3, 0, 0});
  TiffOptions raw;
  raw.compression = COMPRESSION_NONE;
  raw.orientation = ORIENTATION_RIGHTTOP;
  cases.push_back({"raw.tif", raw, 0, 1});
  TiffOptions packed;
  packed.compression = COMPRESSION_PACKBITS;
  cases.push_back({"packed.tif", packed, 0, 0});
  TiffOptions flip;
  flip.orientation = ORIENTATION_TOPRIGHT;
  cases.push_back({"flip.tif", flip, 0, 0});
  TiffOptions gray;
  gray.bits = 8;
  cases.push_back({"gray.tif", gray, 1, 0});
  for (const Case& c : cases) {
    WriteTiff(host(c.name), p, c.o);
    int fd = win::_open(c.name, win::oRdOnly | win::oBinary);
    ASSERT_GE(fd, 0);
    BWView v{};
    EXPECT_EQ(funcReadTIFFPageInfo(fd, &v, 1), c.result) << c.name;
    win::_close(fd);
    if (c.result != 0) continue;
    EXPECT_EQ(v.imageWidth, 100u) << c.name;
    EXPECT_EQ(v.imageHeight, 60u) << c.name;
    EXPECT_EQ(v.rotation, c.rotation) << c.name;
    EXPECT_EQ(v.imageResX, 200u) << c.name;
    EXPECT_GT(v.stripBytes, 0u) << c.name;
    const imaging_test::OurPage page = imaging_test::ReadPageAsLibraryDoes(c.name);
    ASSERT_TRUE(page.ok) << c.name;
    for (int y = 0; y < p.h; ++y)
      for (int x = 0; x < p.w; ++x)
        ASSERT_EQ((page.rows[static_cast<std::size_t>(y) * 13 + x / 8] >> (7 - x % 8)) & 1, p.at(x, y))
            << c.name << " " << x << "," << y;
  }
}

TEST_F(ImageFiles, PageCountsAgreeWithLibtiff) {
  Page p = RandomPage(40, 20, 2);
  TiffOptions three;
  three.pages = 3;
  WriteTiff(host("three.tif"), p, three);
  EXPECT_EQ(funcQUORGetPageCount("three.tif"), 3);
  TIFF* t = TIFFOpen(host("three.tif").c_str(), "r");
  EXPECT_EQ(TIFFNumberOfDirectories(t), 3);
  TIFFClose(t);
  box.writeFile("note.bmp", "BM this is not a TIFF");
  EXPECT_EQ(funcQUORGetPageCount("note.bmp"), 1);
  EXPECT_EQ(funcQUORGetPageCount("missing.tif"), -105);
  // A directory chain that loops back ends at the first repeat.
  std::string loop("II*\0\x08\0\0\0", 8);
  std::string ifd(2 + 4 * 12 + 4, '\0');
  ifd[0] = 4;
  ifd[2 + 48] = 8;   // next IFD: itself
  loop += ifd;
  loop.resize(64, '\0');
  box.writeFile("loop.tif", loop);
  EXPECT_EQ(funcQUORGetPageCount("loop.tif"), 1);
  // A directory that ends the file before its link to the next one is
  // still a page (the page reader takes it as page 1).
  std::string cut = loop.substr(0, 8 + 2 + 4 * 12 + 1);
  box.writeFile("cut.tif", cut);
  EXPECT_EQ(funcQUORGetPageCount("cut.tif"), 1);
  // The second page of a three-page file reads; page 4 does not.
  int fd = win::_open("three.tif", win::oRdOnly | win::oBinary);
  BWView v{};
  EXPECT_EQ(funcReadTIFFPageInfo(fd, &v, 2), 0);
  EXPECT_EQ(funcReadTIFFPageInfo(fd, &v, 0), 1);
  win::_close(fd);
}

}  // namespace
