// ZRNScan, the best-image scan: one document scanned gray, its best
// black-and-white front found by the contrast search, its outputs written
// and reported (zrnscan.cpp; the search in zrnscan_front.cpp).
#pragma once

#include "core/export.h"

extern "C" {

// Names: TIFF files or "MD:" memory names of the front and rear black-and-
// white images, files or "MD:" names of the gray copies (with option 0x80
// blocks of the library's memory that the gray images are copied into);
// NULL or empty skips an output. codeLine takes 256 bytes; the document
// status, when given, the 32 quality results. 0, -217 for a double feed
// parameter 7 lets through (after the outputs are set), or a negative
// status of the scan, a conversion or a write (reported); -106 when the
// work buffers cannot be had.
QUORAPI int ZRNScan(char* frontBlackWhiteFile, char* rearBlackWhiteFile, char* frontGrayFile, char* rearGrayFile,
                    char* codeLine, int* qualityStatus, int* contrast, IQAResults* documentStatus);

}  // extern "C"
