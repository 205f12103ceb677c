// What a side of the document is made of before it is scanned: shapes in
// inches on the side (y down), each in one of three layers: the ink, the
// light background ink, and holes in the ink (voids).
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace synth {

struct Pt { double x, y; };
struct Quad { std::array<Pt, 4> p; };  // corners in order (convex)

// Closed contours filled by the nonzero winding rule.
using Polygon = std::vector<std::vector<Pt>>;

inline Quad Box(double x0, double y0, double x1, double y1) {
  return Quad{{{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}}};
}

// A stroke of width w from a to b.
inline Quad Segment(Pt a, Pt b, double w) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double len = std::max(1e-9, std::hypot(dx, dy));
  const double nx = -dy / len * w / 2, ny = dx / len * w / 2;
  return Quad{{{{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}}}};
}

struct Layer {
  std::vector<Quad> quads;
  std::vector<Polygon> polygons;
};

struct Scene {
  Layer ink;
  Layer background;   // light security print: a fraction of the ink's darkness
  double backgroundTint = 0;  // the same ink as a flat tone over tintArea
  Quad tintArea{};
  std::vector<Quad> holes;  // voids in the ink
  Quad paper;
  std::vector<Quad> tears;  // paper torn off the document
  bool second = false;      // a second sheet fed with it
  Quad secondPaper{};
};

struct DocumentSpec;
struct Rect;
struct PenStroke;
class Rng;

// The printed fields of the front into the scene, strokes grown by spread
// inches on every side (marks.cpp).
void AddFields(const DocumentSpec& doc, double spread, Scene& s);

// The bank's endorsement stamp on the rear (marks.cpp): the lines of
// EndorsementStamp in a bold typewriter face between two rules, strokes
// grown by spread inches.
void AddEndorsementStamp(const DocumentSpec& doc, double spread, Scene& s);

// What the scanner's ink-jet printer put on the rear (inkjet.cpp): each
// of doc.rearPrint as round dots of ink, dots grown by spread inches.
void AddInkJetPrint(const DocumentSpec& doc, double spread, Scene& s);

// ORs into mask (one 16-bit word per pixel of a w x h grid, top row
// first) the samples of each pixel that the polygon covers, on a 4 x 4
// grid per pixel, at scale pixels per inch (render.cpp).
void RasterPolygon(const Polygon& poly, double scale, int w, int h, std::vector<std::uint16_t>& mask);

// A signature's pen path (marks.cpp): loops of varying size drifting right,
// from startX plus up to 0.3 in at height startY, pulled towards the height
// target and kept between lowest and highest, until it passes endX less
// endLo to endHi inches.
struct PenPathSpec {
  double startX, startY, target, endX, endLo, endHi;
  double highest = -1e300, lowest = 1e300;  // y runs down: highest <= y <= lowest
};
std::vector<PenStroke> PenPath(Rng& rng, const PenPathSpec& spec);

// The paper of a side (sheets.cpp): the document's outline less its torn
// corners, and a second sheet fed with it.
void AddSheets(const DocumentSpec& doc, bool rear, Scene& s);
// The part of the side's plane its image shows, before the skew and the
// track: the bounding box of the document and a second sheet, inches.
Rect SheetExtent(const DocumentSpec& doc, bool rear);

}  // namespace synth
