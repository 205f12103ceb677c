// Device memory images (DeviceMemoryImage): a whole TIFF (one uncompressed
// strip) or BMP file that an RK400-family scanner wrote into a scan
// buffer, turned into a RawImage at the start of the same buffer.
#pragma once
#include <cstddef>
#include <cstdint>

#include "imaging/raw_image.h"

// The scan buffers of the RK400 back end.
constexpr std::size_t kDeviceMemoryImageBytes = 4320000;

// What funcParseMemTIFFHeader reads. Fields whose tag is missing keep the
// caller's value (bits becomes 1, photometric 0 and the resolution unit 2,
// inch, when missing).
struct MemTiffInfo {
  std::int32_t width;
  std::int32_t height;
  std::int32_t bits;
  std::int32_t xResolution;
  std::int32_t yResolution;
  std::int32_t stripOffset;
  std::int32_t stripBytes;
  std::int32_t photometric;
  std::int32_t resolutionUnit;
};

// 0 parsed; 1 not a TIFF (byte order, version below 42, more than 150
// entries, or a directory that does not lie within the buffer); 2 strips
// with a count other than 1; 3 tiled; 4 first directory outside 0..2048.
int funcParseMemTIFFHeader(const std::uint8_t* bytes, MemTiffInfo* info,
                           std::size_t bufferBytes = kDeviceMemoryImageBytes);

// The rational at offset - base (numerator / denominator, integer
// division); 1 when the offset is negative, below the base, at base + 2040
// or beyond, past the buffer, or the denominator is 0.
int funcReadMemTIFFRational(const std::uint8_t* bytes, long offset, long base, unsigned byteOrder,
                            std::size_t bufferBytes = kDeviceMemoryImageBytes);

// The settings a conversion follows, read by the back end that scans: a
// 1-bit TIFF loses its dark margin when "Crop" is on (at the top when
// "Rotate" is on, else at the right); a BMP gets the dpi of the
// "Resolution" code.
struct DeviceImageSettings {
  bool crop = false;
  bool rotate = false;
  int resolution = 0;
};

// Converts the TIFF in buffer into a RawImage in place (mode 1). Answers
// the height, or the kept height or width of a cropped 1-bit image (the
// crop hint for the other side of the same document), -316 when the buffer
// holds no TIFF this converter takes; the buffer is then unchanged.
int funcAddMemTIFFHeader(void* buffer, int mode, long* size, long* offset, int minimumKept,
                         const DeviceImageSettings& settings, std::size_t bufferBytes = kDeviceMemoryImageBytes);

// Converts the BMP in buffer into a RawImage in place: 0, -316 when the
// buffer holds no BMP this converter takes (1, 4 or 8 bits, bottom-up,
// rows within the buffer), -106 without work memory.
int funcAddMemHeaderToBMP(void* buffer, int reserved, long* size, long* offset, const DeviceImageSettings& settings,
                          std::size_t bufferBytes = kDeviceMemoryImageBytes);

// Dark-margin crops of a 1-bit RawImage whose paper shows as set bits.
// The new height / width, or -555 when the image is not 1-bit.
int funcCropBWImageTop(RawImage* image, int minimumRows, int startRow);
int funcCropBWImageRight(RawImage* image, int minimumWidth, int startColumn);
