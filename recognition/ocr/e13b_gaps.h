// The E13B reader's gap search: windows beside each box searched for a
// character that the box search missed, or found blank. What it finds is
// appended behind the boxes (the list is sorted afterwards).
#pragma once

#include "recognition/ocr/e13b_boxes.h"

// Looks left of and right of every box of the list as it stands; appends
// what it finds while the list has room. The new box count.
int funcOCRSearchGaps(int acceptWeak);

// The window to the left (or right) of the cell: the cell becomes what was
// found there (a blank, or a character read by the probe-line classifier).
// 1 when it holds something to append (confidence 2 or more, or 1 with
// acceptWeak), else 0. A character found in the gap lies in it: a read
// whose template's ink, with the probes' reach of one pixel, lies over the
// box across the gap (its right side boxBefore for the left look, its left
// side boxAfter for the right look) or, looking right, over the cell it
// looked from, reads that box's character again and has no confidence.
constexpr int kOCRNoBox = -1;
int funcOCRLookLeft(OCRCharBox* cell, int acceptWeak, int boxBefore = kOCRNoBox);
int funcOCRLookRight(OCRCharBox* cell, int acceptWeak, int boxAfter = kOCRNoBox);

// Whether the window the right look reads beside the box holds more ink
// than a blank does (more than 75 black pixels).
bool funcOCRInkRightOf(const OCRCharBox& box);
