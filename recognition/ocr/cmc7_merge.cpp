// The magnetic CMC7 line with its rejects filled from the optical read.
#include <cstring>

#include "core/apilog.h"
#include "micr/cmc7_codes.h"
#include "recognition/ocr/cmc7_ocr.h"

namespace {

// "OCR MICR Verify Log": bit 2 writes the merge to the debug log.
constexpr int kVerifyDebugLog = 0x2;
constexpr int kConfidentAbove = 10;
constexpr char kFormatMark = 'E';

bool VerifyLogOn(int bits) { return bits > 0 && (bits & kVerifyDebugLog) != 0; }

}  // namespace

bool funcMergeCMC7MICR(const char* magnetic, const char* text, const char* confidences, char* merged,
                       int verifyLog) {
  const char* M = magnetic ? magnetic : "";
  const char* O = text ? text : "";
  const char* C = confidences ? confidences : "";
  // The confidences run alongside the text; past their end a character
  // counts as unsure.
  const std::size_t confidenceLength = std::strlen(C);
  const auto confident = [&](std::size_t j) { return j < confidenceLength && C[j] >= '2'; };

  int count = 0;
  for (std::size_t j = 0; O[j]; ++j)
    if (O[j] != ' ' && O[j] != '?' && O[j] != kCMC7Unread && confident(j)) ++count;

  int differences = 0, fixes = 0, errors = 0;
  for (std::size_t i = 0; M[i]; ++i) errors += M[i] == kCMC7Unread;
  if (merged) {
    std::size_t i = 0, j = 0;
    // The 'E' that "MICR: Format" 0 puts in front of every line handed out
    // is no character of the line: it is kept and not paired with the
    // optical read, which would put every later pair one place apart.
    if (M[0] == kFormatMark) merged[i++] = kFormatMark;
    while (M[i] && O[j]) {
      if (M[i] == O[j]) {
        merged[i] = M[i];
        ++i, ++j;
      } else if (M[i] == ' ') {
        merged[i] = ' ';
        ++i;
      } else if (O[j] == ' ' && M[i] == kCMC7Unread && M[i + 1] == O[j + 1]) {
        // The magnetic reject stands where the optical read sees a gap,
        // and both go on alike behind it: the reject is that gap and
        // stays as it is (stepping over the blank would fill it with the
        // next character).
        merged[i] = M[i];
        ++i, ++j;
      } else if (O[j] == ' ') {
        ++j;
      } else {
        merged[i] = M[i];
        if (M[i] == kCMC7Unread && confident(j) && M[i + 1] == O[j + 1]) {
          merged[i] = O[j];
          ++fixes;
        } else if (!(M[i] != kCMC7Unread && O[j] == kCMC7Unread)) {
          ++differences;
        }
        ++i, ++j;
      }
    }
    for (; M[i]; ++i) merged[i] = M[i];
    merged[i] = 0;
  }

  if (VerifyLogOn(verifyLog)) {
    funcDebugLog(M);
    funcDebugLog(O);
    funcDebugLog(C);
    funcDebugLog(merged ? merged : "");
    funcDebugLogf("iCount %3d, iDiffs %03d, iErrors %03d, iFix %03d  %c", count + 1, differences, errors, fixes,
                  differences || errors || fixes ? '$' : ' ');
  }
  return count > kConfidentAbove;
}
