// The library's text renderer: multi-line texts drawn with a Windows font
// into 1-bit buffers (width / 8 bytes a row, rows top-down, the leftmost
// pixel in the high bit, 1 = ink), with an optional fill pattern and
// outline, and the matching text measurement.
//
// Lines end at a carriage return or a line feed, and a run of line breaks
// counts as one; a text that begins with a break starts with an empty
// line. The line pitch is the absolute font height. The font: the height
// as given (negative: the character height), weight 400 + 300 x bold, the
// italic flag, fixed pitch for faces beginning "cour" or "ms " (any
// case), the face name cut to 31 characters (empty: the system's choice).
#pragma once
#include <cstdint>

// Draws at most the first 255 characters of the text at (x, y) into the
// buffer of width x rows pixels, OR-ing the ink in. Nothing is drawn when
// x < 0, x >= width, y >= rows, width - x < 8, or the font or a work
// block cannot be had; rows above the buffer (y < 0) are dropped. The
// drawn width is the widest line, at most width - x. Answers the drawn
// width, 0 when nothing was drawn.
int funcDrawTextBits(std::uint8_t* buffer, int x, int y, int fontHeight, int width, int rows, const char* text,
                     int bold, int italic, const char* fontFace);

// The widest line of the whole text in pixels (0 for an empty text, -1
// when the font cannot be made); keeps lines x |font height| as the total
// text height.
int funcMeasureText(int fontHeight, const char* text, int bold, int italic, const char* fontFace);

// The TextFillMode applied to what the renderer draws: 0 solid; the low
// three bits 1 checkerboard, 2 every other pixel of even rows, 3 every
// third pixel of every third row, 4 every fourth of every fourth row
// (0 with an outline, 5 to 7: no fill); mode / 8 the outline thickness.
// Answers 0.
int funcSetTextFillMode(int mode);
int funcTextFillMode();

// The total text height of the last measurement, and the width the
// renderer last drew (after clipping).
int funcTotalTextHeight();
int funcLastTextWidth();

// A 1-bit strip of width x rows pixels (both multiples of 8, width / 8
// bytes a row) turned by a BWRotateBand code into a new zero-filled block
// of the same size with 32 spare bytes, for std::free: 1 a quarter turn
// clockwise ((x, y) to (rows - 1 - y, x)), 2 a half turn, 3 anticlockwise
// ((x, y) to (y, width - 1 - x)); any other code leaves the block empty.
// nullptr when memory is short.
std::uint8_t* funcTurnTextBits(const std::uint8_t* bits, int width, int rows, int rotation);
