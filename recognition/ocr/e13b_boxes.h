// The E13B reader's character boxes: the cells that the box search grows
// from black pixels of the band, that the classifiers read and that the
// gap search adds to.
#pragma once
#include <cstdint>

// One character cell, inclusive pixel coordinates in the working image.
struct OCRCharBox {
  char ch;  // 0 not read yet; a CodeLine character, ' ' a blank, '@' a reject
  std::int32_t left, top, right, bottom;
  std::int32_t confidence;  // 0 to 4
};

constexpr int kOCRMaxBoxes = 256;

struct OCRCharBoxList {
  OCRCharBox boxes[kOCRMaxBoxes];
  std::int32_t count;
};

// The one box list of the reader.
OCRCharBoxList& funcOCRBoxList();
// Appends a box unless the list is full; false when it was full.
bool funcOCRAppendBox(const OCRCharBox& box);

// Nominal digit widths at 200 dpi (right - left of a digit's box), '0' to '9'.
extern const std::int32_t E13BDigitWidths[10];
// A character's box at 200 dpi: bottom - top of a character, and right -
// left of a blank.
constexpr int kE13BCharHeight = 24;
constexpr int kE13BBlankWidth = 20;

// Empties the list, then probes the band column by column and grows a box
// from every black probe pixel; the number of boxes. Nothing happens (0)
// on a working image at other than 200 or 300 dpi (+-10).
int funcOCRFindBoxes();
// Grows a box from the black pixel (x, y) and appends it when its size
// fits a character of `size` pixels (24 at 200 dpi): 1 when it was
// appended, else 0.
int funcOCRGrowBox(int x, int y, int size);
