// Page layout reading and the image windows, headless, with libtiff as the
// independent writer of the files shown.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "imaging/image_window.h"
#include "imaging/tiff/tiff_page.h"
#include "tests/imaging/imaging_support.h"
#include "platform/files.h"
#include "platform/testing/sandbox.h"
#include "platform/ui/driver.h"

namespace {

// A 1-bit page: 1 = black.
struct Page {
  int w, h;
  // One byte per pixel, row after row without padding, so x and y must lie within w and h.
  std::vector<std::uint8_t> px;
  int at(int x, int y) const { return px[static_cast<std::size_t>(y) * w + x]; }
};

// The page is made of cells 3 pixels wide and 2 high, with noise that adds 1 to the sum at one
// pixel in four on average. Cells with x / 3 + y / 2 divisible by 3 are black apart from the
// noise, remainder 2 is white apart from it, and remainder 1 stays white. The same seed gives the
// same page.
Page RandomPage(int w, int h, unsigned seed) {
  Page p{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h)};
  std::mt19937 rng(seed);
  // Blocks of ink, so that every coding has runs to find.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p.px[static_cast<std::size_t>(y) * w + x] = ((x / 3 + y / 2 + (rng() % 4 == 0)) % 3) == 0;
  return p;
}

struct TiffOptions {
  bool bigEndian = false;
  int compression = COMPRESSION_CCITTFAX4;
  int t4options = -1;     // -1: no tag
  int bits = 1;
  int pages = 1;
  int orientation = ORIENTATION_TOPLEFT;
  float xres = 200, yres = 200;
  // 1-bit pages that store black as 0: PHOTOMETRIC_MINISBLACK, or
  // PHOTOMETRIC_PALETTE with black as the first colour.
  int blackAtZero = 0;
};

void WriteTiff(const std::string& host, const Page& p, const TiffOptions& o) {
  // In libtiff's mode string the letters b and l choose big-endian and little-endian output; b
  // does not mean binary as in fopen.
  TIFF* t = TIFFOpen(host.c_str(), o.bigEndian ? "wb" : "wl");
  ASSERT_NE(t, nullptr);
  for (int page = 0; page < o.pages; ++page) {
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, p.w);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, p.h);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, o.bits);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, p.h);
    TIFFSetField(t, TIFFTAG_COMPRESSION, o.bits == 1 ? o.compression : COMPRESSION_NONE);
    // blackAtZero is itself the tag value to write, and 0 can stand for the default because
    // PHOTOMETRIC_MINISWHITE is 0. Deeper pages take MINISBLACK without looking at it.
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC,
                 o.bits != 1 ? PHOTOMETRIC_MINISBLACK : o.blackAtZero ? o.blackAtZero : PHOTOMETRIC_MINISWHITE);
    // Entry 0 is black and entry 1 white in each of the three channels, so under a palette a 0 bit
    // means black.
    std::uint16_t map[3][2] = {{0, 65535}, {0, 65535}, {0, 65535}};
    if (o.blackAtZero == PHOTOMETRIC_PALETTE) TIFFSetField(t, TIFFTAG_COLORMAP, map[0], map[1], map[2]);
    TIFFSetField(t, TIFFTAG_ORIENTATION, o.orientation);
    TIFFSetField(t, TIFFTAG_XRESOLUTION, o.xres);
    TIFFSetField(t, TIFFTAG_YRESOLUTION, o.yres);
    TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    // libtiff knows this tag only after a Group 3 compression has been chosen, so it has to follow
    // TIFFTAG_COMPRESSION.
    if (o.t4options >= 0) TIFFSetField(t, TIFFTAG_GROUP3OPTIONS, o.t4options);
    if (o.pages > 1) TIFFSetField(t, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(o.bits == 1 ? (p.w + 7) / 8 : p.w));
    for (int y = 0; y < p.h; ++y) {
      std::fill(row.begin(), row.end(), 0);
      for (int x = 0; x < p.w; ++x) {
        if (o.bits == 1) {
          // A bit is set where the pixel's ink differs from the black-at-zero flag: ink 1 gives
          // bit 1 on a white-at-zero page and bit 0 on a black-at-zero one. Pixel 10 goes to byte
          // 1 with the mask 0x80 >> 2 = 0x20.
          if (p.at(x, y) != (o.blackAtZero != 0)) row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        } else {
          row[x] = p.at(x, y) ? 0 : 255;
        }
      }
      ASSERT_EQ(TIFFWriteScanline(t, row.data(), static_cast<std::uint32_t>(y), 0), 1);
    }
    TIFFWriteDirectory(t);
  }
  TIFFClose(t);
}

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
  // push_back copies the options, so g3 can be changed after each case. What is not changed
  // carries over, and the big-endian setting, made last, touches one case only.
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
    // The reader opens the file again by name and sets the rotation to 0 itself, so raw.tif too
    // can be compared pixel by pixel in stored order.
    const imaging_test::OurPage page = imaging_test::ReadPageAsLibraryDoes(c.name);
    ASSERT_TRUE(page.ok) << c.name;
    // 13 is (100 + 7) / 8, the bytes of a row. Pixel 9 is in byte 1 at shift 7 - 1 = 6, the
    // highest bit being leftmost.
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
  EXPECT_EQ(QUORGetPageCount("three.tif"), 3);
  TIFF* t = TIFFOpen(host("three.tif").c_str(), "r");
  EXPECT_EQ(TIFFNumberOfDirectories(t), 3);
  TIFFClose(t);
  box.writeFile("note.bmp", "BM this is not a TIFF");
  EXPECT_EQ(QUORGetPageCount("note.bmp"), 1);
  EXPECT_EQ(QUORGetPageCount("missing.tif"), -105);
  // A directory chain that loops back ends at the first repeat.
  std::string loop("II*\0\x08\0\0\0", 8);
  // A directory is a 2-byte entry count, entries of 12 bytes and a 4-byte link: 2 + 48 + 4 = 54
  // bytes here. It begins at offset 8, right after the header, so a link of 8 points back to
  // itself.
  std::string ifd(2 + 4 * 12 + 4, '\0');
  ifd[0] = 4;
  ifd[2 + 48] = 8;   // next IFD: itself
  loop += ifd;
  loop.resize(64, '\0');
  box.writeFile("loop.tif", loop);
  EXPECT_EQ(QUORGetPageCount("loop.tif"), 1);
  // A directory that ends the file before its link to the next one is
  // still a page (the page reader takes it as page 1).
  std::string cut = loop.substr(0, 8 + 2 + 4 * 12 + 1);
  // Cut at 59 bytes, the file keeps the four entries but only one byte of the link.
  box.writeFile("cut.tif", cut);
  EXPECT_EQ(QUORGetPageCount("cut.tif"), 1);
  // The second page of a three-page file reads; page 4 does not.
  int fd = win::_open("three.tif", win::oRdOnly | win::oBinary);
  BWView v{};
  EXPECT_EQ(funcReadTIFFPageInfo(fd, &v, 2), 0);
  // Page numbers start at 1, so 0 is refused with the same code as the unsupported gray page.
  EXPECT_EQ(funcReadTIFFPageInfo(fd, &v, 0), 1);
  win::_close(fd);
}

TEST_F(ImageFiles, CopyRefusesToCopyAFileOntoItself) {
  box.writeFile("a.bin", std::string(40000, 'x'));
  EXPECT_EQ(funcCopyFile("a.bin", "b.bin"), 0);
  EXPECT_EQ(box.readFile("b.bin"), std::string(40000, 'x'));
  // The target is the same file spelled in another case and with a leading .\, so comparing the
  // names as text would not find it. Truncating it as a target would empty the source before it
  // was read.
  EXPECT_EQ(funcCopyFile("a.bin", ".\\A.BIN"), -318);
  EXPECT_EQ(box.readFile("a.bin").size(), 40000u) << "the source is left whole";
  EXPECT_EQ(funcCopyFile("none.bin", "c.bin"), -103);
}

// The two windows over a top-level test window.
win::LRESULT ParentProc(win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) { return win::DefWindowProcA(h, m, w, l); }

class ImageWindows : public ImageFiles {
 protected:
  win::HWND parent = nullptr;
  void SetUp() override {
    // The image window class is registered once per process, as it is in
    // a program: the window tree is not reset between these tests.
    win::WNDCLASSA wc{};
    wc.lpfnWndProc = &ParentProc;
    wc.lpszClassName = "ImageWindowTestParent";
    // From the second test on the class exists already and registering it again fails; the result
    // is ignored because the window below can use the first registration.
    win::RegisterClassA(&wc);
    parent = win::CreateWindowExA(0, "ImageWindowTestParent", "parent", win::WS_OVERLAPPED | win::WS_VISIBLE, 0, 0,
                                  208, 104, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(parent, nullptr);
  }
  void TearDown() override {
    // Both slots are closed whatever the test used; one that is not open only returns -111. A slot
    // left open would make the next QUORStartImageWindow for it return -109.
    QUORlose(1);
    QUORlose(2);
    win::DestroyWindow(parent);
  }
  plat::ui::Snapshot Paint(int number) {
    ImageWindowSlot* s = funcImageWindowSlot(number);
    // Writing to the view's fields sends no message, so the window has to be marked as invalid and
    // its messages handled before the snapshot can show the change. The slot must have been
    // started.
    win::InvalidateRect(s->hWnd, nullptr, win::FALSE);
    plat::ui::PumpUntilIdle();
    return plat::ui::TakeSnapshot(s->hWnd);
  }
};

// The order matters, because the codes depend on the slot's state: the first calls find slot 1
// closed, the second start finds it taken, and the last close finds it closed again.
TEST_F(ImageWindows, ReturnCodes) {
  EXPECT_EQ(QUORStartImageWindow(parent, 0), -108);
  EXPECT_EQ(QUORStartImageWindow(parent, 3), -108);
  EXPECT_EQ(QUORlose(1), -111);
  EXPECT_EQ(QUORSizeImageWindow(1), -108);
  EXPECT_EQ(QUORSetImageMultPage("x.tif", 1, 1), -108);
  EXPECT_EQ(QUORStartImageWindow(parent, 1), 0);
  EXPECT_EQ(QUORStartImageWindow(parent, 1), -109);
  EXPECT_EQ(QUORSetImageMultPage("missing.tif", 1, 1), -112);
  EXPECT_EQ(QUORSetImageMultPage("", 1, 1), 0);
  EXPECT_EQ(QUORSizeImageWindow(1), 0);
  EXPECT_EQ(QUORlose(1), 0);
  EXPECT_EQ(QUORlose(1), -111);
}

TEST_F(ImageWindows, ResizingRoundsTheViewToItsBlocks) {
  ASSERT_EQ(QUORStartImageWindow(parent, 1), 0);
  win::MoveWindow(parent, 0, 0, 1000, 700, win::TRUE);
  ASSERT_EQ(QUORSizeImageWindow(1), 0);
  // 992 is 62 x 16 and 696 is 87 x 8, both below the parent's 1000 x 700: the view is rounded
  // down.
  EXPECT_EQ(funcImageWindowSlot(1)->view.viewWidth, 992u);
  EXPECT_EQ(funcImageWindowSlot(1)->view.viewHeight, 696u);
}

TEST_F(ImageWindows, BilevelPagesAtFullAndReducedZoom) {
  Page p = RandomPage(64, 40, 3);
  WriteTiff(host("page.tif"), p, TiffOptions{});
  ASSERT_EQ(QUORStartImageWindow(parent, 1), 0);
  ASSERT_EQ(QUORSetImageMultPage("page.tif", 1, 1), 0);
  BWView& v = funcImageWindowSlot(1)->view;
  // 2048 is full size, one image pixel to one window pixel, so 1024 is half and 512 a quarter. v
  // refers to the slot's own view, so the next Paint uses what is set here.
  v.zoomX = v.zoomY = 2048;
  v.originX = v.originY = 0;
  plat::ui::Snapshot s = Paint(1);
  ASSERT_GE(s.width, 64);
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x) ASSERT_EQ(s.at(x, y), p.at(x, y) ? 0u : 0xFFFFFFu) << x << "," << y;
  EXPECT_EQ(s.at(80, 10), 0xFFFFFFu) << "white right of the image";
  // Half size: each window pixel shows the black count of a 2 x 2 block.
  for (int zoom : {1024, 2047}) {
    // With 2047 the page is painted but not compared, as the inner loop's condition lets only 1024
    // through.
    v.zoomX = zoom;
    v.zoomY = 1024;
    s = Paint(1);
    // Indexed by the black pixels in the block: one of four gives 128, two give 64, and three are
    // already as black as four.
    static const std::uint32_t gray[5] = {255, 128, 64, 0, 0};
    for (int y = 0; y < p.h / 2; ++y)
      for (int x = 0; x < p.w / 2 && zoom == 1024; ++x) {
        int n = p.at(2 * x, 2 * y) + p.at(2 * x + 1, 2 * y) + p.at(2 * x, 2 * y + 1) + p.at(2 * x + 1, 2 * y + 1);
        std::uint32_t g = gray[n];
        ASSERT_EQ(s.at(x, y), (g << 16) | (g << 8) | g) << x << "," << y;
      }
  }
  // Quarter size below 1024: 4 x 4 blocks, (16 - n) x 16.
  v.zoomX = v.zoomY = 512;
  s = Paint(1);
  for (int y = 0; y < p.h / 4; ++y)
    for (int x = 0; x < p.w / 4; ++x) {
      int n = 0;
      for (int dy = 0; dy < 4; ++dy)
        for (int dx = 0; dx < 4; ++dx) n += p.at(4 * x + dx, 4 * y + dy);
      // No ink needs its own case: (16 - 0) x 16 = 256 does not fit a byte and would run into the
      // next colour channel. Four black pixels give 12 x 16 = 192.
      std::uint32_t g = n == 0 ? 255 : static_cast<std::uint32_t>((16 - n) * 16);
      ASSERT_EQ(s.at(x, y), (g << 16) | (g << 8) | g) << x << "," << y;
    }
}

// Pages that store black as 0 look as they mean, at full size and reduced,
// with white around them.
TEST_F(ImageWindows, PagesThatStoreBlackAsZero) {
  Page p = RandomPage(64, 40, 6);
  TiffOptions o;
  for (int photometric : {PHOTOMETRIC_MINISBLACK, PHOTOMETRIC_PALETTE}) {
    o.blackAtZero = photometric;
    const std::string name = "bz" + std::to_string(photometric) + ".tif";
    WriteTiff(host(name.c_str()), p, o);
    // The slot is started and closed on every pass, since starting it again while it is open is
    // refused.
    ASSERT_EQ(QUORStartImageWindow(parent, 1), 0);
    ASSERT_EQ(QUORSetImageMultPage(name.c_str(), 1, 1), 0);
    BWView& v = funcImageWindowSlot(1)->view;
    v.zoomX = v.zoomY = 2048;
    v.originX = v.originY = 0;
    plat::ui::Snapshot s = Paint(1);
    for (int y = 0; y < p.h; ++y)
      for (int x = 0; x < p.w; ++x) ASSERT_EQ(s.at(x, y), p.at(x, y) ? 0u : 0xFFFFFFu) << photometric << " " << x << "," << y;
    EXPECT_EQ(s.at(80, 10), 0xFFFFFFu) << "white right of the image";
    EXPECT_EQ(s.at(10, 50), 0xFFFFFFu) << "white below the image";
    v.zoomX = v.zoomY = 1024;
    s = Paint(1);
    static const std::uint32_t gray[5] = {255, 128, 64, 0, 0};
    for (int y = 0; y < p.h / 2; ++y)
      for (int x = 0; x < p.w / 2; ++x) {
        int n = p.at(2 * x, 2 * y) + p.at(2 * x + 1, 2 * y) + p.at(2 * x, 2 * y + 1) + p.at(2 * x + 1, 2 * y + 1);
        // The multiplication copies the gray value into all three channels: 128 x 0x010101 =
        // 0x808080.
        ASSERT_EQ(s.at(x, y), gray[n] * 0x010101u) << photometric << " " << x << "," << y;
      }
    EXPECT_EQ(s.at(40, 10), 0xFFFFFFu);
    ASSERT_EQ(QUORlose(1), 0);
  }
}

// A 24-bit BMP written byte by byte: rows bottom-up, B G R, padded to 4.
std::string Bmp24(int w, int h, std::uint32_t (*colour)(int, int)) {
  int stride = (w * 3 + 3) & ~3;
  std::string f(54 + static_cast<std::size_t>(stride) * h, '\0');
  auto put32 = [&](int at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) f[at + i] = static_cast<char>(v >> (8 * i));
  };
  f[0] = 'B';
  f[1] = 'M';
  put32(2, static_cast<std::uint32_t>(f.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<std::uint32_t>(w));
  put32(22, static_cast<std::uint32_t>(h));
  f[26] = 1;
  f[28] = 24;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint32_t c = colour(x, y);
      // The top row is stored last: with 40 x 30 pixels the stride is 120 and row 0 begins at 54 +
      // 29 x 120 = 3534.
      std::size_t at = 54 + static_cast<std::size_t>(h - 1 - y) * stride + x * 3;
      f[at] = static_cast<char>(c);
      f[at + 1] = static_cast<char>(c >> 8);
      f[at + 2] = static_cast<char>(c >> 16);
    }
  return f;
}

TEST_F(ImageWindows, CodecImagesArePaintedFromTheirStrips) {
  // Over 40 x 30 pixels the channels reach at most 234, 232 and 204, so none runs over into its
  // neighbour. Red tells the column and green the row, which makes a shifted or mirrored image
  // visible.
  auto colour = [](int x, int y) -> std::uint32_t {
    return (static_cast<std::uint32_t>(x * 6) << 16) | (static_cast<std::uint32_t>(y * 8) << 8) | static_cast<std::uint32_t>((x + y) * 3);
  };
  box.writeFile("colour.bmp", Bmp24(40, 30, colour));
  ASSERT_EQ(QUORStartImageWindow(parent, 1), 0);
  ASSERT_EQ(QUORSetImageMultPage("colour.bmp", 1, 1), 0);
  ImageWindowSlot* s = funcImageWindowSlot(1);
  EXPECT_EQ(s->view.compression, static_cast<std::uint32_t>(BWCompFileBMP));
  s->view.zoomX = s->view.zoomY = 2048;
  s->view.originX = s->view.originY = 0;
  plat::ui::Snapshot shot = Paint(1);
  EXPECT_EQ(s->iPixelBytes, 3);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) ASSERT_EQ(shot.at(x, y), colour(x, y)) << x << "," << y;
  EXPECT_EQ(shot.at(45, 5), 0xFFFFFFu) << "white right of the image";
  EXPECT_EQ(shot.at(5, 35), 0xFFFFFFu) << "white below the image";
  // Doubled: each image pixel covers 2 x 2 window pixels.
  s->view.zoomX = s->view.zoomY = 4096;
  shot = Paint(1);
  EXPECT_EQ(shot.at(21, 13), colour(10, 6));
  EXPECT_EQ(shot.at(79, 59), colour(39, 29));
}

// A screen of 256 colours or fewer: colour images go through the colour
// map with error diffusion, close to the source but never exact.
TEST_F(ImageWindows, APaletteScreenTakesTheMappedPainter) {
  auto colour = [](int x, int y) -> std::uint32_t {
    return (static_cast<std::uint32_t>(x * 6) << 16) | (static_cast<std::uint32_t>(y * 8) << 8) | 0x40u;
  };
  box.writeFile("mapped.bmp", Bmp24(40, 30, colour));
  ASSERT_EQ(QUORStartImageWindow(parent, 1), 0);
  int savedDither = g_iDisplayDither;
  // The setting is a global, so it is put back right after the painting; the slot's iDither still
  // shows the 2.
  g_iDisplayDither = 2;   // what the class measured on such a screen
  ASSERT_EQ(QUORSetImageMultPage("mapped.bmp", 1, 1), 0);
  ImageWindowSlot* s = funcImageWindowSlot(1);
  s->view.zoomX = s->view.zoomY = 2048;
  s->view.originX = s->view.originY = 0;
  plat::ui::Snapshot shot = Paint(1);
  g_iDisplayDither = savedDither;
  EXPECT_EQ(s->iDither, 2);
  std::set<std::uint32_t> colours;
  long long error = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) {
      std::uint32_t got = shot.at(x, y), want = colour(x, y);
      colours.insert(got);
      for (int sh : {0, 8, 16}) error += std::abs(static_cast<int>((got >> sh) & 255) - static_cast<int>((want >> sh) & 255));
    }
  // The source has 1200 different colours, one per pixel, so 256 or fewer show that the picture
  // went through a map.
  EXPECT_LE(colours.size(), 256u);
  // The sum is divided by its 3600 channel differences, so the limit is an average error below 24
  // out of 255 per channel.
  EXPECT_LT(error / (40 * 30 * 3), 24) << "the mapped picture stays close to the image";
}

TEST_F(ImageWindows, ADeletedFileShowsItsErrorText) {
  WriteTiff(host("gone.tif"), RandomPage(64, 40, 4), TiffOptions{});
  ASSERT_EQ(QUORStartImageWindow(parent, 2), 0);
  ASSERT_EQ(QUORSetImageMultPage("gone.tif", 1, 2), 0);
  // Removed after loading has succeeded, so that the missing file is met when the window is
  // painted.
  win::remove("gone.tif");
  plat::ui::Snapshot s = Paint(2);
  int black = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < s.width; ++x) black += s.at(x, y) == 0;
  EXPECT_GT(black, 30) << "the text is drawn at the top left";
}

TEST_F(ImageWindows, KeysScrollByTheirTable) {
  Page p = RandomPage(800, 600, 5);
  WriteTiff(host("big.tif"), p, TiffOptions{});
  ASSERT_EQ(QUORStartImageWindow(parent, 1), 0);
  ASSERT_EQ(QUORSetImageMultPage("big.tif", 1, 1), 0);
  ImageWindowSlot* s = funcImageWindowSlot(1);
  s->view.zoomX = s->view.zoomY = 2048;
  Paint(1);
  std::uint32_t w = s->view.viewWidth, h = s->view.viewHeight;
  plat::ui::PressKey(s->hWnd, win::VK_NEXT, true);   // Ctrl+Page Down: a page right
  // A page step is half the view, and the vertical origin is checked too because Ctrl must move
  // the sideways axis alone.
  EXPECT_EQ(s->view.originX, w / 2);
  EXPECT_EQ(s->view.originY, 0u);
  plat::ui::PressKey(s->hWnd, win::VK_NEXT);         // Page Down: a page down
  EXPECT_EQ(s->view.originY, h / 2);
  plat::ui::PressKey(s->hWnd, win::VK_HOME);         // Home: the top edge
  EXPECT_EQ(s->view.originY, 0u);
  // Thumb tracking changes nothing; the released thumb sets the origin.
  win::SendMessageA(s->hWnd, win::WM_HSCROLL, win::MAKEWPARAM(win::SB_THUMBTRACK, 100), 0);
  EXPECT_EQ(s->view.originX, w / 2);
  // MAKEWPARAM puts the scroll code in the low word and the thumb position, 100, in the high word;
  // the position is taken as the origin itself.
  win::SendMessageA(s->hWnd, win::WM_HSCROLL, win::MAKEWPARAM(win::SB_THUMBPOSITION, 100), 0);
  EXPECT_EQ(s->view.originX, 100u);
}

}  // namespace
