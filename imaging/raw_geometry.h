// Rectangle crops, whole copies, trimming of a dark right margin and the
// paper's bottom edge, on raw images. None allocates or keeps state.
//
// Each works at the record's own depth (1-bit rows (width + 7) / 8 bytes,
// 4-bit (width + 1) / 2, 8-bit width, 24-bit 3 x width). Where a target
// record is written it may be the source record itself: target rows never
// run ahead of the source rows still to be read.
#pragma once
#include <cstdint>

#include "imaging/raw_image.h"

// The rectangle columns left to right - 1, rows top to bottom - 1 into
// target, whose header is the source's with the new width and height.
// bottom above the height becomes the height, and then bottom <= top takes
// every row; right above the width becomes the width, and then right <
// left takes every column (right = left gives rows of no pixels); left and
// top below 0 become 0. 1-bit images are cut in whole bytes: bytes left / 8
// to (right + 7) / 8 - 1 of each row, the target width 8 x that many bytes.
// 4-bit images are cut in whole bytes from byte left / 2: the target holds
// the columns 2 x (left / 2) to right - 1 (one more on the left when left
// is odd), the unused low nibble of an odd width 0. funcCropImage and
// funcCropImage4 are one operation. Answer 1; -552 for a missing record or
// a depth other than 1, 4, 8 and 24.
int funcCropImage(const RawImage* source, RawImage* target, int left, int right, int top, int bottom);
int funcCropImage4(const RawImage* source, RawImage* target, int left, int right, int top, int bottom);

// The header and every row into target. Answer 1; -552 for a missing
// record. (funcCopyImage1 is meant for 1-bit images, funcCopyImage8 for
// 8-bit ones; both copy the rows the header's depth gives.)
int funcCopyImage1(const RawImage* source, RawImage* target);
int funcCopyImage8(const RawImage* source, RawImage* target);

// Trimming of the dark right margin: the columns from `left` up to the
// last light column before `right` are kept in target (the source header
// with the new width).
//
// right is taken to width - 1 at most, left to 0 at least. Sample rows are
// step, 2 x step, ... below the height, step = height / 8 (at least 1).
// Columns c = right, right - s, ... while c > left are scanned, s = 1
// (8-bit), 2 (4-bit) or 8 (1-bit); the first column at which two or more
// sample rows are light ends the scan with the width c - left. Light means:
// 8-bit, the pixel above threshold; 4-bit, the high-nibble pixel of the
// byte holding c at a level (nibble x 16) above threshold; 1-bit, the byte
// holding c not all black. No light column leaves right - left. A width
// below 50 becomes right - left, and when that is below 50 too, left 0 and
// the whole width. 4-bit widths are rounded up to even, 1-bit widths to a
// multiple of 8 (before the test against 50, and after it), and left is
// taken down to a whole byte (even, a multiple of 8) at those depths.
//
// funcTrimRight8 and funcTrimRight4 answer 1, funcTrimRight1 the new width;
// each answers -552 for a missing record or an image not of its depth.
int funcTrimRight1(const RawImage* source, RawImage* target, int right, int left);
int funcTrimRight4(const RawImage* source, RawImage* target, int right, int left, int threshold);
int funcTrimRight8(const RawImage* source, RawImage* target, int right, int left, int threshold);

// The paper's bottom edge in 8-bit rows (width bytes each, no header):
// height less margin (the margin ignored when it is not below the height,
// or negative); sample columns step / 2, step / 2 + step, ... below the
// width, step = width / 8 (at least 1); rows are scanned from height - 1 up
// to row 1, and the first with two or more samples above threshold gives
// the new height r, kept only when r > height / 2. Answers the height;
// -552 for missing rows. The two reserved arguments are not read.
int funcFindBottomEdge8(const std::uint8_t* rows, int reserved1, int height, int width, int reserved2, int margin,
                        int threshold);
