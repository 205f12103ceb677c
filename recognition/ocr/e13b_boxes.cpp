// The E13B reader's box search and box growth.
#include "recognition/ocr/e13b_boxes.h"

#include <cstring>

#include "recognition/ocr/e13b_image.h"

const std::int32_t E13BDigitWidths[10] = {18, 9, 10, 13, 16, 13, 15, 13, 18, 15};

namespace {

OCRCharBoxList g_boxes;

// The first black pixel of row y over columns x0 .. x1, or -1.
int FirstBlackInRow(const OCRWorkImage& image, int y, int x0, int x1) {
  for (int x = x0; x <= x1; ++x)
    if (OCRIsBlack(image, x, y)) return x;
  return -1;
}

// The first black pixel of column x over rows y0 .. y1, or -1.
int FirstBlackInColumn(const OCRWorkImage& image, int x, int y0, int y1) {
  for (int y = y0; y <= y1; ++y)
    if (OCRIsBlack(image, x, y)) return y;
  return -1;
}

}  // namespace

OCRCharBoxList& funcOCRBoxList() { return g_boxes; }

bool funcOCRAppendBox(const OCRCharBox& box) {
  if (g_boxes.count < 0) g_boxes.count = 0;
  if (g_boxes.count >= kOCRMaxBoxes) return false;
  g_boxes.boxes[g_boxes.count++] = box;
  return true;
}

int funcOCRGrowBox(int x, int y, int size) {
  const OCRWorkImage& image = funcOCRWorkImage();
  int left = x, right = x, top = y, bottom = y;
  bool grew = true;
  while (grew && right - left < size && bottom - top < size + 8) {
    grew = false;
    // Each side in turn sees what the sides before it did.
    int at = FirstBlackInRow(image, top - 1, left - 1, right + 1);
    if (at >= 0) {
      const int l = left, r = right;
      --top;
      if (at == l - 1) --left;
      else if (at == r + 1) ++right;
      grew = true;
    }
    at = FirstBlackInRow(image, bottom + 1, left - 1, right + 1);
    if (at >= 0) {
      const int l = left, r = right;
      ++bottom;
      if (at == l - 1) --left;
      else if (at == r + 1) ++right;
      grew = true;
    }
    at = FirstBlackInColumn(image, left - 1, top - 1, bottom + 1);
    if (at >= 0) {
      const int t = top, b = bottom;
      --left;
      if (at == t - 1) --top;
      else if (at == b + 1) ++bottom;
      grew = true;
    }
    at = FirstBlackInColumn(image, right + 1, top - 1, bottom + 1);
    if (at >= 0) {
      const int t = top, b = bottom;
      ++right;
      if (at == t - 1) --top;
      else if (at == b + 1) ++bottom;
      grew = true;
    }
  }
  const int h = bottom - top, w = right - left;
  if (h <= size - 8 || h >= size + 8) return 0;
  if (w < 7 || w >= size) return 0;
  if (left < size || right > image.width - size) return 0;
  return funcOCRAppendBox({0, left, top, right, bottom, 0}) ? 1 : 0;
}

int funcOCRFindBoxes() {
  const OCRWorkImage& image = funcOCRWorkImage();
  if (!OCRNearDpi(image.resolution, 200) && !OCRNearDpi(image.resolution, 300)) return 0;
  int first = 0, end = 0;
  funcOCRBandRows(&first, &end);
  std::memset(&g_boxes, 0, sizeof g_boxes);
  if (image.bits == nullptr) return 0;
  const int size = image.resolution * 12 / 100;
  const int mid = (first + end) / 2;
  // Probe rows alternate about the middle of the band: mid, mid - size/2,
  // mid + size/2, mid - size, ...; after a box the column moves past it
  // and probing resumes far from the middle.
  constexpr int kResumeProbe = 10;
  for (int x = size; x < image.width - size; x += 2) {
    for (int k = 0;; ++k) {
      const int offset = size * ((k + 1) / 2) / 2;
      const int row = (k & 1) ? mid - offset : mid + offset;
      if (row <= first || row >= end) break;
      if (OCRIsBlack(image, x, row) && funcOCRGrowBox(x, row, size)) {
        x = g_boxes.boxes[g_boxes.count - 1].right + 2;
        k = kResumeProbe;
      }
    }
  }
  return g_boxes.count;
}
