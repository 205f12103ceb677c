// The hooks that check a magnetic code line against the optical E13B read
// of a captured image; each may replace the code line by the combined
// line. Nothing uses their results.
#pragma once
#include <cstdint>

#include "imaging/raw_image.h"

// Page 1 of a Group 4 TIFF file (or a "MD:" memory image).
int funcOCRMICRVerifyFile(const char* imageFile, char* codeLine);
int funcOCRMICRVerifyBW(const RawImage* image, char* codeLine);
int funcOCRMICRVerifyGray(const RawImage* image, char* codeLine);
// Rows of a locked packed bitmap (bottom-up), 4 or 8 bits.
int funcOCRMICRVerifyDIBBits(const std::uint8_t* rows, int width, int unused, int stride, int bitsPerPixel,
                             int dpi, char* codeLine);
