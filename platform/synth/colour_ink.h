// Handwriting in a coloured ink for synthetic cheques.
#pragma once

#include <cstdint>
#include <string>

#include "platform/synth/synth.h"

namespace synth {

// A red ballpoint: its gray (0.299 R + 0.587 G + 0.114 B) is about 0.37,
// a medium gray that a fixed threshold loses.
constexpr double kRedPen[3] = {0.80, 0.18, 0.20};

// Figures written by hand ("1,234.56"): each digit a few pen strokes over
// a seven-segment skeleton, slanted and jittered (seeded), heightIn tall,
// the first at (xIn, baselineIn), inches from the side's left and top
// edges. Characters other than digits, ',' and '.' leave a gap.
ColourInk PenFigures(const std::string& text, double xIn, double baselineIn, double heightIn, double penIn,
                     std::uint32_t seed, const double (&rgb)[3]);

}  // namespace synth
