// The file and memory entry points of the quality analysis and the
// library's own result record.
#include "recognition/iqa/iqa_status.h"

#include "core/apilog.h"
#include "recognition/iqa/iqa_bitmap.h"
#include "recognition/iqa/iqa_driver.h"
#include "recognition/iqa/iqa_entry.h"

namespace {

IQAResults g_IQAStoredResults = {};

}  // namespace

int funcIQAStatusFile(const char* file, int page, int writeBack, const char* outputFile, uint32_t mask,
                      int maxSpeckles, int minQuality, int maxCorner, const char* codeLine,
                      const char* opticalLine, const char* confidences, int endorseFirstRow,
                      int endorseLastRow, int endorseCharHeight, int endorseMinMarks, IQAResults* results,
                      const IQAEntrySettings& settings) {
  funcTrace("%s", file ? file : "");
  if (LoadIQAMemory(file, page) != IQALoaded) {
    // A page decoded only in part is of no use to anyone.
    IQAFreeBitmap();
    return kIQANotLoaded;
  }
  IQARequest q = IQAMakeRequest(mask, maxSpeckles, minQuality, maxCorner, codeLine, opticalLine, confidences,
                                endorseFirstRow, endorseLastRow, endorseCharHeight, endorseMinMarks,
                                settings.verifyLog);
  q.micrTag = settings.micrTag;
  IQAResults scratch;
  return TestIQADocument(writeBack ? kIQAWriteFile : kIQALeaveImage, nullptr, outputFile, q,
                         results ? results : &scratch);
}

int funcIQAStatusMem(RawImage* image, int writeBack, uint32_t mask, int maxSpeckles, int minQuality,
                     int maxCorner, const char* codeLine, const char* opticalLine, const char* confidences,
                     int endorseFirstRow, int endorseLastRow, int endorseCharHeight, int endorseMinMarks,
                     IQAResults* results, const IQAEntrySettings& settings) {
  funcTrace("IQAStatusMem");
  // The cleaned page replaces the image only where it is the image's own
  // picture in no more bytes: a colour image (or one of a depth without
  // rows) would load white and be lost to a white page, or overrun.
  if (writeBack && image && image->bitsPerPixel != 1 && image->bitsPerPixel != 4 && image->bitsPerPixel != 8)
    return kIQANotLoaded;
  if (LoadIQAMemoryFromMem(image, settings.grayThreshold) != IQALoaded) return kIQANotLoaded;
  const IQARequest q = IQAMakeRequest(mask, maxSpeckles, minQuality, maxCorner, codeLine, opticalLine, confidences,
                                      endorseFirstRow, endorseLastRow, endorseCharHeight, endorseMinMarks,
                                      settings.verifyLog);
  IQAResults scratch;
  return TestIQADocument(writeBack ? kIQAWriteImage : kIQALeaveImage, image, nullptr, q, results ? results : &scratch);
}

int funcIQAStatusFileStored(const char* file, int page, int writeBack, const char* outputFile, uint32_t mask,
                            int maxSpeckles, int minQuality, int maxCorner, const char* codeLine,
                            const char* opticalLine, const char* confidences, int endorseFirstRow,
                            int endorseLastRow, int endorseCharHeight, int endorseMinMarks,
                            const IQAEntrySettings& settings) {
  return funcIQAStatusFile(file, page, writeBack, outputFile, mask, maxSpeckles, minQuality, maxCorner, codeLine,
                       opticalLine, confidences, endorseFirstRow, endorseLastRow, endorseCharHeight, endorseMinMarks,
                       &g_IQAStoredResults, settings);
}

int funcIQAGetStoredResult(int slot) {
  return slot >= 0 && slot < kIQAResultSlots ? g_IQAStoredResults.slot[slot] : -1;
}

IQAResults& funcIQAStoredResults() { return g_IQAStoredResults; }
