// The box search and the two classifiers on synthetic cheques: fixed-seed
// corpora, clean and degraded, at 200, 240 and 300 dpi, through the raw
// image and the TIFF loads. The truth is where the synthesiser printed
// each character. Each classifier is measured per symbol, rejects and
// substitutions apart, and the tables are printed; the rates were
// measured once and are frozen here as floors.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>

#include "platform/synth/random.h"
#include "recognition/ocr/e13b_gaps.h"
#include "recognition/ocr/e13b_image.h"
#include "recognition/ocr/e13b_struct.h"
#include "tests/recognition/ocr/e13b_support.h"
#include "platform/testing/sandbox.h"

using namespace e13b_test;

namespace {

constexpr char kSymbols[] = "0123456789:;<=";

// One symbol's outcomes.
struct Tally {
  int n = 0;
  int correct = 0;      // read right with confidence 2 or more (structural: the one candidate)
  int weak = 0;         // read right with confidence 1
  int rejected = 0;     // '@', a blank, or several candidates
  int substituted = 0;  // another symbol with confidence 2 or more (structural: the one candidate)
  int weakSub = 0;      // another symbol with confidence 1
  int passed = 0;       // structural: no test held, handed to the probe-line classifier
  int unboxed = 0;      // structural: the box search made no box for it
  void Add(const Tally& o) {
    n += o.n, correct += o.correct, weak += o.weak, rejected += o.rejected, substituted += o.substituted;
    weakSub += o.weakSub, passed += o.passed, unboxed += o.unboxed;
  }
};
using Table = std::map<char, Tally>;

Tally Total(const Table& t, const char* symbols) {
  Tally all;
  for (const char* s = symbols; *s; ++s)
    if (t.count(*s)) all.Add(t.at(*s));
  return all;
}

double Pct(int part, int whole) { return whole ? 100.0 * part / whole : 0.0; }

enum class Load { Raw, Tiff, Tiff180 };

enum class Glyphs { Synthesiser, GnuMICR };

struct Condition {
  const char* name;
  int dpi;
  bool degraded;
  Load load;
  Glyphs glyphs = Glyphs::Synthesiser;
};

// A line that holds every symbol, with the field layout of a cheque or
// at random.
std::string Line(synth::Rng& rng) {
  std::string s;
  const int n = rng.Int(28, 40);
  for (int i = 0; i < n; ++i) {
    if (i > 0 && rng.Chance(0.08)) s += ' ';
    s += kSymbols[rng.Int(0, 13)];
  }
  return s;
}

synth::DocumentSpec Document(std::uint32_t seed, const Condition& c) {
  synth::Rng rng(seed * 7919u + 17u);
  synth::DocumentSpec doc = synth::DefaultDeck(seed, 1).docs[0];
  if (rng.Chance(0.5)) doc.codeLine = Line(rng);
  // Wide enough for the whole line.
  doc.widthIn = std::max(rng.Uniform(6.0, 7.5), doc.rightMarginIn + 0.125 * (static_cast<double>(doc.codeLine.size()) + 3));
  // The bottom of the cheque: the band the reader searches holds the code
  // line and nothing of the printing above it.
  doc.heightIn = 0.9;
  doc.front.decorations = false;
  doc.front.dpi = c.dpi;
  doc.front.bitsPerPixel = 1;
  doc.front.rotate180 = c.load == Load::Tiff180;
  if (c.glyphs == Glyphs::GnuMICR) doc.codeLineFontFile = GnuMicrFile();
  if (c.degraded) Degrade(doc, rng);
  return doc;
}

// The found box that lies on the printed character, or -1.
int BoxOn(const TruthBox& t) {
  const OCRCharBoxList& list = funcOCRBoxList();
  for (int i = 0; i < list.count; ++i) {
    const OCRCharBox& b = list.boxes[i];
    const int cx = (b.left + b.right) / 2, cy = (b.top + b.bottom) / 2;
    if (cx >= t.left - 2 && cx <= t.right + 2 && cy >= t.top - 4 && cy <= t.bottom + 4) return i;
  }
  return -1;
}

void Classify(Tally& t, char truth, char ch, int confidence) {
  const bool symbol = ch != '@' && ch != ' ' && ch != 0;
  if (ch == truth) ++(confidence >= 2 ? t.correct : t.weak);
  else if (symbol && confidence >= 2) ++t.substituted;
  else if (symbol && confidence == 1) ++t.weakSub;
  else ++t.rejected;
}

struct Outcome {
  Table structural, probe;
  int boxes = 0, strayBoxes = 0;
};

void Measure(const synth::DocumentSpec& doc, const Condition& c, const plat::testing::Sandbox& sb, Outcome& out) {
  std::vector<std::uint8_t> raw = RenderFront(doc);
  if (c.load == Load::Raw) {
    ASSERT_EQ(funcOCRLoadRawImage(AsRaw(raw)), kOCRLoaded);
  } else {
    WriteTiff(sb.hostPath("c:\\corpus.tif"), AsRaw(raw));
    ASSERT_EQ(funcOCRLoadTIFF("c:\\corpus.tif", 1, c.load == Load::Tiff180 ? 2 : 0), kOCRLoaded);
  }
  synth::DocumentSpec upright = doc;
  upright.front.rotate180 = false;  // the load turned it back
  std::vector<TruthBox> truth = TruthBoxes(upright);
  if (c.load == Load::Tiff180) {
    // Turned within the working image, which is larger than the page.
    const OCRWorkImage& work = funcOCRWorkImage();
    const int dx = work.width - AsRaw(raw)->width * 200 / c.dpi, dy = work.height - AsRaw(raw)->height * 200 / c.dpi;
    for (TruthBox& t : truth) t.left += dx, t.right += dx, t.top += dy, t.bottom += dy;
  }
  funcOCRRemoveSpecks();
  const int boxes = funcOCRFindBoxes();
  out.boxes += boxes;
  std::vector<bool> onTruth(static_cast<std::size_t>(boxes), false);
  for (const TruthBox& t : truth) {
    const int i = BoxOn(t);
    if (i >= 0) onTruth[static_cast<std::size_t>(i)] = true;
    if (t.ch < '0' || t.ch > '9') continue;
    Tally& s = out.structural[t.ch];
    ++s.n;
    if (i < 0) {
      ++s.unboxed;
      continue;
    }
    const unsigned found = funcOCRStructCandidates(funcOCRBoxList().boxes[i]);
    if (found == 0) ++s.passed;
    else if (std::popcount(found) > 1) ++s.rejected;
    else if (found == 1u << (t.ch - '0')) ++s.correct;
    else ++s.substituted;
  }
  for (bool b : onTruth) out.strayBoxes += b ? 0 : 1;
  // The probe-line classifier as the gap search uses it: the window right
  // of a neighbour that ends 8 pixels before the character, on the line's
  // baseline.
  for (const TruthBox& t : truth) {
    OCRCharBox cell{0, t.left - 28, t.bottom - 23, t.left - 8, t.bottom, 0};
    Tally& p = out.probe[t.ch];
    ++p.n;
    funcOCRLookRight(&cell, 1);
    Classify(p, t.ch, cell.ch, cell.confidence);
  }
}

void Print(const char* title, const Table& t, bool structural) {
  std::printf("%s\n", title);
  if (structural)
    std::printf("  sym     n  right%%  handed%%  reject%%  subst%%  unboxed%%\n");
  else
    std::printf("  sym     n  right%%  weak%%  reject%%  subst%%  weaksub%%\n");
  auto row = [&](const char* label, const Tally& s) {
    if (structural)
      std::printf("  %-4s %5d  %6.1f  %7.1f  %7.1f  %6.1f  %8.1f\n", label, s.n, Pct(s.correct, s.n),
                  Pct(s.passed, s.n), Pct(s.rejected, s.n), Pct(s.substituted, s.n), Pct(s.unboxed, s.n));
    else
      std::printf("  %-4s %5d  %6.1f  %5.1f  %7.1f  %6.1f  %8.1f\n", label, s.n, Pct(s.correct, s.n),
                  Pct(s.weak, s.n), Pct(s.rejected, s.n), Pct(s.substituted, s.n), Pct(s.weakSub, s.n));
  };
  for (const char* s = structural ? "0123456789" : kSymbols; *s; ++s) {
    const char label[2] = {*s, 0};
    if (t.count(*s)) row(label, t.at(*s));
  }
  row("all", Total(t, structural ? "0123456789" : kSymbols));
}

// The floors of one condition, in percent of the characters.
struct Floors {
  double structRight, structSubst;  // structural tests on the digits: at least, at most
  double probeRight, probeSubst;    // probe-line classifier in gap windows: at least, at most
  double boxed;                     // digits that got a box: at least
};

struct Case {
  Condition condition;
  Floors floors;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.condition.name; }

// Measured on the 40 documents of each condition (and on the first 10,
// which the sanitizer build runs), then lowered a little.
constexpr Floors kClean{97, 0.5, 98, 0.5, 99};
constexpr Floors kDegraded{80, 1, 89, 1, 93};

class E13BCorpus : public E13BFixture, public ::testing::WithParamInterface<Case> {};

// Fewer under the sanitizers, where the synthesiser is slow.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kDocuments = 10;
#else
constexpr int kDocuments = 40;
#endif

TEST_P(E13BCorpus, ClassifiersPerSymbol) {
  const Case& k = GetParam();
  if (k.condition.glyphs == Glyphs::GnuMICR && GnuMicrFile().empty())
    GTEST_SKIP() << "shared font GnuMICR.ttf not found (QUOR_SHARED_DIR): the outline corpus is not measured";
  plat::testing::Sandbox sb;
  Outcome out;
  for (int d = 0; d < kDocuments; ++d) {
    Measure(Document(1000u + static_cast<std::uint32_t>(d), k.condition), k.condition, sb, out);
    funcOCRFreeImage();
  }
  char title[160];
  std::snprintf(title, sizeof title, "[%s] structural digit tests on the found boxes (%d boxes, %d off the characters)",
                k.condition.name, out.boxes, out.strayBoxes);
  Print(title, out.structural, true);
  std::snprintf(title, sizeof title, "[%s] probe-line classifier in gap windows", k.condition.name);
  Print(title, out.probe, false);

  const Tally s = Total(out.structural, "0123456789"), p = Total(out.probe, kSymbols);
  EXPECT_GE(Pct(s.n - s.unboxed, s.n), k.floors.boxed);
  EXPECT_GE(Pct(s.correct, s.n), k.floors.structRight);
  EXPECT_LE(Pct(s.substituted, s.n), k.floors.structSubst);
  EXPECT_GE(Pct(p.correct, p.n), k.floors.probeRight);
  EXPECT_LE(Pct(p.substituted, p.n), k.floors.probeSubst);
}

INSTANTIATE_TEST_SUITE_P(
    Synthetic, E13BCorpus,
    ::testing::Values(Case{{"clean 200 dpi", 200, false, Load::Raw}, kClean},
                      Case{{"clean 300 dpi", 300, false, Load::Raw}, kClean},
                      Case{{"clean 240 dpi TIFF", 240, false, Load::Tiff}, kClean},
                      Case{{"degraded 200 dpi", 200, true, Load::Raw}, kDegraded},
                      Case{{"degraded 300 dpi", 300, true, Load::Raw}, kDegraded},
                      Case{{"degraded 300 dpi TIFF upside down", 300, true, Load::Tiff180}, kDegraded},
                      Case{{"GnuMICR clean 200 dpi", 200, false, Load::Raw, Glyphs::GnuMICR}, kClean},
                      Case{{"GnuMICR clean 300 dpi", 300, false, Load::Raw, Glyphs::GnuMICR}, kClean},
                      Case{{"GnuMICR degraded 200 dpi", 200, true, Load::Raw, Glyphs::GnuMICR}, kDegraded},
                      Case{{"GnuMICR degraded 300 dpi", 300, true, Load::Raw, Glyphs::GnuMICR}, kDegraded}),
    [](const ::testing::TestParamInfo<Case>& info) { return CaseName(info.param.condition.name); });

}  // namespace
