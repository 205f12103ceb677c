// 16-bin gray histograms of 4- and 8-bit raw images, the levels the
// gray-to-black-and-white converters and the best-image scan pick from.
//
// Bin of an 8-bit pixel: value >> 4 (16 levels a bin); bin of a 4-bit pixel:
// the nibble itself. Both calls clear bins 0 to 15 first (4- and 8-bit
// images only) and write nothing beyond them; other depths leave the bins
// untouched. Neither keeps state or allocates.
#pragma once

#include "imaging/raw_image.h"

constexpr int kHistogramBins = 16;

enum HistogramMode : int {
  // Eight sampled columns a row: 8-bit columns k x (w / 9), 4-bit the low
  // nibbles (right pixels) of the bytes k x (w / 18), k = 1 to 8.
  kHistogramSampled = 0,
  // Every pixel (any mode value other than 0 and 2 means this too).
  kHistogramFull = 1,
  // Sampled, below the dark top rows: rows are skipped from the top while
  // fewer than three of a row's samples are light (bin above 8) and the row
  // lies in the top half; counting starts at the row after the first light
  // one, or at h / 2 when none of the top half is light. funcGetHistogram
  // only; funcMiniGetHistogram counts every pixel for it.
  kHistogramBelowDarkTop = 2,
};

// The histogram of the whole image into bins[0..15]. Answers 1; -552 for a
// missing image or bins (nothing written).
int funcGetHistogram(const RawImage* image, int mode, int* bins);

// The histogram of rows top to bottom - 1 and columns left to right - 1:
// mode 0 samples eight columns (8-bit: left + k x ((right - left) / 9);
// 4-bit: the low nibbles of bytes left / 2 + k x ((right - left) / 18)),
// any other mode counts every pixel (4-bit: both nibbles of the bytes
// left / 2 to (right + 1) / 2 - 1). Answers -552 when top >= bottom or
// left >= right + 18 (nothing written), or for a missing image or bins;
// else 1. The rectangle is clamped to the image; one left empty by that,
// or with right <= left, clears the bins and counts nothing.
int funcMiniGetHistogram(const RawImage* image, int mode, int* bins, int top, int left, int bottom, int right);

// Walks over the 16 bins from one end, as the converters pick their
// levels: the first bin at which the running count reaches `need`, going
// no further than `stop`, with the count up to and including that bin.
struct HistogramWalk {
  int bin;
  long count;
};
// From bin 0 up (stop: the highest bin taken).
HistogramWalk funcHistogramFromDark(const int* bins, long need, int stop);
// From bin 15 down (stop: the lowest bin taken).
HistogramWalk funcHistogramFromLight(const int* bins, long need, int stop);
// The sum of the 16 bins.
long funcHistogramTotal(const int* bins);
