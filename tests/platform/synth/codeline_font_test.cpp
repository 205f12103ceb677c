// Code lines printed from MICR font files (the shared folder's GnuMICR and
// CMC7): boxes on the standard grid and height, ink as FreeType itself
// renders the glyph, the image degradations acting on it, and a magnetic
// signal from the same ink.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/synth/synth.h"
#include "tests/platform/synth/ft_oracle.h"

namespace {

// An empty result covers both an unset QUOR_SHARED_DIR and a file that does not exist, so callers
// test just for emptiness.
std::string SharedFont(const std::string& file) {
  const char* dir = std::getenv("QUOR_SHARED_DIR");
  const std::string path = dir ? std::string(dir) + "/fonts/" + file : std::string();
  return !path.empty() && std::filesystem::exists(path) ? path : std::string();
}

// Expands to a declaration and an if, so it needs a braced scope of its own. GTEST_SKIP returns
// from the test function: inside the loop over kCases, the first font not found ends the whole
// test, not just that case.
#define REQUIRE_FONT(path, file)                                                                         \
  const std::string path = SharedFont(file);                                                             \
  if (path.empty())                                                                                      \
  GTEST_SKIP() << "shared font " << file << " not found (QUOR_SHARED_DIR): outline code lines not tested"

struct LineCase {
  synth::Font font;
  const char* file;
  const char* line;
  char reference;  // a digit of the standard height, for the size
  const char* map; // character, code point in the font
};

// The later tests pair kCases[0] with GnuMICR.ttf by name, so that entry has to stay first.
const LineCase kCases[] = {
    {synth::Font::E13B, "GnuMICR.ttf", ":123456780: 1234567<89 ;0000012345;", '1', ":A;B<C=D"},
    {synth::Font::E13B, "GnuMICR.otf", "<0987< 9=87654321<", '1', ":A;B<C=D"},
    {synth::Font::CMC7, "CMC7.ttf", "<1234567 123456789987>123456789012<", '1', ":[;]<{=|>&"},
};

// With white paper at 1, ink at 0 and decorations off, a pixel's darkness can be read as glyph
// coverage. An empty path selects the built-in glyphs.
synth::DocumentSpec Line(const LineCase& c, const std::string& path, int dpi) {
  synth::DocumentSpec d;
  d.seed = 21;
  d.font = c.font;
  d.codeLine = c.line;
  d.codeLineFontFile = path;
  d.front.dpi = dpi;
  d.front.bitsPerPixel = 8;
  d.front.noise = 0;
  d.front.blurSigma = 0;
  d.front.paper = 1.0;
  d.front.ink = 0.0;
  d.front.tintR = d.front.tintG = d.front.tintB = 1.0;
  d.front.decorations = false;
  return d;
}

using synth_test::Coverage;
using synth_test::FromRaw;

// Walks the map in pairs, so a code point is not mistaken for a key: in ":A;B<C=D", '<' gives 'C'.
// Digits are not in the maps and stand for themselves. A map needs an even length, or the step of
// two would jump over its terminator.
FT_ULong CodePoint(const LineCase& c, char ch) {
  for (const char* m = c.map; *m; m += 2)
    if (m[0] == ch) return static_cast<unsigned char>(m[1]);
  return static_cast<unsigned char>(ch);
}

TEST(SynthCodeLineFont, BoxesStandOnTheGridAtTheStandardHeightAndHoldFreeTypesOwnGlyph) {
  for (const LineCase& c : kCases) {
    SCOPED_TRACE(c.file);
    REQUIRE_FONT(path, c.file);
    synth_test::FtFace oracle(path);
    ASSERT_TRUE(oracle.ok());
    const FT_BBox ref = oracle.Box(static_cast<unsigned char>(c.reference));
    const double standard = c.font == synth::Font::E13B ? 0.117 : 2.85 / 25.4;
    // The em size in inches that brings the reference digit's top to the standard height. With
    // 1000 units per em and a top at 650, E13B gets 0.117 * 1000 / 650 = 0.18 in.
    const double emIn = standard * oracle.Units() / static_cast<double>(ref.yMax);

    synth::DocumentSpec built = Line(c, "", 300);
    const std::vector<synth::CharBox> grid = synth::CodeLineLayout(built);
    const std::vector<synth::CharBox> boxes = synth::CodeLineLayout(Line(c, path, 300));
    // Fatal, because the loop below indexes grid with the positions of boxes.
    ASSERT_EQ(boxes.size(), grid.size()) << "every character of the line has its glyph";
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      const synth::CharBox& b = boxes[i];
      SCOPED_TRACE(testing::Message() << "'" << b.ch << "' at position " << b.position);
      EXPECT_EQ(b.ch, grid[i].ch);
      EXPECT_EQ(b.position, grid[i].position);
      // the ink ends on the same grid line as the built-in glyph's
      EXPECT_NEAR(b.xIn + b.widthIn, grid[i].xIn + grid[i].widthIn, 1e-9);
      EXPECT_DOUBLE_EQ(b.baselineIn, grid[i].baselineIn);
      const FT_BBox g = oracle.Box(CodePoint(c, b.ch));
      // 2e-4 in is 0.06 of a pixel at 300 dpi.
      EXPECT_NEAR(b.widthIn, (g.xMax - g.xMin) * emIn / oracle.Units(), 2e-4);
      EXPECT_NEAR(b.heightIn, g.yMax * emIn / oracle.Units(), 2e-4);
      // This digit sets the scale, so its height is held far tighter than that of the other
      // glyphs.
      if (b.ch == c.reference) {
        EXPECT_NEAR(b.heightIn, standard, 1e-9);
      }
    }

    for (int dpi : {200, 240, 300}) {
      SCOPED_TRACE(testing::Message() << dpi << " dpi");
      // The boxes are in inches, so one layout serves the three resolutions once multiplied by
      // dpi.
      const synth::DocumentSpec d = Line(c, path, dpi);
      const Coverage ours = FromRaw(synth::RenderRawImage(d, false));
      double outside = 0;
      const double total = ours.Total();
      for (const synth::CharBox& b : boxes) {
        SCOPED_TRACE(testing::Message() << "'" << b.ch << "' at position " << b.position);
        const FT_ULong cp = CodePoint(c, b.ch);
        // baselineIn is measured up from the bottom edge, while image rows count down from the
        // top.
        const double left = b.xIn * dpi, base = (d.heightIn - b.baselineIn) * dpi;
        // The box starts at the glyph's leftmost ink, but FreeType places the glyph by its origin,
        // so the left bearing is taken off. An xMin of 50 in 1000 units, at 0.18 in per em and 200
        // dpi, moves the origin 1.8 pixels left.
        const double origin = left - oracle.Box(cp).xMin * emIn * dpi / oracle.Units();
        // within the box and a pixel around it, the two renderings agree
        const int x0 = static_cast<int>(std::floor(left)) - 1, x1 = static_cast<int>(std::ceil(left + b.widthIn * dpi)) + 1;
        const int y0 = static_cast<int>(std::floor(base - b.heightIn * dpi)) - 1, y1 = static_cast<int>(std::ceil(base)) + 1;
        const Coverage theirs = oracle.Text(std::u32string(1, static_cast<char32_t>(cp)), emIn * dpi, origin, base, x0, y0,
                                            x1 - x0 + 1, y1 - y0 + 1);
        double inkOurs = 0, inkTheirs = 0, diff = 0;
        for (int y = y0; y <= y1; ++y)
          for (int x = x0; x <= x1; ++x) {
            inkOurs += ours.At(x, y);
            inkTheirs += theirs.At(x, y);
            diff += std::abs(ours.At(x, y) - theirs.At(x, y));
          }
        // Starts at zero and goes down by each window's ink, so adding the page's total leaves
        // what lies beyond the boxes.
        outside -= inkOurs;
        ASSERT_GT(inkTheirs, 0);
        EXPECT_NEAR(inkOurs / inkTheirs, 1.0, 0.02);
        // Equal totals would also fit a glyph shifted sideways; the pixel-by-pixel difference
        // catches that.
        EXPECT_LT(diff / inkTheirs, 0.04) << "ink differs from FreeType's filling of the glyph";
      }
      // and nothing is inked beyond the boxes
      EXPECT_LT(total + outside, 1.0);
    }
  }
}

TEST(SynthCodeLineFont, DegradationsActOnTheOutlines) {
  REQUIRE_FONT(path, "GnuMICR.ttf");
  const LineCase& c = kCases[0];
  const synth::DocumentSpec base = Line(c, path, 200);
  auto ink = [](const synth::DocumentSpec& d) { return FromRaw(synth::RenderRawImage(d, false)).Total(); };
  const double clean = ink(base);
  // The limits below are relative to this ink. On a blank page the blur check would pass by
  // comparing 0 with 0.
  ASSERT_GT(clean, 1000);
  synth::DocumentSpec d = base;
  d.front.inkSpread = 0.002;
  EXPECT_GT(ink(d), clean * 1.1);
  d.front.inkSpread = -0.002;
  EXPECT_LT(ink(d), clean * 0.9);
  d = base;
  d.front.voids = 3000;
  EXPECT_LT(ink(d), clean * 0.97);
  d = base;
  d.front.blurSigma = 1.5;
  EXPECT_NEAR(ink(d), clean, clean * 0.01) << "blur moves ink, it does not make it";
  // skew: the line climbs towards its left end (clockwise turn about the centre)
  d = base;
  d.front.skewDeg = 2.0;
  const Coverage skewed = FromRaw(synth::RenderRawImage(d, false)), level = FromRaw(synth::RenderRawImage(base, false));
  const std::vector<synth::CharBox> boxes = synth::CodeLineLayout(base);
  // centre row of the ink over half an inch of the line, 0.1 to 0.5 in above the bottom
  auto inkRow = [](const Coverage& img, double xIn) {
    double sum = 0, n = 0;
    for (int y = img.h - 100; y < img.h - 20; ++y)
      for (int x = static_cast<int>(xIn * 200); x < static_cast<int>((xIn + 0.5) * 200); ++x) {
        sum += img.At(x, y) * y;
        n += img.At(x, y);
      }
    // The mean row weighted by coverage. A window without ink gives 0 / 0, and the NaN fails the
    // comparison below.
    return sum / n;
  };
  // Half an inch before the line's end, so that the right window still lies on printed characters.
  const double left = boxes.front().xIn, right = boxes.back().xIn + boxes.back().widthIn - 0.5;
  // Different characters carry their ink at different heights, so the level image's own difference
  // is subtracted first. What remains is the skew: windows 5 in apart should differ by sin 2° * 5
  // * 200, about 35 rows, with the right end lower.
  EXPECT_NEAR(inkRow(skewed, right) - inkRow(skewed, left) - (inkRow(level, right) - inkRow(level, left)),
              std::sin(2.0 * 3.14159265 / 180) * (right - left) * 200, 2.5);

  // the 180-degree turn and every depth
  d = base;
  const auto upright = synth::RenderRawImage(d, false);
  d.front.rotate180 = true;
  const auto turned = synth::RenderRawImage(d, false);
  ASSERT_EQ(upright.size(), turned.size());
  // After the 8-byte header there is one byte per pixel, so a half turn is the same bytes in
  // reverse order. The reverse walk stops before it reaches the header of the turned image.
  EXPECT_TRUE(std::equal(upright.begin() + 8, upright.end(), turned.rbegin()));
  for (int bits : {1, 4, 24}) {
    d = base;
    d.front.bitsPerPixel = bits;
    const auto raw = synth::RenderRawImage(d, false);
    EXPECT_EQ(raw[4], bits);
    // A blank page would be all 0 bytes at 1 bit, where a set bit is black, and all 255 at the
    // other depths. The count must fall short of that.
    EXPECT_NE(std::count(raw.begin() + 8, raw.end(), bits == 1 ? 0 : 255), static_cast<long>(raw.size() - 8));
  }
}

// Normalised correlation of two equally long signals about their means.
double Correlation(const std::vector<std::uint16_t>& a, const std::vector<std::uint16_t>& b) {
  // Compares sample by sample from the start, without searching for a shift. Gain and offset
  // cancel out: b = 2a + 5 gives 1. A constant signal gives 0 / 0, which fails the caller's check.
  const std::size_t n = std::min(a.size(), b.size());
  double ma = 0, mb = 0;
  for (std::size_t i = 0; i < n; ++i) { ma += a[i]; mb += b[i]; }
  ma /= static_cast<double>(n);
  mb /= static_cast<double>(n);
  double ab = 0, aa = 0, bb = 0;
  for (std::size_t i = 0; i < n; ++i) {
    ab += (a[i] - ma) * (b[i] - mb);
    aa += (a[i] - ma) * (a[i] - ma);
    bb += (b[i] - mb) * (b[i] - mb);
  }
  return ab / std::sqrt(aa * bb);
}

TEST(SynthCodeLineFont, MagneticSignalComesFromTheSameInk) {
  // GnuMICR follows the standard's drawings within a quarter module, so the
  // read head sees nearly the signal of the built-in geometry, forwards and
  // fed the other way round.
  REQUIRE_FONT(path, "GnuMICR.ttf");
  for (bool reversed : {false, true}) {
    SCOPED_TRACE(reversed ? "reversed" : "forwards");
    synth::DocumentSpec d = Line(kCases[0], path, 200);
    // With noise and jitter all but removed, the two signals differ by the shape of their glyphs.
    d.wave.snrDb = 120;
    d.wave.jitter = 0;
    d.wave.reversed = reversed;
    const auto fromFont = synth::RenderWaveform(d);
    d.codeLineFontFile.clear();
    const auto builtIn = synth::RenderWaveform(d);
    // Correlation cuts to the shorter signal, so a difference in length has to be caught here.
    ASSERT_EQ(fromFont.size(), builtIn.size());
    EXPECT_GT(Correlation(fromFont, builtIn), 0.9);
  }
}

// Needs no shared font, so it runs without QUOR_SHARED_DIR.
TEST(SynthCodeLineFont, UnreadableFontFilePrintsNoLine) {
  synth::DocumentSpec d = Line(kCases[0], testing::TempDir() + "no-such-font.ttf", 100);
  EXPECT_TRUE(synth::CodeLineLayout(d).empty());
  // Exactly zero: the built-in glyphs do not step in for the font, and the spec's white,
  // noise-free page adds no ink of its own.
  EXPECT_EQ(FromRaw(synth::RenderRawImage(d, false)).Total(), 0.0);
}

}  // namespace
