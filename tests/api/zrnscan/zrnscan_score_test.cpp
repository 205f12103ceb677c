// The best-image scan's score of one graded candidate: which quality
// results cost the candidate (the competing score) and which only mark
// the document (the status), with the exception rows' exemptions and the
// limits scaled by the image's resolution.
#include <gtest/gtest.h>

#include <functional>

#include "api/zrnscan/zrnscan_call.h"
#include "core/zrnscan_expect.h"

namespace {

ZRNScanSettings Limits() {
  ZRNScanSettings s;
  s.iqaMask = 0x801AE5;
  s.maxSpeckles = 1200;
  s.minQuality = 5;
  s.maxBentCorner = 60;
  s.maxRawDensity = 26;
  s.maxTiffImageSize = 85;
  return s;
}

// The results of a clean candidate at 200 dpi: nothing costs.
IQAResults Clean() {
  IQAResults r{};
  r.slot[kIQASlotCodeLineGrade] = 10;
  r.slot[kIQASlotBlackPercent] = 8;
  r.slot[kIQASlotCompressedSize] = 30000;
  r.slot[kIQASlotResolution] = 200;
  return r;
}

struct Case {
  const char* name;
  std::function<void(IQAResults&)> change;
  int rowOptions;
  bool colour;
  int score, status;
};

TEST(ZRNScanScore, EachResultCostsScoreOrStatus) {
  const Case cases[] = {
      {"clean", [](IQAResults&) {}, 0, false, 0, 0},
      {"cropped", [](IQAResults& r) { r.slot[0] = 1; }, 0, false, 256, 0},
      {"speckles below half the limit", [](IQAResults& r) { r.slot[1] = 599; }, 0, false, 0, 0},
      {"speckles at half the limit", [](IQAResults& r) { r.slot[1] = 600; }, 0, false, 30, 0},
      {"speckles, row spares them", [](IQAResults& r) { r.slot[1] = 5000; }, kExpectNoSpecklePenalty, false, 0, 0},
      {"no standard size", [](IQAResults& r) { r.slot[2] = -1; }, 0, false, 0, 128},
      {"skewed", [](IQAResults& r) { r.slot[3] = 20; }, 0, false, 0, 256},
      {"one corner at the limit", [](IQAResults& r) { r.slot[6] = 60; }, 0, false, 0, 256},
      {"every corner at the limit: once", [](IQAResults& r) { r.slot[4] = r.slot[5] = r.slot[6] = r.slot[7] = 99; },
       0, false, 0, 256},
      {"corner below the limit", [](IQAResults& r) { r.slot[7] = 59; }, 0, false, 0, 0},
      {"corner, row spares it", [](IQAResults& r) { r.slot[7] = 99; }, kExpectNoBentCornerPenalty, false, 0, 0},
      // The corner limit scales with the resolution: 90 at 300 dpi.
      {"corner at 300 dpi below 90", [](IQAResults& r) { r.slot[24] = 300, r.slot[4] = 89; }, 0, false, 0, 0},
      {"corner at 300 dpi at 90", [](IQAResults& r) { r.slot[24] = 300, r.slot[4] = 90; }, 0, false, 0, 256},
      {"no resolution: the limit at 200 dpi", [](IQAResults& r) { r.slot[24] = 0, r.slot[4] = 60; }, 0, false, 0,
       256},
      {"solid line", [](IQAResults& r) { r.slot[8] = 400; }, 0, false, 0, 256},
      {"code line graded low", [](IQAResults& r) { r.slot[9] = 4; }, 0, false, 256, 0},
      {"too dark", [](IQAResults& r) { r.slot[10] = 27; }, 0, false, 512, 0},
      {"too light", [](IQAResults& r) { r.slot[10] = 2; }, 0, false, 256, 0},
      {"density, row spares it", [](IQAResults& r) { r.slot[10] = 40; }, kExpectNoDensityPenalty, false, 0, 0},
      {"streaks", [](IQAResults& r) { r.slot[20] = 3; }, 0, false, 256, 0},
      {"streaks, row spares them", [](IQAResults& r) { r.slot[20] = 3; }, kExpectNoStreakPenalty, false, 0, 0},
      // The compressed size counts for colour fronts only: 85 KB at 200
      // dpi, scaled by the resolution.
      {"large gray front", [](IQAResults& r) { r.slot[11] = 200000; }, 0, false, 0, 0},
      {"colour front at the size limit", [](IQAResults& r) { r.slot[11] = 85 * 1024; }, 0, true, 0, 0},
      {"colour front above it", [](IQAResults& r) { r.slot[11] = 85 * 1024 + 1; }, 0, true, 512, 0},
      {"colour front at 300 dpi", [](IQAResults& r) { r.slot[24] = 300, r.slot[11] = 85 * 1536; }, 0, true, 0, 0},
      {"colour front, row spares it", [](IQAResults& r) { r.slot[11] = 999999; }, kExpectNoDensityPenalty, true, 0,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IQAResults r = Clean();
    c.change(r);
    int score = 0, status = 0;
    funcZRNScanScore(r, 0, Limits(), c.rowOptions, c.colour, &score, &status);
    EXPECT_EQ(score, c.score);
    EXPECT_EQ(status, c.status);
  }
}

// The penalties add to what the candidate's optical read left, and the
// status to what the document carries already.
TEST(ZRNScanScore, AddsToWhatIsThere) {
  IQAResults r = Clean();
  r.slot[0] = 5;
  r.slot[3] = 30;
  r.slot[9] = 1;
  int score = kZRNScoreNoRead, status = 768;
  funcZRNScanScore(r, 0x40, Limits(), 0, false, &score, &status);
  EXPECT_EQ(score, kZRNScoreNoRead + 512);
  EXPECT_EQ(status, 1024);
  // Without the code-line test in the mask its grade costs nothing, and
  // without the too-light bit neither does a light image.
  ZRNScanSettings s = Limits();
  s.iqaMask &= ~(kIQATestCodeLine | kIQATestTooLight);
  r = Clean();
  r.slot[9] = 1;
  r.slot[10] = 1;
  score = status = 0;
  funcZRNScanScore(r, 0, s, 0, false, &score, &status);
  EXPECT_EQ(score, 0);
}

// A candidate the quality analysis could not load is not scored on the
// results left from another image (here a perfectly clean one): it costs
// more than a failed optical read, so any graded candidate wins over it.
TEST(ZRNScanScore, UngradedCandidateCostsMostAndTakesNoStaleResults) {
  IQAResults stale = Clean();
  stale.slot[3] = 40;
  int score = 0, status = 0;
  funcZRNScanScore(stale, -103, Limits(), 0, false, &score, &status);
  EXPECT_EQ(score, kZRNScoreNotGraded);
  EXPECT_EQ(status, 0);
  EXPECT_GT(kZRNScoreNotGraded, kZRNScoreNoRead + 512 + 256 * 3);
}

}  // namespace
