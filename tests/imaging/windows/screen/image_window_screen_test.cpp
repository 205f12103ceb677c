// The image windows on a screen (Qt's offscreen platform stands in for a
// display): a TIFF page and a JPEG shown in the two windows look on the
// screen exactly as the headless pictures of the same windows.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "imaging/windows/image_window.h"
#include "platform/testing/sandbox.h"
#include "platform/ui/driver.h"
#include "platform/ui/qt/screen.h"

namespace {

win::LRESULT Plain(win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) { return win::DefWindowProcA(h, m, w, l); }

// Writes a checkerboard of 8 x 8 squares as a one-strip Group 4 page. A failed ASSERT in here
// leaves this function but not the test that called it.
void WritePage(const std::string& host, int w, int h) {
  TIFF* t = TIFFOpen(host.c_str(), "w");
  ASSERT_NE(t, nullptr);
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, h);
  TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
  // With this photometric a set bit is black, so the square at the top left, whose bits are clear,
  // is white.
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
  std::vector<unsigned char> row((w + 7) / 8);
  for (int y = 0; y < h; ++y) {
    // The row buffer is reused, so bits are cleared as well as set. Pixel 9 is mask 0x40 of byte
    // 1.
    for (int x = 0; x < w; ++x)
      if (((x / 8) + (y / 8)) % 2) row[x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
      else row[x / 8] &= static_cast<unsigned char>(~(0x80 >> (x % 8)));
    TIFFWriteScanline(t, row.data(), static_cast<unsigned>(y), 0);
  }
  // Closing writes out what is still buffered and the directory; the page cannot be read before
  // that.
  TIFFClose(t);
}

TEST(ImageWindowScreen, ShownAsTheHeadlessPicture) {
  // Must come before Start, because Qt chooses its platform when the application object is
  // created.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  plat::testing::Sandbox box;
  int argc = 0;
  ASSERT_TRUE(plat::ui::screen::Start(argc, nullptr));
  win::WNDCLASSA wc{};
  wc.lpfnWndProc = &Plain;
  wc.lpszClassName = "ImageScreenParent";
  win::RegisterClassA(&wc);
  // The top window holds two panels of 320 x 120, one above the other, each the parent of one
  // image window. One picture of it therefore covers both.
  win::HWND top = win::CreateWindowExA(0, "ImageScreenParent", "Images", win::WS_OVERLAPPED | win::WS_VISIBLE, 0, 0,
                                       320, 240, nullptr, nullptr, nullptr, nullptr);
  win::HWND upper = win::CreateWindowExA(0, "ImageScreenParent", "", win::WS_CHILD | win::WS_VISIBLE, 0, 0, 320, 120,
                                         top, nullptr, nullptr, nullptr);
  win::HWND lower = win::CreateWindowExA(0, "ImageScreenParent", "", win::WS_CHILD | win::WS_VISIBLE, 0, 120, 320,
                                         120, top, nullptr, nullptr, nullptr);
  WritePage(box.hostPath("page.tif"), 96, 64);
  // A colour JPEG made by cjpeg from a PPM of colour bars.
  std::string ppm = "P6\n64 48\n255\n";
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) {
      // Left and right halves differ in red, upper and lower in green, which makes four fields of
      // 32 x 24.
      ppm += static_cast<char>(x < 32 ? 220 : 20);
      ppm += static_cast<char>(y < 24 ? 40 : 200);
      ppm += static_cast<char>(90);
    }
  {
    std::FILE* f = std::fopen(box.hostPath("bars.ppm").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(ppm.data(), 1, ppm.size(), f);
    // Closed before cjpeg runs, so that the whole file is on disk when it is read.
    std::fclose(f);
  }
  // Needs cjpeg on the search path; otherwise the shell returns a nonzero status and the test
  // stops here.
  ASSERT_EQ(std::system(("cjpeg -quality 95 '" + box.hostPath("bars.ppm") + "' > '" + box.hostPath("bars.jpg") + "'").c_str()), 0);
  ASSERT_EQ(funcQUORStartImageWindow(upper, 1), 0);
  ASSERT_EQ(funcQUORStartImageWindow(lower, 2), 0);
  ASSERT_EQ(funcQUORSetImageMultPage("page.tif", 1, 1), 0);
  ASSERT_EQ(funcQUORSetImageMultPage("bars.jpg", 1, 2), 0);
  // The JPEG at its own size: its colours in the lower window.
  ImageWindowSlot* jpeg = funcImageWindowSlot(2);
  jpeg->view.zoomX = jpeg->view.zoomY = 2048;
  jpeg->view.originX = jpeg->view.originY = 0;
  win::InvalidateRect(jpeg->hWnd, nullptr, win::FALSE);
  plat::ui::PumpUntilIdle();
  // The headless picture, taken once both windows have painted, is the reference. It also gives
  // the size of the buffer that Grab fills.
  plat::ui::Snapshot s = plat::ui::TakeSnapshot(top);
  std::vector<unsigned> px(static_cast<std::size_t>(s.width) * s.height);
  int w = 0, h = 0;
  ASSERT_TRUE(plat::ui::screen::Grab(top, &w, &h, px.data(), static_cast<int>(px.size())));
  // The sizes must agree first, as the loop below compares the two pictures by plain index.
  ASSERT_EQ(w, s.width);
  ASSERT_EQ(h, s.height);
  int black = 0;
  for (std::size_t i = 0; i < px.size(); ++i) {
    ASSERT_EQ(px[i], s.pixels[i]) << "pixel " << i;
    black += px[i] == 0;
  }
  EXPECT_GT(black, 500) << "the TIFF page is on the screen";
  // The lower window starts at row 120: the JPEG's four colour fields.
  auto near = [](unsigned got, unsigned r, unsigned g, unsigned b) {
    // Subtracts the smaller from the larger, since an unsigned difference below zero would wrap to
    // a huge value.
    auto d = [](unsigned a, unsigned c) { return a > c ? a - c : c - a; };
    return d(got >> 16 & 255, r) < 24 && d(got >> 8 & 255, g) < 24 && d(got & 255, b) < 24;
  };
  EXPECT_TRUE(near(s.at(8, 120 + 8), 220, 40, 90)) << std::hex << s.at(8, 128);
  EXPECT_TRUE(near(s.at(56, 120 + 40), 20, 200, 90)) << std::hex << s.at(56, 160);
  // Taken down in reverse: the image windows, then the top window with its panels, and the screen
  // last.
  funcQUORlose(1);
  funcQUORlose(2);
  win::DestroyWindow(top);
  plat::ui::screen::Stop();
}

}  // namespace
