// The quality analysis's driver: the tests of a mask run on the loaded
// IQABitmap in a fixed order, their results placed into an IQAResults, the
// document's printed lines sorted into cheque fields, the failed limits
// returned. Every run ends with the write-back, which frees the bitmap.
#pragma once
#include <cstdint>

#include "imaging/raw_image.h"
#include "recognition/iqa/iqa_results.h"

// What a run tests and with which limits (IQASettings) and texts.
struct IQARequest {
  std::uint32_t mask = 0;   // IQATest bits
  int maxSpeckles = 0;      // kIQAFailSpeckles at this many erased pixels
  int minQuality = 0;       // kIQAFailCodeLine below this grade
  int maxCorner = 0;        // kIQAFailCorner at this corner measure
  const char* codeLine = nullptr;     // the code line graded, the optical read of it and
  const char* opticalLine = nullptr;  // its confidence digits (the optical line is only
  const char* confidences = nullptr;  // tested for presence)
  int endorseFirstRow = 0;  // the endorsement marks' band, character height and least count
  int endorseLastRow = 0;
  int endorseCharHeight = 0;
  int endorseMinMarks = 0;
  int verifyLog = 0;        // "OCR MICR Verify Log": bit 2 writes the ragged top edges to the debug log
  bool micrTag = true;      // "TIFF Micr Tag": the private code-line tag of the written-back file
};

// Update modes.
enum : int {
  kIQALeaveImage = 0,
  kIQAWriteFile = 1,   // the cleaned bitmap as a Group 4 TIFF to outputName (nothing for an empty name)
  kIQAWriteImage = 2,  // and above: the cleaned bitmap back into image as a 1-bit image
};

// Line indexes of the fields: -1 not found, -2 found twice where only one
// may stand.
constexpr int kIQANoLine = -1;
constexpr int kIQATwoLines = -2;

// The fields the printed lines make, and where the courtesy amount starts.
struct IQAChequeLines {
  int signature = kIQANoLine, memo = kIQANoLine, date = kIQANoLine;
  int legalAmount = kIQANoLine, payee = kIQANoLine;
  int amountColumn = -1, amountRow = -1;  // -1 unknown
};
// Sorts the IQALineTable into fields and finds the amount position from
// g_IQADollarBox and the payee line, on the loaded bitmap.
IQAChequeLines IQAClassifyLines();

// Runs the request's tests on the loaded bitmap into results (slots 0 to
// 20, 23 to 26 and those of the tests run) and writes it back by the
// update mode; answers the IQAFailure bits.
int TestIQADocument(int update, RawImage* image, const char* outputName, const IQARequest& request,
                    IQAResults* results);
