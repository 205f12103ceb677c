// The printed fields of a cheque drawn into the scene: text from its
// faces' outlines, rules, frames, pen strokes, and the light background
// print.
#include <cmath>
#include <string>
#include <vector>

#include "platform/synth/random.h"
#include "platform/synth/scene.h"
#include "platform/synth/synth.h"
#include "platform/synth/text.h"

namespace synth {
namespace {

constexpr double kPi = 3.14159265358979;

void AddText(const Field& f, double spread, Layer& layer) {
  text::Walk(f.face, f.text, f.xIn, f.baselineIn, spread, [&](const text::Placed& g) {
    if (g.glyph.contours.empty()) return;
    Polygon poly;
    for (const outline::Contour& contour : g.glyph.contours) {
      poly.emplace_back();
      for (const outline::Point& p : contour) poly.back().push_back({g.xIn + p.x * g.emIn, g.baselineIn - p.y * g.emIn});
    }
    layer.polygons.push_back(std::move(poly));
  });
}

// Guilloche: two families of slowly beating waves across the area, thin
// strokes of the background ink.
void AddPattern(const Field& f, Layer& layer) {
  Rng rng(f.seed);
  const Rect& r = f.box;
  const double stroke = 0.004, step = 0.02;
  for (int family = 0; family < 2; ++family) {
    const double wave = rng.Uniform(0.35, 0.7), beat = rng.Uniform(1.8, 3.2);
    const double amp = rng.Uniform(0.05, 0.09), amp2 = rng.Uniform(0.02, 0.05);
    const double spacing = rng.Uniform(0.05, 0.08), drift = rng.Uniform(0.2, 0.8);
    const double reach = amp + amp2;
    for (double y0 = r.y0 + reach; y0 <= r.y1 - reach; y0 += spacing) {
      const double phase = (y0 - r.y0) * drift * 2 * kPi + family * kPi / 2;
      auto at = [&](double x) {
        return Pt{x, y0 + amp * std::sin(2 * kPi * x / wave + phase) + amp2 * std::sin(2 * kPi * x / beat - phase)};
      };
      for (double x = r.x0; x + step <= r.x1 + 1e-9; x += step) layer.quads.push_back(Segment(at(x), at(x + step), stroke));
    }
  }
}

}  // namespace

std::vector<PenStroke> PenPath(Rng& rng, const PenPathSpec& spec) {
  std::vector<PenStroke> pen;
  Pt p{spec.startX + rng.Uniform(0, 0.3), spec.startY};
  double heading = rng.Uniform(-0.5, 0.5), turn = 0;
  const double end = spec.endX - rng.Uniform(spec.endLo, spec.endHi);
  for (int i = 0; i < 400 && p.x < end; ++i) {
    if (i % 12 == 0) turn = rng.Uniform(-0.9, 0.9);
    heading += turn + rng.Uniform(-0.15, 0.15);
    // pulled back towards its line and moving right on the whole
    const double pull = (spec.target - p.y) * 2.5;
    Pt q{p.x + 0.012 * std::cos(heading) + 0.004, p.y + 0.012 * std::sin(heading) + 0.01 * pull};
    q.y = std::clamp(q.y, spec.highest, spec.lowest);
    pen.push_back({p.x, p.y, q.x, q.y, rng.Uniform(0.008, 0.014)});
    p = q;
  }
  return pen;
}

void AddEndorsementStamp(const DocumentSpec& doc, double spread, Scene& s) {
  Rng rng = StreamOf(doc.seed, Stream::Stamp);
  const std::vector<std::string> lines = EndorsementStamp(doc);
  // Near the rear's left end, as a bank's stamp lands on it; the lines
  // 0.14 in apart, the rules a little above and below them.
  constexpr double kPitch = 0.14;
  const double x = rng.Uniform(0.4, 1.0), top = rng.Uniform(0.4, 0.7);
  Field f;
  f.face = TextFace{"Liberation Mono", true, false, 7.5};
  f.xIn = x;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    f.text = lines[i];
    f.baselineIn = top + kPitch * static_cast<double>(i + 1);
    AddText(f, spread, s.ink);
  }
  const double width = text::Advance(f.face, lines[0]) + 0.1;
  const double below = top + kPitch * static_cast<double>(lines.size()) + 0.06;
  s.ink.quads.push_back(Segment({x - 0.05, top + 0.02}, {x + width, top + 0.02}, 0.01 + 2 * spread));
  s.ink.quads.push_back(Segment({x - 0.05, below}, {x + width, below}, 0.01 + 2 * spread));
}

void AddFields(const DocumentSpec& doc, double spread, Scene& s) {
  for (const Field& f : doc.fields) {
    const Rect& b = f.box;
    switch (f.mark) {
      case Mark::Text: AddText(f, spread, s.ink); break;
      case Mark::Rule:
        if (!b.Empty()) s.ink.quads.push_back(Box(b.x0 - spread, b.y0 - spread, b.x1 + spread, b.y1 + spread));
        break;
      case Mark::Frame: {
        if (b.Empty()) break;
        const double w = std::min(f.strokeIn, std::min(b.x1 - b.x0, b.y1 - b.y0) / 2) + spread;
        s.ink.quads.push_back(Box(b.x0 - spread, b.y0 - spread, b.x1 + spread, b.y0 + w));
        s.ink.quads.push_back(Box(b.x0 - spread, b.y1 - w, b.x1 + spread, b.y1 + spread));
        s.ink.quads.push_back(Box(b.x0 - spread, b.y0 - spread, b.x0 + w, b.y1 + spread));
        s.ink.quads.push_back(Box(b.x1 - w, b.y0 - spread, b.x1 + spread, b.y1 + spread));
        break;
      }
      case Mark::Scrawl:
        for (const PenStroke& p : f.pen)
          s.ink.quads.push_back(Segment({p.x0, p.y0}, {p.x1, p.y1}, std::max(0.0, p.widthIn + 2 * spread)));
        break;
      case Mark::Pattern:
        if (!b.Empty()) AddPattern(f, s.background);
        break;
      case Mark::Tint:
        if (!b.Empty()) {
          s.backgroundTint = 1;
          s.tintArea = Box(b.x0, b.y0, b.x1, b.y1);
        }
        break;
    }
  }
}

}  // namespace synth
