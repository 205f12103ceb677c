// Black-and-white results judged against the clean ink truth of the
// synthetic cheque they were made from.
#pragma once
#include <cstdint>

#include "imaging/raw_image.h"
#include "platform/synth/ink_truth.h"

namespace imaging_test {

// The front of a cheque with its printed fields and an E13B code line, a
// little sensor noise.
synth::DocumentSpec TestCheque(int dpi, int bits, std::uint32_t seed);
// The courtesy amount written by hand in red ink where the printed one was.
void AmountInRed(synth::DocumentSpec& doc);
// Gray ink on tinted paper.
void GrayInkOnTint(synth::DocumentSpec& doc);

struct PixelRect {
  int x0, y0, x1, y1;   // source pixels [x0, x1) x [y0, y1)
};

struct BWScore {
  long ink = 0, inkFound = 0;        // truth ink pixels, and those with a black result pixel within 1
  long black = 0, blackOnInk = 0;    // black result pixels, and those with truth ink within 1
  double precision() const { return black ? static_cast<double>(blackOnInk) / black : 1.0; }
  double recall() const { return ink ? static_cast<double>(inkFound) / ink : 1.0; }
};

// The result's bit (i, b) stands for source pixel (b - dx, i + dy). Only
// source pixels inside the rectangle and on the paper count, one pixel of
// tolerance either way.
BWScore ScoreAgainstTruth(const RawImage* bw, int dx, int dy, const synth::InkTruth& truth, const PixelRect& area);

// The rectangle of source pixels of one code-line character of the front
// (CodeLineLayout), grown by `grow` pixels.
PixelRect CharBoxPixels(const synth::DocumentSpec& doc, const synth::CharBox& box, int dpi, int grow);

// Bounding box of black result pixels (as source pixels) inside area; an
// empty rectangle (x0 >= x1) when none.
PixelRect BlackBounds(const RawImage* bw, int dx, int dy, const PixelRect& area);
// The same of the truth's ink.
PixelRect InkBounds(const synth::InkTruth& truth, const PixelRect& area);

}  // namespace imaging_test
