// Auto-crop of captured sides: synthetic cheques on the dark track, and
// small bitmaps that pin the edge rules.
#include <gtest/gtest.h>

#include <cstring>

#include "core/apilog.h"
#include "imaging/byte_luma.h"
#include "imaging/dib_crop.h"
#include "imaging/dibutil.h"
#include "platform/synth/synth.h"
#include "platform/testing/sandbox.h"
#include "tests/imaging/imaging_support.h"

using namespace imaging_test;

namespace {

int Width(const std::vector<std::uint8_t>& d) { return DIBPixelWidth(d.data()); }
int Height(const std::vector<std::uint8_t>& d) { return DIBPixelHeight(d.data()); }

// Gray level of the pixel at (x, y from the top) of an 8-bit bitmap.
int At8(const std::vector<std::uint8_t>& d, int x, int y) {
  const std::uint8_t* rows = DIBBitsPtr(d.data());
  return rows[(Height(d) - 1 - y) * DIBStride(Width(d), 8) + x];
}

// A bright document (value 200, its pixel (x, y) marked by a pattern)
// inside dark margins (value 20) on an 8-bit bitmap.
struct Page {
  int w, h, left, right, top, bottom;   // margins in pixels
};
std::uint32_t Mark(int x, int y) { return 150 + static_cast<std::uint32_t>((x * 7 + y * 13) % 100); }
std::vector<std::uint8_t> Build(const Page& p, int bits = 8) {
  return MakeDib(p.w, p.h, bits, [&](int x, int y) -> std::uint32_t {
    bool doc = x >= p.left && x < p.w - p.right && y >= p.top && y < p.h - p.bottom;
    if (bits == 24) return doc ? 0xD0D0D0u : 0x101010u;
    if (bits == 4) return doc ? 13u : 1u;
    return doc ? Mark(x - p.left, y - p.top) : 20u;
  });
}

class Crop : public ::testing::Test {
 protected:
  void SetUp() override { funcSetLogLevel(2); }
  void TearDown() override { funcSetLogLevel(2); }
  plat::testing::Sandbox sb;
};

TEST_F(Crop, SyntheticChequeIsCutToTheDocumentAndTheRearToTheFrontsSize) {
  for (int bits : {8, 4, 24}) {
    SCOPED_TRACE(bits);
    synth::DocumentSpec doc;
    doc.seed = 42;
    doc.codeLine = "<123456789<012345678;";
    doc.front.bitsPerPixel = doc.rear.bitsPerPixel = bits;
    doc.front.darkTrack = doc.rear.darkTrack = true;
    doc.rear.decorations = false;
    auto front = synth::RenderPackedDib(doc, false);
    auto rear = synth::RenderPackedDib(doc, true);
    // 6 x 2.75 inches at 200 dpi inside 0.12 inches of track on every side.
    ASSERT_EQ(Width(front), 1248);
    ASSERT_EQ(Height(front), 598);
    ASSERT_EQ(DIBCrop(1, 80, front.data(), 1), 0);
    EXPECT_NEAR(Width(front), 1200, 4);
    // The bottom scan takes at most 20 of the 24 track rows.
    EXPECT_NEAR(Height(front), 554, 4);
    ASSERT_EQ(DIBCrop(1, 80, rear.data(), 0), 0);
    EXPECT_EQ(Width(rear), Width(front));
    EXPECT_EQ(Height(rear), Height(front));
  }
}

TEST_F(Crop, RowsAreRepackedAtTheNewStride) {
  Page p{1001, 520, 37, 21, 9, 10};
  auto d = Build(p);
  plat::testing::DebugCapture dbg;
  ASSERT_EQ(DIBCrop(1, 80, d.data(), 1), 0);
  // The scans stop on the first bright column and row from the right and
  // the top; the kept area ends just before them.
  const int w = p.w - p.left - p.right - 1, h = p.h - p.top - p.bottom - 1;
  ASSERT_EQ(Width(d), w);
  ASSERT_EQ(Height(d), h);
  for (int y = 0; y < h; y += 7)
    for (int x = 0; x < w; x += 5) ASSERT_EQ(At8(d, x, y), static_cast<int>(Mark(x, y + 1))) << x << "," << y;
  bool logged = false;
  for (const auto& l : dbg.lines())
    logged |= l.find("DIBCrop8(37,10,979,510), Image 1001,520, T 80") != std::string::npos;
  EXPECT_TRUE(logged);
}

// Margins, snap, overcrop and threshold clamping.
TEST_F(Crop, EdgeRules) {
  struct Case {
    const char* what;
    Page page;
    int threshold, bits;
    int expectW, expectH;
  } cases[] = {
      {"bright to the edges", {800, 300, 0, 0, 0, 0}, 80, 8, 800, 300},
      {"margins of 3 snap to the edge", {800, 300, 3, 2, 2, 3}, 80, 8, 800, 300},
      {"margins of 4 are cut", {800, 300, 4, 0, 0, 4}, 80, 8, 796, 296},
      {"narrower than 400: no horizontal crop", {600, 300, 150, 100, 0, 10}, 80, 8, 600, 290},
      {"threshold 10 acts as 32", {800, 300, 10, 10, 0, 0}, 10, 8, 779, 300},
      {"threshold 200 acts as 112", {800, 300, 10, 10, 0, 0}, 200, 8, 779, 300},
      {"4-bit pairs", {800, 300, 10, 10, 0, 0}, 80, 4, 779, 300},
      {"24-bit by luma", {800, 300, 12, 8, 0, 6}, 80, 24, 779, 294},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto d = Build(c.page, c.bits);
    ASSERT_EQ(DIBCrop(1, c.threshold, d.data(), 1), 0);
    EXPECT_EQ(Width(d), c.expectW);
    EXPECT_EQ(Height(d), c.expectH);
  }
  // A threshold is clamped, not ignored: value 40 is dark at 32 only when
  // the threshold is at least 40.
  auto d = MakeDib(800, 300, 8, [](int x, int) { return x < 10 ? 40u : 200u; });
  ASSERT_EQ(DIBCrop(1, 0, d.data(), 1), 0);
  EXPECT_EQ(Width(d), 800);
  ASSERT_EQ(DIBCrop(1, 41, d.data(), 1), 0);
  EXPECT_EQ(Width(d), 790);
}

TEST_F(Crop, OvercropIsLogged) {
  auto d = Build({600, 300, 150, 100, 0, 0});
  plat::testing::DebugCapture dbg;
  ASSERT_EQ(DIBCrop(1, 80, d.data(), 1), 0);
  bool logged = false;
  for (const auto& l : dbg.lines()) logged |= l.find("********** OVERCROP *************") != std::string::npos;
  EXPECT_TRUE(logged);
}

// The rear is brought to the front's size when it is close to it.
TEST_F(Crop, RearMatchesTheFront) {
  // Front 1700 x 800 with margins on every side (the bottom scan takes at
  // most 20 rows).
  auto front = Build({1761, 841, 30, 30, 30, 10});
  ASSERT_EQ(DIBCrop(1, 80, front.data(), 1), 0);
  ASSERT_EQ(Width(front), 1700);
  ASSERT_EQ(Height(front), 800);
  struct Case {
    const char* what;
    Page rear;
    int expectW, expectH;
  } cases[] = {
      // 1750 x 790 with 10 rows below: 25 columns off each side, 5 rows
      // gained below and 5 above.
      {"close", {1811, 841, 30, 30, 40, 10}, 1700, 800},
      {"100 wider keeps its width", {1861, 841, 30, 30, 40, 10}, 1800, 800},
      {"1 wider keeps its width", {1762, 841, 30, 30, 40, 10}, 1701, 800},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto rear = Build(c.rear);
    ASSERT_EQ(DIBCrop(1, 80, rear.data(), 0), 0);
    EXPECT_EQ(Width(rear), c.expectW);
    EXPECT_EQ(Height(rear), c.expectH);
  }
  // The close case keeps the document's own pixels in place.
  auto rear = Build({1811, 841, 30, 30, 40, 10});
  ASSERT_EQ(DIBCrop(1, 80, rear.data(), 0), 0);
  // From page row 36 (4 above the document) and column 55.
  EXPECT_EQ(At8(rear, 0, 4), static_cast<int>(Mark(25, 0)));
  EXPECT_EQ(At8(rear, 0, 3), 20);
  // A new front forgets the old size; a disabled call still resets it.
  ASSERT_EQ(DIBCrop(0, 80, front.data(), 1), 0);
  auto alone = Build({1811, 841, 30, 30, 40, 10});
  ASSERT_EQ(DIBCrop(1, 80, alone.data(), 0), 0);
  EXPECT_EQ(Width(alone), 1750);
  EXPECT_EQ(Height(alone), 790);
}

TEST_F(Crop, LeftAloneAndRefused) {
  auto bw = MakeDib(800, 300, 1, [](int x, int) { return x < 100 ? 0u : 1u; });
  auto copy = bw;
  EXPECT_EQ(DIBCrop(1, 80, bw.data(), 1), 0);
  EXPECT_EQ(bw, copy);
  auto gray = Build({800, 300, 20, 20, 20, 20});
  copy = gray;
  EXPECT_EQ(DIBCrop(0, 80, gray.data(), 1), 0);
  EXPECT_EQ(gray, copy);
  EXPECT_EQ(DIBCrop(1, 80, nullptr, 1), -105);
  EXPECT_EQ(DIBCrop(0, 80, nullptr, 1), 0);
}

// A bitmap lower than the 20 rows the bottom scan may take: the scan stays
// inside it (the sanitizer build sees any read past the rows).
TEST_F(Crop, ShortBitmapsStayInside) {
  for (int h : {1, 5, 19}) {
    SCOPED_TRACE(h);
    auto d = MakeDib(900, h, 8, [](int, int) { return 0u; });   // dark everywhere
    std::vector<std::uint8_t> exact(d.begin(), d.end());
    ASSERT_EQ(DIBCrop(1, 80, exact.data(), 1), 0);
    EXPECT_EQ(Width(exact), 900);
    EXPECT_EQ(Height(exact), h);
  }
}

TEST(ByteLuma, TablesAndRange) {
  EXPECT_EQ(kByteLuma.red[255], 76);
  EXPECT_EQ(kByteLuma.green[255], 150);
  EXPECT_EQ(kByteLuma.blue[255], 29);
  EXPECT_EQ(ByteLumaGray(255, 255, 255), 255);
  EXPECT_EQ(ByteLumaGray(0, 0, 0), 0);
  EXPECT_EQ(kByteLuma.red[128], (77 * 128 + 38) / 256);
}

}  // namespace
