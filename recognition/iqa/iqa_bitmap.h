// The one black-and-white bitmap that image-quality analysis works on: its
// loaders, its whole-bitmap operations and its write-back.
//
// Calling order: a loader, then any of the tests, then IQAWriteBack, which
// always frees the bitmap. Nothing here is guarded against a second caller.
#pragma once
#include <cstddef>
#include <cstdint>

#include "imaging/raw_image.h"

struct IQABitmap {
  // height rows of bytesPerRow bytes, top row first; pixel (x, y) is bit
  // 0x80 >> (x % 8) of byte y * bytesPerRow + x / 8, 1 = black. The block
  // holds kIQASlackBytes zero bytes behind the last row, so a test may read
  // a row or a byte past it. Null when no bitmap is loaded.
  std::uint8_t* bits;
  std::int32_t width;        // pixels, a multiple of 8
  std::int32_t height;       // rows
  std::int32_t bytesPerRow;  // width / 8
  std::int32_t xResolution;  // dots per inch, 200 before the first load
  std::int32_t yResolution;
  // Bytes of the compressed image, -1 when unknown: the strip of a loaded
  // TIFF, or what the last write-back into a TIFF coded.
  std::int32_t compressedBytes;
};
extern IQABitmap g_IQABitmap;

// Zeroed bytes behind the last row, and the block's further tail.
constexpr std::size_t kIQASlackBytes = 32000;
constexpr std::size_t kIQATailBytes = 4000;

// The largest image the bitmap takes: after the width is rounded up to a
// multiple of 8 it must still fit the 16-bit fields of a RawImage.
constexpr int kIQAMaxWidth = 32760;
constexpr int kIQAMaxHeight = 32767;

// Results of the loaders.
enum : int {
  IQALoaded = 0,
  IQANotOpened = 1,       // file not opened, or the memory TIFF not parsed
  IQANoPage = 2,          // TIFF header or page not read
  IQARefused = 3,         // resolution or size refused (a missing image too)
  IQANoMemory = 4,
  IQANotDecoded = 5,      // image data not decoded to the end; the bitmap stays
};

// Pixel (x, y) of a loaded bitmap, for callers that keep inside it.
inline int IQABlack(int x, int y) {
  const IQABitmap& b = g_IQABitmap;
  return (b.bits[static_cast<std::size_t>(y) * static_cast<std::size_t>(b.bytesPerRow) + (x >> 3)] >> (7 - (x & 7))) &
         1;
}
inline bool IQAInside(int x, int y) {
  return x >= 0 && y >= 0 && x < g_IQABitmap.width && y < g_IQABitmap.height;
}

// The black pixels (set bits) of `count` bytes: with the processor's own
// bit count where it has one, else by halves, nibbles and bytes; the
// second form is the first's portable twin.
std::int64_t IQACountBlack(const std::uint8_t* bytes, std::size_t count);
std::int64_t IQACountBlackPortable(const std::uint8_t* bytes, std::size_t count);

// 1 black, 0 white; any coordinate outside the bitmap reads as 0.
inline int IQAGetPixel(int row, int column) { return IQAInside(column, row) ? IQABlack(column, row) : 0; }
// Both answer 0 and do nothing outside the bitmap.
int IQAClearPixel(int row, int column);
int IQASetPixel(int row, int column);

// A Group 4 TIFF file (page from 1) or a memory TIFF named "MD:" (page
// unused). The bitmap is the image rounded up to multiples of 8 both ways.
int LoadIQAMemory(const char* path, int page);
// A RawImage of 1, 4 or 8 bits (8-bit gray below grayThreshold, "MICR
// Gray Threshold", is black; a 4-bit pixel below grayThreshold / 16);
// other depths load white. The width is rounded up to a multiple of 8.
int LoadIQAMemoryFromMem(const RawImage* image, int grayThreshold);

// Frees any loaded bitmap (no test result changes). Loaders and the
// write-back call it; so may a caller that gives up on a bitmap.
void IQAFreeBitmap();
// A cleared block for a bitmap of width x height pixels (width a multiple
// of 8), after freeing the former one: false without memory. Sets bits,
// width, height and bytesPerRow; the resolutions and compressedBytes are
// the caller's.
bool IQAAllocateBitmap(int width, int height);

// Clears 40 pixels at both sides of every row and, with sidesOnly 0, the top
// 40 and bottom 24 rows; with sidesOnly set, only when the side bands are
// mostly black. 0 done or nothing to do, 1 no bitmap, 2 narrower or lower
// than 100 pixels.
int IQAEraseBorder(int sidesOnly);
// One pass in place: fills one-pixel holes, drops lone pixels and one-pixel
// bumps on the edges of solid areas.
void IQASmoothBitmap();
// Smooths the bitmap and writes it into `image` (1 bit, the bitmap's width,
// height and horizontal resolution) and, with update set and a path given,
// as a Group 4 TIFF to that file or "MD:" memory (the private code-line
// tag by micrTag); then frees the bitmap. 0, or 1 when no bitmap is
// loaded.
int IQAWriteBack(RawImage* image, const char* tiffPath, int update, bool micrTag);
