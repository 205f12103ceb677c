// Handwritten figures in a coloured ink.
#include "platform/synth/colour_ink.h"

#include <cmath>

#include "platform/synth/random.h"

namespace synth {
namespace {

// Seven-segment skeleton in units of the digit box (0..1 across, 0 at the
// baseline, 1 at the top): a top, b top right, c bottom right, d bottom,
// e bottom left, f top left, g middle.
struct Seg {
  double x0, y0, x1, y1;
};
constexpr Seg kSegs[7] = {
    {0, 1, 1, 1}, {1, 1, 1, 0.5}, {1, 0.5, 1, 0}, {1, 0, 0, 0}, {0, 0, 0, 0.5}, {0, 0.5, 0, 1}, {0, 0.5, 1, 0.5},
};
// Segments of 0 to 9, bit k for segment k (a = bit 0).
constexpr unsigned kDigits[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};

constexpr double kWidthShare = 0.55;   // digit width / height
constexpr double kGapShare = 0.25;     // space after a figure / height
constexpr double kSlant = 0.2;         // rightward lean per unit of height
constexpr double kJitter = 0.05;       // stroke end jitter / height

}  // namespace

ColourInk PenFigures(const std::string& text, double xIn, double baselineIn, double heightIn, double penIn,
                     std::uint32_t seed, const double (&rgb)[3]) {
  ColourInk ink;
  ink.r = rgb[0];
  ink.g = rgb[1];
  ink.b = rgb[2];
  Rng rng(seed);
  const double w = heightIn * kWidthShare;
  double x = xIn;
  // A point of the box at (u, v) with the slant, page inches.
  auto at = [&](double u, double v, double& px, double& py) {
    px = x + u * w + v * heightIn * kSlant + rng.Normal() * kJitter * heightIn;
    py = baselineIn - v * heightIn + rng.Normal() * kJitter * heightIn;
  };
  for (char ch : text) {
    if (ch >= '0' && ch <= '9') {
      for (int k = 0; k < 7; ++k) {
        if (!(kDigits[ch - '0'] >> k & 1)) continue;
        PenStroke l{0, 0, 0, 0, penIn};
        at(kSegs[k].x0, kSegs[k].y0, l.x0, l.y0);
        at(kSegs[k].x1, kSegs[k].y1, l.x1, l.y1);
        ink.strokes.push_back(l);
      }
      x += w + heightIn * kGapShare;
    } else if (ch == ',' || ch == '.') {
      PenStroke l{0, 0, 0, 0, penIn};
      at(0.1, ch == ',' ? 0.05 : 0.0, l.x0, l.y0);
      at(ch == ',' ? 0.0 : 0.15, ch == ',' ? -0.2 : 0.0, l.x1, l.y1);
      ink.strokes.push_back(l);
      x += w * 0.5;
    } else {
      x += w;
    }
  }
  return ink;
}

}  // namespace synth
