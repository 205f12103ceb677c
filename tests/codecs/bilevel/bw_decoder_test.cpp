// The line decoders: libtiff-written strips, hand-assembled rows for the
// page ends, damage, the uncompressed mode and the byte formats.
#include <gtest/gtest.h>

#include <cstring>

#include "codecs/bilevel/bw_decoder.h"
#include "codecs/bilevel/bw_encoder.h"
#include "tests/codecs/bilevel/bw_bits.h"
#include "tests/codecs/bilevel/bw_fixtures.h"
#include "tests/codecs/bilevel/bw_libtiff.h"

namespace bwtest {
namespace {

// A line reader over coded bytes with the sentinel pairs behind them, as
// the band decoder lays out its input.
struct LineReader {
  std::vector<std::uint8_t> input;
  std::vector<std::int32_t> refBlock, curBlock;
  std::int32_t* ref;
  std::int32_t* cur;
  std::uint32_t pos = 0, buf = 0, count = 0;
  int code, width, line = 0;

  LineReader(const std::vector<std::uint8_t>& data, int code_, int width_, std::uint8_t second = 0x01)
      : input(data), refBlock(width_ + 16), curBlock(width_ + 16), code(code_), width(width_) {
    for (int i = 0; i < 32; ++i) input.push_back(i & 1 ? second : 0x00);
    ref = refBlock.data() + 2;
    cur = curBlock.data() + 2;
    BWResetChanges(ref, width, 8);
    BWResetChanges(cur, width, 8);
  }
  int next() {
    std::swap(ref, cur);
    const int r = BWDecodeLine(code, ref, cur, width, line, input.data(), &pos, &buf, &count);
    if (r == 0) ++line;
    return r;
  }
  // The changes of the last row, up to the first terminator.
  std::vector<std::int32_t> changes() const {
    std::vector<std::int32_t> v;
    for (int i = 0; cur[i] < width; ++i) v.push_back(cur[i]);
    return v;
  }
};

using Changes = std::vector<std::int32_t>;
const std::string kEol = "000000000001";
const std::string kEofb = kEol + kEol;

struct StripCase {
  const char* name;
  Page page;
};

std::vector<StripCase> stripPages() {
  return {{"text1728", textPage(1728, 240, 31)},
          {"cheque2560", chequePage(2560, 1100, 32)},
          {"noise1pct1700", noisePage(1700, 80, 0.01, 33)},
          {"noise50pct2561", noisePage(2561, 30, 0.5, 34)},
          {"alternating2624", alternatingPage(2624, 16)},
          {"black9", blackPage(9, 20)},
          {"edges2625", edgePixelsPage(2625, 30)}};
}

// libtiff-written strips, decoded with ours; LSB-first strips through the
// fill order.
TEST(BilevelDecoderOracle, ReadsLibtiffStrips) {
  struct Kind {
    Fax fax;
    int code;
  };
  const Kind kinds[] = {{Fax::G4, BWCompT6},
                        {Fax::G4, BWCompT6Table},
                        {Fax::G3_1D, BWCompMH},
                        {Fax::G3_2D, BWCompMR},
                        {Fax::RLE, BWCompMHAligned}};
  for (const auto& c : stripPages()) {
    for (const auto& k : kinds) {
      SCOPED_TRACE(std::string(c.name) + " code " + std::to_string(k.code));
      auto strip = libtiffEncode(c.page, k.fax);
      ASSERT_FALSE(strip.empty());
      int errorLine = -1;
      EXPECT_EQ(c.page.firstDifference(
                    decodeOurs(strip, c.page.width, c.page.height, k.code, 0, &errorLine)),
                "");
      EXPECT_EQ(errorLine, c.page.height);
      BWReverseBits(strip.data(), strip.size());
      EXPECT_EQ(c.page.firstDifference(decodeOurs(strip, c.page.width, c.page.height, k.code, 1)),
                "");
    }
  }
}

TEST(BilevelDecoder, PageEnds) {
  // T.4: the row call that meets the RTC answers 2.
  std::string rtc;
  for (int i = 0; i < 6; ++i) rtc += kEol;
  LineReader mh(bitsToBytes(kEol + "010011011 00110101" + rtc), BWCompMH, 1728);
  EXPECT_EQ(mh.next(), BWLineOk);
  EXPECT_EQ(mh.changes(), Changes{});
  EXPECT_EQ(mh.next(), BWLinePageEnd);

  // T.6: EOFB at the start of a row ends the page; the same zeros inside a
  // row are an error.
  LineReader t6(bitsToBytes("1" + kEofb), BWCompT6, 1728);
  EXPECT_EQ(t6.next(), BWLineOk);
  EXPECT_EQ(t6.next(), BWLinePageEnd);
  // Horizontal mode: white 3, black 2, then zeros where a mode is due.
  LineReader broken(bitsToBytes("001 1000 11" + kEofb), BWCompT6, 100);
  EXPECT_EQ(broken.next(), BWLineError);

  // The sentinels alone end a T.6 page at once.
  LineReader empty({}, BWCompT6, 100);
  EXPECT_EQ(empty.next(), BWLinePageEnd);
}

TEST(BilevelDecoder, DamagedT4RowsAreDroppedUpToTheNextEol) {
  // Garbage before the first EOL is skipped; a row whose runs pass the
  // width is dropped and the row after the next EOL takes its place.
  // Width 20: row A = white 5, black 15 (ok); row B = white 12, black 15
  // (27 > 20, damaged); row C = white 20 (ok).
  const std::string rowA = "1100" "000011000";            // w5, b15
  const std::string rowB = "001000" "000011000";          // w12, b15
  const std::string rowC = "0001000";                     // w20
  std::string rtc;
  for (int i = 0; i < 6; ++i) rtc += kEol;
  LineReader r(bitsToBytes("1011 0111" + kEol + rowA + kEol + rowB + kEol + rowC + rtc), BWCompMH, 20);
  EXPECT_EQ(r.next(), BWLineOk);
  EXPECT_EQ(r.changes(), (Changes{5}));
  EXPECT_EQ(r.next(), BWLineOk);
  EXPECT_EQ(r.changes(), Changes{});  // row C in place of row B
  EXPECT_EQ(r.next(), BWLinePageEnd);

  // MR after damage: rows with tag 0 are skipped until an EOL with tag 1.
  const std::string eol1 = kEol + "1", eol0 = kEol + "0";
  std::string rtc2;
  for (int i = 0; i < 6; ++i) rtc2 += eol1;
  LineReader mr(bitsToBytes(eol1 + rowB + eol0 + "1" + eol1 + rowA + rtc2), BWCompMR, 20);
  EXPECT_EQ(mr.next(), BWLineOk);
  EXPECT_EQ(mr.changes(), (Changes{5}));
  EXPECT_EQ(mr.next(), BWLinePageEnd);
}

TEST(BilevelDecoder, ByteAlignedRowsStartOnTheNextByte) {
  // Width 20: white 5, black 15 is 13 bits; the next row starts at byte 2.
  LineReader r(bitsToBytes("1100 000011000 000" "0001000 0"), BWCompMHAligned, 20);
  EXPECT_EQ(r.next(), BWLineOk);
  EXPECT_EQ(r.changes(), (Changes{5}));
  EXPECT_EQ(r.next(), BWLineOk);
  EXPECT_EQ(r.changes(), Changes{});
}

// Rows that would break the change list are refused, not stored.
TEST(BilevelDecoder, RefusesRowsThatGoBackwards) {
  struct Case {
    const char* name;
    int code;
    std::string bits;
    Changes reference;  // the row above (empty: white)
    int result;
  };
  const Case cases[] = {
      // MH: white 3, black 0, white 2: the row is dropped, and with no
      // further EOL but the page end, the page ends.
      {"zero-length run", BWCompMH, kEol + "1000 0000110111 0111", {}, BWLinePageEnd},
      // VL1 against a row that starts black: a change left of the row.
      {"left of the row", BWCompT6, "010", {0, 5}, BWLineError},
      // V0 to 5 (the reference is black 5..6), then VL3 back to 3.
      {"a1 before a0", BWCompT6, "1 0000010", {5, 6}, BWLineError},
  };
  for (const auto& c : cases) {
    LineReader r(bitsToBytes(c.bits + kEofb), c.code, 20);
    for (std::size_t i = 0; i < c.reference.size(); ++i) r.cur[i] = c.reference[i];
    EXPECT_EQ(r.next(), c.result) << c.name;
  }
}

// Runs of 0 in the row above, as some writers put them (a row that opens
// with white 0, black 0, or such a pair in mid-row): libtiff keeps their
// changes in the row it refers the next one to, and the next row's b1 and
// b2 are found among them. Each page is coded by hand from the T.4 / T.6
// code words, wrapped by libtiff's TIFFWriteRawStrip and decoded by
// libtiff; ours must give the same rows.
TEST(BilevelDecoderOracle, RunsOfZeroInTheRowAboveReadAsLibtiffReadsThem) {
  const std::string h = "001", p = "0001", v0 = "1", vr1 = "011", vr2 = "000011", vl1 = "010";
  const std::string w0 = "00110101", w1 = "000111", w3 = "1000", w5 = "1100", w8 = "10011";
  const std::string b0 = "0000110111", b1 = "010", b4 = "011", b5 = "0011";
  // Black 3..6 over a row that opens with white 0, black 0.
  const std::string opening = h + w0 + b0 + h + w3 + b4 + v0;
  // Black 3..6 and 20..24, with white 5, black 0 between them: a pair
  // at 12 where the row holds no other change.
  const std::string midRow = h + w3 + b4 + h + w5 + b0 + h + w8 + b5 + v0;
  struct Case {
    const char* name;
    std::string above, row;
  };
  const Case cases[] = {
      {"pass over the opening pair", opening, p + vr2 + v0 + v0},
      {"V0 over the opening pair", opening, v0 + v0 + v0},
      {"VR1 over the opening pair", opening, vr1 + v0 + v0},
      {"VL1 after a pass over it", opening, p + vl1 + v0 + v0},
      {"horizontal over it", opening, h + w1 + b1 + v0 + v0 + v0},
      {"V0 codes over a mid-row pair", midRow, v0 + v0 + v0 + v0 + v0},
      {"pass over a mid-row pair", midRow, v0 + v0 + p + v0 + v0 + v0},
  };
  constexpr int kWidth = 32, kHeight = 3;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The row under test is followed by a row of V0 codes that copies it,
    // so that it serves as a reference in turn.
    const auto strip = bitsToBytes(c.above + c.row + std::string(12, '1') + kEofb);
    const Page theirs = libtiffDecode(strip, kWidth, kHeight, Fax::G4);
    ASSERT_EQ(theirs.height, kHeight) << "libtiff refused the page";
    for (int code : {BWCompT6, BWCompT6Table}) {
      int errorLine = -1, errorCode = -1;
      const Page ours = decodeOurs(strip, kWidth, kHeight, code, 0, &errorLine, &errorCode);
      EXPECT_EQ(theirs.firstDifference(ours), "") << "code " << code;
      EXPECT_EQ(errorLine, kHeight);
      EXPECT_EQ(errorCode, 0);
    }
  }
  // A vertical-left code at the left edge over the opening pair is a fault
  // to both.
  const auto bad = bitsToBytes(opening + vl1 + v0 + v0 + kEofb);
  EXPECT_EQ(libtiffDecode(bad, kWidth, 2, Fax::G4).height, 0);
  int errorLine = -1, errorCode = -1;
  decodeOurs(bad, kWidth, 2, BWCompT6, 0, &errorLine, &errorCode);
  EXPECT_EQ(errorLine, 1);
  EXPECT_EQ(errorCode, BWLineError);
}

// The changes of such rows as the decoder keeps them: a run of 0 is two
// equal changes, which the next row refers to and which draw nothing.
TEST(BilevelDecoder, KeepsRunsOfZeroAsEqualChanges) {
  const std::string h = "001", v0 = "1", w0 = "00110101", b0 = "0000110111";
  LineReader r(bitsToBytes(h + w0 + b0 + h + "1000" + "011" + v0 + "111" + kEofb), BWCompT6, 16);
  ASSERT_EQ(r.next(), BWLineOk);
  EXPECT_EQ(r.changes(), (Changes{0, 0, 3, 7}));
  // Three V0 codes: white 0 at b1 = 0, then b1 past the pair, at 7.
  ASSERT_EQ(r.next(), BWLineOk);
  EXPECT_EQ(r.changes(), (Changes{0, 7}));
  EXPECT_EQ(r.next(), BWLinePageEnd);

  // A row of runs of 0 longer than the row holds room for is damage.
  std::string zeros;
  for (int i = 0; i < 10; ++i) zeros += h + w0 + b0;
  LineReader many(bitsToBytes(zeros + v0 + kEofb), BWCompT6, 16);
  EXPECT_EQ(many.next(), BWLineError);
}

TEST(BilevelDecoder, TableDecoderClipsWhatT6Refuses) {
  // Horizontal: white 15, black 10 on a row of 20.
  const std::string row = "001 110101 0000100";
  LineReader t6(bitsToBytes(row + kEofb), BWCompT6, 20);
  EXPECT_EQ(t6.next(), BWLineError);
  LineReader table(bitsToBytes(row + kEofb), BWCompT6Table, 20);
  EXPECT_EQ(table.next(), BWLineOk);
  EXPECT_EQ(table.changes(), (Changes{15}));
  // No uncompressed mode in the table decoder.
  LineReader unc(bitsToBytes("0000001111 1 00000010" + kEofb), BWCompT6Table, 20);
  EXPECT_EQ(unc.next(), BWLineError);
}

// The uncompressed mode, from the extension's code tables: entry
// 0000001111, pixel codes, exit 0000001T after n white pixels.
TEST(BilevelDecoder, UncompressedMode) {
  struct Case {
    const char* name;
    std::string bits;
    int result;
    Changes changes;
  };
  const Case cases[] = {
      // B, W B, five W, exit after two W (T white), then V0 to the end.
      {"pixels then vertical", "0000001111 1 01 000001 000000001 0 1", BWLineOk, {0, 1, 2, 3}},
      // W W W B B, exit with T black: the black run goes on, V0 ends it at
      // the reference's next change (the end of the row).
      {"exit into black", "0000001111 0001 1 0000001 1 1", BWLineOk, {3}},
      // Four W then exit (n = 4), T white.
      {"four white exit", "0000001111 00000000001 0 1", BWLineOk, {}},
      {"no pixel", "0000001111 0000001 0 1", BWLineError, {}},
      {"eleven zeros", "0000001111 000000000001 0", BWLineError, {}},
      {"past the width", "0000001111 000001 000001 000001 000001 000001", BWLineError, {}},
  };
  for (const auto& c : cases) {
    LineReader r(bitsToBytes(c.bits + kEofb), BWCompT6, 20);
    EXPECT_EQ(r.next(), c.result) << c.name;
    if (c.result == BWLineOk) {
      EXPECT_EQ(r.changes(), c.changes) << c.name;
    }
  }
}

TEST(BilevelDecoder, UncompressedModeRoundTrip) {
  // Pages where the trial pays: noise and fine text at several widths.
  const Page pages[] = {noisePage(1728, 40, 0.5, 41), textPage(1728, 200, 42),
                        alternatingPage(999, 20), noisePage(9, 30, 0.5, 43)};
  for (const Page& p : pages) {
    const auto withTrial = encodeOurs(p, BWCompT6Uncompressed);
    const auto plain = encodeOurs(p, BWCompT6);
    EXPECT_LE(withTrial.size(), plain.size());
    EXPECT_EQ(p.firstDifference(decodeOurs(withTrial, p.width, p.height, BWCompT6)), "");
  }
  // On 50% noise the mode is taken.
  EXPECT_LT(encodeOurs(pages[0], BWCompT6Uncompressed).size(), encodeOurs(pages[0], BWCompT6).size());
}

TEST(BilevelDecoder, ByteFormats) {
  // PackBits: 0x80 is skipped, 0xFE 0x00 repeats 0x00 three times, 0x01
  // copies two bytes.
  std::uint8_t row[8];
  std::memset(row, 0x55, sizeof row);
  const std::uint8_t pack[] = {0x80, 0xFE, 0x00, 0x01, 0xAB, 0xCD, 0x55};
  EXPECT_EQ(BWUnpackBits(row, 40, pack), 6);
  const std::uint8_t expectPack[] = {0x00, 0x00, 0x00, 0xAB, 0xCD, 0x55};
  EXPECT_EQ(0, std::memcmp(row, expectPack, 6));

  // Inverted run-length: 0xC3 0x00 is three 0xFF (black); nothing is
  // written past the row.
  std::memset(row, 0x55, sizeof row);
  const std::uint8_t rle[] = {0xC3, 0x00, 0xC5, 0x0F};
  EXPECT_EQ(BWRleDecodeRow(row, 5, rle), 4);
  const std::uint8_t expectRle[] = {0xFF, 0xFF, 0xFF, 0xF0, 0xF0, 0x55};
  EXPECT_EQ(0, std::memcmp(row, expectRle, 6));

  // Code 7 rows of a width that is not a multiple of 8: the last pixels
  // are white, not left over from before.
  LineReader r({0xC2, 0x00, 0xC2, 0x00}, BWCompRle, 21, 0x03);
  std::memset(r.curBlock.data() + 2, 0xFF, 12);  // becomes the bitmap row
  EXPECT_EQ(r.next(), BWLineOk);
  EXPECT_EQ(r.changes(), (Changes{0, 16}));
  EXPECT_EQ(r.pos, 2u);

  // A row of count-0 headers cannot run through memory.
  std::vector<std::uint8_t> zeros;
  for (int i = 0; i < 400; ++i) zeros.push_back(i & 1 ? 0x11 : 0xC0);
  LineReader z(zeros, BWCompRle, 64, 0x03);
  EXPECT_EQ(z.next(), BWLineError);
  EXPECT_LE(z.pos, 2u * 8 + 16);
}

TEST(BilevelDecoder, CodesWithoutALineDecoderLeaveTheReaderAlone) {
  for (int code : {6, 8, 9, 12, 200}) {
    LineReader r(bitsToBytes("1111"), code, 20);
    r.buf = 5;
    r.count = 3;
    EXPECT_EQ(r.next(), BWLineError) << code;
    EXPECT_EQ(r.pos, 0u);
    EXPECT_EQ(r.buf, 5u);
    EXPECT_EQ(r.count, 3u);
  }
}

// A stream cut anywhere stops the page at a row with an error code or as
// a short page; the rest of the view is white.
TEST(BilevelDecoder, TruncatedStreamsStopCleanly) {
  const Page p = chequePage(1728, 400, 44);
  for (int code : {BWCompT6, BWCompMH, BWCompMR}) {
    const auto full = encodeOurs(p, code);
    for (std::size_t cut : {full.size() / 10, full.size() / 2, full.size() - 3}) {
      std::vector<std::uint8_t> part(full.begin(), full.begin() + cut);
      int errorLine = -1, errorCode = -1;
      const Page got = decodeOurs(part, p.width, p.height, code, 0, &errorLine, &errorCode);
      ASSERT_EQ(got.width, p.width);
      ASSERT_GE(errorLine, 0);
      // Rows before the cut's row are intact.
      for (int y = 0; y + 1 < std::min(errorLine, p.height); ++y)
        ASSERT_EQ(0, std::memcmp(got.row(y), p.row(y), p.rowBytes)) << code << " row " << y;
    }
  }
}

}  // namespace
}  // namespace bwtest
