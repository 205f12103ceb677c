// Endorsement marks: character-sized blobs in a band of rows, or else a
// line of text of that height measured in characters.
#include "core/apilog.h"
#include "recognition/iqa/iqa_bitmap.h"
#include "recognition/iqa/iqa_blob.h"
#include "recognition/iqa/iqa_content.h"

namespace {

constexpr int kSideMargin = 50;   // columns left out at each side
constexpr int kBandStep = 4;      // columns between the text band's samples
constexpr int kBandSamples = 16;  // black samples that make a row part of a band

}  // namespace

int VerifyEndorsement(int firstRow, int lastRow, int charHeight, int minMarks) {
  funcTrace("VerifyEndorsement");
  const IQABitmap& b = g_IQABitmap;
  const int h = charHeight, reach = h + 4;
  // A band measured in characters of no height at all cannot be counted.
  if (reach <= 0) return 0;
  const IQAArea whole{0, b.width, 0, b.height};
  // Rows above the bitmap read as white.
  const int start = firstRow > 0 ? firstRow : 0;

  // Marks: each blob is grown to at most a character and a little; the
  // scan goes on right of it, below it.
  int count = 0;
  int x = kSideMargin, y = start;
  while (x < b.width - kSideMargin && count < minMarks) {
    bool blob = false;
    for (; y < lastRow && y < b.height && count < minMarks; ++y) {
      if (!IQABlack(x, y)) continue;
      IQABox k{x, y, x, y};
      while (k.right - k.left < reach && k.bottom - k.top < reach && IQAGrowBox(k, whole)) {
      }
      const int w = k.right - k.left, t = k.bottom - k.top;
      if (2 < w && w < reach && h / 2 <= t && t < reach) ++count;
      x = k.right + 1;
      y = k.bottom + 2;
      blob = true;
      break;
    }
    if (!blob) {
      ++x;
      y = start;
    }
  }
  if (count >= minMarks) return count;

  // A text band: a row black at sixteen samples or more, grown to the
  // band's height, counts its width in characters.
  funcTrace("VerifyEndorsement");
  for (int r = start; r < lastRow && r < b.height && minMarks > 0; ++r) {
    int samples = 0, left = -1, right = -1;
    for (int c = kSideMargin; c < b.width - kSideMargin; c += kBandStep) {
      if (!IQABlack(c, r)) continue;
      if (left < 0) left = c;
      right = c;
      ++samples;
    }
    if (samples < kBandSamples) continue;
    IQABox k{left, r, right, r};
    while (k.bottom - k.top < reach && IQAGrowBox(k, whole)) {
    }
    const int t = k.bottom - k.top;
    if (h - 4 <= t && t <= reach) {
      const int marks = (k.right - k.left) / reach;
      if (marks >= minMarks) return marks;
    }
    if (k.bottom > r) r = k.bottom;
  }
  return 0;
}
