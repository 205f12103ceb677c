// The adaptive area converter: its rows against the rules read pixel by
// pixel with the levels it logs, the cases the levels and the background
// estimate are built for, and its outputs through libtiff.
#include "imaging/gray_area.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "core/apilog.h"
#include "core/param_ids.h"
#include "core/param_store.h"
#include "imaging/bw_postprocess.h"
#include "imaging/gray_convert.h"
#include "platform/memory.h"
#include "platform/synth/ink_truth.h"
#include "platform/synth/synth.h"
#include "platform/testing/sandbox.h"
#include "tests/imaging/bw_truth.h"
#include "tests/imaging/imaging_support.h"

using namespace imaging_test;

namespace {

// Levels read back from the converter's log line; -1 lies outside the 0 to 255 range, so it cannot
// pass for a level that was read.
struct AreaLevels {
  int min = -1, max = -1, mid = -1;
};

// The rules, pixel by pixel.
std::vector<std::uint8_t> RuleRows(const RawImage* img, AreaLevels l, int options) {
  const int w = img->width, h = img->height;
  const std::size_t wb = RawRowBytes(w, 1);
  std::vector<std::uint8_t> out(wb * h, 0);
  // Background estimate held as 32 times its value, starting at mid and carried from row to row
  // without a restart. With mid 152 it starts at 4864; a pixel of 230 gives 4864 - 152 + 230 =
  // 4942, an estimate of 154.
  int a = 32 * l.mid;
  for (int r = 0; r < h; ++r)
    for (int x = 0; x < w; ++x) {
      const int v = static_cast<int>(RawPixel(img, x, r));
      bool black;
      // The last 90 rows take the fixed level instead; an image of 108 rows has rows 0 to 17 here.
      if (r <= h - 91) {
        const int g = a / 32;
        // A pixel is first mapped to one of two levels and the result compared with min. This
        // differs from plain v < mid when min equals max: every pixel then passes, and the
        // background test alone decides.
        const int entry = v < l.mid ? l.min : l.max;
        black = entry == l.min && v < g + 32;
        // Updated after the decision, so a pixel is judged against the scan before it, not against
        // itself. Black and white pixels alike move the estimate, by about a 32nd of their
        // distance from it.
        a = a - g + v;
      } else {
        black = v < 64;
      }
      // Columns past the last multiple of 8 stay white but still feed the estimate above.
      if (black && x < w / 8 * 8) out[static_cast<std::size_t>(r) * wb + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    }
  // Smoothing works in place on the finished rows, so it must come after the last pixel is
  // decided.
  if (options & 0x200) funcSmoothBW(BWResultRows{out.data(), h, static_cast<int>(wb), w});
  return out;
}

class GrayArea : public ::testing::Test {
 protected:
  // The store is reset on both sides of a test because one of them changes the resolution there.
  // Logged() reads the debug lines produced at this level.
  void SetUp() override {
    funcResetParamStore();
    funcSetLogLevel(2);
  }
  void TearDown() override { funcResetParamStore(); }
  GrayBWSettings gray_;   // 200 dpi
  AreaLevels Logged() const {
    AreaLevels l;
    ScanLastLine(log_.lines(), "Min ", "Min %d, Max %d, Ave %d", &l.min, &l.max, &l.mid);
    return l;
  }
  // Converts into a raw image with 32 spare bytes of 0xEE behind it, so that a write past the end
  // shows. The log is cleared first, which keeps Logged() from picking up levels of an earlier
  // call. Without a status pointer the call must return 0; with one, the caller judges the code.
  std::vector<std::uint8_t> ToRaw(const RawImage* img, int options, int* status = nullptr) {
    log_.clear();
    std::vector<std::uint8_t> out(funcConvGrayAreaResultBytes(img->width, img->height) + 32, 0xEE);
    const int r = funcConvGrayArea(img, nullptr, AsRaw(out), options, gray_);
    if (status) *status = r;
    else EXPECT_EQ(r, 0);
    return out;
  }
  plat::testing::Sandbox sb_;
  plat::testing::DebugCapture log_;
};

std::vector<std::uint8_t> Cheque(int dpi, int bits, std::uint32_t seed) {
  return synth::RenderRawImage(TestCheque(dpi, bits, seed), false);
}

TEST_F(GrayArea, RowsFollowTheRules) {
  std::vector<std::vector<std::uint8_t>> images = {Cheque(200, 8, 3), Cheque(300, 8, 4), Cheque(100, 24, 5),
                                                   MakeRaw(1001, 108, 8, 200, [](int x, int y) {
                                                     return static_cast<std::uint32_t>((x * 37 + y * 11) % 251);
                                                   })};
  for (const auto& image : images) {
    const RawImage* img = reinterpret_cast<const RawImage*>(image.data());
    std::vector<std::uint8_t> gray(8 + static_cast<std::size_t>(img->width) * img->height);
    // RuleRows reads one gray value per pixel, so colour images need a gray copy; the converter
    // itself is still given the colour one.
    if (img->bitsPerPixel == 24) funcConvColorImageToGray(img, AsRaw(gray), 8, 0);
    const RawImage* g = img->bitsPerPixel == 24 ? AsRaw(gray) : img;
    // 0x7FFFFDFF sets every bit below the sign except 0x200, which shows that those bits leave the
    // rows unchanged.
    for (int options : {0, 0x200, 0x7FFFFDFF}) {
      SCOPED_TRACE(std::to_string(img->width) + " wide, options " + std::to_string(options));
      auto out = ToRaw(img, options);
      const RawImage* r = AsRaw(out);
      EXPECT_EQ(r->width, img->width);
      EXPECT_EQ(r->height, img->height);
      EXPECT_EQ(r->bitsPerPixel, 1);
      EXPECT_EQ(r->dpi, img->dpi);
      // Using the logged levels tests how they are applied, not how they are chosen; later tests
      // pin the levels themselves.
      const auto want = RuleRows(g, Logged(), options);
      EXPECT_TRUE(std::equal(want.begin(), want.end(), out.begin() + 8));
      EXPECT_EQ(out[8 + want.size()], 0xEE);
    }
  }
}

TEST_F(GrayArea, PagesOfOneValue) {
  auto white = MakeRaw(640, 200, 8, 200, [](int, int) { return 255u; });
  auto out = ToRaw(AsRaw(white), 0);
  const AreaLevels l = Logged();
  EXPECT_EQ(l.min, 208);
  EXPECT_EQ(l.max, 240);
  EXPECT_EQ(l.mid, 224);
  EXPECT_TRUE(std::all_of(out.begin() + 8, out.end() - 32, [](std::uint8_t b) { return b == 0; }));
  auto black = MakeRaw(640, 200, 8, 200, [](int, int) { return 0u; });
  out = ToRaw(AsRaw(black), 0);
  EXPECT_EQ(Logged().mid, 0);
  EXPECT_TRUE(std::all_of(out.begin() + 8, out.end() - 32, [](std::uint8_t b) { return b == 0xFF; }));
  // Width 1001: rows of 126 bytes, the last always white.
  auto odd = MakeRaw(1001, 150, 8, 200, [](int, int) { return 0u; });
  out = ToRaw(AsRaw(odd), 0x200);
  for (int r = 0; r < 150; ++r) {
    EXPECT_EQ(out[8 + 126 * r + 124], 0xFF) << r;
    EXPECT_EQ(out[8 + 126 * r + 125], 0) << r;
  }
}

// Levels min 80, max 224 (mid 152) from rows of 100 and paper of 230. A
// pixel of 100 is black on the paper, and white inside a long dark area of
// 40 (lying between the sampled columns), which draws the background down.
TEST_F(GrayArea, BackgroundFollowsTheScan) {
  const int w = 1800, h = 200;
  auto img = MakeRaw(w, h, 8, 200, [](int x, int y) -> std::uint32_t {
    // These rows fall in the bottom 90, where 100 is not below 64 and stays white, so they act on
    // the levels without disturbing the estimate in the adaptive rows.
    if (y >= 150 && y < 170) return 100;                       // a tenth of the sampled rows
    if (y == 20 && x == 300) return 100;                       // on the paper
    if (y == 40 && x >= 210 && x < 390) return x == 370 ? 100 : 40;   // deep in a dark run
    return 230;
  });
  auto out = ToRaw(AsRaw(img), 0);
  const AreaLevels l = Logged();
  EXPECT_EQ(l.min, 80);
  EXPECT_EQ(l.max, 224);
  EXPECT_EQ(l.mid, 152);
  const RawImage* r = AsRaw(out);
  EXPECT_EQ(RawPixel(r, 300, 20), 1u);
  EXPECT_EQ(RawPixel(r, 299, 20), 0u);
  EXPECT_EQ(RawPixel(r, 369, 40), 1u);   // the dark run itself
  // The 160 pixels of 40 before this one pull the estimate from about 230 to just over 40, so the
  // limit is below 80 and 100 is white, though it is below mid.
  EXPECT_EQ(RawPixel(r, 370, 40), 0u);
}

TEST_F(GrayArea, BottomRowsAtTheFixedLevel) {
  // 108 rows: rows 0 to 17 adaptive, 18 to 107 black below 64 only.
  auto img = MakeRaw(400, 108, 8, 200, [](int x, int) { return x < 100 ? 70u : x < 200 ? 250u : 63u; });
  auto out = ToRaw(AsRaw(img), 0);
  const RawImage* r = AsRaw(out);
  ASSERT_EQ(Logged().mid, 136);   // 70 and 63 lie below it: black in the adaptive rows
  for (int y : {0, 17, 18, 107}) {
    EXPECT_EQ(RawPixel(r, 50, y), y <= 17 ? 1u : 0u) << y;
    EXPECT_EQ(RawPixel(r, 150, y), 0u) << y;
    EXPECT_EQ(RawPixel(r, 300, y), 1u) << y;
  }
}

TEST_F(GrayArea, RefusedImages) {
  int status = 0;
  auto four = MakeRaw(300, 120, 4, 200, [](int, int) { return 9u; });
  ToRaw(AsRaw(four), 0, &status);
  EXPECT_EQ(status, -552);
  // One row short of the 108 that other tests convert.
  auto low = MakeRaw(300, 107, 8, 200, [](int, int) { return 9u; });
  ToRaw(AsRaw(low), 0, &status);
  EXPECT_EQ(status, -552);
  auto big = MakeRaw(2100, 120, 8, 200, [](int, int) { return 9u; });
  ToRaw(AsRaw(big), 0, &status);
  EXPECT_EQ(status, -552);
  gray_.resolution = 4;
  ToRaw(AsRaw(big), 0, &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(funcConvGrayArea(nullptr, "a.tif", nullptr, 0, gray_), -552);
  EXPECT_EQ(funcConvGrayArea(AsRaw(low), nullptr, nullptr, 0, gray_), -552);
  auto ok = MakeRaw(300, 120, 8, 200, [](int, int) { return 9u; });
  // One byte too small for the result: the call must refuse before writing anything, header
  // included.
  std::vector<std::uint8_t> small(funcConvGrayAreaResultBytes(300, 120) - 1, 0x33);
  EXPECT_EQ(funcConvGrayArea(AsRaw(ok), nullptr, AsRaw(small), 0, gray_, small.size()), -552);
  EXPECT_TRUE(std::all_of(small.begin(), small.end(), [](std::uint8_t b) { return b == 0x33; }));
}

// The size rule follows the resolution passed, not the parameter store's:
// 2100 columns are taken only at the 300-dpi code 4.
TEST_F(GrayArea, FollowsTheResolutionPassedNotTheStore) {
  auto big = MakeRaw(2100, 120, 8, 200, [](int, int) { return 9u; });
  int status = 0;
  // Store and argument disagree in both halves, so a converter reading the store would fail each
  // of them.
  funcSetParam(kParamResolution, 4);
  gray_.resolution = 1;
  ToRaw(AsRaw(big), 0, &status);
  EXPECT_EQ(status, -552);
  funcSetParam(kParamResolution, 1);
  gray_.resolution = 4;
  ToRaw(AsRaw(big), 0, &status);
  EXPECT_EQ(status, 0);
}

// The largest colour images: their gray copy needs 8 + w x h bytes, more
// than a fixed 1.6 MB (3.9 MB at the 300-dpi setting).
TEST_F(GrayArea, LargestColourImagesConvertLikeTheirGray) {
  for (auto [w, h, resolution] : {std::tuple{2048, 940, 1}, std::tuple{3072, 1500, 4}}) {
    gray_.resolution = resolution;
    auto colour = MakeRaw(w, h, 24, 300, [](int x, int y) {
      return static_cast<std::uint32_t>((x + y) % 256) << 16 | ((x * 3) & 255) << 8 | (y & 255);
    });
    std::vector<std::uint8_t> gray(8 + static_cast<std::size_t>(w) * h);
    ASSERT_EQ(funcConvColorImageToGray(AsRaw(colour), AsRaw(gray), 8, 0), 1);
    // Whole buffers are compared: header, rows and the spare bytes behind them.
    EXPECT_EQ(ToRaw(AsRaw(colour), 0x200), ToRaw(AsRaw(gray), 0x200)) << w;
  }
}

TEST_F(GrayArea, FileAndMemoryOutputs) {
  auto img = Cheque(200, 8, 7);
  auto raw = ToRaw(AsRaw(img), 0x200);
  // File and memory outputs return 1 on success, where the raw output returns 0.
  ASSERT_EQ(funcConvGrayArea(AsRaw(img), "area.tif", nullptr, 0x200, gray_), 1);
  TiffInfo t = ReadTiff(sb_.hostPath("area.tif"));
  ASSERT_TRUE(t.ok);
  EXPECT_EQ(t.width, static_cast<std::uint32_t>(AsRaw(img)->width));
  EXPECT_EQ(t.length, static_cast<std::uint32_t>(AsRaw(img)->height));
  EXPECT_TRUE(std::equal(t.rows.begin(), t.rows.end(), raw.begin() + 8));

  std::vector<std::uint8_t> block(300000, 0);
  plat::RegisterBuffer(block.data(), block.size());
  char name[64];
  plat::FormatMemoryName(block.data(), name, sizeof name);
  ASSERT_EQ(funcConvGrayArea(AsRaw(img), name, nullptr, 0x200, gray_), 1);
  TiffInfo m = ReadTiffMemory(block.data(), block.size());
  ASSERT_TRUE(m.ok);
  EXPECT_TRUE(std::equal(m.rows.begin(), m.rows.end(), raw.begin() + 8));
  plat::UnregisterBuffer(block.data());
  // The same name now stands for a block registered with 600 bytes, too few for the file; once
  // unregistered, the name is refused outright.
  plat::RegisterBuffer(block.data(), 600);
  EXPECT_EQ(funcConvGrayArea(AsRaw(img), name, nullptr, 0x200, gray_), -233);
  plat::UnregisterBuffer(block.data());
  EXPECT_EQ(funcConvGrayArea(AsRaw(img), name, nullptr, 0x200, gray_), -552);
  EXPECT_EQ(funcConvGrayArea(AsRaw(img), "no\\such\\folder\\a.tif", nullptr, 0, gray_), -105);
}

TEST_F(GrayArea, FindsTheInkOfSyntheticCheques) {
  funcSetLogLevel(0);
  for (int dpi : {200, 300})
    for (bool red : {false, true}) {
      // Adding the bool gives seeds 31 and 32, so the red case is also a different cheque.
      synth::DocumentSpec doc = TestCheque(dpi, 8, 31 + red);
      doc.front.darkTrack = red;
      if (red) AmountInRed(doc);
      auto img = synth::RenderRawImage(doc, false);
      const synth::InkTruth truth = synth::RenderInkTruth(doc, false);
      auto out = ToRaw(AsRaw(img), 0);
      SCOPED_TRACE(std::to_string(dpi) + (red ? " dpi, red amount and dark track" : " dpi"));
      // Scoring stops at the last whole byte of columns, since ink beyond it is always left white
      // and would count as missed.
      const BWScore s = ScoreAgainstTruth(AsRaw(out), 0, 0, truth, {0, 0, truth.width / 8 * 8, truth.height});
      RecordProperty(std::to_string(dpi) + (red ? " red amount, dark track" : " plain"),
                     std::to_string(s.precision()) + " " + std::to_string(s.recall()));
      EXPECT_GE(s.precision(), 0.85);
      EXPECT_GE(s.recall(), 0.99);
    }
}

}  // namespace
