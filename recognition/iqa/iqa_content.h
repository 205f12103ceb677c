// The content tests of the quality analysis: what is on the cheque rather
// than its shape. All but the code-line grade read the loaded IQABitmap
// and never change it.
#pragma once
#include <cstdint>

// The dollar sign found by the last IQAFindDollarSign, in bitmap pixels;
// all four -1 when it found none.
struct IQADollarBox {
  std::int32_t left, top, right, bottom;
};
extern IQADollarBox g_IQADollarBox;

// Results of the region tests (the amount box and the fields).
enum : int {
  kIQARegionNoLine = -1,  // the field's line was not found
  kIQARegionEmpty = 0,
  kIQARegionBox = 1,      // box lines
  kIQARegionData = 2,     // writing
};

// The code line's grade from 1 (unusable) to 10 (magnetic and optical
// lines identical), from its rejects, the confidence digits of the optical
// read and the flags the last code-line combination left. otherLine (the
// optical read) is only tested for presence.
int VerifyMICRQuality(const char* codeLine, const char* otherLine, const char* confidences);

// Endorsement marks in rows firstRow to lastRow (exclusive): character-
// sized blobs of charHeight, or else a band of text of that height
// measured in characters. The count when it reaches minMarks, else 0; 0
// for a character height of -4 or less.
int VerifyEndorsement(int firstRow, int lastRow, int charHeight, int minMarks);

// Looks for the printed dollar sign before the courtesy amount, one to
// three inches above the bottom and three quarters to two and a half
// inches left of the right edge: 0 found (g_IQADollarBox), 1 none.
int IQAFindDollarSign();
// 0 when the blob inside the box (inclusive corners) is a dollar sign,
// else the number of the first check that failed: 1 size, 2 top cap, 12
// bottom cap, 4 middle stroke, 5 curls, 6 and 7 the crossings of the left
// and right halves, 8 the opening at the right, 9 the one at the left.
int IQAIsDollarSign(int left, int top, int right, int bottom);

// The amount area right of column x, over the 35 rows above row y.
int IQAVerifyAmountBox(int x, int y);
// The band above line lineIndex of the IQALineTable, between the line's
// ends less the insets; a row with minTransitions black-white transitions
// holds data. -1 for an index the table does not hold.
int IQAVerifyField(int lineIndex, const char* name, int minTransitions, int insetLeft, int insetRight,
                   int shortBand);
