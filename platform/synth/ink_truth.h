// The clean truth of a rendered side, for judging black-and-white
// conversions: where the ink lies and where the document lies.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/synth/synth.h"

namespace synth {

// One byte a pixel, top row first, of the side's image size.
struct InkTruth {
  int width = 0, height = 0, dpi = 0;
  std::vector<std::uint8_t> ink;     // 1 where ink of any colour covers at least half the pixel
  std::vector<std::uint8_t> paper;   // 1 on the document, 0 on the dark track
};

// The same document rendered again without blur, noise, speckles and
// scratches, with white paper and every ink black: the pixels it would
// hold under a perfect scanner. The geometry (layout, skew, ink spread,
// voids, spots, turn) is the document's own.
InkTruth RenderInkTruth(const DocumentSpec& doc, bool rear);

}  // namespace synth
