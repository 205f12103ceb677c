// Quarter turns of packed 1-bit data and of 1- and 8-bit raw images, and
// the half turn of gray and colour raw images.
#pragma once
#include <cstdint>

#include "imaging/raw_image.h"

enum RotationCode : int {
  kRotateNone = 0,
  kRotateRight = 1,  // 90 degrees clockwise
  kRotateHalf = 2,   // 180 degrees
  kRotateLeft = 3,   // 270 degrees clockwise, 90 counter-clockwise
};

// Results of funcRotateBits, tested in this order.
enum RotateBitsResult : int {
  kRotateBitsDone = 0,
  kRotateBitsBadWidth = 1,   // width not a positive multiple of 8
  kRotateBitsBadHeight = 2,  // height not a positive multiple of 8
  kRotateBitsBadCode = 3,    // no such RotationCode
  kRotateBitsTooLarge = 5,   // more than kRotateBitsMaxBytes of data, or no data
};
constexpr long long kRotateBitsMaxBytes = 65536;

// Packed 1-bit data: rows of width / 8 bytes, leftmost pixel in the high
// bit, no header. Turns `width` x `height` pixels of source into target by
// the code (0 copies; 2 writes target byte n - 1 - k as source byte k with
// its bits reversed). Nothing is written on a failure. Source and target
// must not overlap.
int funcRotateBits(const std::uint8_t* source, std::uint8_t* target, int width, int height, int code);

// Quarter turns of packed 1-bit data: the target is height pixels wide
// (height / 8 bytes a row) and width rows high. Clockwise, source pixel
// (row r, column c) becomes target pixel (row c, column height - 1 - r);
// counter-clockwise, (row width - 1 - c, column r). Width and height are
// taken down to multiples of 8 (the rows stay width / 8 bytes apart); 0 or
// less turns nothing. Answer 0. Source and target must not overlap.
int funcRotateBitsRight(const std::uint8_t* source, std::uint8_t* target, int width, int height);
int funcRotateBitsLeft(const std::uint8_t* source, std::uint8_t* target, int width, int height);

// A 1-bit raw image turned 90 degrees counter-clockwise into target: the
// source header with width and height exchanged, target row i the source
// column width - 1 - i read from the top, at any width and height (rows of
// (width + 7) / 8 bytes, the unused low bits of each target row 0). The
// target needs 8 + width x ((height + 7) / 8) bytes and must not overlap
// the source. Answers 1; -552 for a missing record or one not 1-bit.
int funcRotateImage1Left(const RawImage* source, RawImage* target);

// The same for an 8-bit raw image (target 8 + width x height bytes).
int funcRotateImage8Left(const RawImage* source, RawImage* target);

// Turns a 4-, 8- or 24-bit raw image by 180 degrees in place: the last
// pixel of the last row becomes the first of the first row, each 24-bit
// pixel keeping its byte order and the unused low nibble of an odd 4-bit
// width staying at the end of its row. Answers 0 (also for no record, or
// a record without pixels); for any other depth the bits per pixel, the
// image unchanged.
int funcRotateImage180(RawImage* image);
