// The white border: the box against netpbm's pnmcrop on the same file, the
// pixels around it white, the header read by libtiff and PIL.
#include "imaging/tiff/tiff_border.h"

#include <gtest/gtest.h>
#include <tiffio.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <set>
#include <string>

#include "core/param_store.h"
#include "imaging/tiff/tiff_g4.h"
#include "codecs/tiff/tiff_directory.h"
#include "imaging/tiff/tiff_page.h"
#include "imaging/tiff/tiff_tags.h"
#include "platform/testing/sandbox.h"
#include "tests/imaging/tiff/tiff_tools_fixture.h"

using namespace imaging_test;

namespace {

bool Pixel(const TiffInfo& t, std::uint32_t x, std::uint32_t y) {
  return (t.rows[y * ((t.width + 7) / 8) + x / 8] >> (7 - x % 8)) & 1;
}
bool Pixel(const RawImage* r, int x, int y) {
  return (RawRows(r)[static_cast<std::size_t>(y) * RawRowBytes(r->width, 1) + x / 8] >> (7 - x % 8)) & 1;
}

// Black in [x0, x1) x [y0, y1) only: a frame on the box's edges and noise
// inside it.
std::vector<std::uint8_t> BoxPage(int width, int height, int x0, int y0, int x1, int y1) {
  std::mt19937 rng(3);
  std::vector<bool> noise(static_cast<std::size_t>(width) * height);
  for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = rng() % 7 == 0;
  return MakeBW(width, height, 200, [&](int x, int y) {
    if (x < x0 || x >= x1 || y < y0 || y >= y1) return false;
    return x == x0 || x == x1 - 1 || y == y0 || y == y1 - 1 || noise[static_cast<std::size_t>(y) * width + x];
  });
}

class Border : public TiffToolsTest {
 protected:
  // Checks that out holds the box of src at (at, at) and white elsewhere.
  void ExpectFramed(const RawImage* src, const TiffInfo& out, int x0, int y0, int x1, int y1, int at) {
    ASSERT_TRUE(out.ok);
    int wrong = 0;
    for (std::uint32_t y = 0; y < out.length; ++y)
      for (std::uint32_t x = 0; x < out.width; ++x) {
        const int sx = static_cast<int>(x) - at + x0, sy = static_cast<int>(y) - at + y0;
        const bool inside = sx >= x0 && sx < x1 && sy >= y0 && sy < y1;
        wrong += Pixel(out, x, y) != (inside && Pixel(src, sx, sy));
      }
    EXPECT_EQ(wrong, 0);
  }
};

TEST_F(Border, BoxWithABorderOfTenPercent) {
  auto page = BoxPage(1000, 500, 100, 50, 900, 450);
  ASSERT_EQ(WriteG4("page.tif", AsRaw(page)), 1);
  BWView view{};
  ASSERT_EQ(funcOpenImageFile(nullptr, "page.tif", &view, 1), 0);
  view.viewWidth = 1008, view.viewHeight = 512, view.zoomX = view.zoomY = 2048, view.control = BWViewNoClamp;
  int l, t, r, b;
  ASSERT_EQ(funcFindBlackBox("page.tif", &view, &l, &t, &r, &b), 0);
  EXPECT_EQ(std::vector<int>({l, t, r, b}), std::vector<int>({100, 50, 900, 450}));

  ASSERT_EQ(funcQUORAddTIFFBorder("page.tif", "framed.tif", 10), 1);
  TiffInfo out = ReadTiff(Host("framed.tif"));
  EXPECT_EQ(out.width, 880u);           // 800 + 16 x 5
  EXPECT_EQ(out.length, 400u + 80u);    // 40 white rows above and below
  EXPECT_EQ(out.compression, 4);
  EXPECT_EQ(out.stripOffset, 256u);
  EXPECT_FLOAT_EQ(out.xres, 200);
  ExpectFramed(AsRaw(page), out, 100, 50, 900, 450, 40);
  const std::string file = sb.readFile("framed.tif");
  EXPECT_LE(Get(file, 8, 2), 20u);
  EXPECT_EQ(funcTIFFTagTableCount(), 0);
  // Without RowsPerStrip and T4Options, which the source carried.
  const std::string dump = RunTool("tiffdump " + Host("framed.tif"));
  EXPECT_EQ(dump.find("RowsPerStrip"), std::string::npos) << dump;
  EXPECT_EQ(dump.find("Group3Options"), std::string::npos) << dump;
  EXPECT_EQ(dump.find("T4Options"), std::string::npos) << dump;
}

// Pages that store black as 0, as ImageMagick and libtiff write them: the
// box is the box of their black, the border white, and the new file says
// white is zero, as its rows are coded.
TEST_F(Border, PagesThatStoreBlackAsZero) {
  auto page = BoxPage(1000, 500, 100, 50, 900, 450);
  sb.writeFile("page.pbm", ToPbm(AsRaw(page)));
  ASSERT_EQ(Tool("convert " + Host("page.pbm") + " -compress Group4 -define quantum:polarity=min-is-black " +
                 Host("mib.tif")),
            0);
  // The page's bits turned round, then said to be black at 0.
  auto stored = MakeBW(1000, 500, 200, [&](int x, int y) { return !Pixel(AsRaw(page), x, y); });
  ASSERT_EQ(WriteG4("set.tif", AsRaw(stored)), 1);
  ASSERT_EQ(Tool("tiffset -s 262 1 " + Host("set.tif")), 0);
  for (const char* source : {"mib.tif", "set.tif"}) {
    SCOPED_TRACE(source);
    const TiffInfo in = ReadTiff(Host(source));
    ASSERT_EQ(in.photometric, PHOTOMETRIC_MINISBLACK);
    ASSERT_EQ(funcQUORAddTIFFBorder(source, "framed.tif", 10), 1);
    TiffInfo out = ReadTiff(Host("framed.tif"));
    EXPECT_EQ(out.photometric, PHOTOMETRIC_MINISWHITE);
    EXPECT_EQ(out.width, 880u);
    EXPECT_EQ(out.length, 480u);
    // The source's black as libtiff reads it, framed.
    std::vector<std::uint8_t> raw = MakeBW(1000, 500, 200, [&](int x, int y) {
      return ((in.ink[static_cast<std::size_t>(y) * 125 + x / 8] >> (7 - x % 8)) & 1) != 0;
    });
    ExpectFramed(AsRaw(raw), out, 100, 50, 900, 450, 40);
  }
}

// With no border, the box is what netpbm's pnmcrop cuts from the same file.
TEST_F(Border, BoxMatchesPnmcrop) {
  struct Case {
    int x0, y0, x1, y1;
  } cases[] = {{64, 30, 448, 200}, {37, 3, 502, 255}, {0, 0, 512, 256}, {200, 100, 201, 101}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x0) + "," + std::to_string(c.y0));
    auto page = BoxPage(512, 256, c.x0, c.y0, c.x1, c.y1);
    ASSERT_EQ(WriteG4("page.tif", AsRaw(page)), 1);
    ASSERT_EQ(funcQUORAddTIFFBorder("page.tif", "box.tif", 0), 1);
    int status = 0;
    RunTool("tifftopnm " + Host("page.tif") + " 2>/dev/null | pnmcrop -white 2>/dev/null > " + Host("crop.pbm"),
            &status);
    ASSERT_EQ(status, 0);
    RunTool("tifftopnm " + Host("box.tif") + " 2>/dev/null | pnmcut -left 0 -top 0 -width " + std::to_string(c.x1 - c.x0) +
                " -height " + std::to_string(c.y1 - c.y0) + " > " + Host("ours.pbm"),
            &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(sb.readFile("ours.pbm"), sb.readFile("crop.pbm"));
    TiffInfo out = ReadTiff(Host("box.tif"));
    EXPECT_EQ(out.width, static_cast<std::uint32_t>((c.x1 - c.x0 + 7) & ~7));
    EXPECT_EQ(out.length, static_cast<std::uint32_t>(c.y1 - c.y0));
    ExpectFramed(AsRaw(page), out, c.x0, c.y0, c.x1, c.y1, 0);
  }
}

// A Group 4 page whose rows open with white 0, black 0 (as some writers
// code them), coded by hand and stored by libtiff: those runs hold no
// black, so the box is what pnmcrop cuts from libtiff's reading of it.
TEST_F(Border, RunsOfZeroHoldNoBlack) {
  const std::string h = "001", w0 = "00110101", b0 = "0000110111", white64 = "11011" + w0;
  std::string bits;
  for (int y = 0; y < 32; ++y)   // rows 10..19: black 20..27
    bits += y >= 10 && y < 20 ? h + w0 + b0 + h + "0001000" + "000101" + h + "00010101" + b0 : h + white64 + b0;
  bits += "000000000001000000000001";
  std::vector<std::uint8_t> strip((bits.size() + 7) / 8);
  for (std::size_t i = 0; i < bits.size(); ++i)
    if (bits[i] == '1') strip[i / 8] |= static_cast<std::uint8_t>(0x80 >> (i % 8));
  TIFF* t = TIFFOpen(Host("zero.tif").c_str(), "w");
  ASSERT_NE(t, nullptr);
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 64);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, 32);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
  TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 32);
  TIFFSetField(t, TIFFTAG_XRESOLUTION, 200.0f);
  TIFFSetField(t, TIFFTAG_YRESOLUTION, 200.0f);
  ASSERT_EQ(TIFFWriteRawStrip(t, 0, strip.data(), static_cast<tmsize_t>(strip.size())),
            static_cast<tmsize_t>(strip.size()));
  TIFFClose(t);
  ASSERT_EQ(funcQUORAddTIFFBorder("zero.tif", "box.tif", 0), 1);
  int status = 0;
  RunTool("tifftopnm " + Host("zero.tif") + " 2>/dev/null | pnmcrop -white 2>/dev/null > " + Host("crop.pbm"), &status);
  ASSERT_EQ(status, 0);
  RunTool("tifftopnm " + Host("box.tif") + " 2>/dev/null > " + Host("ours.pbm"), &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(sb.readFile("ours.pbm"), sb.readFile("crop.pbm"));
}

TEST_F(Border, PercentagesAndEmptyPages) {
  auto page = BoxPage(320, 160, 40, 20, 280, 140);
  ASSERT_EQ(WriteG4("page.tif", AsRaw(page)), 1);
  ASSERT_EQ(funcQUORAddTIFFBorder("page.tif", "out.tif", 0), 1);
  TiffInfo box = ReadTiff(Host("out.tif"));
  EXPECT_EQ(box.width, 240u);
  EXPECT_EQ(box.length, 120u);
  // 25 is the widest border; a percentage outside -1 to 25 is a bad
  // parameter, and the output stays as it was.
  ASSERT_EQ(funcQUORAddTIFFBorder("page.tif", "wide.tif", 25), 1);
  EXPECT_EQ(ReadTiff(Host("wide.tif")).width, 240u + 16 * 4);   // min((25 x 240 / 100 + 7) / 8, 4)
  const std::string kept = sb.readFile("out.tif");
  for (short p : {26, 30, 32767, -2, -32768}) {
    SCOPED_TRACE(p);
    EXPECT_EQ(funcQUORAddTIFFBorder("page.tif", "out.tif", p), -102);
    EXPECT_EQ(funcQUORAddTIFFBorder("page.tif", "new.tif", p), -102);
    EXPECT_TRUE(sb.readFile("out.tif") == kept);
    EXPECT_FALSE(sb.exists("new.tif"));
  }
  // -1: the whole page, no border.
  ASSERT_EQ(funcQUORAddTIFFBorder("page.tif", "whole.tif", -1), 1);
  TiffInfo whole = ReadTiff(Host("whole.tif")), src = ReadTiff(Host("page.tif"));
  EXPECT_EQ(whole.width, 320u);
  EXPECT_EQ(whole.rows, src.rows);
  // A page without black is the whole page; black on one row gives one row.
  auto white = MakeBW(100, 40, 200, [](int, int) { return false; });
  ASSERT_EQ(WriteG4("white.tif", AsRaw(white)), 1);
  ASSERT_EQ(funcQUORAddTIFFBorder("white.tif", "out.tif", 10), 1);
  TiffInfo w = ReadTiff(Host("out.tif"));
  EXPECT_EQ(w.width, 100u + 16 * 1 + 4);   // b = min(17/8, 11/8) = 1, rounded up to 8
  EXPECT_EQ(w.length, 40u + 16);
  auto line = MakeBW(100, 40, 200, [](int x, int y) { return y == 17 && x >= 10 && x < 60; });
  ASSERT_EQ(WriteG4("line.tif", AsRaw(line)), 1);
  ASSERT_EQ(funcQUORAddTIFFBorder("line.tif", "out.tif", 0), 1);
  TiffInfo one = ReadTiff(Host("out.tif"));
  EXPECT_EQ(one.length, 1u);
  EXPECT_EQ(one.width, 56u);
}

// Tags beyond the 20 the header holds are dropped in the list's order; long
// values go behind the image; a big-endian source's values come out
// little-endian.
TEST_F(Border, HeaderFromTheSourcesTags) {
  auto page = BoxPage(256, 128, 16, 16, 240, 112);
  ASSERT_EQ(WriteG4("lib.tif", AsRaw(page)), 1);
  ASSERT_EQ(funcLoadTIFFTags("lib.tif", 1), 0);
  const std::string description(120, 'd');
  struct Add {
    int tag;
    const char* text;
  } adds[] = {{315, "An artist"}, {271, "A make"}, {272, "A model"}, {269, "A document"},
              {285, "A page"},    {316, "A host"}, {33432, "(c)"},   {270, description.c_str()}};
  for (const Add& a : adds)
    ASSERT_EQ(funcInsertTIFFTag(a.tag, kTiffAscii, static_cast<int>(std::strlen(a.text)) + 1, 0, a.text), 0);
  ASSERT_EQ(funcWriteTIFFTagsII("many.tif"), 0);
  ASSERT_EQ(funcQUORAddTIFFBorder("many.tif", "out.tif", 5), 1);
  int n = 0;
  unsigned short tags[40] = {};
  ASSERT_EQ(funcListTIFFTags("out.tif", 1, &n, tags, sizeof tags), 0);
  EXPECT_EQ(n, 20);
  std::set<int> have(tags, tags + n);
  for (int dropped : {316, 315, 306, 305, 285, 278, 292}) EXPECT_EQ(have.count(dropped), 0u) << dropped;
  for (int kept : {272, 271, 270, 269, 263, 33432, static_cast<int>(kMicrTag)}) EXPECT_EQ(have.count(kept), 1u) << kept;
  TiffInfo out = ReadTiff(Host("out.tif"));
  ASSERT_TRUE(out.ok);
  EXPECT_GT(out.stripOffset + out.stripBytes, 256u);
  const std::string pil = RunPython(
      "import sys\nfrom PIL import Image\nt = Image.open(sys.argv[1]).tag_v2\nprint(t.get(270) == 'd' * 120, "
      "t.get(271), t.get(282), end='')",
      Host("out.tif"));
  EXPECT_EQ(pil, "True A make 200.0");

  ASSERT_EQ(Tool("tiffcp -B " + Host("lib.tif") + " " + Host("mm.tif")), 0);
  ASSERT_EQ(funcQUORAddTIFFBorder("mm.tif", "fromMM.tif", 0), 1);
  const std::string f = sb.readFile("fromMM.tif");
  EXPECT_EQ(f.substr(0, 2), "II");
  TiffInfo mm = ReadTiff(Host("fromMM.tif"));
  EXPECT_FLOAT_EQ(mm.xres, 200);
  EXPECT_FLOAT_EQ(mm.yres, 200);
  ExpectFramed(AsRaw(page), mm, 16, 16, 240, 112, 0);
}

TEST_F(Border, FailuresLeaveNoOutput) {
  auto page = BoxPage(256, 128, 16, 16, 240, 112);
  ASSERT_EQ(WriteG4("page.tif", AsRaw(page)), 1);
  std::string bad = sb.readFile("page.tif");
  for (std::size_t i = 512 + 40; i < bad.size(); i += 3) bad[i] = static_cast<char>(0xFF ^ bad[i]);
  sb.writeFile("bad.tif", bad);
  EXPECT_EQ(funcQUORAddTIFFBorder("bad.tif", "out.tif", 5), -103);    // a coding error is no success
  EXPECT_EQ(funcQUORAddTIFFBorder("bad.tif", "out.tif", -1), -103);
  ASSERT_EQ(Tool("convert -size 64x32 xc:gray " + Host("gray.tif")), 0);
  EXPECT_EQ(funcQUORAddTIFFBorder("gray.tif", "out.tif", 5), -103);
  EXPECT_EQ(funcQUORAddTIFFBorder("missing.tif", "out.tif", 5), -103);
  EXPECT_EQ(funcQUORAddTIFFBorder("page.tif", "no\\dir\\out.tif", 5), -103);
  EXPECT_FALSE(sb.exists("out.tif"));
  sb.writeFile("out.tif", "earlier output");
  EXPECT_EQ(WithFileSizeLimit(700, [] { return static_cast<int>(funcQUORAddTIFFBorder("page.tif", "out.tif", 5)); }),
            -103);
  EXPECT_EQ(sb.readFile("out.tif"), "earlier output");
  EXPECT_EQ(HiddenFiles(), 0u);
}

// Values of the source's tags that libtiff and ImageMagick refuse are not
// carried into the new file: the entry is left out, and its default holds.
TEST_F(Border, InvalidSourceValuesAreNotCopied) {
  auto page = BoxPage(256, 128, 16, 16, 240, 112);
  WriteMagickG4("magick.tif", AsRaw(page));
  const std::string good = sb.readFile("magick.tif");
  for (const PageValue& c : kValuesReadersRefuse) {
    // The tags the new file takes from the source as they stand.
    if (c.tag != 274 && c.tag != 277 && c.tag != 284) continue;
    SCOPED_TRACE(c.what);
    WriteWithValue(good, c, "odd.tif");
    ASSERT_EQ(funcQUORAddTIFFBorder("odd.tif", "out.tif", 0), 1);
    EXPECT_EQ(Tool("tiffinfo -D " + Host("out.tif")), 0);
    EXPECT_EQ(Tool("identify " + Host("out.tif")), 0);
    EXPECT_EQ(RunTool("tiffdump " + Host("out.tif")).find(" (" + std::to_string(c.tag) + ") "), std::string::npos);
    ExpectFramed(AsRaw(page), ReadTiff(Host("out.tif")), 16, 16, 240, 112, 0);
  }
  // Valid values stand as the source has them.
  std::string turned = good;
  ASSERT_TRUE(SetFirstPageValue(turned, 274, 8));
  sb.writeFile("turned.tif", turned);
  ASSERT_EQ(funcQUORAddTIFFBorder("turned.tif", "out.tif", 0), 1);
  EXPECT_EQ(PilTag("out.tif", 274), "8");
}

// The output named by another spelling of the source, or by a link to it:
// the source is read whole before the new file takes the name.
TEST_F(Border, OutputOverTheSourceIsSafe) {
  auto page = BoxPage(256, 128, 16, 16, 240, 112);
  ASSERT_EQ(WriteG4("page.tif", AsRaw(page)), 1);
  const std::string before = sb.readFile("page.tif");
  ASSERT_EQ(::symlink(Host("page.tif").c_str(), (sb.cwd() + "/link.tif").c_str()), 0);
  ASSERT_EQ(funcQUORAddTIFFBorder("page.tif", "link.tif", 0), 1);
  EXPECT_EQ(sb.readFile("page.tif"), before);
  ExpectFramed(AsRaw(page), ReadTiff(Host("link.tif")), 16, 16, 240, 112, 0);
  ASSERT_EQ(funcQUORAddTIFFBorder("page.tif", ".\\PAGE.TIF", 0), 1);
  ExpectFramed(AsRaw(page), ReadTiff(Host("page.tif")), 16, 16, 240, 112, 0);
}

}  // namespace
