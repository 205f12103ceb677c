// The E13B reader's post-processing on box lists set up by hand: sort and
// merge, the alignment filter, trimming, field completion and emitting.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/param_ids.h"
#include "core/param_store.h"
#include "micr/verify.h"
#include "recognition/ocr/e13b_image.h"
#include "recognition/ocr/e13b_image_internal.h"
#include "recognition/ocr/e13b_post.h"
#include "tests/recognition/ocr/e13b_support.h"

using namespace e13b_test;

namespace {


struct B {
  char ch;
  int left, right, confidence;
  int top = 100, bottom = 124;
};

void SetList(const std::vector<B>& boxes) {
  OCRCharBoxList& list = funcOCRBoxList();
  list = OCRCharBoxList{};
  for (const B& b : boxes) ASSERT_TRUE(funcOCRAppendBox({b.ch, b.left, b.top, b.right, b.bottom, b.confidence}));
}

// The list as "ch left-right/confidence" items.
std::string Describe() {
  std::string s;
  const OCRCharBoxList& list = funcOCRBoxList();
  for (int i = 0; i < list.count; ++i) {
    const OCRCharBox& b = list.boxes[i];
    char item[48];
    std::snprintf(item, sizeof item, "%s%c%d-%d/%d", s.empty() ? "" : " ", b.ch, b.left, b.right, b.confidence);
    s += item;
  }
  return s;
}

class E13BPost : public E13BFixture {
 protected:
  // The store's "MICR HongKong Rules", saved and current: not the merge's.
  static void SetStoredHongKong(int on) {
    ParamIntRow* row = funcFindParamRow(kParamMicrHongKongRules);
    row->saved = row->value = on;
  }
};

struct MergeCase {
  const char* name;
  std::vector<B> in;
  const char* out;
  int hongKong = 0;
};

TEST_F(E13BPost, SortAndMerge) {
  const MergeCase cases[] = {
      {"ConfidentThreeBeatsWeakerEight", {{'3', 100, 113, 4}, {'8', 102, 120, 2}}, "3100-113/4"},
      {"LaterMoreConfidentWins", {{'8', 100, 118, 2}, {'3', 105, 118, 4}}, "3105-118/4"},
      {"BlanksSpanning35Split", {{' ', 100, 120, 3}, {' ', 110, 135, 3}}, " 100-120/3  125-135/3"},
      {"BlanksSpanning22Join", {{' ', 100, 120, 3}, {' ', 110, 122, 3}}, " 100-122/3"},
      {"BlanksSpanning27BecomeOne", {{' ', 100, 120, 2}, {' ', 105, 127, 2}}, " 100-120/2"},
      {"BlankGivesWayToCharacter", {{' ', 100, 120, 3}, {'5', 108, 121, 2}}, "5108-121/2"},
      {"CharacterKeepsOffBlank", {{'5', 100, 113, 2}, {' ', 105, 125, 3}}, "5100-113/2"},
      {"SameCharacterTwiceKeepsFirst", {{'4', 100, 116, 3}, {'4', 102, 118, 3}}, "4100-116/3"},
      {"EqualDifferentCharactersKeepEarlier", {{'1', 100, 109, 3}, {'7', 101, 114, 3}}, "1100-109/3"},
      {"OverlapFourAlwaysStays", {{'@', 100, 113, 0}, {'2', 109, 119, 2}}, "@100-113/0 2109-119/2"},
      {"OverlapSixBetweenConfidentCharacters", {{'5', 100, 113, 2}, {'2', 107, 117, 2}}, "5100-113/2 2107-117/2"},
      {"OverlapSixWithRejectCompetes", {{'@', 100, 113, 2}, {'2', 107, 117, 2}}, "@100-113/2"},
      {"OverlapEightWithoutHongKong", {{'5', 100, 113, 4}, {'2', 105, 115, 3}}, "5100-113/4"},
      {"OverlapEightWithHongKong", {{'5', 100, 113, 4}, {'2', 105, 115, 3}}, "5100-113/4 2105-115/3", 1},
      {"OverlapTenEvenWithHongKong", {{'5', 100, 113, 3}, {'2', 103, 113, 4}}, "2103-113/4", 1},
      {"SortedByLeftEdge", {{'2', 200, 210, 4}, {'1', 100, 109, 4}, {'3', 150, 163, 4}},
       "1100-109/4 3150-163/4 2200-210/4"},
      // The exchange sort puts the later of two equal left edges first
      // when a box further on is exchanged with the first: that one wins.
      {"ExchangeOrderOfEqualEdges", {{'1', 100, 109, 3}, {'7', 100, 113, 3}, {'2', 50, 60, 4}},
       "250-60/4 7100-113/3"},
      {"Empty", {}, ""},
  };
  for (const MergeCase& c : cases) {
    // The store says the opposite; the rules handed in decide.
    SetStoredHongKong(1 - c.hongKong);
    SetList(c.in);
    const int n = funcOCRSortAndMerge(c.hongKong);
    EXPECT_EQ(Describe(), c.out) << c.name;
    EXPECT_EQ(n, funcOCRBoxList().count) << c.name;
  }
}

TEST_F(E13BPost, AlignmentFilterKeepsCharactersOnTheLine) {
  struct Case {
    const char* name;
    std::vector<B> in;
    const char* out;
  } cases[] = {
      {"BlanksGo", {{'1', 100, 109, 4}, {' ', 130, 150, 3}, {'2', 170, 180, 4}}, "1100-109/4 2170-180/4"},
      // A character above the line between two on it; the one before it
      // stays by the one before that.
      {"HighCloseCharacterGoes",
       {{'0', 70, 88, 4}, {'1', 100, 109, 4}, {'5', 130, 143, 3, 40, 64}, {'2', 170, 180, 4}},
       "070-88/4 1100-109/4 2170-180/4"},
      {"HighLoneCharacterStays",
       {{'0', 70, 88, 4}, {'1', 100, 109, 4}, {'5', 130, 143, 3, 40, 64}, {'2', 204, 214, 4}},
       "070-88/4 1100-109/4 5130-143/3 2204-214/4"},
      // Exactly 60 pixels to the next character is not alone.
      {"SixtyIsNotAlone",
       {{'0', 70, 88, 4}, {'1', 100, 109, 4}, {'5', 130, 143, 3, 40, 64}, {'2', 203, 213, 4}},
       "070-88/4 1100-109/4 2203-213/4"},
      // The neighbour that lines it up may be a blank.
      {"BlankNeighbourLinesUp",
       {{'0', 70, 88, 4}, {'1', 100, 109, 4}, {'5', 130, 143, 3, 40, 64}, {' ', 150, 170, 3, 40, 64},
        {'2', 180, 190, 4}},
       "070-88/4 1100-109/4 5130-143/3 2180-190/4"},
      // The distance counts to the next character, past blanks.
      {"DistancePastBlanks",
       {{'5', 130, 143, 3, 40, 64}, {' ', 150, 170, 3, 100, 124}, {'2', 204, 214, 4}}, "5130-143/3 2204-214/4"},
      // Neighbours are those of the list as it was: a character beside
      // one off the line goes with it.
      {"NeighbourOfTheOffLineCharacterGoes",
       {{'1', 100, 109, 4}, {'5', 130, 143, 3, 40, 64}, {'2', 170, 180, 4}}, "2170-180/4"},
      {"LastStaysOffTheLine", {{'1', 100, 109, 4}, {'2', 120, 130, 4}, {'5', 140, 153, 3, 40, 64}},
       "1100-109/4 2120-130/4 5140-153/3"},
      {"EarlierNeighbourLinesUp", {{'1', 100, 109, 4}, {'5', 120, 133, 3, 110, 134}, {'2', 140, 150, 4, 140, 164}},
       "1100-109/4 5120-133/3 2140-150/4"},
  };
  for (const auto& c : cases) {
    SetList(c.in);
    funcOCRAlignmentFilter();
    EXPECT_EQ(Describe(), c.out) << c.name;
  }
}

TEST_F(E13BPost, TrimmingTheEnds) {
  // A working image 1000 pixels wide at 200 dpi: the first inch ends at
  // column 200, the last half inch starts past column 900.
  ASSERT_TRUE(e13b::AllocateWorkImage(1000, 200, 200));
  struct Case {
    const char* name;
    std::vector<B> in;
    const char* out;
  } cases[] = {
      {"WeakStartBecomesBlanks", {{'7', 30, 43, 1}, {'@', 60, 73, 0}, {'1', 100, 109, 4}, {'2', 400, 410, 4}},
       " 30-43/1  60-73/0 1100-109/4 2400-410/4"},
      {"PastTheFirstInchStays", {{'7', 195, 208, 1}, {'2', 400, 410, 4}}, "7195-208/1 2400-410/4"},
      {"TransitBeforeCharacterStays", {{':', 30, 49, 0}, {'0', 60, 78, 1}, {'2', 400, 410, 4}},
       ":30-49/0 060-78/1 2400-410/4"},
      {"TransitBeforeBlankGoes", {{':', 30, 49, 1}, {' ', 60, 80, 2}, {'2', 400, 410, 4}},
       " 30-49/1  60-80/2 2400-410/4"},
      {"RejectsAndBlanksLeaveTheEnd", {{'2', 400, 410, 4}, {'@', 500, 513, 0}, {' ', 530, 550, 3}},
       "2400-410/4"},
      {"WeakSevenAtTheEdgeGoes", {{'2', 400, 410, 4}, {'7', 890, 903, 1}}, "2400-410/4"},
      {"WeakAmountAtTheEdgeStays", {{'2', 400, 410, 4}, {';', 890, 909, 1}}, "2400-410/4 ;890-909/1"},
      {"WeakSevenInsideStays", {{'2', 400, 410, 4}, {'7', 880, 900, 1}}, "2400-410/4 7880-900/1"},
      {"EverythingGoes", {{'@', 400, 410, 0}, {' ', 500, 520, 3}}, ""},
  };
  for (const auto& c : cases) {
    SetList(c.in);
    funcOCRTrimEnds();
    EXPECT_EQ(Describe(), c.out) << c.name;
  }
}

// Boxes 25 pixels apart from column 100, one per character of the text.
std::vector<B> Line(const std::string& text) {
  std::vector<B> boxes;
  int x = 100;
  for (char ch : text) {
    boxes.push_back({ch, x, x + 18, ch == '@' ? 0 : 4});
    x += 25;
  }
  return boxes;
}

std::string Text() {
  std::string s;
  const OCRCharBoxList& list = funcOCRBoxList();
  for (int i = 0; i < list.count; ++i) s += list.boxes[i].ch;
  return s;
}

// A page whose only ink is a symbol-sized block right of box `after` of
// a Line (none for after < 0).
void LoadPage(int after) {
  std::vector<std::uint8_t> raw = BlankRaw(1200, 200, 200);
  if (after >= 0) {
    const int right = 100 + 25 * after + 18;
    FillRect(raw, right + 10, 102, right + 15, 121);
  }
  ASSERT_EQ(funcOCRLoadRawImage(AsRaw(raw)), kOCRLoaded);
}

TEST_F(E13BPost, HalfReadFieldsAreCompleted) {
  struct Case {
    const char* in;
    const char* out;
    bool inkAfter = false;  // ink where the missing symbol would stand behind the last box
  } cases[] = {
      {":123456789@", ":123456789:"},
      {"@123456789:", ":123456789:"},
      {"12@123456789:", "12:123456789:"},
      {";1234567890@", ";1234567890;"},
      {"@1234567890;", ";1234567890;"},
      {":123456789", ":123456789:", true},
      {"12;1234567890", "12;1234567890;", true},
      // Nine digits end the line on blank paper: nothing was printed there.
      {":123456789", ":123456789"},
      {"12;1234567890", "12;1234567890"},
      // Not nine digits, or something else in the reject's place.
      {":12345678@", ":12345678@"},
      {":1234567890@", ":1234567890@"},
      {":1234567895", ":1234567895"},
      // Too close to the start for a field before it.
      {"@23456789:", "@23456789:"},
      {"0@123456789:", "0:123456789:"},
      // Both symbols read.
      {":123456789:;1234567890;", ":123456789:;1234567890;"},
      {":123456789:@1234567890;", ":123456789:;1234567890;"},
      {"@123456789:;1234567890@", ":123456789:;1234567890;"},
  };
  for (const auto& c : cases) {
    LoadPage(c.inkAfter ? static_cast<int>(std::strlen(c.in)) - 1 : -1);
    SetList(Line(c.in));
    funcOCRCompleteFields();
    EXPECT_EQ(Text(), c.out) << c.in << (c.inkAfter ? " with ink after it" : "");
  }
  // The appended symbol is the last box moved 25 pixels right.
  LoadPage(9);
  SetList(Line(":123456789"));
  funcOCRCompleteFields();
  const OCRCharBoxList& list = funcOCRBoxList();
  ASSERT_EQ(list.count, 11);
  EXPECT_EQ(list.boxes[10].left, list.boxes[9].left + 25);
  EXPECT_EQ(list.boxes[10].right, list.boxes[9].right + 25);
  EXPECT_EQ(list.boxes[10].confidence, 2);
  EXPECT_EQ(list.boxes[10].top, list.boxes[9].top);
}

TEST_F(E13BPost, NoFieldSymbolIsAppendedToAFullList) {
  std::vector<B> boxes;
  for (int i = 0; i < kOCRMaxBoxes - 10; ++i) boxes.push_back({'0', i * 20, i * 20 + 18, 4});
  std::vector<B> field = Line(":123456789");
  boxes.insert(boxes.end(), field.begin(), field.end());
  LoadPage(9);  // ink where the symbol belongs: only the list's room stops it
  SetList(boxes);
  EXPECT_EQ(funcOCRCompleteFields(), kOCRMaxBoxes);
  EXPECT_EQ(funcOCRBoxList().boxes[kOCRMaxBoxes - 1].ch, '9');
}

TEST_F(E13BPost, EmittingInsertsRejectsForGaps) {
  // Gaps (next left - right) of 25, 26, 50, 51, 75 and 76 pixels.
  SetList({{'1', 100, 109, 4}, {'2', 134, 144, 3}, {'3', 170, 183, 2}, {'4', 233, 249, 4}, {'5', 300, 313, 4},
           {'6', 388, 403, 4}, {0, 479, 490, 0}});
  char text[kOCRMaxTextChars + 1], confidences[kOCRMaxTextChars + 1];
  std::int32_t positions[kOpticalPositions];
  std::fill(std::begin(positions), std::end(positions), -1);
  const int n = funcOCREmitLine(text, confidences, kOCRMaxTextChars, positions, kOpticalPositions);
  EXPECT_STREQ(text, "12@3@4@@5@@6@@@@");
  EXPECT_STREQ(confidences, "4302040040040000");
  EXPECT_EQ(n, 16);
  const std::int32_t expected[] = {109, 144, 144, 183, 183, 249, 249, 249, 313, 313, 313, 403, 403, 403, 403, 490};
  for (int k = 0; k < n; ++k) EXPECT_EQ(positions[k], expected[k]) << k;
  for (int k = n; k < kOpticalPositions; ++k) ASSERT_EQ(positions[k], 0) << k;
}

TEST_F(E13BPost, EmittingStopsAt128CharactersWithTheRejects) {
  // 127 characters, then a gap of three missed characters before the
  // last: the line ends at 128, rejects included, and is terminated.
  std::vector<B> boxes;
  for (int i = 0; i < 127; ++i) boxes.push_back({'8', 30 + i * 20, 30 + i * 20 + 18, 4});
  boxes.push_back({'9', 30 + 126 * 20 + 18 + 100, 30 + 126 * 20 + 18 + 115, 4});
  SetList(boxes);
  char text[kOCRMaxTextChars + 8], confidences[kOCRMaxTextChars + 8];
  std::memset(text, 'x', sizeof text);
  std::memset(confidences, 'x', sizeof confidences);
  std::int32_t positions[kOpticalPositions];
  EXPECT_EQ(funcOCREmitLine(text, confidences, kOCRMaxTextChars, positions, kOpticalPositions), kOCRMaxTextChars);
  EXPECT_EQ(std::strlen(text), 128u);
  EXPECT_EQ(std::strlen(confidences), 128u);
  EXPECT_EQ(text[127], '@');
  EXPECT_EQ(text[kOCRMaxTextChars + 1], 'x');
}

}  // namespace
