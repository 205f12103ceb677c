// The magnetic read head's signal for the printed code line.
//
// The ink is magnetised along the track; the head's flux follows the
// magnetisation, so the voltage is the speed times the derivative of the
// flux: one isolated-transition pulse (Lorentzian, width PW50) at every
// vertical ink edge, its height the change of ink height across the edge,
// positive where the ink grows in the direction the head meets it. The
// head meets the document's right end first. A glyph from a font file is
// seen as the profile of its ink height across the track, a step at every
// change of it. The electronics add a low-pass, noise, hum, drift and a DC
// rest level; the converter quantises.
#include <algorithm>
#include <cmath>

#include "platform/synth/print.h"
#include "platform/synth/random.h"
#include "platform/synth/synth.h"

namespace synth {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr std::size_t kMostSamples = std::size_t{1} << 22;

struct Edge {
  double x;      // inches from the document's left edge
  double step;   // change of ink height going left to right, in full glyph heights
};

// Column pitch at which an outline's ink height is sampled: a twelfth of
// the narrowest read-head pulse, so the steps add up to the smooth profile.
constexpr double kProfileStepIn = 0.0005;

// Steps of the ink height of an outline glyph across the track, its x
// sheared by slant per inch of height above the bottom edge.
void OutlineEdges(const print::Char& c, double slant, double scale, std::vector<Edge>& edges) {
  struct Seg { double x0, y0, x1, y1; int dir; };
  std::vector<Seg> segs;
  double lo = 1e18, hi = -1e18;
  for (const outline::Contour& contour : c.glyph->contours)
    for (std::size_t i = 0; i < contour.size(); ++i) {
      const outline::Point a = contour[i], b = contour[(i + 1) % contour.size()];
      const double ay = c.box.baselineIn + a.y * c.emIn, by = c.box.baselineIn + b.y * c.emIn;
      const double ax = c.originIn + a.x * c.emIn + slant * ay, bx = c.originIn + b.x * c.emIn + slant * by;
      lo = std::min(lo, std::min(ax, bx));
      hi = std::max(hi, std::max(ax, bx));
      if (ax == bx) continue;
      segs.push_back(ax < bx ? Seg{ax, ay, bx, by, 1} : Seg{bx, by, ax, ay, -1});
    }
  if (segs.empty()) return;
  std::vector<std::pair<double, int>> cross;
  double before = 0;
  for (double x = lo + kProfileStepIn / 2; x < hi + kProfileStepIn; x += kProfileStepIn) {
    cross.clear();
    for (const Seg& g : segs)
      if (x >= g.x0 && x < g.x1) cross.emplace_back(g.y0 + (x - g.x0) * (g.y1 - g.y0) / (g.x1 - g.x0), g.dir);
    std::sort(cross.begin(), cross.end());
    double height = 0;
    int wind = 0;
    for (std::size_t i = 0; i + 1 < cross.size(); ++i) {
      wind += cross[i].second;
      if (wind != 0) height += cross[i + 1].first - cross[i].first;
    }
    if (height != before) edges.push_back({x - kProfileStepIn / 2, (height - before) * scale});
    before = height;
  }
}

std::vector<Edge> EdgesOf(const DocumentSpec& doc) {
  std::vector<Edge> edges;
  const WaveformSettings& w = doc.wave;
  const double full = glyphs::HeightIn(doc.font);
  const double slant = std::tan(w.skewDeg * kPi / 180.0);
  const std::vector<print::Char> line = print::Line(doc, 0);
  std::vector<CharBox> boxes;
  for (const print::Char& c : line) boxes.push_back(c.box);
  for (std::size_t k = 0; k < boxes.size(); ++k) {
    const CharBox& box = boxes[k];
    // index of this character in the printed line, for its own strength
    std::size_t index = doc.codeLine.size() - static_cast<std::size_t>(box.position);
    double strength = w.inkStrength;
    if (index < w.charStrength.size()) strength *= w.charStrength[index];
    if (line[k].glyph) {
      OutlineEdges(line[k], slant, strength / full, edges);
      continue;
    }
    const glyphs::Shape* shape = line[k].shape;
    for (std::size_t r = 0; r < shape->count; ++r) {
      const glyphs::Rect& g = shape->rects[r];
      // a slanted line: the rectangle in horizontal slices, each shifted
      const int slices = slant == 0 ? 1 : 6;
      const double dy = (g.y1 - g.y0) / slices;
      for (int s = 0; s < slices; ++s) {
        const double yMid = box.baselineIn + g.y0 + (s + 0.5) * dy;
        const double shift = slant * yMid;
        const double h = dy / full * strength;
        edges.push_back({box.xIn + g.x0 + shift, +h});
        edges.push_back({box.xIn + g.x1 + shift, -h});
      }
    }
  }
  // stray magnetic specks in the band of the line
  if (w.magneticSpots > 0 && !boxes.empty()) {
    Rng rng = StreamOf(doc.seed ^ 0x5A5Au, Stream::Wave);
    const double x0 = boxes.front().xIn, x1 = boxes.back().xIn + boxes.back().widthIn;
    for (int i = 0; i < std::min(w.magneticSpots, 10000); ++i) {
      const double x = rng.Uniform(x0 - 0.1, x1 + 0.1), width = rng.Uniform(0.003, 0.01);
      const double h = rng.Uniform(0.05, 0.3) * w.inkStrength;
      edges.push_back({x, +h});
      edges.push_back({x + width, -h});
    }
  }
  return edges;
}

// Slow relative speed variation: a few low-frequency components, |v| <~ 1.
struct SpeedWobble {
  double amp[3], freq[3], phase[3];
  explicit SpeedWobble(Rng& rng) {
    for (int i = 0; i < 3; ++i) {
      amp[i] = rng.Uniform(0.2, 0.45);
      freq[i] = rng.Uniform(2.0, 25.0);
      phase[i] = rng.Uniform(0, 2 * kPi);
    }
  }
  double At(double t) const {
    double v = 0;
    for (int i = 0; i < 3; ++i) v += amp[i] * std::sin(2 * kPi * freq[i] * t + phase[i]);
    return v;
  }
};

}  // namespace

DeviceChannel ChannelOf(int model, int colourMode) {
  const std::size_t cap = 32000;
  switch (model) {
    case 200:
    case 205: return {40000.0, 10, true, cap};
    case 220: return {colourMode != 0 ? 37500.0 : 50000.0, 16, true, cap};
    // The RK215 is an RK230 (it names itself one) with a switch in its
    // option word: it samples as the 230 does.
    case 215:
    case 230: return {colourMode == 2 ? 75000.0 : 50000.0, 16, true, cap};
    case 440: return {colourMode == 2 ? 75000.0 : 50000.0, 16, false, cap};
    case 240: return {56065.0, 16, true, cap};
    case 30: return {colourMode != 0 ? 54000.0 : 55800.0, 16, true, cap};
    default: return {50000.0, 16, true, cap};
  }
}

std::vector<std::uint16_t> RenderWaveform(const DocumentSpec& given) {
  DocumentSpec doc = given;
  doc.widthIn = std::isfinite(doc.widthIn) ? std::clamp(doc.widthIn, 0.5, 40.0) : 6.0;
  const WaveformSettings& w = doc.wave;
  const DeviceChannel chan = ChannelOf(w.model, w.colourMode);
  Rng rng = StreamOf(doc.seed, Stream::Wave);
  const SpeedWobble wobble(rng);
  const double rate = chan.samplesPerSecond;
  const double speed = kTransportIps * (std::isfinite(w.speedScale) ? std::clamp(w.speedScale, 0.2, 5.0) : 1.0);
  const double lead = 0.05;  // inches read before the leading and after the trailing end

  const std::vector<Edge> edges = EdgesOf(doc);
  const std::size_t cap = std::min<std::size_t>(w.maxSamples != 0 ? w.maxSamples : chan.maxSamples, kMostSamples);

  // head position over time, in document inches from the left edge
  std::vector<double> volts;
  double travelled = -lead;
  const double dt = 1.0 / rate;
  const double pw = (std::isfinite(w.pw50In) ? std::clamp(w.pw50In, 1e-4, 0.05) : 0.006) / 2;
  const double jitter = std::isfinite(w.jitter) ? std::clamp(w.jitter, 0.0, 0.5) : 0.0;
  std::vector<Edge> sorted = edges;
  std::sort(sorted.begin(), sorted.end(), [](const Edge& a, const Edge& b) { return a.x < b.x; });
  while (travelled <= doc.widthIn + lead && volts.size() < cap) {
    const double t = static_cast<double>(volts.size()) * dt;
    const double v = speed * (1 + jitter * wobble.At(t));
    const double u = w.reversed ? travelled : doc.widthIn - travelled;
    // the head meets the ink moving towards smaller x (or larger when reversed)
    const double dir = w.reversed ? 1.0 : -1.0;
    double sum = 0;
    const double reach = pw * 60;
    auto lo = std::lower_bound(sorted.begin(), sorted.end(), u - reach,
                               [](const Edge& e, double x) { return e.x < x; });
    for (auto it = lo; it != sorted.end() && it->x <= u + reach; ++it) {
      const double d = (u - it->x) / pw;
      sum += dir * it->step / (1 + d * d);
    }
    volts.push_back(sum * v / kTransportIps);
    travelled += v * dt;
  }

  // electronics: low-pass, then noise, hum, drift, spikes
  if (w.poles > 0 && w.cutoffHz > 0) {
    const double a = 1 - std::exp(-2 * kPi * w.cutoffHz / rate);
    for (int p = 0; p < std::min(w.poles, 2); ++p) {
      double y = 0;
      for (double& v : volts) { y += a * (v - y); v = y; }
    }
  }
  const double noise = w.amplitude / std::pow(10.0, w.snrDb / 20.0);
  const double humPhase = rng.Uniform(0, 2 * kPi);
  std::vector<std::uint16_t> out(volts.size());
  const double n = static_cast<double>(volts.size());
  const double maxValue = chan.bits == 10 ? 1023.0 : 65535.0;
  const double scale = chan.bits == 10 ? 1.0 / 64 : 1.0;
  for (std::size_t i = 0; i < volts.size(); ++i) {
    const double t = static_cast<double>(i) * dt;
    double v = w.dcOffset + w.amplitude * volts[i];
    v += noise * rng.Normal();
    v += w.humAmplitude * std::sin(2 * kPi * w.humHz * t + humPhase);
    v += w.drift * (static_cast<double>(i) / std::max(1.0, n - 1) - 0.5);
    out[i] = static_cast<std::uint16_t>(std::clamp(std::lround(v * scale), 0L, static_cast<long>(maxValue)));
  }
  for (int s = 0; s < std::min(w.spikes, 100000) && !out.empty(); ++s) {
    const std::size_t at = static_cast<std::size_t>(rng.Next() % out.size());
    out[at] = rng.Chance(0.5) ? static_cast<std::uint16_t>(maxValue) : 0;
  }
  // the samples run in time order on model 440; the others hand them out
  // from the document's left end
  if (chan.leftEndFirst) std::reverse(out.begin(), out.end());
  return out;
}

}  // namespace synth
