// What the best-image scan needs of the layers above it: the scan of one
// document into its gray buffers and the two document reports. The entry
// points install them at initialisation; until then the scan answers that
// the library is not initialised.
#pragma once

#include "core/backend.h"
#include "recognition/iqa/iqa_results.h"

struct ZRNScanServices {
  // One document scanned gray (job 7, format 3) into the two buffers,
  // which grow as its sides need, and its magnetic code line into
  // codeLine (256 bytes): 0 or a negative ApiStatus, -217 with the outputs
  // filled while parameter 7 is 2. Without count the document is not
  // counted in the statistics again.
  int (*scanGray)(ScanImageBuffer* front, ScanImageBuffer* rear, char* codeLine, bool count);
  // The error record of a failed document (the code line may be NULL).
  int (*reportError)(int status, const char* codeLine);
  // The document record: the front's quality results, the quality status,
  // the contrast, the optical line and confidences, the magnetic and the
  // final line.
  int (*reportDocument)(const IQAResults* results, int quality, int contrast, const char* ocrText,
                        const char* ocrConfidences, const char* magneticLine, const char* finalLine);
};

void funcSetZRNScanServices(const ZRNScanServices* services);
// The installed services, or NULL.
const ZRNScanServices* funcZRNScanServices();
