// Quarter turns against netpbm's pnmflip (1 bit) and ImageMagick (8 bits),
// half turns of 4-, 8- and 24-bit images against pnmflip, the identities
// of turning back, turning four times and turning half twice, and the
// result codes of funcRotateBits and funcRotateImage180.
#include "imaging/raw_rotate.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "imaging_support.h"
#include "platform/testing/sandbox.h"

using imaging_test::AsRaw;
using imaging_test::MakeRaw;
using imaging_test::RawPixel;
using imaging_test::RunTool;

namespace {

// The seed is an argument so that a failing size and depth brings back the same pixels on the next
// run.
std::vector<std::uint8_t> Noise(int w, int h, int bits, std::uint32_t seed) {
  std::mt19937 rng(seed);
  return MakeRaw(w, h, bits, 200, [&](int, int) { return rng(); });
}

// The tool's turn of the image written as PBM or PGM, read back.
std::vector<std::uint8_t> Oracle(const plat::testing::Sandbox& sb, const RawImage* image, const std::string& tool) {
  // Anything that is not 1-bit goes out as PGM, so callers hand over 1- or 8-bit images only. The
  // quoted path goes last on the command line, and the tool string has to end where a file name
  // fits.
  const bool bw = image->bitsPerPixel == 1;
  const std::string in = sb.hostPath(bw ? "in.pbm" : "in.pgm");
  imaging_test::WriteHostFile(in, bw ? imaging_test::ToPbm(image) : imaging_test::ToPgm(image));
  int status = 0;
  const std::string out = RunTool(tool + " '" + in + "'", &status);
  // EXPECT and not ASSERT: gtest's ASSERT macros return without a value and do not compile in a
  // function that returns one.
  EXPECT_EQ(status, 0) << tool;
  // PBM and PGM carry no resolution, so the source's dpi is put into the header again.
  return imaging_test::FromPnm(out, image->dpi);
}

// Pixel-wise equality (the unused bits of 1-bit rows are the tools' own).
void ExpectSameImage(const RawImage* a, const RawImage* b, const std::string& what) {
  // Size and depth stop the comparison first, because the loops walk a's dimensions over b's rows.
  // A failed ASSERT leaves only this helper; the calling test goes on.
  ASSERT_EQ(a->width, b->width) << what;
  ASSERT_EQ(a->height, b->height) << what;
  ASSERT_EQ(a->bitsPerPixel, b->bitsPerPixel) << what;
  for (int y = 0; y < a->height; ++y)
    for (int x = 0; x < a->width; ++x) ASSERT_EQ(RawPixel(a, x, y), RawPixel(b, x, y)) << what << " at " << x << "," << y;
}

// One left turn through the function for the depth. The target holds s->width rows of s->height
// pixels, so a 37x21 image needs 37 rows, each as long as 21 pixels take. The 0xA5 fill makes
// bytes the turn leaves unwritten show up in the comparisons.
std::vector<std::uint8_t> Turned(const std::vector<std::uint8_t>& src) {
  const RawImage* s = reinterpret_cast<const RawImage*>(src.data());
  std::vector<std::uint8_t> dst(kRawImageHeader + RawRowBytes(s->height, s->bitsPerPixel) * s->width, 0xA5);
  const int r = s->bitsPerPixel == 1 ? funcRotateImage1Left(s, AsRaw(dst)) : funcRotateImage8Left(s, AsRaw(dst));
  EXPECT_EQ(r, 1);
  return dst;
}

// funcRotateBits gets bare rows and the source's size, no header. The sizes here are multiples of
// 8 on both sides, since it refuses others.
TEST(RawRotateTest, PackedTurnsMatchPnmflip) {
  plat::testing::Sandbox sb;
  for (auto [w, h] : {std::pair{64, 32}, std::pair{8, 8}, std::pair{24, 136}}) {
    auto src = Noise(w, h, 1, static_cast<std::uint32_t>(w + h));
    for (auto [code, tool] : {std::pair{kRotateRight, "pnmflip -cw"}, std::pair{kRotateLeft, "pnmflip -ccw"},
                              std::pair{kRotateHalf, "pnmflip -r180"}, std::pair{kRotateNone, "pnmflip -null"}}) {
      // Quarter turns swap the sides: 24x136 becomes 136x24. The test has to build the target's
      // header itself, as the call sees only the rows.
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
  // 40 pixels are 5 bytes, over 56 rows 280 bytes. Turned, it is 7 bytes over 40 rows, again 280,
  // so one size serves both buffers.
  const std::size_t n = 5 * 56;
  std::vector<std::uint8_t> a(n), b(n);
  funcRotateBits(s, a.data(), 40, 56, kRotateRight);
  // The way back takes the size of the turned image, 56x40, not that of the source.
  funcRotateBits(a.data(), b.data(), 56, 40, kRotateLeft);
  EXPECT_TRUE(std::equal(b.begin(), b.end(), s));
  funcRotateBits(s, a.data(), 40, 56, kRotateHalf);
  funcRotateBits(a.data(), b.data(), 40, 56, kRotateHalf);
  EXPECT_TRUE(std::equal(b.begin(), b.end(), s));
  // A half turn takes the first byte, 01, to the last, as 80.
  std::vector<std::uint8_t> one(8), out(8);
  // The lowest bit is the rightmost pixel, (7,0) of an 8x8 image. The half turn takes it to (0,7),
  // the highest bit of the last byte.
  one[0] = 0x01;
  funcRotateBits(one.data(), out.data(), 8, 8, kRotateHalf);
  EXPECT_EQ(out, (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0, 0, 0x80}));
}

TEST(RawRotateTest, RotateBitsResultCodes) {
  // Room for the largest image taken, 64x8192 at 8 bytes a row. The 0x77 fill shows whether a
  // refused call wrote to the first byte.
  std::vector<std::uint8_t> src(65536 + 8), dst(65536 + 8, 0x77);
  struct Case {
    int w, h, code, result;
  };
  // 0, -8 and -16 divide by 8 without remainder, so a remainder check alone would let them
  // through. 64x8200 is 65600 bytes, just over the limit. The product for 2^30 x 64 is 2^33, which
  // would wrap to 0 in 32 bits.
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
  // A null source shares the result code of an image that is too large.
  EXPECT_EQ(funcRotateBits(nullptr, dst.data(), 64, 8, 0), kRotateBitsTooLarge);
}

TEST(RawRotateTest, ImageTurnsMatchTheTools) {
  plat::testing::Sandbox sb;
  for (auto [w, h] : {std::pair{64, 32}, std::pair{37, 21}, std::pair{1, 13}, std::pair{130, 9}, std::pair{5, 1}, std::pair{70, 50}, std::pair{16, 16}, std::pair{300, 40}, std::pair{131, 33}}) {
    for (int bits : {1, 8}) {
      auto src = Noise(w, h, bits, static_cast<std::uint32_t>(w * h + bits));
      auto ours = Turned(src);
      // The convert command ends in "<" because Oracle appends the file's path, which the shell
      // then feeds to standard input. ImageMagick counts angles clockwise, so -90 is the left
      // turn.
      auto want = Oracle(sb, AsRaw(src), bits == 1 ? "pnmflip -ccw" : "convert - -rotate -90 pgm:- <");
      const std::string what = std::to_string(bits) + "-bit " + std::to_string(w) + "x" + std::to_string(h);
      ExpectSameImage(AsRaw(ours), AsRaw(want), what);
      EXPECT_EQ(AsRaw(ours)->dpi, 200);
      // The unused low bits of the 1-bit target rows are 0.
      if (bits == 1 && h % 8) {
        // The target is h pixels wide and w rows high. For h = 21, 21 % 8 is 5 and the mask 0xFF
        // >> 5 is 07, the three unused bits of each row's last byte.
        for (int y = 0; y < w; ++y)
          EXPECT_EQ(RawRows(AsRaw(ours))[RawRowBytes(h, 1) * y + RawRowBytes(h, 1) - 1] & (0xFF >> (h % 8)), 0)
              << what;
      }
    }
  }
}

// Whole buffers are compared, so header and unused bits must come back too, and those of the
// source must be 0 as the turn leaves them.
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
  // The 8 header bytes are skipped. Pixel (x, y) lands at (y, 2 - x), so c at (2,0) comes first.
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
  // The first byte belongs to the header, so a refused call must not even have begun to fill that
  // in.
  EXPECT_EQ(dst[0], 0x11);
}

// A 4-, 8- or 24-bit image as binary PGM (maxval 15 or 255) or PPM, and
// such a file (as pnmflip writes it) back at the depth.
std::string ToGrayOrColourPnm(const RawImage* image) {
  const int bits = image->bitsPerPixel;
  std::string out = std::string(bits == 24 ? "P6" : "P5") + "\n" + std::to_string(image->width) + " " +
                    std::to_string(image->height) + "\n" + (bits == 4 ? "15" : "255") + "\n";
  for (int y = 0; y < image->height; ++y)
    for (int x = 0; x < image->width; ++x) {
      const std::uint32_t v = RawPixel(image, x, y);
      if (bits == 24) {
        // RawPixel holds a colour pixel with its first PPM sample in the top byte, so the bytes go
        // out from high to low. FromGrayOrColourPnm puts them together in the same order.
        out += static_cast<char>(v >> 16);
        out += static_cast<char>(v >> 8);
      }
      out += static_cast<char>(v);
    }
  return out;
}

std::vector<std::uint8_t> FromGrayOrColourPnm(const std::string& pnm, int bits) {
  std::istringstream in(pnm);
  std::string magic;
  int w = 0, h = 0, max = 0;
  in >> magic >> w >> h >> max;
  // Exactly one whitespace byte separates the header from the samples. Skipping more would swallow
  // samples that happen to equal 0A or 20.
  in.get();
  // An empty vector stands for output that cannot be used, here and after a short read; the caller
  // asserts on it before looking at the header.
  if (w <= 0 || h <= 0 || max != (bits == 4 ? 15 : 255) || magic != (bits == 24 ? "P6" : "P5")) return {};
  const int channels = bits == 24 ? 3 : 1;
  std::string data(static_cast<std::size_t>(w) * h * channels, '\0');
  in.read(data.data(), static_cast<std::streamsize>(data.size()));
  if (static_cast<std::size_t>(in.gcount()) != data.size()) return {};
  return MakeRaw(w, h, bits, 200, [&](int x, int y) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(data.data()) + (static_cast<std::size_t>(y) * w + x) * channels;
    return bits == 24 ? (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2] : std::uint32_t{p[0]};
  });
}

TEST(RawHalfTurnTest, MatchesPnmflipAtOddAndEvenWidths) {
  plat::testing::Sandbox sb;
  for (int bits : {4, 8, 24})
    for (auto [w, h] : {std::pair{1, 1}, std::pair{1, 7}, std::pair{3, 2}, std::pair{101, 37}, std::pair{64, 9},
                        std::pair{7, 1}}) {
      auto image = Noise(w, h, bits, static_cast<std::uint32_t>(w * 31 + h + bits));
      const std::string in = sb.hostPath("half.pnm");
      // The file has to be written before the turn, which works in place and overwrites the
      // source.
      imaging_test::WriteHostFile(in, ToGrayOrColourPnm(AsRaw(image)));
      int status = 0;
      auto want = FromGrayOrColourPnm(RunTool("pnmflip -r180 '" + in + "'", &status), bits);
      ASSERT_EQ(status, 0);
      ASSERT_FALSE(want.empty());
      const std::string what = std::to_string(bits) + "-bit " + std::to_string(w) + "x" + std::to_string(h);
      ASSERT_EQ(funcRotateImage180(AsRaw(image)), 0) << what;
      ExpectSameImage(AsRaw(image), AsRaw(want), what);
      // Byte-exact: the unused low nibble of an odd 4-bit width stays 0.
      EXPECT_EQ(image, want) << what;
    }
}

TEST(RawHalfTurnTest, TwiceIsTheIdentity) {
  for (int bits : {4, 8, 24})
    for (auto [w, h] : {std::pair{333, 41}, std::pair{2, 2}, std::pair{5, 1}}) {
      const auto src = Noise(w, h, bits, 77);
      auto img = src;
      funcRotateImage180(AsRaw(img));
      // Without this check a function that does nothing would pass as its own inverse.
      EXPECT_NE(img, src) << bits << "-bit " << w << "x" << h;
      funcRotateImage180(AsRaw(img));
      EXPECT_EQ(img, src) << bits << "-bit " << w << "x" << h;
    }
}

TEST(RawHalfTurnTest, OtherDepthsAndEmptyImagesAreLeft) {
  for (int bits : {1, 2, 16, 32}) {
    // Only the header's depth is changed afterwards. At 16 or 32 bits the rows would need more
    // bytes than the buffer has, so the call must return before touching them.
    auto img = Noise(19, 5, bits == 1 ? 1 : 8, 5);
    AsRaw(img)->bitsPerPixel = static_cast<std::int16_t>(bits);
    const auto before = img;
    // A depth it does not turn comes back as the result, while 0 stands for done, for null and for
    // an empty image alike.
    EXPECT_EQ(funcRotateImage180(AsRaw(img)), bits);
    EXPECT_EQ(img, before);
  }
  EXPECT_EQ(funcRotateImage180(nullptr), 0);
  for (auto [w, h] : {std::pair{0, 5}, std::pair{5, 0}, std::pair{-3, 4}, std::pair{4, -3}}) {
    // A header with no rows behind it: reading or writing a pixel would leave the object.
    RawImage empty{static_cast<std::int16_t>(w), static_cast<std::int16_t>(h), 8, 200};
    EXPECT_EQ(funcRotateImage180(&empty), 0);
  }
}

}  // namespace
