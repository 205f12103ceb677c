// The input side the gray-to-black-and-white converters share: the image
// sizes they take, and the 8-bit gray copy that a colour image is turned
// into before it is converted.
#pragma once
#include <cstdlib>
#include <memory>

#include "imaging/raw_image.h"

// Images up to 2048 x 940 are taken at any resolution setting, larger ones
// up to 3072 x 1500 only while parameter 6 is 4 (300 dpi); none lower than
// 108 rows, none without a pixel.
bool funcGrayConvertSizeAccepted(int width, int height);

struct RawFree {
  void operator()(void* p) const { std::free(p); }
};
using RawBuffer = std::unique_ptr<RawImage, RawFree>;

// The image the converter works on: a 24-bit image's 8-bit gray copy, in a
// buffer of 8 + w x h bytes that `copy` owns, or the image itself. Answers
// 0, or -106 when the copy cannot be allocated.
int funcGrayWorkImage(const RawImage* image, const RawImage** work, RawBuffer& copy);
