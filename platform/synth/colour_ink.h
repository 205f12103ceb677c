// Strokes in inks of other colours than the printing ink: a red pen's
// amount, a coloured stamp. They are drawn on the front over everything
// else, before the optics blur and the sensor adds noise.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace synth {

// One pen stroke from (x0, y0) to (x1, y1), inches from the side's left
// and top edges (y down).
struct PenLine {
  double x0, y0, x1, y1, widthIn;
};

struct ColourInk {
  double r = 0, g = 0, b = 0;   // the ink's reflectance per channel, 0..1
  std::vector<PenLine> strokes;
};

// A red ballpoint: its gray (0.299 R + 0.587 G + 0.114 B) is about 0.37,
// a medium gray that a fixed threshold loses.
constexpr double kRedPen[3] = {0.80, 0.18, 0.20};

// Figures written by hand ("1,234.56"): each digit a few pen strokes over
// a seven-segment skeleton, slanted and jittered (seeded), heightIn tall,
// the first at (xIn, baselineIn). Characters other than digits, ',' and
// '.' leave a gap.
ColourInk PenFigures(const std::string& text, double xIn, double baselineIn, double heightIn, double penIn,
                     std::uint32_t seed, const double (&rgb)[3]);

}  // namespace synth
