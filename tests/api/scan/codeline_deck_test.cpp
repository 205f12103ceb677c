// The code line each RK200-family model hands out through RIVUZada, over
// a deck of the demonstration's synthetic cheques, against the line that
// was drawn. A line may be read, or carry rejects; it may never hold a
// wrong character without a reject, which nobody downstream would see.
//
// QUOR_CODELINE_DECK=n scans n cheques a model in place of the default
// (a measurement: the table goes to stdout), QUOR_CODELINE_DECK_SEED
// another deck than the default's, QUOR_CODELINE_COLOUR_DECK=n n cheques
// for each colour setting, QUOR_CODELINE_DECK_ZRNSCAN=1 the deck through
// the best-image scan in place of RIVUZada; QUOR_CODELINE_DECK_TRACE=1
// prints, for each silently wrong line, the magnetic reads and their
// combination with the optical read from the debug log.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "api/include/quorapi.h"
#include "api/library_reset.h"
#include "core/param_ids.h"
#include "core/state.h"
#include "devices/rk200/rk200_backend.h"
#include "platform/clock.h"
#include "platform/devices/zo2viv/zo2viv_synth.h"
#include "platform/paths.h"
#include "platform/system.h"
#include "platform/testing/sandbox.h"
#include "tests/api/scan/capture_fixture.h"

namespace {

using capturetest::Formatted;
using zo2viv::Model;

int EnvInt(const char* name, int otherwise) {
  const char* v = std::getenv(name);
  return v && *v ? std::atoi(v) : otherwise;
}

// How the lines of one model came out.
struct Tally {
  int lines = 0, exact = 0, rejected = 0, silentlyWrong = 0, failed = 0;
  std::vector<std::string> wrong, withRejects;   // "truth / read" of each such line
  void Add(const std::string& truth, const std::string& read) {
    ++lines;
    if (read == truth) ++exact;
    else if (read.find('@') != std::string::npos) ++rejected, withRejects.push_back(truth + " / " + read);
    else ++silentlyWrong, wrong.push_back(truth + " / " + read);
  }
};

struct ModelCase {
  Model model;
  int number;
};

// The library initialised for a connected scanner of the model, 200-dpi
// images, the settings otherwise as they come.
class CodeLineTest : public ::testing::Test {
 protected:
  void Start(const ModelCase& m) {
    if (g_bInitialised) QUORExit();
    funcRK200Disconnect();
    funcResetLibraryState();
    zo2viv::DeviceSetup setup;
    setup.model = m.model;
    zo2viv::Reset(setup);
    sandbox_.writeFile(".\\rk4cfg.tmp", "");
    sandbox_.writeFile("C:\\WINDOWS\\rivuzada.ini",
                       std::string("[SCANNER]\r\nType=") + (m.number == 30 ? "30" : "200") + "\r\n");
    win::CreateDirectoryA(".\\images", nullptr);
    ASSERT_EQ(QUORInit(), 1);
    QUORSetParam(kParamResolution, 1);  // 200 dpi
    if (trace_) QUORSetParam(kParamOcrMicrVerifyLog, 2);
  }
  void TearDown() override {
    if (g_bInitialised) QUORExit();
    funcRK200Disconnect();
    zo2viv::Reset({});
    funcResetLibraryState();
  }

  // The debug log's host path; emptied before each cheque when tracing.
  std::string DebugLogPath() const {
    char dir[256] = "";
    win::GetTempPathA(sizeof dir, dir);
    return plat::TranslatePath(std::string(dir) + "quorapi.log");
  }

  // Scans the cheques in feeder loads of a few at a time (the device
  // draws what it hands over when a document enters its feeder).
  Tally Scan(const std::vector<synth::DocumentSpec>& cheques) {
    Tally t;
    constexpr std::size_t kLoad = 10;
    for (std::size_t first = 0; first < cheques.size(); first += kLoad) {
      std::vector<zo2viv::Document> load;
      for (std::size_t k = first; k < std::min(cheques.size(), first + kLoad); ++k)
        load.push_back(zo2viv::FromSpec(cheques[k]));
      zo2viv::LoadDeck(load);
      for (std::size_t k = first; k < first + load.size(); ++k) {
        if (trace_) std::remove(DebugLogPath().c_str());
        char frontSize[16], rearSize[16], line[128] = "", length[16];
        char bw[] = ".\\images\\f.tif", gray[] = ".\\images\\g.jpg";
        int unused = 0;
        const int r = bestImage_ ? (ZRNScan(bw, nullptr, gray, nullptr, line, &unused, &unused, nullptr) < 0)
                                 : RIVUZada(7, bw, frontSize, ".\\images\\b.tif", rearSize, line, length);
        plat::AdvanceClock(300);
        if (r != 0) {
          ++t.failed;
          continue;
        }
        const int before = t.lines - t.exact;
        t.Add(Formatted(cheques[k].codeLine), line);
        if ((trace_ && t.lines - t.exact > before) || traceAll_) {
          std::printf("---- cheque %zu: %s / %s\n", k, Formatted(cheques[k].codeLine).c_str(), line);
          if (FILE* f = std::fopen(DebugLogPath().c_str(), "r")) {
            char text[512];
            while (std::fgets(text, sizeof text, f)) std::fputs(text, stdout);
            std::fclose(f);
          }
        }
      }
    }
    return t;
  }

  plat::testing::Sandbox sandbox_;
  const bool trace_ = EnvInt("QUOR_CODELINE_DECK_TRACE", 0) != 0;
  const bool traceAll_ = EnvInt("QUOR_CODELINE_DECK_TRACE", 0) > 1;
  const bool bestImage_ = EnvInt("QUOR_CODELINE_DECK_ZRNSCAN", 0) != 0;
};

class CodeLineDeck : public CodeLineTest, public ::testing::WithParamInterface<ModelCase> {
 protected:
  void SetUp() override { Start(GetParam()); }
};

TEST_P(CodeLineDeck, NoWrongCharacterWithoutAReject) {
  const int count = EnvInt("QUOR_CODELINE_DECK", 12);
  const std::uint32_t seed = static_cast<std::uint32_t>(EnvInt("QUOR_CODELINE_DECK_SEED", 6200));
  const synth::Deck deck = synth::DefaultDeck(seed + static_cast<std::uint32_t>(GetParam().number), count);
  const Tally t = Scan(deck.docs);
  std::printf("model %3d: %4d lines, %4d exact (%5.1f%%), %4d with rejects, %4d wrong without a reject, "
              "%d scans failed\n",
              GetParam().number, t.lines, t.exact, t.lines ? 100.0 * t.exact / t.lines : 0.0, t.rejected,
              t.silentlyWrong, t.failed);
  for (const std::string& w : t.wrong) std::printf("  wrong: %s\n", w.c_str());
  if (trace_)
    for (const std::string& w : t.withRejects) std::printf("  rejects: %s\n", w.c_str());
  EXPECT_EQ(t.failed, 0);
  EXPECT_EQ(t.silentlyWrong, 0);
}

// Cheques of the decks whose lines were wrong without a reject, each
// through the step that let the wrong character stand.
TEST_F(CodeLineTest, ChequesThatHadAWrongCharacter) {
  struct Case {
    const char* why;
    ModelCase model;
    std::uint32_t deck;
    int index;
    const char* handedOut;   // nullptr: the line as printed
    bool bestImage = false;  // through ZRNScan (the YD verification) in place of RIVUZada
  };
  const Case cases[] = {
      // The magnetic read takes a '5' for a '4'; the optical read has
      // the '5' with confidence between agreeing neighbours.
      {"optical disagreement", {Model::Rk230, 230}, 6430, 8, "E:27378602@:36746258960<"},
      // The optical read lost the transit symbol and the digit after it:
      // the lines are compared from where they align.
      {"optical line lacks the first characters", {Model::Rk230, 230}, 6430, 1, nullptr},
      {"optical line lacks the first symbol", {Model::Ze30, 30}, 9130, 312,
       "E<@8258<:283928381:399098337<;0757246129;"},
      // Rejects in the optical transit field: the starts do not align.
      {"starts do not align", {Model::Rk215, 215}, 6415, 355, "E<3888<:130681111:8437038<9@20;5806930597;"},
      // The optical read has a blank for the dash.
      {"optical blank for a lost character", {Model::Rk230, 230}, 9330, 58, "E:254570713:792=@9137587<0493"},
      {"optical field gap before a repeated digit", {Model::Rk440, 440}, 6640, 297, "E:266843014:@560245<"},
      // The YD position walk: the magnetic reads disagree ('8' and '=')
      // where the optical read has another character near the position.
      {"own reads disputed at their position", {Model::Rk215, 215}, 6415, 109, nullptr, true},
      // The YD position walk: both magnetic reads have the drawn '6' and
      // the optical '5' near its position makes a confusion pair.
      {"optical character near another position", {Model::Rk220Mrv, 220}, 6420, 361, nullptr, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Start(c.model);
    const synth::DocumentSpec cheque = synth::DefaultDeck(c.deck, c.index + 1).docs.back();
    zo2viv::LoadDeck({zo2viv::FromSpec(cheque)});
    char frontSize[16], rearSize[16], line[128] = "", length[16];
    if (c.bestImage) {
      char bw[] = ".\\images\\f.tif", gray[] = ".\\images\\g.jpg";
      int unused = 0;
      ASSERT_GE(ZRNScan(bw, nullptr, gray, nullptr, line, &unused, &unused, nullptr), 0);
    } else {
      ASSERT_EQ(RIVUZada(7, ".\\images\\f.tif", frontSize, ".\\images\\b.tif", rearSize, line, length), 0);
    }
    EXPECT_EQ(line, c.handedOut ? std::string(c.handedOut) : Formatted(cheque.codeLine));
  }
}

// Colour scans: every "FRONT_IMG Color" and "REAR_IMG Color" (parameters
// 119 and 126) the caller can set, JPEG files as the demonstration's
// COLOR format writes them; the code line stays the drawn one.
TEST_P(CodeLineDeck, ColourSettingsKeepTheCodeLine) {
  const std::vector<synth::DocumentSpec> cheques =
      synth::DefaultDeck(5600, EnvInt("QUOR_CODELINE_COLOUR_DECK", 1)).docs;
  std::printf("model %3d, rows front colour, columns rear colour: lines exact/with rejects/wrong of %zu\n",
              GetParam().number, cheques.size());
  for (int front = 0; front < 3; ++front) {
    std::printf("  %d:", front);
    for (int rear = 0; rear < 3; ++rear) {
      SCOPED_TRACE(testing::Message() << "colour " << front << " " << rear);
      QUORSetParam(kParamFrontColor, front);
      QUORSetParam(kParamRearColor, rear);
      std::vector<zo2viv::Document> load;
      for (const synth::DocumentSpec& c : cheques) load.push_back(zo2viv::FromSpec(c));
      zo2viv::LoadDeck(load);
      Tally t;
      for (const synth::DocumentSpec& c : cheques) {
        char frontSize[16], rearSize[16], line[128] = "", length[16];
        // The front and the code line: the rear's setting still sets the
        // sampling, as the library's decoding expects.
        ASSERT_EQ(RIVUZadaGray(5, ".\\images\\f.jpg", frontSize, nullptr, rearSize, line, length, 4), 0);
        plat::AdvanceClock(300);
        EXPECT_EQ(line, Formatted(c.codeLine));
        t.Add(Formatted(c.codeLine), line);
      }
      std::printf(" %2d/%d/%d", t.exact, t.rejected, t.silentlyWrong);
    }
    std::printf("\n");
  }
}

INSTANTIATE_TEST_SUITE_P(Models, CodeLineDeck,
                         ::testing::Values(ModelCase{Model::Rk200Mrv, 200}, ModelCase{Model::Rk205, 205},
                                           ModelCase{Model::Rk215, 215}, ModelCase{Model::Rk220Mrv, 220},
                                           ModelCase{Model::Rk230, 230}, ModelCase{Model::Rk240, 240},
                                           ModelCase{Model::Rk440, 440}, ModelCase{Model::Ze30, 30}),
                         [](const ::testing::TestParamInfo<ModelCase>& info) {
                           return "RK" + std::to_string(info.param.number);
                         });

}  // namespace
