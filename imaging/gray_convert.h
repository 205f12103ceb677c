// Colour raw images to gray (8- or 4-bit) or to black and white by a gray
// threshold, through three 16.16 fixed-point luma tables.
#pragma once
#include <array>
#include <cstdint>

#include "imaging/raw_image.h"

// red[i] = i x 19595, green[i] = i x 38470, blue[i] = 32768 + i x 7471:
// the weights 0.299, 0.587 and 0.114 of 65536 (they add up to 65536), the
// 32768 in the blue table rounding. Gray = (red[R] + green[G] + blue[B])
// >> 16, always 0 to 255.
struct LumaTables {
  std::array<std::int32_t, 256> red, green, blue;
};

constexpr LumaTables MakeLumaTables() {
  LumaTables t{};
  for (int i = 0; i < 256; ++i) {
    t.red[i] = i * 19595;
    t.green[i] = i * 38470;
    t.blue[i] = 32768 + i * 7471;
  }
  return t;
}

inline constexpr LumaTables kLuma = MakeLumaTables();

inline std::uint8_t LumaGray(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return static_cast<std::uint8_t>((kLuma.red[r] + kLuma.green[g] + kLuma.blue[b]) >> 16);
}

// Turns the 24-bit source into target at depth 8 (one gray byte a pixel),
// 4 (gray & 0xF0 of the left pixel | gray >> 4 of the right one; an odd
// last pixel leaves the low nibble 0) or 1 (black where gray < threshold,
// threshold 0 to 256; the unused low bits of a row are 0). The target takes
// the source's width, height and dpi and needs 8 + height x row bytes of
// the depth; it may be the source itself. Answers 1; -102 (target
// untouched) when the source or target is missing, the source is not
// 24-bit or the depth is none of 8, 4 and 1.
int funcConvColorImageToGray(const RawImage* source, RawImage* target, int depth, int threshold);
