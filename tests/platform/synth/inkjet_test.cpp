// The ink-jet endorser's print on the rear: a text that an OCR engine
// reads where the head put it, in every depth; a bitmap dot for dot where
// the head's geometry says, the right way up; and a rear not printed on
// exactly as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/synth/synth.h"
#include "tests/platform/synth/ft_oracle.h"
#include "tests/platform/synth/ocr_reader.h"

namespace {

constexpr double kPitch = 1.0 / 96;

synth::DocumentSpec Cheque() { return synth::DefaultDeck(5, 1).docs.at(0); }

// The band the head's nozzles cover on the rear, inches from its top edge.
struct Band {
  double top, bottom;
};
Band BandOf(const synth::DocumentSpec& d, const synth::InkJetHead& h) {
  const double bottom = d.heightIn - h.bottomIn;
  return {bottom - h.nozzles * h.pitchIn, bottom};
}

TEST(SynthInkJet, TextReadsWhereTheHeadPrintedItInEveryDepth) {
  if (!ocr_test::Available()) GTEST_SKIP() << ocr_test::kMissing;
  struct Case {
    int bits, dpi, nozzles;
    double atIn;
    const char* text;
  } cases[] = {
      {1, 200, 16, 1.25, "FOR DEPOSIT ONLY 0042"},
      {8, 200, 24, 0.5, "Paid Harbor Savings 1931"},
      {24, 300, 16, 2.75, "ENDORSED 7 BY TARNWELL"},
      {4, 200, 12, 1.0, "No 4417 RECEIVED"},
  };
  const std::string pnm = ocr_test::TempImagePath("synth_inkjet", ".pnm");
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bits << " bit, " << c.dpi << " dpi, " << c.nozzles << " nozzles: " << c.text);
    synth::DocumentSpec d = Cheque();
    d.rear.bitsPerPixel = c.bits;
    d.rear.dpi = c.dpi;
    synth::InkJetPrint p;
    p.head.nozzles = c.nozzles;
    p.atIn = c.atIn;
    p.text = c.text;
    d.rearPrint.push_back(p);
    ASSERT_TRUE(synth::WritePgm(synth::RenderPackedDib(d, true), pnm));
    std::size_t distance = 0;
    const ocr_test::Text read = ocr_test::Closest(ocr_test::ReadLines(pnm), c.text, &distance);
    EXPECT_LE(distance, 1u) << "read \"" << read.text << "\"";
    // It starts at its place behind the leading edge (the rear's left
    // end), its ink within the head's band.
    const Band band = BandOf(d, p.head);
    EXPECT_NEAR(read.left, c.atIn * c.dpi, 0.04 * c.dpi);
    EXPECT_GE(read.top, (band.top - 0.02) * c.dpi);
    EXPECT_LE(read.bottom, (band.bottom + 0.02) * c.dpi);
    EXPECT_GT(read.bottom - read.top, 0.5 * c.nozzles * kPitch * c.dpi) << "the text fills the head";
  }
  std::remove(pnm.c_str());
}

// An L of dots on a clean rear: a bar down the first four columns and one
// along the lowest four nozzles, 41 columns long; a row past the nozzles
// full of dots that the head has no nozzle for.
TEST(SynthInkJet, BitmapLandsDotForDotTheRightWayUp) {
  synth::DocumentSpec d;
  d.codeLine = ":021000021: 1234567<";
  synth::ImageSettings& r = d.rear;
  r.bitsPerPixel = 8;
  r.dpi = 200;
  r.noise = r.blurSigma = 0;
  r.paper = 1.0;
  r.ink = 0.0;
  r.tintR = r.tintG = r.tintB = 1.0;
  r.decorations = false;
  synth::InkJetPrint p;
  p.atIn = 2.0;
  p.columns = 41;
  p.rows = 17;
  const std::size_t stride = 6;
  p.dots.assign(stride * 17, 0);
  auto dot = [&](int c, int row) { p.dots[static_cast<std::size_t>(row) * stride + c / 8] |= 0x80 >> (c % 8); };
  for (int row = 0; row < 17; ++row)
    for (int c = 0; c < 41; ++c)
      if (c < 4 || row >= 12) dot(c, row);
  d.rearPrint.push_back(p);
  const synth_test::Coverage ink = synth_test::FromRaw(synth::RenderRawImage(d, true));

  const Band band = BandOf(d, p.head);
  const double px = 200.0, slack = 0.6 * kPitch * px;  // a drop reaches a little past its cell
  int x0 = ink.w, x1 = -1, y0 = ink.h, y1 = -1;
  for (int y = 0; y < ink.h; ++y)
    for (int x = 0; x < ink.w; ++x)
      if (ink.At(x, y) > 0.5) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
      }
  EXPECT_NEAR(x0, p.atIn * px, slack);
  EXPECT_NEAR(x1 + 1, (p.atIn + 41 * kPitch) * px, slack);
  EXPECT_NEAR(y0, band.top * px, slack);
  EXPECT_NEAR(y1 + 1, band.bottom * px, slack) << "the row past the 16 nozzles is not printed";
  // Ink in the L, paper in its open corner (the top right).
  auto mean = [&](double c0, double c1, double r0, double r1) {
    double sum = 0;
    int n = 0;
    for (int y = static_cast<int>((band.top + r0 * kPitch) * px); y < static_cast<int>((band.top + r1 * kPitch) * px); ++y)
      for (int x = static_cast<int>((p.atIn + c0 * kPitch) * px); x < static_cast<int>((p.atIn + c1 * kPitch) * px); ++x, ++n)
        sum += ink.At(x, y);
    return sum / n;
  };
  EXPECT_GT(mean(0.5, 3.5, 0.5, 11), 0.9) << "the upright bar down the first columns";
  EXPECT_GT(mean(5, 40, 12.5, 15.5), 0.9) << "the bar along the lowest nozzles";
  EXPECT_LT(mean(6, 40, 0, 10.5), 0.02) << "the open corner";
}

// Nothing printed, an empty print, or a print whose columns all fall past
// the trailing edge: the rear is the one drawn without a print, to the
// byte; the front never carries the print.
TEST(SynthInkJet, ARearNotPrintedOnStaysAsItWas) {
  for (int bits : {1, 8, 24}) {
    SCOPED_TRACE(bits);
    synth::DocumentSpec plain = Cheque();
    plain.front.bitsPerPixel = plain.rear.bitsPerPixel = bits;
    const std::vector<std::uint8_t> rear = synth::RenderPackedDib(plain, true);
    synth::DocumentSpec printed = plain;
    synth::InkJetPrint off;
    off.text = "PAST THE END";
    off.atIn = plain.widthIn + 0.05;
    printed.rearPrint = {synth::InkJetPrint{}, off};
    EXPECT_EQ(synth::RenderPackedDib(printed, true), rear);
    printed.rearPrint.back().atIn = 1.0;
    EXPECT_NE(synth::RenderPackedDib(printed, true), rear);
    EXPECT_EQ(synth::RenderPackedDib(printed, false), synth::RenderPackedDib(plain, false));
  }
}

}  // namespace
