// Fixed-threshold gray to black-and-white conversion: every pixel at or
// below the level becomes black. The red-ink filter (red_filter.h) runs on
// the image first.
#pragma once
#include <cstddef>

#include "imaging/raw_image.h"

// Bytes of the 1-bit result of an image of the size: 8 + h x ((w + 7) / 8);
// 0 for a size without pixels.
std::size_t funcThresholdResultBytes(int width, int height);

// Runs funcThresholdRedFilter on the image with the red-filter setting
// (parameter 171), which may paint medium-gray marks of an 8-bit image
// black, then writes into result a 1-bit image of the same size and dpi,
// black where the pixel (8-bit: its value; 4-bit: its nibble x 16; 24-bit:
// red[R] + green[G] + blue[B] of the byte luma tables) is at or below the
// level. The result header is written for any
// depth. 0; -552 for a missing image or result, a depth other than 4, 8
// and 24 (after the filter and the header), or a size without pixels.
int funcConvGrayImageThresholdBW(RawImage* image, int level, int redFilter, RawImage* result);
// The same with the result buffer's size: -552, with nothing done at all,
// when the result does not fit.
int funcConvGrayImageThresholdBW(RawImage* image, int level, int redFilter, RawImage* result,
                                 std::size_t resultCapacity);
