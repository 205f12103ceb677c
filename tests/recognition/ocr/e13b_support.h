// Shared helpers of the E13B reader's tests: synthetic cheques and where
// their code-line characters landed in the reader's working image, bitmaps
// drawn in code, TIFF files written through libtiff, and a fixture that
// puts the reader's module state back to its state at load.
#pragma once
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdint>
#include <string>
#include <vector>

#include "imaging/raw_image.h"
#include "platform/synth/synth.h"
#include "tests/recognition/ocr/e13b_degrade.h"
#include "recognition/ocr/e13b_boxes.h"

namespace e13b_test {

// A character as printed, in working-image pixels at 200 dpi (inclusive).
struct TruthBox {
  char ch;
  int left, top, right, bottom;
};

// A plain cheque: no decorations, ideal paper and ink, no blur or noise.
synth::DocumentSpec CleanCheque(std::uint32_t seed, const std::string& line, int dpi);

// The shared folder's GnuMICR outlines (drawn from the Canadian Payments
// Association's dimensions, independent of the synthesiser's glyph data),
// or "" when the folder is absent (QUOR_SHARED_DIR).
std::string GnuMicrFile();

// The front's character boxes of the code line at 200 dpi working
// resolution (scaled from the page's own), as the skew and a 180-degree
// turn placed them.
std::vector<TruthBox> TruthBoxes(const synth::DocumentSpec& doc);

// A 1-bit RawImage record of the front.
std::vector<std::uint8_t> RenderFront(const synth::DocumentSpec& doc);
inline RawImage* AsRaw(std::vector<std::uint8_t>& b) { return reinterpret_cast<RawImage*>(b.data()); }

// A blank 1-bit RawImage record (1 = black).
std::vector<std::uint8_t> BlankRaw(int width, int height, int dpi);
void SetPixel(std::vector<std::uint8_t>& raw, int x, int y);
// Fills the inclusive rectangle.
void FillRect(std::vector<std::uint8_t>& raw, int x0, int y0, int x1, int y1);

// A 1-bit RawImage of a 1700 x 733 page at 200 dpi (the pages of the real
// code lines) holding only a cut from one of them: the text file
// real_cuts/<name>.txt beside these tests, '#' black, its first line (not
// a comment) the cut's top-left column and row on the page. Fails the
// test when the file does not read.
std::vector<std::uint8_t> RealCutPage(const std::string& name);

// The tags of a one-strip bilevel page (white is 0) at the given
// resolution in dpi.
void SetBilevelPage(TIFF* t, int width, int height, int dpi, int compression);

// Writes the 1-bit RawImage as a TIFF through libtiff: Group 4 unless
// compression says otherwise (a libtiff COMPRESSION_* value), one strip,
// the given resolution in dpi.
void WriteTiff(const std::string& hostPath, const RawImage* image, int compression = 4, int pages = 1);

// The working image's pixel, from the reader's own module state.
bool WorkBlack(int x, int y);

// Puts the reader's state back: no image, an empty box list, the default
// band, the verification counters at 0, the parameters at their values at
// load.
// A gtest case name of letters and digits from a condition's name.
std::string CaseName(const char* condition);

class E13BFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

}  // namespace e13b_test
