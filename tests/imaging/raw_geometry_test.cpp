// Crops, copies, right-margin trimming and the bottom edge. Targets and
// sources are sized exactly, so a row copied too far or a column read
// beyond the image shows under AddressSanitizer.
#include "imaging/raw_geometry.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "imaging_support.h"

using imaging_test::AsRaw;
using imaging_test::MakeRaw;
using imaging_test::RawBytes;
using imaging_test::RawPixel;

namespace {

// Pixel values that tell every pixel apart (as far as the depth holds).
std::uint32_t Code(int x, int y) { return static_cast<std::uint32_t>(x * 131 + y * 977 + (x ^ y)); }

std::vector<std::uint8_t> Target(int w, int h, int bits) {
  return std::vector<std::uint8_t>(kRawImageHeader + RawRowBytes(w, bits) * static_cast<std::size_t>(h), 0xA5);
}

int Masked(std::uint32_t v, int bits) { return bits == 24 ? static_cast<int>(v & 0xFFFFFF) : static_cast<int>(v & ((1u << bits) - 1)); }

using Crop = int (*)(const RawImage*, RawImage*, int, int, int, int);

TEST(RawCropTest, RectanglesAtEachDepth) {
  struct Case {
    int bits, w, h, left, right, top, bottom;
    int firstColumn, width, firstRow, height;  // what the target holds
  };
  for (Crop crop : {funcCropImage, funcCropImage4}) {
    for (const Case& c : {
             // 1 bit: whole bytes; left 3 to 12 copies two bytes from byte 0.
             Case{1, 40, 10, 3, 12, 2, 6, 0, 16, 2, 4},
             // Pixels 8 and 9 are kept although left is not on a byte.
             Case{1, 40, 10, 7, 10, 0, 10, 0, 16, 0, 10},
             Case{1, 21, 5, 9, 21, 0, 5, 8, 16, 0, 5},
             // 4 bits: odd widths and odd spans keep every row in line.
             Case{4, 7, 6, 0, 5, 1, 4, 0, 5, 1, 3},
             Case{4, 9, 5, 2, 7, 0, 5, 2, 5, 0, 5},
             // An odd left keeps one column more on the left.
             Case{4, 11, 3, 3, 8, 0, 3, 2, 6, 0, 3},
             Case{8, 13, 7, 3, 10, 2, 5, 3, 7, 2, 3},
             Case{24, 9, 4, 1, 6, 1, 3, 1, 5, 1, 2},
             // bottom beyond the height: down to the last row; top =
             // bottom: every row; right < left: every column.
             Case{8, 10, 6, 2, 4, 3, 60, 2, 2, 3, 3},
             Case{8, 10, 6, 2, 4, 3, 3, 2, 2, 0, 6},
             Case{8, 10, 6, 5, 4, 0, 6, 0, 10, 0, 6},
             Case{8, 10, 6, -4, 3, -2, 2, 0, 3, 0, 2},
             Case{4, 10, 6, 4, 4, 0, 6, 4, 0, 0, 6},
             Case{1, 10, 6, 4, 4, 0, 6, 0, 0, 0, 6},
         }) {
      SCOPED_TRACE(std::to_string(c.bits) + "-bit " + std::to_string(c.w) + "x" + std::to_string(c.h) + " [" +
                   std::to_string(c.left) + "," + std::to_string(c.right) + ") x [" + std::to_string(c.top) + "," +
                   std::to_string(c.bottom) + ")");
      auto src = MakeRaw(c.w, c.h, c.bits, 240, Code);
      auto dst = Target(c.width, c.height, c.bits);
      ASSERT_EQ(crop(AsRaw(src), AsRaw(dst), c.left, c.right, c.top, c.bottom), 1);
      const RawImage* t = AsRaw(dst);
      ASSERT_EQ(t->width, c.width);
      ASSERT_EQ(t->height, c.height);
      EXPECT_EQ(t->bitsPerPixel, c.bits);
      EXPECT_EQ(t->dpi, 240);
      for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
          const int sx = c.firstColumn + x;
          const int want = sx < c.w ? Masked(Code(sx, c.firstRow + y), c.bits) : 0;
          ASSERT_EQ(static_cast<int>(RawPixel(t, x, y)), want) << x << "," << y;
        }
        if (c.bits == 4 && (c.width & 1)) {
          EXPECT_EQ(RawPixel(t, c.width, y), 0u);
        }
      }
    }
  }
}

TEST(RawCropTest, InPlaceAndRefusals) {
  auto src = MakeRaw(23, 9, 4, 200, Code);
  auto apart = Target(16, 5, 4);
  funcCropImage4(AsRaw(src), AsRaw(apart), 5, 20, 2, 7);
  auto same = src;
  ASSERT_EQ(funcCropImage4(AsRaw(same), AsRaw(same), 5, 20, 2, 7), 1);
  same.resize(apart.size());
  EXPECT_EQ(same, apart);

  auto two = MakeRaw(8, 2, 8, 200, Code);
  AsRaw(two)->bitsPerPixel = 2;
  std::vector<std::uint8_t> dst(64, 0x5A);
  EXPECT_EQ(funcCropImage(AsRaw(two), AsRaw(dst), 0, 4, 0, 2), -552);
  EXPECT_EQ(funcCropImage(nullptr, AsRaw(dst), 0, 4, 0, 2), -552);
  EXPECT_EQ(dst[0], 0x5A);
}

TEST(RawCopyTest, CopiesTheRowsOfTheHeadersDepth) {
  for (int bits : {1, 4, 8, 24})
    for (int w : {13, 16}) {
      auto src = MakeRaw(w, 5, bits, 200, Code);
      auto dst = Target(w, 5, bits);
      EXPECT_EQ((bits == 1 ? funcCopyImage1 : funcCopyImage8)(AsRaw(src), AsRaw(dst)), 1);
      EXPECT_EQ(dst, src) << bits << "-bit width " << w;
    }
}

// A gray page: light paper up to column `paper` (exclusive), a dark track
// right of it.
std::vector<std::uint8_t> Page(int w, int h, int bits, int paper) {
  return MakeRaw(w, h, bits, 200, [&](int x, int) -> std::uint32_t {
    const bool light = x < paper;
    return bits == 1 ? !light : bits == 4 ? (light ? 13 : 2) : light ? 210 : 30;
  });
}

TEST(RawTrimTest, DarkRightMarginIsTrimmed) {
  struct Case {
    int bits, w, h, paper, right, left;
    int width, left0;  // expected width and first column kept
  };
  for (const Case& c : {
           Case{8, 160, 40, 120, 159, 0, 119, 0},  // the last light column ends the scan
           Case{8, 160, 40, 120, 159, 10, 109, 10},
           Case{8, 160, 40, 120, 500, 0, 119, 0},  // right beyond the image
           Case{8, 160, 40, 120, 159, -30, 119, 0},
           Case{8, 160, 40, 0, 159, 0, 159, 0},    // no light column: right - left
           Case{8, 160, 40, 0, 40, 0, 160, 0},     // and under 50: the whole width
           Case{8, 160, 40, 40, 159, 0, 159, 0},   // a found width under 50
           Case{4, 160, 40, 121, 159, 0, 122, 0},  // 4 bit: columns in twos, widths even
           Case{4, 160, 40, 0, 159, 0, 160, 0},
           Case{4, 160, 40, 0, 30, 0, 160, 0},
           Case{4, 160, 40, 120, 159, 7, 114, 6},  // left taken to a whole byte
           Case{1, 160, 40, 100, 159, 0, 104, 0},   // 1 bit: the byte holding c not all black
           Case{1, 160, 40, 100, 159, 9, 96, 8},
           Case{1, 165, 40, 0, 164, 0, 168, 0},    // the unused bits make the last byte light
           Case{1, 60, 40, 0, 59, 0, 64, 0},
       }) {
    SCOPED_TRACE(std::to_string(c.bits) + "-bit paper " + std::to_string(c.paper) + " right " + std::to_string(c.right) +
                 " left " + std::to_string(c.left));
    auto src = Page(c.w, c.h, c.bits, c.paper);
    auto dst = Target(c.width, c.h, c.bits);
    int r = c.bits == 1 ? funcTrimRight1(AsRaw(src), AsRaw(dst), c.right, c.left)
            : c.bits == 4 ? funcTrimRight4(AsRaw(src), AsRaw(dst), c.right, c.left, 100)
                          : funcTrimRight8(AsRaw(src), AsRaw(dst), c.right, c.left, 100);
    EXPECT_EQ(r, c.bits == 1 ? c.width : 1);
    const RawImage* t = AsRaw(dst);
    ASSERT_EQ(t->width, c.width);
    ASSERT_EQ(t->height, c.h);
    const RawImage* s = AsRaw(src);
    for (int y = 0; y < c.h; y += 7)
      for (int x = 0; x < c.width; ++x) {
        const int sx = c.left0 + x;
        ASSERT_EQ(RawPixel(t, x, y), sx < c.w ? RawPixel(s, sx, y) : 0u) << x;
      }
  }
}

TEST(RawTrimTest, ImagesUnderEightRowsEnd) {
  // One sample step of 0 rows used to loop for ever: at least one row.
  for (int h : {1, 2, 7}) {
    auto src = Page(80, h, 8, 70);
    auto dst = Target(80, h, 8);
    EXPECT_EQ(funcTrimRight8(AsRaw(src), AsRaw(dst), 79, 0, 100), 1);
    // With two light sample rows the margin is found; one row cannot give two.
    EXPECT_EQ(AsRaw(dst)->width, h >= 3 ? 69 : 79) << h;
    auto four = Page(80, h, 4, 70);
    EXPECT_EQ(funcTrimRight4(AsRaw(four), AsRaw(dst), 79, 0, 100), 1);
    auto one = Page(80, h, 1, 70);
    EXPECT_GT(funcTrimRight1(AsRaw(one), AsRaw(dst), 79, 0), 0);
  }
}

TEST(RawTrimTest, InPlaceAndRefusals) {
  auto src = Page(160, 30, 8, 120);
  auto apart = Target(119, 30, 8);
  funcTrimRight8(AsRaw(src), AsRaw(apart), 159, 0, 100);
  auto same = src;
  funcTrimRight8(AsRaw(same), AsRaw(same), 159, 0, 100);
  same.resize(apart.size());
  EXPECT_EQ(same, apart);
  std::vector<std::uint8_t> dst(64, 0x5A);
  EXPECT_EQ(funcTrimRight1(AsRaw(src), AsRaw(dst), 159, 0), -552);
  EXPECT_EQ(funcTrimRight4(AsRaw(src), AsRaw(dst), 159, 0, 100), -552);
  EXPECT_EQ(funcTrimRight8(nullptr, AsRaw(dst), 159, 0, 100), -552);
  EXPECT_EQ(dst[0], 0x5A);
}

TEST(RawBottomEdgeTest, FindsThePapersEnd) {
  // Paper (light) in rows 0 .. paper - 1, the dark track below.
  auto page = [](int w, int h, int paper) {
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) rows[static_cast<std::size_t>(y) * w + x] = y < paper ? 220 : 20;
    return rows;
  };
  struct Case {
    int w, h, paper, margin, result;
  };
  for (const Case& c : {Case{80, 100, 70, 0, 69}, Case{80, 100, 30, 0, 100}, Case{80, 100, 70, 10, 69},
                        Case{80, 100, 95, 10, 89}, Case{80, 100, 70, 100, 69}, Case{80, 100, 70, -5, 69},
                        Case{80, 100, 100, 0, 99},
                        // Under 8 columns the sample step used to be 0.
                        Case{5, 100, 70, 0, 69}, Case{1, 100, 70, 0, 100}, Case{80, 1, 1, 0, 1}}) {
    auto rows = page(c.w, c.h, c.paper);
    EXPECT_EQ(funcFindBottomEdge8(rows.data(), 0, c.h, c.w, 0, c.margin, 100), c.result)
        << c.w << "x" << c.h << " paper " << c.paper << " margin " << c.margin;
  }
  EXPECT_EQ(funcFindBottomEdge8(nullptr, 0, 10, 10, 0, 0, 100), -552);
}

}  // namespace
