// The E13B reader's post-processing of the box list and the emitting of
// the code line.
#include "recognition/ocr/e13b_post.h"

#include <algorithm>
#include <utility>

#include "recognition/ocr/e13b_boxes.h"
#include "recognition/ocr/e13b_gaps.h"
#include "recognition/ocr/e13b_image.h"

namespace {

constexpr char kBlank = ' ';
constexpr char kReject = '@';
constexpr char kTransit = ':';
constexpr char kAmount = ';';

constexpr int kOverlapAllowed = 4;
constexpr int kOverlapConfident = 6;
constexpr int kOverlapHongKong = 9;
// Two competing blanks narrower than this together become one; narrower
// than kBlanksOne, one blank kE13BBlankWidth wide; otherwise two.
constexpr int kBlanksJoined = 25;
constexpr int kBlanksOne = 30;
constexpr int kSecondBlankOffset = 25;
// A character farther than this from the next one stands alone.
constexpr int kLoneDistance = 60;
// Every further this many pixels of a gap hold a missed character.
constexpr int kCharacterPitch = 25;
constexpr int kFieldSymbolOffset = 25;
constexpr int kFieldSymbolConfidence = 2;
constexpr int kTransitDigits = 9;
constexpr int kAmountDigits = 10;
// Positions of each field symbol that the completion looks at.
constexpr int kMaxFieldSymbols = 32;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The list's count, never outside 0 .. kOCRMaxBoxes.
int Count(const OCRCharBoxList& list) { return std::clamp(list.count, 0, kOCRMaxBoxes); }

// The box that stays of two that overlap too much, or both: whether c is
// kept and n becomes the current box (both kept); otherwise the survivor
// is c, the other one dropped.
bool Compete(OCRCharBox& c, OCRCharBox& n) {
  const bool cBlank = c.ch == kBlank, nBlank = n.ch == kBlank;
  if (cBlank && !nBlank) {
    c = n;
  } else if (nBlank && !cBlank) {
    // n is dropped
  } else if (c.confidence != n.confidence) {
    if (n.confidence > c.confidence) c = n;
  } else if (cBlank && nBlank) {
    const int lo = std::min(c.left, n.left), hi = std::max(c.right, n.right);
    c.left = lo;
    if (hi - lo < kBlanksJoined) {
      c.right = hi;
    } else if (hi - lo < kBlanksOne) {
      c.right = lo + kE13BBlankWidth;
    } else {
      c.right = lo + kE13BBlankWidth;
      n.left = lo + kSecondBlankOffset;
      n.right = hi;
      return true;
    }
  }
  // Equal confidence, not two blanks: the earlier box wins.
  return false;
}

// The gap search may put characters it found beside every box: the
// overlap a pair of neighbours may have and both stay.
bool BothStay(const OCRCharBox& c, const OCRCharBox& n, bool hongKong) {
  const int overlap = c.right - n.left;
  if (overlap <= kOverlapAllowed) return true;
  const bool confident = c.ch != kReject && n.ch != kReject && c.confidence >= 1 && n.confidence >= 1;
  if (!confident) return false;
  return overlap <= kOverlapConfident || (hongKong && overlap <= kOverlapHongKong);
}

bool RowsOverlap(const OCRCharBox& a, const OCRCharBox& b) { return a.bottom > b.top && a.top < b.bottom; }

// Walks from the field symbol at p over digits in direction step (not
// testing box `stop`); where the walk ends.
int WalkDigits(const OCRCharBoxList& list, int p, int step, int stop) {
  int i = p + step;
  while (i != stop && i >= 0 && i < list.count && IsDigit(list.boxes[i].ch)) i += step;
  return i;
}

// One field symbol read of a field of `digits` digits: the other one
// supplied where a reject stands for it, or appended at the end of the
// line. Whether the field now has both.
bool CompleteField(OCRCharBoxList& list, int p, char symbol, int digits) {
  const int span = digits + 1;
  if (p >= span) {
    const int i = WalkDigits(list, p, -1, 0);
    if (p - i == span && list.boxes[i].ch == kReject) {
      list.boxes[i].ch = symbol;
      list.boxes[i].confidence = kFieldSymbolConfidence;
      return true;
    }
  }
  const int i = WalkDigits(list, p, 1, -1);
  if (i - p != span) return false;
  if (i == list.count) {
    // Only where the symbol's place holds ink that was not read: on blank
    // paper after the last digit there is no symbol to supply.
    if (!funcOCRInkRightOf(list.boxes[list.count - 1])) return false;
    OCRCharBox added = list.boxes[list.count - 1];
    added.left += kFieldSymbolOffset;
    added.right += kFieldSymbolOffset;
    added.ch = symbol;
    added.confidence = kFieldSymbolConfidence;
    return funcOCRAppendBox(added);
  }
  if (list.boxes[i].ch != kReject) return false;
  list.boxes[i].ch = symbol;
  list.boxes[i].confidence = kFieldSymbolConfidence;
  return true;
}

}  // namespace

int funcOCRDropWeakBoxes() {
  OCRCharBoxList& list = funcOCRBoxList();
  const int n = Count(list);
  int kept = 0;
  for (int i = 0; i < n; ++i)
    if (list.boxes[i].confidence >= 2) list.boxes[kept++] = list.boxes[i];
  list.count = kept;
  return kept;
}

int funcOCRSortAndMerge(int hongKongRules) {
  OCRCharBoxList& list = funcOCRBoxList();
  const int n = Count(list);
  list.count = n;
  if (n == 0) return 0;
  // Exchange sort: every later box left of box i changes places with it,
  // so boxes with the same left edge keep an order the merge relies on.
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j)
      if (list.boxes[j].left < list.boxes[i].left) std::swap(list.boxes[i], list.boxes[j]);

  const bool hongKong = hongKongRules > 0;
  OCRCharBox c = list.boxes[0];
  int kept = 0;
  for (int k = 1; k < n; ++k) {
    OCRCharBox next = list.boxes[k];
    if (BothStay(c, next, hongKong) || Compete(c, next)) {
      list.boxes[kept++] = c;
      c = next;
    }
  }
  list.boxes[kept++] = c;
  list.count = kept;
  return kept;
}

int funcOCRAlignmentFilter() {
  OCRCharBoxList& list = funcOCRBoxList();
  const int n = Count(list);
  // The neighbours are those of the list as it stands now; the survivors
  // are written into a copy.
  OCRCharBox kept[kOCRMaxBoxes];
  int count = 0;
  for (int i = 0; i < n; ++i) {
    const OCRCharBox& c = list.boxes[i];
    bool keep = i == n - 1;
    if (!keep && c.ch != kBlank) {
      keep = RowsOverlap(c, list.boxes[i + 1]) || (i > 0 && RowsOverlap(c, list.boxes[i - 1]));
      if (!keep) {
        int j = i + 1;
        while (j < n && list.boxes[j].ch == kBlank) ++j;
        // Nothing but blanks after it: it stands alone as well.
        keep = j == n || c.right + kLoneDistance < list.boxes[j].left;
      }
    }
    if (keep) kept[count++] = c;
  }
  std::copy(kept, kept + count, list.boxes);
  list.count = count;
  return count;
}

int funcOCRTrimEnds() {
  OCRCharBoxList& list = funcOCRBoxList();
  const OCRWorkImage& image = funcOCRWorkImage();
  int n = Count(list);
  const int inch = image.resolution;
  for (int i = 0; i < n; ++i) {
    OCRCharBox& b = list.boxes[i];
    if (b.right >= inch) break;
    // A transit symbol that starts a field stays, whatever its confidence.
    if (b.ch == kTransit && !(i + 1 < n && list.boxes[i + 1].ch == kBlank)) break;
    if (b.ch != kBlank && b.confidence > 1) break;
    b.ch = kBlank;
  }
  while (n > 0) {
    const OCRCharBox& last = list.boxes[n - 1];
    const bool empty = last.ch == kReject || last.ch == kBlank;
    const bool weakAtEdge = last.confidence <= 1 && last.ch != kAmount && last.right + inch / 2 > image.width;
    if (!empty && !weakAtEdge) break;
    --n;
  }
  list.count = n;
  return n;
}

int funcOCRCompleteFields() {
  OCRCharBoxList& list = funcOCRBoxList();
  list.count = Count(list);
  int transits[kMaxFieldSymbols], amounts[kMaxFieldSymbols];
  int nTransit = 0, nAmount = 0;
  for (int i = 0; i < list.count; ++i) {
    if (list.boxes[i].ch == kTransit && nTransit < kMaxFieldSymbols) transits[nTransit++] = i;
    if (list.boxes[i].ch == kAmount && nAmount < kMaxFieldSymbols) amounts[nAmount++] = i;
  }
  if (nTransit == 2 && (nAmount == 0 || nAmount == 2)) return list.count;
  if (nTransit == 1) CompleteField(list, transits[0], kTransit, kTransitDigits);
  if (nAmount == 1) CompleteField(list, amounts[0], kAmount, kAmountDigits);
  return list.count;
}

int funcOCREmitLine(char* text, char* confidences, int maxChars, std::int32_t* positions, int positionCount) {
  const OCRCharBoxList& list = funcOCRBoxList();
  const int n = Count(list);
  int w = 0;
  auto put = [&](char ch, int confidence, std::int32_t right) {
    text[w] = ch;
    confidences[w] = static_cast<char>('0' + std::clamp(confidence, 0, 9));
    if (positions != nullptr && w < positionCount) positions[w] = right;
    ++w;
  };
  for (int i = 0; i < n && w < maxChars; ++i) {
    const OCRCharBox& b = list.boxes[i];
    put(b.ch != 0 ? b.ch : kReject, b.confidence, b.right);
    if (i + 1 == n) break;
    // The characters a wide gap must have held, as rejects; the line
    // ends at maxChars with them counted.
    for (int x = b.right; x + kCharacterPitch < list.boxes[i + 1].left && w < maxChars; x += kCharacterPitch)
      put(kReject, 0, b.right);
  }
  text[w] = '\0';
  confidences[w] = '\0';
  if (positions != nullptr)
    for (int k = w; k < positionCount; ++k) positions[k] = 0;
  return w;
}
