// Both decoders on synthetic code lines: fixed-seed corpora per scanner
// model and font, nominal and stressed. The truth is the line that was
// drawn. Rates were measured once and are frozen here as floors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/param_store.h"
#include "micr/mrv_decoder.h"
#include "micr/yd_decoder.h"
#include "platform/synth/synth.h"
#include "platform/testing/sandbox.h"

namespace {

constexpr int kLines = 200;

std::string g_product;
int ReadProduct(char* text, size_t cap) {
  std::snprintf(text, cap, "%s", g_product.c_str());
  return 0;
}
int ReadSerial(char* text, size_t cap) {
  std::snprintf(text, cap, "%s", "000001");
  return 0;
}

// The product texts the devices give.
const char* ProductOf(int model) {
  switch (model) {
    case 220: return "Vantor Scanner Rk220";
    case 230: return "Vantor Scanner Rk230";
    case 240: return "Vantor Scanner Rk240";
    case 440: return "Vantor Scanner Rk440";
    default: return "Vantor Scanner LQ 30";
  }
}

int SecondRateOf(int model) { return model == 30 ? 74000 : model == 240 ? 70866 : 63200; }

std::string WithoutBlanks(const char* s) {
  std::string out;
  for (; *s; ++s)
    if (*s != ' ') out += *s;
  return out;
}

// Outcome of one decoder over a corpus.
struct Tally {
  int lines = 0, exact = 0, rejects = 0, substitutions = 0, incomplete = 0, confidentSubs = 0;
  void Add(const std::string& truth, const std::string& read, const std::string& conf = "") {
    ++lines;
    if (read == truth) {
      ++exact;
      return;
    }
    if (read.size() != truth.size()) {
      ++incomplete;
      return;
    }
    bool sub = false;
    for (size_t i = 0; i < read.size(); ++i)
      if (read[i] != '@' && read[i] != truth[i]) {
        sub = true;
        if (i < conf.size() && conf[i] == '9') ++confidentSubs;
      }
    ++(sub ? substitutions : rejects);
  }
  int Percent() const { return lines ? exact * 100 / lines : 0; }
};

struct Reads {
  std::string own, ownConf, second;
};

// One document through both decoders as the raw code-line event runs
// them: the second decoder gets its own copy, reversed on model 440.
Reads DecodeBoth(const synth::DocumentSpec& doc, int secondFont) {
  const std::vector<uint16_t> raw = synth::RenderWaveform(doc);
  std::vector<uint16_t> own(raw.begin(), raw.end()), second(raw.begin(), raw.end());
  own.resize(raw.size() + 512, 0);
  second.resize(raw.size() + 512, 0);
  if (doc.wave.model == 440)
    for (size_t k = 0; k < raw.size(); ++k) second[k] = raw[raw.size() - 1 - k];
  char text[100], conf[100];
  // The colour setting as the back end reads it.
  funcYDDecodeMICR(own.data(), static_cast<int>(raw.size() * 2), text, conf, {funcGetParam(119), 0, 0});
  int num = 1, den = 1;
  funcYDRateFix(&num, &den);
  MRVMICRSetFormat(3, 0, 0, 255, SecondRateOf(doc.wave.model) * den / num, 1, 0, 0);
  MRVMICRDecode(second.data(), static_cast<int>(raw.size()), secondFont, 0, 0);
  char line[200];
  MRVMICRGetCodeline(0, '@', line);
  Reads r;
  // Compare without blanks and the own decoder's leading font mark.
  for (int i = 0; text[i]; ++i)
    if (text[i] != ' ') r.own += text[i], r.ownConf += conf[i];
  r.second = line;
  return r;
}

// Prints one row of the accuracy table and holds it to its floors: exact
// lines at least, lines with a substitution at most.
void ReportAndCheck(const std::string& label, synth::Font font, const Tally& own, const Tally& second,
                    int ownPercent, int secondPercent, int ownSubs, int secondSubs) {
  std::printf("%s %s own: %3d%% exact, %3d rejects, %3d subs (%d confident), %3d incomplete | "
              "second: %3d%% exact, %3d rejects, %3d subs, %3d incomplete\n",
              label.c_str(), font == synth::Font::CMC7 ? "CMC7" : "E13B", own.Percent(), own.rejects,
              own.substitutions, own.confidentSubs, own.incomplete, second.Percent(), second.rejects,
              second.substitutions, second.incomplete);
  if (font == synth::Font::E13B) {
    EXPECT_GE(own.Percent(), ownPercent) << label;
    EXPECT_LE(own.substitutions, ownSubs) << label;
  }
  EXPECT_GE(second.Percent(), secondPercent) << label;
  EXPECT_LE(second.substitutions, secondSubs) << label;
}

// Both decoders over one document, its read added to the tallies.
void Read(const synth::DocumentSpec& doc, synth::Font font, Tally& own, Tally& second) {
  const std::string truth = WithoutBlanks(doc.codeLine.c_str());
  const Reads r = DecodeBoth(doc, font == synth::Font::CMC7 ? 1 : 2);
  if (font == synth::Font::E13B) own.Add(truth, r.own, r.ownConf);
  second.Add(truth, r.second);
}

// Conditions: the synthesiser's nominal head signal, the same at less
// than half the level (a head amplitude of 9000 counts, weak ink or a low
// gain), and its randomised stress.
enum class Condition { kNominal, kWeak, kStressed };

struct Floor {
  int model;
  synth::Font font;
  Condition condition;
  int ownPercent, secondPercent;  // exact lines at least
  int ownSubs, secondSubs;        // lines with a substitution at most
  int colour = 0;                  // "FRONT_IMG Color" (parameter 119), the waveform's colour mode
};

class Corpus : public ::testing::TestWithParam<Floor> {
 protected:
  plat::testing::Sandbox sandbox_;   // the parameter store writes the device settings file
  void SetUp() override {
    funcResetParamStore();
    g_product = ProductOf(GetParam().model);
    funcYDSetIdentityReaders(ReadProduct, ReadSerial);
    funcMRVResetStroke();
    funcSetParam(119, GetParam().colour);
  }
};

TEST_P(Corpus, ReadsTheDrawnLines) {
  const Floor f = GetParam();
  const synth::Deck deck = synth::Corpus(16, f.model, f.font, kLines);
  Tally own, second;
  for (synth::DocumentSpec doc : deck.docs) {
    if (f.condition != Condition::kStressed) {
      synth::WaveformSettings nominal;
      nominal.model = f.model;
      if (f.condition == Condition::kWeak) nominal.amplitude = 9000;
      nominal.colourMode = f.colour;
      doc.wave = nominal;
      doc.charJitterIn = 0;
    }
    Read(doc, f.font, own, second);
  }
  char label[64];
  std::snprintf(label, sizeof label, "model %3d colour %d %-8s", f.model, f.colour,
                f.condition == Condition::kStressed ? "stressed" : f.condition == Condition::kNominal ? "nominal" : "weak");
  ReportAndCheck(label, f.font, own, second, f.ownPercent, f.secondPercent, f.ownSubs, f.secondSubs);
}

using F = synth::Font;
using C = Condition;
// Floors: exact lines in per cent and lines with a substitution (of 200),
// own decoder then second decoder, as measured with these seeds.
INSTANTIATE_TEST_SUITE_P(Models, Corpus, ::testing::Values(
    Floor{220, F::E13B, C::kNominal, 92, 31, 12, 4},
    Floor{230, F::E13B, C::kNominal, 92, 31, 12, 4},
    Floor{240, F::E13B, C::kNominal, 96, 26, 5, 3},
    Floor{440, F::E13B, C::kNominal, 94, 31, 9, 4},
    Floor{30, F::E13B, C::kNominal, 97, 42, 3, 14},
    Floor{220, F::E13B, C::kWeak, 35, 0, 6, 3},
    Floor{230, F::E13B, C::kWeak, 35, 0, 6, 3},
    Floor{240, F::E13B, C::kWeak, 35, 0, 6, 3},
    Floor{440, F::E13B, C::kWeak, 39, 0, 5, 3},
    Floor{30, F::E13B, C::kWeak, 35, 0, 8, 3},
    Floor{220, F::E13B, C::kStressed, 31, 17, 85, 11},
    Floor{230, F::E13B, C::kStressed, 31, 17, 85, 11},
    Floor{240, F::E13B, C::kStressed, 42, 16, 71, 13},
    Floor{440, F::E13B, C::kStressed, 33, 17, 83, 11},
    Floor{30, F::E13B, C::kStressed, 40, 19, 77, 9},
    Floor{220, F::CMC7, C::kNominal, 0, 100, 200, 0},
    Floor{230, F::CMC7, C::kNominal, 0, 100, 200, 0},
    Floor{240, F::CMC7, C::kNominal, 0, 100, 200, 0},
    Floor{440, F::CMC7, C::kNominal, 0, 100, 200, 0},
    Floor{30, F::CMC7, C::kNominal, 0, 100, 200, 0},
    Floor{220, F::CMC7, C::kWeak, 0, 62, 200, 3},
    Floor{230, F::CMC7, C::kWeak, 0, 62, 200, 3},
    Floor{240, F::CMC7, C::kWeak, 0, 55, 200, 3},
    Floor{440, F::CMC7, C::kWeak, 0, 62, 200, 3},
    Floor{30, F::CMC7, C::kWeak, 0, 75, 200, 4},
    Floor{220, F::CMC7, C::kStressed, 0, 87, 200, 3},
    Floor{230, F::CMC7, C::kStressed, 0, 87, 200, 3},
    Floor{240, F::CMC7, C::kStressed, 0, 87, 200, 3},
    Floor{440, F::CMC7, C::kStressed, 0, 87, 200, 3},
    Floor{30, F::CMC7, C::kStressed, 0, 87, 200, 5},
    // Colour scans change the head's sample rate; both decoders follow it.
    Floor{220, F::E13B, C::kNominal, 93, 34, 9, 4, 1},
    Floor{230, F::E13B, C::kNominal, 97, 25, 3, 4, 2},
    Floor{440, F::E13B, C::kNominal, 97, 25, 3, 4, 2}),
    [](const ::testing::TestParamInfo<Floor>& info) {
      const Floor& f = info.param;
      const char* c = f.condition == C::kNominal ? "Nominal" : f.condition == C::kWeak ? "Weak" : "Stressed";
      return std::string(f.font == F::CMC7 ? "CMC7" : "E13B") + c + "Model" + std::to_string(f.model) +
             (f.colour ? "Colour" + std::to_string(f.colour) : "");
    });

// One stress axis at a time, half way along its range, the rest nominal:
// where each decoder gives way, and whether it then rejects or misreads.
struct AxisFloor {
  synth::Stress axis;
  const char* name;
  synth::Font font;
  int ownPercent, secondPercent;  // exact lines at least
  int ownSubs, secondSubs;        // lines with a substitution at most
};

class StressAxis : public ::testing::TestWithParam<AxisFloor> {
 protected:
  plat::testing::Sandbox sandbox_;
  void SetUp() override {
    funcResetParamStore();
    g_product = ProductOf(230);
    funcYDSetIdentityReaders(ReadProduct, ReadSerial);
    funcMRVResetStroke();
  }
};

TEST_P(StressAxis, ReadsOrRejects) {
  const AxisFloor f = GetParam();
  const synth::Deck deck = synth::StressDeck(31, 230, f.font, f.axis, 0.5, kLines / 2);
  Tally own, second;
  for (const synth::DocumentSpec& doc : deck.docs) {
    // The document was scanned with the "… Color" setting of its colour
    // mode: the decoders read that setting as parameter 119.
    funcSetParam(119, doc.wave.colourMode);
    Read(doc, f.font, own, second);
  }
  char label[64];
  std::snprintf(label, sizeof label, "axis %-14s", f.name);
  ReportAndCheck(label, f.font, own, second, f.ownPercent, f.secondPercent, f.ownSubs, f.secondSubs);
}

using S = synth::Stress;
// Floors as measured with these seeds: of 100 lines per axis.
INSTANTIATE_TEST_SUITE_P(Axes, StressAxis, ::testing::Values(
    AxisFloor{S::Speed, "speed", F::E13B, 42, 68, 54, 6},
    AxisFloor{S::Jitter, "jitter", F::E13B, 96, 85, 4, 3},
    AxisFloor{S::Noise, "noise", F::E13B, 36, 0, 42, 3},
    AxisFloor{S::CharStrength, "char-strength", F::E13B, 41, 91, 16, 3},
    AxisFloor{S::FieldStrength, "field-strength", F::E13B, 84, 82, 7, 3},
    AxisFloor{S::Skew, "skew", F::E13B, 97, 81, 3, 3},
    AxisFloor{S::Defects, "defects", F::E13B, 48, 38, 27, 7},
    AxisFloor{S::Baseline, "baseline", F::E13B, 96, 80, 4, 3},
    AxisFloor{S::Saturation, "saturation", F::E13B, 97, 91, 3, 4},
    AxisFloor{S::ColourMode, "colour", F::E13B, 97, 85, 3, 4},
    AxisFloor{S::Reversed, "reversed", F::E13B, 0, 0, 41, 51},
    AxisFloor{S::Speed, "speed", F::CMC7, 0, 100, 100, 0},
    AxisFloor{S::Jitter, "jitter", F::CMC7, 0, 100, 100, 0},
    AxisFloor{S::Noise, "noise", F::CMC7, 0, 100, 100, 0},
    AxisFloor{S::CharStrength, "char-strength", F::CMC7, 0, 100, 100, 0},
    AxisFloor{S::FieldStrength, "field-strength", F::CMC7, 0, 100, 100, 0},
    AxisFloor{S::Skew, "skew", F::CMC7, 0, 100, 100, 0},
    AxisFloor{S::Defects, "defects", F::CMC7, 0, 100, 100, 0},
    AxisFloor{S::Baseline, "baseline", F::CMC7, 0, 100, 100, 0},
    AxisFloor{S::Saturation, "saturation", F::CMC7, 0, 100, 100, 0},
    AxisFloor{S::ColourMode, "colour", F::CMC7, 0, 100, 100, 0},
    AxisFloor{S::Reversed, "reversed", F::CMC7, 0, 0, 100, 100}),
    [](const ::testing::TestParamInfo<AxisFloor>& info) {
      std::string name = info.param.name;
      name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
      return std::string(info.param.font == F::CMC7 ? "CMC7" : "E13B") + "_" + name;
    });

// A CMC7 line read as E13B by the own decoder, and an E13B line given to
// the second decoder with the automatic font, must not come out as
// confident misreads.
TEST(CorpusNegative, WrongFontGivesNoConfidentMisreads) {
  funcResetParamStore();
  g_product = "Vantor Scanner Rk230";
  funcYDSetIdentityReaders(ReadProduct, ReadSerial);
  const int lines = kLines / 2;
  int confident = 0, autoCMC7 = 0, autoE13B = 0;
  const synth::Deck cmc7 = synth::Corpus(23, 230, synth::Font::CMC7, lines);
  for (const synth::DocumentSpec& doc : cmc7.docs) {
    const Reads r = DecodeBoth(doc, 2);
    for (char c : r.ownConf) confident += c == '9';
  }
  const synth::Deck e13b = synth::Corpus(24, 230, synth::Font::E13B, lines);
  for (const synth::DocumentSpec& doc : e13b.docs) {
    const Reads r = DecodeBoth(doc, 0);
    if (funcMRVLastFont() == 1 && !r.second.empty()) ++autoCMC7;
    if (funcMRVLastFont() == 2) ++autoE13B;
  }
  std::printf("wrong font: %d confident own characters on %d CMC7 lines; automatic font took %d of %d "
              "E13B lines as CMC7, %d as E13B\n",
              confident, lines, autoCMC7, lines, autoE13B);
  EXPECT_LE(confident, 2);
  EXPECT_LE(autoCMC7, 2);
}

}  // namespace
