// The code line's grade, from its rejects, the optical confidences and the
// verification flags of the last code-line combination.
#include <cstring>
#include <initializer_list>

#include "core/apilog.h"
#include "micr/verify.h"
#include "recognition/iqa/iqa_content.h"

namespace {

constexpr std::size_t kShortestLine = 8;
constexpr int kUnusable = 1;
constexpr int kNotVerified = 2;
constexpr int kReviewed = 3;
constexpr int kLeastCorrected = 4;
constexpr int kCorrected = 8;
constexpr int kIdenticalWeak = 9;
constexpr int kIdentical = 10;

int Count(const char* text, char c) {
  int n = 0;
  for (; *text; ++text) n += *text == c;
  return n;
}

// Confidence digits below the level.
int Below(const char* confidences, char level) {
  // Characters are compared by code, so a character that sorts before the digits, such as a space,
  // counts as a low confidence too.
  int n = 0;
  for (; *confidences; ++confidences) n += *confidences < level;
  return n;
}

}  // namespace

// The flags come from the last code-line combination and not from the arguments, so that
// combination must have been made for this same code line. The cases run from worst to best and
// the first that fits returns.
int VerifyMICRQuality(const char* codeLine, const char* otherLine, const char* confidences) {
  if (!codeLine || !otherLine || !confidences || std::strlen(codeLine) < kShortestLine) return kUnusable;
  const int flags = funcMICRVerifyFlags();
  const int rejects = Count(codeLine, '@');
  // This must come before the reject test below, which would turn one or two '@' into 1 instead of
  // 2.
  if (flags & kVerifyNotVerified) {
    funcTrace("VerifyMICRQuality - Not Fixed");
    return rejects > 2 ? kUnusable : kNotVerified;
  }
  if (rejects > 0) {
    funcTrace("VerifyMICRQuality - Not Fixed");
    return kUnusable;
  }
  if (flags & kVerifyEvent) {
    funcTrace("VerifyMICRQuality - VerifedReviewed");
    return kReviewed;
  }
  if (flags & kVerifyIdentical) return Below(confidences, '3') > 2 ? kIdenticalWeak : kIdentical;
  int grade = kCorrected;
  for (int flag : {kVerifyTransitTaken, kVerifyRejectFilled, kVerifyPairCorrected})
    if (flags & flag) --grade;
  if (flags & kVerifyOpticalShort) grade -= 2;
  // '0' and '1' count twice.
  const int weak = Below(confidences, '3') + Below(confidences, '2');
  // Confidences "0122" give 4 below '3' and 2 below '2', so weak is 6 and one point goes.
  grade -= weak / 4;
  // With all three flags and the short optical line, 8 falls to 3, which would read as kReviewed.
  if (grade < kLeastCorrected) grade = kLeastCorrected;
  funcTrace("VerifyMICRQuality(%d)", grade);
  return grade;
}
