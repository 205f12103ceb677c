// The code line as it is printed: where each character's ink lies and the
// shape of that ink, from the built-in geometry of the standards
// (glyphs.h) or from the outlines of a font file (outline.h). The images
// and the magnetic signal are both made from it.
#pragma once

#include <memory>
#include <vector>

#include "platform/synth/glyphs.h"
#include "platform/synth/outline.h"
#include "platform/synth/synth.h"

namespace synth::print {

struct Char {
  CharBox box;                                  // the ink's extent, as CodeLineLayout gives it
  const glyphs::Shape* shape = nullptr;         // built-in: rectangles from box.xIn, up from box.baselineIn
  std::shared_ptr<const outline::Glyph> glyph;  // font file: the outline (ems), its origin at originIn
  double emIn = 0;
  double originIn = 0;
};

// The characters of the line with a glyph, left to right; outlines grown
// by growIn inches on every side (the shapes are grown by the caller).
std::vector<Char> Line(const DocumentSpec& doc, double growIn);

}  // namespace synth::print
