// The second decoder's CMC7 and E13B readers and its front end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "micr/mrv_decoder.h"
#include "tests/micr/mrv_fixtures.h"

namespace {

const std::string kCMC7 = "0123456789:;<=>";
const std::string kE13B = "0123456789:;<=";

class MRV : public ::testing::Test {
 protected:
  void SetUp() override {
    funcMRVResetStroke();
    MRVMICRSetFormat(1, 2, 0, 255, 50000, 1, 0, 0);  // 8-bit levels as they stand
  }
  std::string Decode(const std::vector<uint16_t>& v, int font, int mode = 2) {
    MRVMICRDecode(v.data(), static_cast<int>(v.size()), font, 0, 0);
    char out[200];
    MRVMICRGetCodeline(mode, '@', out);
    return out;
  }
};

// Stroke positions from a start and the intervals between them.
void SetStrokes(const std::vector<int>& intervals, const std::vector<int>& levels, int start = 100) {
  int* pos = funcMRVStrokePositions();
  int* lvl = funcMRVStrokeLevels();
  pos[0] = start;
  for (size_t k = 0; k < intervals.size(); ++k) pos[k + 1] = pos[k] + intervals[k];
  for (size_t k = 0; k <= intervals.size(); ++k) lvl[k] = k < levels.size() ? levels[k] : 40;
  pos[intervals.size() + 1] = 65535;
}

std::string DecodeGaps(const std::vector<int>& intervals, const char* table,
                       const std::vector<int>& levels = {}) {
  SetStrokes(intervals, levels);
  char line[201] = {};
  funcMRVDecodeGaps(static_cast<int>(intervals.size()) + 1, table, line);
  return line;
}

TEST_F(MRV, GapCodesNameTheCharacters) {
  funcMRVSetGapThresholds(10, 16);
  const MRVGapThresholds g = funcMRVGapThresholds();
  EXPECT_EQ(g.mid, 14);
  EXPECT_EQ(g.longMax, 20);
  EXPECT_EQ(g.sep, 22);
  const char* fwd = funcMRVForwardTable();
  const char* rev = funcMRVReverseTable();
  struct Case { std::vector<int> intervals; const char* table; const char* line; } cases[] = {
      {{10, 10, 16, 16, 10, 10}, fwd, "0"},
      {{10, 16, 16, 10, 10, 10}, fwd, "5"},
      {{10, 10, 10, 16, 16, 10}, fwd, "2"},   // a '5' turned round...
      {{10, 10, 10, 16, 16, 10}, rev, "5"},   // ...reads right through the turned table
      {{10, 10, 10, 10, 10, 10}, fwd, "@"},
      {{10, 10, 16, 16, 10, 10, 36, 16, 16, 10, 10, 10, 10}, fwd, "0>"},
      {{10, 10, 16, 16, 10, 10, 150, 16, 16, 10, 10, 10, 10}, fwd, "0 >"},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeGaps(c.intervals, c.table), c.line);
}

TEST_F(MRV, ExtraStrokeBeforeASeparatorIsDropped) {
  funcMRVSetGapThresholds(10, 16);
  const char* fwd = funcMRVForwardTable();
  // Eight strokes: a shallow first one, then a '0' whose last stroke is deep.
  EXPECT_EQ(DecodeGaps({10, 10, 10, 16, 16, 10, 10}, fwd, {120, 40, 40, 40, 40, 40, 40, 40}),
            "0");
  // Eight strokes, the last one shallow: it goes when the first is deep.
  EXPECT_EQ(DecodeGaps({10, 10, 16, 16, 10, 10, 10}, fwd, {40, 40, 40, 40, 40, 40, 40, 120}),
            "0");
}

TEST_F(MRV, StrokeNeedsAQuickRiseAfterItsDip) {
  funcMRVSetStrokeCheck(false);
  for (int riseAfter : {10, 24}) {
    std::vector<double> w(400, 0.0);
    mrvfix::Bump(w, 95, 80, 3);
    for (int i = 100; i < 100 + riseAfter; ++i) w[i] = -80;
    std::vector<uint16_t> v = mrvfix::Levels(w);
    int n = -1;
    funcMRVFindStrokes(v.data(), nullptr, static_cast<int>(v.size()), &n);
    EXPECT_EQ(n, riseAfter < 24 ? 1 : 0) << riseAfter;
  }
  funcMRVSetStrokeCheck(true);
}

TEST_F(MRV, StrokeAcceptedInAnEarlierPassDoesNotBlockTheSameStroke) {
  std::vector<double> w(400, 0.0);
  mrvfix::Bump(w, 95, 80, 3);
  for (int i = 100; i < 110; ++i) w[i] = -80;
  const std::vector<uint16_t> v = mrvfix::Levels(w);
  const int count = static_cast<int>(v.size());
  funcMRVSetStrokeCheck(false);
  int n = 0;
  ASSERT_EQ(funcMRVFindStrokes(v.data(), nullptr, count, &n), 1);
  const int centre = funcMRVStrokePositions()[0];
  // A learned template whose distances have one clear minimum where the
  // check looks for this stroke.
  MRVStroke* st = funcMRVStroke();
  st->learned = true;
  st->length = 14;
  st->meanDeviation = 20;
  std::vector<int> d(v.size());
  for (int i = 0; i < count; ++i) d[i] = std::min(100, 3 * std::abs(i - (centre - 3 * 14 / 4)));
  funcMRVSetStrokeCheck(true);
  // The retry and the turned pass go over the same levels again, and the
  // next document may have a stroke at the same place.
  for (int pass = 0; pass < 3; ++pass) EXPECT_EQ(funcMRVFindStrokes(v.data(), d.data(), count, &n), 1) << pass;
  funcMRVResetStroke();
}

TEST_F(MRV, GapStatisticsTellCMC7FromOtherSignals) {
  SetStrokes({10, 10, 16, 16, 10, 10, 36, 10, 16, 10, 16, 10, 10}, {});
  EXPECT_EQ(funcMRVGapStatistics(14, true), 1);
  EXPECT_EQ(funcMRVGapThresholds().shortMode, 10);
  EXPECT_EQ(funcMRVGapThresholds().longMode, 16);
  SetStrokes({40, 45, 50, 60, 40, 45}, {});
  EXPECT_EQ(funcMRVGapStatistics(7, true), 0);
  EXPECT_EQ(funcMRVGapStatistics(7, false), 1);
}

TEST_F(MRV, ReadsCMC7Lines) {
  const std::string line = kCMC7 + " 0070 " + kCMC7;
  const auto v = mrvfix::CMC7Line(line);
  EXPECT_EQ(Decode(v, 1), line);
  EXPECT_EQ(funcMRVLastFont(), 1);
  EXPECT_EQ(Decode(v, 0, 0), kCMC7 + "0070" + kCMC7);
  EXPECT_EQ(funcMRVLastFont(), 1);
  // Other widths of the gaps are learned from the line itself.
  EXPECT_EQ(Decode(mrvfix::CMC7Line(line, 9, 15), 1, 2), line);
}

TEST_F(MRV, TurnedCMC7LineReadsAsOtherValidCharacters) {
  // Turned round (reversed and inverted) every stroke keeps its shape and
  // every 2-of-6 code maps to another valid one: the forward pass reads the
  // line without a reject, as the turned table's characters.
  std::vector<uint16_t> v = mrvfix::CMC7Line(kCMC7);
  funcMRVReverseInvert(v.data(), static_cast<int>(v.size()));
  const std::string read = Decode(v, 1);
  ASSERT_EQ(read.size(), kCMC7.size());
  EXPECT_EQ(read.find('@'), std::string::npos);
  EXPECT_NE(read, kCMC7);
}

TEST_F(MRV, ReadsE13BLines) {
  const std::string line = kE13B + "  " + kE13B;
  EXPECT_EQ(Decode(mrvfix::E13BLine(line), 2), line);
  EXPECT_EQ(funcMRVLastFont(), 2);
  // Automatic font: no CMC7 strokes, so the E13B reader takes over.
  EXPECT_EQ(Decode(mrvfix::E13BLine(kE13B), 0), kE13B);
  EXPECT_EQ(funcMRVLastFont(), 2);
  // Saturated extremes read alike.
  EXPECT_EQ(Decode(mrvfix::E13BLine(kE13B, 154, 300, 2.5), 2), kE13B);
}

TEST_F(MRV, E13BBlanksFollowTheCharacterStep) {
  // step = 16 * 77 / 8 = 154: blanks for gaps above 1.5 and 2.5 steps.
  struct Case { int gap; const char* line; } cases[] = {
      {231, "12"}, {232, "1 2"}, {385, "1 2"}, {386, "1  2"},
  };
  for (const Case& c : cases) {
    std::vector<double> w(3000, 0.0);
    mrvfix::AddE13B(w, 2, 1200);
    mrvfix::AddE13B(w, 1, 1200 + c.gap);
    EXPECT_EQ(Decode(mrvfix::Levels(w), 2), c.line) << c.gap;
  }
}

TEST_F(MRV, E13BLoneEarlyMarkBeforeTheAmountSymbolIsDropped) {
  std::vector<double> w(3000, 0.0);
  mrvfix::AddE13B(w, 7, 300);
  mrvfix::AddE13B(w, mrvfix::ClassOf(';'), 460);
  mrvfix::AddE13B(w, 5, 614);
  EXPECT_EQ(Decode(mrvfix::Levels(w), 2), "5;");
  std::vector<double> later(3000, 0.0);
  mrvfix::AddE13B(later, 7, 1300);
  mrvfix::AddE13B(later, mrvfix::ClassOf(';'), 1460);
  EXPECT_EQ(Decode(mrvfix::Levels(later), 2), ";7");
}

TEST_F(MRV, OnlyTheFirst32758SamplesAreRead) {
  std::vector<double> w(40000, 0.0);
  mrvfix::AddE13B(w, 1, 30000);
  mrvfix::AddE13B(w, 2, 33000);
  EXPECT_EQ(Decode(mrvfix::Levels(w), 2), "1");
}

TEST_F(MRV, E13BLineEndsAtTheBuffer) {
  const auto v = mrvfix::E13BLine(std::string(250, '8'));
  funcMRVDecodeE13B(v.data(), static_cast<int>(v.size()));
  EXPECT_EQ(std::string(funcMRVE13BLine()), std::string(199, '8'));
}

TEST_F(MRV, CodelineModes) {
  Decode(mrvfix::E13BLine("12  34 "), 2);
  ASSERT_STREQ(funcMRVE13BLine(), "12  34");
  std::strcpy(funcMRVE13BLine(), "12  3@ ");
  struct Case { int mode; const char* out; } cases[] = {{0, "123?"}, {1, "12 3?"}, {2, "12  3?"}, {3, ""}};
  for (const Case& c : cases) {
    char out[200];
    EXPECT_EQ(MRVMICRGetCodeline(c.mode, '?', out), static_cast<int>(std::strlen(c.out)));
    EXPECT_STREQ(out, c.out) << c.mode;
  }
}

TEST_F(MRV, NothingToDecodeLeavesNoEarlierLine) {
  const auto v = mrvfix::E13BLine("123");
  ASSERT_EQ(Decode(v, 2), "123");
  // An end trim of the whole waveform leaves nothing.
  MRVMICRDecode(v.data(), static_cast<int>(v.size()), 2, 10000, 0);
  char out[200];
  EXPECT_EQ(MRVMICRGetCodeline(2, '@', out), 0);
  EXPECT_EQ(MRVMICRDecode(nullptr, 100, 2, 0, 0), 0);
}

TEST_F(MRV, SixteenBitInputIsResampledAndReversed) {
  // One bump near the start of the device's samples.
  std::vector<uint16_t> raw(2000, 32768);
  for (int i = 100; i < 120; ++i) raw[i] = 32768 + 16000;
  struct Case { int kind, order; bool atEnd; int level; } cases[] = {
      {3, 1, true, 255}, {3, 0, true, 255}, {11, 0, false, 0},
  };
  for (const Case& c : cases) {
    MRVMICRSetFormat(c.kind, 2, 0, 65535, 63200, c.order, 0, 0);
    std::vector<uint16_t> out(40000, 0);
    const int n = funcMRVNormalise(out.data(), raw.data(), 2000);
    EXPECT_NEAR(n, 2000 * 50000 / 63200, 3);
    int at = 0;
    for (int i = 0; i < n; ++i)
      if (std::abs(out[i] - 128) > std::abs(out[at] - 128)) at = i;
    EXPECT_EQ(at > n / 2, c.atEnd) << c.kind;
    EXPECT_NEAR(out[at], c.level, 16) << c.kind;
    EXPECT_NEAR(out[n / 2], 128, 2);
  }
}

}  // namespace
