// How an optical code-line read came out against the line as printed: the
// two aligned by edit distance (blanks aside), and every character of the
// read counted as right, rejected, or wrong (substituted or inserted) at
// its confidence, every printed character the read lacks as dropped. A
// character wrong at confidence 2 or more is a confident one: the
// code-line combination fills a magnetic reject with it.
#pragma once
#include <string>

namespace e13b_test {

struct LineScore {
  int lines = 0;
  int failed = 0;          // the read answered other than 0
  int exact = 0;           // every printed character read, nothing else
  int withRejects = 0;     // lines whose read holds a '@'
  int withConfident = 0;   // lines with a character wrong at confidence 2 or more
  int chars = 0;           // printed characters
  int edits = 0;           // edit distance, summed (the character error rate's numerator)
  int rejected = 0;        // '@' read, in a character's place or inserted
  int dropped = 0;         // printed characters the read lacks (all of them for a failed read)
  int wrong[5] = {};       // substituted or inserted characters by confidence 0..4
  int inserted = 0;        // of those, the inserted ones

  void Add(const LineScore& o);
  int WrongAtLeast(int confidence) const;
};

double Pct(int part, int whole);

// Scores one read: result as the entry point answered it, text and
// confidences as it wrote them; truth as printed (blanks are ignored).
// The line's own score is returned, and added to *total when given.
LineScore ScoreLine(const std::string& truth, int result, const char* text, const char* confidences,
                    LineScore* total = nullptr);

// The header and one row of the table the corpus tests print: lines,
// exact, with rejects, with a confident wrong character, failed; per
// character the error rate, rejects, drops, and wrong ones at confidence
// >= 2 and at 4 (then 0..4 apart).
void PrintScoreHeader(const char* firstColumn);
void PrintScoreRow(const char* label, const LineScore& s);

}  // namespace e13b_test
