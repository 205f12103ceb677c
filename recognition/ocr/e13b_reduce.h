// Resolution reduction of 1-bit rows for the E13B reader: 300 dpi to 200
// (of every three pixels the middle one is dropped) and 240 dpi to 200
// (every six pixels become five through E13BReduce6to5).
#pragma once
#include <cstddef>
#include <cstdint>

// Six pixels (the leftmost in bit 5) to five (the leftmost in bit 4).
extern const std::uint8_t E13BReduce6to5[64];

// One reduced row: `source` holds sourceBytes bytes of a row sourceWidth
// pixels wide (1 = black, leftmost pixel in the high bit); pixels at and
// beyond the width read as white. Writes exactly outBytes bytes; output
// pixels beyond what the source gives are white.
void funcOCRReduceRow3to2(const std::uint8_t* source, std::size_t sourceBytes, int sourceWidth,
                          std::uint8_t* out, std::size_t outBytes);
void funcOCRReduceRow6to5(const std::uint8_t* source, std::size_t sourceBytes, int sourceWidth,
                          std::uint8_t* out, std::size_t outBytes);
