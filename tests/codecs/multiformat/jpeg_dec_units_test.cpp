// Pieces of the JPEG reader with exact expected values: the IDCT and its
// multipliers, colour conversion, Huffman derivation, the header's frame
// values, palettes and resolution, the comment reader, gray identity
// output, and one-component frames whatever their sampling factors.
#include <gtest/gtest.h>

#include <algorithm>

#include "codecs/multiformat/jpeg_dec.h"
#include "tests/codecs/multiformat/jpeg_dec_test_util.h"

using namespace jpeg_test;

namespace {

TEST(JpegPixelPath, InverseDctOfADcBlockAndTheScaleTable) {
  EXPECT_EQ(funcJPEGAanScale(0), 16384);
  EXPECT_EQ(funcJPEGAanScale(1), 22725);
  EXPECT_EQ(funcJPEGAanScale(7), 4520);
  EXPECT_EQ(funcJPEGAanScale(63), 1247);
  JPEGQuantTable q{};
  for (auto& v : q.values) v = 16;
  funcJPEGMultiplierTable(nullptr, &q);
  EXPECT_EQ(q.multipliers[0], 64);
  EXPECT_EQ(q.tableState, 2);
  for (auto idct : {funcJPEGInverseDCT, funcJPEGInverseDCTMmx}) {
    std::int16_t block[64] = {10};
    idct(q.multipliers, block);
    for (int i = 0; i < 64; ++i) ASSERT_EQ(block[i], 148) << i;
  }
  // Both forms stay within one level of each other on blocks of image range.
  std::mt19937 rng(3);
  for (int trial = 0; trial < 200; ++trial) {
    std::int16_t a[64], b[64];
    for (int i = 0; i < 64; ++i) a[i] = b[i] = static_cast<std::int16_t>(i < 10 ? static_cast<int>(rng() % 11) - 5 : 0);
    funcJPEGInverseDCT(q.multipliers, a);
    funcJPEGInverseDCTMmx(q.multipliers, b);
    for (int i = 0; i < 64; ++i) ASSERT_LE(std::abs(a[i] - b[i]), 1) << trial;
  }
}

// The "MMX" form as plain 16-bit lane arithmetic, one value at a time:
// sums wrap, each multiply keeps the high half of (v << 2) x c.
std::int16_t W(int v) { return static_cast<std::int16_t>(v); }
std::int16_t Hi(std::int16_t v, int c) { return W((W(static_cast<std::uint16_t>(v) << 2) * c) >> 16); }
void LaneButterfly(const std::int16_t* x, std::int16_t* o) {
  const std::int16_t t10 = W(x[0] + x[4]), t11 = W(x[0] - x[4]), t13 = W(x[2] + x[6]);
  const std::int16_t t12 = W(Hi(W(x[2] - x[6]), 23170) - t13);
  const std::int16_t e0 = W(t10 + t13), e3 = W(t10 - t13), e1 = W(t11 + t12), e2 = W(t11 - t12);
  const std::int16_t z13 = W(x[5] + x[3]), z10 = W(x[5] - x[3]), z11 = W(x[1] + x[7]), z12 = W(x[1] - x[7]);
  const std::int16_t o7 = W(z11 + z13), o11 = Hi(W(z11 - z13), 23170);
  const std::int16_t o12 = W(Hi(z10, -12540) + Hi(z12, 30273)), o10 = W(Hi(z10, -30353) + Hi(z12, -12540));
  const std::int16_t o6 = W(o12 - o7), o5 = W(o11 - o6), o4 = W(o10 + o5);
  const std::int16_t r[8] = {W(e0 + o7), W(e1 + o6), W(e2 + o5), W(e3 - o4),
                             W(e3 + o4), W(e2 - o5), W(e1 - o6), W(e0 - o7)};
  std::copy(r, r + 8, o);
}
void LaneIdct(const std::int16_t* m, std::int16_t* block) {
  std::int16_t work[64], x[8], out[8];
  for (int col = 0; col < 8; ++col) {
    for (int r = 0; r < 8; ++r) x[r] = W(block[8 * r + col] * m[8 * r + col]);
    LaneButterfly(x, out);
    for (int r = 0; r < 8; ++r) work[8 * col + r] = out[r];
  }
  for (int row = 0; row < 8; ++row) {
    for (int i = 0; i < 8; ++i) x[i] = work[8 * i + row];
    LaneButterfly(x, out);
    for (int i = 0; i < 8; ++i) block[8 * row + i] = static_cast<std::int16_t>(std::clamp((out[i] >> 5) + 128, 0, 255));
  }
}

TEST(JpegPixelPath, MmxInverseDctIsTheLaneArithmetic) {
  std::mt19937 rng(11);
  for (int trial = 0; trial < 2000; ++trial) {
    std::int16_t m[64], a[64], b[64];
    // Image-range blocks, then anything at all (sums and products wrap).
    const bool wild = trial >= 1000;
    for (int i = 0; i < 64; ++i) {
      m[i] = W(wild ? static_cast<int>(rng()) : 1 + static_cast<int>(rng() % 200));
      a[i] = b[i] = W(wild ? static_cast<int>(rng()) : (i < 12 ? static_cast<int>(rng() % 61) - 30 : 0));
    }
    LaneIdct(m, a);
    funcJPEGInverseDCTMmx(m, b);
    for (int i = 0; i < 64; ++i) ASSERT_EQ(a[i], b[i]) << trial << "/" << i;
  }
}

TEST(JpegPixelPath, GrayAndNeutralColourConvertExactly) {
  // A flat 16x16 file: every Y, Cb, Cr sample the same.
  codec_test::Picture flat;
  flat.width = flat.height = 16;
  flat.channels = 3;
  flat.pixels.assign(16 * 16 * 3, 100);
  const Bytes jpeg = MakeJpeg(flat, "-quality 100 -sample 1x1");
  const Result rgb = Decode(jpeg);
  ASSERT_EQ(rgb.decode, 0);
  for (std::size_t i = 0; i < rgb.picture.pixels.size(); ++i) ASSERT_EQ(rgb.picture.pixels[i], 100);
  // Swapped chroma order on a red picture puts red's strength into blue.
  codec_test::Picture red = flat;
  for (std::size_t i = 0; i < red.pixels.size(); i += 3) {
    red.pixels[i] = 220;
    red.pixels[i + 1] = 30;
    red.pixels[i + 2] = 40;
  }
  const Bytes r = MakeJpeg(red, "-quality 100 -sample 1x1");
  Options swapped;
  swapped.outputKind = 4;
  const Result s = Decode(r, swapped);
  ASSERT_EQ(s.decode, 0);
  EXPECT_LT(s.picture.pixels[0], 120);
  EXPECT_GT(s.picture.pixels[2], 120);
  // All-channel multiplier 4096 doubles before clamping.
  Options doubled;
  doubled.adjust[4] = 4096;
  const Result d = Decode(jpeg, doubled);
  ASSERT_EQ(d.decode, 0);
  EXPECT_EQ(d.picture.pixels[0], 200);
  // All-channel addition on gray output.
  Options added;
  added.outputKind = 1;
  added.adjust[0] = -30;
  const Result a = Decode(jpeg, added);
  ASSERT_EQ(a.decode, 0);
  EXPECT_EQ(a.picture.pixels[0], 70);
}

TEST(JpegPixelPath, GrayIdentityGivesTheSameBytesAsTheMapper) {
  const Bytes colour = MakeJpeg(Synth(77, 50, 3, 6), "-sample 2x2");
  Options o;
  o.outputKind = 1;
  const Result fast = Decode(colour, o);
  ASSERT_EQ(fast.decode, 0);
  // Through the RGB converter and the gray mapper: same first bytes.
  Options slow;
  slow.outputKind = 1;
  slow.adjust[4] = 2048;   // a neutral multiplier takes the converting path
  const Result mapped = Decode(colour, slow);
  ASSERT_EQ(mapped.decode, 0);
  EXPECT_EQ(fast.picture.pixels, mapped.picture.pixels);
}

TEST(JpegPixelPath, OneComponentAsRgbTriples) {
  const Bytes gray = MakeJpeg(Synth(30, 20, 1, 4), "-grayscale");
  Options g;
  g.outputKind = 1;
  const Result levels = Decode(gray, g);
  for (int kind : {3, 4}) {
    Options o;
    o.outputKind = kind;
    const Result r = Decode(gray, o);
    ASSERT_EQ(r.decode, 0) << kind;
    ASSERT_EQ(r.picture.pixels.size(), 3 * levels.picture.pixels.size());
    for (std::size_t i = 0; i < levels.picture.pixels.size(); ++i)
      for (int c = 0; c < 3; ++c) ASSERT_EQ(r.picture.pixels[3 * i + c], levels.picture.pixels[i]);
  }
}

TEST(JpegPixelPath, PalettesAndDither) {
  const Bytes jpeg = MakeJpeg(Synth(60, 40, 3, 3), "-sample 2x1");
  for (int dither = 0; dither < 3; ++dither) {
    Options o;
    o.outputKind = 0;
    o.dither = dither;
    o.colours = 216;
    const Result r = Decode(jpeg, o);
    ASSERT_EQ(r.decode, 0) << dither;
    ASSERT_EQ(r.picture.pixels.size(), 60u * 40u);
    // Indexes into a 6x6x6 cube, whose colours stay near the true ones.
    const Result rgb = Decode(jpeg);
    double err = 0;
    for (std::size_t i = 0; i < r.picture.pixels.size(); ++i) {
      ASSERT_LT(r.picture.pixels[i], 216);
      for (int c = 0; c < 3; ++c)
        err += std::abs(gPalette[3 * r.picture.pixels[i] + c] - rgb.picture.pixels[3 * i + c]);
    }
    EXPECT_LT(err / (3.0 * 60 * 40), 30.0) << dither;
  }
}

TEST(JpegHuffman, DerivedTablesFollowTheCanonicalCodes) {
  JPEGHuffTable t{};
  // Lengths: two of 2 bits, one of 3, one of 9.
  t.bits[2] = 2;
  t.bits[3] = 1;
  t.bits[9] = 1;
  t.values[0] = 0xA;
  t.values[1] = 0xB;
  t.values[2] = 0xC;
  t.values[3] = 0xD;
  ASSERT_EQ(funcJPEGDeriveHuffman(nullptr, &t), 1);
  EXPECT_EQ(t.maxCode[1], -1);   // no codes of one bit
  EXPECT_EQ(t.maxCode[2], 1);
  EXPECT_EQ(t.maxCode[3], 4);
  EXPECT_EQ(t.maxCode[8], -1);
  EXPECT_EQ(t.minCode[9], 5 << 6);
  EXPECT_EQ(t.maxCode[17], 0xFFFFF);
  EXPECT_EQ(t.lookLength[0x00], 2);
  EXPECT_EQ(t.lookValue[0x7F], 0xB);
  EXPECT_EQ(t.lookValue[0x80], 0xC);
  EXPECT_EQ(t.lookLength[0xA0], 0);   // the 9-bit code goes the slow way
  // The slow path finds the 9-bit code 101000000.
  JPEGBitReader r{};
  const std::uint8_t data[] = {0xA0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
  r.next = data;
  r.end = data + sizeof data;
  EXPECT_EQ(funcJPEGHuffDecode(&r, &t), 0xD);
}

TEST(JpegHeader, FrameValuesResolutionAndOneComponentSampling) {
  // JFIF density: units 2 (per centimetre) at byte 11, X density after it.
  auto density = [](Bytes b, int units, int x) {
    b[2 + 11] = static_cast<std::uint8_t>(units);
    b[2 + 12] = static_cast<std::uint8_t>(x >> 8);
    b[2 + 13] = static_cast<std::uint8_t>(x);
    return b;
  };
  const Bytes gray = density(MakeJpeg(Synth(33, 21, 1, 1), "-grayscale"), 2, 118);
  Result r = Decode(gray, Options{});
  ASSERT_EQ(r.init, 1);
  EXPECT_EQ(r.ds.width, 33);
  EXPECT_EQ(r.ds.height, 21);
  EXPECT_EQ(r.ds.bitsPerPixel, 8);
  EXPECT_EQ(r.ds.componentCount, 1);
  EXPECT_EQ(r.ds.dpi, 299);
  EXPECT_STREQ(r.ds.formatTag, "JPEG");
  EXPECT_EQ(gPalette[3 * 77], 77);   // gray ramp
  EXPECT_EQ(Decode(density(MakeJpeg(Synth(33, 21, 3, 1), ""), 1, 200), Options{}).ds.dpi, 200);
  EXPECT_EQ(Decode(MakeJpeg(Synth(33, 21, 3, 1), "-progressive"), Options{}).ds.progressive, 1);
  // One component whose frame header claims other factors is still coded
  // block by block: patching 1x1 to 2x1, 1x2 or 2x2 changes nothing.
  Options o;
  o.outputKind = 1;
  const Result plain = Decode(gray, o);
  ASSERT_EQ(plain.decode, 0);
  for (std::uint8_t hv : {0x21, 0x12, 0x22, 0x44}) {
    Bytes b = gray;
    for (std::size_t i = 2; i + 11 < b.size(); ++i)
      if (b[i] == 0xFF && b[i + 1] == 0xC0) {
        b[i + 11] = hv;
        break;
      }
    const Result p = Decode(b, o);
    ASSERT_EQ(p.decode, 0) << std::hex << int(hv);
    EXPECT_EQ(p.picture.pixels, plain.picture.pixels) << std::hex << int(hv);
  }
}

TEST(JpegHeader, CommentsStopAtTheBuffer) {
  Bytes b = MakeJpeg(Synth(16, 16, 1, 1), "-grayscale");
  std::string text(100, 'c');
  Bytes com = {0xFF, 0xFE, 0x00, 102};
  com.insert(com.end(), text.begin(), text.end());
  Bytes second = {0xFF, 0xFE, 0x00, 5, 'a', 'b', 'c'};
  b.insert(b.begin() + 2, second.begin(), second.end());
  b.insert(b.begin() + 2, com.begin(), com.end());
  DecompStruct ds;
  funcClearDecompStruct(&ds);
  ds.memBase = b.data();
  ds.memSize = static_cast<std::int64_t>(b.size());
  char buffer[64];
  std::memset(buffer, 0x7E, sizeof buffer);
  std::uint16_t dropped = 0;
  EXPECT_EQ(funcJPEGReadComments(&ds, buffer, 50, &dropped), 1);
  EXPECT_EQ(std::string(buffer), std::string(49, 'c'));
  EXPECT_EQ(dropped, 51 + 3);   // the second comment finds no room
  for (int i = 50; i < 64; ++i) EXPECT_EQ(buffer[i], 0x7E) << i;
  char big[200];
  EXPECT_EQ(funcJPEGReadComments(&ds, big, sizeof big, &dropped), 2);
  EXPECT_EQ(dropped, 0);
  EXPECT_EQ(std::string(big + 101), "abc");
  EXPECT_EQ(ds.inputWindow, nullptr);
}

TEST(JpegRows, StripsComeInOrderFromTheFirstCroppedRow) {
  // 16-row MCUs, first row 20: the first strip is rows 20 to 31.
  const Bytes jpeg = MakeJpeg(Synth(40, 64, 3, 2), "-sample 2x2");
  Options o;
  o.firstRow = 20;
  const Result r = Decode(jpeg, o);
  ASSERT_EQ(r.decode, 0);
  ASSERT_FALSE(r.strips.empty());
  EXPECT_EQ(r.strips[0], std::make_pair(0, 12));
  EXPECT_EQ(r.strips.back().second, 44);
  // A crop ending on an MCU row's edge gives no empty strip after it.
  Options edge;
  edge.firstRow = 16;
  edge.outHeight = 16;
  const Result e = Decode(jpeg, edge);
  ASSERT_EQ(e.decode, 0);
  ASSERT_EQ(e.strips.size(), 1u);
  EXPECT_EQ(e.strips[0], std::make_pair(0, 16));
  // outWidth beyond the edge is clipped to it.
  Options wide;
  wide.firstColumn = 30;
  wide.outWidth = 500;
  const Result w = Decode(jpeg, wide);
  ASSERT_EQ(w.decode, 0);
  EXPECT_EQ(w.ds.outWidth, 10);
  EXPECT_EQ(w.picture.width, 10);
}

}  // namespace
