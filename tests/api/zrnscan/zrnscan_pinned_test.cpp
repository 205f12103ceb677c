// ZRNScan's outputs held to the bytes a recorded run of the library wrote:
// the front and rear Group 4 files, the gray copy, the code line, the
// quality and the contrast, the document status, the kept optical line
// and the document report, over several cheques and options. Changes in
// how the search gets to its answers (what it shares between candidates,
// what it leaves out) must not change any of these. The figures come
// from the library itself; the rules behind them are tested elsewhere.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/devices/zo2viv/zo2viv_synth.h"
#include "micr/verify.h"
#include "api/zrnscan/zrnscan_blocks.h"
#include "api/zrnscan/zrnscan_kept.h"
#include "tests/imaging/imaging_support.h"
#include "tests/api/zrnscan/zrnscan_fixture.h"
#include "tests/support/byte_digest.h"

namespace zrnscantest {
namespace {

constexpr const char* kFront = ".\\images\\f.tif";
constexpr const char* kRear = ".\\images\\r.tif";
constexpr const char* kGray = ".\\images\\g.jpg";

struct Pinned {
  const char* name;
  zo2viv::Model model;
  int resolution;   // parameter 6
  int options;      // parameter 156
  std::function<std::vector<zo2viv::Document>()> deck;
  std::function<void()> settings;
  const char* digest;
};

zo2viv::Document Doc(const synth::DocumentSpec& spec) { return zo2viv::FromSpec(spec); }

synth::DocumentSpec Noisy(std::uint32_t seed) {
  synth::DocumentSpec spec = Cheque(seed);
  spec.front.noise = 0.08;
  spec.front.ink = 0.12;
  return spec;
}

class ZRNScanPinned : public ZRNScanRoad {
 protected:
  void SetUp() override { plat::SetLocalTime(1700000000); }
  void TearDown() override {
    ZRNScanExpectSet(0, 0, nullptr, nullptr, 0, 0, 0, 0);
    ZRNScanRoad::TearDown();
    plat::ClearLocalTime();
  }

  // Everything one call handed out and wrote, as one digest.
  std::string RunCase(const Pinned& p) {
    Start(p.model, p.resolution);
    QUORSetParam(156, p.options);
    if (p.settings) p.settings();
    zo2viv::LoadDeck(p.deck());
    const Scan s = Run(kFront, kRear, kGray);
    testsupport::ByteDigest d;
    d.Add(s.result).Add(s.codeLine).Add(s.quality).Add(s.contrast);
    for (std::int32_t v : s.status.slot) d.Add(v);
    char text[256] = "", confidences[256] = "";
    ZRNScanGetOCRMICR(text, confidences);
    d.Add(text).Add("|").Add(confidences).Add("|");
    for (const char* n : {kFront, kRear, kGray})
      d.Add(Exists(n) ? imaging_test::ReadHostFile(Host(n)) : std::string("absent")).Add("|");
    for (const std::string& l : InfoLines())
      if (!l.empty() && (l[0] == 'D' || l[0] == 'E')) d.Add(l).Add("|");
    return d.Hex();
  }
};

TEST_F(ZRNScanPinned, OutputsStayAsRecorded) {
  const auto costly = [] { QUORSetParam(154, 0); };   // every candidate too dark: all are tried
  const Pinned cases[] = {
      {"every candidate costs, cheque 11", zo2viv::Model::Rk230, 1, 1, [] { return std::vector{Doc(Cheque(11))}; },
       costly, "34102731537c4c1d"},
      {"every candidate costs, cheque 12", zo2viv::Model::Rk230, 1, 1, [] { return std::vector{Doc(Cheque(12))}; },
       costly, "2a5ada00a40d860c"},
      {"every candidate costs, cheque 13", zo2viv::Model::Rk230, 1, 1, [] { return std::vector{Doc(Cheque(13))}; },
       costly, "10bfcdccf05b0fb2"},
      {"first candidate clean", zo2viv::Model::Rk230, 1, 1, [] { return std::vector{Doc(Cheque(14))}; }, nullptr,
       "c064ef24717c28ee"},
      {"one contrast", zo2viv::Model::Rk205, 1, 0, [] { return std::vector{Doc(Cheque(15))}; }, nullptr, "f07139c923f98be0"},
      {"noisy: a later candidate wins", zo2viv::Model::Rk230, 1, 1, [] { return std::vector{Doc(Noisy(151))}; },
       [] { QUORSetParam(147, 200); }, "b9c92cfc91c12472"},
      {"noisy, every candidate costs", zo2viv::Model::Rk230, 1, 1, [] { return std::vector{Doc(Noisy(152))}; },
       [] {
         QUORSetParam(147, 200);
         QUORSetParam(154, 0);
       },
       "17bd49703369b21c"},
      {"noisy, a longer search: the best made again", zo2viv::Model::Rk230, 1, 1,
       [] { return std::vector{Doc(Noisy(154))}; },
       [] {
         QUORSetParam(147, 200);
         QUORSetParam(148, 1000);
       },
       "d159835aa1bd1ce7"},
      {"noisy, longer, written back", zo2viv::Model::Rk230, 1, 0x5, [] { return std::vector{Doc(Noisy(155))}; },
       [] {
         QUORSetParam(147, 200);
         QUORSetParam(148, 1000);
       },
       "bbfb63b7f3b0de3f"},
      {"write-back", zo2viv::Model::Rk230, 1, 0x5, [] { return std::vector{Doc(Cheque(16))}; }, costly, "ae5ead1b04733c6f"},
      {"write-back, noisy", zo2viv::Model::Rk230, 1, 0x5, [] { return std::vector{Doc(Noisy(153))}; },
       [] { QUORSetParam(147, 200); }, "bd96ff6e08a8fd7f"},
      {"simple threshold after the search", zo2viv::Model::Rk230, 1, 0x3,
       [] { return std::vector{Doc(Cheque(17))}; }, costly, "96d4f33142f08af5"},
      {"simple threshold, written back", zo2viv::Model::Rk230, 1, 0x7, [] { return std::vector{Doc(Cheque(27))}; },
       costly, "96e41c96d0ab237c"},
      {"upside down: no candidate reads", zo2viv::Model::Rk230, 1, 1,
       [] {
         synth::DocumentSpec spec = Cheque(28);
         spec.front.rotate180 = true;
         return std::vector{Doc(spec)};
       },
       costly, "d4ad8c48ee17e407"},
      {"smoothing and raised black", zo2viv::Model::Rk230, 1, 0x51,
       [] {
         synth::DocumentSpec spec = Cheque(18);
         spec.front.ink = spec.rear.ink = 0.55;
         return std::vector{Doc(spec)};
       },
       costly, "a72334da80076da5"},
      {"dark track, rear graded", zo2viv::Model::Rk230, 1, 0x101,
       [] {
         synth::DocumentSpec spec = Cheque(19);
         spec.front.darkTrack = spec.rear.darkTrack = true;
         spec.front.skewDeg = spec.rear.skewDeg = 1.5;
         return std::vector{Doc(spec)};
       },
       [] { QUORSetParam(36, 0); }, "c11e1b24c3bf2faa"},
      {"16 gray levels", zo2viv::Model::Rk230, 1, 1, [] { return std::vector{Doc(Cheque(20))}; },
       [] {
         QUORSetParam(45, 0);
         QUORSetParam(154, 0);
       },
       "bb3128c7780198ec"},
      {"300 dpi", zo2viv::Model::Rk230, 4, 1, [] { return std::vector{Doc(Cheque(21))}; }, costly, "dba5a5d48f9fb86d"},
      {"300 dpi reduced to 200", zo2viv::Model::Rk230, 4, 0x1001, [] { return std::vector{Doc(Cheque(22))}; },
       costly, "a0d5b25f62f6c751"},
      {"colour front", zo2viv::Model::Rk205, 1, 1, [] { return std::vector{Doc(Cheque(23))}; },
       [] {
         QUORSetParam(119, 1);
         QUORSetParam(154, 0);
       },
       "2adb764efa636b0f"},
      {"reversed document", zo2viv::Model::Rk205, 1, 0x401,
       [] {
         synth::DocumentSpec spec = Cheque(24);
         spec.front.rotate180 = spec.rear.rotate180 = true;
         zo2viv::Document d = Doc(spec);
         d.codeline = "@@ @@5@@ @@@@ @@";
         return std::vector{d};
       },
       costly, "0c6dea49ba7747ac"},
      {"CMC7 at 300 dpi", zo2viv::Model::Rk205, 4, 1,
       [] {
         synth::DocumentSpec spec = Cheque(25, "1234567890123");
         spec.font = synth::Font::CMC7;
         return std::vector{Doc(spec)};
       },
       [] {
         QUORSetParam(2, 0);
         QUORSetParam(154, 0);
       },
       "89db5bb5fee72871"},
      {"expected document, edge row", zo2viv::Model::Rk230, 1, 1,
       [] { return std::vector{Doc(Cheque(26, ":091000019: 8765432109<  0123"))}; },
       [] { ZRNScanExpectSet(1, 1, ":091000019:", "", 1, 60, 600, 0x5); }, "d9896ff96a2e73a7"},
  };
  for (const Pinned& p : cases) {
    SCOPED_TRACE(p.name);
    EXPECT_EQ(RunCase(p), p.digest);
  }
}

// Every candidate of the full search costs, so all three contrasts are
// tried and the first stays the best: it is handed on as it was kept, not
// converted, read and graded a fourth time. The front is prepared once:
// the three conversions (and the rear's) log their lines, the histogram
// is taken for the front once and for the rear once.
TEST_F(ZRNScanRoad, KeptBestIsNotMadeAgain) {
  Start(zo2viv::Model::Rk230);
  QUORSetParam(156, 1);
  QUORSetParam(154, 0);
  zo2viv::LoadDeck({zo2viv::FromSpec(Cheque(11))});
  const Scan s = Run(".\\images\\f.tif", ".\\images\\r.tif");
  ASSERT_EQ(s.result, 0);
  EXPECT_EQ(s.contrast, 450);
  EXPECT_TRUE(Logged("ZRNScan Best Image iBestContrast 450"));
  int conversions = 0, histograms = 0, grades = 0;
  for (const std::string& l : LogLines()) {
    conversions += l.rfind("funcConvGrayImageEdgeDetectBW(", 0) == 0;
    histograms += l.rfind("funcGetHistogram(", 0) == 0;
    grades += l == "IQAStatusMem";
  }
  int reads = 0, unused = 0;
  funcGetMICRVerifyCounters(&reads, &unused, &unused, &unused, &unused, &unused, &unused);
  EXPECT_EQ(conversions, 3 + 1);
  EXPECT_EQ(histograms, 1 + 1);
  EXPECT_EQ(grades, 3);
  // The capture's own check of the code line reads once more.
  EXPECT_EQ(reads, 3 + 1);
}

}  // namespace
}  // namespace zrnscantest
