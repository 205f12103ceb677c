// White rows added above and below a gray or colour raw image.
#pragma once
#include <cstddef>

#include "imaging/raw_image.h"

// The white rows to add: "Pad Top" (parameter 190) and "Pad Bottom" (189);
// a count below 0 adds none.
struct RawPadRows {
  int top = 0;
  int bottom = 0;
};

// Adds rows.top white rows above and rows.bottom below a 4-, 8- or 24-bit
// image at least 500 pixels wide, in place.
// Answers the new byte size (8 + rows), or -552 for an image it does not
// pad or, when `capacity` is given (not 0), one whose padded rows would
// not fit in the `capacity` bytes the record has.
int funcPadImage(RawImage* image, RawPadRows rows, std::size_t capacity = 0);
