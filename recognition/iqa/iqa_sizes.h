// The standard cheque sizes the quality analysis measures a document
// against, and the stand-alone comparison of two images' sizes.
#pragma once
#include <cstdint>

#include "core/export.h"
#include "imaging/raw_image.h"

constexpr int kStandardCheckSizes = 32;

// Sizes in tenths of an inch. Empty at start: nothing in the library fills
// it, so the size test fails until an application sets sizes.
struct StandardCheckSizeTable {
  struct Size {
    std::int32_t width, height;
  } entries[kStandardCheckSizes];
  std::int32_t count;      // 0 to 32
  std::int32_t tolerance;  // tenths of an inch
};
extern StandardCheckSizeTable g_StandardCheckSizeTable;

// Index of the first standard size the loaded bitmap matches within the
// tolerance, or -1. A resolution below 10 is taken as 200 (and kept).
int IQACheckDocumentSize();

// The whole table: 0, or -552 unless 1 <= count <= 32 and both arrays are
// given (the table is then empty). The tolerance is kept either way.
int funcSetStandardCheckSizeTable(int count, const int* widths, const int* heights, int tolerance);
// One entry and the final count, for an application that fills the table
// entry by entry: 0, or -552 unless 0 <= count <= 32 and 0 <= index <= 31
// (the table is then empty).
int funcSetStandardCheckSizes(int count, int index, int width, int height, int tolerance);
// 0 same size, 1 widths differ, 2 heights differ by more than the
// tolerance (tenths of an inch at the first image's horizontal resolution,
// at least 10 pixels); -552 for bad arguments or an unreadable file. Two
// images, or else two files (TIFF page 1 or any file the codec reads).
int funcIQACompareImageSizes(const RawImage* first, const char* firstFile, const RawImage* second,
                             const char* secondFile, int toleranceTenths);
