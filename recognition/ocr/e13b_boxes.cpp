// The E13B reader's box search and box growth.
#include "recognition/ocr/e13b_boxes.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "recognition/ocr/e13b_image.h"

const std::int32_t E13BDigitWidths[10] = {18, 9, 10, 13, 16, 13, 15, 13, 18, 15};

namespace {

OCRCharBoxList g_boxes;

// The first black pixel of row y in columns lo .. hi, or hi + 1.
int FirstInRow(const OCRWorkImage& image, int y, int lo, int hi) {
  for (int x = lo; x <= hi; x += 64) {
    std::uint64_t ink = OCRRowBits(image, x, y);
    if (hi - x < 63) ink &= ~std::uint64_t{0} << (63 - (hi - x));
    if (ink != 0) return x + std::countl_zero(ink);
  }
  return hi + 1;
}

// The first black pixel of column x in rows lo .. hi, or hi + 1.
int FirstInColumn(const OCRWorkImage& image, int x, int lo, int hi) {
  if (static_cast<unsigned>(x) >= static_cast<unsigned>(image.width)) return hi + 1;
  const std::size_t stride = static_cast<std::size_t>(image.bytesPerRow);
  const std::uint8_t mask = kOCRPixelMask[x & 7];
  const std::uint8_t* column = image.bits + static_cast<std::size_t>(x >> 3);
  for (int y = std::max(lo, 0), end = std::min(hi, image.height - 1); y <= end; ++y)
    if (column[static_cast<std::size_t>(y) * stride] & mask) return y;
  return hi + 1;
}

// Looks at the line just outside one side of the box (a row when
// alongRow, else a column), from lo - 1 to hi + 1; at its first black pixel
// the side moves out onto it, and a corner pixel moves the side across it
// as well. Whether the side moved.
bool Push(const OCRWorkImage& image, bool alongRow, int& side, int step, int& lo, int& hi) {
  const int line = side + step;
  const int p = alongRow ? FirstInRow(image, line, lo - 1, hi + 1) : FirstInColumn(image, line, lo - 1, hi + 1);
  if (p > hi + 1) return false;
  side = line;
  if (p == lo - 1) --lo;
  else if (p == hi + 1) ++hi;
  return true;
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
    // Each side in turn sees what the sides before it did.
    grew = Push(image, true, top, -1, left, right);
    grew = Push(image, true, bottom, 1, left, right) || grew;
    grew = Push(image, false, left, -1, top, bottom) || grew;
    grew = Push(image, false, right, 1, top, bottom) || grew;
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
  std::vector<int> rows;
  for (int k = 0;; ++k) {
    const int offset = size * ((k + 1) / 2) / 2;
    const int row = (k & 1) ? mid - offset : mid + offset;
    if (row <= first || row >= end) break;
    rows.push_back(row);
  }
  const int probes = static_cast<int>(rows.size());
  for (int x = size; x < image.width - size; x += 2) {
    for (int k = 0; k < probes; ++k) {
      if (OCRIsBlack(image, x, rows[static_cast<std::size_t>(k)]) && funcOCRGrowBox(x, rows[static_cast<std::size_t>(k)], size)) {
        x = g_boxes.boxes[g_boxes.count - 1].right + 2;
        k = kResumeProbe;
      }
    }
  }
  return g_boxes.count;
}
