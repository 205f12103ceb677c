// Placement of the code line on the document.
#include <cmath>

#include "platform/synth/print.h"
#include "platform/synth/random.h"

namespace synth {
namespace print {
namespace {

// MICR font files put the symbols the keyboard lacks on letters: E13B
// fonts (GnuMICR among them) transit, amount, on-us and dash on A to D;
// the CMC7 font the five symbols on [ ] { | &, whose stroke gaps are
// those of the standard's S1 to S5.
char32_t CodePointOf(const outline::Face* face, Font font, char ch) {
  static const char kE13b[] = ":A;B<C=D";
  static const char kCmc7[] = ":[;]<{=|>&";
  for (const char* m = font == Font::E13B ? kE13b : kCmc7; *m; m += 2)
    if (m[0] == ch && outline::Has(face, static_cast<unsigned char>(m[1]))) return static_cast<unsigned char>(m[1]);
  return static_cast<unsigned char>(ch);
}

// The em in inches at which the font's digits stand at the standard height.
double EmOf(const outline::Face* face, Font font) {
  for (char d : {'1', '2', '3', '4', '5', '6', '7', '8', '9', '0'}) {
    const auto g = outline::GlyphOf(face, static_cast<unsigned char>(d));
    if (g->found && g->y1 > 0) return glyphs::HeightIn(font) / g->y1;
  }
  return 0;
}

}  // namespace

std::vector<Char> Line(const DocumentSpec& doc, double growIn) {
  std::vector<Char> line;
  Rng rng = StreamOf(doc.seed, Stream::Layout);
  const double pitch = glyphs::PitchIn(doc.font);
  const outline::Face* face = doc.codeLineFontFile.empty() ? nullptr : outline::Open(doc.codeLineFontFile);
  const double em = face ? EmOf(face, doc.font) : 0;
  if (!doc.codeLineFontFile.empty() && em <= 0) return line;  // an unreadable font file prints nothing
  const int n = static_cast<int>(doc.codeLine.size());
  for (int i = 0; i < n; ++i) {
    const int position = n - i;  // 1 = rightmost
    const char ch = doc.codeLine[static_cast<std::size_t>(i)];
    const double jitterX = doc.charJitterIn > 0 ? rng.Normal() * doc.charJitterIn : 0.0;
    const double jitterY = doc.charJitterIn > 0 ? rng.Normal() * doc.charJitterIn * 0.5 : 0.0;
    const glyphs::Shape* shape = glyphs::Find(doc.font, ch);
    if (shape == nullptr) continue;
    // the right end of the ink on the position's grid line
    const double right = doc.widthIn - doc.rightMarginIn - (position - 1) * pitch + jitterX;
    Char c;
    if (face) {
      const char32_t cp = CodePointOf(face, doc.font, ch);
      c.glyph = outline::GlyphOf(face, cp);
      if (!c.glyph->found || c.glyph->contours.empty()) continue;
      c.emIn = em;
      c.originIn = right - c.glyph->x1 * em;
      c.box = {ch, position, right - (c.glyph->x1 - c.glyph->x0) * em, (c.glyph->x1 - c.glyph->x0) * em,
               doc.baselineIn + jitterY, c.glyph->y1 * em};
      if (growIn != 0) c.glyph = outline::GlyphOf(face, cp, growIn / em);
    } else {
      double height = 0;
      for (std::size_t r = 0; r < shape->count; ++r)
        if (shape->rects[r].y1 > height) height = shape->rects[r].y1;
      c.shape = shape;
      c.box = {ch, position, right - shape->widthIn, shape->widthIn, doc.baselineIn + jitterY, height};
    }
    line.push_back(std::move(c));
  }
  return line;
}

}  // namespace print

std::vector<CharBox> CodeLineLayout(const DocumentSpec& doc) {
  std::vector<CharBox> boxes;
  for (const print::Char& c : print::Line(doc, 0)) boxes.push_back(c.box);
  return boxes;
}

}  // namespace synth
