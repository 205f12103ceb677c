// Shared helpers of the quality-analysis tests: canvases drawn in code (the
// scanner's black track around white paper), written as single-strip Group
// 4 TIFFs by libtiff and loaded into the IQABitmap, and a fixture that puts
// the module's state back.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "imaging/raw_image.h"
#include "platform/synth/synth.h"
#include "platform/testing/sandbox.h"
#include "tests/codecs/bilevel/bw_fixtures.h"

namespace iqa_test {

using bwtest::Page;

// "MICR Gray Threshold" as a fresh ini file gives it: the threshold the
// tests hand the loader of gray RawImages (1-bit ones do not use it).
constexpr int kGrayThreshold = 96;

// How libtiff writes a canvas.
struct TiffOptions {
  float xResolution = 200, yResolution = 200;
  int unit = 2;             // RESUNIT_INCH; 3 centimetre
  bool blackIsZero = false; // PHOTOMETRIC_MINISBLACK (pixels written inverted)
};

// An all-black track with white paper [x0, x1) x [y0, y1) on it.
Page Track(int width, int height, int x0, int y0, int x1, int y1);
void Clear(Page& p, int x0, int y0, int x1, int y1);  // clipped, exclusive ends
// A line of `thickness` rows (or columns for a steep one) from (x0, y0) to
// (x1, y1), both ends included.
void Line(Page& p, int x0, int y0, int x1, int y1, int thickness = 1);
// White paper of w x h turned by `degrees` about the canvas centre, on a
// black track.
Page SkewedDocument(int width, int height, int paperWidth, int paperHeight, double degrees);

// The canvas as a TIFF file at a host path, or as its bytes.
void WriteTiff(const std::string& hostPath, const Page& p, const TiffOptions& o = {});
std::vector<std::uint8_t> TiffBytes(const Page& p, const TiffOptions& o = {});

// The bitmap as a Page (width x height of the IQABitmap).
Page BitmapPage();
// Pixels that differ between two pages of one size, ignoring nothing.
long Differences(const Page& a, const Page& b);

// A cheque of the default deck as the scanner's camera sees it, its
// printed fields and all: 1 bit at 200 dpi, level on the track (the deck's
// skew of up to a degree would drift its long lines past the line search's
// 16 rows), on the dark track or cut out of it.
synth::DocumentSpec Cheque(std::uint32_t seed, bool darkTrack = true);
// A side rendered as a RawImage record.
std::vector<std::uint8_t> RawOf(const synth::DocumentSpec& doc, bool rear = false);
inline RawImage* AsRaw(std::vector<std::uint8_t>& raw) { return reinterpret_cast<RawImage*>(raw.data()); }
// Where a rectangle of the front lands in a bitmap whose auto-crop took
// `cropped` pixels off the left and the top.
synth::PixelBox InBitmap(const synth::DocumentSpec& doc, const synth::Rect& r, int left = 0, int top = 0);

// Resets the quality-analysis state and the parameter store; a sandbox for
// the files. Load() writes a canvas with libtiff and loads it.
class IqaTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // LoadIQAMemory on a libtiff file of the canvas; its result.
  int Load(const Page& p, const TiffOptions& o = {});
  // The same canvas as a 1-bit RawImage through LoadIQAMemoryFromMem.
  int LoadRaw(const Page& p, int dpi = 200);
  // A side of a synthetic document through LoadIQAMemoryFromMem.
  int LoadSide(const synth::DocumentSpec& doc, bool rear = false);
  plat::testing::Sandbox sb;
};

}  // namespace iqa_test
