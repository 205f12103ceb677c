// The merge of the optical CMC7 read into the magnetic line: its rules on
// hand-made lines, its debug log, and what it makes of the reads the
// magnetic CMC7 decoder gives on stressed documents.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/param_store.h"
#include "micr/mrv_decoder.h"
#include "platform/testing/sandbox.h"
#include "tests/recognition/ocr/cmc7_fixtures.h"

namespace {

struct MergeCase {
  const char* what;
  const char* magnetic;
  const char* text;
  const char* confidences;
  const char* merged;
};

TEST(CMC7Merge, Rules) {
  const MergeCase cases[] = {
      {"agreeing lines", "<1234567<", "<1234567<", "444444444", "<1234567<"},
      {"a confident optical character fills a reject", "<12@4567<", "<1234567<", "444444444", "<1234567<"},
      {"confidence 2 is enough", "<12@4567<", "<1234567<", "444244444", "<1234567<"},
      {"confidence 1 is not", "<12@4567<", "<1234567<", "444144444", "<12@4567<"},
      {"the next characters must agree", "<12@9567<", "<1234567<", "444444444", "<12@9567<"},
      {"a reject at the end fills", "<123456@", "<1234567", "44444444", "<1234567"},
      {"a magnetic character stays", "<1294567<", "<1234567<", "444444444", "<1294567<"},
      {"an optical reject changes nothing", "<1234567<", "<12@4567<", "444044444", "<1234567<"},
      {"blanks on both sides", "<12 3@5 ", "<12 345", "4443444", "<12 345 "},
      {"a magnetic blank the optical text lacks", "<12 3@5", "<12345", "44444", "<12 345"},
      {"a reject where the optical read sees a gap stays", "<12@333<", "<12 333<", "44434444", "<12@333<"},
      {"an optical blank the magnetic line lacks", "<12@45", "<12 345", "4443444", "<12345"},
      {"the rest of a longer magnetic line is copied", "<123@56789", "<12", "444", "<123@56789"},
      {"a longer optical text ends with the magnetic line", "<1@", "<12345", "44444", "<1@"},
      {"nothing read optically", "<12@45", "", "", "<12@45"},
      {"nothing read magnetically", "", "<12345", "44444", ""},
      {"confidences shorter than the text", "<12@45", "<12345", "44", "<12@45"},
      // As the library hands lines out ("MICR: Format" 0): an 'E' in front
      // and no blanks.
      {"the format's leading E is kept and the rest paired", "E<12@4567<", "<12 34567<", "4443444444", "E<1234567<"},
  };
  for (const MergeCase& c : cases) {
    char out[64];
    std::memset(out, 'x', sizeof out);
    funcMergeCMC7MICR(c.magnetic, c.text, c.confidences, out, 0);
    EXPECT_STREQ(out, c.merged) << c.what;
  }
}

// True when more than 10 optical characters are confident; blanks, '?'
// and '@' never count.
TEST(CMC7Merge, ConfidentWhenMoreThanTenCharactersAre) {
  struct Case {
    const char* text;
    const char* confidences;
    bool confident;
  } cases[] = {
      {"12345678901", "44444444444", true},
      {"1234567890", "4444444444", false},
      {"12345678901", "44444144444", false},
      {"12345 678901", "222223222222", true},
      {"12345 @?7890", "444443444444", false},
      {"<1234567 890123>", "4444444344444444", true},
  };
  char out[64];
  for (const auto& c : cases) EXPECT_EQ(funcMergeCMC7MICR(c.text, c.text, c.confidences, out, 0), c.confident) << c.text;
}

// With bit value 2 of the "OCR MICR Verify Log" handed in the debug log
// gets the four lines and the counts; the store's setting plays no part.
TEST(CMC7Merge, DebugLogLines) {
  plat::testing::Sandbox sandbox;
  funcResetParamStore();
  char out[64];
  funcMergeCMC7MICR("<12@4567<9", "<1234567<8", "4444444444", out, 2);
  funcMergeCMC7MICR("<1234", "<1234", "44444", out, 2);
  const std::string log = sandbox.readFile("C:\\TEMP\\quorapi.log");
  for (const char* line : {" <12@4567<9\n", " <1234567<8\n", " 4444444444\n", " <1234567<9\n",
                           " iCount  11, iDiffs 001, iErrors 001, iFix 001  $\n",
                           " iCount   6, iDiffs 000, iErrors 000, iFix 000   \n"})
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
  funcSetParam(117, 2);
  funcMergeCMC7MICR("<1234", "<1234", "44444", out, 0);
  EXPECT_EQ(sandbox.readFile("C:\\TEMP\\quorapi.log"), log);
  funcResetParamStore();
}

// The magnetic CMC7 decoder's read of a document, as the code-line event
// hands it over (one blank for each run of blanks).
std::string MagneticRead(const synth::DocumentSpec& doc) {
  std::vector<std::uint16_t> samples = synth::RenderWaveform(doc);
  const int count = static_cast<int>(samples.size());
  samples.resize(samples.size() + 512, 0);
  MRVMICRSetFormat(3, 0, 0, 255, 63200, 1, 0, 0);
  MRVMICRDecode(samples.data(), count, 1, 0, 0);
  char line[256] = {};
  MRVMICRGetCodeline(1, '@', line);
  return line;
}

struct MergeTally {
  int lines = 0, magneticExact = 0, mergedExact = 0, confidentReads = 0;
  int magneticRejects = 0, filledRight = 0, filledWrong = 0;
  // Lines the magnetic read got longer or shorter than printed: there the
  // lockstep walk pairs characters that do not belong together.
  int misaligned = 0, filledMisaligned = 0;
  int changedOtherwise = 0;  // magnetic characters the merge replaced
};

// Magnetic reads of a stress deck against the optical reads of the same
// documents' fronts: what the merge fills and whether it fills it right.
MergeTally MergeDeck(const synth::Deck& deck) {
  MergeTally t;
  for (const synth::DocumentSpec& doc : deck.docs) {
    const std::string magnetic = MagneticRead(doc);
    const std::vector<std::uint8_t> front = cmc7fix::Cheque(doc);
    const cmc7fix::Read optical = cmc7fix::OCR(cmc7fix::AsImage(front));
    char merged[256];
    t.confidentReads += funcMergeCMC7MICR(magnetic.c_str(), optical.text.c_str(), optical.confidences.c_str(), merged, 0);
    const std::string truth = cmc7fix::Expected(doc.codeLine), out = merged;
    ++t.lines;
    t.magneticExact += magnetic == truth;
    t.mergedExact += out == truth;
    const bool aligned = magnetic.size() == truth.size();
    t.misaligned += !aligned;
    EXPECT_EQ(out.size(), magnetic.size());
    for (std::size_t i = 0; i < magnetic.size() && i < out.size(); ++i) {
      if (magnetic[i] != '@') {
        t.changedOtherwise += out[i] != magnetic[i];
        continue;
      }
      ++t.magneticRejects;
      if (out[i] == '@') continue;
      if (!aligned) ++t.filledMisaligned;
      else ++(out[i] == truth[i] ? t.filledRight : t.filledWrong);
    }
  }
  return t;
}

void Print(const char* label, double level, const MergeTally& t) {
  std::printf("%-14s %.2f: %3d lines, magnetic exact %3d, merged exact %3d, optical confident %3d | magnetic "
              "rejects %3d, filled right %3d, wrong %d | misaligned lines %2d, filled there %d\n",
              label, level, t.lines, t.magneticExact, t.mergedExact, t.confidentReads, t.magneticRejects,
              t.filledRight, t.filledWrong, t.misaligned, t.filledMisaligned);
}

struct MergeFloor {
  synth::Stress axis;
  const char* name;
  double level;
  int mergedExactAtLeast, filledRightAtLeast;
};

class CMC7MergeDeck : public ::testing::TestWithParam<MergeFloor> {};

// Floors as measured on these decks (40 documents each, model 230). Weak
// characters come out as rejects that the optical read fills; a weak
// field leaves runs of rejects, of which only those with an agreeing
// neighbour are filled; heavy noise adds rejects around the line and at
// its blanks, which stay; a document fed the other way round gives the
// decoder's misreads, which the merge keeps. No magnetic character is ever
// replaced, and no reject of a line read at its printed length is filled
// wrong.
TEST_P(CMC7MergeDeck, FillsRejectsRightAndKeepsTheRest) {
  funcResetParamStore();
  const MergeFloor f = GetParam();
  const MergeTally t =
      MergeDeck(synth::StressDeck(35, 230, synth::Font::CMC7, f.axis, f.level, cmc7fix::CorpusSize(40)));
  Print(f.name, f.level, t);
  EXPECT_EQ(t.changedOtherwise, 0);
  EXPECT_EQ(t.filledWrong, 0);
  EXPECT_EQ(t.confidentReads, t.lines);
  if (cmc7fix::kSanitized) return;
  EXPECT_GE(t.filledRight, f.filledRightAtLeast);
  EXPECT_GE(t.mergedExact, f.mergedExactAtLeast);
}

INSTANTIATE_TEST_SUITE_P(Decks, CMC7MergeDeck,
                         ::testing::Values(MergeFloor{synth::Stress::CharStrength, "char-strength", 1.0, 40, 4},
                                           MergeFloor{synth::Stress::FieldStrength, "field-strength", 1.0, 38, 1},
                                           MergeFloor{synth::Stress::Noise, "noise", 0.75, 34, 0},
                                           MergeFloor{synth::Stress::Noise, "noise", 1.0, 0, 0},
                                           MergeFloor{synth::Stress::Reversed, "reversed", 1.0, 0, 0}),
                         [](const ::testing::TestParamInfo<MergeFloor>& info) {
                           std::string name = info.param.name;
                           name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                           return name + std::to_string(static_cast<int>(info.param.level * 100));
                         });

}  // namespace
