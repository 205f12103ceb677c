// Code lines printed from MICR font files (the shared folder's GnuMICR and
// CMC7): boxes on the standard grid and height, ink as FreeType itself
// renders the glyph, the image degradations acting on it, and a magnetic
// signal from the same ink.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_BBOX_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

#include "platform/synth/synth.h"

namespace {

std::string SharedFont(const std::string& file) {
  const char* dir = std::getenv("QUOR_SHARED_DIR");
  const std::string path = dir ? std::string(dir) + "/fonts/" + file : std::string();
  return !path.empty() && std::filesystem::exists(path) ? path : std::string();
}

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

const LineCase kCases[] = {
    {synth::Font::E13B, "GnuMICR.ttf", ":123456780: 1234567<89 ;0000012345;", '1', ":A;B<C=D"},
    {synth::Font::E13B, "GnuMICR.otf", "<0987< 9=87654321<", '1', ":A;B<C=D"},
    {synth::Font::CMC7, "CMC7.ttf", "<1234567 123456789987>123456789012<", '1', ":[;]<{=|>&"},
};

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

// Ink coverage (0 paper .. 1 ink) of an 8-bit raw image.
struct Coverage {
  int w = 0, h = 0, dpi = 0;
  std::vector<double> v;
  Coverage() = default;
  explicit Coverage(const std::vector<std::uint8_t>& raw)
      : w(raw[0] | raw[1] << 8), h(raw[2] | raw[3] << 8), dpi(raw[6] | raw[7] << 8) {
    for (std::size_t i = 8; i < raw.size(); ++i) v.push_back(1.0 - raw[i] / 255.0);
  }
  double At(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h ? v[static_cast<std::size_t>(y * w + x)] : 0; }
};

// The glyph as FreeType's scan converter fills it: 1-bit at four times the
// resolution (pixel centres there are the 4 x 4 sample points of a pixel
// here), counted down to a coverage per pixel; its ink's left end at
// inkLeftPx and its baseline at baselinePx (image pixels, y down).
class Oracle {
 public:
  explicit Oracle(const std::string& path) {
    ok_ = FT_Init_FreeType(&lib_) == 0 && FT_New_Face(lib_, path.c_str(), 0, &face_) == 0;
  }
  ~Oracle() {
    if (face_) FT_Done_Face(face_);
    if (lib_) FT_Done_FreeType(lib_);
  }
  bool ok() const { return ok_; }
  // The ink box of a code point, font units.
  FT_BBox Box(FT_ULong cp) {
    FT_BBox b{};
    if (FT_Load_Char(face_, cp, FT_LOAD_NO_SCALE) == 0) FT_Outline_Get_BBox(&face_->glyph->outline, &b);
    return b;
  }
  int Units() const { return face_->units_per_EM; }
  Coverage Render(FT_ULong cp, double emPx, double inkLeftPx, double baselinePx, int w, int h) {
    constexpr int kUp = 4;
    Coverage c;
    c.w = w;
    c.h = h;
    c.v.assign(static_cast<std::size_t>(w * h), 0.0);
    // scaled by hand (FreeType rounds the size of some faces to whole
    // pixels) to 26.6 units of sub-pixels, the origin on the pixel corner
    // left of and above the ink's left end on the baseline
    if (FT_Load_Char(face_, cp, FT_LOAD_NO_SCALE) != 0) return c;
    FT_Outline* o = &face_->glyph->outline;
    const FT_Fixed scale = std::lround(emPx * kUp / Units() * 64 * 65536);
    const FT_Matrix m{scale, 0, 0, scale};
    FT_Outline_Transform(o, &m);
    FT_BBox b;
    FT_Outline_Get_BBox(o, &b);
    const double fx = inkLeftPx - std::floor(inkLeftPx), fy = baselinePx - std::floor(baselinePx);
    FT_Outline_Translate(o, std::lround(fx * kUp * 64) - b.xMin, -std::lround(fy * kUp * 64));
    FT_Outline_Get_BBox(o, &b);
    const long sx0 = b.xMin >> 6, sy0 = b.yMin >> 6;
    const long bw = ((b.xMax + 63) >> 6) - sx0, bh = ((b.yMax + 63) >> 6) - sy0;
    FT_Outline_Translate(o, -sx0 * 64, -sy0 * 64);
    o->flags |= FT_OUTLINE_IGNORE_DROPOUTS;
    FT_Bitmap mono{};
    mono.rows = static_cast<unsigned>(bh);
    mono.width = static_cast<unsigned>(bw);
    mono.pitch = static_cast<int>((bw + 7) / 8);
    mono.pixel_mode = FT_PIXEL_MODE_MONO;
    mono.num_grays = 2;
    std::vector<unsigned char> bits(static_cast<std::size_t>(mono.pitch * bh));
    mono.buffer = bits.data();
    FT_Raster_Params params{};
    params.target = &mono;
    params.source = o;
    if (FT_Outline_Render(lib_, o, &params) != 0) return c;
    const int left = static_cast<int>(std::floor(inkLeftPx)), top = static_cast<int>(std::floor(baselinePx));
    for (long row = 0; row < bh; ++row)
      for (long col = 0; col < bw; ++col) {
        if (!((bits[static_cast<std::size_t>(row * mono.pitch + col / 8)] >> (7 - col % 8)) & 1)) continue;
        const long up = sy0 + bh - 1 - row;  // the sub-pixel row, y up from the origin
        const int x = left + static_cast<int>(std::floor(static_cast<double>(sx0 + col) / kUp));
        const int y = top + static_cast<int>(std::floor(static_cast<double>(-up - 1) / kUp));
        if (x >= 0 && y >= 0 && x < w && y < h) c.v[static_cast<std::size_t>(y * w + x)] += 1.0 / (kUp * kUp);
      }
    return c;
  }

 private:
  FT_Library lib_ = nullptr;
  FT_Face face_ = nullptr;
  bool ok_ = false;
};

FT_ULong CodePoint(const LineCase& c, char ch) {
  for (const char* m = c.map; *m; m += 2)
    if (m[0] == ch) return static_cast<unsigned char>(m[1]);
  return static_cast<unsigned char>(ch);
}

TEST(SynthCodeLineFont, BoxesStandOnTheGridAtTheStandardHeightAndHoldFreeTypesOwnGlyph) {
  for (const LineCase& c : kCases) {
    SCOPED_TRACE(c.file);
    REQUIRE_FONT(path, c.file);
    Oracle oracle(path);
    ASSERT_TRUE(oracle.ok());
    const FT_BBox ref = oracle.Box(static_cast<unsigned char>(c.reference));
    const double standard = c.font == synth::Font::E13B ? 0.117 : 2.85 / 25.4;
    const double emIn = standard * oracle.Units() / static_cast<double>(ref.yMax);

    synth::DocumentSpec built = Line(c, "", 300);
    const std::vector<synth::CharBox> grid = synth::CodeLineLayout(built);
    const std::vector<synth::CharBox> boxes = synth::CodeLineLayout(Line(c, path, 300));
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
      EXPECT_NEAR(b.widthIn, (g.xMax - g.xMin) * emIn / oracle.Units(), 2e-4);
      EXPECT_NEAR(b.heightIn, g.yMax * emIn / oracle.Units(), 2e-4);
      if (b.ch == c.reference) {
        EXPECT_NEAR(b.heightIn, standard, 1e-9);
      }
    }

    for (int dpi : {200, 240, 300}) {
      SCOPED_TRACE(testing::Message() << dpi << " dpi");
      const synth::DocumentSpec d = Line(c, path, dpi);
      const Coverage ours(synth::RenderRawImage(d, false));
      double outside = 0, total = 0;
      for (const double v : ours.v) total += v;
      for (const synth::CharBox& b : boxes) {
        SCOPED_TRACE(testing::Message() << "'" << b.ch << "' at position " << b.position);
        const double left = b.xIn * dpi, base = (d.heightIn - b.baselineIn) * dpi;
        const Coverage theirs = oracle.Render(CodePoint(c, b.ch), emIn * dpi, left, base, ours.w, ours.h);
        // within the box and a pixel around it, the two renderings agree
        const int x0 = static_cast<int>(std::floor(left)) - 1, x1 = static_cast<int>(std::ceil(left + b.widthIn * dpi)) + 1;
        const int y0 = static_cast<int>(std::floor(base - b.heightIn * dpi)) - 1, y1 = static_cast<int>(std::ceil(base)) + 1;
        double inkOurs = 0, inkTheirs = 0, diff = 0;
        for (int y = y0; y <= y1; ++y)
          for (int x = x0; x <= x1; ++x) {
            inkOurs += ours.At(x, y);
            inkTheirs += theirs.At(x, y);
            diff += std::abs(ours.At(x, y) - theirs.At(x, y));
          }
        outside -= inkOurs;
        ASSERT_GT(inkTheirs, 0);
        EXPECT_NEAR(inkOurs / inkTheirs, 1.0, 0.02);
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
  auto ink = [](const synth::DocumentSpec& d) {
    const Coverage cov(synth::RenderRawImage(d, false));
    return std::accumulate(cov.v.begin(), cov.v.end(), 0.0);
  };
  const double clean = ink(base);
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
  const Coverage skewed(synth::RenderRawImage(d, false)), level(synth::RenderRawImage(base, false));
  const std::vector<synth::CharBox> boxes = synth::CodeLineLayout(base);
  // centre row of the ink over half an inch of the line, 0.1 to 0.5 in above the bottom
  auto inkRow = [](const Coverage& img, double xIn) {
    double sum = 0, n = 0;
    for (int y = img.h - 100; y < img.h - 20; ++y)
      for (int x = static_cast<int>(xIn * 200); x < static_cast<int>((xIn + 0.5) * 200); ++x) {
        sum += img.At(x, y) * y;
        n += img.At(x, y);
      }
    return sum / n;
  };
  const double left = boxes.front().xIn, right = boxes.back().xIn + boxes.back().widthIn - 0.5;
  EXPECT_NEAR(inkRow(skewed, right) - inkRow(skewed, left) - (inkRow(level, right) - inkRow(level, left)),
              std::sin(2.0 * 3.14159265 / 180) * (right - left) * 200, 2.5);

  // the 180-degree turn and every depth
  d = base;
  const auto upright = synth::RenderRawImage(d, false);
  d.front.rotate180 = true;
  const auto turned = synth::RenderRawImage(d, false);
  ASSERT_EQ(upright.size(), turned.size());
  EXPECT_TRUE(std::equal(upright.begin() + 8, upright.end(), turned.rbegin()));
  for (int bits : {1, 4, 24}) {
    d = base;
    d.front.bitsPerPixel = bits;
    const auto raw = synth::RenderRawImage(d, false);
    EXPECT_EQ(raw[4], bits);
    EXPECT_NE(std::count(raw.begin() + 8, raw.end(), bits == 1 ? 0 : 255), static_cast<long>(raw.size() - 8));
  }
}

// Normalised correlation of two equally long signals about their means.
double Correlation(const std::vector<std::uint16_t>& a, const std::vector<std::uint16_t>& b) {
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
    d.wave.snrDb = 120;
    d.wave.jitter = 0;
    d.wave.reversed = reversed;
    const auto fromFont = synth::RenderWaveform(d);
    d.codeLineFontFile.clear();
    const auto builtIn = synth::RenderWaveform(d);
    ASSERT_EQ(fromFont.size(), builtIn.size());
    EXPECT_GT(Correlation(fromFont, builtIn), 0.9);
  }
}

TEST(SynthCodeLineFont, UnreadableFontFilePrintsNoLine) {
  synth::DocumentSpec d = Line(kCases[0], testing::TempDir() + "no-such-font.ttf", 100);
  EXPECT_TRUE(synth::CodeLineLayout(d).empty());
  const Coverage cov(synth::RenderRawImage(d, false));
  EXPECT_EQ(std::accumulate(cov.v.begin(), cov.v.end(), 0.0), 0.0);
}

}  // namespace
