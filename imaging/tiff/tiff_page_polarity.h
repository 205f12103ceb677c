// Which way round a bilevel page stores its pixels. A page that stores
// black as 0 (BlackIsZero, or a 1-bit palette whose first colour is the
// darker) is marked in its view when the page is opened; the band decoder
// turns such a page round as it draws it, so that every reader of the
// bands sees 1 = black. Readers that decode the rows themselves turn each
// row round with BWInvertChanges.
#pragma once
#include "codecs/bilevel/bw_view.h"

inline bool funcPageBlackIsZero(const BWView* view) { return (view->renderFlags & BWRenderBlackIsZero) != 0; }
inline void funcSetPageBlackIsZero(BWView* view, bool blackIsZero) {
  view->renderFlags = blackIsZero ? view->renderFlags | BWRenderBlackIsZero : view->renderFlags & ~BWRenderBlackIsZero;
}
