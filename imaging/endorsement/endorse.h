// Endorsement bitmaps for the scanners' ink-jet printers, and the writer
// of uncompressed 1-, 4- and 8-bit BMP files from top-down rows.
//
// One endorsement is built at a time: CheckEndorsementStart makes an empty
// 1-bit strip for the scanner (16 or 24 rows, the width rounded up to a
// multiple of 32, at least 224), CheckEndorsementText draws into it, the
// strip may be doubled in width or inverted, and CheckEndorsementEnd (a
// BMP file) or CheckEndorsementEndhDIB (a packed bitmap) finishes it the
// way the scanner's print head expects and releases it.
//
// Scanner types and models: 3 (turned a quarter anticlockwise, then
// inverted); 10, 300, 400 (24 rows, turned); 314 (16 rows, turned); 30,
// 200, 205, 215, 220, 230, 240, 440 (16 rows; shifted down a row when the
// last row is empty, then inverted). Others are refused with -701.
#pragma once
#include <cstdint>

#include "core/export.h"
#include "platform/memory.h"

// 1; -701 unknown type; -702 a bitmap exists already (it is kept), the
// width cannot be held or memory is short.
int funcCheckEndorsementStart(int scannerType, int width);
// Draws the text (see funcDrawTextBits) at x, y. 1, also when nothing
// could be drawn; -706 without a bitmap.
int funcCheckEndorsementText(int scannerType, int fontHeight, int x, int y, int bold, int italic, const char* fontFace,
                             const char* text);
// Every row becomes its left half at double width. 0; -702 without a
// bitmap.
int funcCheckEndorsementDoubleWidth(int reserved);
// Inverts the bitmap; with textOnly set and a text drawn, only the first
// (last text width) / 8 bytes of every row. 0; -702 without a bitmap.
int funcCheckEndorsementInvert(int textOnly);
// Writes the finished bitmap as a 1-bit BMP file at 200 dpi. 1; -701
// unknown type (bitmap kept); -703 memory short for the turn (bitmap
// kept); -704 no bitmap, or the file could not be written (bitmap
// released).
int funcCheckEndorsementEnd(int scannerType, const char* file);
// The finished bitmap as a 1-bit packed bitmap in movable global memory
// (40-byte header, black and white table, rows from byte 48), owned by
// the caller; NULL for an unknown type or a turn short of memory (bitmap
// kept), no bitmap, or no memory for the packed bitmap (bitmap released).
win::HGLOBAL funcCheckEndorsementEndhDIB(int scannerType);

// Writes rows (top first; 1 bit (width + 7) / 8 bytes, 4 bits
// (width + 1) / 2, 8 bits width) as a bottom-up BMP file with a gray
// table. 0; -202 the file cannot be created; -201 no memory; -203 a short
// write; -552 a depth other than 1, 4 or 8, no pixels, a size of 0 or
// less, or an image too large for the format.
int funcRawToBMP(const char* file, const unsigned char* pixels, int width, int rows, int bitsPerPixel, int xDpi,
                 int yDpi);

// The BMP file header, info header and gray table of RawToBMP into buffer
// (room for 54 + 4 x 2^bits bytes); answers their length.
int funcMakeBMPHeader(int width, int rows, int bitsPerPixel, int xDpi, int yDpi, std::uint8_t* buffer);
