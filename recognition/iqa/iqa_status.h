// The quality analysis's entry points: a document's image loaded into the
// IQABitmap (a TIFF file or "MD:" memory TIFF, a RawImage, any image file
// the codec reads, a packed bitmap) and graded by TestIQADocument, and the
// double-feed confirmation of a captured front image.
//
// The arguments after the mask are those of IQARequest (iqa_driver.h):
// the limits of the speckle, code-line and corner failures, the code line
// with its optical read and confidences, and the endorsement marks' band,
// character height and least count. A null result record is allowed: the
// results are then not kept.
//
// The settings they follow are their caller's, read once per call.
#pragma once
#include <stdint.h>

#include "core/export.h"
#include "core/status_codes.h"
#include "imaging/dib_output.h"
#include "imaging/raw_image.h"
#include "recognition/iqa/iqa_results.h"

struct GrayBWSettings;
struct MICRVerifySettings;

// A failed load: no test ran.
constexpr int kIQANotLoaded = kStatusBadFileName;

// What the file, memory and gray entry points follow.
struct IQAEntrySettings {
  // "OCR MICR Verify Log" (parameter 117): bit 2 writes the ragged top
  // edges to the debug log.
  int verifyLog = 0;
  // "MICR Gray Threshold" (parameter 118): a 4- or 8-bit RawImage loads
  // black below it (LoadIQAMemoryFromMem).
  int grayThreshold = 0;
  // "TIFF Micr Tag" (parameter 105): the private code-line tag of the
  // Group 4 file a quality run writes back.
  bool micrTag = true;
};

// A TIFF file (page from 1) or "MD:" memory TIFF; with writeBack set the
// cleaned bitmap is written as a Group 4 TIFF to outputFile (which may be
// the same file). The IQAFailure bits, or -103.
int funcIQAStatusFile(const char* file, int page, int writeBack, const char* outputFile, uint32_t mask, int maxSpeckles,
                      int minQuality, int maxCorner, const char* codeLine, const char* opticalLine,
                      const char* confidences, int endorseFirstRow, int endorseLastRow, int endorseCharHeight,
                      int endorseMinMarks, IQAResults* results, const IQAEntrySettings& settings);
// A RawImage of 1, 4 or 8 bits; with writeBack set it becomes the cleaned
// 1-bit image (its width rounded up to a multiple of 8), and an image of
// another depth is refused. The IQAFailure bits, or -103.
int funcIQAStatusMem(RawImage* image, int writeBack, uint32_t mask, int maxSpeckles, int minQuality, int maxCorner,
                     const char* codeLine, const char* opticalLine, const char* confidences, int endorseFirstRow,
                     int endorseLastRow, int endorseCharHeight, int endorseMinMarks, IQAResults* results,
                     const IQAEntrySettings& settings);
// IQAStatusFile into the library's own result record.
int funcIQAStatusFileStored(const char* file, int page, int writeBack, const char* outputFile, uint32_t mask,
                            int maxSpeckles, int minQuality, int maxCorner, const char* codeLine,
                            const char* opticalLine, const char* confidences, int endorseFirstRow, int endorseLastRow,
                            int endorseCharHeight, int endorseMinMarks, const IQAEntrySettings& settings);
// Slot 0 to 31 of the library's result record, else -1.
int funcIQAGetStoredResult(int slot);
// The gray contrast and focus of an image (a 4- or 8-bit RawImage, or
// else any image file the codec reads, decoded to 8-bit gray) with mask
// bit 0x400000, then the bilevel tests of the other bits on it: the
// IQAFailure bits (0 with no bilevel test), -1 the file does not open, 3
// the decoder does not start, -2 no memory, the decoding failed or the
// image is not 4- or 8-bit gray, -103 the bilevel load refused it.
int funcIQAStatusGray(const char* file, RawImage* image, uint32_t mask, int maxSpeckles, int minQuality, int maxCorner,
                      const char* codeLine, const char* opticalLine, const char* confidences, int endorseFirstRow,
                      int endorseLastRow, int endorseCharHeight, int endorseMinMarks, IQAResults* results,
                      const IQAEntrySettings& settings);
// IQAStatusGray on the file into the library's own result record; page,
// writeBack and outputFile are not used.
int funcIQAStatusGrayStored(const char* file, int page, int writeBack, const char* outputFile, uint32_t mask,
                            int maxSpeckles, int minQuality, int maxCorner, const char* codeLine,
                            const char* opticalLine, const char* confidences, int endorseFirstRow, int endorseLastRow,
                            int endorseCharHeight, int endorseMinMarks, const IQAEntrySettings& settings);
// A locked packed bitmap (rows bottom-up) into the IQABitmap at 200 dpi:
// 8-bit values below 80, 4-bit nibbles below 5, 24-bit pixels of gray 80
// or less are black; other depths load white. 0, -105 no pixel rows (or
// a size the bitmap cannot take), 4 no memory.
int funcLoadIQAMemoryFromDIB(const void* dib);
// A suspected double feed, tested on the locked packed bitmap of the front
// image: 1 confirmed (skew above 3 degrees, a corner above 75, a ragged
// top edge), 0 accepted, 2 no memory or the temporary image not written, 3
// its optical read failed, 5 the optical read differed from the code line
// in more than three characters, -103 the bitmap not loaded. The code line
// may be corrected in place by the optical check of the conversion, which
// follows conversion as the captured-bitmap output does. micr: the settings
// of that check's combination, read by the caller; bit 2 of its verify log
// ("OCR MICR Verify Log") writes the geometry and the ragged top edges to
// the debug log. The caller's bitmap is left as it is.
int funcIQAStatusCombTopEdge(const void* frontDib, char* codeLine, const DibOutputSettings& conversion,
                             const GrayBWSettings& gray, const MICRVerifySettings& micr);
