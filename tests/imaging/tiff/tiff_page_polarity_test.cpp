// Black-is-zero pages turned round by the band decoder as it draws them:
// the band decoder itself, on an all-black page of the same geometry,
// tells which pixels show the page, and a stored-white page marked
// black-is-zero must come out exactly so; a page that tiffset marks
// black-is-zero shows, at every zoom, what the same picture stored white
// as zero shows.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "codecs/bilevel/bw_view.h"
#include "imaging/tiff/tiff_page.h"
#include "imaging/tiff/tiff_page_polarity.h"
#include "platform/files.h"
#include "platform/testing/sandbox.h"
#include "tests/imaging/imaging_support.h"

namespace {

struct Geometry {
  std::uint32_t imageWidth, imageHeight, viewWidth, viewHeight;
  std::int32_t zoomX, zoomY;
  std::uint32_t originX, originY, rotation, renderFlags;
};

std::string Describe(const Geometry& g) {
  return std::to_string(g.imageWidth) + "x" + std::to_string(g.imageHeight) + " zoom " + std::to_string(g.zoomX) +
         "/" + std::to_string(g.zoomY) + " origin " + std::to_string(g.originX) + "," + std::to_string(g.originY) +
         " turn " + std::to_string(g.rotation) + " flags " + std::to_string(g.renderFlags);
}

// The view's window on the page (the page's own fields left as they are).
void Place(BWView* v, const Geometry& g) {
  v->viewWidth = g.viewWidth;
  v->viewHeight = g.viewHeight;
  v->zoomX = g.zoomX;
  v->zoomY = g.zoomY;
  v->originX = g.originX;
  v->originY = g.originY;
  v->rotation = g.rotation;
  v->renderFlags = (v->renderFlags & BWRenderBlackIsZero) | g.renderFlags;
}

// Every band of the view, one after another.
std::vector<std::uint8_t> Decode(BWView* v, std::vector<BWBandRect>* rects = nullptr) {
  std::vector<std::uint8_t> out;
  int r;
  while ((r = BWDecompBand(v)) < BWBandFailed) {
    if (r != BWBandReady) continue;
    BWBandRect rect{};
    rect.rotation = v->rotation;
    BWGetBandRect(v, &rect);
    if (rects) rects->push_back(rect);
    out.insert(out.end(), v->band, v->band + static_cast<std::size_t>(rect.width / 8) * rect.rows);
  }
  BWDecompFree(v);
  EXPECT_EQ(r, BWBandPageDone);
  return out;
}

// Every band of a memory page.
std::vector<std::uint8_t> Bands(const Geometry& g, const std::vector<std::uint8_t>& coded, std::uint32_t compression,
                                bool blackIsZero, std::vector<BWBandRect>* rects = nullptr) {
  BWView v{};
  v.fd = -1;
  v.source = reinterpret_cast<std::uintptr_t>(coded.data());
  v.bytesLeft = static_cast<std::int32_t>(coded.size());
  v.control = BWViewInit | BWViewBytesLeftSet | BWViewNoClamp;
  v.compression = compression;
  v.imageWidth = g.imageWidth;
  v.imageHeight = g.imageHeight;
  Place(&v, g);
  funcSetPageBlackIsZero(&v, blackIsZero);
  return Decode(&v, rects);
}

TEST(PagePolarity, ABlackIsZeroPageIsTurnedRoundOnThePageOnly) {
  const Geometry cases[] = {
      // 1:1, the view wider and higher than the page.
      {100, 60, 128, 80, 2048, 2048, 0, 0, 0, 0},
      {100, 60, 128, 80, 2048, 2048, 0, 0, 0, 3},
      // Every quarter turn, with an origin inside the page.
      {130, 90, 64, 48, 2048, 2048, 17, 9, 1, 3},
      {130, 90, 64, 48, 2048, 2048, 17, 9, 2, 3},
      {130, 90, 64, 48, 2048, 2048, 17, 9, 3, 3},
      {77, 301, 96, 400, 2048, 2048, 0, 0, 1, 0},
      // Reduced: rows ORed or sampled, the band full at the page's end.
      {200, 150, 112, 96, 1024, 1024, 0, 0, 0, 3},
      {200, 150, 112, 96, 1024, 1024, 0, 0, 0, 0},
      {203, 151, 80, 64, 683, 555, 0, 0, 0, 1},
      {203, 151, 80, 64, 683, 555, 3, 5, 3, 1},
      {300, 255, 208, 160, 1365, 1365, 0, 0, 0, 0},
      {240, 512, 208, 240, 1706, 1706, 0, 0, 2, 3},
      {240, 64, 240, 32, 1024, 1024, 0, 0, 0, 3},
      // Enlarged: several rows of a line, the last of them past a full band.
      {40, 33, 128, 160, 4096, 4096, 0, 0, 0, 0},
      {40, 33, 128, 160, 3072, 7000, 0, 0, 1, 3},
      {64, 8, 256, 64, 8192, 8192, 0, 0, 0, 1},
      {50, 17, 96, 96, 2048, 6144, 0, 0, 0, 0},
      {40, 22, 64, 48, 2048, 3072, 0, 0, 0, 0},   // the last line's second row never drawn
      // The view smaller than what is left of the page below the origin.
      {64, 500, 64, 40, 2048, 2048, 0, 100, 0, 0},
  };
  for (const Geometry& g : cases) {
    const std::size_t bytes = static_cast<std::size_t>((g.imageWidth + 7) / 8) * g.imageHeight;
    const std::vector<std::uint8_t> black(bytes, 0xFF), white(bytes, 0x00);
    std::vector<BWBandRect> rects;
    const std::vector<std::uint8_t> want = Bands(g, black, BWCompRaw, false, &rects);
    const std::vector<std::uint8_t> got = Bands(g, white, BWCompRaw, true);
    const std::string what = Describe(g);
    ASSERT_EQ(got.size(), want.size()) << what;
    EXPECT_TRUE(got == want) << what;
    // Where the view reaches past the page, what the page does not cover
    // stays white.
    const bool pastThePage = g.originX == 0 && g.originY == 0 &&
                             (g.rotation & 1 ? g.viewHeight : g.viewWidth) * 2048ull > g.imageWidth * 1ull * g.zoomX;
    if (pastThePage) {
      EXPECT_NE(std::string(want.begin(), want.end()).find('\0'), std::string::npos) << what;
    }
    // The same page not marked is left alone.
    const std::vector<std::uint8_t> left = Bands(g, white, BWCompRaw, false);
    EXPECT_EQ(std::string(left.begin(), left.end()).find_first_not_of('\0'), std::string::npos) << what;
  }
}

// T.6 rows 8 pixels wide, MSB first: all black (or all white) rows up to
// `rows`, then a code no row has.
std::vector<std::uint8_t> T6RowsThenDamage(int rows, bool black) {
  std::string bits;
  for (int y = 0; y < rows; ++y) {
    if (!black)
      bits += "1";                           // V0: as the white row above
    else if (y == 0)
      bits += "001" "00110101" "000101";     // H: white 0, black 8
    else
      bits += "11";                          // V0 V0: as the black row above
  }
  bits += "00000010";                        // no such mode code
  bits += std::string(64, '0');
  std::vector<std::uint8_t> out((bits.size() + 7) / 8, 0);
  for (std::size_t i = 0; i < bits.size(); ++i)
    if (bits[i] == '1') out[i / 8] |= static_cast<std::uint8_t>(0x80u >> (i % 8));
  return out;
}

TEST(PagePolarity, RowsPastACodingErrorStayWhite) {
  for (std::uint32_t flags : {0u, 3u}) {
    const Geometry g{8, 40, 16, 48, 2048, 2048, 0, 0, 0, flags};
    const std::vector<std::uint8_t> want = Bands(g, T6RowsThenDamage(21, true), BWCompT6, false);
    const std::vector<std::uint8_t> got = Bands(g, T6RowsThenDamage(21, false), BWCompT6, true);
    EXPECT_TRUE(got == want) << flags;
    // Rows 0 to 20 black in their first byte, the rest white.
    ASSERT_EQ(got.size(), 48u * 2);
    for (int y = 0; y < 48; ++y) EXPECT_EQ(got[2 * y], y < 21 ? 0xFF : 0x00) << y;
  }
}

// A page of strokes as text has them: one-pixel lines across and down on
// odd and even rows and columns, dots, and a solid block; 1 = black, rows
// of (width + 7) / 8 bytes.
std::vector<std::uint8_t> Strokes(std::uint32_t width, std::uint32_t height) {
  const std::size_t rb = (width + 7) / 8;
  std::vector<std::uint8_t> rows(rb * height, 0);
  auto set = [&](std::uint32_t x, std::uint32_t y) {
    if (x < width && y < height) rows[rb * y + x / 8] |= static_cast<std::uint8_t>(0x80u >> (x % 8));
  };
  std::mt19937 rng(51);
  for (int i = 0; i < 40; ++i) {
    const std::uint32_t x = rng() % width, y = rng() % height, n = 5 + rng() % 60;
    for (std::uint32_t k = 0; k < n; ++k) i % 2 ? set(x + k, y) : set(x, y + k);
  }
  for (int i = 0; i < 300; ++i) set(rng() % width, rng() % height);
  for (std::uint32_t y = 20; y < 45; ++y)
    for (std::uint32_t x = 150; x < 190; ++x) set(x, y);
  return rows;
}

// The rows as a one-strip uncompressed page, white stored as 0.
bool WriteWhiteIsZero(const std::string& host, std::uint32_t width, std::uint32_t height,
                      const std::vector<std::uint8_t>& rows) {
  TIFF* t = TIFFOpen(host.c_str(), "w");
  if (!t) return false;
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, height);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
  TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, height);
  const std::size_t rb = (width + 7) / 8;
  bool ok = true;
  for (std::uint32_t y = 0; y < height && ok; ++y)
    ok = TIFFWriteScanline(t, const_cast<std::uint8_t*>(&rows[rb * y]), y, 0) == 1;
  TIFFClose(t);
  return ok;
}

// Page 1 of the file through the page reader and the band decoder, in the
// view of `g`: its bands, and whether the reader marked the page.
std::vector<std::uint8_t> FileBands(const char* winName, const Geometry& g, bool* blackIsZero) {
  const int fd = win::_open(winName, win::oRdOnly | win::oBinary);
  EXPECT_GE(fd, 0) << winName;
  if (fd < 0) return {};
  BWView v{};
  std::vector<std::uint8_t> out;
  if (funcReadTIFFPageInfo(fd, &v, 1) == 0) {
    v.fd = fd;
    *blackIsZero = funcPageBlackIsZero(&v);
    Place(&v, g);
    v.control = BWViewInit;
    out = Decode(&v);
  } else {
    ADD_FAILURE() << winName << " is refused";
  }
  win::_close(fd);
  return out;
}

TEST(PagePolarity, ATiffsetBlackIsZeroPageShowsItsPictureAtEveryZoom) {
  int status = 0;
  imaging_test::RunTool("command -v tiffcp >/dev/null 2>&1 && command -v tiffset >/dev/null 2>&1", &status);
  if (status != 0) GTEST_SKIP() << "skipped: tiffcp or tiffset is not installed";
  plat::testing::Sandbox sb;
  constexpr std::uint32_t kWidth = 301, kHeight = 203;
  std::vector<std::uint8_t> picture = Strokes(kWidth, kHeight);
  // "flipped": the bits of the picture's negative, marked black-is-zero by
  // tiffset, so that it shows the picture; "plain": the picture itself,
  // white stored as 0.
  std::vector<std::uint8_t> negative = picture;
  for (std::uint8_t& b : negative) b = static_cast<std::uint8_t>(~b);
  ASSERT_TRUE(WriteWhiteIsZero(sb.hostPath("negative.tif"), kWidth, kHeight, negative));
  ASSERT_TRUE(WriteWhiteIsZero(sb.hostPath("picture.tif"), kWidth, kHeight, picture));
  const std::string said = imaging_test::RunTool(
      "cd '" + sb.cwd() + "' && tiffcp -c g4 negative.tif flipped.tif && tiffset -s 262 1 flipped.tif && "
      "tiffcp -c g4 picture.tif plain.tif 2>&1", &status);
  ASSERT_EQ(status, 0) << said;
  const Geometry cases[] = {
      {kWidth, kHeight, 304, 208, 2048, 2048, 0, 0, 0, 3},
      // Reduced, rows ORed and thin runs kept, as the image windows show
      // pages; sampled; every quarter turn; an origin inside the page.
      {kWidth, kHeight, 152, 104, 1024, 1024, 0, 0, 0, 3},
      {kWidth, kHeight, 152, 104, 1024, 1024, 0, 0, 0, 0},
      {kWidth, kHeight, 104, 80, 683, 683, 0, 0, 0, 1},
      {kWidth, kHeight, 104, 80, 683, 683, 0, 0, 0, 2},
      {kWidth, kHeight, 128, 160, 555, 1000, 0, 0, 1, 3},
      {kWidth, kHeight, 200, 136, 1365, 1365, 0, 0, 2, 3},
      {kWidth, kHeight, 96, 128, 1024, 1024, 31, 17, 3, 3},
      {kWidth, kHeight, 64, 48, 700, 700, 120, 90, 0, 3},
      // Enlarged.
      {kWidth, kHeight, 256, 256, 3072, 4096, 40, 30, 0, 3},
  };
  for (const Geometry& g : cases) {
    bool flippedMarked = false, plainMarked = true;
    const std::vector<std::uint8_t> got = FileBands("flipped.tif", g, &flippedMarked);
    const std::vector<std::uint8_t> want = FileBands("plain.tif", g, &plainMarked);
    EXPECT_TRUE(flippedMarked);
    EXPECT_FALSE(plainMarked);
    ASSERT_EQ(got.size(), want.size()) << Describe(g);
    EXPECT_TRUE(got == want) << Describe(g);
    EXPECT_NE(std::string(want.begin(), want.end()).find_first_not_of('\0'), std::string::npos) << Describe(g);
  }
}

}  // namespace
