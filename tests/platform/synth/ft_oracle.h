// An independent oracle for printed glyphs: FreeType's own monochrome scan
// converter fills the outlines of a font file at four times the image's
// resolution (its pixel centres there are the 4 x 4 sample points of one
// image pixel), counted down to a coverage per image pixel.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_BBOX_H

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace synth_test {

// Coverage (0 paper .. 1 ink) of a window of image pixels [x0, x0 + w) x [y0, y0 + h).
struct Coverage {
  int x0 = 0, y0 = 0, w = 0, h = 0;
  std::vector<double> v;
  Coverage() = default;
  Coverage(int x, int y, int width, int height)
      : x0(x), y0(y), w(width), h(height), v(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0.0) {}
  double At(int x, int y) const {
    x -= x0;
    y -= y0;
    return x >= 0 && y >= 0 && x < w && y < h ? v[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] : 0;
  }
  double Total() const {
    double t = 0;
    for (double c : v) t += c;
    return t;
  }
};

// Ink coverage of an 8-bit raw image record (0 black .. 255 white) against
// its paper level: 1 - gray / paper, clamped.
inline Coverage FromRaw(const std::vector<std::uint8_t>& raw, double paper = 255) {
  const int w = raw[0] | raw[1] << 8, h = raw[2] | raw[3] << 8;
  Coverage c(0, 0, w, h);
  for (std::size_t i = 0; i < c.v.size(); ++i) c.v[i] = std::fmax(0.0, std::fmin(1.0, 1.0 - raw[8 + i] / paper));
  return c;
}

class FtFace {
 public:
  explicit FtFace(const std::string& path, int index = 0) {
    ok_ = FT_Init_FreeType(&lib_) == 0 && FT_New_Face(lib_, path.c_str(), index, &face_) == 0;
  }
  ~FtFace() {
    if (face_) FT_Done_Face(face_);
    if (lib_) FT_Done_FreeType(lib_);
  }
  FtFace(const FtFace&) = delete;
  FtFace& operator=(const FtFace&) = delete;
  bool ok() const { return ok_; }
  std::string Family() const { return face_->family_name ? face_->family_name : ""; }
  int Units() const { return face_->units_per_EM; }
  // The ink box of a code point, font units.
  FT_BBox Box(FT_ULong cp) {
    FT_BBox b{};
    if (FT_Load_Char(face_, cp, FT_LOAD_NO_SCALE) == 0) FT_Outline_Get_BBox(&face_->glyph->outline, &b);
    return b;
  }
  // The pen advance of a code point, font units.
  long Advance(FT_ULong cp) {
    return FT_Load_Char(face_, cp, FT_LOAD_NO_SCALE) == 0 ? face_->glyph->advance.x : 0;
  }

  // Fills the glyph into the sub-pixel canvas of a window, at an em of emPx
  // image pixels, its origin at (originX, baselineY) image pixels (y down).
  void Fill(FT_ULong cp, double emPx, double originX, double baselineY, std::vector<std::uint8_t>& sub, const Coverage& window) {
    constexpr int kUp = 4;
    // scaled by hand (FreeType rounds the size of some faces to whole
    // pixels) to 26.6 units of sub-pixels, the origin on the pixel corner
    // left of and above it
    if (FT_Load_Char(face_, cp, FT_LOAD_NO_SCALE) != 0) return;
    FT_Outline* o = &face_->glyph->outline;
    if (o->n_points == 0) return;
    const FT_Fixed scale = std::lround(emPx * kUp / Units() * 64 * 65536);
    const FT_Matrix m{scale, 0, 0, scale};
    FT_Outline_Transform(o, &m);
    const double fx = originX - std::floor(originX), fy = baselineY - std::floor(baselineY);
    FT_Outline_Translate(o, std::lround(fx * kUp * 64), -std::lround(fy * kUp * 64));
    FT_BBox b;
    FT_Outline_Get_BBox(o, &b);
    const long sx0 = b.xMin >> 6, sy0 = b.yMin >> 6;
    const long bw = ((b.xMax + 63) >> 6) - sx0, bh = ((b.yMax + 63) >> 6) - sy0;
    FT_Outline_Translate(o, -sx0 * 64, -sy0 * 64);
    o->flags |= FT_OUTLINE_IGNORE_DROPOUTS;
    FT_Bitmap mono{};
    mono.rows = static_cast<unsigned>(bh);
    mono.width = static_cast<unsigned>(bw);
    mono.pitch = static_cast<int>((bw + 7) / 8);
    mono.pixel_mode = FT_PIXEL_MODE_MONO;
    mono.num_grays = 2;
    std::vector<unsigned char> bits(static_cast<std::size_t>(mono.pitch * bh));
    mono.buffer = bits.data();
    FT_Raster_Params params{};
    params.target = &mono;
    params.source = o;
    if (FT_Outline_Render(lib_, o, &params) != 0) return;
    // sub-pixel columns and rows of the window's canvas
    const long left = static_cast<long>(std::floor(originX)) * kUp, top = static_cast<long>(std::floor(baselineY)) * kUp;
    const long cw = static_cast<long>(window.w) * kUp, ch = static_cast<long>(window.h) * kUp;
    for (long row = 0; row < bh; ++row)
      for (long col = 0; col < bw; ++col) {
        if (!((bits[static_cast<std::size_t>(row * mono.pitch + col / 8)] >> (7 - col % 8)) & 1)) continue;
        const long up = sy0 + bh - 1 - row;  // the sub-pixel row, y up from the origin
        const long x = left + sx0 + col - static_cast<long>(window.x0) * kUp;
        const long y = top - up - 1 - static_cast<long>(window.y0) * kUp;
        if (x >= 0 && y >= 0 && x < cw && y < ch) sub[static_cast<std::size_t>(y * cw + x)] = 1;
      }
  }

  // Coverage of text set from (originX, baselineY) with the faces' own
  // advances, in a window of image pixels.
  Coverage Text(const std::u32string& text, double emPx, double originX, double baselineY, int x0, int y0, int w, int h) {
    Coverage c(x0, y0, w, h);
    std::vector<std::uint8_t> sub(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 16, 0);
    double pen = originX;
    for (char32_t cp : text) {
      Fill(cp, emPx, pen, baselineY, sub, c);
      pen += static_cast<double>(Advance(cp)) * emPx / Units();
    }
    for (int y = 0; y < h * 4; ++y)
      for (int x = 0; x < w * 4; ++x)
        if (sub[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) * 4 + static_cast<std::size_t>(x)])
          c.v[static_cast<std::size_t>(y / 4) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x / 4)] += 1.0 / 16;
    return c;
  }

 private:
  FT_Library lib_ = nullptr;
  FT_Face face_ = nullptr;
  bool ok_ = false;
};

}  // namespace synth_test
