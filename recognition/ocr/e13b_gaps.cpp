// The E13B reader's gap search.
#include "recognition/ocr/e13b_gaps.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "platform/bit_count.h"
#include "recognition/ocr/e13b_boxes.h"
#include "recognition/ocr/e13b_image.h"
#include "recognition/ocr/e13b_probe.h"

namespace {

// Two boxes closer than this leave no gap between them.
constexpr int kGapPixels = 25;
constexpr int kWindowWidth = 24;   // columns wx .. wx + 23
constexpr int kWindowHalfRows = 15;
constexpr int kFewInk = 75;        // up to this many black pixels: blank
constexpr int kTooMuchInk = 550;   // from this many: a blank of no confidence
constexpr int kNoInk = 24;         // up to this many: a confident blank
constexpr int kSymbolWidth = 19;

// The black pixels of the window of columns wx .. wx + 23 and rows
// cy - 15 .. cy + 15, and their extent.
struct WindowInk {
  int n, minX, maxX, minY, maxY;
};
WindowInk InkIn(int wx, int cy) {
  const OCRWorkImage& image = funcOCRWorkImage();
  WindowInk k{0, wx + kWindowWidth, wx - 1, cy + kWindowHalfRows + 1, cy - kWindowHalfRows - 1};
  constexpr std::uint64_t kWindow = ~std::uint64_t{0} << (64 - kWindowWidth);
  std::uint64_t columns = 0;  // the window's columns that hold ink
  for (int y = cy - kWindowHalfRows; y <= cy + kWindowHalfRows; ++y) {
    const std::uint64_t ink = OCRRowBits(image, wx, y) & kWindow;
    if (ink == 0) continue;
    k.n += funcBitCount(ink);
    k.minY = std::min(k.minY, y);
    k.maxY = y;
    columns |= ink;
  }
  if (columns != 0) {
    k.minX = wx + std::countl_zero(columns);
    k.maxX = wx + 63 - std::countr_zero(columns);
  }
  return k;
}

int RightWindow(const OCRCharBox& cell) { return cell.right + 5; }
int MiddleRow(const OCRCharBox& cell) { return (cell.top + cell.bottom) / 2; }

// Whether a confident read of the gap between the columns lo and hi (the
// sides of the boxes around it; kOCRNoBox for none) has its template's ink
// over one of those boxes.
bool OverABox(const OCRCharBox& cell, int lo, int hi) {
  OCRInkExtent ink;
  if (!funcOCRTemplateInk(cell.ch, &ink)) return false;
  return (lo != kOCRNoBox && ink.left - 1 <= lo) || (hi != kOCRNoBox && ink.right + 1 >= hi);
}

// Reads the window of columns wx .. wx + 23 beside the cell, in the gap
// between columns lo and hi. With leftward, a weak read near the left
// edge and the cell's own character found again count for nothing.
int Look(OCRCharBox* cell, int acceptWeak, int wx, bool leftward, int lo, int hi) {
  const int l0 = cell->left;
  const int cy = MiddleRow(*cell);
  const WindowInk ink = InkIn(wx, cy);
  const int n = ink.n;
  int minX = ink.minX, maxX = ink.maxX, minY = ink.minY, maxY = ink.maxY;
  if (n <= kFewInk || n >= kTooMuchInk) {
    cell->ch = ' ';
    cell->left = wx;
    cell->right = wx + kE13BBlankWidth;
    cell->confidence = n >= kTooMuchInk ? 0 : n <= kNoInk ? 3 : 2;
  } else {
    cell->confidence = 0;
    cell->ch = ' ';
    // Short ink (a symbol of small pieces) is read in a cell of character height.
    if (maxY - minY < 19) maxY += 7;
    if (maxY - minY < 19) minY -= 7;
    cell->left = minX;
    cell->right = maxX;
    cell->top = minY;
    cell->bottom = maxY;
    funcOCRProbeClassify(cell);
    const OCRPoint best = funcOCRBestOrigin();
    if (cell->confidence > 1 && OverABox(*cell, lo, hi)) cell->confidence = 0;
    if (leftward) {
      if (cell->confidence == 1 && l0 < 30) cell->confidence = 0;
      else if (cell->confidence > 1 && l0 - best.x < 10) cell->confidence = 0;  // the same character again
    }
    if (cell->confidence >= 2) {
      const bool digit = cell->ch >= '0' && cell->ch <= '9';
      cell->left = best.x;
      cell->top = best.y;
      cell->right = best.x + (digit ? E13BDigitWidths[cell->ch - '0'] : kSymbolWidth);
      cell->bottom = best.y + kE13BCharHeight;
    } else if (cell->confidence == 1) {
      cell->left = wx;
      cell->right = wx + kE13BBlankWidth;
      cell->top = cy - 12;
      cell->bottom = cy + 12;
    }
  }
  return cell->confidence >= 2 || (cell->confidence == 1 && acceptWeak) ? 1 : 0;
}

}  // namespace

int funcOCRLookLeft(OCRCharBox* cell, int acceptWeak, int boxBefore) {
  if (cell->left < 20) return 0;
  const int wx = std::max((cell->left + cell->right) / 2 - 39, 2);
  // The cell's own character found again has its rule above.
  return Look(cell, acceptWeak, wx, true, boxBefore, kOCRNoBox);
}

int funcOCRLookRight(OCRCharBox* cell, int acceptWeak, int boxAfter) {
  if (funcOCRWorkImage().width - cell->right < 30) return 0;
  return Look(cell, acceptWeak, RightWindow(*cell), false, cell->right, boxAfter);
}

bool funcOCRInkRightOf(const OCRCharBox& box) { return InkIn(RightWindow(box), MiddleRow(box)).n > kFewInk; }

int funcOCRSearchGaps(int acceptWeak) {
  OCRCharBoxList& list = funcOCRBoxList();
  const int start = std::clamp(list.count, 0, kOCRMaxBoxes);
  // Both passes look beside the boxes as they stood at the start; what
  // they find goes behind them while the list has room.
  for (int i = 0; i < start; ++i) {
    OCRCharBox cell = list.boxes[i];
    const int before = i > 0 ? list.boxes[i - 1].right : kOCRNoBox;
    while (!(i > 0 && cell.left - kGapPixels <= before) && funcOCRLookLeft(&cell, acceptWeak, before) &&
           funcOCRAppendBox(cell)) {
    }
  }
  for (int i = 0; i < start; ++i) {
    OCRCharBox cell = list.boxes[i];
    const int after = i + 1 < start ? list.boxes[i + 1].left : kOCRNoBox;
    while (!(i + 1 < start && cell.right + kGapPixels >= after) && funcOCRLookRight(&cell, acceptWeak, after) &&
           funcOCRAppendBox(cell)) {
    }
  }
  return list.count;
}
