#include <cstdio>
#include <string>

#include "core/apilog.h"
#include "platform/clock.h"
#include "platform/devices/zo2viv/zo2viv_synth.h"
#include "platform/synth/synth.h"
#include "tests/api/scan/capture_fixture.h"

namespace capturetest {
namespace {

TEST_F(CaptureTest, ScratchDeck) {
  synth::Deck deck = synth::DefaultDeck(77, 3);
  for (auto& d : deck.docs) d.front.skewDeg = 0, d.front.darkTrack = true, d.rear.darkTrack = true;
  deck.docs[0].secondSheet = synth::OverlappingSheet(deck.docs[0], 2.5, deck.docs[0].widthIn, deck.docs[0].heightIn + 0.3, 0.5);
  deck.docs[1].faults = {"double-feed"};
  deck.docs[2].faults = {"double-feed"};
  deck.docs[2].tornCorners = {synth::TornCorner{synth::Corner::TopRight, 1.1, 0.9, 0.015}};
  std::vector<zo2viv::Document> docs;
  for (auto& d : deck.docs) docs.push_back(zo2viv::FromSpec(d));
  zo2viv::LoadDeck(docs);
  QUORSetParam(7, 2);
  QUORSetParam(117, 2);
  for (int i = 0; i < 3; ++i) {
    char size[16], rearSize[16], line[128], length[16];
    int r = RIVUZada(7, ".\\images\\f.tif", size, ".\\images\\b.tif", rearSize, line, length);
    std::printf("doc %d: %d line %s truth %s\n", i, r, line, deck.docs[i].codeLine.c_str());
    plat::AdvanceClock(300);
  }
}

}  // namespace
}  // namespace capturetest
