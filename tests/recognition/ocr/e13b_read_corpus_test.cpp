// Whole optical reads of synthetic cheques: fixed-seed corpora at 200,
// 240 and 300 dpi (and gray at 100 dpi), clean and degraded, through every
// form of input the library reads (Group 4 files and memory TIFFs, 1-bit
// images, gray images through the verification strip; upright and turned
// 180 degrees). The truth is the line the synthesiser printed. Each
// condition reports the lines read exactly, the lines with rejects, the
// lines with a character substituted at confidence 4, and per character
// the rejects and substitutions apart. The rates were measured once and
// are frozen here as floors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "imaging/tiff_g4.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/synth/random.h"
#include "platform/testing/sandbox.h"
#include "recognition/ocr/e13b_read.h"
#include "recognition/ocr_verify.h"
#include "tests/recognition/ocr/e13b_support.h"

using namespace e13b_test;

namespace {

enum class Input { File, Memory, Raw, Raw180, File180, Gray8, Gray4 };
constexpr const char* kInputNames[] = {"G4 file", "MD: TIFF", "1-bit", "1-bit 180", "G4 file 180", "gray 8", "gray 4"};

// How a line came out against its truth, characters aligned by edit
// distance (blanks aside).
struct LineTally {
  int lines = 0, failed = 0, exact = 0, withRejects = 0, withConfidentSub = 0;
  int chars = 0, rejected = 0, confidentSub = 0, weakSub = 0, missing = 0, extra = 0;
  void Add(const LineTally& o) {
    lines += o.lines, failed += o.failed, exact += o.exact, withRejects += o.withRejects;
    withConfidentSub += o.withConfidentSub, chars += o.chars, rejected += o.rejected;
    confidentSub += o.confidentSub, weakSub += o.weakSub, missing += o.missing, extra += o.extra;
  }
};

double Pct(int part, int whole) { return whole ? 100.0 * part / whole : 0.0; }

void Score(const std::string& truthLine, const char* text, const char* conf, int result, LineTally& t) {
  ++t.lines;
  std::string truth, read, q;
  for (char c : truthLine)
    if (c != ' ') truth += c;
  t.chars += static_cast<int>(truth.size());
  if (result != kOCRRead) {
    ++t.failed;
    t.missing += static_cast<int>(truth.size());
    return;
  }
  for (std::size_t i = 0; text[i]; ++i)
    if (text[i] != ' ') read += text[i], q += conf[i];
  const std::size_t n = read.size(), m = truth.size();
  std::vector<std::vector<int>> d(n + 1, std::vector<int>(m + 1));
  for (std::size_t i = 0; i <= n; ++i) d[i][0] = static_cast<int>(i);
  for (std::size_t j = 0; j <= m; ++j) d[0][j] = static_cast<int>(j);
  for (std::size_t i = 1; i <= n; ++i)
    for (std::size_t j = 1; j <= m; ++j)
      d[i][j] = std::min({d[i - 1][j - 1] + (read[i - 1] == truth[j - 1] ? 0 : 1), d[i - 1][j] + 1, d[i][j - 1] + 1});
  int rejects = 0, confident = 0;
  std::size_t i = n, j = m;
  while (i > 0 || j > 0) {
    if (i > 0 && j > 0 && d[i][j] == d[i - 1][j - 1] + (read[i - 1] == truth[j - 1] ? 0 : 1)) {
      if (read[i - 1] == '@') ++rejects;
      else if (read[i - 1] != truth[j - 1]) ++(q[i - 1] >= '4' ? confident : t.weakSub);
      --i, --j;
    } else if (i > 0 && d[i][j] == d[i - 1][j] + 1) {
      if (read[i - 1] == '@') ++rejects;
      else ++t.extra;
      --i;
    } else {
      ++t.missing;
      --j;
    }
  }
  t.rejected += rejects;
  t.confidentSub += confident;
  if (d[n][m] == 0) ++t.exact;
  if (read.find('@') != std::string::npos) ++t.withRejects;
  if (confident > 0) ++t.withConfidentSub;
}

struct Condition {
  const char* name;
  int dpi;
  bool degraded;
  std::vector<Input> inputs;  // cycled over the documents
  bool gnuMicr = false;
};

// The floors of a condition in percent: lines read exactly (at least),
// lines with a confident substitution and confidently substituted
// characters (at most).
struct Floors {
  double exact, linesConfidentSub, charsConfidentSub;
};

struct Case {
  Condition condition;
  Floors floors;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.condition.name; }

// Documents of a condition: 150 clean and 150 degraded per resolution, 100
// of the outline font; a few under the sanitizers, where the synthesiser
// is slow.
int Documents(const Condition& c) {
#if defined(__SANITIZE_ADDRESS__)
  (void)c;
  return 8;
#else
  return c.gnuMicr ? 100 : 150;
#endif
}

synth::DocumentSpec Document(std::uint32_t seed, const Condition& c, Input input) {
  synth::Rng rng(seed * 104729u + 3u);
  synth::DocumentSpec doc = synth::DefaultDeck(seed, 1).docs[0];
  doc.front.dpi = c.dpi;
  doc.front.bitsPerPixel = input == Input::Gray8 ? 8 : input == Input::Gray4 ? 4 : 1;
  doc.front.rotate180 = input == Input::Raw180 || input == Input::File180;
  if (c.gnuMicr) doc.codeLineFontFile = GnuMicrFile();
  if (c.degraded) Degrade(doc, rng);
  return doc;
}

struct Reader {
  plat::testing::Sandbox sandbox;
  std::vector<std::uint8_t> memory = std::vector<std::uint8_t>(std::size_t{4} << 20);
  char memoryName[64] = {};
  Reader() {
    plat::RegisterBuffer(memory.data(), memory.size());
    plat::FormatMemoryName(memory.data(), memoryName, sizeof memoryName);
  }
  ~Reader() { plat::UnregisterBuffer(memory.data()); }

  int Read(const synth::DocumentSpec& doc, Input input, char* text, char* conf) {
    std::vector<std::uint8_t> raw = synth::RenderRawImage(doc, false);
    const RawImage* image = AsRaw(raw);
    switch (input) {
      case Input::File:
      case Input::File180: {
        const int fd = win::_open("c:\\page.tif", win::oWrOnly | win::oCreat | win::oTrunc | win::oBinary,
                                  win::sIRead | win::sIWrite);
        if (fd < 0) return -1;
        const int written = funcCompressImageTIFF(fd, 0, image);
        win::_close(fd);
        if (written < 0) return -1;
        return funcOCRE13BFile("c:\\page.tif", 1, input == Input::File180 ? 2 : 0, text, conf);
      }
      case Input::Memory:
        if (funcCompressImageMemTIFF(memoryName, image) != 1) return -1;
        return funcOCRE13BFile(memoryName, 1, 0, text, conf);
      case Input::Raw: return funcOCRE13BImage(image, text, conf);
      case Input::Raw180: return funcOCRE13BImage180(image, text, conf);
      case Input::Gray8:
      case Input::Gray4: {
        char line[256] = "";
        char combined[256];
        int flag = -1;
        // The verification strip's threshold as a fresh ini file sets it.
        const int r = funcOCRMICRVerifyGrayThreshold(image, line, text, conf, combined, 96, &flag);
        return r;
      }
    }
    return -1;
  }
};

void PrintRow(const char* label, const LineTally& t) {
  std::printf("  %-14s %5d %6.1f %7.1f %8.1f %7.1f | %6d %7.2f %8.2f %7.2f %7.2f\n", label, t.lines,
              Pct(t.exact, t.lines), Pct(t.withRejects, t.lines), Pct(t.withConfidentSub, t.lines),
              Pct(t.failed, t.lines), t.chars, Pct(t.rejected, t.chars), Pct(t.confidentSub, t.chars),
              Pct(t.weakSub, t.chars), Pct(t.missing + t.extra, t.chars));
}

class E13BReadCorpus : public E13BFixture, public ::testing::WithParamInterface<Case> {};

TEST_P(E13BReadCorpus, LinesAndCharacters) {
  const Case& k = GetParam();
  if (k.condition.gnuMicr && GnuMicrFile().empty())
    GTEST_SKIP() << "shared font GnuMICR.ttf not found (QUOR_SHARED_DIR): the outline corpus is not measured";
  Reader reader;
  std::map<Input, LineTally> byInput;
  const int documents = Documents(k.condition);
  for (int d = 0; d < documents; ++d) {
    const Input input = k.condition.inputs[static_cast<std::size_t>(d) % k.condition.inputs.size()];
    const synth::DocumentSpec doc = Document(5000u + static_cast<std::uint32_t>(d), k.condition, input);
    char text[256] = "", conf[256] = "";
    const int r = reader.Read(doc, input, text, conf);
    ASSERT_GE(r, 0) << "document " << d << " not written";
    LineTally& tally = byInput[input];
    const int exactBefore = tally.exact;
    Score(doc.codeLine, text, conf, r, tally);
    // QUOR_CORPUS_LINES=1 shows every line not read exactly.
    if (tally.exact == exactBefore && std::getenv("QUOR_CORPUS_LINES") != nullptr)
      std::printf("  doc %3d %-11s r=%d\n    truth [%s]\n    read  [%s]\n    conf  [%s]\n", d,
                  kInputNames[static_cast<int>(input)], r, doc.codeLine.c_str(), text, conf);
  }
  std::printf("[%s] %d documents\n", k.condition.name, documents);
  std::printf("  %-14s %5s %6s %7s %8s %7s | %6s %7s %8s %7s %7s\n", "input", "lines", "exact%", "rejects%",
              "confsub%", "failed%", "chars", "reject%", "confsub%", "weaksub%", "lost%");
  LineTally all;
  for (const auto& [input, t] : byInput) {
    PrintRow(kInputNames[static_cast<int>(input)], t);
    all.Add(t);
  }
  PrintRow("all", all);
  EXPECT_GE(Pct(all.exact, all.lines), k.floors.exact);
  EXPECT_LE(Pct(all.withConfidentSub, all.lines), k.floors.linesConfidentSub);
  EXPECT_LE(Pct(all.confidentSub, all.chars), k.floors.charsConfidentSub);
}

const std::vector<Input> kBilevel = {Input::File, Input::Memory, Input::Raw, Input::Raw180, Input::File180};
const std::vector<Input> kAll200 = {Input::File, Input::Memory, Input::Raw, Input::Raw180,
                                    Input::File180, Input::Gray8, Input::Gray4};
const std::vector<Input> kGray = {Input::Gray8, Input::Gray4};

// Measured once on the documents of each condition and on the first 8
// (which the sanitizer build runs), then set a little below the lower of
// the two (above the higher for the substitutions).
INSTANTIATE_TEST_SUITE_P(
    Synthetic, E13BReadCorpus,
    ::testing::Values(Case{{"clean 200 dpi", 200, false, kAll200}, {87, 1, 0.1}},
                      Case{{"degraded 200 dpi", 200, true, kAll200}, {46, 4, 0.2}},
                      Case{{"clean 240 dpi", 240, false, kBilevel}, {93, 1, 0.1}},
                      Case{{"degraded 240 dpi", 240, true, kBilevel}, {59, 5, 0.25}},
                      Case{{"clean 300 dpi", 300, false, kBilevel}, {91, 1, 0.1}},
                      Case{{"degraded 300 dpi", 300, true, kBilevel}, {69, 14, 0.6}},
                      Case{{"clean gray 100 dpi", 100, false, kGray}, {0, 12, 0.7}},
                      Case{{"degraded gray 100 dpi", 100, true, kGray}, {0, 16, 0.7}},
                      Case{{"GnuMICR clean 200 dpi", 200, false, kAll200, true}, {95, 1, 0.1}},
                      Case{{"GnuMICR degraded 200 dpi", 200, true, kAll200, true}, {46, 5, 0.25}},
                      Case{{"GnuMICR degraded 300 dpi", 300, true, kBilevel, true}, {71, 14, 0.6}}),
    [](const ::testing::TestParamInfo<Case>& info) { return CaseName(info.param.condition.name); });

}  // namespace
