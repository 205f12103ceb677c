// One cheque through the scan entry points, the RK200 back end and the
// simulated scanner into Group 4 TIFF files, read back by libtiff.
#include <string>

#include "api/include/quorapi.h"
#include "tests/api/scan/capture_fixture.h"

namespace capturetest {
namespace {

using imaging_test::ReadHostFile;
using imaging_test::ReadTiff;

TEST_F(CaptureTest, FullJobWritesBothSidesAndTheFormattedCodeLine) {
  const zo2viv::Document doc = Doc("  :123456789:  1234;", 7);
  zo2viv::LoadDeck({doc});
  // Each buffer starts as "x", so an output the call leaves unwritten fails the comparisons below.
  char frontSize[16] = "x", rearSize[16] = "x", line[128] = "x", length[16] = "x";
  ASSERT_EQ(RIVUZada(7, ".\\images\\f0000000.tif", frontSize, ".\\images\\b0000000.tif", rearSize, line, length), 0);

  EXPECT_STREQ(line, "E:123456789:1234;");
  // The blanks in the device's line are gone and an E leads it: 1 + 1 + 9 + 1 + 4 + 1 = 17
  // characters.
  EXPECT_STREQ(length, "17");
  struct Side {
    const char* file;
    const char* sizeText;
    const std::vector<std::uint8_t>* page;
  } sides[] = {{".\\images\\f0000000.tif", frontSize, &doc.front}, {".\\images\\b0000000.tif", rearSize, &doc.rear}};
  for (const Side& side : sides) {
    SCOPED_TRACE(side.file);
    const std::string bytes = ReadHostFile(Host(side.file));
    EXPECT_EQ(std::to_string(bytes.size()), side.sizeText);
    const imaging_test::TiffInfo t = ReadTiff(Host(side.file));
    // An unreadable file ends the whole test here, so a bad front leaves the rear unchecked.
    ASSERT_TRUE(t.ok);
    EXPECT_EQ(t.compression, 4);
    EXPECT_EQ(t.strips, 1u);
    EXPECT_EQ(t.width, 400u);
    EXPECT_EQ(t.length, 200u);
    EXPECT_EQ(t.xres, 200.0f);
    EXPECT_EQ(t.yres, 200.0f);
    EXPECT_EQ(MicrTagCount(bytes), 0);
    // Group 4 is lossless, so the decoded rows can be held to the thresholded source page exactly,
    // with no tolerance.
    EXPECT_EQ(t.rows, Threshold(*side.page, kThreshold));
  }
  EXPECT_TRUE(zo2viv::Violations().empty());
}

}  // namespace
}  // namespace capturetest
