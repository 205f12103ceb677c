// Whole optical reads of synthetic cheques: fixed-seed corpora at 200,
// 240 and 300 dpi (and gray at 100 dpi), clean and degraded, through every
// form of input the library reads (Group 4 files and memory TIFFs, 1-bit
// images, gray images through the verification strip; upright and turned
// 180 degrees), and under the conditions where real print leaves the
// comfortable range: a light scanner threshold, thin ink, the transport's
// speed, the code line high above the image's bottom. The truth is the
// line the synthesiser printed. Each condition reports the lines read
// exactly, with a reject and with a confident wrong character, and per
// character the error rate, the rejects, the drops and the characters
// wrong by confidence (tests/recognition/ocr/e13b_score.h); a wrong
// character of confidence 2 or more is a confident one. The rates were
// measured once and are frozen here as floors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "imaging/tiff/tiff_g4.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/synth/random.h"
#include "platform/testing/sandbox.h"
#include "recognition/ocr/e13b_read.h"
#include "recognition/ocr_verify.h"
#include "tests/recognition/ocr/e13b_score.h"
#include "tests/recognition/ocr/e13b_support.h"

using namespace e13b_test;

namespace {

enum class Input { File, Memory, Raw, Raw180, File180, Gray8, Gray4 };
constexpr const char* kInputNames[] = {"G4 file", "MD: TIFF", "1-bit", "1-bit 180", "G4 file 180", "gray 8", "gray 4"};

// A condition's own departure from the default cheque.
using Variation = void (*)(synth::DocumentSpec&, synth::Rng&);

struct Condition {
  const char* name;
  int dpi;
  bool degraded;
  std::vector<Input> inputs;  // cycled over the documents
  bool gnuMicr = false;
  Variation vary = nullptr;
};

// The floors of a condition in percent: lines read exactly (at least),
// the character error rate, lines with a confident wrong character and
// characters wrong at confidence 2 or more (at most).
struct Floors {
  double exact, cer, linesConfident, charsConfident;
};

// The floors of all the documents, and of the few the sanitizer build
// reads.
struct Case {
  Condition condition;
  Floors floors, sanitizer;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.condition.name; }

// Documents of a condition: 150 clean and 150 degraded per resolution, 100
// of the outline font, 60 of each real-print condition; a few under the
// sanitizers, where the synthesiser is slow.
int Documents(const Condition& c) {
#if defined(__SANITIZE_ADDRESS__)
  (void)c;
  return 8;
#else
  return c.vary ? 60 : c.gnuMicr ? 100 : 150;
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
  if (c.vary) c.vary(doc, rng);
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
        const int written = funcCompressImageTIFF(fd, 0, image, true);
        win::_close(fd);
        if (written < 0) return -1;
        return funcOCRE13BFile("c:\\page.tif", 1, input == Input::File180 ? 2 : 0, text, conf, 0);
      }
      case Input::Memory:
        if (funcCompressImageMemTIFF(memoryName, image, true) != 1) return -1;
        return funcOCRE13BFile(memoryName, 1, 0, text, conf, 0);
      case Input::Raw: return funcOCRE13BImage(image, text, conf, 0);
      case Input::Raw180: return funcOCRE13BImage180(image, text, conf, 0);
      case Input::Gray8:
      case Input::Gray4: {
        char line[256] = "";
        char combined[256];
        int flag = -1;
        // The verification strip's threshold as a fresh ini file sets it.
        const int r =
            funcOCRMICRVerifyGrayThreshold(image, line, text, conf, combined, 96, &flag, 0, MICRVerifySettings{});
        return r;
      }
    }
    return -1;
  }
};

class E13BReadCorpus : public E13BFixture, public ::testing::WithParamInterface<Case> {};

TEST_P(E13BReadCorpus, LinesAndCharacters) {
  const Case& k = GetParam();
  if (k.condition.gnuMicr && GnuMicrFile().empty())
    GTEST_SKIP() << "shared font GnuMICR.ttf not found (QUOR_SHARED_DIR): the outline corpus is not measured";
  Reader reader;
  std::map<Input, LineScore> byInput;
  const int documents = Documents(k.condition);
  for (int d = 0; d < documents; ++d) {
    const Input input = k.condition.inputs[static_cast<std::size_t>(d) % k.condition.inputs.size()];
    const synth::DocumentSpec doc = Document(5000u + static_cast<std::uint32_t>(d), k.condition, input);
    char text[256] = "", conf[256] = "";
    const int r = reader.Read(doc, input, text, conf);
    ASSERT_GE(r, 0) << "document " << d << " not written";
    const LineScore s = ScoreLine(doc.codeLine, r, text, conf, &byInput[input]);
    // QUOR_CORPUS_LINES=1 shows every line not read exactly.
    if (!s.exact && std::getenv("QUOR_CORPUS_LINES") != nullptr)
      std::printf("  doc %3d %-11s r=%d\n    truth [%s]\n    read  [%s]\n    conf  [%s]\n", d,
                  kInputNames[static_cast<int>(input)], r, doc.codeLine.c_str(), text, conf);
  }
  std::printf("[%s] %d documents\n", k.condition.name, documents);
  PrintScoreHeader("input");
  LineScore all;
  for (const auto& [input, t] : byInput) {
    PrintScoreRow(kInputNames[static_cast<int>(input)], t);
    all.Add(t);
  }
  PrintScoreRow("all", all);
#if defined(__SANITIZE_ADDRESS__)
  const Floors& f = k.sanitizer;
#else
  const Floors& f = k.floors;
#endif
  EXPECT_GE(Pct(all.exact, all.lines), f.exact);
  EXPECT_LE(Pct(all.edits, all.chars), f.cer);
  EXPECT_LE(Pct(all.withConfident, all.lines), f.linesConfident);
  EXPECT_LE(Pct(all.WrongAtLeast(2), all.chars), f.charsConfident);
}

const std::vector<Input> kBilevel = {Input::File, Input::Memory, Input::Raw, Input::Raw180, Input::File180};
const std::vector<Input> kAll200 = {Input::File, Input::Memory, Input::Raw, Input::Raw180,
                                    Input::File180, Input::Gray8, Input::Gray4};
const std::vector<Input> kGray = {Input::Gray8, Input::Gray4};

// Where real print leaves the synthesiser's comfortable range, one
// departure each from the default cheque.
void LightThreshold(synth::DocumentSpec& d, synth::Rng& rng) { d.front.threshold = rng.Int(80, 100); }
void ThinInk(synth::DocumentSpec& d, synth::Rng& rng) { d.front.inkSpread = rng.Uniform(-0.002, -0.001); }
void TransportSpeed(synth::DocumentSpec& d, synth::Rng& rng) { d.front.scaleX = rng.Uniform(0.94, 1.06); }
void HighCodeLine(synth::DocumentSpec& d, synth::Rng& rng) { d.baselineIn = rng.Uniform(0.3, 0.4); }

// Measured once on the documents of each condition and on the first 8
// (which the sanitizer build reads), then set a little below each (above
// for the errors); where no line had a confident wrong character, one is
// let pass.
INSTANTIATE_TEST_SUITE_P(
    Synthetic, E13BReadCorpus,
    ::testing::Values(
        Case{{"clean 200 dpi", 200, false, kAll200}, {90, 0.5, 1, 0.05}, {99, 0.5, 13, 0.5}},
        Case{{"degraded 200 dpi", 200, true, kAll200}, {53, 24.5, 6, 0.2}, {49, 48, 13, 0.5}},
        Case{{"clean 240 dpi", 240, false, kBilevel}, {96, 0.2, 1, 0.05}, {99, 0.5, 13, 0.5}},
        Case{{"degraded 240 dpi", 240, true, kBilevel}, {63, 11, 4, 0.25}, {74, 21, 13, 1.5}},
        Case{{"clean 300 dpi", 300, false, kBilevel}, {94, 0.25, 1, 0.05}, {99, 0.5, 13, 0.5}},
        Case{{"degraded 300 dpi", 300, true, kBilevel}, {72, 9, 3.5, 0.12}, {74, 17, 13, 0.5}},
        Case{{"clean gray 100 dpi", 100, false, kGray}, {0.5, 83.5, 9, 0.55}, {0, 85.5, 13, 1.5}},
        Case{{"degraded gray 100 dpi", 100, true, kGray}, {3.5, 71.5, 5, 0.25}, {0, 85, 13, 1.5}},
        Case{{"GnuMICR clean 200 dpi", 200, false, kAll200, true}, {97, 0.1, 1, 0.05}, {99, 0.5, 13, 0.5}},
        Case{{"GnuMICR degraded 200 dpi", 200, true, kAll200, true}, {60, 21.5, 4, 0.26}, {49, 37.5, 13, 0.5}},
        Case{{"GnuMICR degraded 300 dpi", 300, true, kBilevel, true}, {79, 7, 4, 0.2}, {74, 13.5, 13, 0.5}},
        Case{{"light threshold 200 dpi", 200, false, kBilevel, false, LightThreshold}, {37, 5, 1, 0.06},
             {49, 3, 13, 0.5}},
        Case{{"light threshold 300 dpi", 300, false, kBilevel, false, LightThreshold}, {72, 1, 1, 0.06},
             {87, 1, 13, 0.5}},
        Case{{"thin ink 200 dpi", 200, false, kBilevel, false, ThinInk}, {24, 24.5, 9, 0.6}, {37, 16.5, 13, 0.5}},
        Case{{"transport speed 200 dpi", 200, false, kBilevel, false, TransportSpeed}, {96, 0.15, 1, 0.06},
             {99, 0.5, 13, 0.5}},
        Case{{"code line high 200 dpi", 200, false, kAll200, false, HighCodeLine}, {82, 1, 2.5, 0.08},
             {87, 1, 13, 0.5}}),
    [](const ::testing::TestParamInfo<Case>& info) { return CaseName(info.param.condition.name); });

}  // namespace
