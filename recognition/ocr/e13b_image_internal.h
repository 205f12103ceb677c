// What the E13B reader's load and cleaning share of the working image
// beyond its read-only view.
#pragma once
#include <cstddef>
#include <cstdint>

#include "recognition/ocr/e13b_image.h"

namespace e13b {

// The working image itself, for the modules that fill or clean it.
OCRWorkImage& WorkImage();

// Frees any working image, then allocates one of the given size at the
// given resolution, zeroed unless the caller fills every byte. False when
// the memory is not there (nothing is loaded then).
bool AllocateWorkImage(std::int32_t width, std::int32_t height, std::int32_t resolution, bool zeroed = true);

// Clears the bits beyond `width` in the last byte of a row.
inline void MaskRowEnd(std::uint8_t* row, std::size_t rowBytes, std::int32_t width) {
  if (rowBytes == 0 || (width & 7) == 0) return;
  row[rowBytes - 1] = static_cast<std::uint8_t>(row[rowBytes - 1] & (0xFF00u >> (width & 7)));
}

}  // namespace e13b
