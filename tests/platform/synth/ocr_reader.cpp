// tesseract's word boxes (its "tsv" output) grouped into lines.
#include "tests/platform/synth/ocr_reader.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <tuple>

namespace ocr_test {

bool Available() { return std::system("command -v tesseract >/dev/null 2>&1") == 0; }

std::string TempImagePath(const std::string& stem, const std::string& extension) {
  static std::atomic<int> serial{0};
  return (std::filesystem::temp_directory_path() /
          (stem + "_" + std::to_string(getpid()) + "_" + std::to_string(serial++) + extension))
      .string();
}

std::vector<Line> ReadLines(const std::string& hostPath) {
  const std::string base = TempImagePath("ocr_reader", "");
  // One thread: the tests that read run side by side on a busy machine,
  // and a read should not depend on how many threads it got.
  const std::string command =
      "OMP_THREAD_LIMIT=1 tesseract '" + hostPath + "' '" + base + "' --psm 6 tsv >/dev/null 2>&1";
  std::vector<Line> lines;
  if (std::system(command.c_str()) != 0) return lines;
  std::ifstream in(base + ".tsv");
  std::string row;
  std::getline(in, row);  // the column names
  std::tuple<int, int, int> current{-1, -1, -1};
  while (std::getline(in, row)) {
    // level page block paragraph line word left top width height confidence text
    std::istringstream fields(row);
    int level = 0, page = 0, block = 0, par = 0, line = 0, word = 0, left = 0, top = 0, width = 0, height = 0;
    std::string confidence, text;
    fields >> level >> page >> block >> par >> line >> word >> left >> top >> width >> height >> confidence;
    std::getline(fields >> std::ws, text);
    if (level != 5 || text.empty()) continue;
    const std::tuple<int, int, int> at{block, par, line};
    if (lines.empty() || at != current) lines.emplace_back();
    current = at;
    lines.back().push_back(Text{text, left, top, left + width, top + height});
  }
  in.close();
  std::remove((base + ".tsv").c_str());
  return lines;
}

std::string Letters(const std::string& text) {
  std::string out;
  for (char c : text)
    if (std::isalnum(static_cast<unsigned char>(c))) out += c;
  return out;
}

std::size_t Distance(const std::string& a, const std::string& b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t up = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = up;
    }
  }
  return row[b.size()];
}

Text Closest(const std::vector<Line>& lines, const std::string& text, std::size_t* distance) {
  const std::string want = Letters(text);
  Text best;
  *distance = want.size();
  // A run starts and ends with a word of letters or digits: the specks a
  // reader takes for punctuation do not widen its box.
  auto word = [](const Text& w) { return !Letters(w.text).empty(); };
  for (const Line& line : lines)
    for (std::size_t first = 0; first < line.size(); ++first) {
      if (!word(line[first])) continue;
      Text run{"", line[first].left, line[first].top, line[first].right, line[first].bottom};
      for (std::size_t last = first; last < line.size(); ++last) {
        const Text& w = line[last];
        run.text += (last == first ? "" : " ") + w.text;
        run.left = std::min(run.left, w.left);
        run.top = std::min(run.top, w.top);
        run.right = std::max(run.right, w.right);
        run.bottom = std::max(run.bottom, w.bottom);
        if (!word(w)) continue;
        const std::size_t d = Distance(want, Letters(run.text));
        if (d < *distance || (d == *distance && best.text.empty())) {
          *distance = d;
          best = run;
        }
      }
    }
  return best;
}

}  // namespace ocr_test
