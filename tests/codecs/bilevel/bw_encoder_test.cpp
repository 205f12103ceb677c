// The 1-bit encoder: libtiff as the oracle for codes 0, 1, 2 and 5, the
// page-end, fill, run and byte run-length rules, memory output.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "codecs/bilevel/bw_encoder.h"
#include "tests/codecs/bilevel/bw_bits.h"
#include "tests/codecs/bilevel/bw_fixtures.h"
#include "tests/codecs/bilevel/bw_libtiff.h"

namespace bwtest {
namespace {

struct PageCase {
  const char* name;
  std::function<Page()> make;
};

std::vector<PageCase> oraclePages() {
  return {
      {"blank1728", [] { return blankPage(1728, 40); }},
      {"black1728", [] { return blackPage(1728, 20); }},
      {"edges1728", [] { return edgePixelsPage(1728, 30); }},
      {"alternating1728", [] { return alternatingPage(1728, 24); }},
      {"alternating6001", [] { return alternatingPage(6001, 12); }},
      {"noise1pct2560", [] { return noisePage(2560, 60, 0.01, 11); }},
      {"noise50pct1700", [] { return noisePage(1700, 40, 0.5, 12); }},
      {"text1728", [] { return textPage(1728, 300, 13); }},
      {"cheque1700", [] { return chequePage(1700, 760, 14); }},
      {"orderedDither1728", [] { return halftonePage(1728, 160, 21, false); }},
      {"errorDiffusion1728", [] { return halftonePage(1728, 160, 22, true); }},
      {"width1", [] { return noisePage(1, 50, 0.5, 15); }},
      {"width7", [] { return noisePage(7, 50, 0.3, 16); }},
      {"width9", [] { return noisePage(9, 50, 0.3, 17); }},
      {"white2623", [] { Page p = noisePage(2623, 20, 0.001, 18); return p; }},
      {"blank2624", [] { return blankPage(2624, 5); }},
      {"blank2625", [] { Page p = blankPage(2625, 5); p.set(2624, 2); return p; }},
      {"text2561", [] { return textPage(2561, 200, 19); }},
      {"text6200", [] { return textPage(6200, 120, 20); }},
  };
}

// libtiff decodes our strip to the page. Its one-dimensional decoder keeps
// room for one run per pixel only, one short of a row of single-pixel
// runs that starts black (1728-pixel alternation); it refuses its own
// strip of such a page just the same.
void expectLibtiffReads(const Page& p, const std::vector<std::uint8_t>& ours,
                        const std::vector<std::uint8_t>& theirs, Fax fax) {
  const Page back = libtiffDecode(ours, p.width, p.height, fax);
  if (back.width == 0 && fax != Fax::G4 && fax != Fax::G3_2D) {
    EXPECT_EQ(libtiffDecode(theirs, p.width, p.height, fax).width, 0);
    return;
  }
  EXPECT_EQ(p.firstDifference(back), "");
}

// Our T.6 strip is libtiff's, byte for byte; libtiff decodes it to the page.
TEST(BilevelEncoderOracle, T6StripsAreLibtiffsAndDecodeThere) {
  for (const auto& c : oraclePages()) {
    SCOPED_TRACE(c.name);
    const Page p = c.make();
    const auto ours = encodeOurs(p, BWCompT6);
    const auto theirs = libtiffEncode(p, Fax::G4);
    ASSERT_FALSE(theirs.empty());
    EXPECT_EQ(ours, theirs);
    const Page back = libtiffDecode(ours, p.width, p.height, Fax::G4);
    EXPECT_EQ(p.firstDifference(back), "");
  }
}

// T.4: libtiff pads the last row to a byte before its RTC, we code the RTC
// straight after the row. So libtiff's strip (written without RTC) is a
// prefix of ours: its zero padding is where our first EOL's zeros start.
// The rest of ours is the RTC, and libtiff decodes the whole of it.
TEST(BilevelEncoderOracle, T4StripsMatchLibtiffUpToThePageEnd) {
  struct Kind {
    int code;
    Fax fax;
    int kFactor;
    std::string rtc;  // our page end, as bits
  };
  std::string eol6, eol6tag;
  for (int i = 0; i < 6; ++i) eol6 += "000000000001", eol6tag += "0000000000011";
  const Kind kinds[] = {{BWCompMH, Fax::G3_1D, 4, eol6}, {BWCompMR, Fax::G3_2D, 0, eol6tag}};
  for (const auto& k : kinds) {
    for (const auto& c : oraclePages()) {
      SCOPED_TRACE(std::string(c.name) + " code " + std::to_string(k.code));
      const Page p = c.make();
      const auto ours = encodeOurs(p, k.code, 0, k.kFactor);
      const auto theirs = libtiffEncode(p, k.fax, /*noRtc=*/true);
      ASSERT_FALSE(theirs.empty());
      ASSERT_GT(ours.size(), theirs.size());
      EXPECT_TRUE(std::equal(theirs.begin(), theirs.end(), ours.begin()));
      // Everything after the rows is the page end and the padding.
      const std::string tail = bytesToBits(ours);
      EXPECT_NE(tail.find(k.rtc, tail.size() - k.rtc.size() - 8 - 7), std::string::npos);
      expectLibtiffReads(p, ours, theirs, k.fax);
      EXPECT_EQ(p.firstDifference(decodeOurs(ours, p.width, p.height, k.code)), "");
    }
  }
}

// Code 5 is TIFF's CCITT RLE (rows on byte boundaries, no EOL) plus the
// six EOLs of its page end.
TEST(BilevelEncoderOracle, ByteAlignedMHDecodesAsTiffRle) {
  for (const auto& c : oraclePages()) {
    SCOPED_TRACE(c.name);
    const Page p = c.make();
    const auto ours = encodeOurs(p, BWCompMHAligned);
    ASSERT_GE(ours.size(), 9u);
    const std::vector<std::uint8_t> tail(ours.end() - 9, ours.end());
    EXPECT_EQ(tail, bitsToBytes("000000000001000000000001000000000001"
                                "000000000001000000000001000000000001"));
    const auto theirs = libtiffEncode(p, Fax::RLE);
    expectLibtiffReads(p, ours, theirs, Fax::RLE);
    EXPECT_EQ(p.firstDifference(decodeOurs(ours, p.width, p.height, BWCompMHAligned)), "");
    EXPECT_TRUE(std::equal(theirs.begin(), theirs.end(), ours.begin()));
  }
}

TEST(BilevelEncoder, WhiteT6RowsAreOneBitEachAndTheEndDropsUnusedBytes) {
  // Nine white rows: nine 1 bits, EOFB, 33 bits in all: 5 bytes.
  EXPECT_EQ(encodeOurs(blankPage(1728, 9), BWCompT6),
            bitsToBytes("111111111 000000000001 000000000001"));
  EXPECT_EQ(encodeOurs(blankPage(1728, 1), BWCompT6).size(), 4u);
}

TEST(BilevelEncoder, MinimumLineBitsFillsBetweenRowsOnly) {
  // White 1728 row: EOL 12 + make-up 1728 (9) + terminating 0 (8) = 29
  // bits; 24 fill groups of 16 bring each following row to 413 bits.
  const Page p = blankPage(1728, 3);
  const auto out = encodeOurs(p, BWCompMH, 0, 4, 400);
  std::string row = "000000000001 010011011 00110101";
  std::string fill(384, '0');
  std::string rtc;
  for (int i = 0; i < 6; ++i) rtc += "000000000001";
  EXPECT_EQ(out, bitsToBytes(row + fill + row + fill + row + rtc));
  EXPECT_EQ(p.firstDifference(libtiffDecode(out, 1728, 3, Fax::G3_1D)), "");
  // Above 1024 the minimum is clamped to 1024.
  const auto clamped = encodeOurs(p, BWCompMH, 0, 4, 5000);
  EXPECT_EQ(clamped, encodeOurs(p, BWCompMH, 0, 4, 1024));
}

TEST(BilevelEncoder, LongRunsUseTheExtendedMakeUpCodes) {
  // 2 x 2560 + 880: make-up 2560, 2560, 832, then terminating 48.
  const auto out = encodeOurs(blankPage(6000, 1), BWCompMHAligned);
  ASSERT_GE(out.size(), 6u);
  EXPECT_EQ(std::vector<std::uint8_t>(out.begin(), out.begin() + 6),
            bitsToBytes("000000011111 000000011111 011010010 00001011 0000000"));
}

TEST(BilevelEncoder, ByteRunLengthIsInvertedPcx) {
  struct Case {
    std::vector<std::uint8_t> row;
    std::vector<std::uint8_t> coded;
  };
  std::vector<std::uint8_t> same(130, 0x0F);
  const Case cases[] = {
      {same, {0xFF, 0xF0, 0xFF, 0xF0, 0xC4, 0xF0}},
      {{0x3A}, {0xC1, 0xC5}},           // single byte inverting to 0xC5
      {{0xFF, 0x00, 0x00}, {0x00, 0xC2, 0xFF}},
      {{0x40, 0x41}, {0xBF, 0xBE}},
  };
  for (const auto& c : cases) {
    std::vector<std::uint8_t> out(c.row.size() * 2);
    out.resize(BWRleEncodeRow(c.row.data(), static_cast<int>(c.row.size()), out.data()));
    EXPECT_EQ(out, c.coded);
    Page p(static_cast<int>(c.row.size()) * 8 + 3, 1);  // the odd pixels are not coded
    std::memcpy(p.row(0), c.row.data(), c.row.size());
    EXPECT_EQ(encodeOurs(p, BWCompRle), c.coded);
  }
}

TEST(BilevelEncoder, StartRefusesCodesWithoutAnEncoder) {
  std::vector<std::uint8_t> mem(64);
  for (int code : {-1, 3, 8, 10, 11, 12, 300}) {
    BWEncoder enc{};
    std::strcpy(enc.name, kBWMemoryDirect);
    enc.compression = code;
    enc.width = 100;
    enc.offset = reinterpret_cast<std::uintptr_t>(mem.data());
    enc.memoryLimit = mem.size();
    EXPECT_EQ(BWCompStart(&enc), 1) << code;
    EXPECT_EQ(enc.outBuffer, nullptr);
  }
  // A row needs a pixel.
  for (int width : {0, -5}) {
    BWEncoder enc{};
    std::strcpy(enc.name, kBWMemoryDirect);
    enc.compression = BWCompT6;
    enc.width = width;
    enc.offset = reinterpret_cast<std::uintptr_t>(mem.data());
    enc.memoryLimit = mem.size();
    EXPECT_EQ(BWCompStart(&enc), 1) << width;
  }
  // Memory output needs its size.
  BWEncoder enc{};
  std::strcpy(enc.name, kBWMemoryDirect);
  enc.compression = BWCompT6;
  enc.width = 100;
  enc.offset = reinterpret_cast<std::uintptr_t>(mem.data());
  EXPECT_EQ(BWCompStart(&enc), 1);
}

TEST(BilevelEncoder, CodeNineCodesNothing) {
  const Page p = textPage(300, 40, 3);
  std::vector<std::uint8_t> mem(16, 0xAA);
  BWEncoder enc{};
  std::strcpy(enc.name, kBWMemoryDirect);
  enc.compression = BWCompNothing;
  enc.width = p.width;
  enc.offset = reinterpret_cast<std::uintptr_t>(mem.data());
  enc.memoryLimit = mem.size();
  ASSERT_EQ(BWCompStart(&enc), 0);
  for (int y = 0; y < p.height; ++y) BWCompLine(&enc, p.row(y));
  EXPECT_EQ(BWCompEnd(&enc), 0);
  EXPECT_EQ(enc.totalBytes, 0u);
  EXPECT_EQ(enc.linesCoded, 0);
  EXPECT_EQ(mem, std::vector<std::uint8_t>(16, 0xAA));
}

TEST(BilevelEncoder, FillOrderReversesEveryByteIncludingTheLastBlock) {
  const Page p = noisePage(1728, 200, 0.2, 5);  // several 4096-byte blocks
  for (int code : {BWCompMH, BWCompT6, BWCompMR, BWCompMHAligned, BWCompRle}) {
    auto msb = encodeOurs(p, code);
    const auto lsb = encodeOurs(p, code, 1);
    ASSERT_GT(msb.size(), 3 * 4096u) << code;
    BWReverseBits(msb.data(), msb.size());
    EXPECT_EQ(msb, lsb) << code;
  }
}

TEST(BilevelEncoder, LastLineKind) {
  struct Case {
    Page page;
    int code;
    int kind;
  };
  Page mixed = blankPage(100, 1);
  mixed.set(50, 0);
  Page blackToEdge = blankPage(100, 1);
  blackToEdge.fillRect(0, 0, 100, 1);
  const Case cases[] = {{blankPage(100, 1), BWCompT6, 1},
                        {blackToEdge, BWCompT6, 2},
                        {mixed, BWCompMH, 0},
                        {blackToEdge, BWCompRle, 1}};
  for (const auto& c : cases) {
    encodeOurs(c.page, c.code);
    EXPECT_EQ(BWLastLineKind(), c.kind) << c.code;
  }
}

// Memory output: the offset advances by the bytes written, the data land
// at an address above 4 GiB, and nothing is written past the limit.
TEST(BilevelEncoder, MemoryOutputAdvancesAndStopsAtItsLimit) {
  const Page p = textPage(1728, 400, 21);
  const auto whole = encodeOurs(p, BWCompT6);
  ASSERT_GT(whole.size(), 5000u);

  std::vector<std::uint8_t> big(std::size_t{64} << 20);  // a block of its own mapping
  if (reinterpret_cast<std::uintptr_t>(big.data()) <= 0xFFFFFFFFu)
    GTEST_SKIP() << "the allocator placed the block below 4 GiB";
  auto run = [&](std::size_t limit, int* result) {
    std::fill(big.begin(), big.end(), 0xAA);
    BWEncoder enc{};
    std::strcpy(enc.name, kBWMemoryDirect);
    enc.compression = BWCompT6;
    enc.width = p.width;
    enc.offset = reinterpret_cast<std::uintptr_t>(big.data()) + 512;
    enc.memoryLimit = limit;
    EXPECT_EQ(BWCompStart(&enc), 0);
    for (int y = 0; y < p.height; ++y) BWCompLine(&enc, p.row(y));
    *result = BWCompEnd(&enc);
    EXPECT_EQ(enc.offset, reinterpret_cast<std::uintptr_t>(big.data()) + 512 + enc.totalBytes);
    EXPECT_EQ(enc.outBuffer, nullptr);
    return enc.totalBytes;
  };
  int result = 0;
  EXPECT_EQ(run(big.size() - 512, &result), whole.size());
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(std::equal(whole.begin(), whole.end(), big.begin() + 512));

  for (std::size_t limit : {std::size_t{100}, std::size_t{4096}, whole.size() - 1}) {
    SCOPED_TRACE(limit);
    const std::size_t written = run(limit, &result);
    EXPECT_NE(result, 0);
    EXPECT_LE(written, limit);
    EXPECT_EQ(big[512 + limit], 0xAA);
  }
}

// Rows of one-pixel alternation code to several bits per pixel; a wide
// page of them must fit the coder's buffers (the sanitizer build checks).
TEST(BilevelEncoder, DenseWideRowsRoundTrip) {
  for (int width : {5500, 8000}) {
    const Page p = alternatingPage(width, 6);
    for (int code : {BWCompMH, BWCompT6, BWCompMR, BWCompT6Uncompressed}) {
      const auto out = encodeOurs(p, code);
      ASSERT_FALSE(out.empty());
      const int decodeAs = code == BWCompT6Uncompressed ? BWCompT6 : code;
      EXPECT_EQ(p.firstDifference(decodeOurs(out, width, 6, decodeAs)), "") << code;
    }
  }
}

// Every code the encoder codes comes back through our line decoders (code
// 6 as code 1); code 7 keeps whole bytes only, the last pixels are white.
TEST(BilevelEncoder, EveryCodeRoundTrips) {
  const Page pages[] = {textPage(1728, 120, 22), chequePage(1700, 300, 23),
                        noisePage(61, 40, 0.3, 24), blackPage(9, 5), edgePixelsPage(2625, 12)};
  for (int code : {BWCompMH, BWCompT6, BWCompMR, BWCompMRVariant, BWCompMHAligned,
                   BWCompT6Uncompressed, BWCompRle}) {
    for (const Page& p : pages) {
      SCOPED_TRACE("code " + std::to_string(code) + " width " + std::to_string(p.width));
      Page expect = p;
      if (code == BWCompRle && p.width % 8)
        for (int y = 0; y < p.height; ++y) expect.row(y)[p.rowBytes - 1] = 0;
      const auto out = encodeOurs(p, code, 0, 3);
      const int as = code == BWCompT6Uncompressed ? BWCompT6 : code;
      EXPECT_EQ(expect.firstDifference(decodeOurs(out, p.width, p.height, as)), "");
    }
  }
}

TEST(BilevelChanges, RowToChangesMatchesThePixels) {
  for (int width : {1, 7, 8, 9, 31, 32, 33, 63, 64, 65, 127, 128, 129, 200, 1203})
    for (double density : {0.4, 0.5, 0.97}) {
      const Page p = noisePage(width, 8, density, static_cast<unsigned>(width));
      for (int y = 0; y < p.height; ++y) {
        // The row alone in an allocation of its exact size: a read past it
        // shows in the sanitizer build.
        std::vector<std::uint8_t> row(p.row(y), p.row(y) + p.rowBytes);
        row.back() |= static_cast<std::uint8_t>(0xFF >> (width % 8 ? width % 8 : 8));  // padding ignored
        std::vector<std::int32_t> list(width + 20, -7);
        BWRowToChanges(row.data(), list.data() + 2, width);
        std::vector<std::int32_t> expect;
        bool colour = false;
        for (int x = 0; x < width; ++x)
          if (p.get(x, y) != colour) expect.push_back(x), colour = !colour;
        for (int i = 0; i < 5; ++i) expect.push_back(width);
        EXPECT_EQ(std::vector<std::int32_t>(list.begin() + 2, list.begin() + 2 + expect.size()), expect)
            << width << " " << density;
      }
    }
}

}  // namespace
}  // namespace bwtest
