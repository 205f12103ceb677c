// TIFF reading helpers shared with the LZW strip reader and tests: field
// types, byte orders, and the output of a page's 8-bit samples.
#pragma once
#include <cstdint>

#include "codecs/multiformat/decomp_struct.h"

// Bytes of one value of a field type 1..12, or -1 with code 66.
int funcTIFFTypeSize(int type);
// 0x4949 ("II") or 0x4D4D ("MM"), else 0 with code 65.
int funcTIFFByteOrder(const std::uint8_t* header);

// Fills paletteOut for an 8-bit page and the output kind: the page's colour
// map for palette pages (except gray output), else the gray ramp.
void funcTIFFSamplePalette(DecompStruct* ds);
// Hands `rows` rows of 8-bit samples (rowBuffer, outWidth bytes apart,
// from output row outRow) to rowCallback as the page means them: gray
// pages with white at 0 inverted, palette pages as their indexes, as gray
// (output kind 1) or as RGB triples (kinds 3 and 4). 0, or -1 with code 14
// or 2.
int funcTIFFDeliverSamples(DecompStruct* ds, int rows);
// Frees what funcTIFFDeliverSamples took.
void funcTIFFFreeSamples(DecompStruct* ds);

// Whether an 8-bit page's samples are indexes into its colour map.
bool funcTIFFSamplesArePalette(const DecompStruct* ds);

// Orientation (tag 274) 5 to 8: the page's rows are stored as its columns,
// and the header gives the width and height of the page as seen.
bool funcTIFFTransposed(const DecompStruct* ds);
// Runs `decode` (the reader the page's strips need) on a page whose
// Orientation is 2 to 8 and hands the rows to rowCallback as the page is
// seen, the crop window taken on that view (tiff_orient.cpp). 0, or -1
// with the code, also kept in savedError.
int funcTIFFDecodeOriented(DecompStruct* ds, int (*decode)(DecompStruct*));
