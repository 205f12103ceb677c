// FreeType faces and their glyphs as polygons.
#include "platform/synth/outline.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <tuple>

namespace synth::outline {

class Face {
 public:
  FT_Face ft = nullptr;
};

namespace {

// FreeType is not thread-safe on one library or face: every call into it
// holds this lock, and what leaves this file is our own copy.
std::mutex& Lock() {
  static std::mutex m;
  return m;
}

FT_Library Library() {
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    return FT_Init_FreeType(&l) == 0 ? l : nullptr;
  }();
  return lib;
}

// Outline coordinates are worked on in 1/64 font units, so that growing a
// stroke by a fraction of a unit is not lost to FreeType's integers.
constexpr double kSub = 64.0;

// Curves are flattened until the chord is within this of the curve, in ems.
constexpr double kTolerance = 0.0015;

struct Flattener {
  double scale;  // outline units to ems
  std::vector<Contour> contours;
  Point last{0, 0};

  Point Em(const FT_Vector* v) const { return {static_cast<double>(v->x) * scale, static_cast<double>(v->y) * scale}; }
  void Line(Point p) {
    contours.back().push_back(p);
    last = p;
  }
  // Points of a curve of the given control polygon (3 or 4 points).
  template <std::size_t N>
  void Curve(const Point (&c)[N]) {
    double dev = 0;
    for (std::size_t i = 0; i + 2 < N; ++i)
      dev = std::max(dev, std::hypot(c[i].x - 2 * c[i + 1].x + c[i + 2].x, c[i].y - 2 * c[i + 1].y + c[i + 2].y));
    const int n = std::clamp(static_cast<int>(std::ceil(std::sqrt(dev / (4 * kTolerance)))), 1, 64);
    for (int k = 1; k <= n; ++k) {
      const double t = static_cast<double>(k) / n, u = 1 - t;
      Point p;
      if constexpr (N == 3) {
        p = {u * u * c[0].x + 2 * u * t * c[1].x + t * t * c[2].x, u * u * c[0].y + 2 * u * t * c[1].y + t * t * c[2].y};
      } else {
        p = {u * u * u * c[0].x + 3 * u * u * t * c[1].x + 3 * u * t * t * c[2].x + t * t * t * c[3].x,
             u * u * u * c[0].y + 3 * u * u * t * c[1].y + 3 * u * t * t * c[2].y + t * t * t * c[3].y};
      }
      Line(p);
    }
  }
};

int MoveTo(const FT_Vector* to, void* user) {
  auto* f = static_cast<Flattener*>(user);
  f->contours.emplace_back();
  f->Line(f->Em(to));
  return 0;
}
int LineTo(const FT_Vector* to, void* user) {
  auto* f = static_cast<Flattener*>(user);
  f->Line(f->Em(to));
  return 0;
}
int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
  auto* f = static_cast<Flattener*>(user);
  const Point c[3] = {f->last, f->Em(control), f->Em(to)};
  f->Curve(c);
  return 0;
}
int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
  auto* f = static_cast<Flattener*>(user);
  const Point c[4] = {f->last, f->Em(c1), f->Em(c2), f->Em(to)};
  f->Curve(c);
  return 0;
}

Glyph Load(FT_Face face, char32_t codePoint, double grow) {
  Glyph g;
  const FT_UInt index = FT_Get_Char_Index(face, codePoint);
  if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP) != 0) return g;
  const FT_GlyphSlot slot = face->glyph;
  const double units = face->units_per_EM ? face->units_per_EM : 1000.0;
  g.found = true;
  g.advance = static_cast<double>(slot->advance.x) / units;
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE || slot->outline.n_contours <= 0) return g;
  FT_Outline* o = &slot->outline;
  const FT_Matrix up{static_cast<FT_Fixed>(kSub * 65536), 0, 0, static_cast<FT_Fixed>(kSub * 65536)};
  FT_Outline_Transform(o, &up);
  if (grow != 0) {
    // FreeType grows an outline to the right and up; centre the growth
    const FT_Pos strength = static_cast<FT_Pos>(std::lround(2 * grow * units * kSub));
    FT_Outline_EmboldenXY(o, strength, strength);
    FT_Outline_Translate(o, -strength / 2, -strength / 2);
  }
  Flattener f{1.0 / (units * kSub), {}, {0, 0}};
  FT_Outline_Funcs funcs{};
  funcs.move_to = MoveTo;
  funcs.line_to = LineTo;
  funcs.conic_to = ConicTo;
  funcs.cubic_to = CubicTo;
  if (FT_Outline_Decompose(o, &funcs, &f) != 0) return g;
  g.contours = std::move(f.contours);
  bool first = true;
  for (const Contour& c : g.contours)
    for (const Point& p : c) {
      if (first) {
        g.x0 = g.x1 = p.x;
        g.y0 = g.y1 = p.y;
        first = false;
      }
      g.x0 = std::min(g.x0, p.x);
      g.x1 = std::max(g.x1, p.x);
      g.y0 = std::min(g.y0, p.y);
      g.y1 = std::max(g.y1, p.y);
    }
  return g;
}

}  // namespace

const Face* Open(const std::string& path, int index) {
  // faces stay open for the life of the process
  static auto* faces = new std::map<std::pair<std::string, int>, std::unique_ptr<Face>>;
  const std::lock_guard<std::mutex> hold(Lock());
  const auto key = std::make_pair(path, index);
  if (auto it = faces->find(key); it != faces->end()) return it->second.get();
  auto face = std::make_unique<Face>();
  if (!Library() || FT_New_Face(Library(), path.c_str(), index, &face->ft) != 0) face.reset();
  // a file that cannot be read is remembered as such
  return faces->emplace(key, std::move(face)).first->second.get();
}

std::shared_ptr<const Glyph> GlyphOf(const Face* face, char32_t codePoint, double grow) {
  using Key = std::tuple<const Face*, char32_t, long>;
  static auto* glyphs = new std::map<Key, std::shared_ptr<const Glyph>>;
  static const auto* none = new std::shared_ptr<const Glyph>(std::make_shared<const Glyph>());
  if (!face) return *none;
  // growth is kept to 1/100000 em: well below a pixel at any size printed
  const long quantum = std::isfinite(grow) ? std::lround(std::clamp(grow, -0.5, 0.5) * 1e5) : 0;
  const std::lock_guard<std::mutex> hold(Lock());
  const Key key{face, codePoint, quantum};
  if (auto it = glyphs->find(key); it != glyphs->end()) return it->second;
  if (glyphs->size() >= 50000) glyphs->clear();  // holders keep their copies
  auto g = std::make_shared<const Glyph>(Load(face->ft, codePoint, static_cast<double>(quantum) / 1e5));
  glyphs->emplace(key, g);
  return g;
}

bool Has(const Face* face, char32_t codePoint) {
  if (!face) return false;
  const std::lock_guard<std::mutex> hold(Lock());
  return FT_Get_Char_Index(face->ft, codePoint) != 0;
}

std::string FamilyOf(const Face* face) {
  if (!face) return {};
  const std::lock_guard<std::mutex> hold(Lock());
  return face->ft->family_name ? face->ft->family_name : "";
}

}  // namespace synth::outline
