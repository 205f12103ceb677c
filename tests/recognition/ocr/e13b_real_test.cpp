// The optical E13B reader on real print: 710 code lines printed in
// magnetic ink on real cheques and scanned (cases/e13b-real in the shared
// folder: Group 4 pages at 200 dpi, the line in the clear band where a
// scanner delivers it, and the text as printed in manifest.tsv, ten of the
// lines corrected to their pages below). Each page is read as the library
// reads a front image, page 1, rotation 0. The rates were measured once
// and are frozen as floors; the sanitizer build reads every tenth line,
// with floors of its own.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "recognition/ocr/e13b_read.h"
#include "tests/recognition/ocr/e13b_score.h"
#include "tests/recognition/ocr/e13b_support.h"

using namespace e13b_test;

namespace {

struct RealLine {
  std::string file, truth;
};

// The corpus folder, or "" when the shared folder or the corpus is absent.
std::string RealLinesDir() {
  const char* dir = std::getenv("QUOR_SHARED_DIR");
  if (dir == nullptr) return {};
  const std::string path = std::string(dir) + "/cases/e13b-real";
  return std::filesystem::exists(path + "/manifest.tsv") ? path : std::string();
}

// Lines whose text in the manifest lacks a character the page shows
// printed, seen on the pages: the text as the manifest has it, and as
// printed. The test reads the printed text while the manifest still has
// the other.
struct Correction {
  const char* file;
  const char* manifest;
  const char* printed;
};
constexpr Correction kCorrections[] = {
    // the third '2' of "000=222=22<" (and of ":1222=")
    {"reallife_cgi_1212995577-0.tif", ":123456789:000=22=22<", ":123456789:000=222=22<"},
    {"reallife_cgi_1212995582-0.tif", ":123456789:000=22=22<", ":123456789:000=222=22<"},
    {"reallife_cgi_1212995618-0.tif", ":123456789:000=22=22<1001", ":123456789:000=222=22<1001"},
    {"reallife_cgi_1212995628-0.tif", ":123456789:000=22=22<", ":123456789:000=222=22<"},
    {"reallife_cgi_1212995644-0.tif", ":123456789:000=22=22<", ":123456789:000=222=22<"},
    {"reallife_cgi_1212995654-0.tif", ":123456789:000=22=22<", ":123456789:000=222=22<"},
    {"reallife_gi_1200254542-0.tif", ":122=1606:001=252328<", ":1222=1606:001=252328<"},
    // the on-us symbol that ends the line, whole on the page
    {"reallife_cgi_1212993084-0.tif", "<002374<:122016066:001464124", "<002374<:122016066:001464124<"},
    // the '0' after the first on-us symbol
    {"reallife_gi_1200254373-0.tif", "<70890<:022000868:28008295990552<", "<070890<:022000868:28008295990552<"},
    // two transit symbols between the fields
    {"reallife_gi_1200254771-0.tif", ":001002:123456789:222291231231<", ":001002::123456789:222291231231<"},
};

std::vector<RealLine> Manifest(const std::string& dir) {
  std::vector<RealLine> lines;
  std::ifstream in(dir + "/manifest.tsv");
  std::string row;
  std::getline(in, row);  // the header
  while (std::getline(in, row)) {
    if (!row.empty() && row.back() == '\r') row.pop_back();
    const std::size_t tab = row.find('\t');
    if (tab == std::string::npos) continue;
    RealLine line{row.substr(0, tab), row.substr(tab + 1)};
    for (const Correction& c : kCorrections)
      if (line.file == c.file && line.truth == c.manifest) line.truth = c.printed;
    lines.push_back(line);
  }
  return lines;
}

// The floors in percent: lines read exactly (at least); lines with a
// reject, the character error rate, characters wrong at confidence 2 or
// more and at 4 (at most).
struct Floors {
  double exact, linesWithRejects, cer, wrong2, wrong4;
};

#if defined(__SANITIZE_ADDRESS__)
constexpr int kEvery = 10;
constexpr Floors kFloors{57.6, 24.0, 8.9, 0.06, 0.06};
#else
constexpr int kEvery = 1;
constexpr Floors kFloors{45.1, 34.6, 12.3, 0.05, 0.03};
#endif

class E13BRealLines : public E13BFixture {};

TEST_F(E13BRealLines, CorpusFloors) {
  const std::string dir = RealLinesDir();
  if (dir.empty())
    GTEST_SKIP() << "real code lines not found (QUOR_SHARED_DIR/cases/e13b-real): the real-print corpus is not read";
  const std::vector<RealLine> lines = Manifest(dir);
  ASSERT_EQ(lines.size(), 710u) << "manifest.tsv of " << dir;
  LineScore total;
  const char* show = std::getenv("QUOR_CORPUS_LINES");
  for (std::size_t k = 0; k < lines.size(); k += kEvery) {
    const RealLine& line = lines[k];
    const std::string name = plat::HostToWinPath(dir + "/" + line.file);
    char text[256] = "", conf[256] = "";
    const int r = funcOCRE13BFile(name.c_str(), 1, 0, text, conf, 0);
    ASSERT_TRUE(r == kOCRRead || r == kOCRTooFewCharacters) << line.file << ": result " << r;
    const LineScore s = ScoreLine(line.truth, r, text, conf, &total);
    // QUOR_CORPUS_LINES=1 shows every line not read exactly, =all every line.
    if (show != nullptr && (!s.exact || std::string(show) == "all"))
      std::printf("  %s r=%d\n    truth [%s]\n    read  [%s]\n    conf  [%s]\n", line.file.c_str(), r,
                  line.truth.c_str(), text, conf);
  }
  std::printf("[real E13B lines] every %d of %zu\n", kEvery, lines.size());
  PrintScoreHeader("lines");
  PrintScoreRow("real print", total);
  EXPECT_GE(Pct(total.exact, total.lines), kFloors.exact);
  EXPECT_LE(Pct(total.withRejects, total.lines), kFloors.linesWithRejects);
  EXPECT_LE(Pct(total.edits, total.chars), kFloors.cer);
  EXPECT_LE(Pct(total.WrongAtLeast(2), total.chars), kFloors.wrong2);
  EXPECT_LE(Pct(total.wrong[4], total.chars), kFloors.wrong4);
}

}  // namespace
