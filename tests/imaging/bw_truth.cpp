/*
 * Makes synthetic cheque specifications and scores a 1-bit result against the ink mask of the same
 * cheque. The restyling functions edit the specification in place, so they must run before it is
 * rendered. Scores and bounding boxes both work in source pixels and reach the result through one
 * lookup that applies dx and dy, so they share the same alignment.
 */
#include "tests/imaging/bw_truth.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/synth/colour_ink.h"

namespace imaging_test {
namespace {

bool BlackAt(const RawImage* bw, int dx, int dy, int x, int y) {
  // With dx 3 and dy 2, source pixel (10, 7) is bit 13 of row 5, mask 0x04 of byte 1. Pixels that
  // map outside the result read as white.
  const int b = x + dx, i = y - dy;
  if (b < 0 || i < 0 || b >= bw->width || i >= bw->height) return false;
  const std::uint8_t* row = RawRows(bw) + RawRowBytes(bw->width, 1) * static_cast<std::size_t>(i);
  return (row[b >> 3] >> (7 - (b & 7))) & 1;
}

bool Near(int x, int y, int w, int h, auto&& test) {
  for (int yy = std::max(0, y - 1); yy <= std::min(h - 1, y + 1); ++yy)
    for (int xx = std::max(0, x - 1); xx <= std::min(w - 1, x + 1); ++xx)
      if (test(xx, yy)) return true;
  return false;
}

}  // namespace

synth::DocumentSpec TestCheque(int dpi, int bits, std::uint32_t seed) {
  synth::DocumentSpec doc;
  doc.seed = seed;
  doc.codeLine = "<021000021<123456789;0101";
  doc.front.dpi = dpi;
  doc.front.bitsPerPixel = bits;
  doc.front.noise = 0.03;
  doc.front.blurSigma = dpi >= 300 ? 0.9 : 0.6;
  // The fields are derived from the specification itself, so the settings above come first.
  doc.fields = synth::ChequeFields(doc, synth::ContentFor(doc));
  return doc;
}

void AmountInRed(synth::DocumentSpec& doc) {
  auto it = std::find_if(doc.fields.begin(), doc.fields.end(),
                         [](const synth::Field& f) { return f.kind == synth::FieldKind::CourtesyAmount; });
  if (it == doc.fields.end()) return;
  // Copied because erasing the field invalidates the iterator.
  const synth::Rect box = it->box;
  const std::string text = it->text;
  doc.fields.erase(it);
  const double height = (box.y1 - box.y0) * 1.3;
  doc.colourInk.push_back(synth::PenFigures(text, box.x0, box.y1, height, 0.012, doc.seed, synth::kRedPen));
}

void GrayInkOnTint(synth::DocumentSpec& doc) {
  doc.front.ink = 0.35;
  doc.front.paper = 0.85;
  doc.front.tintG = 0.93;
  doc.front.tintB = 0.8;
}

BWScore ScoreAgainstTruth(const RawImage* bw, int dx, int dy, const synth::InkTruth& t, const PixelRect& a) {
  BWScore s;
  auto ink = [&](int x, int y) { return t.ink[static_cast<std::size_t>(y) * t.width + x] != 0; };
  auto black = [&](int x, int y) { return BlackAt(bw, dx, dy, x, y); };
  for (int y = std::max(0, a.y0); y < std::min(t.height, a.y1); ++y)
    for (int x = std::max(0, a.x0); x < std::min(t.width, a.x1); ++x) {
      if (!t.paper[static_cast<std::size_t>(y) * t.width + x]) continue;
      if (ink(x, y)) {
        ++s.ink;
        // The neighbour search is clipped to the truth image but not to the area or the paper, so
        // a match just outside them counts.
        s.inkFound += Near(x, y, t.width, t.height, black);
      }
      if (black(x, y)) {
        ++s.black;
        s.blackOnInk += Near(x, y, t.width, t.height, ink);
      }
    }
  return s;
}

PixelRect CharBoxPixels(const synth::DocumentSpec& doc, const synth::CharBox& box, int dpi, int grow) {
  const double track = doc.front.darkTrack ? 0.12 : 0.0;
  // The baseline is measured up from the bottom edge, rows down from the top. Height 2.75,
  // baseline 0.25 and box height 0.125 at 200 dpi without track give rows 475 to 500 before
  // growing.
  const double top = doc.heightIn - box.baselineIn - box.heightIn;
  return {static_cast<int>(std::floor((box.xIn + track) * dpi)) - grow,
          static_cast<int>(std::floor((top + track) * dpi)) - grow,
          static_cast<int>(std::ceil((box.xIn + box.widthIn + track) * dpi)) + grow,
          static_cast<int>(std::ceil((doc.heightIn - box.baselineIn + track) * dpi)) + grow};
}

PixelRect BlackBounds(const RawImage* bw, int dx, int dy, const PixelRect& a) {
  // Starts inside out, so the first hit sets all four sides and no hit leaves an empty rectangle.
  PixelRect r{a.x1, a.y1, a.x0, a.y0};
  for (int y = a.y0; y < a.y1; ++y)
    for (int x = a.x0; x < a.x1; ++x)
      if (BlackAt(bw, dx, dy, x, y)) r = {std::min(r.x0, x), std::min(r.y0, y), std::max(r.x1, x + 1), std::max(r.y1, y + 1)};
  return r;
}

PixelRect InkBounds(const synth::InkTruth& t, const PixelRect& a) {
  PixelRect r{a.x1, a.y1, a.x0, a.y0};
  // Clamped because the mask is indexed directly, without the bounds check BlackAt has.
  for (int y = std::max(0, a.y0); y < std::min(t.height, a.y1); ++y)
    for (int x = std::max(0, a.x0); x < std::min(t.width, a.x1); ++x)
      if (t.ink[static_cast<std::size_t>(y) * t.width + x])
        r = {std::min(r.x0, x), std::min(r.y0, y), std::max(r.x1, x + 1), std::max(r.y1, y + 1)};
  return r;
}

}  // namespace imaging_test
