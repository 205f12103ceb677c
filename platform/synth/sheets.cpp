// The paper the scanner sees on a side: the document with its torn
// corners, and a second sheet caught with it in a double feed.
#include <algorithm>
#include <cmath>

#include "platform/synth/random.h"
#include "platform/synth/scene.h"
#include "platform/synth/synth.h"

namespace synth {
namespace {

constexpr double kPi = 3.14159265358979;
constexpr int kRaggedSteps = 6;

// The corner as the side shows it: the rear mirrors left and right.
Corner OnSide(Corner c, bool rear) {
  if (!rear) return c;
  switch (c) {
    case Corner::TopLeft: return Corner::TopRight;
    case Corner::TopRight: return Corner::TopLeft;
    case Corner::BottomLeft: return Corner::BottomRight;
    case Corner::BottomRight: return Corner::BottomLeft;
  }
  return c;
}

Quad Triangle(Pt a, Pt b, Pt c) { return Quad{{{a, b, c, c}}}; }

// The paper a tear takes: the triangle off the corner, and small bites
// into the paper along its line.
void AddTear(const DocumentSpec& doc, const TornCorner& t, bool rear, Rng& rng, Scene& s) {
  const Corner c = OnSide(t.corner, rear);
  const bool right = c == Corner::TopRight || c == Corner::BottomRight;
  const bool bottom = c == Corner::BottomLeft || c == Corner::BottomRight;
  const Pt corner{right ? doc.widthIn : 0, bottom ? doc.heightIn : 0};
  const double inX = right ? -1 : 1, inY = bottom ? -1 : 1;  // towards the paper
  const Pt a{corner.x + inX * std::max(0.0, t.alongIn), corner.y};  // on the top or bottom edge
  const Pt b{corner.x, corner.y + inY * std::max(0.0, t.sideIn)};   // on the side edge
  s.tears.push_back(Triangle(corner, a, b));
  const double len = std::hypot(b.x - a.x, b.y - a.y);
  if (len <= 0 || t.raggedIn <= 0) return;
  // The normal of the tear's line pointing into the paper.
  double nx = -(b.y - a.y) / len, ny = (b.x - a.x) / len;
  if (nx * inX + ny * inY < 0) nx = -nx, ny = -ny;
  for (int i = 0; i < kRaggedSteps; ++i) {
    const double u0 = double(i) / kRaggedSteps, u1 = double(i + 1) / kRaggedSteps;
    const Pt q0{a.x + (b.x - a.x) * u0, a.y + (b.y - a.y) * u0};
    const Pt q1{a.x + (b.x - a.x) * u1, a.y + (b.y - a.y) * u1};
    const double depth = rng.Uniform(0, t.raggedIn), at = rng.Uniform(0.2, 0.8);
    const Pt apex{q0.x + (q1.x - q0.x) * at + nx * depth, q0.y + (q1.y - q0.y) * at + ny * depth};
    s.tears.push_back(Triangle(q0, apex, q1));
  }
}

// The second sheet's outline on the side.
Quad SecondOutline(const DocumentSpec& doc, bool rear) {
  const SecondSheet& k = doc.secondSheet;
  const double w = std::max(0.0, k.widthIn), h = std::max(0.0, k.heightIn);
  const double x0 = rear ? doc.widthIn - (k.xIn + w) : k.xIn, y0 = k.yIn;
  const double rad = (rear ? -k.skewDeg : k.skewDeg) * kPi / 180, cs = std::cos(rad), sn = std::sin(rad);
  const Pt centre{x0 + w / 2, y0 + h / 2};
  Quad q = Box(x0, y0, x0 + w, y0 + h);
  for (Pt& p : q.p) {
    const double dx = p.x - centre.x, dy = p.y - centre.y;
    p = {centre.x + dx * cs - dy * sn, centre.y + dx * sn + dy * cs};
  }
  return q;
}

}  // namespace

void AddSheets(const DocumentSpec& doc, bool rear, Scene& s) {
  s.paper = Box(0, 0, doc.widthIn, doc.heightIn);
  Rng rng = StreamOf(doc.seed, Stream::Sheets);
  for (const TornCorner& t : doc.tornCorners) AddTear(doc, t, rear, rng, s);
  s.second = doc.secondSheet.fed;
  if (s.second) s.secondPaper = SecondOutline(doc, rear);
}

Rect SheetExtent(const DocumentSpec& doc, bool rear) {
  Rect r{0, 0, doc.widthIn, doc.heightIn};
  if (!doc.secondSheet.fed) return r;
  for (const Pt& p : SecondOutline(doc, rear).p) {
    r.x0 = std::min(r.x0, p.x), r.y0 = std::min(r.y0, p.y);
    r.x1 = std::max(r.x1, p.x), r.y1 = std::max(r.y1, p.y);
  }
  return r;
}

SecondSheet OverlappingSheet(const DocumentSpec& doc, double offsetIn, double widthIn, double heightIn,
                             double skewDeg) {
  SecondSheet k;
  k.fed = true;
  k.widthIn = widthIn;
  k.heightIn = heightIn;
  k.xIn = offsetIn;
  k.yIn = doc.heightIn - heightIn;
  k.skewDeg = skewDeg;
  return k;
}

}  // namespace synth
