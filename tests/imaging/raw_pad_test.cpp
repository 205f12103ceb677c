// White rows above and below a gray or colour raw image: the rows moved
// whole, the new rows white in every depth, the images refused.
#include "imaging/raw_pad.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// A raw image of random rows with room for `spare` more rows behind it.
std::vector<std::uint8_t> Image(int width, int height, int bits, int spare, unsigned seed) {
  const std::size_t row = RawRowBytes(width, bits);
  std::vector<std::uint8_t> b(kRawImageHeader + row * static_cast<std::size_t>(height + spare), 0xA5);
  auto* r = reinterpret_cast<RawImage*>(b.data());
  *r = RawImage{static_cast<std::int16_t>(width), static_cast<std::int16_t>(height), static_cast<std::int16_t>(bits), 200};
  std::mt19937 rng(seed);
  for (std::size_t i = 0; i < row * static_cast<std::size_t>(height); ++i) RawRows(r)[i] = static_cast<std::uint8_t>(rng());
  return b;
}

TEST(PadImage, RowsMoveWholeBetweenWhiteRows) {
  struct Case {
    int width, height, bits, top, bottom;
  } cases[] = {
      {1000, 500, 8, 10, 0},   // 1000 x 510, ten white rows on top
      {501, 40, 4, 3, 2},      // an odd width: rows of 251 bytes
      {600, 7, 24, 1, 3},
      {500, 1, 8, 0, 4},
      {520, 9, 24, 0, 0},      // nothing to add
      {520, 9, 8, -3, 2},      // a count below 0 adds none
      {700, 5, 4, 2, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + "x" + std::to_string(c.bits));
    const int top = c.top > 0 ? c.top : 0, bottom = c.bottom > 0 ? c.bottom : 0;
    std::vector<std::uint8_t> b = Image(c.width, c.height, c.bits, top + bottom, 7);
    const std::vector<std::uint8_t> before = b;
    auto* r = reinterpret_cast<RawImage*>(b.data());
    const std::size_t row = c.bits == 4 ? (c.width + 1) / 2 : c.bits == 8 ? c.width : 3 * c.width;
    EXPECT_EQ(funcPadImage(r, {c.top, c.bottom}), static_cast<int>(row * (c.height + top + bottom) + 8));
    EXPECT_EQ(r->height, c.height + top + bottom);
    EXPECT_EQ(r->width, c.width);
    EXPECT_EQ(r->bitsPerPixel, c.bits);
    EXPECT_EQ(r->dpi, 200);
    const std::uint8_t* rows = b.data() + 8;
    const std::uint8_t* old = before.data() + 8;
    for (std::size_t i = 0; i < row * top; ++i) ASSERT_EQ(rows[i], 0xFF) << "top, byte " << i;
    EXPECT_EQ(0, std::memcmp(rows + row * top, old, row * c.height)) << "the image's rows as they were";
    for (std::size_t i = row * (top + c.height); i < row * (top + c.height + bottom); ++i)
      ASSERT_EQ(rows[i], 0xFF) << "bottom, byte " << i;
  }
}

TEST(PadImage, ImagesItDoesNotPadStayAsTheyAre) {
  const RawPadRows five{5, 5};
  struct Case {
    int width, bits;
  } cases[] = {{499, 8}, {499, 24}, {1, 4}, {800, 1}, {800, 16}};
  for (const Case& c : cases) {
    std::vector<std::uint8_t> b = Image(c.width, 6, c.bits == 16 ? 8 : c.bits, 10, 9);
    reinterpret_cast<RawImage*>(b.data())->bitsPerPixel = static_cast<std::int16_t>(c.bits);
    const std::vector<std::uint8_t> before = b;
    EXPECT_EQ(funcPadImage(reinterpret_cast<RawImage*>(b.data()), five), -552) << c.width << " " << c.bits;
    EXPECT_EQ(b, before);
  }
  // With the record's room given: rows that would not fit are not added.
  std::vector<std::uint8_t> b = Image(600, 6, 8, 10, 11);
  const std::vector<std::uint8_t> before = b;
  EXPECT_EQ(funcPadImage(reinterpret_cast<RawImage*>(b.data()), five, 8 + 600 * 15), -552);
  EXPECT_EQ(b, before);
  EXPECT_EQ(funcPadImage(reinterpret_cast<RawImage*>(b.data()), five, 8 + 600 * 16), 8 + 600 * 16);
  EXPECT_EQ(funcPadImage(nullptr, five), -552);
}

}  // namespace
