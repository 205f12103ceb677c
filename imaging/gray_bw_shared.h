// What the gray-to-black-and-white converters share: the image sizes they
// take, the 8-bit gray copy that a colour image is turned into before it
// is converted, and the Group 4 targets they write to.
#pragma once
#include "imaging/malloc_block.h"
#include "imaging/raw_image.h"
#include "imaging/tiff/tiff_g4.h"

// The settings the converters follow, read by their callers.
struct GrayBWSettings {
  int resolution = 1;     // parameter 6's code: 4 (300 dpi) admits the larger sizes
  int cropThreshold = 0;  // parameter 108: the dark level of the margin search (kEdgeCropMargins)
  bool micrTag = true;    // parameter 105: the private code-line tag in Group 4 results
};

// Images up to 2048 x 940 are taken at any resolution setting, larger ones
// up to 3072 x 1500 only while the resolution (parameter 6's code) is 4
// (300 dpi); none lower than 108 rows, none without a pixel.
bool funcGrayConvertSizeAccepted(int width, int height, int resolution);

using RawBuffer = MallocBlock<RawImage>;

// The image the converter works on: a 24-bit image's 8-bit gray copy, in a
// buffer of 8 + w x h bytes that `copy` owns, or the image itself. Answers
// 0, or -106 when the copy cannot be allocated.
int funcGrayWorkImage(const RawImage* image, const RawImage** work, RawBuffer& copy);

// 0 when the target can take a Group 4 result: a file name, or a "MD:"
// name of live memory with room for the 512-byte header; -552 otherwise.
int funcCheckGrayBWTarget(const char* target);
// The rows as a Group 4 TIFF memory image at a "MD:" target, else as a
// file (staged beside its name), the private tag by micrTag: funcCompressRowsMemTIFF's or
// funcCompressRowsTIFF's answer (1, -552, -105 or -233).
int funcWriteGrayBWTarget(const char* target, const G4Rows& rows, int crc, bool micrTag);
