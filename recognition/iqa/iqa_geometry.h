// The geometry tests of the quality analysis on the loaded IQABitmap: the
// scanner's track shows black around the white paper. x is the column, y
// the row, both from the top left.
#pragma once
#include <cstdint>

// A line traced across the document, start column <= end column.
struct IQALine {
  std::int32_t xStart, yStart, xEnd, yEnd;
};

constexpr int kIQALineCapacity = 20;

// The document's printed lines of an inch or more, filled by
// IQAFindShortLines and kept until the driver sets the count back to 0.
struct IQALineTable {
  IQALine lines[kIQALineCapacity];
  std::int32_t count;
};
extern IQALineTable g_IQALineTable;

// Tenths of a degree for a slope index tan(angle) x 256: entry i is
// ceil(10 x atan(i / 256) in degrees).
extern const std::uint16_t IQASkewAngleTable[256];

// Crops the black borders (left and right by whole bytes) and answers the
// pixels taken from the four sides, 0 none; 0 for a bitmap below 200 x 200
// or none at all. Width, height and bytesPerRow shrink in place.
int IQAAutoCrop();
// Erases the specks that fit in maxWidth x maxHeight (1 to 10) pixels,
// within the margins at 200, 240 and 300 dpi when skipMargins is set, and
// answers the pixels of their boxes.
int CleanDocument(int maxWidth, int maxHeight, int skipMargins);
// Skew of the document's bottom edge in pixels, 0 none; *slopeIndex gets
// the edge's tan(angle) x 256 (0 to 255) when it is skewed.
int VerifySkew(int* slopeIndex);
// Fills IQALineTable when it is empty (lines of any tilt when skew is not
// 0, else only near-level ones) and answers 0 when three or more of the
// lines are level, which dismisses the skew, else skew. With lines already
// in the table it answers skew at once.
int IQAFindShortLines(int skew);
// Depth of the black at each corner along its diagonal (0 none); the
// largest of the four.
int VerifyCorners(int* topLeft, int* topRight, int* bottomLeft, int* bottomRight);
// Row of the first all-black row from 64 on (16 pixels at each side
// aside), 0 none.
int IQAFindSolidLine();
// 0 the top edge is even, 2 ragged (two documents on top of each other),
// 1 the bitmap is narrower than 128 or lower than 100 pixels. A ragged
// edge goes to the debug log when verifyLog ("OCR MICR Verify Log") has
// bit 2.
int IQADoubleTopEdge(int verifyLog);
// Regions of more than half-dark pixels at least minWidth x minHeight and
// below maxWidth x maxHeight (minimums below 2 are taken as 4). A box grows
// square from a black pixel until it is more than half the minimum both
// ways, then by whole sides. The driver counts dark areas with (X / 2,
// Y / 2, W, H) and dark bands with (3 X, Y / 4, W, H): with the height
// bounded by an inch a band's box could never grow wide enough.
int IQACountDarkAreas(int minWidth, int minHeight, int maxWidth, int maxHeight);
// Black pixels in percent of the whole bitmap (truncated), -1 when empty.
int IQABlackPercent();
