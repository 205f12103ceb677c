// Glyph outlines from font files, flattened to polygons: the print of a
// code line from a MICR font file and the cheque's text come from them.
//
// Faces are opened once and their glyphs kept (thread-safe); coordinates
// are in ems (1 = the face's em), x to the right, y up from the baseline,
// so the caller scales them to any size and places them anywhere.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace synth::outline {

struct Point { double x, y; };
using Contour = std::vector<Point>;  // closed: the last point joins the first

struct Glyph {
  bool found = false;             // the face has a glyph for the code point
  std::vector<Contour> contours;  // filled by the nonzero winding rule
  double advance = 0;             // pen advance
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // extent of the ink (all 0 for a blank)
};

class Face;

// The face in a font file, or nullptr when FreeType cannot read it.
const Face* Open(const std::string& path, int index = 0);

// The glyph of a Unicode code point, its strokes grown by grow ems on every
// side (negative thins). A code point the face lacks gives found = false
// and no contours.
std::shared_ptr<const Glyph> GlyphOf(const Face* face, char32_t codePoint, double grow = 0);

// Whether the face maps the code point to a glyph.
bool Has(const Face* face, char32_t codePoint);

// The face's family name as the file gives it.
std::string FamilyOf(const Face* face);

}  // namespace synth::outline
