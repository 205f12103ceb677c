// The CMC7 reader's dark-pixel profiles of the gray image, and the
// code-line band among its bottom rows.
#pragma once
#include <cstdint>

#include "recognition/ocr/cmc7_table.h"

// Dark pixels of each column first..last-1 over rows top..bottom, into
// profile[0 .. last-first-1]; answers their sum. Empty ranges, ranges
// outside the image and thresholds outside 0..255 answer 0 and fill
// nothing.
long funcCMC7ColumnProfile(const std::uint8_t* pixels, int width, int height, int top, int first, int bottom,
                           int last, int threshold, int* profile);
// The same per row: dark pixels of each row top..bottom over columns
// first..last-1, into profile[0 .. bottom-top].
long funcCMC7RowProfile(const std::uint8_t* pixels, int width, int height, int top, int first, int bottom,
                        int last, int threshold, int* profile);

// The code-line band among the 226 bottom rows at the current threshold:
// its top and bottom rows. False when there is none.
bool funcCMC7FindBand(const std::uint8_t* pixels, int width, int height, int* top, int* bottom);
