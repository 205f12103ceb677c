// One row of gray levels made black and white by a threshold: the 1-bit
// step that the captured-bitmap output and the raw image converter share.
#pragma once
#include <cstdint>

// Pixels 0, step, 2 x step, ... of a row of 4- or 8-bit levels (a 4-bit
// row's left pixel in the high nibble) become the `width` bits of out: a
// pixel is black (1) when its level, a 4-bit pixel's nibble x 16, is at
// or below the threshold. The leftmost pixel in the high bit; the bits
// past the width are 0. out takes (width + 7) / 8 bytes.
void funcThresholdRowBW(const std::uint8_t* row, int bitsPerPixel, int width, int step, int threshold,
                        std::uint8_t* out);
