// Measures the CMC7 reader's first pass and its re-reads share: bars of a
// column profile, the distances and white runs between them, clear
// margins, character heights.
#pragma once
#include "recognition/ocr/cmc7_table.h"

namespace cmc7 {

// A column profile over columns first..last-1; columns outside read 0
// (no ink beyond the image, nothing looked at beyond the window).
struct Profile {
  const int* data;
  int first;
  int last;
  int At(int column) const { return column >= first && column < last ? data[column - first] : 0; }
};

// Which neighbour a bar may equal: kLeftTie a column at least the one
// before and above the one after, kRightTie above the one before and at
// least the one after.
enum class Peak { kLeftTie, kRightTie };

// Bars among columns from..to-1 whose profile is at least average, at most
// kCMC7MaxBars: their columns into bars, and the profile of the column
// before, at and after each into magnitudes. Answers how many.
int FindBars(const Profile& p, int from, int to, int average, Peak rule, int* bars, int* magnitudes);

// Turns the bar positions in measure[0..count-1] into the distances
// between consecutive bars, in place; a bar without a bar to its right
// (and every slot past the bars) gets 0.
void BarDistances(int* measure, int count);

// Light columns (profile below average) strictly between consecutive bars
// at the absolute columns bars[0..count-1], into runs.
void WhiteRuns(const Profile& p, const int* bars, int count, int average, int* runs);

// The margin bits: 8 light columns in a row among the up to 9 before
// start (from column 0 at the left edge) and among the 9 after end (the
// last 9 of the image near the right edge).
int MarginBits(const Profile& p, int start, int end, int width, int average);

// The height bit of a character h rows high: 30 to 45, or 28 to 45 for the
// shorter characters.
int HeightBit(char character, int h);

// First and last of rows[0..n-1] whose count is at least minimum; false
// when none is.
bool RowExtent(const int* rows, int n, int minimum, int* first, int* last);

}  // namespace cmc7
