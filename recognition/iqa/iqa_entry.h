// What the quality analysis's entry points share: the request built from
// their flat arguments and the library's own result record.
#pragma once
#include <cstdint>

#include "recognition/iqa/iqa_driver.h"
#include "recognition/iqa/iqa_results.h"

inline IQARequest IQAMakeRequest(std::uint32_t mask, int maxSpeckles, int minQuality, int maxCorner,
                                 const char* codeLine, const char* opticalLine, const char* confidences,
                                 int endorseFirstRow, int endorseLastRow, int endorseCharHeight, int endorseMinMarks,
                                 int verifyLog) {
  return IQARequest{mask,           maxSpeckles,    minQuality,        maxCorner,       codeLine,  opticalLine,
                    confidences,    endorseFirstRow, endorseLastRow,   endorseCharHeight, endorseMinMarks, verifyLog};
}

// IQAStoredResults, which IQAStatusFileStored and IQAStatusGrayStored fill and
// IQAGetStoredResult reads; it keeps the values of the last such call.
IQAResults& funcIQAStoredResults();
