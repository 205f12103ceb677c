// The 54-byte file and info header of an uncompressed bottom-up BMP, as
// every BMP writer of the library lays it out.
#pragma once
#include <cstdint>
#include <cstring>

#include "codecs/byte_order.h"

// Dots per inch as the header's pixels per metre.
inline std::uint32_t funcBMPPixelsPerMetre(int dpi) {
  return static_cast<std::uint32_t>(static_cast<std::int64_t>(dpi) * 3937 / 100);
}

// All 54 bytes at h: "BM", the file size and the pixel data's offset for a
// colour table of tableEntries entries and imageBytes of rows that follow
// the header at once, the 40-byte info header with one plane, the depth
// and the resolutions. The reserved fields, the compression, the image
// size and the colour counts are 0; a writer that fills any of them puts
// it in afterwards.
inline void funcPutBMPHeader(std::uint8_t* h, int width, int height, int bitsPerPixel, std::uint32_t tableEntries,
                             std::uint64_t imageBytes, int xDpi, int yDpi) {
  const std::uint32_t offset = 54 + 4 * tableEntries;
  std::memset(h, 0, 54);
  h[0] = 'B';
  h[1] = 'M';
  funcPutLE32(h + 2, static_cast<std::uint32_t>(offset + imageBytes));
  funcPutLE32(h + 10, offset);
  funcPutLE32(h + 14, 40);
  funcPutLE32(h + 18, static_cast<std::uint32_t>(width));
  funcPutLE32(h + 22, static_cast<std::uint32_t>(height));
  funcPutLE16(h + 26, 1);
  funcPutLE16(h + 28, static_cast<std::uint32_t>(bitsPerPixel));
  funcPutLE32(h + 38, funcBMPPixelsPerMetre(xDpi));
  funcPutLE32(h + 42, funcBMPPixelsPerMetre(yDpi));
}
