// Bilevel pages that store black as 0: their bands and rows turned round.
#include "imaging/tiff_page_polarity.h"

#include <algorithm>

namespace {

// Output rows (before the band is turned) that the band decoder draws from
// the page's lines so far: its vertical walk replayed line by line. Rows
// are taken at each whole step of the y zoom; with BWRenderOrRows a row
// that lines went into without a whole step is drawn at the page's end as
// well, unless the band was full then. Lines from a coding error on are
// not drawn.
std::uint32_t DrawnRows(const BWView* v) {
  if (v->bandCapacity == 0 || v->zoomY <= 0) return 0;
  const std::uint32_t stop = v->errorCode ? std::min<std::uint32_t>(v->errorLine, v->imageHeight) : v->imageHeight;
  const bool orRows = (v->renderFlags & BWRenderOrRows) != 0;
  const std::uint64_t zoom = static_cast<std::uint64_t>(v->zoomY);
  std::uint64_t phase = zoom >= 2048 ? 0 : 2047;
  std::uint32_t rows = 0, inBand = 0;
  bool pending = false;
  if (v->originY >= stop) return 0;
  for (std::uint32_t line = v->originY; line < v->imageHeight && rows < v->outHeight;) {
    if (inBand == v->bandCapacity) inBand = 0;   // the band goes out; the next goes on
    if (phase < 2048) {
      if (line >= stop) break;
      phase += zoom;
      ++line;
      if (orRows || phase >= 2048) pending = true;
      if (phase >= 2048) {
        phase -= 2048;
        ++rows;
        ++inBand;
        pending = false;
      }
    }
    if (phase >= 2048 && inBand < v->bandCapacity && rows < v->outHeight) {
      phase -= 2048;
      ++rows;
      ++inBand;
      pending = false;
    }
  }
  if (orRows && pending && inBand < v->bandCapacity && rows < v->outHeight) ++rows;
  return rows;
}

// Flips pixels [from, to) of a row, leftmost pixel in the high bit.
void FlipRun(std::uint8_t* row, std::int64_t from, std::int64_t to) {
  while (from < to && (from & 7)) {
    row[from >> 3] ^= static_cast<std::uint8_t>(0x80u >> (from & 7));
    ++from;
  }
  for (; from + 8 <= to; from += 8) row[from >> 3] = static_cast<std::uint8_t>(~row[from >> 3]);
  for (; from < to; ++from) row[from >> 3] ^= static_cast<std::uint8_t>(0x80u >> (from & 7));
}

}  // namespace

void funcPageBandPolarity(const BWView* v, const BWBandRect& rect) {
  if (!funcPageBlackIsZero(v) || !v->band || !v->columnMap || rect.width == 0 || rect.rows == 0) return;
  // The page's part of the output, before the turn: columns [0, cw) and
  // rows [0, rh).
  const std::int64_t cw = std::min<std::int64_t>(v->columnMap[v->imageWidth], v->outWidth);
  const std::int64_t rh = DrawnRows(v);
  if (cw <= 0 || rh <= 0) return;
  const std::int64_t vw = v->viewWidth, vh = v->viewHeight;
  std::int64_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;   // the same part in view pixels
  switch (v->rotation) {
    case 0: x0 = 0, x1 = cw, y0 = 0, y1 = rh; break;
    case 1: x0 = vw - rh, x1 = vw, y0 = 0, y1 = cw; break;
    case 2: x0 = vw - cw, x1 = vw, y0 = vh - rh, y1 = vh; break;
    case 3: x0 = 0, x1 = rh, y0 = vh - cw, y1 = vh; break;
    default: return;
  }
  const std::int64_t left = std::max<std::int64_t>(x0, rect.x) - rect.x;
  const std::int64_t right = std::min<std::int64_t>(x1, rect.x + static_cast<std::int64_t>(rect.width)) - rect.x;
  const std::int64_t top = std::max<std::int64_t>(y0, rect.y) - rect.y;
  const std::int64_t bottom = std::min<std::int64_t>(y1, rect.y + static_cast<std::int64_t>(rect.rows)) - rect.y;
  const std::size_t stride = rect.width / 8;
  for (std::int64_t y = top; y < bottom; ++y) FlipRun(v->band + static_cast<std::size_t>(y) * stride, left, right);
}

void funcInvertChanges(const std::int32_t* list, int width, std::int32_t* out) {
  int k = 0, n = 0;
  // A row that starts black starts white turned round, and the other way.
  if (list[0] == 0)
    k = 1;
  else
    out[n++] = 0;
  for (; list[k] < width; ++k) out[n++] = list[k];
  for (int i = 0; i < 6; ++i) out[n++] = width;
}
