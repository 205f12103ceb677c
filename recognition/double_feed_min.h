// The image test the RK200 capture makes to confirm or dismiss a
// suspected double feed.
#pragma once

// The image test of a suspected double feed on the front bitmap: 0 shows
// one document, -103 no bitmap, another value keeps the double feed.
int IQAStatusCombTopEdge(const void* frontBitmap, const char* codeLine);
