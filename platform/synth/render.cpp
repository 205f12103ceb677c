// Rendering of the document images.
//
// The page is a scene (scene.h) in inches: ink quads (rules, pen strokes,
// stray spots, the built-in code line glyphs), ink polygons (glyph
// outlines), the light background print, and paper holes (voids). Each
// pixel's coverage is sampled on a 4 x 4 grid, which anti-aliases at any
// resolution; the optics then blur, the sensor adds noise, and the result
// is quantised to the requested depth.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <fstream>

#include "platform/bit_count.h"
#include "platform/synth/print.h"
#include "platform/synth/random.h"
#include "platform/synth/scene.h"
#include "platform/synth/synth.h"

namespace synth {
namespace {

// Turns the code line into ink by one of two routes: a character with an outline glyph becomes one
// polygon of scaled contours, the others become a quad for each rectangle of their shape. Glyph
// heights run up from the baseline while the page runs down, hence the subtraction: with a height
// of 2.75 and a baseline of 0.25, a point 0.1 above the baseline lands at y = 2.4.
void AddCodeLine(const DocumentSpec& doc, double spread, Scene& s) {
  for (const print::Char& c : print::Line(doc, spread)) {
    const CharBox& box = c.box;
    if (c.glyph) {
      Polygon poly;
      for (const outline::Contour& contour : c.glyph->contours) {
        poly.emplace_back();
        for (const outline::Point& p : contour)
          poly.back().push_back({c.originIn + p.x * c.emIn, doc.heightIn - box.baselineIn - p.y * c.emIn});
      }
      s.ink.polygons.push_back(std::move(poly));
      continue;
    }
    for (std::size_t r = 0; r < c.shape->count; ++r) {
      const glyphs::Rect& g = c.shape->rects[r];
      // Spread moves every edge outwards, so a positive value thickens the strokes and a negative
      // one thins them. Here it is applied per rectangle; the outline route above gets it only
      // through print::Line.
      const double x0 = box.xIn + g.x0 - spread, x1 = box.xIn + g.x1 + spread;
      const double top = doc.heightIn - box.baselineIn - g.y1 - spread;
      const double bottom = doc.heightIn - box.baselineIn - g.y0 + spread;
      s.ink.quads.push_back(Box(x0, top, x1, bottom));
    }
  }
}

// Word-like blocks of printed text along a line starting at (x, y).
void AddText(Rng& rng, double x, double y, double xEnd, double size, Scene& s) {
  // y is the line on which the letters stand. x is tested before a letter, not after, so the last
  // one may run past xEnd by up to its own width, 0.7 of size.
  while (x < xEnd) {
    const int letters = rng.Int(2, 8);
    for (int i = 0; i < letters && x < xEnd; ++i) {
      const double w = size * rng.Uniform(0.45, 0.7);
      const double h = size * (rng.Chance(0.2) ? 1.0 : 0.72);
      const double stem = size * 0.12;
      // a letter: two stems and a bar, or a bowl-like box
      s.ink.quads.push_back(Box(x, y - h, x + stem, y));
      // Each Chance draws from the stream whether or not its bar is printed, so these odds can
      // change without shifting the later draws.
      if (rng.Chance(0.6)) s.ink.quads.push_back(Box(x + w - stem, y - h * 0.72, x + w, y));
      s.ink.quads.push_back(Box(x, y - stem, x + w, y));
      if (rng.Chance(0.5)) s.ink.quads.push_back(Box(x, y - h * 0.72, x + w, y - h * 0.72 + stem));
      x += w + size * 0.15;
    }
    x += size * 0.5;
  }
}

// Word-like stand-ins for the front's printed fields (documents without
// fields of their own).
void AddDecorations(const DocumentSpec& doc, Rng& rng, Scene& s) {
  // Items at the right are measured from W and follow the edge when the width changes, while
  // heights are fixed from the top. With W = 6 the number and date run from 4.4 to 5.7.
  const double W = doc.widthIn;
  AddText(rng, 0.3, 0.35, 2.4, 0.12, s);                  // drawer's name and address
  AddText(rng, 0.3, 0.52, 2.0, 0.09, s);
  AddText(rng, W - 1.6, 0.35, W - 0.3, 0.1, s);           // cheque number, date
  s.ink.quads.push_back(Segment({W - 1.7, 0.62}, {W - 0.3, 0.62}, 0.008));
  AddText(rng, 0.3, 1.05, 1.0, 0.08, s);                  // "Pay to the order of"
  s.ink.quads.push_back(Segment({1.05, 1.08}, {W - 1.6, 1.08}, 0.008));
  s.ink.quads.push_back(Box(W - 1.45, 0.86, W - 0.3, 0.87));    // amount box
  s.ink.quads.push_back(Box(W - 1.45, 1.12, W - 0.3, 1.13));
  s.ink.quads.push_back(Box(W - 1.45, 0.86, W - 1.44, 1.13));
  s.ink.quads.push_back(Box(W - 0.31, 0.86, W - 0.3, 1.13));
  AddText(rng, W - 1.35, 1.06, W - 0.5, 0.12, s);         // amount in figures
  AddText(rng, 0.4, 1.38, W - 2.2, 0.1, s);               // amount in words
  s.ink.quads.push_back(Segment({0.3, 1.42}, {W - 1.0, 1.42}, 0.008));
  AddText(rng, 0.3, 1.95, 1.6, 0.08, s);                  // memo
  s.ink.quads.push_back(Segment({0.6, 1.98}, {2.6, 1.98}, 0.008));
  s.ink.quads.push_back(Segment({W - 2.6, 1.98}, {W - 0.3, 1.98}, 0.008));  // signature line
  // the signature
  for (const PenStroke& p : PenPath(rng, {W - 2.5, 1.85, 1.84, W, 0.4, 0.9}))
    s.ink.quads.push_back(Segment({p.x0, p.y0}, {p.x1, p.y1}, p.widthIn));
}

// Point in convex quad (either winding).
bool Inside(const Quad& q, double x, double y) {
  // Takes the cross product of each edge with the point and demands the same sign throughout,
  // which holds for a convex quad wound either way.
  int sign = 0;
  for (int i = 0; i < 4; ++i) {
    const Pt& a = q.p[static_cast<std::size_t>(i)];
    const Pt& b = q.p[static_cast<std::size_t>((i + 1) % 4)];
    const double c = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
    // A point exactly on an edge's line has no side and doesn't vote, so edges count as inside and
    // two abutting quads leave no gap of samples between them.
    if (c == 0) continue;
    const int sc = c > 0 ? 1 : -1;
    if (sign == 0) sign = sc;
    else if (sc != sign) return false;
  }
  return true;
}

// Samples per pixel side. The 4 x 4 samples exactly fill the 16-bit mask word, so a larger value
// needs wider masks and another full value than 0xFFFF.
constexpr int kSub = 4;

// Any depth other than 1, 4 or 8 is treated as 24-bit colour. Render and both image writers go
// through this, so they agree on the number of channels.
int DepthOf(int bits) { return bits == 1 || bits == 4 || bits == 8 ? bits : 24; }

// ORs the sub-sample mask of quad q into mask (one 16-bit word per pixel).
void Raster(const Quad& q, double scale, int w, int h, std::vector<std::uint16_t>& mask) {
  // Only pixels in the quad's bounding box are tested. The box is clipped to the image, and a quad
  // wholly outside it gives an empty range, so nothing is written.
  double minx = 1e9, miny = 1e9, maxx = -1e9, maxy = -1e9;
  for (const Pt& p : q.p) {
    minx = std::min(minx, p.x * scale); maxx = std::max(maxx, p.x * scale);
    miny = std::min(miny, p.y * scale); maxy = std::max(maxy, p.y * scale);
  }
  const int x0 = std::max(0, static_cast<int>(std::floor(minx)));
  const int x1 = std::min(w - 1, static_cast<int>(std::floor(maxx)));
  const int y0 = std::max(0, static_cast<int>(std::floor(miny)));
  const int y1 = std::min(h - 1, static_cast<int>(std::floor(maxy)));
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      std::uint16_t& cell = mask[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)];
      // a pixel whose four corners lie inside the (convex) quad is covered
      if (Inside(q, x / scale, y / scale) && Inside(q, (x + 1) / scale, y / scale) &&
          Inside(q, x / scale, (y + 1) / scale) && Inside(q, (x + 1) / scale, (y + 1) / scale)) {
        cell = 0xFFFF;
        continue;
      }
      // Samples sit at the centres of a 4 x 4 grid: in pixel column 10 they are at 10.125, 10.375,
      // 10.625 and 10.875. Bit sy * 4 + sx holds a sample, bit 0 at the top left. RasterPolygon
      // must use the same layout, because Render combines masks of both bit by bit.
      std::uint16_t bits = 0;
      for (int sy = 0; sy < kSub; ++sy)
        for (int sx = 0; sx < kSub; ++sx) {
          const double px = (x + (sx + 0.5) / kSub) / scale, py = (y + (sy + 0.5) / kSub) / scale;
          if (Inside(q, px, py)) bits = static_cast<std::uint16_t>(bits | (1u << (sy * kSub + sx)));
        }
      // Merging by OR counts a sample once however many shapes cover it, so overlapping strokes
      // don't darken each other.
      cell = static_cast<std::uint16_t>(cell | bits);
    }
}

}  // namespace

// A sample is inside where the contours wind around it (nonzero rule), at
// the same sample points as Raster's.
void RasterPolygon(const Polygon& poly, double scale, int w, int h, std::vector<std::uint16_t>& mask) {
  // Edges are stored top to bottom, y0 < y1, with dir keeping the original direction: 1 for down,
  // -1 for up.
  struct Edge { double x0, y0, x1, y1; int dir; };
  std::vector<Edge> edges;
  double miny = 1e18, maxy = -1e18;
  for (const auto& contour : poly)
    for (std::size_t i = 0; i < contour.size(); ++i) {
      // The modulo joins the last point to the first, so a contour needn't repeat its starting
      // point.
      const Pt a = contour[i], b = contour[(i + 1) % contour.size()];
      const double ay = a.y * scale, by = b.y * scale;
      // A horizontal edge adds no crossing to a sample row, and its zero height would be a
      // division by zero in the interpolation below.
      if (ay == by) continue;
      edges.push_back(ay < by ? Edge{a.x * scale, ay, b.x * scale, by, 1} : Edge{b.x * scale, by, a.x * scale, ay, -1});
      miny = std::min(miny, std::min(ay, by));
      maxy = std::max(maxy, std::max(ay, by));
    }
  if (edges.empty()) return;
  const int y0 = std::max(0, static_cast<int>(std::floor(miny)));
  const int y1 = std::min(h - 1, static_cast<int>(std::floor(maxy)));
  std::vector<std::pair<double, int>> cross;
  for (int y = y0; y <= y1; ++y)
    for (int sy = 0; sy < kSub; ++sy) {
      // Each pixel row is scanned along four sample lines, at 0.125, 0.375, 0.625 and 0.875 of its
      // height.
      const double py = y + (sy + 0.5) / kSub;
      cross.clear();
      // The upper end of an edge belongs to it and the lower end doesn't. Where two edges of a
      // contour meet on a sample line and run on downwards, the crossing therefore counts once and
      // the winding stays right.
      for (const Edge& e : edges)
        if (py >= e.y0 && py < e.y1) cross.emplace_back(e.x0 + (py - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0), e.dir);
      std::sort(cross.begin(), cross.end());
      int wind = 0;
      // wind is the winding number between this crossing and the next. Past the last crossing it
      // is back to zero, as the contours are closed, so the loop can stop one short.
      for (std::size_t i = 0; i + 1 < cross.size(); ++i) {
        wind += cross[i].second;
        if (wind == 0) continue;
        // samples at (k + 0.5) / kSub with cross[i] <= x < cross[i + 1]
        const long k0 = std::max(0L, static_cast<long>(std::ceil(cross[i].first * kSub - 0.5)));
        // Both ends round up, so spans that meet share no sample. A span from x = 1.2 to 2.0 gives
        // 4.3 and 7.5, hence k from 5 up to but not including 8: the samples at 1.375, 1.625 and
        // 1.875, the last three columns of pixel 1.
        const long k1 = std::min(static_cast<long>(w) * kSub, static_cast<long>(std::ceil(cross[i + 1].first * kSub - 0.5)));
        std::uint16_t* row = mask.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
        for (long k = k0; k < k1; ++k)
          row[k / kSub] = static_cast<std::uint16_t>(row[k / kSub] | (1u << (sy * kSub + static_cast<int>(k % kSub))));
      }
    }
}

namespace {

// The share of a pixel's samples that are set: 8 of 16 give 0.5. Masks have to be combined before
// this call, since a fraction no longer tells which samples were covered.
double Coverage(std::uint16_t bits) { return funcBitCount(bits) / double(kSub * kSub); }


// Blurs along the rows into tmp, then down the columns back into img, which equals a full
// two-dimensional Gaussian at far less cost. The weights are divided by their sum, so flat areas
// keep their level.
void GaussianBlur(std::vector<float>& img, int w, int h, double sigma) {
  // With so small a sigma the neighbours' weights vanish anyway, and leaving early keeps a zero
  // sigma out of the division below.
  if (sigma < 0.05) return;
  // Three sigmas on either side hold nearly all of the curve: sigma 0.8 gives a radius of 3 and 7
  // weights.
  const int r = std::max(1, static_cast<int>(std::ceil(sigma * 3)));
  std::vector<float> k(static_cast<std::size_t>(2 * r + 1));
  double sum = 0;
  for (int i = -r; i <= r; ++i) sum += (k[static_cast<std::size_t>(i + r)] = static_cast<float>(std::exp(-0.5 * i * i / (sigma * sigma))));
  for (float& v : k) v = static_cast<float>(v / sum);
  std::vector<float> tmp(img.size());
  auto at = [&](const std::vector<float>& a, int x, int y) {
    // Beyond the border the nearest edge pixel is repeated, so the margins neither darken nor
    // lighten.
    x = std::clamp(x, 0, w - 1); y = std::clamp(y, 0, h - 1);
    return a[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)];
  };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float acc = 0;
      for (int i = -r; i <= r; ++i) acc += k[static_cast<std::size_t>(i + r)] * at(img, x + i, y);
      tmp[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] = acc;
    }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float acc = 0;
      for (int i = -r; i <= r; ++i) acc += k[static_cast<std::size_t>(i + r)] * at(tmp, x, y + i);
      img[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] = acc;
    }
}

// The rendered side: reflectance 0..1 per pixel, top row first; three
// channels (R, G, B) for colour, one (gray) otherwise.
struct Picture {
  // Pixels are stored by rows, pixel (x, y) at y * w + x. Only the first channels entries of ch
  // are filled; the others stay empty.
  int w = 0, h = 0, dpi = 0;
  int channels = 1;
  std::array<std::vector<float>, 3> ch;
  // every channel's value at pixel i
  template <typename F>
  void ForEach(std::size_t i, F&& f) {
    for (int c = 0; c < channels; ++c) f(ch[static_cast<std::size_t>(c)][i]);
  }
};

// A count from a density, bounded (NaN and negatives give 0).
int Count(double x, int most) { return x > 0 ? static_cast<int>(std::min(x, static_cast<double>(most))) : 0; }

// The document with its page and image settings brought into sane bounds.
DocumentSpec Bounded(const DocumentSpec& in) {
  // Each finite setting is clamped and each NaN or infinity replaced by a default, as clamping
  // would let a NaN through. Render and the coordinate functions all start here, so they place the
  // same document alike. Other settings are limited where they are used: dpi in Placement,
  // densities in Count.
  DocumentSpec d = in;
  d.widthIn = std::isfinite(d.widthIn) ? std::clamp(d.widthIn, 0.5, 12.0) : 6.0;
  d.heightIn = std::isfinite(d.heightIn) ? std::clamp(d.heightIn, 0.5, 6.0) : 2.75;
  for (ImageSettings* st : {&d.front, &d.rear}) {
    st->blurSigma = std::isfinite(st->blurSigma) ? std::clamp(st->blurSigma, 0.0, 4.0) : 0.0;
    st->noise = std::isfinite(st->noise) ? std::clamp(st->noise, 0.0, 1.0) : 0.0;
    st->skewDeg = std::isfinite(st->skewDeg) ? std::clamp(st->skewDeg, -45.0, 45.0) : 0.0;
    st->scaleX = std::isfinite(st->scaleX) ? std::clamp(st->scaleX, 0.8, 1.2) : 1.0;
    st->inkSpread = std::isfinite(st->inkSpread) ? std::clamp(st->inkSpread, -0.01, 0.02) : 0.0;
    st->scratches = std::clamp(st->scratches, 0, 200);
  }
  auto bound = [](double v, double lo, double hi, double otherwise) {
    return std::isfinite(v) ? std::clamp(v, lo, hi) : otherwise;
  };
  SecondSheet& k = d.secondSheet;
  k.widthIn = bound(k.widthIn, 0.5, 12.0, 6.0);
  k.heightIn = bound(k.heightIn, 0.5, 6.0, 2.75);
  k.xIn = bound(k.xIn, -12.0, 12.0, 0.0);
  k.yIn = bound(k.yIn, -6.0, 6.0, 0.0);
  k.skewDeg = bound(k.skewDeg, -45.0, 45.0, 0.0);
  // The tears are limited by the document's size, so this has to follow the clamping of widthIn
  // and heightIn.
  for (TornCorner& t : d.tornCorners) {
    t.alongIn = bound(t.alongIn, 0.0, d.widthIn, 0.0);
    t.sideIn = bound(t.sideIn, 0.0, d.heightIn, 0.0);
    t.raggedIn = bound(t.raggedIn, 0.0, 0.2, 0.0);
  }
  return d;
}

// Where the side lands in its image: the resolution, the image size, and
// document inches to image inches (skew about the centre, then the track).
struct Placement {
  int dpi = 0, w = 0, h = 0;
  double track = 0, rad = 0, cs = 1, sn = 0, scaleX = 1;
  Pt centre{0, 0};
  Pt shift{0, 0};  // the document's top-left corner in the image, before the skew
  bool turned = false;

  Placement(const DocumentSpec& doc, bool rear) {
    const ImageSettings& st = rear ? doc.rear : doc.front;
    // the document, and a second sheet fed with it
    const Rect e = SheetExtent(doc, rear);
    const double ew = e.x1 - e.x0, eh = e.y1 - e.y0;
    // at most about 12 million pixels in all
    const double inches2 = (ew + 0.24) * (eh + 0.24);
    // The requested resolution gives way to the pixel limit: an extent of 12 x 6 in allows 396 dpi
    // at most, while one of 6 x 2.75 in could go beyond 600 and keeps what was asked.
    dpi = std::min(std::clamp(st.dpi, 50, 600), static_cast<int>(std::sqrt(12e6 / inches2)));
    track = st.darkTrack ? 0.12 : 0.0;  // inches of track on every side
    scaleX = st.scaleX;
    // An extent 6 in wide with a track, at 200 dpi and scaleX 1, gives 6.24 * 200 = 1248 pixels.
    // scaleX stretches only the width. At least one pixel remains on each side, which the modulo
    // by the pixel count in Render relies on.
    w = std::max(1, static_cast<int>(std::lround((ew + 2 * track) * dpi * scaleX)));
    h = std::max(1, static_cast<int>(std::lround((eh + 2 * track) * dpi)));
    // Brings the extent's top-left corner to the inner corner of the track. If a second sheet
    // sticks out 0.5 in to the left, e.x0 is -0.5 and the document moves right by 0.62 in with a
    // track.
    shift = {track - e.x0, track - e.y0};
    centre = {doc.widthIn / 2, doc.heightIn / 2};
    rad = st.skewDeg * 3.14159265358979 / 180.0;
    cs = std::cos(rad);
    sn = std::sin(rad);
    // Used by Pixel alone. The shapes are placed unturned, because Render turns the finished
    // picture.
    turned = st.rotate180;
  }
  // Rotates about the document's centre, shifts, then stretches x. The shift is stretched as well,
  // to match an image width that includes scaleX. A positive angle turns clockwise on the image,
  // since y runs down. The point is changed in place, so a shape must pass through here just once.
  void Place(Pt& p) const {
    const double dx = p.x - centre.x, dy = p.y - centre.y;
    p = {(centre.x + dx * cs - dy * sn + shift.x) * scaleX, centre.y + dx * sn + dy * cs + shift.y};
  }
  void Place(Quad& q) const {
    for (Pt& p : q.p) Place(p);
  }
  void Place(Layer& layer) const {
    for (Quad& q : layer.quads) Place(q);
    for (Polygon& poly : layer.polygons)
      for (auto& contour : poly)
        for (Pt& p : contour) Place(p);
  }
  // a document point to image pixels, the turn included
  ImagePoint Pixel(Pt p) const {
    Place(p);
    ImagePoint q{p.x * dpi, p.y * dpi};
    // These are continuous positions, not pixel indices, hence w - x without a further 1: the left
    // edge of column 0 becomes the right edge of the last column, as in the reversal at the end of
    // Render.
    return turned ? ImagePoint{w - q.x, h - q.y} : q;
  }
};

void RasterLayer(const Layer& layer, double scale, int w, int h, std::vector<std::uint16_t>& mask) {
  for (const Quad& q : layer.quads) Raster(q, scale, w, h, mask);
  for (const Polygon& poly : layer.polygons) RasterPolygon(poly, scale, w, h, mask);
}

// The light background ink: how much of the way from the paper to the ink
// a fully covered pixel goes, per channel (a pale blue-green that any
// sensible black-and-white conversion drops), and a flat tint's share of it.
constexpr std::array<double, 3> kBackgroundInk = {0.30, 0.17, 0.10};
constexpr double kTintShare = 0.35;

// Builds the scene in document inches, places it in the image, rasters each material into its own
// sample mask, mixes the masks into reflectance, and then adds blur, noise and damage. All random
// steps share one stream per side, so adding, dropping or reordering draws changes everything
// drawn after them.
Picture Render(const DocumentSpec& given, bool rear) {
  const DocumentSpec doc = Bounded(given);
  const ImageSettings& st = rear ? doc.rear : doc.front;
  Rng rng = StreamOf(doc.seed, rear ? Stream::Rear : Stream::Front);
  const Placement at(doc, rear);
  const int dpi = at.dpi;
  Picture pic;
  pic.dpi = dpi;
  pic.w = at.w;
  pic.h = at.h;

  Scene s;
  if (!rear) AddCodeLine(doc, st.inkSpread, s);
  // Of these calls only AddDecorations gets rng, so the spots and noise that follow fall
  // differently on a document with fields than on one without.
  if (st.decorations) {
    if (rear) AddEndorsementStamp(doc, st.inkSpread, s);
    else if (!doc.fields.empty()) AddFields(doc, st.inkSpread, s);
    else AddDecorations(doc, rng, s);
  }
  // The scanner's own print is on the rear whatever the document carries.
  if (rear) AddInkJetPrint(doc, st.inkSpread, s);
  const double area = doc.widthIn * doc.heightIn;
  // The density is per square inch: 4 spots on a document of 6 x 2.75 in make 66.
  const int spots = Count(st.spots * area, 100000);
  for (int i = 0; i < spots; ++i) {
    const double x = rng.Uniform(0, doc.widthIn), y = rng.Uniform(0, doc.heightIn), r = rng.Uniform(0.003, 0.012);
    s.ink.quads.push_back(Box(x - r, y - r, x + r, y + r));
  }
  if (st.voids > 0) {
    // holes concentrated on the code line band, where the ink is dense
    const int voids = Count(st.voids * doc.widthIn * 0.15, 100000);
    for (int i = 0; i < voids; ++i) {
      const double x = rng.Uniform(0, doc.widthIn);
      const double y = doc.heightIn - doc.baselineIn - rng.Uniform(0, 0.117);
      const double r = rng.Uniform(0.002, 0.005);
      s.holes.push_back(Box(x - r, y - r, x + r, y + r));
    }
  }
  // Fills in the paper, the tears and the second sheet, which the placing and the masks below
  // depend on.
  AddSheets(doc, rear, s);

  // From here on the shapes are in image inches, so dpi alone takes them to pixels. A new kind of
  // shape in the scene needs its own Place call, or it will ignore the skew and the track.
  at.Place(s.ink);
  at.Place(s.background);
  at.Place(s.tintArea);
  for (Quad& q : s.holes) at.Place(q);
  at.Place(s.paper);
  for (Quad& q : s.tears) at.Place(q);
  at.Place(s.secondPaper);
  // Strokes in other inks, each ink in a coverage mask of its own.
  std::vector<std::vector<std::uint16_t>> colourMasks;
  // An ink gets its mask even if it has no strokes, because the mixing below pairs mask m with
  // doc.colourInk[m]. The rear has no masks and skips that step.
  for (const ColourInk& c : rear ? std::vector<ColourInk>{} : doc.colourInk) {
    colourMasks.emplace_back(static_cast<std::size_t>(pic.w) * static_cast<std::size_t>(pic.h), 0);
    for (const PenStroke& l : c.strokes) {
      Quad q = Segment({l.x0, l.y0}, {l.x1, l.y1}, l.widthIn);
      at.Place(q);
      Raster(q, dpi, pic.w, pic.h, colourMasks.back());
    }
  }

  const std::size_t n = static_cast<std::size_t>(pic.w) * static_cast<std::size_t>(pic.h);
  std::vector<std::uint16_t> inkMask(n, 0), holeMask(n, 0), paperMask(n, 0), backMask, tintMask;
  RasterLayer(s.ink, dpi, pic.w, pic.h, inkMask);
  for (const Quad& q : s.holes) Raster(q, dpi, pic.w, pic.h, holeMask);
  // With no track, skew, tear or second sheet the document fills the image. Setting the mask
  // outright then keeps the rounding of the image size from leaving partly covered pixels along
  // the edges.
  if (at.track > 0 || at.rad != 0 || !s.tears.empty() || s.second) Raster(s.paper, dpi, pic.w, pic.h, paperMask);
  else std::fill(paperMask.begin(), paperMask.end(), 0xFFFF);
  if (!s.tears.empty()) {
    std::vector<std::uint16_t> torn(n, 0);
    for (const Quad& q : s.tears) Raster(q, dpi, pic.w, pic.h, torn);
    for (std::size_t i = 0; i < n; ++i) paperMask[i] = static_cast<std::uint16_t>(paperMask[i] & ~torn[i]);
  }
  // A second sheet: hidden by the document on the front, hiding it on the
  // rear. Both masks say what the camera sees of each sheet.
  std::vector<std::uint16_t> secondMask;
  if (s.second) {
    secondMask.assign(n, 0);
    Raster(s.secondPaper, dpi, pic.w, pic.h, secondMask);
    // Samples seen as one sheet are taken from the other, so the two masks never overlap and their
    // coverages add up to at most 1, as the mix below requires.
    for (std::size_t i = 0; i < n; ++i) {
      if (rear) paperMask[i] = static_cast<std::uint16_t>(paperMask[i] & ~secondMask[i]);
      else secondMask[i] = static_cast<std::uint16_t>(secondMask[i] & ~paperMask[i]);
    }
  }
  // Without background print its two masks stay empty, and this flag keeps the pixel loop from
  // reading them.
  const bool background = !s.background.quads.empty() || !s.background.polygons.empty() || s.backgroundTint > 0;
  if (background) {
    backMask.assign(n, 0);
    tintMask.assign(n, 0);
    RasterLayer(s.background, dpi, pic.w, pic.h, backMask);
    if (s.backgroundTint > 0) Raster(s.tintArea, dpi, pic.w, pic.h, tintMask);
  }

  // colour renders three channels; the gray depths one, of the same
  // luminance the colour picture would have
  const std::array<double, 3> tint = {st.tintR, st.tintG, st.tintB};
  const std::array<double, 3> inkTone = {1.0, 1.0, 1.15};  // slightly blue-black ink
  // The weights add up to 1, so gray paper and ink stay within 0 to 1.
  const std::array<double, 3> luma = {0.299, 0.587, 0.114};
  const bool colour = DepthOf(st.bitsPerPixel) == 24;
  // The nearly black level seen wherever neither sheet covers the image.
  const double trackLevel = 0.06;
  for (int c = 0; c < (colour ? 3 : 1); ++c) {
    auto& img = pic.ch[static_cast<std::size_t>(c)];
    img.resize(n);
    double paper = 0, ink = 0, printed = 0;
    // A colour channel takes only its own component at full weight; gray sums all three by luma.
    for (std::size_t k = 0; k < 3; ++k) {
      if (colour && k != static_cast<std::size_t>(c)) continue;
      const double weight = colour ? 1.0 : luma[k];
      const double pk = std::clamp(st.paper * tint[k], 0.0, 1.0), ik = std::clamp(st.ink * inkTone[k], 0.0, 1.0);
      paper += weight * pk;
      ink += weight * ik;
      // With paper at 0.9 and ink at 0.1, full background ink brings red down to 0.9 - 0.30 * 0.8
      // = 0.66.
      printed += weight * (pk - kBackgroundInk[k] * (pk - ik));  // paper under full background ink
    }
    for (std::size_t i = 0; i < n; ++i) {
      // Ink shows only on samples that have paper and no hole. Working on samples is exact: full
      // ink with a hole over half the pixel leaves a coverage of 0.5.
      const std::uint16_t inkBits = static_cast<std::uint16_t>(inkMask[i] & ~holeMask[i] & paperMask[i]);
      const double p = Coverage(paperMask[i]), k = Coverage(inkBits);
      double sheet = paper;
      if (background) {
        // The stronger of the lines and the tint wins, they don't add up: lines covering 0.25 of a
        // pixel on a full tint of 1 give 0.35, the tint's share.
        const double b = std::max(Coverage(static_cast<std::uint16_t>(backMask[i] & paperMask[i])),
                                  kTintShare * s.backgroundTint * Coverage(static_cast<std::uint16_t>(tintMask[i] & paperMask[i])));
        sheet = paper + b * (printed - paper);
      }
      const double q = s.second ? Coverage(secondMask[i]) : 0.0;  // the blank second sheet
      // The uncovered ground is mixed first and the ink laid over it: paper at 0.8, half covered
      // by ink at 0.1, gives 0.45.
      const double base = p * sheet + q * paper + (1 - p - q) * trackLevel;
      img[i] = static_cast<float>(base * (1 - k) + k * ink);
    }
    // Coloured strokes go over the finished print in list order, a later ink over an earlier one.
    // The voids don't cut them, but they stop at the paper's edge.
    for (std::size_t m = 0; m < colourMasks.size(); ++m) {
      const ColourInk& ci = doc.colourInk[m];
      const std::array<double, 3> rgb = {ci.r, ci.g, ci.b};
      const double tone = colour ? rgb[static_cast<std::size_t>(c)] : luma[0] * rgb[0] + luma[1] * rgb[1] + luma[2] * rgb[2];
      for (std::size_t i = 0; i < n; ++i) {
        const double k = Coverage(static_cast<std::uint16_t>(colourMasks[m][i] & paperMask[i]));
        if (k > 0) img[i] = static_cast<float>(img[i] * (1 - k) + k * tone);
      }
    }
    // Blurring comes after all print and before the noise, so the noise stays sharp from pixel to
    // pixel.
    GaussianBlur(img, pic.w, pic.h, st.blurSigma);
  }
  // ForEach goes by this count, so it has to be set before the noise; with the default of 1 only
  // red would change.
  pic.channels = colour ? 3 : 1;
  // sensor noise, speckles and scratches hit all channels alike
  for (std::size_t i = 0; i < n; ++i) {
    // Nothing is drawn when noise is zero, so turning noise on also moves the speckles and
    // scratches.
    const float e = st.noise > 0 ? static_cast<float>(rng.Normal() * st.noise) : 0.0f;
    pic.ForEach(i, [e](float& v) { v += e; });
  }
  const int speckles = Count(st.speckles * area, 1000000);
  for (int i = 0; i < speckles; ++i) {
    // A pixel may be hit twice, in which case the later level stays.
    const std::size_t at = static_cast<std::size_t>(rng.Next() % n);
    const float level = rng.Chance(0.5) ? 0.05f : 1.0f;
    pic.ForEach(at, [level](float& v) { v = level; });
  }
  // A scratch shifts the level of a whole pixel column. Scratches on the same column add up and
  // may leave 0 to 1, which ToByte clamps later.
  for (int i = 0; i < st.scratches; ++i) {
    const std::size_t x = static_cast<std::size_t>(rng.Int(0, pic.w - 1));
    const float dv = rng.Chance(0.5) ? -0.35f : 0.25f;
    for (std::size_t y = 0; y < static_cast<std::size_t>(pic.h); ++y)
      pic.ForEach(y * static_cast<std::size_t>(pic.w) + x, [dv](float& v) { v += dv; });
  }
  // Reversing a row-ordered array sends (x, y) to (w - 1 - x, h - 1 - y), a half turn. Coming
  // last, it turns the noise and scratches with the page.
  if (st.rotate180)
    for (int c = 0; c < pic.channels; ++c)
      std::reverse(pic.ch[static_cast<std::size_t>(c)].begin(), pic.ch[static_cast<std::size_t>(c)].end());
  return pic;
}

// Rounds before clamping, so levels pushed out of range by noise end at 0 or 255; 0.5 becomes 128.
std::uint8_t ToByte(float v) {
  return static_cast<std::uint8_t>(std::clamp(static_cast<int>(std::lround(v * 255.0f)), 0, 255));
}

std::uint8_t GrayAt(const Picture& pic, std::size_t i) { return ToByte(pic.ch[0][i]); }

// Fills one top-first row of pixels at the given depth (packed, no padding);
// 1-bit: set bit = black when blackIsOne, else set bit = white.
void PackRow(const Picture& pic, int y, int depth, int threshold, bool blackIsOne, std::uint8_t* out) {
  // Bits and nibbles are ORed in, so out must be zeroed beforehand, as both callers' buffers are.
  const std::size_t base = static_cast<std::size_t>(y) * static_cast<std::size_t>(pic.w);
  for (int x = 0; x < pic.w; ++x) {
    const std::size_t i = base + static_cast<std::size_t>(x);
    const std::size_t ux = static_cast<std::size_t>(x);
    switch (depth) {
      case 1: {
        const bool black = GrayAt(pic, i) < threshold;
        // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1.
        if (black == blackIsOne) out[ux / 8] = static_cast<std::uint8_t>(out[ux / 8] | (0x80 >> (ux % 8)));
        break;
      }
      case 4: {
        // Keeps the upper four bits, so gray 200 becomes 12. The left pixel of a pair goes into
        // the high nibble.
        const std::uint8_t g = static_cast<std::uint8_t>(GrayAt(pic, i) >> 4);
        out[ux / 2] = static_cast<std::uint8_t>(out[ux / 2] | (ux % 2 == 0 ? g << 4 : g));
        break;
      }
      case 8: out[ux] = GrayAt(pic, i); break;
      default: break;
    }
  }
}

// Stores the low byte first, as Put32 does; bits above the sixteenth are dropped.
void Put16(std::vector<std::uint8_t>& v, std::size_t at, unsigned x) {
  v[at] = static_cast<std::uint8_t>(x & 0xFF);
  v[at + 1] = static_cast<std::uint8_t>((x >> 8) & 0xFF);
}
void Put32(std::vector<std::uint8_t>& v, std::size_t at, std::uint32_t x) {
  for (int i = 0; i < 4; ++i) v[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>((x >> (8 * i)) & 0xFF);
}

}  // namespace

// The resolution really used, which can be lower than requested on a large sheet.
int ImageDpi(const DocumentSpec& doc, bool rear) {
  const DocumentSpec d = Bounded(doc);
  return Placement(d, rear).dpi;
}

ImagePoint ToImage(const DocumentSpec& doc, bool rear, double xIn, double yIn) {
  const DocumentSpec d = Bounded(doc);
  return Placement(d, rear).Pixel({xIn, yIn});
}

PixelBox ToImage(const DocumentSpec& doc, bool rear, const Rect& r) {
  const DocumentSpec d = Bounded(doc);
  const Placement at(d, rear);
  double x0 = 1e18, y0 = 1e18, x1 = -1e18, y1 = -1e18;
  // Under a skew any corner can be the outermost, so all four are placed and their bounding box
  // taken. It is rounded outwards and clipped to the image; the right and bottom limits can equal
  // w and h, one past the last pixel.
  for (const Pt& corner : {Pt{r.x0, r.y0}, Pt{r.x1, r.y0}, Pt{r.x0, r.y1}, Pt{r.x1, r.y1}}) {
    const ImagePoint p = at.Pixel(corner);
    x0 = std::min(x0, p.x);
    y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x);
    y1 = std::max(y1, p.y);
  }
  auto clampTo = [](double v, int most) { return static_cast<int>(std::clamp(v, 0.0, static_cast<double>(most))); };
  return {clampTo(std::floor(x0), at.w), clampTo(std::floor(y0), at.h), clampTo(std::ceil(x1), at.w),
          clampTo(std::ceil(y1), at.h)};
}

std::vector<std::uint8_t> RenderPackedDib(const DocumentSpec& doc, bool rear) {
  // Read from the unbounded spec, which is fine for the depth and threshold used here, as Bounded
  // leaves both alone.
  const ImageSettings& st = rear ? doc.rear : doc.front;
  const Picture pic = Render(doc, rear);
  const int depth = DepthOf(st.bitsPerPixel);
  // DIB rows are padded to four bytes: 1250 pixels at 1 bit need 157 bytes and take 160.
  const std::size_t stride = ((static_cast<std::size_t>(pic.w) * static_cast<std::size_t>(depth) + 31) / 32) * 4;
  const std::size_t colours = depth == 24 ? 0 : (std::size_t{1} << depth);
  const std::size_t header = 40 + colours * 4;
  std::vector<std::uint8_t> out(header + stride * static_cast<std::size_t>(pic.h), 0);
  Put32(out, 0, 40);
  Put32(out, 4, static_cast<std::uint32_t>(pic.w));
  // A positive height declares the rows bottom-up, so it goes together with the reversed row order
  // below.
  Put32(out, 8, static_cast<std::uint32_t>(pic.h));
  Put16(out, 12, 1);
  Put16(out, 14, static_cast<unsigned>(depth));
  Put32(out, 16, 0);
  Put32(out, 20, static_cast<std::uint32_t>(stride * static_cast<std::size_t>(pic.h)));
  // Pixels per metre, at 39.37 inches to the metre: 200 dpi gives 7874.
  const std::uint32_t ppm = static_cast<std::uint32_t>(pic.dpi * 3937 / 100);
  Put32(out, 24, ppm);
  Put32(out, 28, ppm);
  Put32(out, 32, static_cast<std::uint32_t>(colours));
  Put32(out, 36, 0);
  for (std::size_t c = 0; c < colours; ++c) {
    // An even gray ramp from black to white: entry 12 of 16 is 204. At 1 bit, entry 0 is black and
    // 1 is white, which is why PackRow is told below that black isn't one.
    const std::uint8_t g = static_cast<std::uint8_t>(c * 255 / (colours - 1));
    out[40 + c * 4] = out[40 + c * 4 + 1] = out[40 + c * 4 + 2] = g;
  }
  for (int y = 0; y < pic.h; ++y) {
    std::uint8_t* row = out.data() + header + stride * static_cast<std::size_t>(pic.h - 1 - y);
    if (depth == 24) {
      const std::size_t base = static_cast<std::size_t>(y) * static_cast<std::size_t>(pic.w);
      for (int x = 0; x < pic.w; ++x) {
        const std::size_t i = base + static_cast<std::size_t>(x);
        row[3 * x] = ToByte(pic.ch[2][i]);      // B, G, R
        row[3 * x + 1] = ToByte(pic.ch[1][i]);
        row[3 * x + 2] = ToByte(pic.ch[0][i]);
      }
    } else {
      PackRow(pic, y, depth, st.threshold, false, row);
    }
  }
  return out;
}

// Writes an 8-byte header of width, height, depth and dpi, then the rows top first in R, G, B
// order. Unlike the DIB it has no palette, and at 1 bit a set bit is black.
std::vector<std::uint8_t> RenderRawImage(const DocumentSpec& doc, bool rear) {
  const ImageSettings& st = rear ? doc.rear : doc.front;
  const Picture pic = Render(doc, rear);
  const int depth = DepthOf(st.bitsPerPixel);
  // Rows end on a whole byte with no further padding: 1250 pixels at 1 bit take 157 bytes.
  const std::size_t row = (static_cast<std::size_t>(pic.w) * static_cast<std::size_t>(depth) + 7) / 8;
  std::vector<std::uint8_t> out(8 + row * static_cast<std::size_t>(pic.h), 0);
  Put16(out, 0, static_cast<unsigned>(pic.w));
  Put16(out, 2, static_cast<unsigned>(pic.h));
  Put16(out, 4, static_cast<unsigned>(depth));
  Put16(out, 6, static_cast<unsigned>(pic.dpi));
  for (int y = 0; y < pic.h; ++y) {
    std::uint8_t* dst = out.data() + 8 + row * static_cast<std::size_t>(y);
    if (depth == 24) {
      const std::size_t base = static_cast<std::size_t>(y) * static_cast<std::size_t>(pic.w);
      for (int x = 0; x < pic.w; ++x) {
        const std::size_t i = base + static_cast<std::size_t>(x);
        dst[3 * x] = ToByte(pic.ch[0][i]);
        dst[3 * x + 1] = ToByte(pic.ch[1][i]);
        dst[3 * x + 2] = ToByte(pic.ch[2][i]);
      }
    } else {
      PackRow(pic, y, depth, st.threshold, true, dst);
    }
  }
  return out;
}

// Converts an uncompressed DIB by depth: 1 bit to PBM, 4 and 8 bits to gray PGM, 24 bits to PPM.
// Returns false for a header or size it doesn't accept and when writing fails.
bool WritePgm(const std::vector<std::uint8_t>& dib, const std::string& hostPath) {
  auto get32 = [&](std::size_t at) -> std::int64_t {
    return static_cast<std::int32_t>(dib[at] | (dib[at + 1] << 8) | (dib[at + 2] << 16) |
                                     (static_cast<std::uint32_t>(dib[at + 3]) << 24));
  };
  // The size test must come first, since get32 reads without checking bounds.
  if (dib.size() < 40 || get32(0) != 40) return false;
  const std::int64_t w = get32(4), hs = get32(8);
  const int depth = dib[14] | (dib[15] << 8);
  if (w <= 0 || hs == 0 || w > 100000 || hs > 100000 || hs < -100000) return false;
  if (depth != 1 && depth != 4 && depth != 8 && depth != 24) return false;
  const std::int64_t h = hs < 0 ? -hs : hs;
  // A count of zero means the full palette for the depth. A negative count turns into a huge
  // unsigned number and fails the limit of 256 below.
  std::size_t colours = static_cast<std::size_t>(get32(32));
  if (colours == 0 && depth != 24) colours = std::size_t{1} << depth;
  if (depth == 24) colours = 0;
  if (colours > 256) return false;
  const std::size_t header = 40 + colours * 4;
  const std::size_t stride = ((static_cast<std::size_t>(w) * static_cast<std::size_t>(depth) + 31) / 32) * 4;
  // After this test the palette and every row lie within dib, and the file is opened only now, so
  // a DIB refused up to here leaves an existing file untouched.
  if (dib.size() < header + stride * static_cast<std::size_t>(h)) return false;
  std::ofstream f(hostPath, std::ios::binary);
  if (!f) return false;
  const bool pbm = depth == 1, ppm = depth == 24;
  f << (pbm ? "P4\n" : ppm ? "P6\n" : "P5\n") << w << " " << h << "\n";
  // PBM has no maximum value in its header, the other two do.
  if (!pbm) f << "255\n";
  std::vector<std::uint8_t> line;
  for (std::int64_t y = 0; y < h; ++y) {
    // Output runs top first. A positive height means the last stored row is the top one, a
    // negative height that the rows are already in order.
    const std::int64_t src = hs > 0 ? h - 1 - y : y;
    const std::uint8_t* row = dib.data() + header + stride * static_cast<std::size_t>(src);
    line.clear();
    if (pbm) {
      line.assign(static_cast<std::size_t>((w + 7) / 8), 0);
      for (std::int64_t x = 0; x < w; ++x) {
        const std::size_t idx = (row[x / 8] >> (7 - x % 8)) & 1;
        const std::uint8_t* pal = dib.data() + 40 + idx * 4;
        const int gray = (pal[0] + pal[1] + pal[2]) / 3;
        // Black is decided by the palette colour, not by the bit, so either polarity of DIB comes
        // out right; in PBM a set bit is black.
        if (gray < 128) line[static_cast<std::size_t>(x / 8)] = static_cast<std::uint8_t>(line[static_cast<std::size_t>(x / 8)] | (0x80 >> (x % 8)));
      }
    } else if (ppm) {
      for (std::int64_t x = 0; x < w; ++x) {
        line.push_back(row[3 * x + 2]); line.push_back(row[3 * x + 1]); line.push_back(row[3 * x]);
      }
    } else {
      for (std::int64_t x = 0; x < w; ++x) {
        const std::size_t idx = depth == 8 ? row[x] : ((row[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0xF);
        // A palette may be shorter than the depth allows, and an index beyond it would read pixel
        // data as a colour. Rows already written stay in the file.
        if (idx >= colours) return false;
        const std::uint8_t* pal = dib.data() + 40 + idx * 4;
        line.push_back(static_cast<std::uint8_t>((pal[0] + pal[1] + pal[2]) / 3));
      }
    }
    f.write(reinterpret_cast<const char*>(line.data()), static_cast<std::streamsize>(line.size()));
  }
  return static_cast<bool>(f);
}

}  // namespace synth
