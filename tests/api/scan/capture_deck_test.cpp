// A deck of synthetic cheques scanned one after the other as the
// demonstration does it: numbered front and rear files that libtiff and
// ImageMagick open, and each cheque's code line formatted.
#include <cstdio>
#include <string>

#include "platform/clock.h"
#include "tests/api/scan/capture_fixture.h"

namespace capturetest {
namespace {

using imaging_test::RunTool;

TEST_F(CaptureTest, DeckOfChequesIntoNumberedTiffFiles) {
  const std::vector<zo2viv::Document> deck = zo2viv::DefaultDeck(2026, 4);
  zo2viv::LoadDeck(deck);
  for (long item = 0; item < static_cast<long>(deck.size()); ++item) {
    SCOPED_TRACE(item);
    char front[64], rear[64], frontSize[16], rearSize[16], line[128], length[16];
    std::snprintf(front, sizeof front, ".\\images\\f%07ld.tif", item);
    std::snprintf(rear, sizeof rear, ".\\images\\b%07ld.tif", item);
    ASSERT_EQ(RIVUZada(7, front, frontSize, rear, rearSize, line, length), 0);
    EXPECT_EQ(line, Formatted(deck[item].codeline));
    EXPECT_EQ(std::to_string(std::string(line).size()), length);
    for (const char* file : {front, rear}) {
      const imaging_test::TiffInfo t = imaging_test::ReadTiff(Host(file));
      ASSERT_TRUE(t.ok) << file;
      EXPECT_EQ(t.compression, 4);
      EXPECT_EQ(t.xres, 200.0f);
      int status = -1;
      const std::string seen = RunTool("identify -format '%w %h %m' '" + Host(file) + "' 2>/dev/null", &status);
      EXPECT_EQ(status, 0) << file;
      EXPECT_EQ(seen, std::to_string(t.width) + " " + std::to_string(t.length) + " TIFF") << file;
    }
    // The next cheque comes when the application asks for it.
    plat::AdvanceClock(300);
  }
  EXPECT_EQ(zo2viv::FedDocuments().size(), deck.size());
  EXPECT_TRUE(zo2viv::Violations().empty());
}

}  // namespace
}  // namespace capturetest
