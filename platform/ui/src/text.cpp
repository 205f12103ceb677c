// Text into surfaces and bitmaps: fontconfig finds the face for a logical
// font (platform/fonts), FreeType renders it 1-bit. Sizes follow GDI: a
// negative height is the character (em) height, a positive one the cell
// height (ascent plus descent of the face's Windows metrics), 0 a default
// of 16 pixels.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <tuple>

#include "platform/fonts/fonts.h"
#include "platform/ui/src/internal.h"

namespace win {

// Turns a logical font and Windows-1252 text into measurements and drawn pixels. A call takes the
// font object of its device context, FaceOf gives it a cached FontFace through OpenFace, and the
// text is then walked byte by byte with FreeType. Measuring and drawing round the glyph advance
// the same way, so a measured width matches where the pen ends. DrawTextA first splits its text
// into lines, then measures, aligns and draws them through MeasureText and DrawTextRun. Loading a
// glyph overwrites the face's single glyph slot, so slot data must be used before the next load on
// that face.
struct FontFace {
  FT_Face face = nullptr;
  int ascent = 0;
  int descent = 0;
  int averageWidth = 0;   // the face's average character width, 0: not given
  // Runs when the last shared_ptr goes, whether held by the cache in OpenFace or by a font object.
  // A face that failed to open is null and must not reach FreeType.
  ~FontFace() {
    if (face) FT_Done_Face(face);
  }
};

namespace {

// Initialised once, on the first call. A failed start is remembered as null and not tried again,
// so OpenFace then refuses every font.
FT_Library Library() {
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) l = nullptr;
    return l;
  }();
  return lib;
}

// The face file fontconfig picks for a family, weight, slant and pitch.
// A fixed-pitch request prefers monospaced faces and falls back to the
// Courier New stand-in; an empty face name takes the default face of the
// pitch and family.
bool FindFaceFile(const std::string& family, bool bold, bool italic, bool fixed, int generic, std::string* file,
                  int* index) {
  fonts::FaceQuery query;
  query.family = family;
  // Fixed pitch wins over the family bits: a fixed FF_ROMAN request falls back to the mono face,
  // while an empty name with variable pitch and FF_ROMAN gets the serif one.
  if (family.empty() || fixed)
    query.fallback = fixed || generic == FF_MODERN ? "Liberation Mono"
                     : generic == FF_ROMAN         ? "Liberation Serif"
                                                   : "Liberation Sans";
  query.bold = bold;
  query.italic = italic;
  query.monospace = fixed;
  fonts::FaceFile found;
  // On failure the outputs stay as the caller set them.
  if (!fonts::Find(query, &found)) return false;
  *file = found.path;
  *index = found.index;
  return true;
}

// Pixel sizes are kept to a range FreeType renders in reasonable time.
constexpr long kMaxPixels = 4096;

// Faces are opened once per file and size and stay cached; fontconfig is
// asked once per face request.
std::shared_ptr<FontFace> OpenFace(const LOGFONTA& lf) {
  using Request = std::tuple<std::string, bool, bool, bool, int>;
  using Key = std::tuple<std::string, int, long, long>;
  // Keyed by the request as made, while the second map is keyed by the file found. Two family
  // names that resolve to one file and size therefore share one face.
  static std::map<Request, std::pair<std::string, int>> files;
  static std::map<Key, std::shared_ptr<FontFace>> faces;
  if (!Library()) return nullptr;
  bool bold = lf.lfWeight >= 600;
  bool italic = lf.lfItalic != 0;
  // The low two bits hold the pitch and the high four the family, so 0x31 is a fixed-pitch request
  // of the FF_MODERN family.
  bool fixed = (lf.lfPitchAndFamily & 0x03) == FIXED_PITCH;
  int generic = lf.lfPitchAndFamily & 0xF0;
  // A face name may fill the whole array with no terminator, so the length is bounded.
  std::string family(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE));
  Request req{family, bold, italic, fixed, generic};
  auto found = files.find(req);
  if (found == files.end()) {
    std::string file;
    int index = 0;
    // A failed search is not stored, so the next request for the same font asks again.
    if (!FindFaceFile(family, bold, italic, fixed, generic, &file, &index)) return nullptr;
    found = files.emplace(req, std::make_pair(file, index)).first;
  }
  const std::string& file = found->second.first;
  const int index = found->second.second;
  // The default is positive and so counts as a cell height. Heights 0 and 16 end up with the same
  // cache key.
  long height = lf.lfHeight == 0 ? 16 : lf.lfHeight;
  long width = lf.lfWidth < 0 ? -static_cast<long>(lf.lfWidth) : lf.lfWidth;
  Key key{file, index, height, width};
  if (auto hit = faces.find(key); hit != faces.end()) return hit->second;
  auto f = std::make_shared<FontFace>();
  if (FT_New_Face(Library(), file.c_str(), index, &f->face) != 0) {
    // The destructor runs on return and must find null here.
    f->face = nullptr;
    return nullptr;
  }
  FT_Face face = f->face;
  // The scaling below divides by the units, so a face that reports zero gets a usable value.
  double units = face->units_per_EM ? face->units_per_EM : 2048;
  // FreeType gives the descender as a negative number below the baseline. It is negated to match
  // the positive usWinDescent.
  double asc = face->ascender, desc = -face->descender, avg = 0;
  // FreeType marks a missing OS/2 table with version 0xFFFF. The ascender and descender of the
  // face then stay in use and the average width stays 0.
  if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2)); os2 && os2->version != 0xFFFF) {
    if (os2->usWinAscent) {
      asc = os2->usWinAscent;
      desc = os2->usWinDescent;
    }
    avg = os2->xAvgCharWidth;
  }
  // Keeps the divisions by asc + desc valid when a face has no usable vertical metrics.
  if (asc + desc <= 0) asc = units, desc = 0;
  // With 2048 units, ascent 1854 and descent 434, height 16 gives 16 * 2048 / 2288 = 14.3, so 14
  // pixels per em. Height -16 gives 16 directly.
  double em = height < 0 ? -static_cast<double>(height) : static_cast<double>(height) * units / (asc + desc);
  long px = std::clamp(static_cast<long>(em + 0.5), 1L, kMaxPixels);
  // A width asks for that average character width: the horizontal size
  // scales the face's average width to it.
  long pxw = px;
  // With 2048 units and an average width of 1024, a requested width of 8 gives a horizontal size
  // of 16.
  if (width > 0 && avg > 0) pxw = std::clamp(static_cast<long>(width * units / avg + 0.5), 1L, kMaxPixels);
  // The size belongs to the FT_Face, which is why the cache keeps a separate face for each size
  // instead of resizing a shared one.
  FT_Set_Pixel_Sizes(face, static_cast<FT_UInt>(pxw), static_cast<FT_UInt>(px));
  f->averageWidth = static_cast<int>(avg * pxw / units + 0.5);
  if (height > 0 && height <= kMaxPixels) {
    // A cell height is met exactly, split as the face splits it.
    f->ascent = static_cast<int>(asc * height / (asc + desc) + 0.5);
    // The remainder, not a rounded value of its own, so that the two always add up to the height:
    // with the numbers above, 13 and 3 for a height of 16.
    f->descent = static_cast<int>(height) - f->ascent;
  } else {
    // Em heights land here, and so do cell heights above the limit, whose metrics must follow the
    // clamped pixel size.
    f->ascent = static_cast<int>(asc * px / units + 0.5);
    f->descent = static_cast<int>(desc * px / units + 0.5);
  }
  // Keep the cache bounded: faces no font holds any more go first.
  if (faces.size() >= 64)
    for (auto it = faces.begin(); it != faces.end();) it = it->second.use_count() == 1 ? faces.erase(it) : std::next(it);
  // The limit of 64 is soft: faces still held by fonts survive the sweep, and the new one is added
  // regardless.
  faces.emplace(key, f);
  return f;
}

// Windows-1252 bytes to Unicode.
unsigned CodePoint(unsigned char c) {
  static const unsigned short high[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                          0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                          0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                          0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
  // Only 0x80 to 0x9F differ from Unicode. Byte 0x85 reads entry 5 and gives 0x2026, while 0xE9 is
  // its own code point.
  return (c >= 0x80 && c < 0xA0) ? high[c - 0x80] : c;
}

// Opens the face on first need and keeps it in the font object, which also keeps the returned raw
// pointer valid. After a failure the object stays without a face and the next call tries again.
FontFace* FaceOf(GdiObjRec* font) {
  if (!font || font->kind != GdiKind::Font) return nullptr;
  if (!font->face) font->face = OpenFace(font->lf);
  return font->face.get();
}

// Advances are in 1/64 pixel, and adding 32 rounds to the nearest: 416 (6.5 pixels) becomes 7. A
// glyph that fails to load has no width, just as DrawTextRun skips it.
int Advance(FontFace* f, unsigned char c) {
  if (FT_Load_Char(f->face, CodePoint(c), FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO) != 0) return 0;
  return static_cast<int>((f->face->glyph->advance.x + 32) >> 6);
}

}  // namespace

HFONT CreateFontIndirectA(const LOGFONTA* lf) {
  if (!lf) return nullptr;
  return NewFontObject(*lf);
}

int FontHeight(GdiObjRec* font) {
  FontFace* f = FaceOf(font);
  return f ? f->ascent + f->descent : 0;
}

// Sums single advances, without kerning. Without a face or text the run comes back as constructed;
// with a face, ascent and descent are set even for an empty text.
GlyphRun MeasureText(GdiObjRec* font, const char* text, int length) {
  GlyphRun run;
  FontFace* f = FaceOf(font);
  if (!f || !text) return run;
  run.ascent = f->ascent;
  run.descent = f->descent;
  for (int i = 0; i < length; ++i) run.width += Advance(f, static_cast<unsigned char>(text[i]));
  return run;
}

// x and y are the top left corner of the text cell, not the baseline.
void DrawTextRun(DcRec* dc, const Target& t, int x, int y, const char* text, int length) {
  FontFace* f = FaceOf(Obj(dc->font));
  if (!f || !text) return;
  // The background covers the full cell height and must go down before the glyphs.
  if (dc->bkMode == OPAQUE) {
    GlyphRun run = MeasureText(Obj(dc->font), text, length);
    FillTarget(t, RECT{x, y, x + run.width, y + run.ascent + run.descent}, dc->bkColor);
  }
  int pen = x;
  // For y 10 and ascent 13 the baseline is 23, and a glyph with bitmap_top 9 starts at row 14.
  int baseline = y + f->ascent;
  for (int i = 0; i < length; ++i) {
    if (FT_Load_Char(f->face, CodePoint(static_cast<unsigned char>(text[i])),
                     FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) != 0)
      continue;
    FT_GlyphSlot g = f->face->glyph;
    const FT_Bitmap& bm = g->bitmap;
    const int left = pen + g->bitmap_left, top = baseline - g->bitmap_top;
    // Only the part of the glyph inside the target is visited.
    const unsigned row0 = static_cast<unsigned>(std::max(0, -top));
    const unsigned col0 = static_cast<unsigned>(std::max(0, -left));
    // With a target height of 100, a glyph at top 95 with 12 rows stops at row 5. One wholly below
    // the target clamps to 0 and draws nothing.
    const unsigned rowEnd = static_cast<unsigned>(std::clamp(t.height - top, 0, static_cast<int>(bm.rows)));
    const unsigned colEnd = static_cast<unsigned>(std::clamp(t.width - left, 0, static_cast<int>(bm.width)));
    for (unsigned row = row0; row < rowEnd; ++row)
      for (unsigned col = col0; col < colEnd; ++col) {
        // A mono bitmap packs eight pixels into a byte, leftmost in the highest bit: column 10 is
        // bit 5 of byte 1. Other bitmaps are read as one coverage byte per pixel, on from half
        // upward.
        bool on;
        if (bm.pixel_mode == FT_PIXEL_MODE_MONO)
          on = (bm.buffer[row * bm.pitch + col / 8] >> (7 - col % 8)) & 1;
        else
          on = bm.buffer[row * bm.pitch + col] >= 128;
        if (on) WritePixel(t, left + static_cast<int>(col), top + static_cast<int>(row), dc->textColor);
      }
    // Must round as Advance does, or the opaque background and the alignment in DrawTextA drift
    // from the glyphs.
    pen += static_cast<int>((g->advance.x + 32) >> 6);
  }
}

BOOL TextOutA(HDC hdc, int x, int y, const char* text, int length) {
  DcRec* dc = Dc(hdc);
  if (!dc || !text || length < 0) return FALSE;
  DrawTextRun(dc, TargetOf(dc), x, y, text, length);
  return TRUE;
}

BOOL GetTextExtentPointA(HDC hdc, const char* text, int length, SIZE* size) {
  DcRec* dc = Dc(hdc);
  if (!dc || !text || !size || length < 0) return FALSE;
  GlyphRun run = MeasureText(Obj(dc->font), text, length);
  size->cx = run.width;
  size->cy = run.ascent + run.descent;
  return TRUE;
}

// Reports the family of the face actually opened, which may differ from the name asked for. A null
// buffer asks for the size with the terminator, while a copy returns the count without it:
// "Liberation Sans" gives 16 for null, and 10 with a count of 11.
int GetTextFaceA(HDC hdc, int count, char* name) {
  DcRec* dc = Dc(hdc);
  FontFace* f = dc ? FaceOf(Obj(dc->font)) : nullptr;
  if (!f || !f->face->family_name) return 0;
  const std::string family = f->face->family_name;
  if (!name) return static_cast<int>(family.size()) + 1;
  if (count <= 0) return 0;
  const std::size_t n = std::min(family.size(), static_cast<std::size_t>(count - 1));
  std::memcpy(name, family.data(), n);
  name[n] = '\0';
  return static_cast<int>(n);
}

BOOL GetTextMetricsA(HDC hdc, TEXTMETRICA* tm) {
  DcRec* dc = Dc(hdc);
  if (!dc || !tm) return FALSE;
  GdiObjRec* font = Obj(dc->font);
  FontFace* f = FaceOf(font);
  if (!f) return FALSE;
  *tm = TEXTMETRICA{};
  tm->tmAscent = f->ascent;
  tm->tmDescent = f->descent;
  tm->tmHeight = f->ascent + f->descent;
  // A face without an average width is represented by its lowercase x.
  tm->tmAveCharWidth = f->averageWidth > 0 ? f->averageWidth : Advance(f, 'x');
  tm->tmMaxCharWidth = Advance(f, 'W');
  // The weight that was requested, not one read from the face.
  tm->tmWeight = font->lf.lfWeight;
  return TRUE;
}

// Lines of a text for DrawTextA: '\n' breaks, and with DT_WORDBREAK words
// that do not fit the width move to the next line.
int DrawTextA(HDC hdc, const char* text, int length, RECT* rect, UINT format) {
  DcRec* dc = Dc(hdc);
  if (!dc || !text || !rect) return 0;
  if (length < 0) length = static_cast<int>(std::strlen(text));
  GdiObjRec* font = Obj(dc->font);
  int lineHeight = FontHeight(font);
  // Offsets into the caller's text; nothing is copied.
  std::vector<std::pair<int, int>> lines;   // start, length
  int width = rect->right - rect->left;
  if (format & DT_SINGLELINE) {
    lines.emplace_back(0, length);
  } else {
    int start = 0;
    // Runs one past the end so that the last line is closed without a '\n'. A text ending in '\n'
    // yields a final empty line.
    for (int i = 0; i <= length; ++i) {
      if (i == length || text[i] == '\n') {
        int ls = start, le = i;
        if (le > ls && text[le - 1] == '\r') --le;
        // Each round splits off one line. With room for seven equal characters, "one two three" is
        // cut at offset 7, giving "one two", and the rest starts at 8 with "three".
        while ((format & DT_WORDBREAK) && le > ls && MeasureText(font, text + ls, le - ls).width > width) {
          int cut = le;
          while (cut > ls && MeasureText(font, text + ls, cut - ls).width > width) {
            int sp = cut - 1;
            while (sp > ls && text[sp] != ' ') --sp;
            // No space is left to cut at, so the first word is wider than the rectangle and will
            // stick out.
            if (sp <= ls) break;
            cut = sp;
          }
          // Without a usable cut the rest stays whole; going on would loop forever.
          if (cut == le || cut <= ls) break;
          lines.emplace_back(ls, cut - ls);
          // Skips the space at the break, so the next line does not start with it.
          ls = cut + 1;
        }
        lines.emplace_back(ls, le - ls);
        start = i + 1;
      }
    }
  }
  int maxWidth = 0;
  for (auto& l : lines) maxWidth = std::max(maxWidth, MeasureText(font, text + l.first, l.second).width);
  int total = lineHeight * static_cast<int>(lines.size());
  // Measures only: the rectangle is fitted to the text and nothing is drawn.
  if (format & DT_CALCRECT) {
    rect->right = rect->left + maxWidth;
    rect->bottom = rect->top + total;
    return total;
  }
  int y = rect->top;
  if (format & DT_SINGLELINE) {
    // A line height of 16 in a rectangle 20 high starts 2 pixels down. Vertical alignment applies
    // to single-line text only.
    if (format & DT_VCENTER) y = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
    else if (format & DT_BOTTOM) y = rect->bottom - lineHeight;
  }
  Target t = TargetOf(dc);
  for (auto& l : lines) {
    int w = MeasureText(font, text + l.first, l.second).width;
    int x = rect->left;
    if (format & DT_CENTER) x = rect->left + (width - w) / 2;
    else if (format & DT_RIGHT) x = rect->right - w;
    DrawTextRun(dc, t, x, y, text + l.first, l.second);
    y += lineHeight;
  }
  return total;
}

}  // namespace win
