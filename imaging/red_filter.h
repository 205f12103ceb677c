// The red-ink filter of the fixed-threshold conversion: small marks of
// medium gray (64 to 128) in an 8-bit image, such as strokes in coloured
// ink that a fixed threshold would lose, are painted black (0) in the
// image itself, unless they are large solid areas or the painting would
// blacken more than an eighth of the searched area.
//
// The setting of parameter 171 ("Threshold Red Filter"), which the caller
// reads, chooses the area: bit 0x1 the lower right part (columns w / 2 to
// w - 41, rows h / 2 to h - 33), else bit 0x2 the whole image, else no
// filtering.
#pragma once

#include "imaging/raw_image.h"

// 0, also when nothing is done (no area chosen, an image that is not
// 8-bit, or one narrower than 100 pixels and taller than 100 rows); -106
// when the working copy cannot be allocated (the image is unchanged).
// Logs "iSetCountTotal = %d, 12% Dark => %d" with the pixels painted and
// an eighth of the searched area after every pass.
int funcThresholdRedFilter(RawImage* image, int setting);
