// Image files by name: a 1-bit image as a Group 4 TIFF file, a gray or
// colour image as a BMP or JPEG file, or either into the memory an "MD:"
// name gives. The entry points QUORCompressImage and QUORCompressImageGray
// answer these, and the back ends write their captured images with them.
#pragma once

#include "imaging/raw_image.h"

// The file formats of the writers and converters: Group 4 TIFF, BMP, JPEG.
enum ImageFileFormat : int {
  kFormatG4Tiff = 1,
  kFormatBMP = 3,
  kFormatJPEG = 4,
};

// The TIFF writer's 1, -103 NULL name, -105 the file cannot be created,
// -232 the writer failed, or the memory writer's result.
int funcWriteG4File(const char* file, const RawImage* image);
// Format 3 BMP, 4 JPEG: the gray writer's result, -103 NULL name, -105 the
// file cannot be created, -104 an image without a size or of a depth other
// than 4, 8 or 24 bits (the file stays, empty), or the memory writer's
// result.
int funcWriteGrayFile(const char* file, const RawImage* image, int format);
