// Passes over the finished rows of a gray-to-black-and-white conversion:
// despeckle, black-level raise, 3 x 3 smoothing and the density count, and
// the call that reports the last density measured.
//
// The edge-detecting converter runs despeckle, black-level raise and
// smoothing in that order on its result rows, writes them, then counts the
// density; the adaptive converter smooths only. Every pass works on the
// packed bits in place and allocates nothing. Bit (i, b) is bit b (from
// the high bit of byte 0) of row i; the passes touch only the bits below
// the processing width.
#pragma once
#include <cstddef>
#include <cstdint>

// The result rows of a conversion: `rows` rows (j) of `rowBytes` bytes
// (wb) each, one after another, most significant bit first, 1 = black;
// `width` is the processing width P (taken to rowBytes x 8 at most). The
// edge converter passes j = h - 4, wb = (w + 7) / 8 and P = w - left, the
// adaptive converter j = h, wb = (w + 7) / 8 and P = w.
struct BWResultRows {
  std::uint8_t* bits;
  int rows;
  int rowBytes;
  int width;
};

// Removes isolated black pixels: for rows 1 to j - 2 and bits 1 to P - 2,
// top row first and left to right, a black bit whose upper, left and right
// neighbours are white becomes white (the neighbour below is not looked at;
// bits already cleared count as white for those after them).
void funcDespeckleBW(const BWResultRows& result);
// The same over rows 0 to j - 2 of a band cut out of a page, the row above
// the band counting as white.
void funcDespeckleBandBW(const BWResultRows& band);

// Blackens more of a result that came out too light (8-bit sources only).
// gray is the source seen from the converter's left crop edge (row 0, the
// crop's column 0), rows grayStride bytes apart: result bit (i, b) stands
// for the source pixel gray[(i + 2) x grayStride + b - 2]. It reads the
// source rows 2 to j - 1.
//
// Sets iDensityTotal = j x wb x 8 and iDensityBlack = the black bits of all
// j x wb bytes; then, while fewer than a 32nd are black, the level (from
// blackLevel) is below 200 and fewer than 8 steps ran: logs the "Density
// Low!!" line (log level 2 and up), raises the level by 16 and blackens
// each white bit whose source pixel is at or below it, in the margins
// (rows 0 to j - 3, bits 2 to 49 and P - 50 to P - 3, both within 2 to
// P - 3) and the top band (bits 50 to P - 51, rows 0 to 49, at most j - 3);
// from the fourth step on, while still too light, also the interior (bits
// 50 to P - 51, rows 50 to j - 3) at the level less 48. Answers the level
// reached.
int funcRaiseBlackLevelBW(const BWResultRows& result, const std::uint8_t* gray, std::size_t grayStride,
                          int blackLevel);

// 3 x 3 smoothing: for rows 2 to j - 3 and bits 2 to P - 3, top row first
// and left to right, with N4 the black bits among the four neighbours
// (counted afresh for each rule): a white bit with N4 >= 3 becomes black;
// a black bit with N4 = 0 becomes white; a black bit at the tip of a
// one-pixel spur (a 2 x 3 black block beside it, the other five pixels of
// its 3 x 3 neighbourhood white, on any of the four sides) becomes white.
void funcSmoothBW(const BWResultRows& result);

// The density in the middle of the page: iDensityTotal = the sum over rows
// 48 to j - 33 of wb x 8 - 96 (negative for rows under 12 bytes),
// iDensityBlack = the black bits of bytes 6 to wb - 7 of those rows. Logs
// "Density On" (log level 1 and up) when the total is above 0.
void funcCountDensityBW(const BWResultRows& result);

// Stores iDensityBlack and iDensityTotal, as the last black-level raise or
// density count left them (0 before the first), through the pointers that
// are not null; answers iDensityBlack x 100 / iDensityTotal, or 0 when the
// total is 0 or less.
int funcGetEdgeDetectDensity(int* black, int* total);
