// A CMC7 character from its six gaps, measured two ways: the distances
// between bar peaks, and the light columns between bars.
#include "recognition/ocr/cmc7_classify.h"

#include "micr/cmc7_codes.h"

namespace {

constexpr int kGaps = 6;
constexpr int kUnreadable = 8;   // a gap this wide or wider is no gap of a character

// The character of six gaps where gaps of lo to hi count as long; '@'
// unless exactly two are, or when one is unreadable. longs gets the count
// of long gaps (0 when unreadable).
char Decode(const int* gaps, int lo, int hi, int* longs) {
  int code = 0;
  *longs = 0;
  for (int k = 0; k < kGaps; ++k) {
    if (gaps[k] >= kUnreadable) {
      *longs = 0;
      return kCMC7Unread;
    }
    if (gaps[k] >= lo && gaps[k] <= hi) {
      ++*longs;
      code |= (1 << (kGaps - 1)) >> k;
    }
  }
  return *longs == 2 ? funcCMC7CodeChar(code) : kCMC7Unread;
}

// Bar distances: 5 to 7 long, else 4 to 7.
char ByDistances(const int* distances) {
  int longs = 0;
  const char c = Decode(distances, 5, 7, &longs);
  return c != kCMC7Unread ? c : Decode(distances, 4, 7, &longs);
}

// White runs: 4 to 6 long (a run of 7 is short), with fewer than two long
// gaps 3 to 6.
char ByWhiteRuns(const int* runs) {
  int longs = 0;
  const char c = Decode(runs, 4, 6, &longs);
  if (c != kCMC7Unread || longs > 2) return c;
  return Decode(runs, 3, 6, &longs);
}

}  // namespace

bool funcCMC7Classify(CMC7CharRecord* record) {
  if (!record) return false;
  record->character = ByDistances(record->barMeasure);
  record->secondCharacter = ByWhiteRuns(record->whiteRuns);
  return record->character != kCMC7Unread || record->secondCharacter != kCMC7Unread;
}

namespace cmc7 {

bool Settle(CMC7CharRecord* record) {
  const bool read = funcCMC7Classify(record);
  if (record->character == kCMC7Unread) record->character = record->secondCharacter;
  return read;
}

}  // namespace cmc7
