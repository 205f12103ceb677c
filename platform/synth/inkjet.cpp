// The ink-jet endorser's print on the rear. The head fires round dots on a
// grid of its nozzle pitch; a text is first set in the printer's own font
// on that grid (a dot wherever the glyphs cover at least half of its
// cell), a bitmap gives the dots as they are. Each dot lands a little off
// its place and a little larger or smaller, as the drops of a real head
// do, from a stream of the document's seed of its own.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/bit_count.h"
#include "platform/synth/random.h"
#include "platform/synth/scene.h"
#include "platform/synth/synth.h"
#include "platform/synth/text.h"

namespace synth {
namespace {

constexpr double kPi = 3.14159265358979;
// A drop spreads to a little more than the pitch, so that neighbouring
// dots run together into strokes with ragged edges.
constexpr double kDotDiameter = 1.2;
constexpr int kDotSides = 12;

// The printer's font: a plain bold sans face, its em 0.96 of the head's
// height, its baseline three quarters down it, so that ascenders and
// descenders stay within the nozzles.
constexpr double kEmOfHead = 0.96;
constexpr double kBaselineOfHead = 0.75;

bool Usable(const InkJetPrint& p) {
  const InkJetHead& h = p.head;
  if (h.nozzles < 1 || h.nozzles > 64 || !(h.pitchIn >= 0.002 && h.pitchIn <= 0.05)) return false;
  if (!std::isfinite(h.bottomIn) || !std::isfinite(p.atIn) || std::fabs(p.atIn) > 100) return false;
  if (!p.text.empty()) return p.text.size() <= 1024;
  if (p.columns <= 0 || p.columns > 65536 || p.rows <= 0 || p.rows > 1024) return false;
  return p.dots.size() >= static_cast<std::size_t>((p.columns + 7) / 8) * static_cast<std::size_t>(p.rows);
}

// The text set on the head's grid: a row per nozzle, `columns` dots long.
struct Grid {
  int columns = 0, rows = 0;
  std::vector<std::uint8_t> on;  // rows x columns, 1 = a dot
  bool At(int c, int r) const { return on[static_cast<std::size_t>(r) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(c)] != 0; }
};

Grid TextDots(const InkJetPrint& p) {
  const InkJetHead& h = p.head;
  const double height = h.nozzles * h.pitchIn;
  const TextFace face{"DejaVu Sans", true, false, kEmOfHead * height * 72.0};
  Grid g;
  g.rows = h.nozzles;
  const double advance = text::Advance(face, p.text);
  g.columns = static_cast<int>(std::ceil(advance / h.pitchIn));
  if (g.columns <= 0) return g;
  std::vector<std::uint16_t> mask(static_cast<std::size_t>(g.columns) * static_cast<std::size_t>(g.rows), 0);
  text::Walk(face, p.text, 0, kBaselineOfHead * height, 0, [&](const text::Placed& c) {
    if (c.glyph.contours.empty()) return;
    Polygon poly;
    for (const outline::Contour& contour : c.glyph.contours) {
      poly.emplace_back();
      for (const outline::Point& q : contour) poly.back().push_back({c.xIn + q.x * c.emIn, c.baselineIn - q.y * c.emIn});
    }
    RasterPolygon(poly, 1.0 / h.pitchIn, g.columns, g.rows, mask);
  });
  g.on.resize(mask.size());
  for (std::size_t i = 0; i < mask.size(); ++i) g.on[i] = funcBitCount(mask[i]) >= 8 ? 1 : 0;
  return g;
}

Grid BitmapDots(const InkJetPrint& p) {
  Grid g;
  g.columns = p.columns;
  g.rows = std::min(p.rows, p.head.nozzles);
  const std::size_t stride = static_cast<std::size_t>((p.columns + 7) / 8);
  g.on.resize(static_cast<std::size_t>(g.columns) * static_cast<std::size_t>(g.rows));
  for (int r = 0; r < g.rows; ++r)
    for (int c = 0; c < g.columns; ++c)
      g.on[static_cast<std::size_t>(r) * static_cast<std::size_t>(g.columns) + static_cast<std::size_t>(c)] =
          (p.dots[static_cast<std::size_t>(r) * stride + static_cast<std::size_t>(c / 8)] >> (7 - c % 8)) & 1;
  return g;
}

Polygon Dot(Pt centre, double radius) {
  Polygon poly(1);
  for (int k = 0; k < kDotSides; ++k) {
    const double a = 2 * kPi * k / kDotSides;
    poly[0].push_back({centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)});
  }
  return poly;
}

}  // namespace

std::vector<InkJetPrint> InkJetPrints(const InkJetHead& head, const InkJetJob& job) {
  std::vector<InkJetPrint> out;
  if (job.columns > 0) out.push_back(InkJetPrint{head, job.bitmapPosition / 1000.0, {}, job.dots, job.columns, job.rows});
  for (const InkJetText& t : job.texts)
    if (!t.text.empty()) out.push_back(InkJetPrint{head, t.position / 1000.0, t.text, {}, 0, 0});
  return out;
}

void AddInkJetPrint(const DocumentSpec& doc, double spread, Scene& s) {
  Rng rng = StreamOf(doc.seed, Stream::InkJet);
  for (const InkJetPrint& p : doc.rearPrint) {
    if (!Usable(p)) continue;
    const InkJetHead& h = p.head;
    const Grid g = p.text.empty() ? BitmapDots(p) : TextDots(p);
    // Only the columns that can reach the document.
    const int first = std::max(0, static_cast<int>(std::floor(-p.atIn / h.pitchIn)) - 1);
    const int last = std::min(g.columns, static_cast<int>(std::ceil((doc.widthIn - p.atIn) / h.pitchIn)) + 1);
    const double top = doc.heightIn - h.bottomIn - h.nozzles * h.pitchIn;
    for (int c = first; c < last; ++c)
      for (int r = 0; r < g.rows; ++r) {
        if (!g.At(c, r)) continue;
        const double dx = rng.Uniform(-0.08, 0.08), dy = rng.Uniform(-0.08, 0.08), size = rng.Uniform(0.92, 1.08);
        const Pt centre{p.atIn + (c + 0.5 + dx) * h.pitchIn, top + (r + 0.5 + dy) * h.pitchIn};
        s.ink.polygons.push_back(Dot(centre, std::max(0.0, kDotDiameter * size * h.pitchIn / 2 + spread)));
      }
  }
}

}  // namespace synth
