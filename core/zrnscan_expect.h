// Expected documents: the code-line look-up in the exception-document
// table, and the setting of its rows (the work of ZRNScanExpectSet).
#pragma once

#include "core/export.h"

// What a matching row's options do.
enum ZRNScanExpectOption : int {
  kExpectEdgeOption = 0x1,          // the edge detector gets its option 0x200
  kExpectNoSpecklePenalty = 0x2,
  kExpectWriteBack = 0x4,           // the front image is the quality test's cleaned one
  kExpectNoBentCornerPenalty = 0x8,
  kExpectNoStreakPenalty = 0x10,
  kExpectDismissDoubleFeed = 0x20,  // a double feed the device reports is dismissed
  kExpectNoDensityPenalty = 0x40,   // and no compressed-size penalty
  kExpectKeepDoubleFeed = 0x80,     // a reported double feed is kept without the image test
};

// The first row, from 0, whose routing text and account text both occur
// in the code line (an empty text counts as found), or, failing that, the
// first row with an empty account and an 11-character routing text that
// the line, after its leading blanks, begins with but for exactly one
// character. -1 when none matches, for an empty line or no line.
//
// A text is found by walking the line once with a count of the text's
// characters matched so far: a character that does not continue the text
// sets the count back to 0 and is not tried as the text's first character
// again. Once found, a text stays found, so the two may stand anywhere in
// the line and in either order.
int ZRNScanExpectFind(const char* codeLine);

// Sets row `row` (1 to count) of a table of `count` rows (0 to 100). A
// count other than the table's makes a new table of that many rows, each
// with the routing text "==========" and nothing else (every earlier row
// is lost); count 0 empties the table (row is not read then). A field out
// of its range is replaced by its default and the row set all the same:
// a routing text of 1 to 15 characters ("=========" for an empty, longer
// or missing one), an account text of at most 15 (empty), the method 1 to
// 3 (1), min 0 to 255 (0); the contrast of method 1 must be 200 to 1024
// (600), of the other methods 2 to 13 (10, not reported). Answers 0; -102
// a count or row out of range (nothing changed), or a field replaced;
// -106 no memory (the table is then empty).
int funcZRNScanExpectSet(int count, int row, const char* routing, const char* account, int method, int min,
                         int contrast, int options);
