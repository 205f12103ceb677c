// Stretching or clipping the gray levels of a 4- or 8-bit raw image.
#pragma once

#include "core/export.h"
#include "imaging/raw_image.h"

// Changes the image in place between the gray levels iMin and iMax (0 to
// 255). With iHist set they are offsets added to levels taken from the
// image's full histogram: iMin to 16 x the bins of its darkest 32nd,
// iMax to 16 x (the bin where its lightest 32nd begins - 1). The levels are
// then brought to a spread of at least 32 inside 0..255 (iMin at most 128,
// iMax at least 128). With iSpread set, levels at or below iMin become 0,
// at or above iMax white, and those between are stretched linearly
// ((v - iMin) x 256 / (iMax - iMin); a 4-bit nibble n as the level 16 x n,
// its result >> 4). With iSpread 0, the levels at or below iMin become 0
// (when iMin > 0) and those at or above iMax white (when iMax < 255).
// Answers 1; -552 for a missing image or a depth other than 4 and 8 (image
// untouched).
int funcQUORGraySaturate(RawImage* image, int iMin, int iMax, int iSpread, int iHist);
