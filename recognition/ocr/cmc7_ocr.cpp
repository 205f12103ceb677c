// The optical CMC7 code line: one character and one confidence digit per
// record, a blank wherever two characters lie a position apart.
#include "recognition/ocr/cmc7_ocr.h"

#include <cstring>

#include "micr/cmc7_codes.h"
#include "recognition/ocr/cmc7_reader.h"

namespace {

constexpr int kOutputRecords = 79;
constexpr std::size_t kCleared = 80;
constexpr int kBlankAfter = 68;   // start columns further apart hold a blank between them

char Confidence(const CMC7CharRecord& r) {
  if (r.character == kCMC7Unread) return '0';
  if (r.quality == kCMC7Perfect) return '4';
  if (r.quality == (kCMC7Perfect & ~kCMC7LeftMargin) || r.quality == (kCMC7Perfect & ~kCMC7RightMargin)) return '3';
  if ((r.quality & (kCMC7Width | kCMC7SevenBars)) == (kCMC7Width | kCMC7SevenBars)) return '2';
  return '1';
}

}  // namespace

int funcOCRCMC7(const RawImage* image, char* text, char* confidences) {
  if (text) std::memset(text, 0, kCleared);
  if (confidences) std::memset(confidences, 0, kCleared);
  const int n = funcCMC7FindCharacters(image);
  if (!text || !confidences) return 0;
  const CMC7CharRecord* records = funcCMC7CharTable();
  std::size_t j = 0;
  for (int i = 0; i < n && i < kOutputRecords; ++i) {
    // The first record has no record before it, and so no blank.
    if (i > 0 && records[i].startColumn > records[i - 1].startColumn + kBlankAfter) {
      text[j] = ' ';
      confidences[j++] = '3';
    }
    text[j] = records[i].character;
    confidences[j++] = Confidence(records[i]);
  }
  text[j] = confidences[j] = 0;
  return 0;
}
