// Gray and colour image files: the library's own BMP writers, and gray and
// colour JPEG (or BMP into memory) through the multi-format codec; and the
// conversions of gray raw images into BMP, gray JPEG or Group 4 TIFF files.
#pragma once
#include <cstdint>

#include "imaging/image_files.h"
#include "imaging/raw_image.h"

// BMP of a 4-, 8- or 24-bit image on an open descriptor, from offset 0: 1.
int funcWriteBMPImage(int fd, const RawImage* image);
// BMP file of a 1-, 4-, 8- or 24-bit image: 1.
int funcCompressImageBMP(const char* file, const RawImage* image, int reserved);
// BMP file from a packed bitmap's rows as stored (4 or 8 bits): 1.
int funcWriteDIBBMPImage(const std::uint8_t* rows, const std::uint8_t* colourTable, const char* file, int width,
                         int height, int stride, int bitsPerPixel, int xDpi, int yDpi);
// The codec's quality for a "JPEG Quality" setting (parameter 110): below
// 0 the codec's 75.
constexpr int funcJpegQuality(int setting) { return setting < 0 ? 75 : setting; }

// Format 3 BMP, else the codec (gray or colour JPEG, or BMP) on an open
// descriptor, a JPEG at the quality of the "JPEG Quality" setting: 1.
int funcCompressImageGray(int fd, int format, const RawImage* image, int jpegQuality);
// The same into the memory named by an "MD:" path: the codec's end result (0).
int funcCompressImageMemGray(const char* memoryPath, const RawImage* image, int format, int jpegQuality);
// The "Pelvo JPEG" switch (ini key "Pelvo JPEG", no parameter id), 0 at
// load, set by the ini reader: its low 16 bits are the codec's
// restart-header option of the 4- and 8-bit codec outputs.
void funcSetPelvoJPEG(int value);
int funcPelvoJPEG();

// The status of a codec file write that failed with the codec's error
// code: -233 when a write came back short (a full disk), as the library's
// own writers answer it; -232 for any other failure of the codec. (Into
// memory, a block too small for the codec's output stays -232.)
int funcCodecWriteStatus(int codecError);

// The sizes funcConvImageToFile makes (ConvSize): half size keeps the
// pixels of the even rows and columns, at half the resolution.
enum ConvSize : int { kConvFullSize = 1, kConvHalfSize = 2 };
// Its formats are the writers' own ConvFormat (imaging/image_files.h):
// kFormatG4Tiff (1), kFormatBMP (3) and kFormatJPEG (4), the gray JPEG.

// A 4- or 8-bit image at full (1) or half (2) size, as 8, 4 or 1 bits (0:
// nothing), written as TIFF Group 4 (1), BMP (3) or gray JPEG (4) by the
// settings: 1.
int funcConvImageToFile(const RawImage* image, int threshold, int size, int bits, int format, const char* file,
                        const ImageFileSettings& settings);
// The 1-bit image funcConvImageToFile writes at full size, into result
// (8 + h x ((w + 7) / 8) bytes of the `capacity` it has): a pixel of the
// 4- or 8-bit image is black where its level is at or below the
// threshold. 0; -552 a missing record, another depth, no pixels, or a
// result that does not fit (nothing written).
int funcConvImageToBW(const RawImage* image, int threshold, RawImage* result, std::size_t capacity);


