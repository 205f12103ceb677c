// Clean renders of a side for the truth of its ink.
#include "platform/synth/ink_truth.h"

namespace synth {
namespace {

// The side rendered clean as an 8-bit image, ink at the given reflectance.
std::vector<std::uint8_t> CleanRender(const DocumentSpec& doc, bool rear, double ink) {
  DocumentSpec clean = doc;
  ImageSettings& st = rear ? clean.rear : clean.front;
  st.bitsPerPixel = 8;
  st.blurSigma = 0;
  st.noise = 0;
  st.speckles = 0;
  st.scratches = 0;
  st.paper = 1;
  st.tintR = st.tintG = st.tintB = 1;
  st.ink = ink;
  for (ColourInk& c : clean.colourInk) c.r = c.g = c.b = ink;
  return RenderRawImage(clean, rear);
}

}  // namespace

InkTruth RenderInkTruth(const DocumentSpec& doc, bool rear) {
  const std::vector<std::uint8_t> inked = CleanRender(doc, rear, 0.0);
  const std::vector<std::uint8_t> blank = CleanRender(doc, rear, 1.0);
  InkTruth t;
  t.width = inked[0] | inked[1] << 8;
  t.height = inked[2] | inked[3] << 8;
  t.dpi = inked[6] | inked[7] << 8;
  const std::size_t n = inked.size() - 8;
  t.ink.resize(n);
  t.paper.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    t.paper[i] = blank[8 + i] >= 128;
    t.ink[i] = t.paper[i] && inked[8 + i] < 128;
  }
  return t;
}

}  // namespace synth
