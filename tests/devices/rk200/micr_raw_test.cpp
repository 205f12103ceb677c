// The raw code-line event: both magnetic decoders on the waveform, the
// second decoder's line in place of a poor own read with the automatic
// font, the merge of the two reads, and the code line handed out; end to
// end through the simulated scanner with synthetic cheques per model.
#include <cstring>
#include <string>
#include <vector>

#include "devices/rk200/rk200_events.h"
#include "devices/rk200/rk200_micr_raw.h"
#include "devices/rk200/rk200_scanning.h"
#include "micr/yd_decoder.h"
#include "platform/devices/zo2viv/zo2viv_synth.h"
#include "platform/synth/synth.h"
#include "tests/devices/rk200/rk200_fixture.h"

namespace rk200test {
namespace {

struct MergeRow {
  const char* name;
  const char* own;
  const char* second;
  const char* merged;
  int repaired, left;
};

class Merge : public ::testing::TestWithParam<MergeRow> {};

TEST_P(Merge, PlacesCharactersByTheRules) {
  const MergeRow& r = GetParam();
  char merged[256];
  std::memset(merged, 'x', sizeof merged);
  int repaired = -1, left = -1;
  funcMergeMICRReads(r.own, r.second, merged, &repaired, &left);
  EXPECT_STREQ(merged, r.merged);
  EXPECT_EQ(repaired, r.repaired);
  EXPECT_EQ(left, r.left);
}

const std::string kLong = std::string(60, '1') + " " + std::string(60, '2') + ";";

// clang-format off
INSTANTIATE_TEST_SUITE_P(Rules, Merge, ::testing::Values(
    MergeRow{"Equal", ":123456789:", ":123456789:", ":123456789:", 0, 0},
    MergeRow{"TransitAgainst4TakesThe4", ":123456789", "4123456789", "4123456789", 1, 0},
    MergeRow{"4AgainstTransitTakesTheTransit", "4123456789", ":123456789", ":123456789", 1, 0},
    MergeRow{"OwnRejectTakesTheDigit", "1234@6789", "123456789", "123456789", 1, 0},
    MergeRow{"SecondRejectKeepsTheOwn", "123456789", "1234@6789", "123456789", 0, 0},
    MergeRow{"FiveAgainstTwoKeepsTheOwn", "1235", "1232", "1235", 0, 0},
    MergeRow{"NoiseSetTakesTheSecond", "1230", "1236", "1236", 1, 0},
    MergeRow{"UnsettledDisagreementIsLeft", "1237", "1231", "1237", 0, 1},
    MergeRow{"ThreeRepairs", "@2@4@6", "123456", "123456", 3, 0},
    MergeRow{"OwnBlankPlaced", "123 456", "123456", "123 456", 0, 0},
    MergeRow{"SecondBlankSkipped", "123456", "123 456", "123456", 0, 0},
    // A line that has ended settles nothing: the own reject stays.
    MergeRow{"OwnRejectPastTheSecondEnd", "1234@", "1234", "1234@", 0, 0},
    MergeRow{"SecondRejectPastTheOwnEnd", "1234", "1234@", "1234", 0, 0},
    MergeRow{"OwnCharactersPastTheSecondEnd", "12345", "1234", "12345", 0, 1},
    MergeRow{"SecondCharactersPastTheOwnEnd", "1234", "12345", "1234", 0, 1},
    MergeRow{"LongLinesMergeWhole", kLong.c_str(), kLong.c_str(), kLong.c_str(), 0, 0}),
    [](const ::testing::TestParamInfo<MergeRow>& info) { return std::string(info.param.name); });
// clang-format on

// The merged line is used only with fewer than 3 repairs and nothing left,
// and the debug log says which line went on.
TEST_F(BackEndTest, MergedLineUsedOnlyWhenTheReadsNearlyAgree) {
  funcSetParam(117, 2);
  struct {
    const char *own, *second, *result;
    bool used;
    const char* log;
  } rows[] = {
      {"1234@6789", "123456789", "123456789", true, "Magnetic MICR Event, Repaired 1, Left 0"},
      {"123456789", "123456789", "123456789", true, "Magnetic MICR Review"},
      {"@2@4@6", "123456", "@2@4@6", false, "Ignored     => @2@4@6"},
      {"1237", "1231", "1237", false, "Magnetic MICR Event, Repaired 0, Left 1"},
  };
  for (const auto& r : rows) {
    char own[256];
    std::snprintf(own, sizeof own, "%s", r.own);
    EXPECT_EQ(funcTakeMergedReads(own, r.second), r.used) << r.own;
    EXPECT_STREQ(own, r.result);
    EXPECT_NE(sandbox_.readFile("C:\\TEMP\\quorapi.log").find(r.log), std::string::npos) << r.log;
  }
}

std::string g_product;
int ReadProduct(char* text, size_t cap) {
  std::snprintf(text, cap, "%s", g_product.c_str());
  return 0;
}
int ReadSerial(char* text, size_t cap) {
  std::snprintf(text, cap, "%s", "000001");
  return 0;
}

std::string WithoutBlanks(const std::string& s) {
  std::string out;
  for (char c : s)
    if (c != ' ') out += c;
  return out;
}

// The read holds the truth, rejects aside, and at most `rejects` of them.
::testing::AssertionResult ReadsTruth(const std::string& read, const std::string& truth, int rejects) {
  const std::string r = WithoutBlanks(read), t = WithoutBlanks(truth);
  int seen = 0;
  bool same = r.size() == t.size();
  for (size_t k = 0; same && k < r.size(); ++k) {
    if (r[k] == '@') ++seen;
    else same = r[k] == t[k];
  }
  if (same && seen <= rejects) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "read " << r << " for " << t;
}

// A synthetic cheque at full head amplitude.
synth::DocumentSpec Cheque(uint32_t seed, int model, synth::Font font) {
  synth::DocumentSpec doc = synth::Corpus(seed, model, font, 1).docs.at(0);
  synth::WaveformSettings wave;
  wave.model = model;
  wave.amplitude = 20000;
  doc.wave = wave;
  doc.charJitterIn = 0;
  return doc;
}

int g_ready = 0;
int CountReady(win::DWORD flags) {
  if (flags == STAT_MICRRDY) ++g_ready;
  return 0;
}

class RawEvent : public BackEndTest {
 protected:
  void SetUp() override {
    BackEndTest::SetUp();
    funcSetParam(107, 2);   // "MICR: Format": the line as the event made it
    g_ready = 0;
    ASSERT_EQ(funcRK200SetUpCallBack(STAT_MICRRDY, CountReady), 1);
  }
  // The event as the device calls it, with the samples in the device's
  // order (model 440 the other way round).
  void Deliver(const synth::DocumentSpec& doc, int model) {
    g_iScannerModel = model;
    g_product = model == 440 ? "RK440" : model == 30 ? "CZE30" : "RK" + std::to_string(model);
    funcYDSetIdentityReaders(ReadProduct, ReadSerial);
    std::vector<uint16_t> samples = synth::RenderWaveform(doc);
    MICRWaveform record{samples.data(), static_cast<uint32_t>(samples.size() * 2)};
    funcRK200Session().iDocumentStatus = 0;
    cbMICRRaw(0, reinterpret_cast<std::uintptr_t>(&record));
  }
};

TEST_F(RawEvent, MissingRecordEndsTheEventAtOnce) {
  std::snprintf(funcRK200Session().RK200CodeLine, 256, "%s", "old");
  cbMICRRaw(0, 0);
  EXPECT_STREQ(funcRK200Session().RK200CodeLine, "");
  EXPECT_EQ(funcRK200Session().iDocumentStatus & kDocCodeline, 0);
  EXPECT_EQ(g_ready, 0);
}

TEST_F(RawEvent, EmptyWaveformGivesAnEmptyLineAndStillReports) {
  uint16_t none = 0;
  MICRWaveform empty{&none, 0};
  cbMICRRaw(0, reinterpret_cast<std::uintptr_t>(&empty));
  MICRWaveform odd{nullptr, 0xFFFFFFFFu};
  cbMICRRaw(0, reinterpret_cast<std::uintptr_t>(&odd));
  EXPECT_STREQ(funcRK200Session().RK200CodeLine, "");
  EXPECT_NE(funcRK200Session().iDocumentStatus & kDocCodeline, 0);
  EXPECT_EQ(g_ready, 2);
}

TEST_F(RawEvent, E13BReadByBothDecoders) {
  funcSetParam(2, 1);
  const synth::DocumentSpec doc = Cheque(31, 230, synth::Font::E13B);
  Deliver(doc, 230);
  EXPECT_EQ(WithoutBlanks(funcRK200Session().RK200CodeLine), WithoutBlanks(doc.codeLine));
  EXPECT_TRUE(ReadsTruth(funcInternalMRVLine(), doc.codeLine, 2));
  EXPECT_NE(funcRK200Session().iDocumentStatus & kDocCodeline, 0);
  EXPECT_EQ(g_ready, 1);
}

// Model 440 hands the samples out the other way round; the second decoder
// gets them turned back.
TEST_F(RawEvent, Model440SecondDecoderReadsTheTurnedSamples) {
  funcSetParam(2, 1);
  const synth::DocumentSpec doc = Cheque(32, 440, synth::Font::E13B);
  Deliver(doc, 440);
  EXPECT_TRUE(ReadsTruth(funcInternalMRVLine(), doc.codeLine, 2));
  EXPECT_EQ(WithoutBlanks(funcRK200Session().RK200CodeLine), WithoutBlanks(doc.codeLine));
}

TEST_F(RawEvent, AutomaticFontTakesTheCMC7LineForAPoorOwnRead) {
  funcSetParam(2, 2);
  const synth::DocumentSpec doc = Cheque(33, 230, synth::Font::CMC7);
  Deliver(doc, 230);
  EXPECT_EQ(MICRAutoFontE13B, 0);
  EXPECT_EQ(WithoutBlanks(funcRK200Session().RK200CodeLine), WithoutBlanks(doc.codeLine));
}

TEST_F(RawEvent, AutomaticFontKeepsAGoodOwnRead) {
  funcSetParam(2, 2);
  const synth::DocumentSpec doc = Cheque(34, 230, synth::Font::E13B);
  Deliver(doc, 230);
  EXPECT_EQ(MICRAutoFontE13B, 1);
  EXPECT_EQ(WithoutBlanks(funcRK200Session().RK200CodeLine), WithoutBlanks(doc.codeLine));
}

// A CMC7 line longer than the merge's former 80 characters replaces the
// own line whole.
TEST_F(RawEvent, LongSecondLineReplacesTheOwnLineWhole) {
  funcSetParam(2, 2);
  synth::DocumentSpec doc = Cheque(35, 230, synth::Font::CMC7);
  std::string line;
  for (int k = 0; k < 84; ++k) line += static_cast<char>('0' + (k * 7 + 3) % 10);
  doc.codeLine = line;
  doc.widthIn = 11.5;
  Deliver(doc, 230);
  EXPECT_EQ(MICRAutoFontE13B, 0);
  EXPECT_EQ(WithoutBlanks(funcRK200Session().RK200CodeLine), line);
}

// End to end: the device delivers the raw waveform of each cheque and the
// session's code line is the drawn one.
struct DeckRow {
  zo2viv::Model model;
  int number;
  int font;                  // "Font": 1 E13B, 2 automatic
  synth::Font printed;
  int exactAtLeast;          // of 10 documents
};

class RawDeck : public BackEndTest, public ::testing::WithParamInterface<DeckRow> {};

TEST_P(RawDeck, CodeLinesComeFromTheWaveform) {
  const DeckRow& r = GetParam();
  zo2viv::DeviceSetup setup;
  setup.model = r.model;
  Fresh(setup);
  g_iScannerModel = r.number;
  ASSERT_EQ(funcSetParamString(159, "YD"), 0);
  funcSetParam(107, 2);   // "MICR: Format": the line as the event made it
  funcSetParam(2, r.font);
  Connect();
  funcSetParam(1, 1);
  funcSetParam(43, 1);
  ASSERT_EQ(funcMRVWriteIniFileRK200(".\\rk2cfg.tmp"), 1);
  std::vector<zo2viv::Document> deck;
  std::vector<std::string> truth;
  for (int k = 0; k < 10; ++k) {
    const synth::DocumentSpec spec = Cheque(100 + static_cast<uint32_t>(k), r.number, r.printed);
    truth.push_back(WithoutBlanks(spec.codeLine));
    deck.push_back(zo2viv::FromSpec(spec));
  }
  zo2viv::LoadDeck(deck);
  ASSERT_EQ(funcRK200SetUpCallBack(STAT_MICRRDY, CountReady), 1);
  int exact = 0;
  for (int k = 0; k < 10; ++k) {
    funcRK200Session().iDocumentStatus = 0;
    // Model 440 is armed for each document; the others stay armed after
    // the callback registration.
    if (k > 0 || r.number == 440) {
      ASSERT_EQ(funcRK200Update(0x1), 1);
    }
    plat::AdvanceClock(1500);
    ASSERT_NE(funcRK200Session().iDocumentStatus & kDocCodeline, 0) << k;
    const std::string read = WithoutBlanks(funcRK200Session().RK200CodeLine);
    exact += read == truth[k];
    EXPECT_NE(read, "") << k;
  }
  EXPECT_GE(exact, r.exactAtLeast);
  if (r.printed == synth::Font::CMC7) {
    EXPECT_EQ(MICRAutoFontE13B, 0);
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Models, RawDeck, ::testing::Values(
    DeckRow{zo2viv::Model::Rk220Zrn, 220, 1, synth::Font::E13B, 8},
    DeckRow{zo2viv::Model::Rk230, 230, 1, synth::Font::E13B, 8},
    DeckRow{zo2viv::Model::Rk240, 240, 1, synth::Font::E13B, 8},
    DeckRow{zo2viv::Model::Rk440, 440, 1, synth::Font::E13B, 8},
    DeckRow{zo2viv::Model::Rk230, 230, 2, synth::Font::E13B, 8},
    DeckRow{zo2viv::Model::Rk230, 230, 2, synth::Font::CMC7, 9},
    DeckRow{zo2viv::Model::Rk440, 440, 2, synth::Font::CMC7, 9}),
    [](const ::testing::TestParamInfo<DeckRow>& info) {
      return "Model" + std::to_string(info.param.number) + (info.param.font == 2 ? "Automatic" : "E13B") +
             (info.param.printed == synth::Font::CMC7 ? "CMC7" : "E13B");
    });
// clang-format on

}  // namespace
}  // namespace rk200test
