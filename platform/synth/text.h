// Printed text: faces found through fontconfig (platform/fonts), glyph
// outlines from FreeType (outline.h), laid out along a baseline with the
// faces' own advances. What the cheque's fields measure and what the
// renderer fills come from the same walk over the glyphs.
#pragma once

#include <functional>
#include <string>

#include "platform/synth/outline.h"
#include "platform/synth/synth.h"

namespace synth::text {

// The face fontconfig matches for the description (cached), or nullptr.
const outline::Face* FaceOf(const TextFace& face);

// One glyph of a run: its outline (ems) and where its origin lands, inches
// from the document's left and top edges; index is the character's place
// in the text.
struct Placed {
  const outline::Glyph& glyph;
  std::size_t index;
  double xIn, baselineIn, emIn;
};

// Walks the glyphs of UTF-8 text set in the face from (xIn, baselineIn),
// outlines grown by growIn inches on every side. Returns the pen advance.
double Walk(const TextFace& face, const std::string& text, double xIn, double baselineIn, double growIn,
            const std::function<void(const Placed&)>& each);

// The pen advance of the text, inches.
double Advance(const TextFace& face, const std::string& text);

}  // namespace synth::text
