// Image files by name: a 1-bit image as a Group 4 TIFF file, a gray or
// colour image as a BMP or JPEG file, or either into the memory an "MD:"
// name gives. The entry points QUORCompressImage and QUORCompressImageGray
// answer these, and the back ends write their captured images with them.
#pragma once

#include "imaging/raw_image.h"

// The file formats of the writers and converters (ConvFormat): Group 4
// TIFF, BMP, JPEG.
enum ConvFormat : int {
  kFormatG4Tiff = 1,
  kFormatBMP = 3,
  kFormatJPEG = 4,
};

// The settings the files follow, read by the entry points and the back
// ends.
struct ImageFileSettings {
  int jpegQuality = 75;   // "JPEG Quality" (parameter 110) of the JPEG files (funcJpegQuality)
  bool micrTag = true;    // "TIFF Micr Tag" (parameter 105): the private code-line tag of the Group 4 files
};

// Each file is written whole under a staging name beside its own and put
// in place only when complete: a failure leaves what stood under the name
// before, and no link at the name is written through. The image is
// checked before anything is written.

// The TIFF writer's 1; -103 NULL name, or one longer than 255 characters;
// -232 an image the writer does not take (missing, not 1 bit, no pixels
// either way) or a file that cannot be put in place; -233 a write that came
// back short (a full disk); -105 the file cannot be created; or, for an
// "MD:" name, the memory writer's result (-552 for an image it does not
// take).
int funcWriteG4File(const char* file, const RawImage* image, const ImageFileSettings& settings);
// Format 3 BMP, 4 JPEG at the settings' quality: the gray writer's result; -103 NULL name, or one
// longer than 255 characters; -104 another format, or an image without a
// size or of a depth other than 4, 8 or 24 bits; -105 the file cannot be
// created; -233 a write that came back short; -232 another failure of the
// codec, or the file cannot be put in place; or the memory writer's result
// for an "MD:" name (which writes a JPEG for any format but 3).
int funcWriteGrayFile(const char* file, const RawImage* image, int format, const ImageFileSettings& settings);
