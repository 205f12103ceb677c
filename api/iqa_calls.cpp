// The image quality calls: the tests on a file, a memory image, a gray
// image and a packed bitmap, the stored results and the standard cheque
// sizes, over recognition/iqa.
#include "api/include/quorapi.h"
#include "api/iqa_settings.h"
#include "core/param_ids.h"
#include "core/param_store.h"
#include "devices/code_line_check_settings.h"
#include "devices/gray_bw_settings.h"
#include "devices/micr_verify_settings.h"
#include "recognition/iqa/iqa_sizes.h"
#include "recognition/iqa/iqa_status.h"

IQAEntrySettings funcIQAReadSettings() {
  return {funcGetParam(kParamOcrMicrVerifyLog), funcGetParamOrSaved(kParamMicrGrayThreshold),
          funcGetParam(kParamTiffMicrTag) != 0};
}

extern "C" int IQAStatusFile(const char* file, int page, int writeBack, const char* outputFile, uint32_t mask,
                             int maxSpeckles, int minQuality, int maxCorner, const char* codeLine,
                             const char* opticalLine, const char* confidences, int endorseFirstRow, int endorseLastRow,
                             int endorseCharHeight, int endorseMinMarks, IQAResults* results) {
  return funcIQAStatusFile(file, page, writeBack, outputFile, mask, maxSpeckles, minQuality, maxCorner, codeLine,
                           opticalLine, confidences, endorseFirstRow, endorseLastRow, endorseCharHeight,
                           endorseMinMarks, results, funcIQAReadSettings());
}

extern "C" int IQAStatusMem(RawImage* image, int writeBack, uint32_t mask, int maxSpeckles, int minQuality,
                            int maxCorner, const char* codeLine, const char* opticalLine, const char* confidences,
                            int endorseFirstRow, int endorseLastRow, int endorseCharHeight, int endorseMinMarks,
                            IQAResults* results) {
  return funcIQAStatusMem(image, writeBack, mask, maxSpeckles, minQuality, maxCorner, codeLine, opticalLine,
                          confidences, endorseFirstRow, endorseLastRow, endorseCharHeight, endorseMinMarks, results,
                          funcIQAReadSettings());
}

extern "C" int IQAStatusFileStored(const char* file, int page, int writeBack, const char* outputFile, uint32_t mask,
                                   int maxSpeckles, int minQuality, int maxCorner, const char* codeLine,
                                   const char* opticalLine, const char* confidences, int endorseFirstRow,
                                   int endorseLastRow, int endorseCharHeight, int endorseMinMarks) {
  return funcIQAStatusFileStored(file, page, writeBack, outputFile, mask, maxSpeckles, minQuality, maxCorner, codeLine,
                                 opticalLine, confidences, endorseFirstRow, endorseLastRow, endorseCharHeight,
                                 endorseMinMarks, funcIQAReadSettings());
}

extern "C" int IQAGetStoredResult(int slot) {
  return funcIQAGetStoredResult(slot);
}

extern "C" int IQAStatusGray(const char* file, RawImage* image, uint32_t mask, int maxSpeckles, int minQuality,
                             int maxCorner, const char* codeLine, const char* opticalLine, const char* confidences,
                             int endorseFirstRow, int endorseLastRow, int endorseCharHeight, int endorseMinMarks,
                             IQAResults* results) {
  return funcIQAStatusGray(file, image, mask, maxSpeckles, minQuality, maxCorner, codeLine, opticalLine, confidences,
                           endorseFirstRow, endorseLastRow, endorseCharHeight, endorseMinMarks, results,
                           funcIQAReadSettings());
}

extern "C" int IQAStatusGrayStored(const char* file, int page, int writeBack, const char* outputFile, uint32_t mask,
                                   int maxSpeckles, int minQuality, int maxCorner, const char* codeLine,
                                   const char* opticalLine, const char* confidences, int endorseFirstRow,
                                   int endorseLastRow, int endorseCharHeight, int endorseMinMarks) {
  return funcIQAStatusGrayStored(file, page, writeBack, outputFile, mask, maxSpeckles, minQuality, maxCorner, codeLine,
                                 opticalLine, confidences, endorseFirstRow, endorseLastRow, endorseCharHeight,
                                 endorseMinMarks, funcIQAReadSettings());
}

extern "C" int LoadIQAMemoryFromDIB(const void* dib) {
  return funcLoadIQAMemoryFromDIB(dib);
}

extern "C" int IQAStatusCombTopEdge(const void* frontDib, char* codeLine) {
  // The conversion's optical check as the captured-bitmap output runs it.
  DibOutputSettings conversion;
  conversion.ocrMicrVerify = funcGetParam(kParamOcrMicrVerify);
  conversion.micrFont = funcGetParam(kParamMicrFont);
  conversion.check = funcReadCodeLineCheckSettings();
  return funcIQAStatusCombTopEdge(frontDib, codeLine, conversion, funcReadGrayBWSettings(),
                                  funcReadMICRVerifySettings());
}

extern "C" int SetStandardCheckSizeTable(int count, const int* widths, const int* heights, int tolerance) {
  return funcSetStandardCheckSizeTable(count, widths, heights, tolerance);
}

extern "C" int SetStandardCheckSizes(int count, int index, int width, int height, int tolerance) {
  return funcSetStandardCheckSizes(count, index, width, height, tolerance);
}

extern "C" int IQACompareImageSizes(const RawImage* first, const char* firstFile, const RawImage* second,
                                    const char* secondFile, int toleranceTenths) {
  return funcIQACompareImageSizes(first, firstFile, second, secondFile, toleranceTenths);
}
