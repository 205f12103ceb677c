// ZRNScan's answers on cheques built for each penalty and option, one row
// each, with the quality status, the contrast and the files worked out
// from the rules of the score (not taken from the library):
//
//   the search tries StartContrast (450), then +150 up to EndContrast
//   (750) with option 0x1, stopping at a candidate scoring 0; the first of
//   the lowest scores is kept (and made again when it was not the last).
//   Score: 256 auto-crop, speckle pixels / 20 from half "MaxSpeckles",
//   256 code-line grade below "MinMICRQuality", 512 too dark, 256 too
//   light, 256 streaks, 8192 no optical read. Status, carried through
//   every candidate of the call: 128 no standard size (the table of sizes
//   is empty, so every graded candidate adds it), 256 skew, 256 a bent
//   corner, 256 a solid line, and from the start 256 a document shorter
//   than "Min Length". The quality status is the kept candidate's score
//   and the status then carried, plus 256 a double feed let through, 1024
//   a rear 50 % black or more, 512 a weak CMC7 read, minus 256 a ZE30
//   second pass that lifts the grade to the minimum.
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "imaging/edge_detect.h"
#include "imaging/raw_image.h"
#include "platform/devices/zo2viv/zo2viv_synth.h"
#include "recognition/iqa/iqa_results.h"
#include "recognition/iqa/iqa_status.h"
#include "api/zrnscan/zrnscan_kept.h"
#include "api/zrnscan/zrnscan_blocks.h"
#include "tests/imaging/imaging_support.h"
#include "tests/api/zrnscan/zrnscan_fixture.h"

namespace zrnscantest {
namespace {

constexpr const char* kFront = ".\\images\\f.tif";
constexpr const char* kRear = ".\\images\\r.tif";
constexpr const char* kGray = ".\\images\\g.jpg";

// The routing and account fields of the cheques whose rows the tests set.
const std::string kRouting = ":091000019:";
const std::string kLine = ":091000019: 8765432109<  0123";

struct Row {
  const char* name;
  zo2viv::Model model;
  int resolution;        // parameter 6: 1 200 dpi, 4 300 dpi
  int options;           // parameter 156
  // The cheques in the feeder (a second one for the ZE30's second pass).
  std::function<std::vector<zo2viv::Document>()> deck;
  // Settings after initialisation: parameters, rows of the expected
  // documents.
  std::function<void()> settings;
  int result;
  int quality;
  int contrast;
  std::vector<std::string> written;   // of the front, rear and gray names, those that must exist
  std::function<void(const Scan&)> more;
};

zo2viv::Document Doc(const synth::DocumentSpec& spec, const std::string& magnetic = "") {
  zo2viv::Document d = zo2viv::FromSpec(spec);
  if (!magnetic.empty()) d.codeline = magnetic;
  return d;
}

synth::DocumentSpec DarkTrack(std::uint32_t seed, const std::string& line = "") {
  synth::DocumentSpec spec = Cheque(seed, line);
  spec.front.darkTrack = spec.rear.darkTrack = true;
  return spec;
}

// The dark track reaches ZRNScan only while the capture does not crop it
// ("Image: Crop" 0).
void KeepTrack() { QUORSetParam(36, 0); }

class ZRNScanFigures : public ZRNScanRoad {
 protected:
  void RunRow(const Row& r) {
    SCOPED_TRACE(r.name);
    Start(r.model, r.resolution);
    QUORSetParam(156, r.options);
    if (r.settings) r.settings();
    zo2viv::LoadDeck(r.deck());
    const Scan s = Run(kFront, kRear, kGray);
    EXPECT_EQ(s.result, r.result);
    EXPECT_EQ(s.quality, r.quality);
    EXPECT_EQ(s.contrast, r.contrast);
    for (const char* n : {kFront, kRear, kGray}) {
      const bool expected = std::find(r.written.begin(), r.written.end(), n) != r.written.end();
      EXPECT_EQ(Exists(n), expected) << n;
    }
    if (r.more) r.more(s);
    ZRNScanExpectSet(0, 0, nullptr, nullptr, 0, 0, 0, 0);
  }
};

TEST_F(ZRNScanFigures, EachPenaltyAndAdditionOnItsCheque) {
  const std::vector<std::string> all = {kFront, kRear, kGray};
  const Row rows[] = {
      // The dark track stays black around the front: every candidate is
      // cropped (256) and has no standard size (128), so all three are
      // tried; the first stays the best and is made again.
      {"dark track, full search", zo2viv::Model::Rk230, 1, 1, [] { return std::vector{Doc(DarkTrack(401))}; },
       KeepTrack, 0, 256 + 128, 450, all, nullptr},
      // Plain, one contrast: no standard size alone; "Min Length" above
      // the cheque's 6.0 inches adds 256 before the first candidate.
      {"shorter than Min Length", zo2viv::Model::Rk230, 1, 0,
       [] {
         synth::DocumentSpec spec = Cheque(402);
         spec.widthIn = 6.0;
         return std::vector{Doc(spec)};
       },
       [] { QUORSetParam(192, 61); }, 0, 256 + 128, 450, all, nullptr},
      // A rear black all over, made by the fixed threshold (0x2000) and
      // graded (0x100): 99 % black at least (the percentage is truncated,
      // and the graded bitmap's rows are rounded up to 8 with white ones),
      // 1024 on top of the front's 128.
      {"black rear", zo2viv::Model::Rk230, 1, 0x2100,
       [] {
         synth::DocumentSpec spec = Cheque(403);
         spec.rear.paper = 0.03;
         spec.rear.ink = 0.02;
         spec.rear.decorations = false;
         return std::vector{Doc(spec)};
       },
       nullptr, 0, 128 + 1024, 450, all, [](const Scan& s) { EXPECT_GE(s.status.slot[kIQASlotRearBlack], 99); }},
      // A CMC7 line of seven characters at 300 dpi: the optical read can
      // never confirm more than 10, so the read is weak (512); CMC7
      // candidates are not read (score 0), the code-line grade is left out
      // of the mask, so the first candidate ends the search with 128.
      {"weak CMC7 read", zo2viv::Model::Rk205, 4, 1,
       [] {
         synth::DocumentSpec spec = Cheque(404, "1234567");
         spec.font = synth::Font::CMC7;
         return std::vector{Doc(spec)};
       },
       [] {
         QUORSetParam(2, 0);
         QUORSetParam(146, 0x801AE5 & ~0x200);
       },
       0, 128 + 512, 450, all, [](const Scan& s) { EXPECT_EQ(s.codeLine, "E1234567"); }},
      // A double feed the device reports, on a cheque whose row keeps it
      // (row option 0x80) and makes its front by edge detection at 600: its
      // 128 and the 256 of the double feed, -217.
      {"double feed on an expected document", zo2viv::Model::Rk230, 1, 1,
       [] {
         zo2viv::Document d = Doc(Cheque(405, kLine));
         d.faults.doubleFeed = true;
         return std::vector{d};
       },
       [] {
         QUORSetParam(7, 2);
         ZRNScanExpectSet(1, 1, kRouting.c_str(), "", 1, 0, 600, 0x80);
       },
       -217, 128 + 256, 600, all, nullptr},
      // Skewed on the dark track, fully searched: each of the three
      // candidates is cropped (256) and adds 128 and 256 for the skew to
      // the status. The line handed out after the search (the digit the
      // magnetic line lacks put back by the optical read) finds the row
      // its magnetic line could not; the row's candidate (edge at 600) is
      // cropped too and adds its own 384, so the status carries four
      // candidates' 384.
      {"skewed, full search, then its row", zo2viv::Model::Rk230, 1, 1,
       [] {
         synth::DocumentSpec spec = DarkTrack(406, kLine);
         spec.front.skewDeg = spec.rear.skewDeg = 1.5;
         // One account digit in weak magnetic ink: the magnetic line
         // lacks it.
         spec.wave.charStrength.assign(kLine.size(), 1.0);
         spec.wave.charStrength[17] = 0.35;
         return std::vector{Doc(spec)};
       },
       [] {
         KeepTrack();
         ZRNScanExpectSet(1, 1, kRouting.c_str(), "8765432109", 1, 0, 600, 0);
       },
       0, 256 + 4 * (128 + 256), 600, all, [](const Scan& s) { EXPECT_EQ(s.codeLine, Formatted(kLine)); }},
      // The ZE30's second pass (0x800) reads the line again: the first
      // pass's front is upside down and does not read (8192), so its
      // magnetic line with two rejects is graded 1 (256); the second read
      // is clean and is chosen; combined with no optical line it aligns
      // nowhere and sets no flag, so it grades 8, lifting the grade to the
      // minimum: minus 256.
      {"ZE30 second pass", zo2viv::Model::Ze30, 1, 0x800,
       [] {
         synth::DocumentSpec first = Cheque(407, kLine), second = Cheque(407, kLine);
         first.front.rotate180 = true;
         first.wave.charStrength.assign(kLine.size(), 1.0);
         first.wave.charStrength[14] = first.wave.charStrength[15] = 0.0;
         return std::vector{Doc(first), Doc(second)};
       },
       [] { QUORSetParam(191, 0); }, 0, 8192 + 256 + 128 - 256, 450, all,
       [](const Scan& s) {
         EXPECT_EQ(s.codeLine, Formatted(kLine));
         EXPECT_EQ(s.status.slot[kIQASlotCodeLineGrade], 8);
       }},
      // Option 0x2 on a noisy front: the one edge candidate, at 200, takes
      // the noise and does not read (8192 and more), so the fixed threshold
      // of the caller's level 8 (gray 128, far from the paper's level) is
      // tried; it is clean and wins (score 0; the too-light test is left
      // out of the mask, the thresholded cheque holds little ink): the
      // contrast handed out is that level, the status the 128 of both
      // candidates, and it is kept as made.
      {"simple threshold", zo2viv::Model::Rk230, 1, 2,
       [] {
         synth::DocumentSpec spec = Cheque(409);
         spec.front.noise = 0.06;
         return std::vector{Doc(spec)};
       },
       [] {
         QUORSetParam(147, 200);
         QUORSetParam(11, 8);
         QUORSetParam(146, 0x801AE5 & ~0x800);
       },
       0, 128 + 128, 8, all, [this](const Scan&) {
         EXPECT_TRUE(Logged("ZRNScanFront SimpleThresholding"));
         EXPECT_FALSE(Logged("ZRNScan Best Image iBestContrast 200"));
       }},
  };
  for (const Row& r : rows) RunRow(r);
}

}  // namespace
}  // namespace zrnscantest

namespace zrnscantest {
namespace {

// The same call with option 0x80, so that the test holds the very gray
// images the front and rear were made from (copied into blocks of the
// library's memory).
class ZRNScanImages : public ZRNScanRoad {
 protected:
  static constexpr int kBlock = 8'000'000;
  void TearDown() override {
    ZRNScanFreeBuffer(front_);
    ZRNScanFreeBuffer(rear_);
    ZRNScanRoad::TearDown();
  }
  Scan RunWithGray(const std::string& frontBW, const std::string& rearBW = "") {
    if (front_ == nullptr) front_ = static_cast<char*>(ZRNScanAllocBuffer(kBlock));
    if (rear_ == nullptr) rear_ = static_cast<char*>(ZRNScanAllocBuffer(kBlock));
    std::string names[2] = {frontBW, rearBW};
    Scan s;
    char line[256];
    s.result = ZRNScan(names[0].empty() ? nullptr : names[0].data(), names[1].empty() ? nullptr : names[1].data(),
                       front_, rear_, line, &s.quality, &s.contrast, &s.status);
    s.codeLine = line;
    return s;
  }
  const RawImage* FrontGray() const { return reinterpret_cast<const RawImage*>(front_); }
  const RawImage* RearGray() const { return reinterpret_cast<const RawImage*>(rear_); }

  // The 1-bit rows of a TIFF file as a RawImage record.
  std::vector<std::uint8_t> Tiff(const char* name) const {
    const imaging_test::TiffInfo t = imaging_test::ReadTiff(Host(name));
    std::vector<std::uint8_t> out(kRawImageHeader + t.rows.size());
    const RawImage header{static_cast<std::int16_t>(t.width), static_cast<std::int16_t>(t.length), 1,
                          static_cast<std::int16_t>(t.xres)};
    std::memcpy(out.data(), &header, kRawImageHeader);
    if (!t.rows.empty()) std::memcpy(out.data() + kRawImageHeader, t.rows.data(), t.rows.size());
    return out;
  }

  char* front_ = nullptr;
  char* rear_ = nullptr;
};

// An 8-bit gray image made black at the threshold and below, as a 1-bit
// RawImage record.
std::vector<std::uint8_t> Threshold(const RawImage* gray, int threshold) {
  const int w = gray->width, h = gray->height;
  const std::size_t stride = (static_cast<std::size_t>(w) + 7) / 8;
  std::vector<std::uint8_t> out(kRawImageHeader + static_cast<std::size_t>(h) * stride, 0);
  const RawImage header{gray->width, gray->height, 1, gray->dpi};
  std::memcpy(out.data(), &header, kRawImageHeader);
  const std::uint8_t* px = RawRows(gray);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (px[static_cast<std::size_t>(y) * w + x] <= threshold)
        out[kRawImageHeader + static_cast<std::size_t>(y) * stride + x / 8] |=
            static_cast<std::uint8_t>(0x80 >> (x % 8));
  return out;
}

// The edge converter's result for a gray image, as a RawImage record (at
// the 200-dpi setting these scans run at).
std::vector<std::uint8_t> Edge(const RawImage* gray, int contrast, int options) {
  std::vector<std::uint8_t> out(funcRawImageSize(gray) + 64);
  if (funcConvGrayImageEdgeDetectBW(gray, nullptr, contrast, options, GrayBWSettings{},
                                    reinterpret_cast<RawImage*>(out.data()), out.size()) != 0)
    return {};
  out.resize(funcRawImageSize(reinterpret_cast<const RawImage*>(out.data())));
  return out;
}

// The black-and-white options 0x10 and 0x40 reach the conversions: the
// front becomes the edge converter's result with its option 0x200
// (smoothing) or 0x400 (black level raised), which differs from the plain
// one; 0x10 smooths the rear too (made at (450 + 750) / 2 = 600), 0x40
// leaves it plain.
TEST_F(ZRNScanImages, EdgeOptionsReachTheConversions) {
  struct Case {
    int option, frontEdge, rearEdge;
  } cases[] = {{0x10, 0x253, 0x257}, {0x40, 0x453, 0x57}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    Start(zo2viv::Model::Rk230);
    QUORSetParam(156, 0x80 | c.option);
    // Faded ink: the plain result is light, so that raising its black
    // level changes it.
    synth::DocumentSpec spec = Cheque(420);
    spec.front.ink = spec.rear.ink = 0.55;
    zo2viv::LoadDeck({zo2viv::FromSpec(spec)});
    const Scan s = RunWithGray(kFront, kRear);
    ASSERT_EQ(s.result, 0);
    const std::vector<std::uint8_t> front = Edge(FrontGray(), 450, c.frontEdge);
    ASSERT_FALSE(front.empty());
    ASSERT_TRUE(front != Edge(FrontGray(), 450, 0x53)) << "the option changes nothing on this cheque";
    EXPECT_TRUE(Tiff(kFront) == front) << "the front is not the edge result with the option";
    EXPECT_TRUE(Tiff(kRear) == Edge(RearGray(), 600, c.rearEdge)) << "the rear";
  }
}

// What the quality analysis leaves of a candidate when it writes its
// cleaned bitmap back (under the scan's default settings and the lines the
// call kept).
std::vector<std::uint8_t> Cleaned(std::vector<std::uint8_t> candidate, const std::string& codeLine) {
  char text[256] = "", confidences[256] = "";
  ZRNScanGetOCRMICR(text, confidences);
  IQAResults r{};
  if (IQAStatusMem(reinterpret_cast<RawImage*>(candidate.data()), 1, 0x801AE5, 1200, 5, 60, codeLine.c_str(), text,
                   confidences, 0, 0, 0, 0, &r) < 0)
    return {};
  candidate.resize(funcRawImageSize(reinterpret_cast<const RawImage*>(candidate.data())));
  return candidate;
}

// With the write-back (option 0x4, or a row's option 0x4) the front kept
// is the cleaned bitmap: the dark track cropped away. The quality is that
// of one dark-track candidate, 256 for the crop and 128 for the size; a
// row's edge candidate takes its contrast (600), and its option 0x1
// smooths it (the edge converter's 0x200).
TEST_F(ZRNScanImages, WriteBackAndRowOptionsMakeTheFront) {
  struct Case {
    const char* name;
    int options, rowOptions;   // rowOptions -1: no row
    int contrast, edge;
    bool cleaned;
  } cases[] = {
      {"option 0x4", 0x84, -1, 450, 0x53, true},
      {"row option 0x4", 0x80, 0x4, 600, 0x53, true},
      {"row option 0x1", 0x80, 0x1, 600, 0x253, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(zo2viv::Model::Rk230);
    QUORSetParam(156, c.options);
    QUORSetParam(36, 0);
    if (c.rowOptions >= 0) {
      ASSERT_EQ(ZRNScanExpectSet(1, 1, kRouting.c_str(), "", 1, 0, 600, c.rowOptions), 0);
    }
    synth::DocumentSpec spec = Cheque(421, kLine);
    spec.front.darkTrack = spec.rear.darkTrack = true;
    zo2viv::LoadDeck({zo2viv::FromSpec(spec)});
    const Scan s = RunWithGray(kFront);
    ZRNScanExpectSet(0, 0, nullptr, nullptr, 0, 0, 0, 0);
    ASSERT_EQ(s.result, 0);
    EXPECT_EQ(s.quality, 256 + 128);
    EXPECT_EQ(s.contrast, c.contrast);
    EXPECT_GT(s.status.slot[kIQASlotCropped], 0);
    const std::vector<std::uint8_t> candidate = Edge(FrontGray(), c.contrast, c.edge);
    ASSERT_FALSE(candidate.empty());
    const std::vector<std::uint8_t> kept = Tiff(kFront);
    if (c.cleaned) {
      EXPECT_LT(kept.size(), candidate.size());
      EXPECT_TRUE(kept == Cleaned(candidate, s.codeLine)) << "the front kept is not the cleaned candidate";
    } else {
      EXPECT_TRUE(kept == candidate) << "the front kept is not the row's candidate";
    }
  }
}

// A row's exemptions end to end. With "MaxSpeckles", "MaxBentCorner" and
// "MaxRawDensity" at 0 and the streak test in the mask, a scratched
// cheque made by its row (a fixed level of 6, gray 160: the dark
// scratches, gray 140 or so, become black lines the height of the image)
// pays every one of them: the speckles (their pixels / 20, from 0 on), a
// bent corner (256 in the status, every measure reaches 0), too dark (512,
// any black is above 0) and the streaks (256), beside the 128 of the size.
// Row options 0x2, 0x8, 0x10 and 0x40 spare all four: 128 alone.
TEST_F(ZRNScanRoad, RowExemptionsSpareTheirPenalties) {
  for (int rowOptions : {0, 0x2 | 0x8 | 0x10 | 0x40}) {
    SCOPED_TRACE(rowOptions);
    Start(zo2viv::Model::Rk230);
    QUORSetParam(156, 1);
    QUORSetParam(151, 0);
    QUORSetParam(153, 0);
    QUORSetParam(154, 0);
    QUORSetParam(146, 0x801AE5 | 0x200000);
    ASSERT_EQ(ZRNScanExpectSet(1, 1, kRouting.c_str(), "", 2, 0, 6, rowOptions), 0);
    synth::DocumentSpec spec = Cheque(422, kLine);
    spec.front.scratches = 10;
    zo2viv::LoadDeck({zo2viv::FromSpec(spec)});
    const Scan s = Run(kFront);
    ZRNScanExpectSet(0, 0, nullptr, nullptr, 0, 0, 0, 0);
    ASSERT_EQ(s.result, 0);
    EXPECT_EQ(s.contrast, 6);
    EXPECT_GT(s.status.slot[kIQASlotStreaks], 0);
    EXPECT_GT(s.status.slot[kIQASlotBlackPercent], 0);
    if (rowOptions == 0) {
      EXPECT_EQ(s.quality, 128 + 256 + 512 + 256 + s.status.slot[kIQASlotSpeckles] / 20);
    } else {
      EXPECT_EQ(s.quality, 128);
    }
  }
}

// Method 2 with a min of 51 to 99 searches its level in the 16-bin
// histogram of the front gray image, sampled on eight columns a row below
// its dark top rows: from the light end (bin 15) down while the bins
// counted hold less than min percent of the samples, to bin 2 at most.
// The level is the contrast handed out, and the front is the gray image
// made black at (16 - level) x 16 and below.
TEST_F(ZRNScanImages, PercentileLevelOfAnExpectedDocument) {
  Start(zo2viv::Model::Rk230);
  QUORSetParam(156, 0x80);
  ASSERT_EQ(ZRNScanExpectSet(1, 1, kRouting.c_str(), "", 2, 60, 10, 0), 0);
  zo2viv::LoadDeck({zo2viv::FromSpec(Cheque(423, kLine))});
  const Scan s = RunWithGray(kFront);
  ZRNScanExpectSet(0, 0, nullptr, nullptr, 0, 0, 0, 0);
  ASSERT_EQ(s.result, 0);

  const RawImage* gray = FrontGray();
  ASSERT_EQ(gray->bitsPerPixel, 8);
  const int w = gray->width, h = gray->height, step = w / 9;
  const std::uint8_t* px = RawRows(gray);
  auto sample = [&](int r, int k) { return px[static_cast<std::size_t>(r) * w + k * step]; };
  int first = h / 2;
  for (int r = 0; r < h / 2; ++r) {
    int light = 0;
    for (int k = 1; k <= 8; ++k) light += (sample(r, k) >> 4) > 8;
    if (light >= 3) {
      first = r + 1;
      break;
    }
  }
  long long bins[16] = {}, samples = 0;
  for (int r = first; r < h; ++r)
    for (int k = 1; k <= 8; ++k) ++bins[sample(r, k) >> 4], ++samples;
  int level = 15;
  long long counted = bins[15];
  while (counted < samples * 60 / 100 && level > 2) counted += bins[--level];
  EXPECT_EQ(s.contrast, level);

  EXPECT_TRUE(Tiff(kFront) == Threshold(gray, (16 - level) * 16)) << "the front is not the level's threshold";
}

// The fixed-threshold rear (option 0x2000) is made at the caller's level
// of "Rear B/W threshold", 8 here: black at gray 128 and below.
TEST_F(ZRNScanImages, FixedThresholdRearAtTheCallersLevel) {
  Start(zo2viv::Model::Rk230);
  QUORSetParam(156, 0x2080);
  QUORSetParam(12, 8);
  synth::DocumentSpec spec = Cheque(424);
  spec.rear.ink = 0.53;   // the endorsement's ink at gray 135: white at 128, black at 144
  zo2viv::LoadDeck({zo2viv::FromSpec(spec)});
  const Scan s = RunWithGray("", kRear);
  ASSERT_EQ(s.result, 0);
  ASSERT_TRUE(Threshold(RearGray(), 128) != Threshold(RearGray(), 144));
  EXPECT_TRUE(Tiff(kRear) == Threshold(RearGray(), 128)) << "the rear is not the threshold at 128";
}

}  // namespace
}  // namespace zrnscantest
