// The optical E13B reader's entry points and the order of its stages.
#include "recognition/ocr/e13b_read.h"

#include <cstdio>
#include <cstring>

#include "codecs/bilevel/bw_common.h"
#include "core/apilog.h"
#include "core/status_codes.h"
#include "micr/verify.h"
#include "recognition/ocr/e13b_boxes.h"
#include "recognition/ocr/e13b_gaps.h"
#include "recognition/ocr/e13b_image.h"
#include "recognition/ocr/e13b_image_internal.h"
#include "recognition/ocr/e13b_post.h"
#include "recognition/ocr/e13b_struct.h"

namespace {

// A read needs at least this many characters of confidence 2 or more.
constexpr int kMinimumCharacters = 5;
// What the diagnostics write of a line.
constexpr int kLogLineChars = 255;

// Turns the working image by 180 degrees in place: the block's bytes in
// reverse order, each byte's bits reversed. A row's padding bits move to
// its start, so the pixels shift right by that many columns; the ones
// pushed past the width count as white.
void TurnWorkImage() {
  OCRWorkImage& image = e13b::WorkImage();
  if (image.bits == nullptr) return;
  const std::size_t bytes = static_cast<std::size_t>(image.bytesPerRow) * static_cast<std::size_t>(image.height);
  std::uint8_t* lo = image.bits;
  std::uint8_t* hi = image.bits + bytes;
  while (lo < hi) {
    --hi;
    const std::uint8_t a = *lo;
    *lo = kBWBitReverse[*hi];
    *hi = kBWBitReverse[a];
    ++lo;
  }
}

// Counts the read; after a failed load frees what it left and counts the
// failure. Otherwise the stages run.
int ReadLoaded(int loaded, bool turn, char* text, char* confidences, int hongKongRules) {
  funcCountOCRMICRRead(false);
  if (loaded == kOCRLoaded && (text == nullptr || confidences == nullptr)) loaded = kStatusBadParameter;
  if (loaded != kOCRLoaded) {
    funcOCRFreeImage();
    funcCountOCRMICRReadFailure();
    return loaded;
  }
  if (turn) TurnWorkImage();
  return funcOCRReadBoxes(text, confidences, hongKongRules);
}

}  // namespace

int funcOCRE13BFile(const char* name, int page, int rotation, char* text, char* confidences, int hongKongRules) {
  return ReadLoaded(funcOCRLoadTIFF(name, page, rotation), false, text, confidences, hongKongRules);
}

int funcOCRE13BImage(const RawImage* image, char* text, char* confidences, int hongKongRules) {
  return ReadLoaded(funcOCRLoadRawImage(image), false, text, confidences, hongKongRules);
}

int funcOCRE13BImage180(const RawImage* image, char* text, char* confidences, int hongKongRules) {
  return ReadLoaded(funcOCRLoadRawImage(image), true, text, confidences, hongKongRules);
}

int funcOCRReadBoxes(char* text, char* confidences, int hongKongRules) {
  if (text == nullptr || confidences == nullptr) {
    funcOCRFreeImage();
    funcCountOCRMICRReadFailure();
    return kStatusBadParameter;
  }
  std::memset(text, 0, kOCRMaxTextChars);
  std::memset(confidences, 0, kOCRMaxTextChars);
  funcOCRRemoveSpecks();
  funcOCRFindBoxes();
  funcOCRStructClassify();
  if (funcOCRDropWeakBoxes() < kMinimumCharacters) {
    funcOCRFreeImage();
    funcCountOCRMICRReadFailure();
    return kOCRTooFewCharacters;
  }
  funcOCRSearchGaps(0);
  funcOCRSortAndMerge(hongKongRules);
  funcOCRAlignmentFilter();
  funcOCRSearchGaps(1);
  funcOCRSortAndMerge(hongKongRules);
  funcOCRTrimEnds();
  funcOCRCompleteFields();
  funcOCREmitLine(text, confidences, kOCRMaxTextChars, funcOCRMICRPositions(), kOpticalPositions);
  funcOCRFreeImage();
  return kOCRRead;
}

int funcOCRLogBoxes() {
  const OCRCharBoxList& list = funcOCRBoxList();
  for (int i = 0; i < list.count && i < kOCRMaxBoxes; ++i) {
    const OCRCharBox& b = list.boxes[i];
    const unsigned char ch = static_cast<unsigned char>(b.ch);
    char line[128];
    // A box never read shows as '?' (its code 0 stays in the hexadecimal).
    std::snprintf(line, sizeof line, "%c (%2x) Confidence %d, Area %3d,%3d,%3d,%3d", ch >= ' ' ? ch : '?', ch,
                  b.confidence, b.left, b.top, b.right, b.bottom);
    funcWriteApiLog(line);
  }
  return 0;
}

int funcOCRLogCodeLine() {
  char text[kLogLineChars + 1], confidences[kLogLineChars + 1];
  funcOCREmitLine(text, confidences, kLogLineChars, nullptr, 0);
  funcWriteApiLog(text);
  funcWriteApiLog(confidences);
  return 0;
}
