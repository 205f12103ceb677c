// Text set in outline faces.
#include "platform/synth/text.h"

#include <map>
#include <mutex>
#include <tuple>

#include "platform/fonts/fonts.h"

namespace synth::text {
namespace {

// The next code point of UTF-8 text; malformed bytes stand for themselves.
char32_t Next(const std::string& s, std::size_t& i) {
  const unsigned char c = static_cast<unsigned char>(s[i++]);
  const int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
  if (extra == 0 || i + static_cast<std::size_t>(extra) > s.size()) return c;
  // The mask keeps the lead byte's payload bits: C3 A9 gives 3, then 3 << 6 | 0x29 = U+00E9.
  char32_t cp = c & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    const unsigned char d = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
    // i still stands just after the lead byte here, so the bytes that follow are decoded afresh.
    if ((d & 0xC0) != 0x80) return c;
    cp = cp << 6 | (d & 0x3F);
  }
  i += static_cast<std::size_t>(extra);
  return cp;
}

}  // namespace

const outline::Face* FaceOf(const TextFace& face) {
  using Key = std::tuple<std::string, bool, bool>;
  static std::mutex lock;
  static auto* faces = new std::map<Key, const outline::Face*>;
  // The size is left out of the key: outlines are in ems, so one face serves every size.
  const Key key{face.family, face.bold, face.italic};
  {
    const std::lock_guard<std::mutex> hold(lock);
    if (auto it = faces->find(key); it != faces->end()) return it->second;
  }
  fonts::FaceQuery query;
  query.family = face.family;
  query.bold = face.bold;
  query.italic = face.italic;
  query.monospace = face.family.find("Mono") != std::string::npos;
  fonts::FaceFile file;
  const outline::Face* found = fonts::Find(query, &file) ? outline::Open(file.path, file.index) : nullptr;
  const std::lock_guard<std::mutex> hold(lock);
  // The search ran unlocked, so another thread may have stored this key first; emplace then keeps
  // that entry and both callers get the same pointer. A failed search is stored as nullptr and not
  // repeated.
  return faces->emplace(key, found).first->second;
}

double Walk(const TextFace& face, const std::string& text, double xIn, double baselineIn, double growIn,
            const std::function<void(const Placed&)>& each) {
  const outline::Face* f = FaceOf(face);
  // Written so that a NaN size is refused too; em divides growIn below and must be positive.
  if (!f || !(face.sizePt > 0)) return 0;
  const double em = face.sizePt / 72.0;
  double pen = xIn;
  std::size_t index = 0;
  // i moves by bytes inside Next, index by characters.
  for (std::size_t i = 0; i < text.size(); ++index) {
    const char32_t cp = Next(text, i);
    const auto glyph = outline::GlyphOf(f, cp, growIn / em);
    if (each) each(Placed{*glyph, index, pen, baselineIn, em});
    pen += glyph->advance * em;
  }
  return pen - xIn;
}

double Advance(const TextFace& face, const std::string& text) { return Walk(face, text, 0, 0, 0, nullptr); }

}  // namespace synth::text
