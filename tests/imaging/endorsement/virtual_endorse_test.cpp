// Virtual endorsements: where the stamp lands (from either edge, cut to
// the image), its turns, its colour at each depth, the 255-character
// drawing limit, the fill mode, refusals, the Group 4 file read back by
// libtiff and ImageMagick, and typed texts formatted safely.
#include "imaging/endorsement/virtual_endorse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/apilog.h"
#include "imaging/endorsement/endorse_text.h"
#include "platform/testing/sandbox.h"
#include "tests/imaging/imaging_support.h"

using imaging_test::AsRaw;
using imaging_test::MakeRaw;
using imaging_test::RawPixel;

namespace {

constexpr const char* kFace = "Arial";

// A 1-bit stamp (width / 8 bytes a row), 1 = ink.
struct Stamp {
  int width = 0, rows = 0;
  std::vector<std::uint8_t> bits;
  bool at(int x, int y) const {
    return (bits[static_cast<std::size_t>(y) * (width / 8) + x / 8] >> (7 - x % 8)) & 1;
  }
};

int RoundUp(int v, int m) { return (v + m - 1) / m * m; }

// The text as the renderer draws it alone, unturned, into a stamp of the
// widest line rounded up to 16 by rows (rounded up to 8 when asked).
Stamp Rendered(const char* text, int height, bool rows8 = false, int fill = 0) {
  const int m = funcMeasureText(height, text, 1, 0, kFace);
  Stamp s;
  s.width = RoundUp(m, 16);
  s.rows = std::max(funcTotalTextHeight(), height);
  if (rows8) s.rows = RoundUp(s.rows, 8);
  s.bits.assign(static_cast<std::size_t>(s.width) / 8 * s.rows, 0);
  funcSetTextFillMode(fill);
  funcDrawTextBits(s.bits.data(), 0, 0, height, s.width, s.rows, text, 1, 0, kFace);
  funcSetTextFillMode(0);
  return s;
}

// The stamp turned as a picture: 1 clockwise, 2 half, 3 anticlockwise.
Stamp Turned(const Stamp& s, int rotation) {
  Stamp t;
  const bool quarter = rotation != 2;
  t.width = quarter ? s.rows : s.width;
  t.rows = quarter ? s.width : s.rows;
  t.bits.assign(static_cast<std::size_t>(t.width) / 8 * t.rows, 0);
  for (int y = 0; y < s.rows; ++y)
    for (int x = 0; x < s.width; ++x) {
      if (!s.at(x, y)) continue;
      int tx = 0, ty = 0;
      if (rotation == 1) tx = s.rows - 1 - y, ty = x;
      if (rotation == 2) tx = s.width - 1 - x, ty = s.rows - 1 - y;
      if (rotation == 3) tx = y, ty = s.width - 1 - x;
      t.bits[static_cast<std::size_t>(ty) * (t.width / 8) + tx / 8] |= static_cast<std::uint8_t>(0x80 >> (tx % 8));
    }
  return t;
}

// The image with the stamp's ink set to `ink` from column `left` (already
// on the depth's boundary) and row `top`, stamp column j for j < width - x
// only, x being the place asked before rounding.
std::vector<std::uint8_t> WithStamp(std::vector<std::uint8_t> image, const Stamp& s, int left, int top, int x,
                                    std::uint32_t ink) {
  const RawImage* img = AsRaw(image);
  const int w = img->width, h = img->height, bits = img->bitsPerPixel;
  auto out = MakeRaw(w, h, bits, img->dpi, [&](int px, int py) {
    const int j = px - left, i = py - top;
    if (j >= 0 && i >= 0 && j < s.width && i < s.rows && j < w - x && s.at(j, i)) return ink;
    return RawPixel(img, px, py);
  });
  return out;
}

int Stamp8(std::vector<std::uint8_t>& image, const char* text, int height, int x, int y, int rotation = 0,
           int fill = 0) {
  return funcZRNVirtualEndorsement(AsRaw(image), text, height, x, y, 1, 0, rotation, fill, 0, 0, 0, kFace);
}

std::vector<std::uint8_t> White(int w, int h, int bits = 8) {
  return MakeRaw(w, h, bits, 200, [bits](int, int) { return bits == 1 ? 0u : bits == 4 ? 15u : 255u; });
}

class VirtualEndorsement : public ::testing::Test {
 protected:
  void SetUp() override { funcSetTextFillMode(0); }
};

TEST_F(VirtualEndorsement, TextsThatMeasureNothingAreRefused) {
  auto image = White(200, 50);
  const auto before = image;
  EXPECT_EQ(Stamp8(image, "", 20, 0, 0), -102);
  EXPECT_EQ(Stamp8(image, nullptr, 20, 0, 0), -102);
  EXPECT_EQ(Stamp8(image, "\r\n", 20, 0, 0), -102);
  EXPECT_EQ(image, before);
  EXPECT_EQ(funcZRNVirtualEndorsement(nullptr, "A", 20, 0, 0, 0, 0, 0, 0, 0, 0, 0, kFace), -552);
}

// Negative places count from the right and bottom edges.
TEST_F(VirtualEndorsement, PlacedFromEitherEdge) {
  const char* text = "ENDORSED 2024";
  const Stamp s = Rendered(text, 40);
  const int m = funcMeasureText(40, text, 1, 0, kFace);
  ASSERT_GT(m, 100);
  ASSERT_LT(m, 900);
  struct Case { int x, y, left, top; } cases[] = {
      {-10, -1, 1000 - m - 10, 600 - 40 - 1},  // from the right and the bottom
      {25, 17, 25, 17},
      {-5000, -5000, 0, 0},                    // never above or left of the image
      {990, 590, 990, 590},                    // cut at the right and bottom edges
      {1000, 10, 1000, 10},                    // beyond: nothing
  };
  for (const auto& c : cases) {
    auto image = White(1000, 600);
    const auto want = WithStamp(image, s, c.left, c.top, c.left, 0);
    EXPECT_EQ(want != image, c.left < 1000) << "the stamp has ink";
    ASSERT_EQ(Stamp8(image, text, 40, c.x, c.y), 0);
    EXPECT_EQ(image, want) << c.x << "," << c.y;
  }
}

// A stamp wider than the image is cut to the image's width taken down to a
// multiple of 8, at x 0.
TEST_F(VirtualEndorsement, WiderThanTheImageIsCutAtTheLeft) {
  const char* text = "WWWWWW";
  const int m = funcMeasureText(30, text, 1, 0, kFace);
  ASSERT_GT(m, 100);
  auto image = White(100, 60);
  Stamp cut;
  cut.width = 96;
  cut.rows = 30;
  cut.bits.assign(12 * 30, 0);
  funcDrawTextBits(cut.bits.data(), 0, 0, 30, 96, 30, text, 1, 0, kFace);
  const auto want = WithStamp(image, cut, 0, 0, 0, 0);
  ASSERT_EQ(Stamp8(image, text, 30, 50, 0), 0);
  EXPECT_EQ(image, want);
  for (int y = 0; y < 60; ++y)
    for (int x = 96; x < 100; ++x) ASSERT_EQ(RawPixel(AsRaw(image), x, y), 255u);
}

TEST_F(VirtualEndorsement, TurnsAsAPicture) {
  const char* text = "AB7\nCD8\nEF9";
  const Stamp flat = Rendered(text, 20, true);
  ASSERT_EQ(flat.rows, 64) << "three lines of 20 rows, rounded up to 8";
  for (int rotation : {1, 2, 3}) {
    const Stamp t = Turned(flat, rotation);
    if (rotation != 2) {
      EXPECT_EQ(t.width, 64);
    }
    auto image = White(700, 500);
    const auto want = WithStamp(image, t, 30, 40, 30, 0);
    ASSERT_NE(want, image);
    ASSERT_EQ(Stamp8(image, text, 20, 30, 40, rotation), 0);
    EXPECT_EQ(image, want) << "rotation " << rotation;
  }
  // Turned a quarter, the footprint is the text height wide: placed from
  // the right edge by it.
  auto image = White(700, 500);
  const auto want = WithStamp(image, Turned(flat, 1), 700 - 60 - 5, 0, 700 - 60 - 5, 0);
  ASSERT_EQ(Stamp8(image, text, 20, -5, 0, 1), 0);
  EXPECT_EQ(image, want);
}

TEST_F(VirtualEndorsement, LogsTheCallAndTheText) {
  plat::testing::DebugCapture debug;
  funcSetLogLevel(1);
  auto image = White(1000, 600);
  funcZRNVirtualEndorsement(AsRaw(image), "PAID %d\nTWO", -40, -10, 7, 1, 1, 3, 0, 0, 0, 0, kFace);
  funcSetLogLevel(2);
  const auto lines = debug.lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].substr(8), " -- ZRNVirtualEndorsement(1000x600x8) -10,7,-40,3,1,1");
  EXPECT_EQ(lines[1].substr(8), " -- PAID %d\nTWO");
}

TEST_F(VirtualEndorsement, UnknownTurnsStampNothing) {
  for (int rotation : {5, 180, -1}) {
    auto image = White(400, 100);
    const auto before = image;
    EXPECT_EQ(Stamp8(image, "PAID", 30, 10, 10, rotation), 0);
    EXPECT_EQ(image, before) << rotation;
  }
}

// Each depth takes its own colour; 1 and 4 bits start on the depth's byte
// boundary; background pixels stay as they were.
TEST_F(VirtualEndorsement, ColourAndStartAtEachDepth) {
  const char* text = "No 42";
  const Stamp s = Rendered(text, 24);
  struct Case { int bits, width, x, left; std::uint32_t ink; int red, green, blue; } cases[] = {
      {1, 1001, 13, 8, 1, 0, 0, 0},
      {4, 301, 5, 4, 10, 0, 0xA0, 0},
      {8, 301, 5, 5, 0x37, 0, 0x1337, 0},
      {24, 301, 5, 5, 0xFF0000, 0x1FF, 0x100, 0x200},
  };
  for (const auto& c : cases) {
    auto image = MakeRaw(c.width, 50, c.bits, 200, [&](int x, int y) {
      return c.bits == 1 ? 0u : c.bits == 4 ? 3u : c.bits == 8 ? 200u : 0x102030u + static_cast<std::uint32_t>(x + y);
    });
    const auto want = WithStamp(image, s, c.left, 3, c.x, c.ink);
    ASSERT_NE(want, image);
    ASSERT_EQ(funcZRNVirtualEndorsement(AsRaw(image), text, 24, c.x, 3, 1, 0, 0, 0, c.red, c.green, c.blue, kFace), 0);
    EXPECT_EQ(image, want) << c.bits << " bits";
  }
  // Depths the record does not hold are left alone.
  auto odd = White(100, 30);
  AsRaw(odd)->bitsPerPixel = 16;
  const auto before = odd;
  EXPECT_EQ(Stamp8(odd, text, 24, 0, 0), 0);
  EXPECT_EQ(odd, before);
}

// The whole text is measured, its first 255 characters drawn.
TEST_F(VirtualEndorsement, LongTextsAreMeasuredWholeAndDrawnTo255) {
  const std::string text(300, 'x');
  const std::string drawn = text.substr(0, 255);
  const int whole = funcMeasureText(12, text.c_str(), 1, 0, kFace);
  ASSERT_GT(whole, funcMeasureText(12, drawn.c_str(), 1, 0, kFace));
  ASSERT_LT(whole, 4000);
  for (int x : {0, -1}) {
    auto image = White(4000, 20);
    auto want = White(4000, 20);
    ASSERT_EQ(Stamp8(image, text.c_str(), 12, x, 0), 0);
    ASSERT_EQ(Stamp8(want, drawn.c_str(), 12, x < 0 ? 4000 - whole - 1 : 0, 0), 0);
    EXPECT_EQ(image, want) << x;
  }
}

TEST_F(VirtualEndorsement, FillModeIsTheStampsOnly) {
  const char* text = "FILLED";
  for (int fill : {1, 3, 9, 16}) {
    auto image = White(300, 60);
    const auto want = WithStamp(image, Rendered(text, 40, false, fill), 0, 0, 0, 0);
    ASSERT_EQ(Stamp8(image, text, 40, 0, 0, 0, fill), 0);
    EXPECT_EQ(image, want) << fill;
    EXPECT_EQ(funcTextFillMode(), 0);
  }
}

// A stamped 1-bit image written as a Group 4 file reads back the same in
// libtiff and ImageMagick.
TEST_F(VirtualEndorsement, StampSurvivesTheGroup4File) {
  plat::testing::Sandbox sb;
  auto image = White(800, 200, 1);
  ASSERT_EQ(Stamp8(image, "PAID 42\nBANK OF NOWHERE", 32, 100, 50), 0);
  int ink = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 800; ++x) {
      const bool black = RawPixel(AsRaw(image), x, y);
      ink += black;
      if (black) {
        ASSERT_TRUE(x >= 96 && y >= 50 && y < 114) << x << "," << y;
      }
    }
  ASSERT_GT(ink, 400);
  ASSERT_EQ(imaging_test::WriteG4("stamp.tif", AsRaw(image)), 1);

  const imaging_test::TiffInfo t = imaging_test::ReadTiff(sb.hostPath("stamp.tif"));
  ASSERT_TRUE(t.ok);
  ASSERT_EQ(t.width, 800u);
  ASSERT_EQ(t.length, 200u);
  EXPECT_TRUE(std::equal(t.rows.begin(), t.rows.end(), RawRows(AsRaw(image))));

  int status = 0;
  const std::string pbm = imaging_test::RunTool("convert '" + sb.hostPath("stamp.tif") + "' pbm:-", &status);
  ASSERT_EQ(status, 0);
  auto magick = imaging_test::FromPnm(pbm, 200);
  ASSERT_FALSE(magick.empty());
  EXPECT_EQ(magick, image);
}

// The settings' typed text takes the counter in one integer conversion;
// every other '%' is printed. The counter steps after each document.
TEST_F(VirtualEndorsement, SettingsTextsAreFormattedSafely) {
  struct Case { const char* format; const char* printed; } cases[] = {
      {"No %05d", "No 00007"}, {"%s", "%s"}, {"%n", "%n"}, {"%s%n%d %x", "%s%n7 %x"}, {"100%% %d", "100% 7"},
  };
  for (const auto& c : cases) {
    VirtualEndorsementSettings s{};
    std::snprintf(s.textFormat, sizeof s.textFormat, "%s", c.format);
    std::snprintf(s.fontFace, sizeof s.fontFace, "%s", kFace);
    s.counter = 7;
    s.increment = 3;
    s.fontHeight = 24;
    s.x = -4;
    s.y = -2;
    s.bold = 1;
    auto image = White(600, 80);
    auto want = White(600, 80);
    ASSERT_EQ(funcStampVirtualEndorsement(AsRaw(image), &s), 0);
    ASSERT_EQ(Stamp8(want, c.printed, 24, -4, -2), 0);
    EXPECT_EQ(image, want) << c.format;
    EXPECT_EQ(s.counter, 10);
  }
  // A format filling the whole field is cut to 255 characters; the counter
  // wraps.
  VirtualEndorsementSettings s{};
  std::memset(s.textFormat, 'i', sizeof s.textFormat);
  s.counter = INT_MAX;
  s.increment = 1;
  s.fontHeight = 10;
  auto image = White(3000, 12);
  auto want = White(3000, 12);
  ASSERT_EQ(funcStampVirtualEndorsement(AsRaw(image), &s), 0);
  ASSERT_EQ(
      funcZRNVirtualEndorsement(AsRaw(want), std::string(255, 'i').c_str(), 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, ""), 0);
  EXPECT_EQ(image, want);
  EXPECT_EQ(s.counter, INT_MIN);
  EXPECT_EQ(funcStampVirtualEndorsement(AsRaw(image), nullptr), -552);
}

}  // namespace
