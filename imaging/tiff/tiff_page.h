// Page layout of image files: a small TIFF reader of our own for bilevel
// single-strip pages, and the multi-format codec's header reader for any
// other file. The result is a BWView ready for the band decoder, or one
// that names the codec format kind (1024 and above).
#pragma once
#include <cstdint>

#include "codecs/bilevel/bw_view.h"
#include "codecs/tiff/tiff_names.h"
#include "core/export.h"

// Files of the codec are marked with the BWCompFile* kinds (1024..1029)
// in BWView::compression.

// 256 RGB triples: the palette buffer of every reading context the image
// code prepares; the image windows read decoded palettes from it.
extern std::uint8_t DisplayPalette[768];

std::uint32_t funcReadTIFFRational(const std::uint8_t* block, std::uint32_t valueOffset, std::uint32_t blockFileOffset,
                                   unsigned byteOrder, int fd);
std::uint32_t funcReadTIFFLongAt(const std::uint8_t* block, std::uint32_t offset, std::uint32_t blockFileOffset,
                                 unsigned byteOrder, int fd);

// Tags of a page that the band decoder does not need, for readers that
// take the page's pixels and sizes as they are meant.
struct TiffPageTags {
  std::uint32_t photometric;     // kPhotometricWhiteIsZero when absent
  std::uint32_t resolutionUnit;  // 2 inch (when absent), 3 centimetre
};

// 0: page `page` (from 1) is a bilevel single-strip page the band decoder
// takes, its layout now in `view`; 1 otherwise. The descriptor stays open.
// The view's resolutions are dots per unit as the file gives them, and
// `tags`, when given, tells their unit. A page that stores black as 0
// (BlackIsZero, or a palette whose first colour is the darker) is marked
// in the view (tiff_page_polarity.h); the band decoder turns it round. T.4
// pages are one- or two-dimensional by their T4Options, fill bits or not.
int funcReadTIFFPageInfo(int fd, BWView* view, int page, TiffPageTags* tags = nullptr);
// 0, 2 the reading context could not be prepared, 3 the header is not read.
int funcReadImageFileInfo(int fd, BWView* view);
// 0, or 1 when the file cannot be shown; the file is closed again.
int funcOpenImageFile(void* window, const char* name, BWView* view, int page);
// Pages of the named file: 1 for a file that is not a TIFF, -105 when it
// does not open, -106 without memory.
int funcGetTIFFPageCount(const char* name);

// The codec's progressive coefficient store, on the heap.
std::uintptr_t funcBlockStoreAlloc(std::uint32_t count, std::uint32_t size);
void* funcBlockStoreGet(std::uint32_t count, std::uint32_t size, std::uintptr_t base, std::uint32_t index);
int funcBlockStoreFree(std::uint32_t count, std::uint32_t size, std::uintptr_t block);

int funcQUORGetPageCount(const char* name);
