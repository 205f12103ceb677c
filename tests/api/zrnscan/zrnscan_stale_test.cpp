// ZRNScan never hands out what an earlier call left behind as this
// document's: not the work image of the previous cheque when its contrast
// settings cross, not the results of another image when the front could
// not be graded.
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/devices/zo2viv/zo2viv_synth.h"
#include "recognition/iqa/iqa_results.h"
#include "recognition/ocr/e13b_read.h"
#include "api/zrnscan/zrnscan_buffers.h"
#include "tests/imaging/imaging_support.h"
#include "tests/api/zrnscan/zrnscan_fixture.h"

namespace zrnscantest {
namespace {

// The optical line of a kept front file, formatted as the library hands
// lines out.
std::string ReadsAs(const char* file) {
  char text[256] = "", confidences[256] = "";
  if (funcOCRE13BFile(file, 1, 0, text, confidences, 0) != kOCRRead) return "unread";
  return Formatted(text);
}

// StartContrast and EndContrast are each clamped alone, so the start may
// lie above the end. The search still makes its first candidate at
// StartContrast: the front written is this cheque's, the line handed out
// is its code line, and the quality is that candidate's (a plain cheque
// that reads: no standard size, 128). Also on a first call, before any
// work image exists.
TEST_F(ZRNScanRoad, CrossedContrastsStillMakeTheStartCandidate) {
  Start(zo2viv::Model::Rk230);
  QUORSetParam(156, 0);
  const synth::DocumentSpec a = Cheque(501), b = Cheque(502, ":021000089: 55512345<  4444"),
                            c = Cheque(503, ":011000015: 98765<  1212");
  zo2viv::LoadDeck({zo2viv::FromSpec(a), zo2viv::FromSpec(b), zo2viv::FromSpec(c)});
  ASSERT_EQ(Run(".\\images\\a.tif").result, 0);
  const std::string first = imaging_test::ReadHostFile(Host(".\\images\\a.tif"));

  QUORSetParam(147, 700);
  QUORSetParam(148, 500);
  const Scan s = Run(".\\images\\b.tif");
  ASSERT_EQ(s.result, 0);
  EXPECT_EQ(s.codeLine, Formatted(b.codeLine));
  EXPECT_EQ(s.contrast, 700);
  EXPECT_EQ(s.quality, 128);
  EXPECT_NE(imaging_test::ReadHostFile(Host(".\\images\\b.tif")), first) << "the previous cheque's front";
  EXPECT_EQ(ReadsAs(".\\images\\b.tif"), Formatted(b.codeLine));

  ZRNScanReleaseMemory();
  const Scan t = Run(".\\images\\c.tif");
  ASSERT_EQ(t.result, 0);
  EXPECT_EQ(t.codeLine, Formatted(c.codeLine));
  EXPECT_EQ(t.contrast, 700);
  EXPECT_EQ(ReadsAs(".\\images\\c.tif"), Formatted(c.codeLine));
}

// A cheque 0.81 in high gives 162 rows at 200 dpi: its rear, made by the
// fixed threshold (option 0x2000), keeps them all and is graded (0x100),
// but each front candidate of the edge conversion has 158, fewer than the
// 160 the quality analysis takes. The front is not graded: its results are
// a cleared record but for what this document gave (the kept front's size,
// the rear's black percentage), and its quality is the 16384 of a
// candidate that could not be graded, nothing more.
TEST_F(ZRNScanRoad, FrontThatCannotBeGradedHandsOutNoOtherResults) {
  Start(zo2viv::Model::Rk230);
  QUORSetParam(156, 0x2100);
  synth::DocumentSpec spec = Cheque(504);
  spec.heightIn = 0.81;
  zo2viv::LoadDeck({zo2viv::FromSpec(spec)});
  const Scan s = Run(".\\images\\f.tif", ".\\images\\r.tif");
  ASSERT_EQ(s.result, 0);
  auto rows = [this](const char* name) { return static_cast<int>(imaging_test::ReadTiff(Host(name)).length); };
  EXPECT_EQ(rows(".\\images\\r.tif"), 162);
  EXPECT_EQ(rows(".\\images\\f.tif"), 158);
  EXPECT_EQ(s.quality, 16384);
  EXPECT_EQ(s.codeLine, Formatted(spec.codeLine));
  for (int i = 0; i < kIQAResultSlots; ++i) {
    if (i == kIQASlotCompressedSize || i == kIQASlotRearBlack) continue;
    EXPECT_EQ(s.status.slot[i], 0) << "slot " << i;
  }
  EXPECT_EQ(s.status.slot[kIQASlotCompressedSize],
            static_cast<int>(std::filesystem::file_size(Host(".\\images\\f.tif"))));
  EXPECT_GT(s.status.slot[kIQASlotRearBlack], 0);
}

}  // namespace
}  // namespace zrnscantest
