// The JPEG reader on damaged input: every error code through a segment
// patcher, every prefix of small files, byte flips, and the caller's
// store and callback failing.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

#include "codecs/multiformat/jpeg_dec.h"
#include "tests/codecs/multiformat/jpeg_dec_test_util.h"

using namespace jpeg_test;

namespace {

// Offset of the n-th (0-based) marker FF m outside entropy-coded data; -1.
long FindMarker(const Bytes& b, int m, int n = 0) {
  std::size_t i = 2;
  while (i + 3 < b.size()) {
    if (b[i] != 0xFF) return -1;
    const int code = b[i + 1];
    if (code == m && n-- == 0) return static_cast<long>(i);
    if (code == 0xD9) return -1;
    const std::size_t len = (static_cast<std::size_t>(b[i + 2]) << 8) | b[i + 3];
    i += 2 + len;
    if (code == 0xDA) {   // entropy data up to a marker other than RSTn
      while (i + 1 < b.size() && !(b[i] == 0xFF && b[i + 1] != 0 && (b[i + 1] < 0xD0 || b[i + 1] > 0xD7)))
        ++i;
    }
  }
  return -1;
}

Bytes Insert(Bytes b, std::size_t at, const Bytes& what) {
  b.insert(b.begin() + static_cast<std::ptrdiff_t>(at), what.begin(), what.end());
  return b;
}

const Bytes& Colour() {
  static const Bytes b = MakeJpeg(Synth(48, 40, 3, 1), "-sample 2x2");
  return b;
}
const Bytes& Gray() {
  static const Bytes b = MakeJpeg(Synth(40, 24, 1, 2), "-grayscale");
  return b;
}
const Bytes& Restarts() {
  static const Bytes b = MakeJpeg(Synth(64, 16, 1, 3), "-grayscale -restart 1B");
  return b;
}
const Bytes& Progressive() {
  static const Bytes b = MakeJpeg(Synth(40, 40, 3, 4), "-sample 1x1", "-scans " + ScanScript(
      "0 1 2: 0-0, 0, 2;\n0 1 2: 0-0, 2, 1;\n0 1 2: 0-0, 1, 0;\n0: 1-63, 0, 0;\n1: 1-63, 0, 0;\n2: 1-63, 0, 0;\n"));
  return b;
}

struct PatchCase {
  const char* name;
  std::function<Bytes()> make;
  int initCode;     // 0: the header reads
  int decodeCode;   // 0: decodes
};

std::vector<PatchCase> PatchCases() {
  auto patch = [](const Bytes& (*file)(), int marker, int n, int offset, std::uint8_t value) {
    return [=] {
      Bytes b = file();
      b[static_cast<std::size_t>(FindMarker(b, marker, n) + offset)] = value;
      return b;
    };
  };
  return {
      {"sof1", patch(Colour, 0xC0, 0, 1, 0xC1), 22, 0},
      {"dacSkipped", [] { return Insert(Colour(), 2, {0xFF, 0xCC, 0x00, 0x04, 0x00, 0x00}); }, 0, 0},
      {"fillBytes", [] { Bytes b = Colour(); return Insert(b, static_cast<std::size_t>(FindMarker(b, 0xC4)), {0xFF, 0xFF, 0xFF}); }, 0, 0},
      {"scanBeforeFrame", [] { Bytes b = Colour(); long s = FindMarker(b, 0xC0);
         b.erase(b.begin() + s, b.begin() + s + 2 + ((b[s + 2] << 8) | b[s + 3])); return b; }, 20, 0},
      {"endBeforeFrame", [] { return Bytes{0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x04, 0x00, 0x00, 0xFF, 0xD9}; }, 21, 0},
      {"twoComponents", patch(Colour, 0xC0, 0, 9, 2), 22, 0},
      {"fourComponents", patch(Colour, 0xC0, 0, 9, 4), 22, 0},
      {"zeroSampling", patch(Colour, 0xC0, 0, 11, 0x20), 22, 0},
      {"fiveSampling", patch(Colour, 0xC0, 0, 11, 0x51), 22, 0},
      {"precision12", patch(Colour, 0xC0, 0, 4, 12), 22, 0},
      {"frameLength", patch(Colour, 0xC0, 0, 3, 16), 22, 0},
      {"zeroWidth", [] { Bytes b = Colour(); long s = FindMarker(b, 0xC0); b[s + 7] = b[s + 8] = 0; return b; }, 8, 0},
      {"secondFrame", [] { Bytes b = Colour(); long s = FindMarker(b, 0xC0);
         Bytes sof(b.begin() + s, b.begin() + s + 19); return Insert(b, static_cast<std::size_t>(FindMarker(b, 0xDA)), sof); }, 0, 22},
      {"frameAfterScan", [] { Bytes b = Progressive(); long s = FindMarker(b, 0xC2);
         Bytes sof(b.begin() + s, b.begin() + s + 19); sof[11] = 0x22;
         return Insert(b, static_cast<std::size_t>(FindMarker(b, 0xDA, 1)), sof); }, 0, 22},
      // TEM stands alone: no length field follows it.
      {"temMarker", [] { Bytes b = Colour(); return Insert(b, static_cast<std::size_t>(FindMarker(b, 0xC4)), {0xFF, 0x01, 0xFF, 0x01}); }, 0, 0},
      // A length field below 2 cannot count itself: the data is corrupt.
      {"segmentLengthOne", [] { Bytes b = Colour(); return Insert(b, static_cast<std::size_t>(FindMarker(b, 0xC4)), {0xFF, 0xE9, 0x00, 0x01}); }, 0, 9},
      {"dhtClass2", patch(Colour, 0xC4, 0, 4, 0x20), 0, 30},
      {"dhtId2", patch(Colour, 0xC4, 0, 4, 0x02), 0, 30},
      // Same count, but two codes of length 1 leave no room for four of length 3.
      {"dhtOverfull", [] { Bytes b = Colour(); long s = FindMarker(b, 0xC4); b[s + 5] = 2; b[s + 6] = 0; b[s + 7] = 4; return b; }, 0, 28},
      {"dhtTooMany", [] { Bytes b = Colour(); long s = FindMarker(b, 0xC4); b[s + 20] = 255; b[s + 19] = 255; return b; }, 0, 28},
      {"dhtPastSegment", [] { Bytes b = Colour(); long s = FindMarker(b, 0xC4); b[s + 20] += 1; return b; }, 0, 25},
      {"dqtId4", patch(Colour, 0xDB, 0, 4, 0x04), 0, 33},
      {"dqtPrecision2", patch(Colour, 0xDB, 0, 4, 0x20), 0, 33},
      {"dqtShort", [] { Bytes b = Colour(); long s = FindMarker(b, 0xDB); b[s + 3] -= 1; return b; }, 0, 32},
      {"quantUndefined", patch(Colour, 0xC0, 0, 12, 3), 0, 36},
      {"scanComponentUnknown", patch(Colour, 0xDA, 0, 5, 9), 0, 24},
      {"scanComponentsTooMany", [] { Bytes b = Gray(); long s = FindMarker(b, 0xDA); b[s + 4] = 2; return b; }, 0, 20},
      {"dcTable2", patch(Colour, 0xDA, 0, 6, 0x20), 0, 26},
      {"acTableUndefined", patch(Gray, 0xDA, 0, 6, 0x01), 0, 27},
      {"restartOutside", [] { Bytes b = Colour(); return Insert(b, static_cast<std::size_t>(FindMarker(b, 0xDA)), {0xFF, 0xD0}); }, 0, 23},
      {"restartSequence", [] { Bytes b = Restarts(); long s = FindMarker(b, 0xDA);
         for (std::size_t i = static_cast<std::size_t>(s) + 2; i + 1 < b.size(); ++i)
           if (b[i] == 0xFF && b[i + 1] == 0xD1) { b[i + 1] = 0xD2; break; }
         return b; }, 0, 37},
      // Other segments may follow the last interval, which no restart marker ends.
      {"segmentAfterLastInterval", [] { Bytes b = Restarts();
         return Insert(b, b.size() - 2, {0xFF, 0xE5, 0x00, 0x04, 0x00, 0x00}); }, 0, 0},
      {"restartBecomesEnd", [] { Bytes b = Restarts();
         for (std::size_t i = b.size() - 3; i > 0; --i)
           if (b[i] == 0xFF && b[i + 1] >= 0xD0 && b[i + 1] <= 0xD7) { b.resize(i); b.push_back(0xFF); b.push_back(0xD9); break; }
         return b; }, 0, 9},
      {"acSymbolRunWithoutSize", [] { Bytes b = Gray(); long s = FindMarker(b, 0xC4, 1);   // AC table: first symbol 0x10
         b[static_cast<std::size_t>(s) + 5 + 16] = 0x10; b[static_cast<std::size_t>(s) + 5 + 17] = 0x10; return b; }, 0, 35},
      {"dcCategoryBeyond15", [] { Bytes b = Gray(); long s = FindMarker(b, 0xC4, 0);   // DC table: every symbol 0x20
         for (int i = 0; i < 12; ++i) { b[static_cast<std::size_t>(s) + 21 + i] = 0x20; }
         return b; }, 0, 34},
      // The end-of-block symbol made run 8, size 0: named as such, though
      // the reader has already looked ahead to the next restart marker.
      {"acSymbolBeforeRestart", [] { Bytes b = Restarts(); long s = FindMarker(b, 0xC4, 1);
         b[static_cast<std::size_t>(s) + 21 + 3] = 0x80; return b; }, 0, 35},
      {"noHuffmanMatch", [] { Bytes b = Gray(); long s = FindMarker(b, 0xDA);
         std::size_t d = static_cast<std::size_t>(s) + 2 + ((b[s + 2] << 8) | b[s + 3]);
         b[d] = 0xFF; b[d + 1] = 0x00; b[d + 2] = 0xFF; b[d + 3] = 0x00; return b; }, 0, 34},
      {"dcRefinementTwice", patch(Progressive, 0xDA, 2, 13, 0x21), 0, 64},
      {"secondDcFirst", patch(Progressive, 0xDA, 1, 13, 0x01), 0, 64},
      {"dcScanWithAcBand", patch(Progressive, 0xDA, 0, 12, 5), 0, 64},
      {"acBandPast63", patch(Progressive, 0xDA, 3, 8, 64), 0, 64},
      {"successiveTooDeep", patch(Progressive, 0xDA, 3, 9, 0x0E), 0, 64},
      {"acBackwards", patch(Progressive, 0xDA, 3, 8, 0), 0, 64},
  };
}

class JpegPatched : public ::testing::TestWithParam<PatchCase> {};

TEST_P(JpegPatched, AnswersItsCode) {
  const PatchCase& c = GetParam();
  const Bytes jpeg = c.make();
  Options o;
  o.outputKind = 3;
  const Result r = Decode(jpeg, o);
  if (c.initCode) {
    EXPECT_EQ(r.init, -1);
    EXPECT_EQ(r.error, c.initCode);
    return;
  }
  ASSERT_EQ(r.init, 1) << r.error;
  if (c.decodeCode) {
    EXPECT_EQ(r.decode, -1);
    EXPECT_EQ(r.error, c.decodeCode);
  } else {
    EXPECT_EQ(r.decode, 0) << r.error;
    EXPECT_EQ(r.picture.height, r.ds.height);
  }
}

INSTANTIATE_TEST_SUITE_P(Segments, JpegPatched, ::testing::ValuesIn(PatchCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A progressive file of the differential fuzzer: libjpeg reads it
// without a warning, passing over an APP9 segment whose length field is
// 1 (it skips nothing there); this reader refuses that segment. The TEM
// markers around it are read as the lone markers they are: with the
// length field made 2 the file decodes.
TEST(JpegDamage, ShortSegmentAmongTemMarkers) {
  const Bytes file = codec_test::ReadFile(std::string(QUOR_SOURCE_DIR) +
                                          "/fuzz/seeds/jpeg_dec_diff/progressive_tem_short_app9.jpg");
  ASSERT_EQ(file.size(), 760u);
  const Result refused = Decode(file);
  EXPECT_EQ(refused.init, 1);
  EXPECT_EQ(refused.error, 9);
  Bytes mended = file;
  const Bytes app9 = {0xFF, 0xE9, 0x00, 0x01};
  const auto at = std::search(mended.begin(), mended.end(), app9.begin(), app9.end());
  ASSERT_NE(at, mended.end());
  at[3] = 2;
  const Result r = Decode(mended);
  ASSERT_EQ(r.decode, 0) << r.error;
  const Difference d = Compare(r.picture.pixels, Djpeg(mended).pixels);
  EXPECT_LE(d.maxAbs, 3);
}

// The restart marker a decoder expects belongs to that decoder: a row
// callback that decodes another file with restart markers in between
// leaves the outer decode's sequence alone.
TEST(JpegDamage, NestedDecodesKeepTheirRestartSequence) {
  static const Bytes inner = MakeJpeg(Synth(40, 24, 1, 9), "-grayscale -restart 1B");   // 14 restarts
  static int innerDecodes = 0;
  innerDecodes = 0;
  const Bytes file = Restarts();
  DecompStruct outer;
  funcClearDecompStruct(&outer);
  outer.memBase = file.data();
  outer.memSize = static_cast<std::int64_t>(file.size());
  outer.outputKind = 1;
  ASSERT_EQ(funcInitDecomp(&outer), 1);
  outer.rowCallback = [](int, int, int, int, unsigned char*, std::uintptr_t) {
    const Result r = Decode(inner);
    if (r.decode == 0) ++innerDecodes;
    return r.decode;
  };
  EXPECT_EQ(funcDecomp(&outer), 0) << funcGetCodecError();
  EXPECT_EQ(innerDecodes, 2);   // one per strip of eight rows
}

// Every prefix fails cleanly: -1 with a code the truncation can give,
// and whatever rows came out came in order, none twice.
TEST(JpegDamage, EveryPrefixFailsCleanly) {
  const Bytes files[] = {Colour(), Restarts(), Progressive(),
                         MakeJpeg(Synth(24, 20, 3, 7), "-progressive -sample 2x1")};
  for (const Bytes& full : files) {
    for (std::size_t n = 1; n < full.size(); ++n) {
      Bytes prefix(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n));
      const Result r = Decode(prefix);
      if (r.init < 0) {
        EXPECT_TRUE(r.error == 4 || r.error == 9) << n << " " << r.error;
        continue;
      }
      // Without only its end-of-image marker a sequential image is whole.
      if (r.decode == 0 && n + 2 >= full.size() && !r.ds.progressive) continue;
      EXPECT_EQ(r.decode, -1) << "prefix " << n;
      EXPECT_TRUE(r.error == 9 || r.error == 21 || r.error == 34 || r.error == 4 || r.error == 37 || r.error == 23)
          << "prefix " << n << " code " << r.error;
      int next = 0;
      for (const auto& s : r.strips) {
        EXPECT_EQ(s.first, next);
        next = s.second;
      }
      EXPECT_FALSE(r.badCallback);
    }
  }
}

// Flipped bytes may decode or fail, but never touch memory they should
// not (the sanitizer build watches) or report rows out of order.
TEST(JpegDamage, ByteFlipsAreSafe) {
  std::mt19937 rng(11);
  const Bytes files[] = {Colour(), Gray(), Restarts(), Progressive()};
  for (const Bytes& full : files)
    for (int trial = 0; trial < 300; ++trial) {
      Bytes b = full;
      const int flips = 1 + static_cast<int>(rng() % 4);
      for (int f = 0; f < flips; ++f) b[rng() % b.size()] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
      Options o;
      o.outputKind = static_cast<int>(rng() % 5);
      o.dither = static_cast<int>(rng() % 3);
      o.mmx = static_cast<int>(rng() % 2);
      const Result r = Decode(b, o);
      if (r.init < 0) continue;
      EXPECT_TRUE(r.decode == 0 || r.error != 0);
      int next = 0;
      for (const auto& s : r.strips) {
        EXPECT_EQ(s.first, next);
        next = s.second;
      }
      EXPECT_FALSE(r.badCallback);
    }
}

// A window refill with a long segment across the window's end.
TEST(JpegDamage, LongSegmentsAcrossTheWindowEnd) {
  for (std::size_t pad : {8000u, 8150u, 8185u}) {
    Bytes b = Colour();
    Bytes app(pad + 4, 0x41);
    app[0] = 0xFF;
    app[1] = 0xE1;
    app[2] = 0x02;
    app[3] = 0x00;   // 512 bytes
    app.resize(516);
    b = Insert(b, 2, Bytes(pad, 0x00));   // garbage before it, found through resynchronisation
    b = Insert(b, 2 + pad, app);
    const Result r = Decode(b);
    EXPECT_EQ(r.decode, 0) << pad << " " << r.error;
    // A comment of 60000 bytes is skipped through fresh windows.
    Bytes c = Colour();
    Bytes com(60004, 0x42);
    com[0] = 0xFF;
    com[1] = 0xFE;
    com[2] = 60002 >> 8;
    com[3] = 60002 & 0xFF;
    EXPECT_EQ(Decode(Insert(c, 2, com)).decode, 0);
  }
}

std::uint32_t gReleaseCalls = 0;
std::uint32_t gFailAt = 0;
std::uintptr_t Allocate(std::uint32_t count, std::uint32_t unit) { return funcHeapAllocateBlocks(count, unit); }
void* GetFailing(std::uint32_t count, std::uint32_t unit, std::uintptr_t s, std::uint32_t i) {
  return i == gFailAt ? nullptr : funcHeapGetBlocks(count, unit, s, i);
}
int Release(std::uint32_t count, std::uint32_t unit, std::uintptr_t s) {
  ++gReleaseCalls;
  return funcHeapReleaseBlocks(count, unit, s);
}

TEST(JpegCallerFailures, StoreAndRowCallback) {
  // No store: progressive refused, baseline decodes.
  Options none;
  none.store = false;
  EXPECT_EQ(Decode(Progressive(), none).error, 54);
  EXPECT_EQ(Decode(Colour(), none).decode, 0);
  // getBlocks answers NULL at MCU 10: code 55, the store still released.
  DecompStruct ds;
  funcClearDecompStruct(&ds);
  ds.memBase = Progressive().data();
  ds.memSize = static_cast<std::int64_t>(Progressive().size());
  ds.allocateBlocks = Allocate;
  ds.getBlocks = GetFailing;
  ds.releaseBlocks = Release;
  ds.outputKind = 3;
  ASSERT_EQ(funcInitDecomp(&ds), 1);
  ds.rowCallback = [](int, int, int, int, unsigned char*, std::uintptr_t) { return 0; };
  gFailAt = 10;
  gReleaseCalls = 0;
  EXPECT_EQ(funcDecomp(&ds), -1);
  EXPECT_EQ(funcGetCodecError(), 55);
  EXPECT_EQ(gReleaseCalls, 1u);
  // A row callback answering 1 stops with code 14 and keeps the answer.
  for (const Bytes* f : {&Colour(), &Progressive()}) {
    Result stop;
    stop.stopAfter = 0;
    const Result r = Decode(*f, {}, stop);
    EXPECT_EQ(r.error, 14);
    EXPECT_EQ(r.ds.callbackResult, 1);
    EXPECT_EQ(r.strips.size(), 1u);
  }
  // The source moved or shrank after the header was read.
  Bytes copy = Colour();
  {
    DecompStruct d;
    funcClearDecompStruct(&d);
    d.memBase = copy.data();
    d.memSize = static_cast<std::int64_t>(copy.size());
    ASSERT_EQ(funcInitDecomp(&d), 1);
    d.rowCallback = [](int, int, int, int, unsigned char*, std::uintptr_t) { return 0; };
    d.outputKind = 3;
    d.startOffset = d.memSize + 10;
    EXPECT_EQ(funcDecomp(&d), -1);
    EXPECT_EQ(funcGetCodecError(), 3);
    d.startOffset = 0;
    d.memSize = 2;
    EXPECT_EQ(funcDecomp(&d), -1);
    EXPECT_EQ(funcGetCodecError(), 4);
  }
  // Crop origin outside the image, or on its right or bottom edge.
  for (int x : {49, 48}) {
    Options crop;
    crop.firstColumn = x;
    EXPECT_EQ(Decode(Colour(), crop).error, 8) << x;
  }
  Options bottom;
  bottom.firstRow = 40;
  EXPECT_EQ(Decode(Colour(), bottom).error, 8);
}

TEST(JpegCallerFailures, ColourAdjustmentLimits) {
  struct {
    int index, value, code;
  } cases[] = {{1, 300, 72}, {0, -256, 72}, {7, 5000, 73}, {4, 4097, 73}, {4, 4096, 0}, {2, 255, 0}};
  for (const auto& c : cases) {
    Options o;
    o.adjust[c.index] = static_cast<std::int16_t>(c.value);
    const Result r = Decode(Colour(), o);
    EXPECT_EQ(r.error, c.code) << c.index << "=" << c.value;
  }
  // Gray output takes only the all-channel values, and checks them.
  Options g;
  g.outputKind = 1;
  g.adjust[4] = 5000;
  EXPECT_EQ(Decode(Gray(), g).error, 73);
}

}  // namespace
