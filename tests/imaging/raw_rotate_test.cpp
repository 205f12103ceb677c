// Quarter turns against netpbm's pnmflip (1 bit) and ImageMagick (8 bits),
// the identities of turning back and turning four times, and the result
// codes of funcRotateBits.
#include "imaging/raw_rotate.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "imaging_support.h"
#include "platform/testing/sandbox.h"

using imaging_test::AsRaw;
using imaging_test::MakeRaw;
using imaging_test::RawPixel;
using imaging_test::RunTool;

namespace {

std::vector<std::uint8_t> Noise(int w, int h, int bits, std::uint32_t seed) {
  std::mt19937 rng(seed);
  return MakeRaw(w, h, bits, 200, [&](int, int) { return rng(); });
}

// The tool's turn of the image written as PBM or PGM, read back.
std::vector<std::uint8_t> Oracle(const plat::testing::Sandbox& sb, const RawImage* image, const std::string& tool) {
  const bool bw = image->bitsPerPixel == 1;
  const std::string in = sb.hostPath(bw ? "in.pbm" : "in.pgm");
  imaging_test::WriteHostFile(in, bw ? imaging_test::ToPbm(image) : imaging_test::ToPgm(image));
  int status = 0;
  const std::string out = RunTool(tool + " '" + in + "'", &status);
  EXPECT_EQ(status, 0) << tool;
  return imaging_test::FromPnm(out, image->dpi);
}

// Pixel-wise equality (the unused bits of 1-bit rows are the tools' own).
void ExpectSameImage(const RawImage* a, const RawImage* b, const std::string& what) {
  ASSERT_EQ(a->width, b->width) << what;
  ASSERT_EQ(a->height, b->height) << what;
  ASSERT_EQ(a->bitsPerPixel, b->bitsPerPixel) << what;
  for (int y = 0; y < a->height; ++y)
    for (int x = 0; x < a->width; ++x) ASSERT_EQ(RawPixel(a, x, y), RawPixel(b, x, y)) << what << " at " << x << "," << y;
}

std::vector<std::uint8_t> Turned(const std::vector<std::uint8_t>& src) {
  const RawImage* s = reinterpret_cast<const RawImage*>(src.data());
  std::vector<std::uint8_t> dst(kRawImageHeader + RawRowBytes(s->height, s->bitsPerPixel) * s->width, 0xA5);
  const int r = s->bitsPerPixel == 1 ? funcRotateImage1Left(s, AsRaw(dst)) : funcRotateImage8Left(s, AsRaw(dst));
  EXPECT_EQ(r, 1);
  return dst;
}

TEST(RawRotateTest, PackedTurnsMatchPnmflip) {
  plat::testing::Sandbox sb;
  for (auto [w, h] : {std::pair{64, 32}, std::pair{8, 8}, std::pair{24, 136}}) {
    auto src = Noise(w, h, 1, static_cast<std::uint32_t>(w + h));
    for (auto [code, tool] : {std::pair{kRotateRight, "pnmflip -cw"}, std::pair{kRotateLeft, "pnmflip -ccw"},
                              std::pair{kRotateHalf, "pnmflip -r180"}, std::pair{kRotateNone, "pnmflip -null"}}) {
      const bool quarter = code == kRotateRight || code == kRotateLeft;
      auto dst = MakeRaw(quarter ? h : w, quarter ? w : h, 1, 200, [](int, int) { return 0; });
      ASSERT_EQ(funcRotateBits(RawRows(AsRaw(src)), RawRows(AsRaw(dst)), w, h, code), kRotateBitsDone);
      auto want = Oracle(sb, AsRaw(src), tool);
      ExpectSameImage(AsRaw(dst), AsRaw(want), std::string(tool) + " " + std::to_string(w) + "x" + std::to_string(h));
    }
  }
}

TEST(RawRotateTest, TurningBackGivesTheSameData) {
  auto src = Noise(40, 56, 1, 3);
  const std::uint8_t* s = RawRows(AsRaw(src));
  const std::size_t n = 5 * 56;
  std::vector<std::uint8_t> a(n), b(n);
  funcRotateBits(s, a.data(), 40, 56, kRotateRight);
  funcRotateBits(a.data(), b.data(), 56, 40, kRotateLeft);
  EXPECT_TRUE(std::equal(b.begin(), b.end(), s));
  funcRotateBits(s, a.data(), 40, 56, kRotateHalf);
  funcRotateBits(a.data(), b.data(), 40, 56, kRotateHalf);
  EXPECT_TRUE(std::equal(b.begin(), b.end(), s));
  // A half turn takes the first byte, 01, to the last, as 80.
  std::vector<std::uint8_t> one(8), out(8);
  one[0] = 0x01;
  funcRotateBits(one.data(), out.data(), 8, 8, kRotateHalf);
  EXPECT_EQ(out, (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0, 0, 0x80}));
}

TEST(RawRotateTest, RotateBitsResultCodes) {
  std::vector<std::uint8_t> src(65536 + 8), dst(65536 + 8, 0x77);
  struct Case {
    int w, h, code, result;
  };
  for (const Case& c : {Case{12, 8, 0, kRotateBitsBadWidth}, Case{16, 10, 0, kRotateBitsBadHeight},
                        Case{0, 8, 0, kRotateBitsBadWidth}, Case{-8, 8, 0, kRotateBitsBadWidth},
                        Case{8, 0, 0, kRotateBitsBadHeight}, Case{8, -16, 0, kRotateBitsBadHeight},
                        Case{64, 8200, 1, kRotateBitsTooLarge},
                        // (2^30 / 8) x 64 bytes: too large, not a wrapped small product.
                        Case{1 << 30, 64, 1, kRotateBitsTooLarge}, Case{1 << 28, 1 << 28, 0, kRotateBitsTooLarge},
                        Case{64, 8, 4, kRotateBitsBadCode}, Case{64, 8, -1, kRotateBitsBadCode}}) {
    EXPECT_EQ(funcRotateBits(src.data(), dst.data(), c.w, c.h, c.code), c.result) << c.w << "x" << c.h;
    EXPECT_EQ(dst[0], 0x77);
  }
  // Exactly 65536 bytes are taken.
  EXPECT_EQ(funcRotateBits(src.data(), dst.data(), 64, 8192, kRotateHalf), kRotateBitsDone);
  EXPECT_EQ(funcRotateBits(nullptr, dst.data(), 64, 8, 0), kRotateBitsTooLarge);
}

TEST(RawRotateTest, ImageTurnsMatchTheTools) {
  plat::testing::Sandbox sb;
  for (auto [w, h] : {std::pair{64, 32}, std::pair{37, 21}, std::pair{1, 13}, std::pair{130, 9}, std::pair{5, 1}, std::pair{70, 50}, std::pair{16, 16}, std::pair{300, 40}, std::pair{131, 33}}) {
    for (int bits : {1, 8}) {
      auto src = Noise(w, h, bits, static_cast<std::uint32_t>(w * h + bits));
      auto ours = Turned(src);
      auto want = Oracle(sb, AsRaw(src), bits == 1 ? "pnmflip -ccw" : "convert - -rotate -90 pgm:- <");
      const std::string what = std::to_string(bits) + "-bit " + std::to_string(w) + "x" + std::to_string(h);
      ExpectSameImage(AsRaw(ours), AsRaw(want), what);
      EXPECT_EQ(AsRaw(ours)->dpi, 200);
      // The unused low bits of the 1-bit target rows are 0.
      if (bits == 1 && h % 8) {
        for (int y = 0; y < w; ++y)
          EXPECT_EQ(RawRows(AsRaw(ours))[RawRowBytes(h, 1) * y + RawRowBytes(h, 1) - 1] & (0xFF >> (h % 8)), 0)
              << what;
      }
    }
  }
}

TEST(RawRotateTest, FourLeftTurnsAreTheIdentity) {
  for (int bits : {1, 8})
    for (auto [w, h] : {std::pair{29, 11}, std::pair{8, 16}, std::pair{200, 3}, std::pair{77, 130}}) {
      auto src = Noise(w, h, bits, 9);
      auto img = src;
      for (int k = 0; k < 4; ++k) img = Turned(img);
      EXPECT_EQ(img, src) << bits << "-bit " << w << "x" << h;
    }
}

TEST(RawRotateTest, EightBitExample) {
  // (a b c) over (d e f) turns into (c f), (b e), (a d).
  auto src = MakeRaw(3, 2, 8, 300, [](int x, int y) { return 'a' + x + 3 * y; });
  auto out = Turned(src);
  EXPECT_EQ(std::string(out.begin() + 8, out.end()), "cfbead");
  EXPECT_EQ(AsRaw(out)->width, 2);
  EXPECT_EQ(AsRaw(out)->height, 3);
  EXPECT_EQ(AsRaw(out)->dpi, 300);
}

TEST(RawRotateTest, WrongDepthsAreRefused) {
  auto four = MakeRaw(8, 8, 4, 200, [](int, int) { return 3; });
  std::vector<std::uint8_t> dst(8 + 64, 0x11);
  EXPECT_EQ(funcRotateImage1Left(AsRaw(four), AsRaw(dst)), -552);
  EXPECT_EQ(funcRotateImage8Left(AsRaw(four), AsRaw(dst)), -552);
  EXPECT_EQ(funcRotateImage8Left(nullptr, AsRaw(dst)), -552);
  EXPECT_EQ(dst[0], 0x11);
}

}  // namespace
