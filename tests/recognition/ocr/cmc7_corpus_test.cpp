// The optical CMC7 reader over synthetic cheques: 300-dpi gray fronts,
// one imaging condition at a time, of two corpora: code lines in the
// stroke geometry of the standard, and code lines printed from the public
// CMC7 font of the shared folder. Truth is the printed line. Rates were
// measured once with these seeds and are frozen here as floors.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "tests/recognition/ocr/cmc7_fixtures.h"

namespace {

const int kLines = cmc7fix::CorpusSize(40);

struct Tally {
  int lines = 0, exact = 0, rejectsOnly = 0, substituted = 0, wrongLength = 0;
  int characters = 0, right = 0, confidentRight = 0, confidentWrong = 0;

  void Add(const std::string& truth, const cmc7fix::Read& r) {
    ++lines;
    if (r.text == truth) {
      ++exact;
    } else if (r.text.size() != truth.size()) {
      ++wrongLength;
    } else {
      bool sub = false;
      for (std::size_t i = 0; i < truth.size(); ++i)
        if (r.text[i] != '@' && r.text[i] != truth[i]) {
          sub = true;
          confidentWrong += r.confidences[i] >= '2';
        }
      ++(sub ? substituted : rejectsOnly);
    }
    for (std::size_t i = 0; i < truth.size(); ++i, ++characters) {
      const bool hit = i < r.text.size() && r.text[i] == truth[i];
      right += hit;
      confidentRight += hit && truth[i] != ' ' && r.confidences[i] >= '2';
    }
  }
  int Percent() const { return lines ? exact * 100 / lines : 0; }
  int CharPercent() const { return characters ? right * 100 / characters : 0; }
};

using Degrade = void (*)(synth::ImageSettings&, std::mt19937&);

struct Condition {
  const char* name;
  Degrade apply;
  int exactPercent;    // exact lines at least
  int charPercent;     // characters right in their places at least
  int substitutedMax;  // lines with a substitution at most
  int confidentMax;    // substituted characters of confidence 2 or more at most
};

double Uniform(std::mt19937& rng, double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); }

// Each document's front through the condition, read and tallied; the row
// of the accuracy table printed and held to its floors.
void ReadDeck(const char* corpus, const Condition& c, std::vector<synth::DocumentSpec> docs) {
  Tally t;
  for (synth::DocumentSpec& doc : docs) {
    std::mt19937 rng(doc.seed);
    doc.front = synth::ImageSettings{};
    doc.front.decorations = true;
    c.apply(doc.front, rng);
    const std::vector<std::uint8_t> image = cmc7fix::Cheque(doc);
    t.Add(cmc7fix::Expected(doc.codeLine), cmc7fix::OCR(cmc7fix::AsImage(image)));
  }
  std::printf("%-9s %-13s %3d%% lines exact, %3d%% characters right (%3d%% at confidence 2 or more) | %2d rejects "
              "only, %2d substituted (%d confident characters), %2d wrong length\n",
              corpus, c.name, t.Percent(), t.CharPercent(), t.characters ? t.confidentRight * 100 / t.characters : 0,
              t.rejectsOnly, t.substituted, t.confidentWrong, t.wrongLength);
  if (cmc7fix::kSanitized) return;
  EXPECT_GE(t.Percent(), c.exactPercent);
  EXPECT_GE(t.CharPercent(), c.charPercent);
  EXPECT_LE(t.substituted, c.substitutedMax);
  EXPECT_LE(t.confidentWrong, c.confidentMax);
}

std::string ConditionName(const ::testing::TestParamInfo<Condition>& info) {
  std::string name;
  for (const char* p = info.param.name; *p; ++p)
    if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
  return name;
}

// The synthesiser's CMC7 corpus (French layouts and random lines of all
// fifteen characters) in the glyph geometry of the standard.
class CMC7Corpus : public ::testing::TestWithParam<Condition> {};

TEST_P(CMC7Corpus, ReadsTheCodeLine) {
  ReadDeck("standard", GetParam(), synth::Corpus(61, 230, synth::Font::CMC7, kLines).docs);
}

// The imaging conditions, each on the synthesiser's defaults (blur 0.6
// pixel, noise 0.02, paper 0.90, ink 0.12; strokes 0.15 mm wide, under two
// pixels at 300 dpi).
void Nominal(synth::ImageSettings&, std::mt19937&) {}
void Blur(synth::ImageSettings& s, std::mt19937& r) { s.blurSigma = Uniform(r, 0.6, 0.85); }
void HeavyBlur(synth::ImageSettings& s, std::mt19937& r) { s.blurSigma = Uniform(r, 0.85, 1.0); }
void Noise(synth::ImageSettings& s, std::mt19937& r) { s.noise = Uniform(r, 0.03, 0.08); }
void Ink(synth::ImageSettings& s, std::mt19937& r) {
  s.ink = Uniform(r, 0.06, 0.22);
  s.paper = Uniform(r, 0.75, 0.95);
}
void LightInk(synth::ImageSettings& s, std::mt19937& r) { s.ink = Uniform(r, 0.22, 0.32); }
void StrokeWidth(synth::ImageSettings& s, std::mt19937& r) { s.inkSpread = Uniform(r, -0.0004, 0.0012); }
void Voids(synth::ImageSettings& s, std::mt19937& r) { s.voids = Uniform(r, 100, 600); }
void Stains(synth::ImageSettings& s, std::mt19937& r) {
  s.spots = Uniform(r, 2, 10);
  s.speckles = Uniform(r, 20, 200);
  s.scratches = static_cast<int>(Uniform(r, 0, 3));
}
void Skew(synth::ImageSettings& s, std::mt19937& r, double lo, double hi) {
  s.skewDeg = Uniform(r, lo, hi) * (r() & 1 ? 1 : -1);
}
void SkewHalf(synth::ImageSettings& s, std::mt19937& r) { Skew(s, r, 0, 0.5); }
void SkewOne(synth::ImageSettings& s, std::mt19937& r) { Skew(s, r, 0.5, 1); }
void SkewTwo(synth::ImageSettings& s, std::mt19937& r) { Skew(s, r, 1.5, 2); }
void ScannerMix(synth::ImageSettings& s, std::mt19937& r) {
  s.skewDeg = Uniform(r, -1, 1);
  s.blurSigma = Uniform(r, 0.4, 0.8);
  s.noise = Uniform(r, 0.01, 0.03);
  s.paper = Uniform(r, 0.82, 0.94);
  s.ink = Uniform(r, 0.08, 0.2);
  s.spots = Uniform(r, 0, 2);
  s.speckles = Uniform(r, 0, 20);
}

INSTANTIATE_TEST_SUITE_P(Conditions, CMC7Corpus,
                         ::testing::Values(Condition{"nominal", Nominal, 100, 100, 0, 0},
                                           Condition{"blur", Blur, 95, 97, 1, 0},
                                           Condition{"heavy blur", HeavyBlur, 0, 2, 0, 0},
                                           Condition{"noise", Noise, 100, 100, 0, 0},
                                           Condition{"ink", Ink, 100, 100, 0, 0},
                                           Condition{"light ink", LightInk, 27, 31, 0, 0},
                                           Condition{"stroke width", StrokeWidth, 97, 99, 0, 0},
                                           Condition{"voids", Voids, 100, 100, 0, 0},
                                           Condition{"stains", Stains, 87, 96, 2, 0},
                                           Condition{"skew 0.5", SkewHalf, 100, 100, 0, 0},
                                           Condition{"skew 1", SkewOne, 100, 100, 0, 0},
                                           Condition{"skew 2", SkewTwo, 22, 37, 0, 0},
                                           Condition{"scanner mix", ScannerMix, 92, 94, 0, 0}),
                         ConditionName);

// The same reader on code lines printed from the public CMC7 font of the
// shared folder, whose strokes follow each digit's outline as print does;
// digits 1 to 9 only, the ones its author vouches for, in the layout of
// the French cheque line with blanks for its symbols. The font's bars
// stand closer than the standard's: a character measures 23 columns at
// 300 dpi, outside the 25 to 34 of a whole one, so its characters come out
// at confidence 1 at best (the merge fills no magnetic reject from them);
// its strokes are thinner than the dark threshold sees whole, and where
// the first pass loses the pitch the line's last characters go missing.
std::string SharedCMC7Font() {
  const char* dir = std::getenv("QUOR_SHARED_DIR");
  const std::string path = dir ? std::string(dir) + "/fonts/CMC7.ttf" : std::string();
  return !path.empty() && std::filesystem::exists(path) ? path : std::string();
}

std::vector<synth::DocumentSpec> FontDeck(const std::string& font, int count) {
  std::vector<synth::DocumentSpec> docs;
  std::mt19937 rng(0xC3C7u);
  const auto digits = [&](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>('1' + rng() % 9);
    return s;
  };
  for (int i = 0; i < count; ++i) {
    synth::DocumentSpec d;
    d.seed = 7000u + static_cast<std::uint32_t>(i);
    d.font = synth::Font::CMC7;
    d.codeLineFontFile = font;
    d.codeLine = digits(7) + "  " + digits(12) + " " + digits(12);
    d.charJitterIn = Uniform(rng, 0, 0.002);
    docs.push_back(d);
  }
  return docs;
}

class CMC7FontCorpus : public ::testing::TestWithParam<Condition> {};

TEST_P(CMC7FontCorpus, ReadsTheCodeLine) {
  const std::string font = SharedCMC7Font();
  if (font.empty())
    GTEST_SKIP() << "shared font CMC7.ttf not found (QUOR_SHARED_DIR): the CMC7 font corpus is not read";
  ReadDeck("CMC7.ttf", GetParam(), FontDeck(font, kLines));
}

INSTANTIATE_TEST_SUITE_P(Conditions, CMC7FontCorpus,
                         ::testing::Values(Condition{"nominal", Nominal, 0, 59, 1, 1},
                                           Condition{"blur", Blur, 0, 6, 0, 0},
                                           Condition{"noise", Noise, 2, 48, 1, 0},
                                           Condition{"ink", Ink, 5, 42, 4, 0},
                                           Condition{"stroke width", StrokeWidth, 55, 81, 6, 0},
                                           Condition{"voids", Voids, 0, 56, 0, 0},
                                           Condition{"skew 0.5", SkewHalf, 0, 58, 1, 1},
                                           Condition{"skew 1", SkewOne, 2, 52, 3, 2},
                                           Condition{"scanner mix", ScannerMix, 25, 43, 1, 0}),
                         ConditionName);

}  // namespace
