// The optical CMC7 reader over synthetic cheques: 300-dpi gray fronts of
// the synthesiser's CMC7 corpus, one imaging condition at a time. Truth is
// the printed line. Rates were measured once with these seeds and are
// frozen here as floors.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "tests/recognition/ocr/cmc7_fixtures.h"

namespace {

const int kLines = cmc7fix::CorpusSize(40);

struct Tally {
  int lines = 0, exact = 0, rejectsOnly = 0, substituted = 0, wrongLength = 0;
  int characters = 0, right = 0, confidentWrong = 0;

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
    for (std::size_t i = 0; i < truth.size(); ++i, ++characters) right += i < r.text.size() && r.text[i] == truth[i];
  }
  int Percent() const { return lines ? exact * 100 / lines : 0; }
};

using Degrade = void (*)(synth::ImageSettings&, std::mt19937&);

struct Condition {
  const char* name;
  Degrade apply;
  int exactPercent;    // exact lines at least
  int substitutedMax;  // lines with a substitution at most
  int confidentMax;    // substituted characters of confidence 2 or more at most
};

double Uniform(std::mt19937& rng, double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); }

class CMC7Corpus : public ::testing::TestWithParam<Condition> {};

TEST_P(CMC7Corpus, ReadsTheCodeLine) {
  const Condition c = GetParam();
  const synth::Deck deck = synth::Corpus(61, 230, synth::Font::CMC7, kLines);
  Tally t;
  for (synth::DocumentSpec doc : deck.docs) {
    std::mt19937 rng(doc.seed);
    doc.front = synth::ImageSettings{};
    doc.front.decorations = true;
    c.apply(doc.front, rng);
    const std::vector<std::uint8_t> image = cmc7fix::Cheque(doc);
    t.Add(cmc7fix::Expected(doc.codeLine), cmc7fix::OCR(cmc7fix::AsImage(image)));
  }
  std::printf("%-16s %3d%% exact, %2d rejects only, %2d substituted (%d confident characters), %2d wrong length, "
              "characters %d of %d\n",
              c.name, t.Percent(), t.rejectsOnly, t.substituted, t.confidentWrong, t.wrongLength, t.right,
              t.characters);
  if (cmc7fix::kSanitized) return;
  EXPECT_GE(t.Percent(), c.exactPercent);
  EXPECT_LE(t.substituted, c.substitutedMax);
  EXPECT_LE(t.confidentWrong, c.confidentMax);
}

// The synthesiser's defaults: blur 0.6 pixel, noise 0.02, paper 0.90, ink
// 0.12; strokes 0.15 mm wide, under two pixels at 300 dpi.
INSTANTIATE_TEST_SUITE_P(
    Conditions, CMC7Corpus,
    ::testing::Values(
        Condition{"nominal", [](synth::ImageSettings&, std::mt19937&) {}, 100, 0, 0},
        Condition{"blur", [](synth::ImageSettings& s, std::mt19937& r) { s.blurSigma = Uniform(r, 0.6, 0.85); }, 95, 1, 0},
        Condition{"heavy blur", [](synth::ImageSettings& s, std::mt19937& r) { s.blurSigma = Uniform(r, 0.85, 1.0); }, 0, 0, 0},
        Condition{"noise", [](synth::ImageSettings& s, std::mt19937& r) { s.noise = Uniform(r, 0.03, 0.08); }, 100, 0, 0},
        Condition{"ink", [](synth::ImageSettings& s, std::mt19937& r) {
                    s.ink = Uniform(r, 0.06, 0.22);
                    s.paper = Uniform(r, 0.75, 0.95);
                  }, 100, 0, 0},
        Condition{"light ink", [](synth::ImageSettings& s, std::mt19937& r) { s.ink = Uniform(r, 0.22, 0.32); }, 27, 0, 0},
        Condition{"stroke width", [](synth::ImageSettings& s, std::mt19937& r) { s.inkSpread = Uniform(r, -0.0004, 0.0012); }, 97, 0, 0},
        Condition{"voids", [](synth::ImageSettings& s, std::mt19937& r) { s.voids = Uniform(r, 100, 600); }, 100, 0, 0},
        Condition{"stains", [](synth::ImageSettings& s, std::mt19937& r) {
                    s.spots = Uniform(r, 2, 10);
                    s.speckles = Uniform(r, 20, 200);
                    s.scratches = static_cast<int>(Uniform(r, 0, 3));
                  }, 87, 2, 0},
        Condition{"skew 0.5", [](synth::ImageSettings& s, std::mt19937& r) { s.skewDeg = Uniform(r, -0.5, 0.5); }, 100, 0, 0},
        Condition{"skew 1", [](synth::ImageSettings& s, std::mt19937& r) { s.skewDeg = Uniform(r, 0.5, 1) * (r() & 1 ? 1 : -1); }, 100, 0, 0},
        Condition{"skew 2", [](synth::ImageSettings& s, std::mt19937& r) { s.skewDeg = Uniform(r, 1.5, 2) * (r() & 1 ? 1 : -1); }, 22, 0, 0},
        Condition{"scanner mix", [](synth::ImageSettings& s, std::mt19937& r) {
                    s.skewDeg = Uniform(r, -1, 1);
                    s.blurSigma = Uniform(r, 0.4, 0.8);
                    s.noise = Uniform(r, 0.01, 0.03);
                    s.paper = Uniform(r, 0.82, 0.94);
                    s.ink = Uniform(r, 0.08, 0.2);
                    s.spots = Uniform(r, 0, 2);
                    s.speckles = Uniform(r, 0, 20);
                  }, 92, 0, 0}),
    [](const ::testing::TestParamInfo<Condition>& info) {
      std::string name;
      for (const char* p = info.param.name; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
      return name;
    });

}  // namespace
