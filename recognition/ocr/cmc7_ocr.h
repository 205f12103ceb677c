// The optical CMC7 reader and its merge with the magnetic code line, as the
// best-image scan runs them when the code-line font is CMC7.
#pragma once
#include <cstddef>

#include "imaging/raw_image.h"

// Room the reader's two outputs need: 79 characters with a blank before
// each but the first, and the terminator.
constexpr std::size_t kCMC7OcrBuffer = 158;

// Reads the code line of an 8-bit gray image at 300 dpi. text gets the CMC7
// characters ('0' to '9', ':', ';', '<', '=', '>'), '@' for an unread
// character and a blank for a wide gap; confidences one digit per
// character: '0' unread, '1' to '4' from the character's quality, '3' for a
// blank. Both buffers hold kCMC7OcrBuffer bytes; their first 80 are
// cleared and each ends after the last character written. Any other image
// (depth, resolution, too small, no code-line band) gives empty outputs.
// Answers 0.
int funcOCRCMC7(const RawImage* image, char* text, char* confidences);

// Merges the optical read into the magnetic line: a magnetic '@' takes the
// optical character when it is confident ('2' or more) and the next
// characters of both agree; everything else keeps the magnetic character,
// blanks follow the magnetic line. merged gets as many characters as the
// magnetic line and needs room for them and the terminator. Answers true
// when more than 10 optical characters are confident. (The merge has no
// error limit: the one its callers used to pass went unused.) With bit 2
// of verifyLog ("OCR MICR Verify Log", parameter 117) the four lines and
// the counts go to the debug log.
bool funcMergeCMC7MICR(const char* magnetic, const char* text, const char* confidences, char* merged,
                       int verifyLog);
