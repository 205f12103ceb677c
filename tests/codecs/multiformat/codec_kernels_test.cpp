// The codec's vector kernels against their portable forms, value for
// value, on random and extreme inputs, at every vector level this
// processor runs: the reader's plain inverse DCT and its YCbCr rows, the
// writer's forward DCT, its fused transform and quantisation (one block
// and two at a time), its RGB conversion, block extraction, zigzag step
// and sequential block coder.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "codecs/multiformat/codec.h"
#include "codecs/multiformat/codec_cpu.h"
#include "codecs/multiformat/codec_error.h"
#include "codecs/multiformat/jpeg_dec.h"
#include "codecs/multiformat/jpeg_enc.h"

namespace {

using Block = std::array<std::int16_t, 64>;

bool HasAvx2() { return funcCodecSimd() >= kCodecSimdAvx2; }

class CodecKernels : public ::testing::Test {
 protected:
  void SetUp() override { funcResetCodecSimd(); }
  void TearDown() override { funcResetCodecSimd(); }
};

// Coefficient blocks: uniform over the 16-bit range, small values as real
// files hold them, sparse ones (whole columns zero, the DC alone), and
// the extremes.
std::vector<Block> CoefficientBlocks() {
  std::mt19937 rng(38);
  std::vector<Block> blocks;
  for (int i = 0; i < 3000; ++i) {
    Block b{};
    const int kind = i % 4;
    for (int k = 0; k < 64; ++k) {
      if (kind == 0) b[k] = static_cast<std::int16_t>(rng());
      else if (kind == 1) b[k] = static_cast<std::int16_t>(static_cast<int>(rng() % 257) - 128);
      else if (kind == 2) b[k] = rng() % 5 == 0 ? static_cast<std::int16_t>(static_cast<int>(rng() % 2001) - 1000) : 0;
      else b[k] = (k % 8 == static_cast<int>(i / 4 % 8) || k < 8) ? static_cast<std::int16_t>(rng()) : 0;
    }
    blocks.push_back(b);
  }
  for (const int v : {32767, -32768, 1, -1}) {
    Block all, dc{}, checker;
    all.fill(static_cast<std::int16_t>(v));
    dc[0] = static_cast<std::int16_t>(v);
    for (int k = 0; k < 64; ++k) checker[k] = static_cast<std::int16_t>((k / 8 + k) & 1 ? v : -v - (v < 0));
    for (const Block& b : {all, dc, checker}) blocks.push_back(b);
  }
  return blocks;
}

std::vector<Block> MultiplierTables() {
  std::mt19937 rng(7);
  std::vector<Block> tables;
  Block ones, small, wide, top;
  ones.fill(1);
  for (int k = 0; k < 64; ++k) {
    small[k] = static_cast<std::int16_t>(1 + rng() % 64);
    wide[k] = static_cast<std::int16_t>(rng());
  }
  top.fill(32767);
  for (const Block& t : {ones, small, wide, top}) tables.push_back(t);
  return tables;
}

TEST_F(CodecKernels, PlainInverseDctInAvx2LanesIsThePortableOne) {
  if (!HasAvx2()) GTEST_SKIP() << "no AVX2 on this processor";
  const JpegIdct portable = funcJPEGIdctKernel(false, kCodecSimdScalar);
  const JpegIdct avx2 = funcJPEGIdctKernel(false, kCodecSimdAvx2);
  ASSERT_NE(portable, avx2);
  constexpr std::size_t kStride = 13;   // rows apart by more than 8, odd
  for (const Block& m : MultiplierTables())
    for (const Block& b : CoefficientBlocks()) {
      std::vector<std::uint8_t> want(8 * kStride, 0xA5), got(8 * kStride, 0xA5);
      portable(b.data(), m.data(), want.data(), kStride);
      avx2(b.data(), m.data(), got.data(), kStride);
      ASSERT_EQ(got, want);   // the bytes between the rows untouched as well
    }
}

TEST_F(CodecKernels, LaneInverseDctOnTwoBlocksIsTheOneBlockForm) {
  if (!HasAvx2()) GTEST_SKIP() << "no AVX2 on this processor";
  const JpegIdct one = funcJPEGIdctKernel(true, kCodecSimdAvx2);
  const JpegIdctPair two = funcJPEGIdctPairKernel(true, kCodecSimdAvx2);
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(funcJPEGIdctPairKernel(true, kCodecSimdSse2), nullptr);
  EXPECT_EQ(funcJPEGIdctPairKernel(false, kCodecSimdAvx2), nullptr);
  const std::vector<Block> tables = MultiplierTables(), blocks = CoefficientBlocks();
  constexpr std::size_t kStrideA = 13, kStrideB = 8;   // each block its own pitch
  for (std::size_t i = 0; i + 1 < blocks.size(); i += 2) {
    const Block& ma = tables[i % tables.size()];
    const Block& mb = tables[(i / 2 + 1) % tables.size()];
    std::vector<std::uint8_t> wantA(8 * kStrideA, 0xA5), gotA(wantA), wantB(8 * kStrideB, 0x5A), gotB(wantB);
    one(blocks[i].data(), ma.data(), wantA.data(), kStrideA);
    one(blocks[i + 1].data(), mb.data(), wantB.data(), kStrideB);
    two(blocks[i].data(), ma.data(), gotA.data(), kStrideA, blocks[i + 1].data(), mb.data(), gotB.data(), kStrideB);
    ASSERT_EQ(gotA, wantA) << i;
    ASSERT_EQ(gotB, wantB) << i;
  }
}

// Chroma terms as the colour tables define them, the sums clamped.
struct Rgb {
  std::uint8_t r, g, b;
};
int Term(int c, int k) { return (k * (c - 128) + 32768) >> 16; }
std::uint8_t Clamp(int v) { return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }
Rgb Pixel(int y, int cb, int cr, const std::int16_t* add) {
  return {Clamp(y + Term(cr, 91881) + add[0]), Clamp(y + Term(cr, -46802) + add[1] + Term(cb, -22554)),
          Clamp(y + Term(cb, 116130) + add[2])};
}

TEST_F(CodecKernels, YCbCrRowsInAvx2AreTheTableConversion) {
  if (!HasAvx2()) GTEST_SKIP() << "no AVX2 on this processor";
  // Every chroma pair once, the luma running through all its values.
  constexpr std::uint32_t kPixels = 65536;
  std::vector<std::uint8_t> y0(kPixels), y1(kPixels), cb(kPixels), cr(kPixels);
  for (std::uint32_t i = 0; i < kPixels; ++i) {
    cb[i] = static_cast<std::uint8_t>(i);
    cr[i] = static_cast<std::uint8_t>(i >> 8);
    y0[i] = static_cast<std::uint8_t>(i * 7 + (i >> 8));
    y1[i] = static_cast<std::uint8_t>(255 - y0[i]);
  }
  const std::int16_t adds[][3] = {{0, 0, 0}, {255, -255, 31}, {-255, 255, -7}, {-100, -100, -100}};
  for (const auto& add : adds) {
    std::vector<std::uint8_t> out(3 * kPixels);
    funcJPEGFullChromaRowAvx2(y0.data(), cb.data(), cr.data(), out.data(), kPixels, add);
    for (std::uint32_t x = 0; x < kPixels; ++x) {
      const Rgb p = Pixel(y0[x], cb[x], cr[x], add);
      ASSERT_EQ(out[3 * x], p.r) << x;
      ASSERT_EQ(out[3 * x + 1], p.g) << x;
      ASSERT_EQ(out[3 * x + 2], p.b) << x;
    }
    // Half width: a chroma sample to each two pixels, one luma row or two.
    for (const bool twoRows : {false, true}) {
      std::vector<std::uint8_t> o0(3 * kPixels, 1), o1(3 * kPixels, 1);
      funcJPEGHalfChromaRowsAvx2(y0.data(), twoRows ? y1.data() : nullptr, cb.data(), cr.data(), o0.data(),
                                 o1.data(), kPixels, add);
      for (std::uint32_t x = 0; x < kPixels; ++x) {
        const Rgb p = Pixel(y0[x], cb[x / 2], cr[x / 2], add);
        ASSERT_EQ(o0[3 * x], p.r) << x;
        ASSERT_EQ(o0[3 * x + 1], p.g) << x;
        ASSERT_EQ(o0[3 * x + 2], p.b) << x;
        if (!twoRows) {
          ASSERT_EQ(o1[3 * x], 1);
          continue;
        }
        const Rgb q = Pixel(y1[x], cb[x / 2], cr[x / 2], add);
        ASSERT_EQ(o1[3 * x], q.r) << x;
        ASSERT_EQ(o1[3 * x + 1], q.g) << x;
        ASSERT_EQ(o1[3 * x + 2], q.b) << x;
      }
    }
  }
}

// Level-shifted sample blocks, -128..127: random, and the extremes in
// stripes and checkerboards.
std::vector<Block> SampleBlocks() {
  std::mt19937 rng(17);
  std::vector<Block> blocks;
  for (int i = 0; i < 4000; ++i) {
    Block b;
    const int spread = i % 3 == 0 ? 256 : i % 3 == 1 ? 16 : 2;
    const int base = static_cast<int>(rng() % 256) - 128;
    for (auto& v : b) {
      const int s = spread == 256 ? static_cast<int>(rng() % 256) - 128 : base + static_cast<int>(rng() % spread);
      v = static_cast<std::int16_t>(s < -128 ? -128 : s > 127 ? 127 : s);
    }
    blocks.push_back(b);
  }
  for (int pattern = 0; pattern < 8; ++pattern) {
    Block b;
    for (int k = 0; k < 64; ++k) {
      const int r = k / 8, c = k % 8;
      const bool hi = pattern == 0   ? true
                      : pattern == 1 ? false
                      : pattern == 2 ? ((r + c) & 1)
                      : pattern == 3 ? (r & 1)
                      : pattern == 4 ? (c & 1)
                      : pattern == 5 ? (c < 4)
                      : pattern == 6 ? (r < 4)
                                     : ((r ^ c) & 2);
      b[k] = hi ? 127 : -128;
    }
    blocks.push_back(b);
  }
  return blocks;
}

TEST_F(CodecKernels, PlainForwardDctInSse2LanesIsThePortableOne) {
  for (const Block& in : SampleBlocks()) {
    Block lanes = in, portable = in;
    funcForwardDCT(lanes.data());
    funcForwardDCTPortable(portable.data());
    ASSERT_EQ(lanes, portable);
  }
}

// Divisor tables: the writer's quality tables and every kind of divisor
// the reciprocal form treats apart (1, 2, powers of two, the largest).
std::vector<JpegDivisorTable> DivisorTables() {
  std::mt19937 rng(5);
  std::vector<JpegDivisorTable> tables;
  auto table = [&](auto divisor) {
    JpegDivisorTable t{};
    for (int i = 0; i < 64; ++i) funcSetDivisor(&t, i, static_cast<std::uint16_t>(divisor(i)));
    t.built = 1;
    tables.push_back(t);
  };
  table([](int) { return 1; });
  table([](int) { return 2; });
  table([](int i) { return 1 << (i % 16); });
  table([](int i) { return i % 2 ? 65535 : 3; });
  table([&](int) { return 1 + rng() % 255; });
  table([&](int) { return 1 + rng() % 65535; });
  table([&](int) { return 8 + rng() % 1200; });
  return tables;
}

TEST_F(CodecKernels, TransformAndQuantiseInOnePassAreTheTwoSteps) {
  const bool avx2 = HasAvx2();
  for (const JpegDivisorTable& t : DivisorTables()) {
    const std::vector<Block> blocks = SampleBlocks();
    for (std::size_t i = 0; i + 1 < blocks.size(); i += 2) {
      for (const bool lanes : {false, true}) {
        Block want[2] = {blocks[i], blocks[i + 1]};
        for (Block& w : want) {
          if (lanes) funcForwardDCTMmx(w.data());
          else funcForwardDCTPortable(w.data());
          funcQuantise(w.data(), &t);
        }
        Block one = blocks[i];
        if (lanes) funcTransformQuantiseMmx(one.data(), &t);
        else funcTransformQuantise(one.data(), &t);
        ASSERT_EQ(one, want[0]) << "lanes " << lanes;
        if (!avx2) continue;
        Block a = blocks[i], b = blocks[i + 1];
        funcTransformQuantisePairAvx2(a.data(), b.data(), &t, lanes);
        ASSERT_EQ(a, want[0]) << "lanes " << lanes;
        ASSERT_EQ(b, want[1]) << "lanes " << lanes;
        // Straight from the samples (the blocks' values + 128), rows 21
        // apart, the second block's area 9 columns after the first.
        constexpr std::size_t kStride = 21;
        std::uint8_t samples[8 * kStride] = {};
        for (int r = 0; r < 8; ++r)
          for (int c = 0; c < 8; ++c) {
            samples[r * kStride + c] = static_cast<std::uint8_t>(blocks[i][8 * r + c] + 128);
            samples[r * kStride + 9 + c] = static_cast<std::uint8_t>(blocks[i + 1][8 * r + c] + 128);
          }
        funcExtractTransformQuantisePairAvx2(samples, samples + 9, kStride, a.data(), b.data(), &t, lanes);
        ASSERT_EQ(a, want[0]) << "from samples, lanes " << lanes;
        ASSERT_EQ(b, want[1]) << "from samples, lanes " << lanes;
      }
    }
  }
}

// RGB to YCbCr and gray of both forms at each level against their
// formulas (plain: the tables' 16.16 fixed point, chroma centred at 128
// with its rounding half; lanes: 16-bit weights), one pixel at a time; rows of every length up to two vector steps and a long one with
// a gap, over every red and green with the blue extremes, and at random.
TEST_F(CodecKernels, RgbConversionAtEveryLevelIsTheTables) {
  constexpr int kHalf = (128 << 16) + 32767;
  constexpr int kBlues[] = {0, 1, 127, 128, 254, 255};
  constexpr int kGrid = 6 * 65536, kRandom = 40000, total = kGrid + kRandom;
  std::vector<std::uint8_t> rgb(3 * static_cast<std::size_t>(total));
  for (int i = 0; i < kGrid; ++i) {
    rgb[3 * i] = static_cast<std::uint8_t>(i >> 8);
    rgb[3 * i + 1] = static_cast<std::uint8_t>(i);
    rgb[3 * i + 2] = static_cast<std::uint8_t>(kBlues[i >> 16]);
  }
  std::mt19937 rng(3);
  for (std::size_t i = 3 * static_cast<std::size_t>(kGrid); i < rgb.size(); ++i) rgb[i] = static_cast<std::uint8_t>(rng());

  std::vector<int> levels = {kCodecSimdSse2};
  if (HasAvx2()) levels.push_back(kCodecSimdAvx2);
  for (const int level : levels) {
    CompStruct cs{};
    JpegEncoderState st{};
    cs.jpeg = &st;
    ASSERT_EQ(funcRGBConvStart(&cs), 0);
    st.simd = level;
    auto check = [&](int first, int pixels, int rows, int gap) {
      const int stride = pixels + gap;
      std::vector<std::uint8_t> y(static_cast<std::size_t>(stride) * rows, 9), cb(y), cr(y), gray(y);
      const std::uint8_t* in = rgb.data() + 3 * static_cast<std::size_t>(first);
      funcRGBToYCbCr(&cs, in, y.data(), cb.data(), cr.data(), rows, pixels, 0, gap);
      funcRGBToGray(&cs, in, gray.data(), nullptr, nullptr, rows, pixels, 0, gap);
      std::vector<std::uint8_t> ly(y.size()), lcb(y.size()), lcr(y.size()), lgray(y.size());
      funcRGBToYCbCrMmx(&cs, in, ly.data(), lcb.data(), lcr.data(), rows, pixels, 0, gap);
      funcRGBToGrayMmx(&cs, in, lgray.data(), nullptr, nullptr, rows, pixels, 0, gap);
      auto sat = [](int v) { return v < 0 ? 0 : v > 255 ? 255 : v; };
      for (int r = 0; r < rows; ++r)
        for (int x = 0; x < pixels; ++x) {
          const std::uint8_t* p = in + 3 * (static_cast<std::size_t>(r) * pixels + x);
          const std::size_t at = static_cast<std::size_t>(r) * stride + x;
          const int R = p[0], G = p[1], B = p[2];
          ASSERT_EQ(y[at], (19595 * R + 38470 * G + 7471 * B + 32768) >> 16) << level << " " << x;
          ASSERT_EQ(gray[at], y[at]);
          ASSERT_EQ(cb[at], (-11059 * R - 21709 * G + 32768 * B + kHalf) >> 16) << level << " " << x;
          ASSERT_EQ(cr[at], (32768 * R - 27439 * G - 5329 * B + kHalf) >> 16) << level << " " << x;
          // The lane form: 16-bit weights, sums shifted by 15.
          ASSERT_EQ(ly[at], sat((9798 * R + 19235 * G + 3736 * B) >> 15)) << level << " " << x;
          ASSERT_EQ(lgray[at], ly[at]);
          ASSERT_EQ(lcb[at], sat(((-5529 * R - 10855 * G + 16384 * B) >> 15) + 128)) << level << " " << x;
          ASSERT_EQ(lcr[at], sat(((16384 * R - 13720 * G - 2664 * B) >> 15) + 128)) << level << " " << x;
        }
    };
    for (int pixels = 1; pixels <= 64; ++pixels) check(pixels * 5, pixels, 2, 3);
    for (int first = 0; first + 4096 <= total; first += 4096) check(first, 4096, 1, 0);
    check(0, 1003, 3, 5);
    funcRGBConvEnd(&cs);
  }
}

// The writer's zigzag step: each coefficient of zigzag position k (the
// natural index kJpegZigzag[k]) with its magnitude, its value bits and
// its nonzero bit; the block is wide when an AC magnitude (never the DC)
// reaches the caller's bits.
TEST_F(CodecKernels, ZigzagStepIsTheBlockInZigzagOrder) {
  if (!HasAvx2()) GTEST_SKIP() << "no AVX2 on this processor";
  for (const std::uint16_t wideBits : {0xFC00, 0x8000, 0xFFFE, 0}) {
    for (const Block& b : CoefficientBlocks()) {
      JpegZigzagBlock z;
      funcZigzagAvx2(b.data(), wideBits, &z);
      bool wide = false;
      for (int k = 0; k < 64; ++k) {
        const int v = b[kJpegZigzag[k]];
        const auto magnitude = static_cast<std::uint16_t>(v < 0 ? -v : v);
        ASSERT_EQ(static_cast<std::uint16_t>(z.magnitude[k]), magnitude) << k;
        ASSERT_EQ(z.value[k], static_cast<std::int16_t>(v < 0 ? v - 1 : v)) << k;
        ASSERT_EQ((z.nonzero >> k) & 1, v != 0 ? 1u : 0u) << k;
        if (k > 0 && (magnitude & wideBits)) wide = true;
      }
      ASSERT_EQ(z.wide, wide) << std::hex << wideBits;
    }
    Block dcOnly{};
    dcOnly[0] = -32768;
    JpegZigzagBlock z;
    funcZigzagAvx2(dcOnly.data(), wideBits, &z);
    EXPECT_FALSE(z.wide);
  }
}

// The sequential block coder of each level on the same blocks: runs of
// zeros up to 62 (ZRL), sizes 1 to 10 (the fast road), AC magnitudes of
// 1024 and up and DC differences of size 12 and more, which have no code
// in the standard tables (code 50), in batches of one to sixteen blocks
// of the three components, the output flushed through a memory window.
// The bytes written, every batch's answer and the DC predictors must be
// equal.
struct CoderRun {
  std::vector<std::uint8_t> bytes;
  std::vector<int> answers;
  std::vector<int> lastDc;
};

CoderRun CodeBlocks(int level, const std::vector<Block>& blocks) {
  CoderRun run;
  std::vector<std::uint8_t> window(1 << 22);
  CompStruct cs;
  funcClearCompStruct(&cs);
  cs.memBase = window.data();
  cs.windowSize = static_cast<std::int64_t>(window.size());
  cs.quality = 75;
  auto st = std::make_unique<JpegEncoderState>();
  std::vector<std::uint8_t> out(kJpegOutBufferBytes);
  st->cursor.buffer = cs.outBuffer = out.data();
  cs.bufferSize = kJpegFlushBytes;
  cs.jpeg = st.get();
  EXPECT_EQ(funcSetJpegDefaults(&cs), 0);
  EXPECT_EQ(funcHuffmanStart(&cs), 0);
  st->simd = level;
  std::vector<JpegComponent*> comps;
  for (std::size_t i = 0; i < blocks.size(); ++i) comps.push_back(&st->comp[i % 6 < 4 ? 0 : i % 6 - 3]);
  std::size_t i = 0;
  for (int batch = 1; i < blocks.size(); batch = batch % 16 + 1) {
    const int n = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(batch), blocks.size() - i));
    const int r = funcEncodeBlocks(&cs, comps.data() + i, blocks[i].data(), n);
    run.answers.push_back(r == 0 ? 0 : funcGetCodecError());
    i += static_cast<std::size_t>(n);
  }
  funcPadByte(&st->cursor);
  EXPECT_EQ(funcJpegFlushAll(&cs), 0);
  run.bytes.assign(window.begin(), window.begin() + cs.writePos);
  for (const JpegComponent& k : st->comp) run.lastDc.push_back(k.lastDc);
  return run;
}

TEST_F(CodecKernels, BlockCoderAtEveryLevelIsThePortableOne) {
  if (!HasAvx2()) GTEST_SKIP() << "no AVX2 on this processor";
  std::mt19937 rng(58);
  std::vector<Block> blocks;   // contiguous, as the driver's batch holds them
  for (int i = 0; i < 6000; ++i) {
    Block b{};
    const int kind = i % 5;
    const int limit = kind == 4 && i % 60 == 4 ? 1024 : 1023;   // now and then one beyond the tables
    b[0] = static_cast<std::int16_t>(static_cast<int>(rng() % 401) - 200);
    for (int k = 1; k < 64; ++k) {
      const int at = kJpegZigzag[k];
      if (kind == 0) b[at] = static_cast<std::int16_t>(static_cast<int>(rng() % 7) - 3);   // dense, small
      else if (kind == 1) b[at] = rng() % 9 == 0 ? static_cast<std::int16_t>(static_cast<int>(rng() % 61) - 30) : 0;
      else if (kind == 2) b[at] = k == 63 || k == 17 + static_cast<int>(i % 40) ? static_cast<std::int16_t>(rng() % 2 ? 5 : -5) : 0;
      else if (kind == 3) b[at] = rng() % 16 == 0 ? static_cast<std::int16_t>(rng() % 2 ? 1023 : -1023) : 0;
      else b[at] = rng() % 20 == 0 ? static_cast<std::int16_t>(rng() % 2 ? limit : -limit) : 0;
    }
    if (i % 97 == 50) b[0] = static_cast<std::int16_t>(i % 2 ? 32767 : -32768);   // a DC difference without a code
    if (i % 13 == 0) b.fill(0);
    blocks.push_back(b);
  }
  const CoderRun portable = CodeBlocks(kCodecSimdSse2, blocks);
  const CoderRun vector = CodeBlocks(kCodecSimdAvx2, blocks);
  EXPECT_GT(portable.bytes.size(), 8192u * 8);
  EXPECT_NE(std::count(portable.answers.begin(), portable.answers.end(), kJpegNoHuffmanCode), 0);
  EXPECT_EQ(vector.answers, portable.answers);
  EXPECT_EQ(vector.lastDc, portable.lastDc);
  ASSERT_EQ(vector.bytes.size(), portable.bytes.size());
  EXPECT_TRUE(vector.bytes == portable.bytes);
}

TEST_F(CodecKernels, ExtractorsAreTheirFormulas) {
  std::mt19937 rng(11);
  constexpr std::size_t kStride = 40;
  std::vector<std::uint8_t> s(16 * kStride);
  for (int trial = 0; trial < 500; ++trial) {
    for (auto& v : s) v = trial < 2 ? static_cast<std::uint8_t>(trial * 255) : static_cast<std::uint8_t>(rng());
    Block full, quad, quadAvx2;
    funcExtractFull(s.data(), full.data(), kStride, 1, 1);
    funcExtract2x2(s.data(), quad.data(), kStride, 2, 2);
    if (HasAvx2()) funcExtract2x2Avx2(s.data(), quadAvx2.data(), kStride, 2, 2);
    for (int r = 0; r < 8; ++r)
      for (int c = 0; c < 8; ++c) {
        ASSERT_EQ(full[8 * r + c], s[r * kStride + c] - 128);
        const std::uint8_t* q = s.data() + 2 * r * kStride + 2 * c;
        ASSERT_EQ(quad[8 * r + c], ((q[0] + q[1] + q[kStride] + q[kStride + 1] + 1 + (c & 1)) >> 2) - 128);
        if (HasAvx2()) {
          ASSERT_EQ(quadAvx2[8 * r + c], quad[8 * r + c]) << r << " " << c;
        }
      }
  }
}

}  // namespace
