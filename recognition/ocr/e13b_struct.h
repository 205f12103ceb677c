// The E13B reader's structural digit classifier: ten digit tests that
// trace a digit's bars and stems through the working image and check
// their lengths and positions against the digit's geometry at 200 dpi.
#pragma once

#include "recognition/ocr/e13b_boxes.h"

// Reads every box of the list: a box of about character height becomes
// the one digit whose width gate and test it passes (confidence 4), '@'
// (confidence 0) when several pass, and goes to the probe-line classifier
// when none does; other boxes keep ch 0 and confidence 0. 0.
int funcOCRStructClassify();

// The digit tests alone: the digits 0..9 whose width gate holds and whose
// test succeeds on the box, one bit per digit (bit d for digit d).
unsigned funcOCRStructCandidates(const OCRCharBox& box);
