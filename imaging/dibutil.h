// DIBUTIL: packed device-independent bitmaps, PackedDib (a 40-byte info
// header or a 12-byte core header, the colour table, the rows bottom-up
// padded to 4 bytes) in movable global memory, with their palettes and
// device bitmaps.
//
// Handles made here are movable, zero-filled and 1024 bytes longer than
// header, table and rows need; the creator frees them with GlobalFree.
// The measuring calls take an already locked pointer; the others lock a
// handle for the length of one call.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/memory.h"
#include "platform/ui/wingdi.h"

// Bytes of one stored row: ((bits x width + 31) / 32) x 4.
std::size_t DIBStride(long width, int bitsPerPixel);

// A new bitmap of the depth taken to 1, 4, 8 or 24 (0-1 -> 1, 2-4 -> 4,
// 5-8 -> 8, 9-24 -> 24, above 24 -> 4); nullptr for a negative size or
// when memory fails.
win::HGLOBAL DIBAllocate(int width, int height, std::uint16_t bitsPerPixel);

std::uint8_t* DIBBitsPtr(void* dib);
const std::uint8_t* DIBBitsPtr(const void* dib);
int DIBPixelWidth(const void* dib);
int DIBPixelHeight(const void* dib);
std::uint16_t DIBColorTableBytes(const void* dib);
std::uint16_t DIBColorCount(const void* dib);
int DIBBitCount(const void* dib);

// A logical palette of the bitmap's colour table; nullptr when it has none.
win::HPALETTE DIBMakePalette(win::HGLOBAL dib);
// A device bitmap of the screen's format drawn from the bitmap.
win::HBITMAP DIBMakeDeviceBitmap(win::HGLOBAL dib, win::HPALETTE palette);
// A bitmap of the device bitmap's pixels at the supported depth nearest
// its own (the stock palette serves when none is given).
win::HGLOBAL DIBFromDeviceBitmap(win::HBITMAP bitmap, win::HPALETTE palette);
// A block for the header and its table, grown to hold the image size the
// device reports for the bitmap.
win::HGLOBAL DIBAllocForBitmap(win::BITMAPINFOHEADER header, win::HBITMAP bitmap);
// A new bitmap of the depth and compression (0 / BI_RLE4 / BI_RLE8):
// (1, none), (4, none or RLE4), (8, none or RLE8), (24, none), (0: the
// source's depth, none or the source depth's RLE). Others give nullptr.
win::HGLOBAL DIBConvertFormat(win::HGLOBAL dib, int bitsPerPixel, win::DWORD compression);
// The same from a device bitmap; depth 0 takes RLE4 or RLE8 only.
win::HGLOBAL DIBFromDeviceBitmapAs(win::HBITMAP bitmap, int bitsPerPixel, win::DWORD compression,
                                   win::HPALETTE palette);
// The device's palette size, else its colour count; 0 for neither or a
// device without a palette (negative count).
int DIBDevicePaletteSize(win::HDC dc);
// A palette of the screen's system palette, also kept process-wide;
// nullptr when the screen has none.
win::HPALETTE DIBScreenPalette();
