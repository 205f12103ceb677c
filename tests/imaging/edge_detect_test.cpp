// The edge-detecting gray to black-and-white converter. Its row machine is
// checked against the decision rules read pixel by pixel (with the levels
// it logs) on synthetic cheques and textures at 4, 8 and 24 bits; the
// levels on histograms built to land on each rule; the outputs through
// libtiff, from files and from memory; the quality against the clean ink
// of the same cheque.
#include "imaging/edge_detect.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "codecs/multiformat/codec_cpu.h"
#include "core/apilog.h"
#include "core/param_ids.h"
#include "core/param_store.h"
#include "imaging/bw_postprocess.h"
#include "imaging/gray_convert.h"
#include "imaging/tiff/tiff_g4.h"
#include "platform/clock.h"
#include "platform/memory.h"
#include "platform/synth/ink_truth.h"
#include "platform/synth/synth.h"
#include "platform/testing/sandbox.h"
#include "tests/imaging/bw_truth.h"
#include "tests/imaging/imaging_support.h"
#include "tests/imaging/vector_levels.h"

using namespace imaging_test;

namespace {

constexpr int kCallerOptions = 0x53;   // what the best-image scan and the double-feed test pass

struct Levels {
  int black = -1, white = -1;
};

// The decision of the rules on a 4- or 8-bit image whose left crop edge is
// at `left`, with the levels B and W in the image's units: result rows of
// (w + 7) / 8 bytes, bit c + 2 for column c from the crop edge.
std::vector<std::uint8_t> RuleDecision(const RawImage* img, int left, Levels l, int t) {
  const int w = img->width, h = img->height, cw = w - left;
  const bool four = img->bitsPerPixel == 4;
  const std::size_t wb = RawRowBytes(w, 1);
  auto p = [&](int r, int c) { return static_cast<int>(RawPixel(img, c + left, r)); };
  const int scale = four ? 16 : 1;
  std::vector<int> g(static_cast<std::size_t>(w) * h, 0);
  for (int r = 1; r <= h - 2; ++r)
    for (int c = 1; c <= cw - 2; ++c)
      g[static_cast<std::size_t>(r) * w + c] =
          std::min(255, scale * (std::abs(p(r, c - 1) - p(r, c + 1)) + std::abs(p(r - 1, c) - p(r + 1, c))));
  std::vector<std::uint8_t> out(wb * static_cast<std::size_t>(h - 4), 0);
  const int jump = four ? 4 : 64, flat = four ? 3 : 32;
  for (int r = 2; r <= h - 3; ++r) {
    bool black = false;
    int n = 0, prev = p(r, 2);
    for (int c = 2; c <= cw - 3; ++c) {
      const int v = p(r, c);
      bool now;
      if (v <= l.black) {
        now = true;
        n = black ? n + 1 : 1;
      } else if (v >= l.white || v >= prev + jump) {
        now = false;
        n = black ? 1 : n + 1;
      } else {
        int s = 0;
        for (int dr = -1; dr <= 1; ++dr)
          for (int dc = -1; dc <= 1; ++dc) s += g[static_cast<std::size_t>(r + dr) * w + c + dc];
        if (s >= t || (black && s >= t / 4)) {
          const int lap = p(r - 2, c) + p(r + 2, c) + p(r, c - 2) + p(r, c + 2) - 4 * v;
          if (lap < 0) {
            now = false;
            n = black ? 1 : n + 1;
          } else {
            now = true;
            n = 1;
          }
        } else if (!black) {
          now = false;
          ++n;
        } else if (n < 8) {
          now = true;
          ++n;
        } else if (v < prev + flat) {
          now = false;
          n = 1;
        } else {
          now = true;
          ++n;
        }
      }
      black = now;
      if (black) out[static_cast<std::size_t>(r - 2) * wb + (c + 2) / 8] |= static_cast<std::uint8_t>(0x80 >> ((c + 2) % 8));
      prev = v;
    }
  }
  return out;
}

// Smooth patches of gray with strokes, steps and noise.
std::vector<std::uint8_t> Texture(int w, int h, int bits, std::uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<int> gray(static_cast<std::size_t>(w) * h, 215);
  for (int k = 0; k < 40; ++k) {
    const int x0 = static_cast<int>(rng() % w), y0 = static_cast<int>(rng() % h);
    const int bw = 1 + static_cast<int>(rng() % (k % 3 == 0 ? 40 : 6)), bh = 1 + static_cast<int>(rng() % 30);
    const int v = static_cast<int>(rng() % 200), ramp = static_cast<int>(rng() % 5) - 2;
    for (int y = y0; y < std::min(h, y0 + bh); ++y)
      for (int x = x0; x < std::min(w, x0 + bw); ++x) gray[static_cast<std::size_t>(y) * w + x] = v + ramp * (x - x0);
  }
  for (int& v : gray) v = std::clamp(v + static_cast<int>(rng() % 21) - 10, 0, 255);
  return MakeRaw(w, h, bits, 200, [&](int x, int y) -> std::uint32_t {
    const int v = gray[static_cast<std::size_t>(y) * w + x];
    if (bits == 4) return static_cast<std::uint32_t>(v >> 4);
    if (bits == 24) return static_cast<std::uint32_t>(std::min(255, v + 20) << 16 | v << 8 | std::max(0, v - 30));
    return static_cast<std::uint32_t>(v);
  });
}

std::vector<std::uint8_t> Cheque(int dpi, int bits, std::uint32_t seed, bool grayInk = false) {
  synth::DocumentSpec doc = TestCheque(dpi, bits, seed);
  if (grayInk) GrayInkOnTint(doc);
  return synth::RenderRawImage(doc, false);
}

std::vector<std::uint8_t> Uniform(int w, int h, int bits, std::uint32_t v) {
  return MakeRaw(w, h, bits, 200, [v](int, int) { return v; });
}

bool Bit(const RawImage* bw, int i, int b) { return RawPixel(bw, b, i) != 0; }

class EdgeDetect : public ::testing::Test {
 protected:
  void SetUp() override {
    funcResetParamStore();
    funcSetLogLevel(1);
  }
  void TearDown() override { funcResetParamStore(); }

  // 200 dpi, the crop threshold as the ini reader leaves it.
  GrayBWSettings gray_{1, 80};

  // The levels of the last conversion, from its log line.
  Levels Logged() const {
    Levels l;
    ScanLastLine(log_.lines(), "iAutoThreshold", "iAutoThreshold => %d, iWhiteThreshold %d", &l.black, &l.white);
    return l;
  }
  // Converts into a raw image result; the status in *status.
  std::vector<std::uint8_t> ToRaw(const RawImage* img, int t, int options, int* status = nullptr) {
    log_.clear();
    std::vector<std::uint8_t> out(funcEdgeDetectResultBytes(img->width, img->height) + 64, 0xEE);
    const int r = funcConvGrayImageEdgeDetectBW(img, "unused.tif", t, options, gray_, AsRaw(out));
    if (status) *status = r;
    else EXPECT_EQ(r, 0);
    return out;
  }

  plat::testing::Sandbox sb_;
  plat::testing::DebugCapture log_;
};

// What the rules give for the image, through the post-processing passes in
// the converter's order.
std::vector<std::uint8_t> Expected(const RawImage* img, Levels l, int t, int options) {
  std::vector<std::uint8_t> gray;
  if (img->bitsPerPixel == 24) {
    gray.resize(kRawImageHeader + static_cast<std::size_t>(img->width) * img->height);
    funcConvColorImageToGray(img, AsRaw(gray), 8, 0);
    img = AsRaw(gray);
  }
  std::vector<std::uint8_t> rows = RuleDecision(img, 0, l, t);
  const BWResultRows view{rows.data(), img->height - 4, static_cast<int>(RawRowBytes(img->width, 1)), img->width};
  if (options & 0x40) funcDespeckleBW(view);
  if ((options & 0x400) && img->bitsPerPixel == 8)
    funcRaiseBlackLevelBW(view, RawRows(img), static_cast<std::size_t>(img->width), l.black);
  if (options & 0x200) funcSmoothBW(view);
  return rows;
}

TEST_F(EdgeDetect, RowMachineFollowsTheRules) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> image;
  };
  std::vector<Case> images;
  images.push_back({"cheque 8", Cheque(200, 8, 3)});
  images.push_back({"gray-ink cheque 8", Cheque(200, 8, 4, true)});
  images.push_back({"cheque 4", Cheque(200, 4, 5)});
  images.push_back({"cheque 24", Cheque(100, 24, 6)});
  for (int bits : {4, 8, 24})
    for (std::uint32_t seed : {1u, 2u}) images.push_back({"texture", Texture(301 + bits, 117, bits, seed + bits)});
  const int thresholds[] = {-7, 0, 3, 150, 450, 600, 750, 2296, 100000};
  const int options[] = {0x2, kCallerOptions, 0x57 | 0x200, 0x653, 0x2 | 0x8 | 0x4 | (50 << 24)};
  for (const Case& c : images) {
    const RawImage* img = reinterpret_cast<const RawImage*>(c.image.data());
    for (int opt : options)
      for (int t : thresholds) {
        if (opt != kCallerOptions && t != 450 && t != 3) continue;   // every threshold with the callers' options
        SCOPED_TRACE(std::string(c.name) + " bits " + std::to_string(img->bitsPerPixel) + " T " + std::to_string(t) +
                     " options " + std::to_string(opt));
        auto out = ToRaw(img, t, opt);
        const RawImage* r = AsRaw(out);
        ASSERT_EQ(r->width, img->width);
        ASSERT_EQ(r->height, img->height - 4);
        ASSERT_EQ(r->bitsPerPixel, 1);
        ASSERT_EQ(r->dpi, img->dpi);
        const auto want = Expected(img, Logged(), t, opt);
        const std::size_t bytes = want.size();
        EXPECT_TRUE(std::equal(want.begin(), want.end(), out.begin() + 8));
        // Nothing is written behind the result.
        EXPECT_EQ(out[8 + bytes], 0xEE);
        for (int i = 0; i < r->height; ++i) ASSERT_FALSE(Bit(r, i, 0) || Bit(r, i, 1)) << i;
      }
  }
}

TEST_F(EdgeDetect, LevelsFromTheHistogram) {
  // Rows of one value each: the first row is light, so the histogram counts
  // every row below it (eight samples a row).
  auto rows = [](int bits, std::vector<std::pair<int, int>> shares) {
    std::vector<int> value;
    value.push_back(255);
    for (auto [v, n] : shares) value.insert(value.end(), static_cast<std::size_t>(n), v);
    const int h = static_cast<int>(value.size());
    return MakeRaw(250, h, bits, 200, [&, bits](int, int y) {
      return static_cast<std::uint32_t>(bits == 4 ? value[static_cast<std::size_t>(y)] >> 4 : value[static_cast<std::size_t>(y)]);
    });
  };
  struct Case {
    const char* name;
    int bits;
    std::vector<std::pair<int, int>> shares;   // value, rows
    int options;
    Levels want;
  } cases[] = {
      {"white", 8, {{255, 120}}, kCallerOptions, {96, 224}},
      {"black", 8, {{0, 120}}, kCallerOptions, {32, 96}},
      {"white 4-bit", 4, {{255, 120}}, kCallerOptions, {6, 14}},
      {"black 4-bit", 4, {{0, 120}}, kCallerOptions, {2, 6}},
      // A tenth at bin 3, the rest at bin 4: median bin 4, so M = 3.
      {"0x8 with M = 3", 8, {{48, 12}, {64, 108}}, 0x2 | 0x8, {32, 96}},
      {"without 0x8", 8, {{48, 12}, {64, 108}}, 0x2, {48, 96}},
      {"percentage 50", 8, {{48, 12}, {64, 108}}, 0x2 | (50 << 24), {48, 80}},
      {"percentage 10", 8, {{48, 12}, {64, 108}}, 0x2 | (10 << 24), {48, 96}},
      {"percentage 95", 8, {{48, 12}, {64, 108}}, 0x2 | (95 << 24), {48, 96}},
      {"negative top byte", 8, {{48, 12}, {64, 108}}, 0x2 | static_cast<int>(0xC8000000u), {48, 96}},
      // Half at bin 15: the 50 % point is bin 15, and W keeps step 9's.
      {"percentage 50, light half", 8, {{128, 60}, {250, 60}}, 0x2 | (50 << 24), {96, 224}},
      // 30 % at bin 8, the rest at bin 15: the tenth is reached at bin 8.
      {"gentle, bin 8", 8, {{128, 36}, {250, 84}}, 0x2 | 0x4 | 0x10, {80, 224}},
      {"steep, bin 8", 8, {{128, 36}, {250, 84}}, 0x2 | 0x10, {96, 224}},
      // A twentieth at bin 2 and little at bin 3: one bin up.
      {"up one bin", 8, {{32, 13}, {48, 2}, {250, 105}}, 0x2, {48, 224}},
      {"no histogram, 8-bit", 8, {{128, 120}}, 0x40, {32, 224}},
      {"no histogram, 4-bit", 4, {{128, 120}}, 0x40, {2, 14}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto img = rows(c.bits, c.shares);
    auto out = ToRaw(AsRaw(img), 600, c.options);
    const Levels got = Logged();
    EXPECT_EQ(got.black, c.want.black);
    EXPECT_EQ(got.white, c.want.white);
  }
}

TEST_F(EdgeDetect, UniformPagesAndThinLines) {
  // White: every result bit white. Black: bits 4 to w - 1 of every row.
  for (int bits : {4, 8}) {
    auto white = Uniform(203, 120, bits, bits == 4 ? 15 : 255);
    auto out = ToRaw(AsRaw(white), 600, kCallerOptions);
    const std::size_t bytes = RawRowBytes(203, 1) * 116;
    EXPECT_TRUE(std::all_of(out.begin() + 8, out.begin() + 8 + static_cast<long>(bytes), [](std::uint8_t b) { return b == 0; }));
    auto black = Uniform(203, 120, bits, 0);
    out = ToRaw(AsRaw(black), 600, kCallerOptions);
    const RawImage* r = AsRaw(out);
    for (int i = 0; i < r->height; ++i)
      for (int b = 0; b < r->width; ++b) ASSERT_EQ(Bit(r, i, b), b >= 4) << i << " " << b;
  }
  // A line one pixel wide at column c (source rows 10 to 100) lands at bit
  // c + 2; despeckle erases it, as it begins below the first result row.
  for (int c : {2, 3, 64, 130, 200}) {
    auto line = MakeRaw(205, 110, 8, 200, [c](int x, int y) { return x == c && y >= 10 && y <= 100 ? 20u : 230u; });
    auto out = ToRaw(AsRaw(line), 600, 0x2 | 0x10);
    const RawImage* r = AsRaw(out);
    for (int i = 0; i < r->height; ++i)
      for (int b = 0; b < r->width; ++b)
        ASSERT_EQ(Bit(r, i, b), b == c + 2 && i + 2 >= 10 && i + 2 <= 100) << c << ": " << i << " " << b;
    out = ToRaw(AsRaw(line), 600, kCallerOptions);
    EXPECT_TRUE(std::all_of(out.begin() + 8, out.end() - 64, [](std::uint8_t b) { return b == 0; })) << c;
  }
}

TEST_F(EdgeDetect, SizesTaken) {
  int status = 0;
  auto low = Uniform(300, 107, 8, 200);
  ToRaw(AsRaw(low), 600, kCallerOptions, &status);
  EXPECT_EQ(status, -552);
  auto just = Uniform(300, 108, 8, 200);
  auto out = ToRaw(AsRaw(just), 600, kCallerOptions, &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(AsRaw(out)->height, 104);
  for (int bits : {1, 2, 16, 32}) {
    auto odd = Uniform(300, 120, 8, 200);
    AsRaw(odd)->bitsPerPixel = static_cast<std::int16_t>(bits);
    ToRaw(AsRaw(odd), 600, kCallerOptions, &status);
    EXPECT_EQ(status, -552) << bits;
  }
  EXPECT_EQ(funcConvGrayImageEdgeDetectBW(nullptr, "x.tif", 600, kCallerOptions, gray_, nullptr), -552);
  auto some = Uniform(300, 120, 8, 200);
  EXPECT_EQ(funcConvGrayImageEdgeDetectBWFile(AsRaw(some), nullptr, 600, kCallerOptions, gray_), -552);
  EXPECT_EQ(funcConvGrayImageEdgeDetectBWFile(AsRaw(some), "", 600, kCallerOptions, gray_), -552);

  // Past 2048 x 940 only at the 300-dpi setting, and never past 3072 x 1500.
  struct Case {
    int w, h, resolution, status;
  } cases[] = {
      {2048, 940, 1, 0},  {2049, 940, 1, -552}, {2048, 941, 1, -552}, {2100, 200, 1, -552},
      {2100, 200, 4, 0},  {3072, 1500, 4, 0},   {3073, 1500, 4, -552}, {3072, 1501, 4, -552},
  };
  for (const Case& c : cases) {
    gray_.resolution = c.resolution;
    auto img = Uniform(c.w, c.h, 8, 180);
    ToRaw(AsRaw(img), 600, kCallerOptions, &status);
    EXPECT_EQ(status, c.status) << c.w << " x " << c.h << " at " << c.resolution;
  }
}

// The largest colour images: their gray copy takes 8 + w x h bytes (more
// than a fixed 1.6 or 4.5 MB), and the result is the gray image's.
TEST_F(EdgeDetect, LargestColourImagesConvertLikeTheirGray) {
  for (auto [w, h, resolution] : {std::tuple{2048, 940, 1}, std::tuple{3072, 1500, 4}}) {
    gray_.resolution = resolution;
    auto colour = MakeRaw(w, h, 24, 200, [](int x, int y) {
      return static_cast<std::uint32_t>((x * 7 + y * 3) % 256) << 16 | ((x ^ y) & 255) << 8 | (y % 256);
    });
    std::vector<std::uint8_t> gray(8 + static_cast<std::size_t>(w) * h);
    ASSERT_EQ(funcConvColorImageToGray(AsRaw(colour), AsRaw(gray), 8, 0), 1);
    auto a = ToRaw(AsRaw(colour), 600, kCallerOptions | 0x200);
    auto b = ToRaw(AsRaw(gray), 600, kCallerOptions | 0x200);
    EXPECT_EQ(a, b) << w;
  }
}

TEST_F(EdgeDetect, PostProcessingOptions) {
  auto img = Cheque(200, 8, 9);
  // 0x400 on a 4-bit image changes nothing.
  auto four = Cheque(200, 4, 9);
  EXPECT_EQ(ToRaw(AsRaw(four), 600, kCallerOptions | 0x400), ToRaw(AsRaw(four), 600, kCallerOptions));
  // The density count of the result, after the output.
  auto out = ToRaw(AsRaw(img), 600, kCallerOptions | 0x80);
  const RawImage* r = AsRaw(out);
  int black = 0, total = 0;
  const int percent = funcGetEdgeDetectDensity(&black, &total);
  std::vector<std::uint8_t> rows(out.begin() + 8, out.end() - 64);
  funcCountDensityBW(BWResultRows{rows.data(), r->height, static_cast<int>(RawRowBytes(r->width, 1)), r->width});
  int black2 = 0, total2 = 0;
  EXPECT_EQ(funcGetEdgeDetectDensity(&black2, &total2), percent);
  EXPECT_EQ(black, black2);
  EXPECT_EQ(total, total2);
  EXPECT_GT(total, 0);
}

// An image with dark margins of known widths: 37 columns at the left, 52 at
// the right (every sample row dark there, light inside).
std::vector<std::uint8_t> Margined(int bits, int left, int right, int w = 420) {
  return MakeRaw(w, 130, bits, 200, [=](int x, int y) -> std::uint32_t {
    int v = x < left || x >= w - right ? 30 : ((x / 9 + y / 11) % 5 == 0 ? 60 : 220);
    if (bits == 4) return static_cast<std::uint32_t>(v >> 4);
    return static_cast<std::uint32_t>(v);
  });
}

TEST_F(EdgeDetect, MarginCrop) {
  for (int bits : {8, 4}) {
    // 4-bit margins are found at even columns.
    const int left = bits == 8 ? 37 : 38, right = bits == 8 ? 52 : 52;
    auto img = Margined(bits, bits == 8 ? 37 : 37, 52);
    auto out = ToRaw(AsRaw(img), 600, 0x2 | 0x100);
    const RawImage* r = AsRaw(out);
    SCOPED_TRACE(bits);
    const int cw = 420 - left - right;
    ASSERT_EQ(r->width, cw);
    ASSERT_EQ(r->height, 126);
    // The rows are repacked to the cropped width: the decision's first cw
    // bits, counted from the left crop edge.
    const auto want = RuleDecision(AsRaw(img), left, Logged(), 600);
    const std::size_t wb = RawRowBytes(420, 1), ob = RawRowBytes(cw, 1);
    for (int i = 0; i < r->height; ++i)
      for (int b = 0; b < static_cast<int>(ob * 8); ++b) {
        const bool expect = b < cw && ((want[static_cast<std::size_t>(i) * wb + b / 8] >> (7 - b % 8)) & 1);
        ASSERT_EQ(Bit(r, i, b), expect) << i << " " << b;
      }
    // The file holds the same pixels.
    ASSERT_EQ(funcConvGrayImageEdgeDetectBWFile(AsRaw(img), "crop.tif", 600, 0x2 | 0x100, gray_), 1);
    TiffInfo t = ReadTiff(sb_.hostPath("crop.tif"));
    ASSERT_TRUE(t.ok);
    EXPECT_EQ(t.width, static_cast<std::uint32_t>(cw));
    EXPECT_TRUE(std::equal(t.rows.begin(), t.rows.end(), out.begin() + 8));
  }
  // Narrower than 200 pixels, or margins that meet: refused, nothing written.
  int status = 0;
  auto narrow = Margined(8, 10, 10, 199);
  ToRaw(AsRaw(narrow), 600, 0x2 | 0x100, &status);
  EXPECT_EQ(status, -552);
  auto dark = Uniform(200, 120, 8, 20);
  EXPECT_EQ(funcConvGrayImageEdgeDetectBWFile(AsRaw(dark), "dark.tif", 600, 0x2 | 0x100, gray_), -552);
  EXPECT_FALSE(sb_.exists("dark.tif"));
  auto wide = Margined(8, 10, 10, 200);
  ToRaw(AsRaw(wide), 600, 0x2 | 0x100, &status);
  EXPECT_EQ(status, 0);
}

// The resolution and the crop threshold are the ones passed with the call,
// whatever the parameter store holds: a 2100 x 200 page is taken only at
// the 300-dpi code 4, and the margins of gray 30 (37 and 52 columns) are
// cropped only at a threshold above 30.
TEST_F(EdgeDetect, FollowsTheSettingsPassedNotTheStore) {
  auto big = Uniform(2100, 200, 8, 180);
  auto img = Margined(8, 37, 52);
  int status = 0;
  for (const int stored : {1, 4}) {
    funcSetParam(kParamResolution, stored);
    funcSetParam(kParamCropThreshold, stored == 4 ? 20 : 80);
    gray_ = GrayBWSettings{5 - stored, stored == 4 ? 80 : 20};
    SCOPED_TRACE(stored);
    ToRaw(AsRaw(big), 600, kCallerOptions, &status);
    EXPECT_EQ(status, gray_.resolution == 4 ? 0 : -552);
    auto cropped = ToRaw(AsRaw(img), 600, 0x2 | 0x100);
    EXPECT_EQ(AsRaw(cropped)->width, gray_.cropThreshold == 80 ? 420 - 37 - 52 : 420);
  }
  // A plan converts by the settings it was prepared with.
  EdgeDetectPlan plan;
  ASSERT_EQ(funcPrepareEdgeDetect(AsRaw(img), 0x2 | 0x100, GrayBWSettings{1, 80}, &plan), 0);
  std::vector<std::uint8_t> out(funcEdgeDetectResultBytes(420, 130));
  ASSERT_EQ(funcConvPreparedEdgeDetectBW(plan, nullptr, 600, AsRaw(out), out.size()), 0);
  EXPECT_EQ(AsRaw(out)->width, 420 - 37 - 52);
  // The file's private code-line tag likewise: 18 directory entries without.
  funcSetParam(kParamTiffMicrTag, 1);
  gray_.micrTag = false;
  ASSERT_EQ(funcConvGrayImageEdgeDetectBWFile(AsRaw(img), "tag.tif", 600, 0x2, gray_), 1);
  EXPECT_EQ(static_cast<unsigned char>(sb_.readFile("tag.tif")[8]), 18u);
  EXPECT_TRUE(ReadTiff(sb_.hostPath("tag.tif")).ok);
}

// Files and memory images as libtiff reads them: the result's rows, the
// CRC of the rows in the header.
TEST_F(EdgeDetect, FileAndMemoryOutputs) {
  auto img = Cheque(200, 8, 12);
  const RawImage* src = AsRaw(img);
  auto raw = ToRaw(src, 600, kCallerOptions | 0x200);
  const RawImage* r = AsRaw(raw);
  const std::size_t bytes = RawRowBytes(r->width, 1) * r->height;
  char crc[8];
  std::snprintf(crc, sizeof crc, "%04x", funcCRC16(raw.data() + 8, static_cast<int>(bytes), 0));

  ASSERT_EQ(funcConvGrayImageEdgeDetectBWFile(src, "out\\Front.tif", 600, kCallerOptions | 0x200, gray_), -105);
  std::filesystem::create_directory(sb_.hostPath("out"));
  ASSERT_EQ(funcConvGrayImageEdgeDetectBWFile(src, "out\\Front.tif", 600, kCallerOptions | 0x200, gray_), 1);
  TiffInfo t = ReadTiff(sb_.hostPath("out\\Front.tif"));
  ASSERT_TRUE(t.ok);
  EXPECT_EQ(t.width, static_cast<std::uint32_t>(r->width));
  EXPECT_EQ(t.length, static_cast<std::uint32_t>(r->height));
  EXPECT_EQ(t.compression, 4);
  EXPECT_EQ(t.xres, 200);
  EXPECT_EQ(t.software.substr(0, 27), std::string("Corvessantium ZRNAPI [") + crc + "]");
  EXPECT_TRUE(std::equal(t.rows.begin(), t.rows.end(), raw.begin() + 8));
  // Only the file itself is left in the folder.
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(sb_.hostPath("out"))) files += e.is_regular_file();
  EXPECT_EQ(files, 1);

  // Memory: header at the address, strip behind it.
  std::vector<std::uint8_t> block(200000, 0xA5);
  plat::RegisterBuffer(block.data(), block.size());
  char name[64];
  plat::FormatMemoryName(block.data(), name, sizeof name);
  ASSERT_EQ(funcConvGrayImageEdgeDetectBW(src, name, 600, kCallerOptions | 0x200, gray_, nullptr), 1);
  TiffInfo m = ReadTiffMemory(block.data(), block.size());
  ASSERT_TRUE(m.ok);
  EXPECT_EQ(m.stripOffset, 512u);
  EXPECT_EQ(m.software.substr(0, 27), t.software.substr(0, 27));
  EXPECT_TRUE(std::equal(m.rows.begin(), m.rows.end(), raw.begin() + 8));

  // A block too small for the strip: -233, and no header is written.
  std::fill(block.begin(), block.end(), 0xA5);
  plat::UnregisterBuffer(block.data());
  plat::RegisterBuffer(block.data(), 512 + 1000);
  EXPECT_EQ(funcConvGrayImageEdgeDetectBW(src, name, 600, kCallerOptions, gray_, nullptr), -233);
  EXPECT_TRUE(std::all_of(block.begin(), block.begin() + 512, [](std::uint8_t b) { return b == 0xA5; }));
  EXPECT_TRUE(std::all_of(block.begin() + 512 + 1000, block.end(), [](std::uint8_t b) { return b == 0xA5; }));
  // Room for less than the header, or no live block at all: -552, untouched.
  std::fill(block.begin(), block.end(), 0xA5);
  plat::UnregisterBuffer(block.data());
  plat::RegisterBuffer(block.data(), 511);
  EXPECT_EQ(funcConvGrayImageEdgeDetectBW(src, name, 600, kCallerOptions, gray_, nullptr), -552);
  plat::UnregisterBuffer(block.data());
  EXPECT_EQ(funcConvGrayImageEdgeDetectBW(src, name, 600, kCallerOptions, gray_, nullptr), -552);
  EXPECT_TRUE(std::all_of(block.begin(), block.end(), [](std::uint8_t b) { return b == 0xA5; }));
}

// A prepared image converts at every threshold as the one-shot conversion
// does, to the byte, and logs its lines but the histogram's (which is not
// taken again), with every option the callers use and the margin crop, at
// 4, 8 and 24 bits; one plan serves image after image.
TEST_F(EdgeDetect, PreparedImageConvertsAsTheOneShot) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> image;
    int options;
  };
  Case cases[] = {
      {"cheque 8", Cheque(200, 8, 21), kCallerOptions},
      {"cheque 8, smoothed, raised", Cheque(200, 8, 22), kCallerOptions | 0x600},
      {"faded cheque 8, raised", Cheque(200, 8, 23, true), kCallerOptions | 0x400 | 0x80},
      {"cheque 4, gentle", Cheque(200, 4, 24), 0x57 | 0x200},
      {"cheque 24", Cheque(100, 24, 25), kCallerOptions},
      {"texture, white percentile", Texture(333, 140, 8, 26), 0x2 | 0x8 | 0x4 | (50 << 24)},
      {"margins 8", Margined(8, 37, 52), 0x2 | 0x100 | 0x40},
      {"margins 4", Margined(4, 37, 52), 0x2 | 0x100},
  };
  const int thresholds[] = {-7, 0, 3, 150, 450, 600, 750, 2296, 100000};
  EdgeDetectPlan plan;
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RawImage* img = AsRaw(c.image);
    ASSERT_EQ(funcPrepareEdgeDetect(img, c.options, gray_, &plan), 0);
    const std::size_t room = funcEdgeDetectResultBytes(img->width, img->height);
    for (int t : thresholds) {
      SCOPED_TRACE(t);
      std::vector<std::uint8_t> once(room + 16, 0xEE), prepared(room + 16, 0xEE);
      log_.clear();
      ASSERT_EQ(funcConvGrayImageEdgeDetectBW(img, "f.tif", t, c.options, gray_, AsRaw(once), room), 0);
      std::vector<std::string> onceLog = log_.lines();
      std::erase_if(onceLog, [](const std::string& l) { return l.find("funcGetHistogram(") != std::string::npos; });
      log_.clear();
      ASSERT_EQ(funcConvPreparedEdgeDetectBW(plan, "f.tif", t, AsRaw(prepared), room), 0);
      EXPECT_EQ(log_.lines(), onceLog);
      EXPECT_TRUE(prepared == once);
    }
  }
  // To a file, as the one-shot writes it.
  plat::SetLocalTime(1700000000);
  const RawImage* img = AsRaw(cases[0].image);
  ASSERT_EQ(funcPrepareEdgeDetect(img, kCallerOptions, gray_, &plan), 0);
  ASSERT_EQ(funcConvGrayImageEdgeDetectBWFile(img, "once.tif", 600, kCallerOptions, gray_), 1);
  ASSERT_EQ(funcConvPreparedEdgeDetectBW(plan, "prepared.tif", 600, nullptr, 0), 1);
  plat::ClearLocalTime();
  EXPECT_EQ(ReadHostFile(sb_.hostPath("prepared.tif")), ReadHostFile(sb_.hostPath("once.tif")));
}

// What the preparation refuses it refuses as the conversion would, and the
// plan is then empty; so is one that was never prepared or was released.
TEST_F(EdgeDetect, RefusedPreparationsLeaveNoPlan) {
  EdgeDetectPlan plan;
  auto good = Cheque(200, 8, 27);
  std::vector<std::uint8_t> out(funcEdgeDetectResultBytes(AsRaw(good)->width, AsRaw(good)->height), 0);
  EXPECT_EQ(funcConvPreparedEdgeDetectBW(plan, nullptr, 600, AsRaw(out), out.size()), -552);
  ASSERT_EQ(funcPrepareEdgeDetect(AsRaw(good), kCallerOptions, gray_, &plan), 0);
  // Too small a result.
  EXPECT_EQ(funcConvPreparedEdgeDetectBW(plan, nullptr, 600, AsRaw(out), out.size() - 1), -552);
  auto low = Uniform(300, 107, 8, 200), oneBit = Uniform(300, 200, 1, 0), narrow = Margined(8, 10, 10, 199);
  const std::pair<std::vector<std::uint8_t>*, int> refused[] = {
      {&low, kCallerOptions}, {&oneBit, kCallerOptions}, {&narrow, 0x2 | 0x100}};
  for (const auto& [image, options] : refused) {
    EXPECT_EQ(funcPrepareEdgeDetect(AsRaw(*image), options, gray_, &plan), -552);
    EXPECT_EQ(funcConvPreparedEdgeDetectBW(plan, nullptr, 600, AsRaw(out), out.size()), -552);
    ASSERT_EQ(funcPrepareEdgeDetect(AsRaw(good), kCallerOptions, gray_, &plan), 0);
  }
  EXPECT_EQ(funcPrepareEdgeDetect(nullptr, kCallerOptions, gray_, &plan), -552);
  ASSERT_EQ(funcPrepareEdgeDetect(AsRaw(good), kCallerOptions, gray_, &plan), 0);
  funcReleaseEdgeDetectPlan(&plan);
  EXPECT_EQ(funcConvPreparedEdgeDetectBW(plan, nullptr, 600, AsRaw(out), out.size()), -552);
}

// The AVX2 kernels and their SSE2 twins convert every image alike, one
// shot and prepared, at every threshold.
TEST_F(EdgeDetect, VectorKernelsAndTheirTwinsAgree) {
  funcResetCodecSimd();
  if (funcCodecSimd() < kCodecSimdAvx2) GTEST_SKIP() << "no AVX2 on this processor";
  std::vector<std::pair<std::vector<std::uint8_t>, int>> images;
  images.emplace_back(Cheque(200, 8, 31), kCallerOptions | 0x200);
  images.emplace_back(Cheque(300, 8, 32, true), kCallerOptions | 0x400);
  images.emplace_back(Cheque(200, 4, 33), 0x57);
  images.emplace_back(Texture(437, 121, 8, 34), kCallerOptions);
  images.emplace_back(Margined(8, 37, 52, 461), 0x2 | 0x100);
  const int thresholds[] = {-7, 3, 200, 450, 750, 2296};
  for (auto& [image, options] : images) {
    std::vector<std::vector<std::uint8_t>> out[2];
    OnBothVectorLevels([&](bool avx2) {
      EdgeDetectPlan plan;
      EXPECT_EQ(funcPrepareEdgeDetect(AsRaw(image), options, gray_, &plan), 0);
      for (int t : thresholds) {
        out[avx2].push_back(ToRaw(AsRaw(image), t, options));
        std::vector<std::uint8_t> prepared(out[avx2].back().size(), 0xEE);
        EXPECT_EQ(funcConvPreparedEdgeDetectBW(plan, nullptr, t, AsRaw(prepared), prepared.size() - 64), 0);
        out[avx2].push_back(prepared);
      }
    });
    EXPECT_TRUE(out[0] == out[1]) << AsRaw(image)->width << " x " << AsRaw(image)->height;
  }
}

// Every count of columns the wide steps leave to the last ones, and images
// too narrow for a step, on both vector levels, one shot and prepared,
// follow the rules.
TEST_F(EdgeDetect, EveryRowEndFollowsTheRules) {
  std::vector<int> widths;
  for (int w = 5; w <= 40; ++w) widths.push_back(w);
  for (int w = 64; w <= 100; ++w) widths.push_back(w);
  OnBothVectorLevels([&](bool avx2) {
    for (int w : widths) {
      SCOPED_TRACE("width " + std::to_string(w) + (avx2 ? " AVX2" : " SSE2"));
      auto image = Texture(w, 110, 8, static_cast<std::uint32_t>(w));
      const RawImage* img = AsRaw(image);
      for (int t : {3, 450}) {
        const auto out = ToRaw(img, t, 0x2);
        const auto want = Expected(img, Logged(), t, 0x2);
        ASSERT_TRUE(std::equal(want.begin(), want.end(), out.begin() + 8)) << "T " << t;
        EdgeDetectPlan plan;
        ASSERT_EQ(funcPrepareEdgeDetect(img, 0x2, gray_, &plan), 0);
        std::vector<std::uint8_t> prepared(out.size(), 0xEE);
        ASSERT_EQ(funcConvPreparedEdgeDetectBW(plan, nullptr, t, AsRaw(prepared), prepared.size() - 64), 0);
        ASSERT_TRUE(prepared == out) << "T " << t;
      }
    }
  });
}

TEST_F(EdgeDetect, ResultCapacity) {
  auto img = Cheque(200, 8, 12);
  const RawImage* src = AsRaw(img);
  const std::size_t need = funcEdgeDetectResultBytes(src->width, src->height);
  EXPECT_EQ(need, 8 + RawRowBytes(src->width, 1) * (src->height - 4));
  std::vector<std::uint8_t> out(need, 0x5A);
  EXPECT_EQ(funcConvGrayImageEdgeDetectBW(src, nullptr, 600, kCallerOptions, gray_, AsRaw(out), need - 1), -552);
  EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](std::uint8_t b) { return b == 0x5A; }));
  EXPECT_EQ(funcConvGrayImageEdgeDetectBW(src, nullptr, 600, kCallerOptions, gray_, AsRaw(out), need), 0);
}

// A write that fails (the file size limit here) gives -233 and leaves no
// file; a link standing at the name is replaced, never written through.
TEST_F(EdgeDetect, FailedWritesLeaveNothing) {
  auto img = Cheque(200, 8, 12);
  const RawImage* src = AsRaw(img);
  const int status = WithFileSizeLimit(
      1000, [this, src] { return funcConvGrayImageEdgeDetectBWFile(src, "big.tif", 600, kCallerOptions, gray_); });
  EXPECT_EQ(status, -233);
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(sb_.cwd()))
    files += e.path().filename().string().starts_with("big.tif");
  EXPECT_EQ(files, 0);

  sb_.writeFile("kept.txt", "keep me");
  std::filesystem::create_symlink(sb_.hostPath("kept.txt"), sb_.hostPath("link.tif"));
  ASSERT_EQ(funcConvGrayImageEdgeDetectBWFile(AsRaw(img), "link.tif", 600, kCallerOptions, gray_), 1);
  EXPECT_EQ(sb_.readFile("kept.txt"), "keep me");
  EXPECT_FALSE(std::filesystem::is_symlink(sb_.hostPath("link.tif")));
  EXPECT_TRUE(ReadTiff(sb_.hostPath("link.tif")).ok);
}

// Every code-line character comes out whole and on its own: its ink found,
// its black pixels spanning its ink to a pixel, and a white column between
// it and the character before it.
void ExpectCharactersIntact(const RawImage* bw, int dx, int dy, const synth::DocumentSpec& doc,
                            const synth::InkTruth& truth, double minRecall) {
  PixelRect before{0, 0, 0, 0};
  for (const synth::CharBox& box : synth::CodeLineLayout(doc)) {
    SCOPED_TRACE(std::string(1, box.ch) + " at position " + std::to_string(box.position));
    const PixelRect area = CharBoxPixels(doc, box, truth.dpi, 2);
    EXPECT_GE(ScoreAgainstTruth(bw, dx, dy, truth, area).recall(), minRecall);
    const PixelRect ink = InkBounds(truth, area), got = BlackBounds(bw, dx, dy, area);
    EXPECT_LE(got.x0, ink.x0 + 1);
    EXPECT_LE(got.y0, ink.y0 + 1);
    EXPECT_GE(got.x1, ink.x1 - 1);
    EXPECT_GE(got.y1, ink.y1 - 1);
    // Positions run from the right: the one before lies to the right.
    if (before.x1 > before.x0 && before.x0 > ink.x1) {
      bool gap = false;
      for (int x = ink.x1; x < before.x0 && !gap; ++x)
        gap = BlackBounds(bw, dx, dy, {x, std::min(ink.y0, before.y0), x + 1, std::max(ink.y1, before.y1)}).x0 > x;
      EXPECT_TRUE(gap);
    }
    before = ink;
  }
}

// Against the clean ink of the same cheque: black pixels on ink and ink
// found black, within the two-pixel shift and one pixel of tolerance; every
// code-line character whole.
TEST_F(EdgeDetect, FindsTheInkOfSyntheticCheques) {
  funcSetLogLevel(0);
  enum Kind { kPlain, kGrayInk, kRedAmount, kDarkTrack };
  struct Case {
    const char* name;
    Kind kind;
    double minPrecision, minRecall450, minRecall600;
  } cases[] = {
      {"black ink on white", kPlain, 0.995, 0.999, 0.999},
      // Weak edges: the stronger threshold loses some of them at 300 dpi.
      {"gray ink on tinted paper", kGrayInk, 0.99, 0.99, 0.85},
      {"red-ink amount", kRedAmount, 0.995, 0.999, 0.99},
      {"dark track", kDarkTrack, 0.995, 0.999, 0.999},
  };
  for (int dpi : {200, 300})
    for (const Case& c : cases) {
      synth::DocumentSpec doc = TestCheque(dpi, 8, 21 + c.kind);
      if (c.kind == kGrayInk) GrayInkOnTint(doc);
      if (c.kind == kRedAmount) AmountInRed(doc);
      if (c.kind == kDarkTrack) doc.front.darkTrack = true;
      auto img = synth::RenderRawImage(doc, false);
      const synth::InkTruth truth = synth::RenderInkTruth(doc, false);
      const RawImage* src = AsRaw(img);
      for (int t : {450, 600}) {
        SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(dpi) + " dpi, T " + std::to_string(t));
        auto out = ToRaw(src, t, kCallerOptions);
        const RawImage* bw = AsRaw(out);
        const BWScore s = ScoreAgainstTruth(bw, 2, 2, truth, {4, 4, src->width - 4, src->height - 4});
        RecordProperty(std::string(c.name) + " " + std::to_string(dpi) + " T" + std::to_string(t),
                       std::to_string(s.precision()) + " " + std::to_string(s.recall()));
        EXPECT_GE(s.precision(), c.minPrecision);
        EXPECT_GE(s.recall(), t == 450 ? c.minRecall450 : c.minRecall600);
        ExpectCharactersIntact(bw, 2, 2, doc, truth, c.kind == kGrayInk ? 0.9 : 0.99);
      }
    }
}

}  // namespace
