// Pixel services of the multi-format codec: nearest-neighbour resampling
// (ScaleNtoM), reduction of RGB rows to a uniform colour cube (ColorMap)
// and to gray levels, with nearest, ordered 4x4 and error-diffusion
// methods. Failures set CodecLastError.
#pragma once
#include <cstdint>

#include "codecs/multiformat/codec_types.h"

struct ScaleNtoM {
  // Filled by the caller.
  std::uint16_t srcWidth, srcHeight;
  std::uint16_t stepX, stepY;        // 1/2048: 2048 = 1:1, 4096 = double
  std::uint16_t firstRow, firstColumn;
  std::uint16_t outWidth, outHeight; // 0 = derived
  const std::uint8_t* srcRows;       // source rows of the current call, srcWidth pixels apart
  std::uint8_t* outRows;             // output of the current call, outWidth pixels apart
  // Filled by funcInitScaleNtoM.
  std::uint16_t rowPhase;
  std::uint32_t* columnTable;        // per output column: byte offset of its source pixel
  std::uint16_t outColumns;          // output columns produced
  std::uint16_t outRowCount;         // output rows the whole image gives
  std::uint16_t pixelBytes;
  std::uint16_t rowsMade;            // output rows produced so far (never above outRowCount)
};

struct ColorMap {
  std::uint16_t rowPhase;            // ordered dither: row phase 0..3
  std::uint16_t channels;            // owner: 3 colour, 1 gray
  std::uint8_t method;               // owner: 0 nearest, 1 ordered, 2 diffusion, 9 tables only
  std::uint8_t levels[3];
  std::int16_t colours;              // owner: colours asked for; then those built
  std::uint8_t* valueTables[3];      // method 0: 256 entries; else 255 + 256 + 255 (value v at 255 + v)
  std::int16_t* ditherTables[3];     // method 1: 16 offsets, each including the 255 of the padding
  std::int16_t* errorRows;           // method 2: per channel width + 2 entries
  std::int16_t* errorTable;          // method 2: per channel 768 errors for adjusted -256..511
  std::uint8_t* palette;             // owner: RGB triples filled by the initialisation
  std::int32_t width;                // owner: pixels per row
  std::uint8_t padded;               // value tables carry the 255-entry padding
};

// The gray level of an RGB colour: 0.30 R + 0.59 G + 0.11 B in 1/256,
// rounded. RGB pages and palettes read as gray, and the reader's gray
// adjustment, all take it.
constexpr int funcLuminance(int r, int g, int b) { return (77 * r + 150 * g + 29 * b + 128) >> 8; }

// Level arithmetic for L levels: value of level k, upper bound of level k.
int funcLevelValue(int k, int levels);
int funcLevelBoundary(int k, int levels);

// Resampling. pixelKind 3 and 4: three bytes per pixel. 0, or -1 (code 2).
int funcInitScaleNtoM(ScaleNtoM* s, int pixelKind);
int funcFreeScaleNtoM(ScaleNtoM* s);
// Consume `sourceRows` rows from srcRows; answer the output rows written.
int funcScaleNtoM8(ScaleNtoM* s, int sourceRows);
int funcScaleNtoM24(ScaleNtoM* s, int sourceRows);

// Colour cube of L^channels colours (L the largest with L^channels <=
// *colours); fills palette and map when given. 1, or -1 with code 31.
int funcColorCubePalette(int channels, int* colours, ColorMap* map, std::uint8_t* palette);
int funcInitColorMap(ColorMap* map);   // 0, or -1 with code 31 or 2
int funcFreeColorMap(ColorMap* map);   // also for gray maps; NULL allowed
// rows of `width` RGB pixels -> rows of `width` indexes.
void funcColorMapNearest(ColorMap* map, int rows, const std::uint8_t* rgb, std::uint8_t* index);
void funcColorMapOrdered(ColorMap* map, int rows, const std::uint8_t* rgb, std::uint8_t* index);
void funcColorMapDiffuse(ColorMap* map, int rows, const std::uint8_t* rgb, std::uint8_t* index);
void funcColorMapHalfError(ColorMap* map, int rows, const std::uint8_t* rgb, std::uint8_t* index);

// Gray ramp of `colours` levels (256: identity); 1.
int funcGrayPalette(int channels, int colours, ColorMap* map, std::uint8_t* palette);
int funcInitGrayMap(ColorMap* map);    // 0, or -1 with code 2
// rows of 3-byte pixels (first byte the gray value) -> level rows; answer rows.
int funcGrayMapNearest(ColorMap* map, int rows, const std::uint8_t* px, std::uint8_t* out);
int funcGrayMapOrdered(ColorMap* map, int rows, const std::uint8_t* px, std::uint8_t* out);
int funcGrayMapDiffuse(ColorMap* map, int rows, const std::uint8_t* px, std::uint8_t* out);

// For RGB output, where no map applies.
int funcNoMapInit(ColorMap* map);
int funcNoMap(ColorMap* map, int rows, const std::uint8_t* px, std::uint8_t* out);
