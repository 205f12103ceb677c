// Which way round a bilevel page stores its pixels. The band and line
// decoders take every 1 bit for black; a page that stores black as 0
// (BlackIsZero, or a 1-bit palette whose first colour is the darker) is
// marked in its view when the page is opened, and the readers of the
// view turn what the decoders give them round through these calls, so
// that every reader sees 1 = black.
#pragma once
#include <cstdint>

#include "codecs/bilevel/bw_view.h"

// BWView::renderFlags bit of such a page. The band decoder does not look
// at it; the view carries it to every copy made of it.
constexpr std::uint32_t kRenderBlackIsZero = 0x100;

inline bool funcPageBlackIsZero(const BWView* view) { return (view->renderFlags & kRenderBlackIsZero) != 0; }
inline void funcSetPageBlackIsZero(BWView* view, bool blackIsZero) {
  view->renderFlags = blackIsZero ? view->renderFlags | kRenderBlackIsZero : view->renderFlags & ~kRenderBlackIsZero;
}

// Call after every band that BWDecompBand answered (4) and BWGetBandRect
// placed in `rect` (for the view's rotation): on a black-is-zero page the
// band's pixels that show the page are turned round; the white the decoder
// adds beyond the page (right of it, below it, rows it could not decode)
// stays white. Nothing changes on any other page.
void funcPageBandPolarity(const BWView* view, const BWBandRect& rect);

// The row in run form (a BWChangeList of `width`, as the line decoder
// leaves it) turned round into `out`, which needs as many entries as the
// list plus one. The list itself is left as it is: the next row is
// decoded against it.
void funcInvertChanges(const std::int32_t* list, int width, std::int32_t* out);
