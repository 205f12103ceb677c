// The image windows, headless, with libtiff as the independent writer of
// the files shown, and the file copy of the window calls.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "imaging/windows/image_window.h"
#include "platform/files.h"
#include "platform/testing/sandbox.h"
#include "platform/ui/driver.h"
#include "tests/imaging/libtiff_pages.h"

namespace {

using imaging_test::Page;
using imaging_test::RandomPage;
using imaging_test::TiffOptions;
using imaging_test::WriteTiff;

// A sandbox of files the windows and the copy work on.
class ImageWindowFiles : public ::testing::Test {
 protected:
  // The code under test names files relative to this box, such as "a.bin".
  plat::testing::Sandbox box;
  // libtiff opens files on the host, so WriteTiff needs the host path of a name that the window
  // calls take as it is.
  std::string host(const char* win) { return box.hostPath(win); }
};

// Return codes: 0 for a copy made, -318 for source and target being the same file, -103 for a
// source that does not exist.
TEST_F(ImageWindowFiles, CopyRefusesToCopyAFileOntoItself) {
  box.writeFile("a.bin", std::string(40000, 'x'));
  EXPECT_EQ(funcCopyFile("a.bin", "b.bin"), 0);
  EXPECT_EQ(box.readFile("b.bin"), std::string(40000, 'x'));
  // The second name differs in case and in its ".\" prefix, so comparing the two strings as given
  // would not reveal the same file. Opening the target for writing would then empty the source,
  // which is why its size is read back.
  EXPECT_EQ(funcCopyFile("a.bin", ".\\A.BIN"), -318);
  EXPECT_EQ(box.readFile("a.bin").size(), 40000u) << "the source is left whole";
  EXPECT_EQ(funcCopyFile("none.bin", "c.bin"), -103);
}

// The two windows over a top-level test window.
win::LRESULT ParentProc(win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) { return win::DefWindowProcA(h, m, w, l); }

// Gives each test a parent window and leaves it to start the image windows it needs, by number.
// Paint reads the slot of such a number, so funcQUORStartImageWindow has to come first.
class ImageWindows : public ImageWindowFiles {
 protected:
  win::HWND parent = nullptr;
  void SetUp() override {
    // The image window class is registered once per process, as it is in
    // a program: the window tree is not reset between these tests.
    win::WNDCLASSA wc{};
    wc.lpfnWndProc = &ParentProc;
    wc.lpszClassName = "ImageWindowTestParent";
    // The result is not checked: from the second test in a process on, the class already exists
    // and the window is created from it all the same.
    win::RegisterClassA(&wc);
    // The size leaves room for a 64 x 40 page at full size with white to its right and below, and
    // for the 40 x 30 bitmap doubled to 80 x 60.
    parent = win::CreateWindowExA(0, "ImageWindowTestParent", "parent", win::WS_OVERLAPPED | win::WS_VISIBLE, 0, 0,
                                  208, 104, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(parent, nullptr);
  }
  void TearDown() override {
    // Closing a number that was not started just returns -111, so both are closed whatever the
    // test opened. They go before the parent they were started on.
    funcQUORlose(1);
    funcQUORlose(2);
    win::DestroyWindow(parent);
  }
  // Tests write zoom and origin straight into the slot's view, which by itself repaints nothing.
  // The window is therefore invalidated and the messages pumped until idle, so that the snapshot
  // shows the new values.
  plat::ui::Snapshot Paint(int number) {
    ImageWindowSlot* s = funcImageWindowSlot(number);
    win::InvalidateRect(s->hWnd, nullptr, win::FALSE);
    plat::ui::PumpUntilIdle();
    return plat::ui::TakeSnapshot(s->hWnd);
  }
};

// The order matters: the first calls run with no window open, the later ones with window 1 open.
// Window numbers are 1 and 2, so 0 and 3 are refused with -108.
TEST_F(ImageWindows, ReturnCodes) {
  EXPECT_EQ(funcQUORStartImageWindow(parent, 0), -108);
  EXPECT_EQ(funcQUORStartImageWindow(parent, 3), -108);
  EXPECT_EQ(funcQUORlose(1), -111);
  EXPECT_EQ(funcQUORSizeImageWindow(1), -108);
  EXPECT_EQ(funcQUORSetImageMultPage("x.tif", 1, 1), -108);
  EXPECT_EQ(funcQUORStartImageWindow(parent, 1), 0);
  // A number in use cannot be started again before it is closed.
  EXPECT_EQ(funcQUORStartImageWindow(parent, 1), -109);
  EXPECT_EQ(funcQUORSetImageMultPage("missing.tif", 1, 1), -112);
  EXPECT_EQ(funcQUORSetImageMultPage("", 1, 1), 0);
  EXPECT_EQ(funcQUORSizeImageWindow(1), 0);
  EXPECT_EQ(funcQUORlose(1), 0);
  // The close before this one released the number, so it counts as not open again.
  EXPECT_EQ(funcQUORlose(1), -111);
}

TEST_F(ImageWindows, ResizingRoundsTheViewToItsBlocks) {
  ASSERT_EQ(funcQUORStartImageWindow(parent, 1), 0);
  win::MoveWindow(parent, 0, 0, 1000, 700, win::TRUE);
  ASSERT_EQ(funcQUORSizeImageWindow(1), 0);
  // 992 is 62 x 16 and 696 is 87 x 8, the largest such multiples within 1000 and 700. 1000 is
  // itself a multiple of 8, so the width follows a coarser step than 8.
  EXPECT_EQ(funcImageWindowSlot(1)->view.viewWidth, 992u);
  EXPECT_EQ(funcImageWindowSlot(1)->view.viewHeight, 696u);
}

TEST_F(ImageWindows, BilevelPagesAtFullAndReducedZoom) {
  Page p = RandomPage(64, 40, 3);
  WriteTiff(host("page.tif"), p, TiffOptions{});
  ASSERT_EQ(funcQUORStartImageWindow(parent, 1), 0);
  ASSERT_EQ(funcQUORSetImageMultPage("page.tif", 1, 1), 0);
  BWView& v = funcImageWindowSlot(1)->view;
  // 2048 is full size, one window pixel for each image pixel; 1024 is half and 512 a quarter. v
  // refers into the slot, so the next Paint uses these values.
  v.zoomX = v.zoomY = 2048;
  v.originX = v.originY = 0;
  plat::ui::Snapshot s = Paint(1);
  ASSERT_GE(s.width, 64);
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x) ASSERT_EQ(s.at(x, y), p.at(x, y) ? 0u : 0xFFFFFFu) << x << "," << y;
  EXPECT_EQ(s.at(80, 10), 0xFFFFFFu) << "white right of the image";
  // Half size: each window pixel shows the black count of a 2 x 2 block.
  for (int zoom : {1024, 2047}) {
    // The width 2047, just under full size, only has to paint without failing: the inner loop
    // compares pixels for 1024 alone.
    v.zoomX = zoom;
    v.zoomY = 1024;
    s = Paint(1);
    // Indexed by the black count of the block, and not linear: one black pixel of four gives 128,
    // two give 64, three or four give full black.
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
      // An empty block would give 16 x 16 = 256, which does not fit a byte, so it is set to 255.
      // Four black pixels give 192, sixteen give 0.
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
    // Only the storage in the file changes; p.at still returns 1 for black, so the expected
    // pictures are those of an ordinary page.
    o.blackAtZero = photometric;
    const std::string name = "bz" + std::to_string(photometric) + ".tif";
    WriteTiff(host(name.c_str()), p, o);
    // Started and closed within each pass, since starting a number that is still open returns
    // -109.
    ASSERT_EQ(funcQUORStartImageWindow(parent, 1), 0);
    ASSERT_EQ(funcQUORSetImageMultPage(name.c_str(), 1, 1), 0);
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
        // The multiplication copies the gray into all three channels: 128 becomes 0x808080.
        ASSERT_EQ(s.at(x, y), gray[n] * 0x010101u) << photometric << " " << x << "," << y;
      }
    // At half size the page is 32 x 20, so column 40 lies outside it.
    EXPECT_EQ(s.at(40, 10), 0xFFFFFFu);
    ASSERT_EQ(funcQUORlose(1), 0);
  }
}

// A 24-bit BMP written byte by byte: rows bottom-up, B G R, padded to 4.
std::string Bmp24(int w, int h, std::uint32_t (*colour)(int, int)) {
  // Rounds a row up to a multiple of 4: 40 pixels take 120 bytes as they are, 41 would take 123
  // and be padded to 124.
  int stride = (w * 3 + 3) & ~3;
  // 54 is the 14-byte file header plus the 40-byte info header. The zero fill serves for the row
  // padding and for the header fields not set below, among them compression, where 0 means
  // uncompressed.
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
  // A positive height declares the rows bottom-up, as the pixel loop stores them.
  put32(22, static_cast<std::uint32_t>(h));
  f[26] = 1;
  f[28] = 24;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint32_t c = colour(x, y);
      // The top image row goes last: with 40 x 30 pixels, row 0 starts at 54 + 29 x 120 = 3534.
      std::size_t at = 54 + static_cast<std::size_t>(h - 1 - y) * stride + x * 3;
      f[at] = static_cast<char>(c);
      f[at + 1] = static_cast<char>(c >> 8);
      f[at + 2] = static_cast<char>(c >> 16);
    }
  return f;
}

TEST_F(ImageWindows, CodecImagesArePaintedFromTheirStrips) {
  // No channel exceeds 255 (at most 234, 232 and 204 on 40 x 30), so none spills into the next.
  // The lambda captures nothing, as Bmp24 takes a plain function pointer.
  auto colour = [](int x, int y) -> std::uint32_t {
    return (static_cast<std::uint32_t>(x * 6) << 16) | (static_cast<std::uint32_t>(y * 8) << 8) | static_cast<std::uint32_t>((x + y) * 3);
  };
  box.writeFile("colour.bmp", Bmp24(40, 30, colour));
  ASSERT_EQ(funcQUORStartImageWindow(parent, 1), 0);
  ASSERT_EQ(funcQUORSetImageMultPage("colour.bmp", 1, 1), 0);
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
  // Window pixel (21, 13) halves to image pixel (10, 6), and (79, 59) to (39, 29), the last one.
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
  ASSERT_EQ(funcQUORStartImageWindow(parent, 1), 0);
  // The setting is global to the process, so it is put back after the paint for the tests that
  // follow.
  int savedDither = g_iDisplayDither;
  g_iDisplayDither = 2;   // what the class measured on such a screen
  ASSERT_EQ(funcQUORSetImageMultPage("mapped.bmp", 1, 1), 0);
  ImageWindowSlot* s = funcImageWindowSlot(1);
  s->view.zoomX = s->view.zoomY = 2048;
  s->view.originX = s->view.originY = 0;
  plat::ui::Snapshot shot = Paint(1);
  g_iDisplayDither = savedDither;
  // The slot keeps its own copy, which still reads 2 after the global is restored.
  EXPECT_EQ(s->iDither, 2);
  std::set<std::uint32_t> colours;
  long long error = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) {
      std::uint32_t got = shot.at(x, y), want = colour(x, y);
      colours.insert(got);
      for (int sh : {0, 8, 16}) error += std::abs(static_cast<int>((got >> sh) & 255) - static_cast<int>((want >> sh) & 255));
    }
  EXPECT_LE(colours.size(), 256u);
  // The mean difference per channel over 3600 samples; the division truncates, so the total must
  // stay below 86400.
  EXPECT_LT(error / (40 * 30 * 3), 24) << "the mapped picture stays close to the image";
}

TEST_F(ImageWindows, ADeletedFileShowsItsErrorText) {
  WriteTiff(host("gone.tif"), RandomPage(64, 40, 4), TiffOptions{});
  ASSERT_EQ(funcQUORStartImageWindow(parent, 2), 0);
  ASSERT_EQ(funcQUORSetImageMultPage("gone.tif", 1, 2), 0);
  // Removed after the image was set successfully, so the failure can first show in the paint.
  win::remove("gone.tif");
  plat::ui::Snapshot s = Paint(2);
  int black = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < s.width; ++x) black += s.at(x, y) == 0;
  EXPECT_GT(black, 30) << "the text is drawn at the top left";
}

TEST_F(ImageWindows, KeysScrollByTheirTable) {
  // Larger than the view in both directions, so that there is room to scroll.
  Page p = RandomPage(800, 600, 5);
  WriteTiff(host("big.tif"), p, TiffOptions{});
  ASSERT_EQ(funcQUORStartImageWindow(parent, 1), 0);
  ASSERT_EQ(funcQUORSetImageMultPage("big.tif", 1, 1), 0);
  ImageWindowSlot* s = funcImageWindowSlot(1);
  s->view.zoomX = s->view.zoomY = 2048;
  Paint(1);
  std::uint32_t w = s->view.viewWidth, h = s->view.viewHeight;
  plat::ui::PressKey(s->hWnd, win::VK_NEXT, true);   // Ctrl+Page Down: a page right
  // A page step moves the origin by half the view size: a view 208 wide gives 104. The steps below
  // build on this origin, and the vertical ones must leave it alone.
  EXPECT_EQ(s->view.originX, w / 2);
  EXPECT_EQ(s->view.originY, 0u);
  plat::ui::PressKey(s->hWnd, win::VK_NEXT);         // Page Down: a page down
  EXPECT_EQ(s->view.originY, h / 2);
  plat::ui::PressKey(s->hWnd, win::VK_HOME);         // Home: the top edge
  EXPECT_EQ(s->view.originY, 0u);
  // Thumb tracking changes nothing; the released thumb sets the origin.
  win::SendMessageA(s->hWnd, win::WM_HSCROLL, win::MAKEWPARAM(win::SB_THUMBTRACK, 100), 0);
  EXPECT_EQ(s->view.originX, w / 2);
  win::SendMessageA(s->hWnd, win::WM_HSCROLL, win::MAKEWPARAM(win::SB_THUMBPOSITION, 100), 0);
  // The thumb position is taken as the origin itself, not added to the old one.
  EXPECT_EQ(s->view.originX, 100u);
}

}  // namespace
