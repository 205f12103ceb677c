// Endorsement bitmaps: start sizes, the finish of every scanner family as
// a BMP file (read back by netpbm and ImageMagick) and as a packed
// bitmap, the row shift, double width, inversion, the calls without a
// bitmap, and RawToBMP files of every depth.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "core/apilog.h"
#include "imaging/endorsement/endorse.h"
#include "imaging/endorsement/endorse_text.h"
#include "platform/memory.h"
#include "platform/testing/sandbox.h"
#include "tests/imaging/imaging_support.h"

using namespace imaging_test;

namespace {

// A 1-bit picture, rows top-down, 1 = set.
struct Bits {
  int width = 0, rows = 0;
  // One byte per pixel, row after row, holding 0 or 1. count() adds the bytes up and Inverted()
  // flips the lowest bit, so other values would break both.
  std::vector<std::uint8_t> px;
  Bits() = default;
  Bits(int w, int h) : width(w), rows(h), px(static_cast<std::size_t>(w) * h, 0) {}
  std::uint8_t& at(int x, int y) { return px[static_cast<std::size_t>(y) * width + x]; }
  std::uint8_t at(int x, int y) const { return px[static_cast<std::size_t>(y) * width + x]; }
  bool operator==(const Bits&) const = default;
  int count() const {
    int n = 0;
    for (auto p : px) n += p;
    return n;
  }
};

// Unpacks packed 1-bit rows with the leftmost pixel in the highest bit: x = 10 is read from byte 1
// with a shift of 5. With bottomUp the first row in memory is the lowest of the picture, so it
// lands in row height - 1.
Bits FromRows(const std::uint8_t* rows, int width, int height, std::size_t stride, bool bottomUp) {
  Bits b(width, height);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* r = rows + stride * static_cast<std::size_t>(bottomUp ? height - 1 - y : y);
    for (int x = 0; x < width; ++x) b.at(x, y) = (r[x / 8] >> (7 - x % 8)) & 1;
  }
  return b;
}

// What the strip holds after the text: the renderer on a buffer of the
// strip's size.
Bits Strip(int width, int rows, int height, int x, int y, const char* text) {
  // The width has to be a multiple of 8, since width / 8 drops a partial byte; the callers pass
  // 224, 608 and 1216.
  std::vector<std::uint8_t> buf(static_cast<std::size_t>(width) / 8 * rows, 0);
  // Bold 1, 0 and Arial must stay the same as in the funcCheckEndorsementText calls, or the
  // expected picture is drawn differently from the tested one.
  funcDrawTextBits(buf.data(), x, y, height, width, rows, text, 1, 0, "Arial");
  return FromRows(buf.data(), width, rows, static_cast<std::size_t>(width) / 8, false);
}

// A quarter turn anticlockwise: the top row becomes the left column, read
// upwards.
Bits Anticlockwise(const Bits& s) {
  // Width and rows swap: a 224 x 24 strip becomes 24 wide and 224 high. Its pixel (223, 0) goes to
  // (0, 0) and its pixel (0, 0) to (0, 223).
  Bits t(s.rows, s.width);
  for (int y = 0; y < s.rows; ++y)
    for (int x = 0; x < s.width; ++x) t.at(y, s.width - 1 - x) = s.at(x, y);
  return t;
}

Bits Inverted(Bits s) {
  for (auto& p : s.px) p ^= 1;
  return s;
}

// Needs a picture of at least 16 rows. If row 15 has any set pixel the picture comes back
// unchanged. Set must still mean ink here, so callers invert after this step.
Bits ShiftedDown(Bits s) {
  for (int x = 0; x < s.width; ++x)
    if (s.at(x, 15)) return s;
  // Runs from the bottom up so that each row is copied before it is overwritten; from the top
  // down, row 3 would be smeared over all the rows below. Row 3 itself stays, so it ends up in row
  // 4 as well.
  for (int y = 15; y >= 4; --y)
    for (int x = 0; x < s.width; ++x) s.at(x, y) = s.at(x, y - 1);
  return s;
}

// A PBM from netpbm (1 = black).
Bits ReadPbm(const std::string& data) {
  // Data that is not P4 or is too short gives this empty 0 x 0 picture, which cannot equal a real
  // one, so a failed tool run shows up as a failed comparison.
  Bits b;
  std::size_t pos = 0;
  auto token = [&]() {
    while (pos < data.size() && std::isspace(static_cast<unsigned char>(data[pos]))) ++pos;
    std::size_t start = pos;
    while (pos < data.size() && !std::isspace(static_cast<unsigned char>(data[pos]))) ++pos;
    return data.substr(start, pos - start);
  };
  if (token() != "P4") return b;
  int w = std::stoi(token()), h = std::stoi(token());
  // Exactly one whitespace byte stands between the height and the pixels. Skipping more could
  // swallow pixel bytes that happen to have a whitespace value.
  ++pos;
  if (data.size() < pos + static_cast<std::size_t>((w + 7) / 8) * h) return b;
  // PBM rows are padded to whole bytes, not to 4 as in a BMP: 13 pixels take 2 bytes.
  return FromRows(reinterpret_cast<const std::uint8_t*>(data.data()) + pos, w, h, (w + 7) / 8, false);
}

class Endorsement : public ::testing::Test {
 protected:
  void TearDown() override {
    // Leave no bitmap behind for the next test.
    funcCheckEndorsementEnd(400, "left.bmp");
    // CallsLogTheirArguments raises the level to 1, which would otherwise carry over into later
    // tests.
    funcSetLogLevel(0);
  }
  std::string Host(const char* name) { return sb.hostPath(name); }
  // The file through netpbm, its pixels with 1 = white (the BMP's own
  // values under a black-and-white table).
  Bits FileBits(const char* name) {
    int status = 0;
    std::string pbm = RunTool("bmptopnm '" + Host(name) + "' 2>/dev/null", &status);
    EXPECT_EQ(status, 0);
    return Inverted(ReadPbm(pbm));
  }
  // Copies the pixels of a packed bitmap out and unlocks it again; the caller still owns the
  // handle and frees it. If the lock fails, the two sizes are not written, so callers set them to
  // 0 first.
  Bits DibBits(win::HGLOBAL h, int* width16, int* height16) {
    auto* p = static_cast<const std::uint8_t*>(win::GlobalLock(h));
    EXPECT_NE(p, nullptr);
    if (!p) return {};
    std::uint16_t w, hh;
    // Offsets 4 and 8 are the width and height of the BITMAPINFOHEADER. Just the low 16 bits of
    // these 32-bit fields are read, which is enough for the sizes used here, up to 1216.
    std::memcpy(&w, p + 4, 2);
    std::memcpy(&hh, p + 8, 2);
    *width16 = w;
    *height16 = hh;
    // The file finish differs here: its white entry ends in a 0 byte, as FileFinishOfEveryFamily
    // checks.
    const std::uint8_t table[8] = {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(std::memcmp(p + 40, table, 8), 0) << "black, then white with all four bytes 255";
    std::uint16_t bits;
    std::memcpy(&bits, p + 14, 2);
    EXPECT_EQ(bits, 1);
    // Pixels start at 48, after the 40-byte header and two 4-byte table entries. Rows are padded
    // to 4 bytes, so a width of 24 takes 4 bytes and 1216 takes 152. A positive height means that
    // the bottom row comes first.
    Bits b = FromRows(p + 48, w, hh, (w + 31) / 32 * 4, true);
    win::GlobalUnlock(h);
    return b;
  }
  plat::testing::Sandbox sb;
};

TEST_F(Endorsement, StartWidthsRoundUpToMultiplesOf32) {
  const struct {
    int width, want;
  } cases[] = {{0, 224}, {-40, 224}, {100, 224}, {101, 128}, {600, 608}, {1200, 1216}, {224, 224}};
  // Widths up to 100, zero and negative ones included, give 224. From 101 on the width is rounded
  // up: 101 becomes 128 and 600 becomes 608.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    ASSERT_EQ(funcCheckEndorsementStart(400, c.width), 1);
    int w = 0, h = 0;
    // This finish also releases the bitmap; without it the next start in the loop would be refused
    // with -702.
    win::HGLOBAL dib = funcCheckEndorsementEndhDIB(400);
    ASSERT_NE(dib, nullptr);
    DibBits(dib, &w, &h);
    win::GlobalFree(dib);
    EXPECT_EQ(w, 24);
    EXPECT_EQ(h, c.want) << "the turned strip is as high as the started width";
  }
}

TEST_F(Endorsement, CallsWithoutABitmapFail) {
  EXPECT_EQ(funcCheckEndorsementEnd(400, "x.bmp"), -704);
  EXPECT_EQ(funcCheckEndorsementEndhDIB(200), nullptr);
  EXPECT_EQ(funcCheckEndorsementText(400, 16, 0, 1, 1, 0, "Arial", "A"), -706);
  EXPECT_EQ(funcCheckEndorsementDoubleWidth(0), -702);
  EXPECT_EQ(funcCheckEndorsementInvert(0), -702);
  EXPECT_FALSE(sb.exists("x.bmp"));
  // These types are refused with their own code, -701, while -702 stands for a start that is
  // refused for its width or because a bitmap exists.
  for (int type : {0, 5, 1, 100, 401, -3}) {
    SCOPED_TRACE(type);
    EXPECT_EQ(funcCheckEndorsementStart(type, 600), -701);
    EXPECT_EQ(funcCheckEndorsementEnd(400, "x.bmp"), -704) << "no bitmap was made";
  }
}

TEST_F(Endorsement, ASecondStartIsRefusedAndTheFirstBitmapKept) {
  ASSERT_EQ(funcCheckEndorsementStart(400, 224), 1);
  ASSERT_EQ(funcCheckEndorsementText(400, 16, 0, 1, 1, 0, "Arial", "Hi"), 1);
  EXPECT_EQ(funcCheckEndorsementStart(200, 600), -702);
  int w = 0, h = 0;
  win::HGLOBAL dib = funcCheckEndorsementEndhDIB(400);
  ASSERT_NE(dib, nullptr);
  // The refused start asked for another type and width, so an unchanged size and the text "Hi"
  // show that it neither replaced nor cleared the bitmap.
  EXPECT_EQ(DibBits(dib, &w, &h), Anticlockwise(Strip(224, 24, 16, 0, 1, "Hi")));
  EXPECT_EQ(w, 24);
  EXPECT_EQ(h, 224);
  win::GlobalFree(dib);
}

// The rounding of a width near INT_MAX overflowed.
TEST_F(Endorsement, AWidthBeyondRangeIsRefused) {
  // Rounding up to 32 adds 31 first, and INT_MAX - 30 is the smallest width for which that sum
  // passes INT_MAX.
  for (int width : {INT_MAX, INT_MAX - 30}) {
    SCOPED_TRACE(width);
    EXPECT_EQ(funcCheckEndorsementStart(400, width), -702);
    EXPECT_EQ(funcCheckEndorsementEnd(400, "x.bmp"), -704);
  }
}

// Type 5 is refused and changes nothing, so the same bitmap can still be
// finished; a finish releases the bitmap.
TEST_F(Endorsement, FileFinishOfEveryFamily) {
  const struct {
    int type, rows;
    bool turned, inverted, shifted;
  } cases[] = {
      {3, 24, true, true, false},
      {400, 24, true, false, false},
      {314, 16, true, false, false},
      {200, 16, false, true, true},
      {440, 16, false, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    char name[32];
    std::snprintf(name, sizeof name, "e%d.bmp", c.type);
    ASSERT_EQ(funcCheckEndorsementStart(c.type, 600), 1);
    ASSERT_EQ(funcCheckEndorsementText(c.type, 16, 0, 1, 1, 0, "Arial", "Tarnwell 123"), 1);
    EXPECT_EQ(funcCheckEndorsementEnd(5, name), -701);
    EXPECT_FALSE(sb.exists(name));
    ASSERT_EQ(funcCheckEndorsementEnd(c.type, name), 1);
    EXPECT_EQ(funcCheckEndorsementEnd(c.type, "again.bmp"), -704) << "the bitmap was released";

    Bits want = Strip(608, c.rows, 16, 0, 1, "Tarnwell 123");
    // Guards against a blank drawing: if no text were rendered, both sides could be empty and
    // still match.
    ASSERT_GT(want.count(), 100);
    // The order matters. The shift works on the rows of the unturned strip and looks for set
    // pixels in row 15; after inversion the empty background would be set and the shift would be
    // skipped.
    if (c.shifted) want = ShiftedDown(want);
    if (c.turned) want = Anticlockwise(want);
    if (c.inverted) want = Inverted(want);
    EXPECT_EQ(FileBits(name), want);

    int status = 0;
    std::string id = RunTool("identify -format '%m %w %h %z' '" + Host(name) + "'", &status);
    EXPECT_EQ(status, 0);
    char expected[64];
    // The size is taken after the turn, so type 400 gives "BMP3 24 608 1" and type 200 gives "BMP3
    // 608 16 1".
    std::snprintf(expected, sizeof expected, "BMP3 %d %d 1", want.width, want.rows);
    EXPECT_EQ(id, expected);

    const std::string f = sb.readFile(name);
    const std::size_t stride = static_cast<std::size_t>(want.width + 31) / 32 * 4;
    // 62 is the 14-byte file header, the 40-byte info header and 8 bytes of table. Type 400 has
    // 608 rows of 4 bytes, 2494 bytes in all; type 200 has 16 rows of 76 bytes, 1278 in all.
    ASSERT_EQ(f.size(), 62 + stride * want.rows);
    EXPECT_EQ(Get(f, 2, 4), f.size());
    EXPECT_EQ(Get(f, 10, 4), 62u);
    // Resolution is stored in pixels per metre: 200 per inch divided by 0.0254 is 7874.
    EXPECT_EQ(Get(f, 38, 4), 7874u);
    EXPECT_EQ(Get(f, 42, 4), 7874u);
    EXPECT_EQ(Get(f, 46, 4), 2u);
    // The explicit length of 8 keeps the zero bytes, at which a plain string literal would end.
    EXPECT_EQ(f.substr(54, 8), std::string("\0\0\0\0\xFF\xFF\xFF\0", 8));
  }
}

TEST_F(Endorsement, PackedBitmapFinishOfEveryFamily) {
  const struct {
    int type, rows;
    bool turned, inverted;
  } cases[] = {{3, 24, true, true}, {10, 24, true, false}, {314, 16, true, false}, {230, 16, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    ASSERT_EQ(funcCheckEndorsementStart(c.type, 1200), 1);
    ASSERT_EQ(funcCheckEndorsementText(c.type, 16, 40, 0, 1, 0, "Arial", "No 0042"), 1);
    EXPECT_EQ(funcCheckEndorsementEndhDIB(5), nullptr);
    win::HGLOBAL dib = funcCheckEndorsementEndhDIB(c.type);
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(funcCheckEndorsementEndhDIB(c.type), nullptr) << "the bitmap was released";
    Bits want = Strip(1216, c.rows, 16, 40, 0, "No 0042");
    ASSERT_GT(want.count(), 50);
    // The unturned type in this table, 230, is also one whose rows are shifted, so a single flag
    // decides between the two.
    want = c.turned ? Anticlockwise(want) : ShiftedDown(want);
    if (c.inverted) want = Inverted(want);
    int w = 0, h = 0;
    EXPECT_EQ(DibBits(dib, &w, &h), want);
    EXPECT_EQ(w, want.width);
    EXPECT_EQ(h, want.rows);
    win::GlobalFree(dib);
  }
}

// A strip whose last row has ink stays; one whose last row is empty moves
// rows 3 to 14 down, so rows 3 and 4 then match.
TEST_F(Endorsement, TheRowShiftDependsOnTheLastRow) {
  for (int y : {2, -8}) {
    SCOPED_TRACE(y);
    // The two settings force the two cases: height 16 at y = 2 leaves row 15 empty, and height 40
    // at y = -8 puts ink into it. The asserts below check this, as it depends on the font's
    // shapes.
    const int height = y == 2 ? 16 : 40;
    Bits strip = Strip(224, 16, height, 0, y, "IHI");
    bool lastInk = false, row14Ink = false;
    for (int x = 0; x < 224; ++x) lastInk |= strip.at(x, 15) != 0, row14Ink |= strip.at(x, 14) != 0;
    ASSERT_EQ(lastInk, y != 2);
    ASSERT_TRUE(row14Ink) << "row 14 moves into the last row";
    ASSERT_EQ(funcCheckEndorsementStart(200, 224), 1);
    funcCheckEndorsementText(200, height, 0, y, 1, 0, "Arial", "IHI");
    int w = 0, h = 0;
    win::HGLOBAL dib = funcCheckEndorsementEndhDIB(200);
    ASSERT_NE(dib, nullptr);
    // Type 200 is inverted at the finish, so it is inverted back here to make set mean ink again,
    // as in strip.
    Bits got = Inverted(DibBits(dib, &w, &h));
    win::GlobalFree(dib);
    EXPECT_EQ(got, ShiftedDown(strip));
    bool rows3and4Same = true;
    for (int x = 0; x < 224; ++x) rows3and4Same &= got.at(x, 3) == got.at(x, 4);
    EXPECT_TRUE(lastInk || rows3and4Same);
    if (lastInk) {
      EXPECT_EQ(got, strip);
    }
  }
}

TEST_F(Endorsement, DoubleWidthRepeatsTheLeftHalf) {
  ASSERT_EQ(funcCheckEndorsementStart(400, 224), 1);
  funcCheckEndorsementText(400, 20, 0, 2, 1, 0, "Arial", "WIDE TEXT RUNS ON");
  // Success is 0 for this call and for the inversion, but 1 for the start, text and file finish
  // calls.
  EXPECT_EQ(funcCheckEndorsementDoubleWidth(0), 0);
  Bits strip = Strip(224, 24, 20, 0, 2, "WIDE TEXT RUNS ON");
  // Output columns 10 and 11 both come from column 5. Columns 112 to 223 of the strip have no room
  // and are lost.
  Bits doubled(224, 24);
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 224; ++x) doubled.at(x, y) = strip.at(x / 2, y);
  int w = 0, h = 0;
  win::HGLOBAL dib = funcCheckEndorsementEndhDIB(400);
  ASSERT_NE(dib, nullptr);
  EXPECT_EQ(DibBits(dib, &w, &h), Anticlockwise(doubled));
  win::GlobalFree(dib);
}

// With the text-only flag only the bytes under the last text's width are
// inverted; without it, everything.
TEST_F(Endorsement, InversionOfTheTextOrOfEverything) {
  for (int textOnly : {1, 0}) {
    SCOPED_TRACE(textOnly);
    ASSERT_EQ(funcCheckEndorsementStart(400, 224), 1);
    funcCheckEndorsementText(400, 16, 0, 1, 1, 0, "Arial", "Ok 7");
    // Read straight after the endorsement text, because the renderer behind Strip sets this width
    // too. More than 8 makes sure that at least one whole byte is inverted, and less than 200 that
    // some of the strip is left as it was.
    const int last = funcLastTextWidth();
    ASSERT_GT(last, 8);
    ASSERT_LT(last, 200);
    EXPECT_EQ(funcCheckEndorsementInvert(textOnly), 0);
    Bits want = Strip(224, 24, 16, 0, 1, "Ok 7");
    // Whole bytes are inverted, so the width is rounded down to a multiple of 8: a text 29 pixels
    // wide would have its first 24 columns inverted.
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < (textOnly ? last / 8 * 8 : 224); ++x) want.at(x, y) ^= 1;
    int w = 0, h = 0;
    // Started as type 400 but finished as 314, which has 16 rows when started itself. The expected
    // 24 rows show that the strip's height comes from the start.
    win::HGLOBAL dib = funcCheckEndorsementEndhDIB(314);
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(DibBits(dib, &w, &h), Anticlockwise(want));
    win::GlobalFree(dib);
  }
}

TEST_F(Endorsement, TextOutsideTheStripDrawsNothingAndStillSucceeds) {
  ASSERT_EQ(funcCheckEndorsementStart(400, 224), 1);
  // x = 217 leaves 7 pixels, one fewer than the renderer needs. The next calls try an x left of
  // the strip, a y just below its last row, and a null text.
  EXPECT_EQ(funcCheckEndorsementText(400, 16, 224 - 7, 1, 1, 0, "Arial", "A"), 1);
  EXPECT_EQ(funcCheckEndorsementText(400, 16, -1, 1, 1, 0, "Arial", "A"), 1);
  EXPECT_EQ(funcCheckEndorsementText(400, 16, 0, 24, 1, 0, "Arial", "A"), 1);
  EXPECT_EQ(funcCheckEndorsementText(400, 16, 0, 1, 1, 0, "Arial", nullptr), 1);
  int w = 0, h = 0;
  win::HGLOBAL dib = funcCheckEndorsementEndhDIB(400);
  ASSERT_NE(dib, nullptr);
  EXPECT_EQ(DibBits(dib, &w, &h).count(), 0);
  win::GlobalFree(dib);
}

TEST_F(Endorsement, AnUnwritableFileReleasesTheBitmap) {
  ASSERT_EQ(funcCheckEndorsementStart(200, 224), 1);
  // The same code as for a missing bitmap, so the return value alone does not tell the two
  // failures apart.
  EXPECT_EQ(funcCheckEndorsementEnd(200, "no\\such\\folder\\e.bmp"), -704);
  EXPECT_EQ(funcCheckEndorsementStart(200, 224), 1) << "a new start is possible";
}

TEST_F(Endorsement, CallsLogTheirArguments) {
  plat::testing::DebugCapture capture;
  funcSetLogLevel(1);
  // The width 50 becomes 224, and the turned strip is therefore logged by RawToBMP as 24,224. That
  // line appears because the file finish writes through RawToBMP.
  funcCheckEndorsementStart(400, 50);
  funcCheckEndorsementText(400, 16, 0, 1, 1, 0, "Arial", "Hi");
  funcCheckEndorsementEnd(400, "Tarnwell.BMP");
  // The bitmap is already gone, yet the call is still expected in the log.
  funcCheckEndorsementEndhDIB(400);
  const std::uint8_t row[1] = {0};
  funcRawToBMP("r.bmp", row, 3, 1, 1, 200, 300);
  const char* want[] = {"CheckEndorsementStart(400,50)", "CheckEndorsementText(400,16,0,1,1,0,Arial,Hi)",
                        "CheckEndorsementEnd(Tarnwell.BMP)", "RawToBMP(Tarnwell.BMP,24,224,1,200,200)",
                        "CheckEndorsementEndhDIB", "RawToBMP(r.bmp,3,1,1,200,300)"};
  auto lines = capture.lines();
  // Moves forward and is not reset between names, which is what checks the order. Other log lines
  // in between are skipped; once a name is missing, the names after it are reported too.
  std::size_t at = 0;
  for (const char* w : want) {
    while (at < lines.size() && lines[at].find(std::string(" -- ") + w) == std::string::npos) ++at;
    EXPECT_LT(at, lines.size()) << "missing or out of order: " << w;
  }
}

// Gray files of every depth at odd widths (rows padded to 4 bytes) read
// back by ImageMagick and netpbm; the header's resolution and table.
TEST_F(Endorsement, RawToBMPFilesOfEveryDepth) {
  for (int bits : {1, 4, 8}) {
    SCOPED_TRACE(bits);
    const int width = 13, rows = 7;
    // The input rows are padded to whole bytes and no further: 2, 7 and 13 bytes for 1, 4 and 8
    // bits. In the file they grow to L, which is 4, 8 and 16 bytes.
    const std::size_t S = (static_cast<std::size_t>(width) * bits + 7) / 8;
    std::vector<std::uint8_t> pixels(S * rows);
    std::vector<int> levels(static_cast<std::size_t>(width) * rows);
    // A fixed seed gives the same pixels on each run, so a failure can be repeated.
    std::uint32_t seed = 12345;
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < width; ++x) {
        seed = seed * 1103515245 + 12345;
        const int v = static_cast<int>((seed >> 16) % (1u << bits));
        levels[static_cast<std::size_t>(y) * width + x] = v;
        const int perByte = 8 / bits;
        // The leftmost pixel sits in the highest bits: at 4 bits x = 0 is shifted by 4 and x = 1
        // by 0; at 1 bit x = 2 is shifted by 5.
        pixels[y * S + x / perByte] |= static_cast<std::uint8_t>(v << (8 - bits * (x % perByte + 1)));
      }
    ASSERT_EQ(funcRawToBMP("g.bmp", pixels.data(), width, rows, bits, 300, 200), 0);
    int status = 0;
    const std::string gray = RunTool("convert '" + Host("g.bmp") + "' -depth 8 gray:-", &status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(gray.size(), levels.size());
    // The gray table spreads the levels evenly from 0 to 255, so the top level reaches 255 at each
    // depth: 1 * 255, 15 * 17 and 255 * 1.
    const int step = bits == 1 ? 255 : bits == 4 ? 17 : 1;
    for (std::size_t i = 0; i < levels.size(); ++i)
      ASSERT_EQ(static_cast<std::uint8_t>(gray[i]), levels[i] * step) << "pixel " << i;
    const std::string f = sb.readFile("g.bmp");
    const std::size_t L = (static_cast<std::size_t>(width) * bits + 31) / 32 * 4;
    // 54 bytes of headers and 4 for each table entry: 62, 118 and 1078 bytes for 1, 4 and 8 bits.
    const std::size_t header = 54 + 4 * (1u << bits);
    ASSERT_EQ(f.size(), header + L * rows);
    EXPECT_EQ(Get(f, 2, 4), f.size());
    EXPECT_EQ(Get(f, 10, 4), header);
    // The horizontal and vertical resolutions differ on purpose in this call, 300 and 200 per
    // inch, so a swap of the two fields would be noticed.
    EXPECT_EQ(Get(f, 38, 4), 11811u);
    EXPECT_EQ(Get(f, 42, 4), 7874u);
    for (std::size_t r = 0; r < static_cast<std::size_t>(rows); ++r)
      for (std::size_t i = S; i < L; ++i) EXPECT_EQ(f[header + r * L + i], 0) << "padding is zero";
    if (bits == 1) {
      Bits got = ReadPbm(RunTool("bmptopnm '" + Host("g.bmp") + "' 2>/dev/null"));
      Bits want(width, rows);
      // In a PBM 1 is black, and level 0 is the black one.
      for (std::size_t i = 0; i < levels.size(); ++i) want.px[i] = levels[i] == 0;
      EXPECT_EQ(got, want);
    }
  }
}

// A padded row longer than the 8192-byte write block once made an endless
// loop; such rows go out one at a time.
TEST_F(Endorsement, RawToBMPRowsLongerThanTheWriteBlock) {
  // 9001 bytes are padded to 9004, more than the block holds.
  const int width = 9001, rows = 3;
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * rows);
  // Neighbouring pixels differ by 7 and each row is 32 higher than the one above, modulo 256, so a
  // shifted, repeated or swapped row would not match.
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 7 + i / width);
  ASSERT_EQ(funcRawToBMP("wide.bmp", pixels.data(), width, rows, 8, 200, 200), 0);
  int status = 0;
  EXPECT_EQ(RunTool("convert '" + Host("wide.bmp") + "' -depth 8 gray:-", &status),
            std::string(pixels.begin(), pixels.end()));
  EXPECT_EQ(status, 0);
}

TEST_F(Endorsement, RawToBMPRefusals) {
  const std::uint8_t px[64] = {};
  // A file that cannot be created gives -202, while the unusable arguments below give -552.
  EXPECT_EQ(funcRawToBMP("no\\such\\folder\\r.bmp", px, 8, 2, 1, 200, 200), -202);
  const struct {
    int width, rows, bits;
    // Two unsupported depths, a zero width, negative rows, null pixels, and a size too large for
    // an int. The last has just 64 bytes behind it, so it must be refused before the pixels are
    // read.
    const std::uint8_t* pixels;
  } bad[] = {{8, 2, 2, px}, {8, 2, 24, px}, {0, 2, 8, px}, {8, -1, 8, px}, {8, 2, 8, nullptr},
             {INT_MAX, 4, 8, px}};
  for (const auto& b : bad) {
    SCOPED_TRACE(std::to_string(b.width) + "x" + std::to_string(b.rows) + "x" + std::to_string(b.bits));
    EXPECT_EQ(funcRawToBMP("r.bmp", b.pixels, b.width, b.rows, b.bits, 200, 200), -552);
    // The arguments are checked before the file is created, so a refusal leaves no empty file
    // behind.
    EXPECT_FALSE(sb.exists("r.bmp"));
  }
}

}  // namespace
