// Images of synthetic cheques: record layouts, resolutions, depths and what
// is drawn where.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>

#include "platform/synth/synth.h"

namespace {

// Renders synthetic documents and checks the bytes that come back, as a packed bitmap (40-byte
// header, palette, rows bottom up) or a raw image (16-bit width, height, depth and dpi, then rows
// top first). The readers below turn either record into gray levels, and the ink helpers build on
// the raw reader to count or locate dark pixels. Most tests start from Plain and alter the
// settings under test, often against an unaltered rendering. The readers trust the header and
// check no bounds, so a record must hold all the rows its header announces.
std::uint32_t U32(const std::vector<std::uint8_t>& v, std::size_t at) {
  // The top byte is made unsigned before its shift: promoted to int, a byte of 0x80 or more would
  // overflow when moved up 24 bits.
  return v[at] | (v[at + 1] << 8) | (v[at + 2] << 16) | (static_cast<std::uint32_t>(v[at + 3]) << 24);
}
unsigned U16(const std::vector<std::uint8_t>& v, std::size_t at) { return v[at] | (v[at + 1] << 8); }

// Only the front is stripped of noise, decorations and skew; the rear keeps its defaults. The page
// size is left at its default too, which the tests below take to be 6 by 2.75 in.
synth::DocumentSpec Plain(int dpi, int bits) {
  synth::DocumentSpec d;
  d.seed = 11;
  d.codeLine = ":123456780: 1234567<";
  d.front.dpi = dpi;
  d.front.bitsPerPixel = bits;
  d.front.noise = 0;
  d.front.decorations = false;
  d.front.skewDeg = 0;
  return d;
}

// Gray level (0 black .. 255 white) of a raw image pixel, any depth.
int RawGray(const std::vector<std::uint8_t>& raw, int x, int y) {
  const int w = static_cast<int>(U16(raw, 0)), bpp = static_cast<int>(U16(raw, 4));
  // Rows fill whole bytes with no further padding: 305 pixels at 1 bit take 39 bytes.
  const std::size_t row = (static_cast<std::size_t>(w) * static_cast<std::size_t>(bpp) + 7) / 8;
  const std::uint8_t* p = raw.data() + 8 + row * static_cast<std::size_t>(y);
  switch (bpp) {
    case 1: return (p[x / 8] >> (7 - x % 8)) & 1 ? 0 : 255;
    // An even x sits in the high half of the byte. Times 17 spreads 0..15 over 0..255 exactly.
    case 4: return ((p[x / 2] >> (x % 2 ? 0 : 4)) & 0xF) * 17;
    case 8: return p[x];
    default: return (p[3 * x] * 299 + p[3 * x + 1] * 587 + p[3 * x + 2] * 114) / 1000;
  }
}

// Gray level of a packed bitmap pixel through its palette, (0, 0) top left.
int DibGray(const std::vector<std::uint8_t>& dib, int x, int y) {
  const int w = static_cast<int>(U32(dib, 4)), h = static_cast<int>(U32(dib, 8));
  const int bpp = static_cast<int>(U16(dib, 14));
  const std::size_t colours = U32(dib, 32);
  // Unlike the raw record, rows are padded to a multiple of four bytes: 305 pixels at 8 bits take
  // 308.
  const std::size_t stride = ((static_cast<std::size_t>(w) * static_cast<std::size_t>(bpp) + 31) / 32) * 4;
  // The bottom row is stored first, so y = 0 is found h - 1 rows after the palette.
  const std::uint8_t* p = dib.data() + 40 + colours * 4 + stride * static_cast<std::size_t>(h - 1 - y);
  std::size_t idx = 0;
  switch (bpp) {
    case 1: idx = (p[x / 8] >> (7 - x % 8)) & 1; break;
    case 4: idx = (p[x / 2] >> (x % 2 ? 0 : 4)) & 0xF; break;
    case 8: idx = p[x]; break;
    // Bytes run blue, green, red here, so the weights sit at the opposite offsets from RawGray's.
    default: return (p[3 * x + 2] * 299 + p[3 * x + 1] * 587 + p[3 * x] * 114) / 1000;
  }
  const std::uint8_t* pal = dib.data() + 40 + idx * 4;
  return (pal[0] + pal[1] + pal[2]) / 3;
}

// Dark pixels in a rectangle of inches (x from the left, y up from the bottom).
int DarkIn(const std::vector<std::uint8_t>& raw, double x0, double y0, double x1, double y1) {
  const int w = static_cast<int>(U16(raw, 0)), h = static_cast<int>(U16(raw, 2)), dpi = static_cast<int>(U16(raw, 6));
  int n = 0;
  // Heights turn into row numbers by counting back from h: at 100 dpi with h = 275, 0.4 to 2.75 in
  // gives rows 0 to 234. Both ends are clamped, so a rectangle may reach past the picture.
  for (int y = std::max(0, h - static_cast<int>(y1 * dpi)); y < std::min(h, h - static_cast<int>(y0 * dpi)); ++y)
    for (int x = std::max(0, static_cast<int>(x0 * dpi)); x < std::min(w, static_cast<int>(x1 * dpi)); ++x)
      if (RawGray(raw, x, y) < 100) ++n;
  return n;
}

TEST(SynthImages, RecordsCarryTheRequestedGeometryAtEveryResolutionAndDepth) {
  for (int dpi : {100, 200, 240, 300})
    for (int bits : {1, 4, 8, 24}) {
      SCOPED_TRACE(testing::Message() << dpi << " dpi, " << bits << " bits");
      synth::DocumentSpec d = Plain(dpi, bits);
      d.widthIn = 3.05;  // a narrow slip keeps this quick
      d.heightIn = 1.1;
      d.front.noise = 0.03;
      const auto dib = synth::RenderPackedDib(d, false);
      const auto raw = synth::RenderRawImage(d, false);
      // The added half rounds to the nearest pixel, so a product just under a whole number does
      // not lose one.
      const unsigned w = static_cast<unsigned>(3.05 * dpi + 0.5), h = static_cast<unsigned>(1.1 * dpi + 0.5);
      ASSERT_EQ(U32(dib, 0), 40u);
      EXPECT_EQ(U32(dib, 4), w);
      EXPECT_EQ(U32(dib, 8), h);
      EXPECT_EQ(U16(dib, 12), 1u);
      EXPECT_EQ(U16(dib, 14), static_cast<unsigned>(bits));
      EXPECT_EQ(U32(dib, 16), 0u);
      // Resolution is stored in pixels per metre, at 39.37 inches to the metre and cut to a whole
      // number: 200 dpi gives 7874, 240 dpi gives 9448.
      EXPECT_EQ(U32(dib, 24), static_cast<std::uint32_t>(dpi * 3937 / 100));
      const std::size_t colours = bits == 24 ? 0 : (std::size_t{1} << bits);
      EXPECT_EQ(U32(dib, 32), colours);
      const std::size_t stride = ((w * static_cast<std::size_t>(bits) + 31) / 32) * 4;
      EXPECT_EQ(stride % 4, 0u);
      // At 100 dpi and 1 bit this is 40 + 2 * 4 + 40 * 110 = 4448 bytes, where the raw record
      // needs 8 + 39 * 110 = 4298.
      EXPECT_EQ(dib.size(), 40 + colours * 4 + stride * h);
      EXPECT_EQ(U32(dib, 20), stride * h);

      ASSERT_EQ(U16(raw, 0), w);
      EXPECT_EQ(U16(raw, 2), h);
      EXPECT_EQ(U16(raw, 4), static_cast<unsigned>(bits));
      EXPECT_EQ(U16(raw, 6), static_cast<unsigned>(dpi));
      EXPECT_EQ(raw.size(), 8 + (w * static_cast<std::size_t>(bits) + 7) / 8 * h);

      // the two records hold the same picture: bottom-up against top-first,
      // palette index against 1 = black
      int mismatches = 0;
      // Sampling keeps the loop short. A column step of 3 still visits every bit position within a
      // byte, so a packing error at 1 or 4 bits shows. A difference of 1 is allowed for integer
      // rounding.
      for (unsigned y = 0; y < h; y += 7)
        for (unsigned x = 0; x < w; x += 3)
          if (std::abs(DibGray(dib, static_cast<int>(x), static_cast<int>(y)) -
                       RawGray(raw, static_cast<int>(x), static_cast<int>(y))) > 1)
            ++mismatches;
      EXPECT_EQ(mismatches, 0);
    }
}

TEST(SynthImages, CodeLineSitsInItsBandAtTheRightAndNothingElseIsInkedWhenPlain) {
  for (int dpi : {100, 300}) {
    SCOPED_TRACE(dpi);
    const auto raw = synth::RenderRawImage(Plain(dpi, 8), false);
    // 20 positions from 5/16 in at the right: x 6 - 5/16 - 20/8 .. 6 - 5/16
    EXPECT_GT(DarkIn(raw, 3.2, 3.0 / 16, 5.7, 3.0 / 16 + 0.117), 100 * dpi / 100);
    // The three empty rectangles lie above the band, left of the line's start at 3.1875 in, and
    // below the characters' feet.
    EXPECT_EQ(DarkIn(raw, 0, 0.4, 6.0, 2.75), 0);
    EXPECT_EQ(DarkIn(raw, 0, 0, 3.1, 0.4), 0);
    EXPECT_EQ(DarkIn(raw, 0, 0, 6.0, 3.0 / 16 - 0.02), 0);
  }
}

// The first and last columns holding dark pixels in the rows of a
// rectangle of inches (y up from the bottom).
std::pair<int, int> InkColumns(const std::vector<std::uint8_t>& raw, double y0, double y1) {
  const int w = static_cast<int>(U16(raw, 0)), h = static_cast<int>(U16(raw, 2)), dpi = static_cast<int>(U16(raw, 6));
  // Without any ink these starting values come back as {w, -1}, first past last, which a caller
  // can test for.
  int first = w, last = -1;
  for (int y = std::max(0, h - static_cast<int>(y1 * dpi)); y < std::min(h, h - static_cast<int>(y0 * dpi)); ++y)
    for (int x = 0; x < w; ++x)
      if (RawGray(raw, x, y) < 100) first = std::min(first, x), last = std::max(last, x);
  return {first, last};
}

TEST(SynthImages, TransportSpeedScalesTheColumnsOnly) {
  // A document carried 6 % fast is imaged 6 % shorter: the page and the
  // code line's ink span 0.94 of their columns, the rows are untouched.
  synth::DocumentSpec d = Plain(200, 8);
  const auto nominal = synth::RenderRawImage(d, false);
  d.front.scaleX = 0.94;
  const auto fast = synth::RenderRawImage(d, false);
  // 1200 columns become 1128.
  EXPECT_EQ(U16(fast, 0), static_cast<unsigned>(std::lround(6.0 * 200 * 0.94)));
  EXPECT_EQ(U16(fast, 2), U16(nominal, 2));
  const auto [f0, f1] = InkColumns(fast, 0.1, 0.4);
  const auto [n0, n1] = InkColumns(nominal, 0.1, 0.4);
  // Fails here if the nominal picture has no ink in the band, before its columns serve as the
  // reference.
  ASSERT_GE(n1, n0);
  EXPECT_NEAR(f0, n0 * 0.94, 1.5);
  EXPECT_NEAR(f1, n1 * 0.94, 1.5);
  // The point mapping must agree with the rendered picture: 3 in across lands on column 564, while
  // 1 in down stays at row 200.
  const synth::ImagePoint p = synth::ToImage(d, false, 3.0, 1.0);
  EXPECT_NEAR(p.x, 3.0 * 200 * 0.94, 1e-9);
  EXPECT_NEAR(p.y, 200.0, 1e-9);
}

TEST(SynthImages, GrayInkOnGrayPaperLeavesTheThresholdToTheCaller) {
  synth::DocumentSpec d = Plain(200, 8);
  d.front.paper = 0.7;
  d.front.ink = 0.35;
  const auto raw = synth::RenderRawImage(d, false);
  int lo = 255, hi = 0;
  const int w = static_cast<int>(U16(raw, 0)), h = static_cast<int>(U16(raw, 2));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      lo = std::min(lo, RawGray(raw, x, y));
      hi = std::max(hi, RawGray(raw, x, y));
    }
  // 0.35 and 0.7 of full white are about 89 and 178, so the limits leave room on both sides yet
  // rule out true black and white.
  EXPECT_GT(lo, 70);
  EXPECT_LT(hi, 190);
  d.front.bitsPerPixel = 1;
  // 60 lies below even the ink's gray, so the whole page turns white; 128 falls between ink and
  // paper and brings the line back.
  d.front.threshold = 60;
  EXPECT_EQ(DarkIn(synth::RenderRawImage(d, false), 0, 0, 6, 2.75), 0);
  d.front.threshold = 128;
  EXPECT_GT(DarkIn(synth::RenderRawImage(d, false), 0, 0, 6, 2.75), 100);
}

TEST(SynthImages, UpsideDownCopyAndDarkTrack) {
  synth::DocumentSpec d = Plain(200, 8);
  const auto upright = synth::RenderRawImage(d, false);
  d.front.rotate180 = true;
  const auto turned = synth::RenderRawImage(d, false);
  const int w = static_cast<int>(U16(upright, 0)), h = static_cast<int>(U16(upright, 2));
  for (int y = 0; y < h; y += 5)
    for (int x = 0; x < w; x += 5)
      ASSERT_EQ(RawGray(upright, x, y), RawGray(turned, w - 1 - x, h - 1 - y)) << x << "," << y;

  // The turn is undone first, so that the track is the only change from the upright picture.
  d.front.rotate180 = false;
  d.front.darkTrack = true;
  const auto tracked = synth::RenderRawImage(d, false);
  EXPECT_GT(U16(tracked, 0), U16(upright, 0));
  EXPECT_LT(RawGray(tracked, 2, 2), 40);
  const int tw = static_cast<int>(U16(tracked, 0)), th = static_cast<int>(U16(tracked, 2));
  EXPECT_LT(RawGray(tracked, tw - 3, th / 2), 40);
  EXPECT_GT(RawGray(tracked, tw / 2, th / 2), 200);
}

TEST(SynthImages, SameSeedSameBytesOtherSeedOtherNoise) {
  // A deck document stands in for Plain, whose noise is off and would leave the seed little to
  // change.
  synth::DocumentSpec d = synth::DefaultDeck(3, 1).docs[0];
  d.front.bitsPerPixel = 8;
  const auto a = synth::RenderPackedDib(d, false);
  EXPECT_EQ(a, synth::RenderPackedDib(d, false));
  d.seed += 1;
  EXPECT_NE(a, synth::RenderPackedDib(d, false));
}

// Centre row (from the top) of the dark pixels in a column range, within
// the code line's band (0.1 to 0.45 in above the bottom).
double InkRow(const std::vector<std::uint8_t>& raw, int x0, int x1) {
  const int h = static_cast<int>(U16(raw, 2)), dpi = static_cast<int>(U16(raw, 6));
  double sum = 0;
  int n = 0;
  for (int y = h - static_cast<int>(0.45 * dpi); y < h - static_cast<int>(0.1 * dpi); ++y)
    for (int x = x0; x < x1; ++x)
      if (RawGray(raw, x, y) < 100) { sum += y; ++n; }
  // The mean is weighted by dark pixels per row; -1, which is no row, means none were found.
  return n ? sum / n : -1;
}

TEST(SynthImages, DefectsAndSkewChangeThePictureAsSet) {
  const int dpi = 200;
  const synth::DocumentSpec base = Plain(dpi, 8);
  const auto clean = synth::RenderRawImage(base, false);
  const double band = DarkIn(clean, 3.2, 0.1, 5.8, 0.4);
  const int w = static_cast<int>(U16(clean, 0)), h = static_cast<int>(U16(clean, 2));

  synth::DocumentSpec d = base;
  d.front.inkSpread = 0.002;
  EXPECT_GT(DarkIn(synth::RenderRawImage(d, false), 3.2, 0.1, 5.8, 0.4), band * 1.1);
  // Each defect starts again from the base, so effects do not add up and the clean picture stays a
  // fair reference.
  d = base;
  d.front.voids = 3000;
  EXPECT_LT(DarkIn(synth::RenderRawImage(d, false), 3.2, 0.1, 5.8, 0.4), band * 0.95);
  d = base;
  d.front.spots = 20;
  EXPECT_GT(DarkIn(synth::RenderRawImage(d, false), 0, 0.5, 6, 2.75), 50);
  d = base;
  d.front.speckles = 50;
  const auto speckled = synth::RenderRawImage(d, false);
  int lone = 0;
  // The outermost pixels are skipped so that both side neighbours exist. A speckle counts when it
  // is dark between two light pixels in its row.
  for (int y = 1; y + 1 < h; ++y)
    for (int x = 1; x + 1 < w; ++x)
      lone += RawGray(speckled, x, y) < 60 && RawGray(speckled, x - 1, y) > 150 && RawGray(speckled, x + 1, y) > 150;
  EXPECT_GT(lone, 100);
  d = base;
  d.front.scratches = 2;
  const auto scratched = synth::RenderRawImage(d, false);
  int columns = 0;
  for (int x = 0; x < w; ++x) {
    int off = 0;
    for (int y = 0; y < h / 2; ++y) off += std::abs(RawGray(scratched, x, y) - RawGray(clean, x, y)) > 15;
    // A scratch must change nearly the full upper half of a column, over 270 of 275 rows, where no
    // code line interferes. Two scratches may share a column, hence one or two.
    columns += off > h / 2 - 5;
  }
  EXPECT_GE(columns, 1);
  EXPECT_LE(columns, 2);
  // skew: the line climbs towards its left end (clockwise turn about the centre)
  d = base;
  d.front.skewDeg = 2.0;
  const auto skewed = synth::RenderRawImage(d, false);
  const double left = InkRow(skewed, static_cast<int>(3.2 * dpi), static_cast<int>(3.8 * dpi));
  const double right = InkRow(skewed, static_cast<int>(5.1 * dpi), static_cast<int>(5.7 * dpi));
  // The windows' centres are 1.9 in apart, so 2 degrees shifts them by about 13.3 rows. Rows count
  // downwards, so a higher left end makes the difference positive.
  EXPECT_NEAR(right - left, std::tan(2.0 * 3.14159265 / 180) * 1.9 * dpi, 2.5);
  EXPECT_NEAR(InkRow(clean, static_cast<int>(3.2 * dpi), static_cast<int>(3.8 * dpi)),
              InkRow(clean, static_cast<int>(5.1 * dpi), static_cast<int>(5.7 * dpi)), 1.0);
}

TEST(SynthImages, RearCarriesNoCodeLine) {
  synth::DocumentSpec d = Plain(200, 8);
  // The rear takes over the plain settings, leaving the code line, still set in d, as the one
  // thing that could ink it.
  d.rear = d.front;
  const auto rear = synth::RenderRawImage(d, true);
  EXPECT_EQ(DarkIn(rear, 0, 0, 6, 2.75), 0);
  d.rear.decorations = true;
  d.rear.bitsPerPixel = 4;
  const auto endorsed = synth::RenderRawImage(d, true);
  EXPECT_EQ(U16(endorsed, 4), 4u);
  EXPECT_GT(DarkIn(endorsed, 0, 1.5, 3, 2.75), 100);
  EXPECT_EQ(DarkIn(endorsed, 3.2, 0.1, 5.8, 0.4), 0);
}

TEST(SynthImages, DebugDumpIsReadByNetpbm) {
  if (std::system("command -v pamfile >/dev/null 2>&1") != 0) GTEST_SKIP() << "netpbm's pamfile not installed";
  const std::string base = testing::TempDir() + "synth_dump";
  for (int bits : {1, 8, 24}) {
    SCOPED_TRACE(bits);
    synth::DocumentSpec d = Plain(100, bits);
    const std::string path = base + std::to_string(bits) + ".pnm";
    ASSERT_TRUE(synth::WritePgm(synth::RenderPackedDib(d, false), path));
    const std::string cmd = "pamfile " + path + " > " + path + ".txt 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream f(path + ".txt");
    const std::string info((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // An outside tool must find 6 by 2.75 in at 100 dpi in the header.
    EXPECT_NE(info.find("600 by 275"), std::string::npos) << info;
    std::remove(path.c_str());
    std::remove((path + ".txt").c_str());
  }
  EXPECT_FALSE(synth::WritePgm({1, 2, 3}, base + "bad.pnm"));
  std::vector<std::uint8_t> truncated = synth::RenderPackedDib(Plain(100, 8), false);
  // The header stays whole and still announces 275 rows, so the refusal has to come from comparing
  // it with the data's size.
  truncated.resize(truncated.size() / 2);
  EXPECT_FALSE(synth::WritePgm(truncated, base + "bad.pnm"));
  std::remove((base + "bad.pnm").c_str());
}

}  // namespace

namespace {

TEST(SynthImages, AbsurdSettingsAreBoundedNotFatal) {
  synth::DocumentSpec d;
  d.codeLine = std::string(300, '8');  // far wider than the page
  d.widthIn = 1e9;
  d.heightIn = -3;
  d.front.dpi = 100000;
  d.front.bitsPerPixel = 7;  // not a depth: colour
  d.front.blurSigma = 1e6;
  d.front.spots = 1e30;
  // Comparisons with NaN are false, so a bound written as a plain comparison can let it through.
  d.front.speckles = std::nan("");
  d.front.scratches = -4;
  const auto dib = synth::RenderPackedDib(d, false);
  ASSERT_GE(dib.size(), 40u);
  EXPECT_EQ(dib[14], 24);
  EXPECT_EQ(dib[4] | (dib[5] << 8) | (dib[6] << 16), 12 * 600);
  d.wave.maxSamples = ~std::size_t{0};
  d.wave.pw50In = -1;
  d.wave.jitter = 1e9;
  d.wave.speedScale = std::nan("");
  // Even with the largest possible cap requested, the result stays within 4194304 samples.
  EXPECT_LE(synth::RenderWaveform(d).size(), std::size_t{1} << 22);
}

}  // namespace
