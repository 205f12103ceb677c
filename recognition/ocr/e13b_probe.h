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

// The search of the classifier over the cell's candidate origins (its
// left .. left + 13, top .. top + 7): the classes that ranked best (class
// m as bit 1 << m), their score and the best origin; when none scored
// above 1, those whose ink probes all held, at score 1.
struct OCRProbeSearch {
  unsigned classes;
  int score;
  OCRPoint origin;
};
OCRProbeSearch funcOCRProbeSearch(const OCRCharBox& cell);

// Reads one cell: its left and top are the first candidate origin, its
// four sides bound the dash test. Sets the cell's ch and confidence and
// the best origin; 0.
int funcOCRProbeClassify(OCRCharBox* cell);

// Where the ink probes of the class of character ch lie with its template
// at the best origin of the last read: the first and last column and row
// they reach, in working-image pixels. False when ch is not one of the 14
// classes (a reject or a blank).
struct OCRInkExtent {
  std::int32_t left, top, right, bottom;
};
bool funcOCRTemplateInk(char ch, OCRInkExtent* ink);

// Whether the last read of a box that the box search grew accounts for the
// box: its template's ink reaches at most 2 columns past the box's right
// side, and fewer than 6 rows of the box above the template hold ink in
// the template's columns. A box holds its character's ink whole; a
// template that reaches out of it reads ink of the next character, and one
// placed that far down reads the lower part of a character as another.
bool funcOCRReadFitsBox(const OCRCharBox& box);
