// The optical E13B reader's working image: the black-and-white page it
// reads, brought to 200 dpi, and the row band of the code line.
//
// A read loads the page (from a TIFF file, a "MD:" memory TIFF or a 1-bit
// RawImage), erases one-pixel-wide vertical specks in the band, grows the
// character boxes (e13b_boxes.h), classifies them (e13b_struct.h,
// e13b_probe.h) and frees the image again. All of it is module state: one
// read at a time.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "imaging/raw_image.h"

// The one working image. Rows top first, (width + 7) / 8 bytes each; pixel
// (x, y) is bit 0x80 >> (x % 8) of byte y * bytesPerRow + x / 8, 1 = black.
// The loads leave the bits of a row's last byte past the width 0; every
// reader takes pixels at and past the width as white whatever they hold
// (a turn of the whole block moves them into the row).
struct OCRWorkImage {
  std::uint8_t* bits = nullptr;  // null while nothing is loaded
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t bytesPerRow = 0;
  std::int32_t resolution = 0;  // 200 after a reduction, else the page's own (190..210)
};

const OCRWorkImage& funcOCRWorkImage();

// The single-bit masks by column within a byte.
inline constexpr std::uint8_t kOCRPixelMask[8] = {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01};

// Pixels off the image (negative, or at the width or height and beyond)
// are white.
inline bool OCRIsBlack(const OCRWorkImage& image, int x, int y) {
  if (static_cast<unsigned>(x) >= static_cast<unsigned>(image.width) ||
      static_cast<unsigned>(y) >= static_cast<unsigned>(image.height))
    return false;
  return (image.bits[static_cast<std::size_t>(y) * static_cast<std::size_t>(image.bytesPerRow) +
                     static_cast<std::size_t>(x >> 3)] &
          kOCRPixelMask[x & 7]) != 0;
}

// Columns x0 .. x0 + 63 of row y as one word, column x0 in the high bit,
// with the same pixels white as OCRIsBlack takes white.
inline std::uint64_t OCRRowBits(const OCRWorkImage& image, int x0, int y) {
  const int inside = image.width - x0;  // columns of the word left of the width
  if (static_cast<unsigned>(y) >= static_cast<unsigned>(image.height) || inside <= 0 || x0 <= -64) return 0;
  const std::uint8_t* row = image.bits + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.bytesPerRow);
  const int first = x0 >> 3, shift = x0 & 7;  // x0 may be negative: floor
  auto at = [&](int i) -> std::uint64_t { return i >= 0 && i < image.bytesPerRow ? row[i] : 0u; };
  std::uint64_t hi = 0;
  if (first >= 0 && first + 9 <= image.bytesPerRow) {
    std::memcpy(&hi, row + first, sizeof hi);
    if constexpr (std::endian::native == std::endian::little) hi = __builtin_bswap64(hi);
  } else {
    for (int k = 0; k < 8; ++k) hi = (hi << 8) | at(first + k);
  }
  std::uint64_t v = shift == 0 ? hi : (hi << shift) | (at(first + 8) >> (8 - shift));
  if (inside < 64) v &= ~std::uint64_t{0} << (64 - inside);
  return v;
}

// Results of the loads.
enum : int {
  kOCRLoaded = 0,
  kOCRLoadOpenFailed = 1,    // the file does not open, or the memory TIFF does not parse
  kOCRLoadPageFailed = 2,    // page header (file), or not 1 bit per pixel (RawImage)
  kOCRLoadResolution = 3,    // not 200, 240 or 300 dpi (+-10), or a TIFF under 160 rows
  kOCRLoadNoMemory = 4,
  kOCRLoadDecodeFailed = 5,  // the coded page broke down before its last 16 rows
};

// Loads page `page` (1 = first; not used for memory images) of a bilevel
// TIFF file, or the Group 4 TIFF a "MD:" name points at, decoded by the
// band decoder turned by `rotation` quarter turns (0 to 3). 240 and 300
// dpi pages are scaled to 200 dpi on the way. After a result of 5 the rows
// decoded so far stay loaded; the caller frees them.
int funcOCRLoadTIFF(const char* name, int page, int rotation);
// Loads a 1-bit RawImage; 240 and 300 dpi images are reduced to 200 dpi.
int funcOCRLoadRawImage(const RawImage* image);
// Frees the working image; 0.
int funcOCRFreeImage();

// The rows [*first, *end) that cleaning and segmentation search, from the
// optical row band (OCRBand) of the code-line verification
// (funcSetOCRMICRRows): a first row not below the end row gives the
// bottom half inch, a negative first row counts from the bottom, otherwise
// the end row is cut to the height; a negative first row is raised to 0.
void funcOCRBandRows(int* first, int* end);

// Clears every black pixel of the band rows first .. end - 2, columns 1 ..
// width - 2, whose upper, left and right neighbours are white (the row
// above the band counting as white), in place, top to bottom:
// one-pixel-wide vertical specks and lines disappear, strokes two pixels
// wide and horizontal strokes stay. 0.
int funcOCRRemoveSpecks();

// The reader's read counters (optical reads started and failed). They are
// the code-line verification's counters 1 and 2 (funcCountOCRMICRRead).
struct OCRReadCounters {
  std::int32_t reads;
  std::int32_t failures;
};
OCRReadCounters funcOCRReadCounters();

// True when dpi lies within nominal +- 10.
constexpr bool OCRNearDpi(int dpi, int nominal) { return dpi >= nominal - 10 && dpi <= nominal + 10; }
