// Captured-bitmap output: a scanner's packed bitmap (PackedDib: a 40-byte
// info header, rows bottom-up) written as an image file or turned into a
// RawImage, after an optional optical check of the code line (asked for
// by the settings, a code-line buffer and 200 dpi).
#pragma once
#include <cstddef>
#include <cstdint>

#include "imaging/raw_image.h"

// The settings the optical check follows, read with the outputs' own.
struct CodeLineCheckSettings {
  // "MICR Gray Threshold" (parameter 118): gray values below it are black
  // in the strip the check reads of a gray image.
  int grayThreshold = 0;
  // "MICR HongKong Rules" (parameter 142): above 0 the optical reader
  // keeps confident neighbours that overlap by up to 9 pixels.
  int hongKongRules = 0;
};

// The optical check of a captured image's code line against the magnetic
// one, which may correct the code line in place. Recognition provides the
// checks and the back end that captures installs them; without them (or
// with NULL) the code line stays as the scanner delivered it.
struct CodeLineImageCheck {
  int (*blackAndWhite)(const RawImage* image, char* codeLine, const CodeLineCheckSettings& settings);
  int (*gray)(const RawImage* image, char* codeLine, const CodeLineCheckSettings& settings);
  // Rows of a locked packed bitmap (bottom-up), 4 or 8 bits; the check
  // reads no row at or past height.
  int (*dibBits)(const std::uint8_t* rows, int width, int height, int stride, int bitsPerPixel, int dpi,
                 char* codeLine, const CodeLineCheckSettings& settings);
};
void funcSetCodeLineImageCheck(const CodeLineImageCheck* check);

// The settings the outputs follow, read by the back end that captures.
struct DibOutputSettings {
  // The optical check runs when "OCR MICR Verify" (parameter 116) is on
  // and the font (parameter 2) is E13B (1).
  int ocrMicrVerify = 0;
  int micrFont = 0;
  // "JPEG Quality" of the JPEG files (funcJpegQuality).
  int jpegQuality = -1;
  // The "Pelvo JPEG" switch (funcPelvoJPEG): its low 16 bits are the
  // restart-header option of the 4- and 8-bit codec outputs.
  int pelvoJPEG = 0;
  CodeLineCheckSettings check;
  // "TIFF Micr Tag": the private code-line tag of the Group 4 files.
  bool micrTag = true;
};

// Writes the bitmap as a file; answers the file's length or a negative
// status. Modes 0 and 1 write a Group 4 TIFF, a pixel black when its gray
// value is at most threshold (1-bit bitmaps by the gray of their two
// colours). -104 for a mode and depth not served or a bitmap wider or
// higher than 32767, -105 no pixel rows or
// the file cannot be created or reopened, -106 no memory, -552 a missing
// name or a "MD:" name; other negative results of the TIFF writer.
int KZ_CompressDIB(void* bitmap, const char* file, int mode, int reserved1, int reserved2, int threshold, int dpi,
                   char* codeLine, const DibOutputSettings& settings);

// Into a caller buffer of 8 + height x row bytes: mode 1 a 1-bit image by
// threshold (4-, 8- and 1-bit bitmaps; others give the header alone with
// 0 rows), any other mode a copy at the bitmap's depth (24-bit rows in
// R, G, B order; the caller's bitmap is swapped in place). Answers the
// record's size, -102 without an output buffer, -105 without pixel rows,
// -104 for a bitmap wider or higher than 32767.
int funcDIBToRawImage(void* bitmap, RawImage* out, int mode, int reserved1, int reserved2, int threshold, int dpi,
                      char* codeLine, const DibOutputSettings& settings);
// The bytes funcDIBToRawImage writes for the bitmap in the mode; 0 for a
// bitmap it refuses (no pixel rows, wider or higher than 32767).
std::size_t funcDIBToRawImageBytes(const void* bitmap, int mode);

// 4- and 8-bit rows (bottom-up, `stride` apart) to a 1-bit image: a pixel
// is black when threshold >= its value (a 4-bit pixel's value is its
// nibble x 16). 8 + height x (width + 7) / 8; 8 for other depths (the
// header alone, height 0); -102 when rows or output are missing.
int funcDIBThresholdToRawImage(const std::uint8_t* rows, RawImage* out, int width, int height, int bitsPerPixel,
                               int stride, int dpi, int threshold);
