/*
 * Scores one code-line read against its printed text and prints scores as table rows. ScoreLine
 * fills a score for a single line, its yes-or-no results held as 0 or 1, and adds it to an
 * optional running total, where these become counts of lines. Pct turns the counts into the
 * percentages of a row.
 */
#include "tests/recognition/ocr/e13b_score.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace e13b_test {

// Each field is summed by hand, so a field added to the struct needs its sum here or totals leave
// it at 0.
void LineScore::Add(const LineScore& o) {
  lines += o.lines, failed += o.failed, exact += o.exact, withRejects += o.withRejects;
  withConfident += o.withConfident, chars += o.chars, edits += o.edits, rejected += o.rejected;
  dropped += o.dropped, inserted += o.inserted;
  for (int c = 0; c < 5; ++c) wrong[c] += o.wrong[c];
}

int LineScore::WrongAtLeast(int confidence) const {
  int n = 0;
  // The clamp keeps the index inside the array: -1 sums all five levels, 7 gives level 4 alone.
  for (int c = std::clamp(confidence, 0, 4); c < 5; ++c) n += wrong[c];
  return n;
}

double Pct(int part, int whole) { return whole ? 100.0 * part / whole : 0.0; }

LineScore ScoreLine(const std::string& truthLine, int result, const char* text, const char* confidences,
                    LineScore* total) {
  LineScore s;
  s.lines = 1;
  std::string truth, read, q;
  for (char c : truthLine)
    if (c != ' ') truth += c;
  s.chars = static_cast<int>(truth.size());
  // A failed read costs the whole line, its text unread: 20 printed characters add 20 drops and 20
  // edits.
  if (result != 0) {
    s.failed = 1;
    s.dropped = s.edits = s.chars;
  } else {
    // Blanks go together with their confidences, so that q[i] still belongs to read[i].
    for (std::size_t i = 0; text[i]; ++i)
      if (text[i] != ' ') read += text[i], q += confidences[i];
    const std::size_t n = read.size(), m = truth.size();
    std::vector<std::vector<int>> d(n + 1, std::vector<int>(m + 1));
    for (std::size_t i = 0; i <= n; ++i) d[i][0] = static_cast<int>(i);
    for (std::size_t j = 0; j <= m; ++j) d[0][j] = static_cast<int>(j);
    for (std::size_t i = 1; i <= n; ++i)
      for (std::size_t j = 1; j <= m; ++j)
        d[i][j] = std::min({d[i - 1][j - 1] + (read[i - 1] == truth[j - 1] ? 0 : 1), d[i - 1][j] + 1, d[i][j - 1] + 1});
    s.edits = d[n][m];
    auto level = [&](std::size_t i) { return std::clamp(q[i] - '0', 0, 4); };
    std::size_t i = n, j = m;
    // Walks one cheapest alignment back from both ends, taking a pairing first on ties. Printed 12
    // read as 1@2 has distance 1: the 2s pair, the @ counts as a reject but not as inserted, and
    // the 1s pair.
    while (i > 0 || j > 0) {
      if (i > 0 && j > 0 && d[i][j] == d[i - 1][j - 1] + (read[i - 1] == truth[j - 1] ? 0 : 1)) {
        if (read[i - 1] == '@') ++s.rejected;
        else if (read[i - 1] != truth[j - 1]) ++s.wrong[level(i - 1)];
        --i, --j;
      } else if (i > 0 && d[i][j] == d[i - 1][j] + 1) {
        if (read[i - 1] == '@') {
          ++s.rejected;
        } else {
          ++s.wrong[level(i - 1)];
          ++s.inserted;
        }
        --i;
      } else {
        ++s.dropped;
        --j;
      }
    }
    s.exact = s.edits == 0 ? 1 : 0;
    s.withRejects = read.find('@') != std::string::npos ? 1 : 0;
    s.withConfident = s.WrongAtLeast(2) > 0 ? 1 : 0;
  }
  if (total != nullptr) total->Add(s);
  return s;
}

void PrintScoreHeader(const char* firstColumn) {
  std::printf("  %-16s %5s %6s %8s %8s %7s | %6s %6s %7s %7s %7s %7s | wrong at 0..4\n", firstColumn, "lines",
              "exact%", "rejects%", "wrong2%", "failed%", "chars", "CER%", "reject%", "drop%", "wrong2%", "wrong4%");
}

void PrintScoreRow(const char* label, const LineScore& s) {
  std::printf("  %-16s %5d %6.1f %8.1f %8.1f %7.1f | %6d %6.2f %7.2f %7.2f %7.2f %7.2f | %d %d %d %d %d\n", label,
              s.lines, Pct(s.exact, s.lines), Pct(s.withRejects, s.lines), Pct(s.withConfident, s.lines),
              Pct(s.failed, s.lines), s.chars, Pct(s.edits, s.chars), Pct(s.rejected, s.chars),
              Pct(s.dropped, s.chars), Pct(s.WrongAtLeast(2), s.chars), Pct(s.wrong[4], s.chars), s.wrong[0],
              s.wrong[1], s.wrong[2], s.wrong[3], s.wrong[4]);
}

}  // namespace e13b_test
