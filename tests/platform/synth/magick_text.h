// A text drawn by ImageMagick, as a test's own picture of a print that
// owes nothing to the code under test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ocr_test {

// Black on white, 1 bit: rows top first, (width + 7) / 8 bytes a row, the
// first pixel in the high bit, a set bit black.
struct DrawnText {
  int width = 0, height = 0;
  std::vector<std::uint8_t> bits;
  bool At(int x, int y) const {
    return (bits[static_cast<std::size_t>(y) * static_cast<std::size_t>((width + 7) / 8) +
                 static_cast<std::size_t>(x / 8)] >> (7 - x % 8)) & 1;
  }
};

// The text in DejaVu Sans Bold of pointSize pixels, its origin at (x,
// baseline) of a width x height picture, drawn through the PBM file at
// hostPath (removed after); an empty picture when ImageMagick failed.
DrawnText DrawText(const std::string& hostPath, const std::string& text, int width, int height, int pointSize,
                   int x, int baseline);

}  // namespace ocr_test
