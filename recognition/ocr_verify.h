// The hooks that check a magnetic code line against the optical E13B read
// of the captured image. Each reads the image (a gray or colour one
// through a 1-bit strip of its bottom rows), combines the magnetic line
// with the optical read under the generic rules with the error limit -4
// (funcCombineMICR) and copies the combined line over the caller's code
// line. When the optical read fails, the code line stays as it was.
//
// Results: the combination's (0) after a read; the read's non-zero result
// when it failed; -106 when the strip cannot be allocated; -552 for an
// image the hook does not take (the code line unchanged). The callers use
// none of them.
//
// micr: the combination's settings, read by the caller.
//
// The combined line can be two characters longer than the magnetic one;
// it is copied bounded by the caller's buffer: codeLineSize bytes with the
// terminator, kOCRCodeLineSize where the caller gives no size.
//
// The settings are the caller's (CodeLineCheckSettings): the optical read
// follows its "MICR HongKong Rules", the strips of gray images its "MICR
// Gray Threshold".
#pragma once
#include <cstddef>
#include <cstdint>

#include "imaging/dib_output.h"
#include "imaging/raw_image.h"
#include "micr/verify.h"

// The code-line buffers of the library's own callers.
constexpr std::size_t kOCRCodeLineSize = 256;

// Page 1 of a Group 4 TIFF file or "MD:" memory TIFF, unturned.
int funcOCRMICRVerifyFile(const char* imageFile, char* codeLine, std::size_t codeLineSize,
                          const CodeLineCheckSettings& settings, const MICRVerifySettings& micr);
int funcOCRMICRVerifyFile(const char* imageFile, char* codeLine, const CodeLineCheckSettings& settings,
                          const MICRVerifySettings& micr);
// A 1-bit RawImage at 200, 240 or 300 dpi.
int funcOCRMICRVerifyBW(const RawImage* image, char* codeLine, std::size_t codeLineSize,
                        const CodeLineCheckSettings& settings, const MICRVerifySettings& micr);
int funcOCRMICRVerifyBW(const RawImage* image, char* codeLine, const CodeLineCheckSettings& settings,
                        const MICRVerifySettings& micr);
// A 4-, 8- or 24-bit RawImage at 200 or 100 dpi: its bottom 160 rows (80
// at 100 dpi, each pixel and row doubled) below the gray threshold are
// black; a colour pixel by its gray.
int funcOCRMICRVerifyGray(const RawImage* image, char* codeLine, std::size_t codeLineSize,
                          const CodeLineCheckSettings& settings, const MICRVerifySettings& micr);
int funcOCRMICRVerifyGray(const RawImage* image, char* codeLine, const CodeLineCheckSettings& settings,
                          const MICRVerifySettings& micr);
// The same from the rows of a locked packed bitmap (bottom-up, the first
// stored rows the bottom of the page): width and height in pixels, the row
// stride in bytes, 4, 8 or 24 bits per pixel. Rows above a shorter image are
// white.
int funcOCRMICRVerifyDIBBits(const std::uint8_t* rows, int width, int height, int stride, int bitsPerPixel, int dpi,
                             char* codeLine, const CodeLineCheckSettings& settings, const MICRVerifySettings& micr);
// funcOCRMICRVerifyGray with the threshold given, the read by hongKongRules
// ("MICR HongKong Rules"); the optical text and
// confidences (buffers of at least 129 bytes) and the combined line (256)
// go to the caller's buffers as well, each of them optional, and *flag
// becomes 0.
int funcOCRMICRVerifyGrayThreshold(const RawImage* image, char* codeLine, char* ocrText, char* ocrConfidences,
                                   char* combined, int threshold, int* flag, int hongKongRules,
                                   const MICRVerifySettings& micr);
