// Growing a box around a blob of black pixels, shared by the speckle
// removal and the endorsement marks.
#pragma once
#include "recognition/iqa/iqa_bitmap.h"

// Inclusive corners.
struct IQABox {
  int left, top, right, bottom;
};
// The part of the bitmap a box may grow into: [x0, x1) x [y0, y1).
struct IQAArea {
  int x0, x1, y0, y1;
};

inline bool IQARowHasBlack(int y, int x0, int x1) {
  for (int x = x0; x <= x1; ++x)
    if (IQABlack(x, y)) return true;
  return false;
}
inline bool IQAColumnHasBlack(int x, int y0, int y1) {
  for (int y = y0; y <= y1; ++y)
    if (IQABlack(x, y)) return true;
  return false;
}

// One round of growth: the first step that finds black below the box
// (down-left, down-right, then anywhere along the row), above it (the
// same), left or right of it takes that row or column. False when none did.
inline bool IQAGrowBox(IQABox& k, const IQAArea& a) {
  if (k.bottom + 1 < a.y1) {
    const int y = k.bottom + 1;
    if (k.left > a.x0 && IQABlack(k.left - 1, y)) return --k.left, ++k.bottom, true;
    if (k.right + 1 < a.x1 && IQABlack(k.right + 1, y)) return ++k.right, ++k.bottom, true;
    if (IQARowHasBlack(y, k.left, k.right)) return ++k.bottom, true;
  }
  if (k.top > a.y0) {
    const int y = k.top - 1;
    if (k.left > a.x0 && IQABlack(k.left - 1, y)) return --k.left, --k.top, true;
    if (k.right + 1 < a.x1 && IQABlack(k.right + 1, y)) return ++k.right, --k.top, true;
    if (IQARowHasBlack(y, k.left, k.right)) return --k.top, true;
  }
  if (k.left > a.x0 && IQAColumnHasBlack(k.left - 1, k.top, k.bottom)) return --k.left, true;
  if (k.right + 1 < a.x1 && IQAColumnHasBlack(k.right + 1, k.top, k.bottom)) return ++k.right, true;
  return false;
}
