// Adaptive area gray to black-and-white conversion: a dark and a light
// level from the image's histogram, and a running estimate of the
// background brightness along the scan; a pixel is black when it is darker
// than the middle of the two levels and not lighter than the background by
// 32 or more. The bottom 90 rows, where a cheque's code line lies, are
// thresholded at the fixed level 64 instead. The last width mod 8 pixels
// of every row stay white.
#pragma once
#include <cstddef>

#include "imaging/gray_bw_shared.h"
#include "imaging/raw_image.h"

// The only option taken: 3 x 3 smoothing of the result (bw_postprocess.h).
constexpr int kAreaSmooth = 0x200;

// Bytes of the raw image result: 8 + h x ((w + 7) / 8); 0 for a size
// without pixels.
std::size_t funcConvGrayAreaResultBytes(int width, int height);

// Converts the 8- or 24-bit image to the target (a file name or a "MD:"
// memory name) when result is NULL, answering 1, or -233 when a write of
// the strip or the header failed (no file is left then); else into result
// (funcConvGrayAreaResultBytes of the image's size), answering 0. Errors:
// -552 a missing image or target, a depth other than 8 and 24, a size
// funcGrayConvertSizeAccepted refuses at the settings' resolution, a "MD:" name with no live memory
// behind it (all before any work); -106 no memory; -105 the file cannot be
// created (found when the rows are done, as the edge converter's).
int funcConvGrayArea(const RawImage* image, const char* target, RawImage* result, int options,
                     const GrayBWSettings& settings);
// The same with the result buffer's size: -552, with nothing written, when
// the result does not fit.
int funcConvGrayArea(const RawImage* image, const char* target, RawImage* result, int options,
                     const GrayBWSettings& settings, std::size_t resultCapacity);
