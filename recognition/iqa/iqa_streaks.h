// Streak analysis: line patterns on the quality-analysis bitmap that come
// from a scanning fault rather than from the printed lines of a cheque.
#pragma once

// IQAStreakFlags bits.
enum : int {
  IQAStreakLongRows = 0x01,        // more than 5 horizontal lines longer than half the width
  IQAStreakCrossedRows = 0x02,     // more than 3 pairs of horizontal lines with overlapping boxes
  IQAStreakDoubledRows = 0x04,     // more than 3 pairs parallel and close
  IQAStreakMixedTilt = 0x08,       // more than 2 tilted and more than 2 level horizontal lines
  IQAStreakCrossedColumns = 0x10,  // as 0x02 for vertical lines
  IQAStreakDoubledColumns = 0x20,  // as 0x04 for vertical lines
  IQAStreakFullColumn = 0x40,      // a vertical line over 9/10 of the height, away from the sides
  IQAStreakTiltedColumn = 0x80,    // a vertical line over half the height tilted more than 3 percent
};

// The IQAStreakFlags of the loaded bitmap. It neither changes the bitmap
// nor logs anything.
int IQAFindStreaks();
