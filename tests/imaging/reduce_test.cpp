// Resolution reduction. Sources carry their coordinates in their pixels, so
// each kept pixel tells which source column or row it came from; 4-bit
// results are checked against the 8-bit ones, two reductions against
// ImageMagick's -sample, and every target is sized exactly so that a row
// or pixel written or read past the end shows under AddressSanitizer.
#include "imaging/reduce.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core/apilog.h"
#include "imaging_support.h"
#include "platform/testing/sandbox.h"

using imaging_test::AsRaw;
using imaging_test::MakeRaw;
using imaging_test::RawPixel;

namespace {

using Reducer = int (*)(const RawImage*, RawImage*);

struct Member {
  const char* name;
  Reducer fn;
  int dpi;      // required source dpi (0 any)
  int outDpi;   // of a 200- or 300-dpi source as required
  bool takes24;
  bool evenFor4;
  std::function<bool(int)> kept;  // index selection (rows; columns too unless blended)
  std::function<int(int)> size;   // the table's size formula
};

const std::vector<Member>& Members() {
  static const std::vector<Member> m = {
      {"funcImage200To120", funcImage200To120, 200, 120, false, false, [](int i) { return i % 5 % 2 == 0; },
       [](int n) { return (3 * n + 2) / 5; }},
      {"funcImage300To240", funcImage300To240, 300, 240, true, false, [](int i) { return i % 5 != 2; },
       [](int n) { return (4 * n + 2) / 5; }},
      {"funcImage300To200", funcImage300To200, 300, 200, false, true, [](int i) { return i % 3 != 2; },
       [](int n) { return (2 * n + 2) / 3; }},
      {"funcImage300To100", funcImage300To100, 300, 100, true, true, [](int i) { return i % 3 == 0; },
       [](int n) { return (n + 2) / 3; }},
      {"funcImage300To120", funcImage300To120, 300, 120, true, true, [](int i) { return i % 5 == 0 || i % 5 == 2; },
       [](int n) { return (2 * n + 4) / 5; }},
      {"funcImage200To100", funcImage200To100, 0, 100, false, false, [](int i) { return i % 2 == 0; },
       [](int n) { return (n + 1) / 2; }},
  };
  return m;
}

bool Blends(const Member& m) { return m.fn == funcImage300To200; }
int SourceDpi(const Member& m) { return m.dpi ? m.dpi : 200; }

// The indices 0..n-1 kept, then the last one repeated up to `width`.
std::vector<int> KeptIndices(const Member& m, int n, int width) {
  std::vector<int> k;
  for (int i = 0; i < n; ++i)
    if (m.kept(i)) k.push_back(i);
  while (static_cast<int>(k.size()) < width) k.push_back(n - 1);
  return k;
}

// The column value the blend gives from column-coded pixels (value = x),
// source pixels beyond the row standing in as the last one.
int Blend(int t, int w, const std::function<int(int)>& at) {
  const int g = 3 * (t / 2);
  auto px = [&](int x) { return at(std::min(x, w - 1)); };
  return (t & 1) ? (px(g + 1) + 3 * px(g + 2)) / 4 : (3 * px(g) + px(g + 1)) / 4;
}

// Runs the member into a target of exactly the expected size.
std::vector<std::uint8_t> Reduce(const Member& m, std::vector<std::uint8_t>& src, int* status = nullptr) {
  const RawImage* s = AsRaw(src);
  int tw = m.size(s->width);
  if (m.evenFor4 && s->bitsPerPixel == 4 && (tw & 1)) ++tw;
  std::vector<std::uint8_t> dst(kRawImageHeader + RawRowBytes(tw, s->bitsPerPixel) * m.size(s->height));
  const int r = m.fn(s, AsRaw(dst));
  if (status) *status = r;
  return dst;
}

class ReduceTest : public ::testing::Test {
 protected:
  void SetUp() override { funcSetLogLevel(0); }
};

TEST_F(ReduceTest, KeptColumnsAndRowsFollowTheirPattern) {
  for (const Member& m : Members()) {
    for (int bits : {8, 4, 24}) {
      if (bits == 24 && !m.takes24) continue;
      for (int n = 1; n <= 31; ++n) {
        SCOPED_TRACE(std::string(m.name) + ", " + std::to_string(bits) + "-bit, size " + std::to_string(n));
        // Columns: value = x (a nibble of x at 4 bits, x and its double in
        // two channels at 24 bits).
        auto code = [&](int v) -> std::uint32_t { return bits == 24 ? (v << 16) | (2 * v) : bits == 4 ? v & 15 : v; };
        auto cols = MakeRaw(n, 3, bits, SourceDpi(m), [&](int x, int) { return code(x); });
        int status = 0;
        auto out = Reduce(m, cols, &status);
        ASSERT_EQ(status, 1);
        const RawImage* t = AsRaw(out);
        int tw = m.size(n);
        if (m.evenFor4 && bits == 4 && (tw & 1)) ++tw;
        ASSERT_EQ(t->width, tw);
        ASSERT_EQ(t->height, m.size(3));
        EXPECT_EQ(t->bitsPerPixel, bits);
        EXPECT_EQ(t->dpi, m.outDpi);
        const std::vector<int> keep = KeptIndices(m, n, tw);
        for (int y = 0; y < t->height; ++y)
          for (int x = 0; x < tw; ++x) {
            const std::uint32_t want = Blends(m) ? Blend(x, n, [&](int c) { return static_cast<int>(code(c)); })
                                                 : code(keep[x]);
            ASSERT_EQ(RawPixel(t, x, y), want) << "target column " << x;
          }
        // Rows: value = y.
        auto rows = MakeRaw(3, n, bits, SourceDpi(m), [&](int, int y) { return code(y); });
        out = Reduce(m, rows);
        t = AsRaw(out);
        ASSERT_EQ(t->height, m.size(n));
        const std::vector<int> keepRows = KeptIndices(m, n, 0);
        for (int y = 0; y < t->height; ++y) ASSERT_EQ(RawPixel(t, 0, y), code(keepRows[y])) << "target row " << y;
      }
    }
  }
}

TEST_F(ReduceTest, FourBitResultsMatchTheEightBitOnes) {
  auto level = [](int x, int y) -> std::uint32_t { return (x * 7 + y * 3) % 16; };
  for (const Member& m : Members()) {
    for (int w : {1, 5, 6, 9, 10, 17}) {
      auto eight = MakeRaw(w, 7, 8, SourceDpi(m), level);
      auto four = MakeRaw(w, 7, 4, SourceDpi(m), level);
      auto a = Reduce(m, eight), b = Reduce(m, four);
      const RawImage *ra = AsRaw(a), *rb = AsRaw(b);
      ASSERT_GE(rb->width, ra->width);
      ASSERT_EQ(rb->height, ra->height);
      for (int y = 0; y < ra->height; ++y) {
        for (int x = 0; x < ra->width; ++x) ASSERT_EQ(RawPixel(rb, x, y), RawPixel(ra, x, y)) << m.name << " " << w;
        // The unused nibble of an odd row is 0.
        if (rb->width & 1) {
          EXPECT_EQ(RawPixel(rb, rb->width, y), 0u) << m.name << " " << w;
        }
      }
    }
  }
}

TEST_F(ReduceTest, PinnedExamples) {
  // 300 -> 200 blends (0, 100, 200) into 25 and 175; the 4-bit nibbles
  // (15, 15, 15) stay 15.
  auto g = MakeRaw(3, 1, 8, 300, [](int x, int) { return 100 * x; });
  auto out = Reduce(Members()[2], g);
  EXPECT_EQ(out[8], 25);
  EXPECT_EQ(out[9], 175);
  auto n = MakeRaw(6, 1, 4, 300, [](int, int) { return 15; });
  out = Reduce(Members()[2], n);
  EXPECT_EQ(AsRaw(out)->width, 4);
  EXPECT_EQ(out[8], 0xFF);
  EXPECT_EQ(out[9], 0xFF);
  // 300 -> 120 of a 4-bit row of 10 keeps pixels 0, 2, 5 and 7.
  auto ten = MakeRaw(10, 1, 4, 300, [](int x, int) { return x; });
  out = Reduce(Members()[4], ten);
  EXPECT_EQ(out[8], 0x02);
  EXPECT_EQ(out[9], 0x57);
  // 200 -> 100 takes any dpi and halves it.
  // An odd 4-bit target: rows two bytes apart, the last pixel in the high
  // nibble of the second.
  auto odd = MakeRaw(5, 3, 4, 150, [](int x, int) { return x; });
  out = Reduce(Members()[5], odd);
  EXPECT_EQ(AsRaw(out)->dpi, 75);
  EXPECT_EQ(AsRaw(out)->width, 3);
  EXPECT_EQ(std::vector<std::uint8_t>(out.begin() + 8, out.end()), (std::vector<std::uint8_t>{0x02, 0x40, 0x02, 0x40}));
}

TEST_F(ReduceTest, InPlaceGivesTheSameResult) {
  for (const Member& m : Members())
    for (int bits : {8, 4, 24}) {
      if (bits == 24 && !m.takes24) continue;
      for (int w : {1, 2, 7, 30, 61}) {
        auto src = MakeRaw(w, 11, bits, SourceDpi(m), [](int x, int y) { return (x * 2654435761u) ^ (y * 40503u); });
        auto apart = Reduce(m, src);
        auto same = src;
        ASSERT_EQ(m.fn(AsRaw(same), AsRaw(same)), 1);
        same.resize(apart.size());
        EXPECT_EQ(same, apart) << m.name << " " << bits << "-bit, width " << w;
      }
    }
}

TEST_F(ReduceTest, RefusalsWriteNothing) {
  for (const Member& m : Members()) {
    SCOPED_TRACE(m.name);
    std::vector<std::uint8_t> dst(64, 0x5A);
    const auto before = dst;
    auto src = MakeRaw(4, 4, 8, SourceDpi(m), [](int, int) { return 1; });
    EXPECT_EQ(m.fn(nullptr, AsRaw(dst)), -552);
    EXPECT_EQ(m.fn(AsRaw(src), nullptr), -552);
    for (int bits : {1, 24, 16}) {
      if (bits == 24 && m.takes24) continue;
      auto other = MakeRaw(4, 4, bits == 16 ? 8 : bits, SourceDpi(m), [](int, int) { return 1; });
      AsRaw(other)->bitsPerPixel = static_cast<std::int16_t>(bits);
      EXPECT_EQ(m.fn(AsRaw(other), AsRaw(dst)), -552) << bits;
    }
    if (m.dpi) {
      auto wrong = MakeRaw(4, 4, 8, m.dpi == 300 ? 200 : 300, [](int, int) { return 1; });
      EXPECT_EQ(m.fn(AsRaw(wrong), AsRaw(dst)), -552);
    }
    EXPECT_EQ(dst, before);
  }
}

TEST_F(ReduceTest, LogLines) {
  plat::testing::Sandbox sandbox;
  plat::testing::DebugCapture log;
  funcSetLogLevel(1);
  for (const Member& m : Members()) {
    log.clear();
    // A refused dpi still logs: the line comes before the tests.
    auto src = MakeRaw(9, 5, 4, 100, [](int, int) { return 1; });
    std::vector<std::uint8_t> dst(64);
    m.fn(AsRaw(src), AsRaw(dst));
    bool found = false;
    for (const std::string& l : log.lines()) found |= l.find(std::string(m.name) + " 9 by 5 by 4") != std::string::npos;
    const bool logs = m.fn != funcImage300To100 && m.fn != funcImage300To120;
    EXPECT_EQ(found, logs) << m.name;
  }
}

TEST_F(ReduceTest, SampleLikeImageMagick) {
  plat::testing::Sandbox sb;
  std::mt19937 rng(11);
  auto src8 = MakeRaw(155, 45, 8, 0, [&](int, int) { return rng(); });
  for (const Member& m : {Members()[0], Members()[1]}) {
    auto src = src8;
    AsRaw(src)->dpi = static_cast<std::int16_t>(m.dpi);
    auto ours = Reduce(m, src);
    const RawImage* t = AsRaw(ours);
    imaging_test::WriteHostFile(sb.hostPath("in.pgm"), imaging_test::ToPgm(AsRaw(src)));
    int status = 0;
    const std::string pgm = imaging_test::RunTool("convert '" + sb.hostPath("in.pgm") + "' -sample " +
                                                      std::to_string(t->width) + "x" + std::to_string(t->height) +
                                                      "! -depth 8 pgm:-",
                                                  &status);
    ASSERT_EQ(status, 0);
    auto theirs = imaging_test::FromPnm(pgm, m.outDpi);
    ASSERT_FALSE(theirs.empty());
    EXPECT_EQ(theirs, ours) << m.name;
  }
}

}  // namespace
