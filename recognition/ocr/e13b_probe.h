// The E13B reader's probe-line classifier: line probes laid over the
// working image at a range of candidate origins, some of which must lie on
// ink and others on paper, for each of the 14 E13B classes. It is the only
// reader of the four special symbols.
#pragma once
#include <cstdint>

#include "recognition/ocr/e13b_boxes.h"

// One probe line, relative to the candidate origin (the character's
// top-left corner); all four 0 is an unused slot.
struct E13BSegment {
  std::int16_t x0, y0, x1, y1;
};

constexpr int kE13BClasses = 14;
constexpr int kE13BSegments = 10;
constexpr int kE13BInkSegments = 6;  // slots 0..5 on ink, 6..9 on paper

// Class m has bit 1 << m; the order of the classes.
inline constexpr char kE13BClassChars[kE13BClasses + 1] = "0123456789:<;=";

extern const E13BSegment E13BProbeSegments[kE13BClasses][kE13BSegments];

// OCRBestOrigin: the winning origin of the last classification (x, y),
// which the gap search reads.
struct OCRPoint {
  std::int32_t x, y;
};
OCRPoint& funcOCRBestOrigin();

// Reads one cell: its left and top are the first candidate origin, its
// four sides bound the dash test. Sets the cell's ch and confidence and
// the best origin; 0.
int funcOCRProbeClassify(OCRCharBox* cell);
