// Double feeds the device reports, confirmed or dismissed from the front
// image, end to end on the simulated RK200-family scanner: a deck with two
// cheques fed overlapped, a cheque alone that the device took for two and
// a cheque with a torn corner, their fronts in colour; the bitmap the
// image test is handed is left as it was.
#include <string>
#include <vector>

#include "imaging/dibutil.h"
#include "platform/clock.h"
#include "platform/devices/zo2viv/zo2viv.h"
#include "platform/devices/zo2viv/zo2viv_synth.h"
#include "platform/synth/synth.h"
#include "tests/api/scan/capture_fixture.h"

namespace capturetest {
namespace {

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST_F(CaptureTest, OverlappedAndTornDocumentsConfirmTheDoubleFeedACleanOneDismissesIt) {
  synth::Deck deck = synth::DefaultDeck(77, 3);
  for (synth::DocumentSpec& d : deck.docs) d.front.skewDeg = d.rear.skewDeg = 0, d.front.darkTrack = d.rear.darkTrack = true;
  synth::DocumentSpec& overlapped = deck.docs[0];
  overlapped.secondSheet = synth::OverlappingSheet(overlapped, 2.5, overlapped.widthIn, overlapped.heightIn + 0.3, 0.5);
  // The other two only make the device's thickness sensor trip.
  deck.docs[1].faults = {"double-feed"};
  deck.docs[2].faults = {"double-feed"};
  deck.docs[2].tornCorners = {synth::TornCorner{synth::Corner::TopRight, 1.1, 0.9, 0.015}};
  // Then the same three again without the sensor tripping: the bitmaps the
  // device holds afterwards, cropped and converted alike, differ only by
  // what the image test may have done to them.
  std::vector<zo2viv::Document> docs;
  for (const synth::DocumentSpec& d : deck.docs) docs.push_back(zo2viv::FromSpec(d));
  for (const synth::DocumentSpec& d : deck.docs) {
    docs.push_back(zo2viv::FromSpec(d));
    docs.back().faults.doubleFeed = false;
  }
  zo2viv::LoadDeck(docs);
  QUORSetParam(7, 2);    // report the double feed, take the images
  QUORSetParam(117, 2);  // the DFNS lines to the debug log
  QUORSetParam(119, 1);  // the front in colour, whose rows the image test's conversion turns round

  const int expected[] = {-217, 0, -217, 0, 0, 0};
  std::vector<std::vector<win::BYTE>> held;
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    char size[16] = "x", rearSize[16] = "x", line[128] = "", length[16] = "x";
    EXPECT_EQ(RIVUZadaGray(7, ".\\images\\f.jpg", size, ".\\images\\b.jpg", rearSize, line, length, 4), expected[i]);
    // Kept or not, the document's images and code line are delivered.
    EXPECT_NE(std::string(size), "0");
    EXPECT_NE(std::string(rearSize), "0");
    std::string printed = "E";
    for (char c : deck.docs[i % 3].codeLine)
      if (c != ' ') printed += c;
    EXPECT_EQ(line, printed);
    const win::BYTE* dib = RK2GetFrontImage(funcRK200Session().dwDeviceID);
    ASSERT_NE(dib, nullptr);
    ASSERT_EQ(DIBBitCount(dib), 24);
    const std::size_t rows = static_cast<std::size_t>(DIBPixelHeight(dib));
    held.emplace_back(dib, DIBBitsPtr(dib) + DIBStride(DIBPixelWidth(dib), DIBBitCount(dib)) * rows);
    plat::AdvanceClock(300);
  }
  // The image test left the bitmap it was handed as it was.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(held[i] == held[i + 3]) << i;
  // The two were confirmed by the image tests (answer 1) before any
  // optical read; the clean cheque's line was read from the temporary
  // image.
  const std::string log = sandbox_.readFile("C:\\TEMP\\quorapi.log");
  EXPECT_EQ(Count(log, "DFNS Image Error 1"), 2) << log;
  EXPECT_EQ(Count(log, "DFNS Image Error"), 2);
  EXPECT_TRUE(sandbox_.exists("C:\\TEMP\\DFNSMICR.tif"));
  EXPECT_EQ(zo2viv::FedDocuments().size(), 6u);
  EXPECT_TRUE(zo2viv::Violations().empty());
}

}  // namespace
}  // namespace capturetest
