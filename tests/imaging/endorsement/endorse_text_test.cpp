// The text renderer: line splitting and placement, the 255-character cut,
// clipping at every edge, the merge at unaligned x, the fill patterns and
// outlines, and the measurement.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "imaging/endorsement/endorse_text.h"

namespace {

struct Buffer {
  int width, rows;
  std::vector<std::uint8_t> bytes;
  Buffer(int w, int h) : width(w), rows(h), bytes(static_cast<std::size_t>(w) / 8 * h, 0) {}
  bool at(int x, int y) const { return (bytes[static_cast<std::size_t>(y) * (width / 8) + x / 8] >> (7 - x % 8)) & 1; }
  int count() const {
    int n = 0;
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < width; ++x) n += at(x, y);
    return n;
  }
  bool operator==(const Buffer&) const = default;
};

int Draw(Buffer& b, int x, int y, int height, const char* text, int bold = 1, const char* face = "Arial") {
  return funcDrawTextBits(b.bytes.data(), x, y, height, b.width, b.rows, text, bold, 0, face);
}

Buffer Drawn(int w, int h, int x, int y, int height, const char* text) {
  Buffer b(w, h);
  Draw(b, x, y, height, text);
  return b;
}

class TextRenderer : public ::testing::Test {
 protected:
  void TearDown() override { funcSetTextFillMode(0); }
};

// A run of line breaks is one break; each line sits one pitch (the
// absolute font height) below the one before.
TEST_F(TextRenderer, LinesAreSplitAtRunsOfBreaks) {
  Buffer apart(224, 64);
  Draw(apart, 0, 0, 16, "A");
  Draw(apart, 0, 16, 16, "B");
  ASSERT_GT(apart.count(), 40);
  EXPECT_EQ(Drawn(224, 64, 0, 0, 16, "A\r\n\r\nB"), apart);
  EXPECT_EQ(Drawn(224, 64, 0, 0, 16, "A\n\rB"), apart);
  EXPECT_EQ(Drawn(224, 64, 0, 0, 16, "A\rB\r\n"), apart);
  EXPECT_EQ(Drawn(224, 64, 0, 0, -16, "\r\nB"), Drawn(224, 64, 0, 16, -16, "B"))
      << "a leading break leaves an empty first line";

  EXPECT_EQ(funcMeasureText(16, "A\r\n\r\nB", 1, 0, "Arial"), std::max(funcMeasureText(16, "A", 1, 0, "Arial"),
                                                                        funcMeasureText(16, "B", 1, 0, "Arial")));
  EXPECT_EQ(funcTotalTextHeight(), 32);
  funcMeasureText(-20, "\nx\ny\n", 0, 0, "Arial");
  EXPECT_EQ(funcTotalTextHeight(), 60);
  EXPECT_EQ(funcMeasureText(16, "", 1, 0, "Arial"), 0);
  EXPECT_EQ(funcTotalTextHeight(), 0);
}

// Only the first 255 characters are drawn, though all are measured.
TEST_F(TextRenderer, TextIsCutAt255Characters) {
  std::string text;
  for (int i = 0; i < 300; ++i) text += static_cast<char>('0' + i % 10);
  const std::string cut = text.substr(0, 255), shorter = text.substr(0, 254);
  Buffer all(4096, 16), first255(4096, 16), first254(4096, 16);
  const int w300 = Draw(all, 0, 0, 12, text.c_str(), 0);
  const int w255 = Draw(first255, 0, 0, 12, cut.c_str(), 0);
  Draw(first254, 0, 0, 12, shorter.c_str(), 0);
  EXPECT_EQ(w300, w255);
  EXPECT_EQ(all, first255);
  EXPECT_NE(first255, first254);
  EXPECT_GT(funcMeasureText(12, text.c_str(), 0, 0, "Arial"), w255);
}

TEST_F(TextRenderer, ClipsAtEveryEdge) {
  const Buffer plain = Drawn(224, 24, 0, 0, 16, "Hg");
  ASSERT_GT(plain.count(), 40);
  // y = -5: the top five rows are dropped.
  const Buffer raised = Drawn(224, 24, 0, -5, 16, "Hg");
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 224; ++x) ASSERT_EQ(raised.at(x, y), y + 5 < 16 && plain.at(x, y + 5)) << x << "," << y;
  // Lower than the buffer: the rows beyond it are not written (the
  // sanitizer watches the buffer's end).
  const Buffer low = Drawn(224, 24, 0, 20, 16, "Hg");
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 224; ++x) ASSERT_EQ(low.at(x, y), y >= 20 && plain.at(x, y - 20));
  // Fewer than 8 pixels right of x, x outside, y below: nothing.
  for (int x : {224 - 7, 224, -1, 1000}) EXPECT_EQ(Drawn(224, 24, x, 0, 16, "Hg").count(), 0) << x;
  EXPECT_EQ(Drawn(224, 24, 0, 24, 16, "Hg").count(), 0);
  EXPECT_EQ(Drawn(224, 24, 0, 0, 0, "Hg").count(), 0) << "a zero height has no line pitch";
  // Right edge: cut to the buffer.
  Buffer right(224, 24);
  EXPECT_EQ(Draw(right, 208, 0, 16, "WWWW"), 16);
  EXPECT_EQ(funcLastTextWidth(), 16);
  EXPECT_GT(right.count(), 0);
}

// At an x that is not a multiple of 8 the text moves right by x mod 8 and
// the merged bytes cover only the drawn width, so its last x mod 8
// pixels fall away.
TEST_F(TextRenderer, UnalignedXShiftsInsideTheMergedBytes) {
  const char* text = "Mug";
  const Buffer at0 = Drawn(224, 24, 0, 0, 16, text);
  Buffer at19(224, 24);
  const int drawn = Draw(at19, 19, 0, 16, text);
  ASSERT_GT(drawn, 0);
  const int end = 16 + (drawn + 7) / 8 * 8;
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 224; ++x) ASSERT_EQ(at19.at(x, y), x >= 19 && x < end && at0.at(x - 19, y)) << x << "," << y;
}

// The renderer OR-s into what is there; a buffer whose width is not a
// multiple of 8 is never written past its rows.
TEST_F(TextRenderer, MergesWithExistingInkInsideTheBuffer) {
  Buffer b(224, 24);
  for (std::size_t i = 0; i < b.bytes.size(); i += 3) b.bytes[i] = 0x81;
  const Buffer before = b;
  Draw(b, 0, 0, 16, "Hi");
  const Buffer text = Drawn(224, 24, 0, 0, 16, "Hi");
  for (std::size_t i = 0; i < b.bytes.size(); ++i) ASSERT_EQ(b.bytes[i], before.bytes[i] | text.bytes[i]);

  std::vector<std::uint8_t> narrow(2 * 20 + 1, 0);   // 20 rows of 2 bytes (width 20), a guard byte
  funcDrawTextBits(narrow.data(), 8, 0, 20, 20, 20, "WW", 1, 0, "Arial");
  EXPECT_EQ(narrow.back(), 0);
}

// The patterns as exact masks over solid text: bars of a large bold "I".
TEST_F(TextRenderer, FillPatternsMaskTheText) {
  const Buffer solid = Drawn(224, 48, 0, 0, 48, "IIII");
  bool block = false;   // somewhere a solid 6 x 6 block
  for (int y = 0; y + 6 <= 48 && !block; ++y)
    for (int x = 0; x + 6 <= 224 && !block; ++x) {
      bool all = true;
      for (int dy = 0; dy < 6; ++dy)
        for (int dx = 0; dx < 6; ++dx) all &= solid.at(x + dx, y + dy);
      block = all;
    }
  ASSERT_TRUE(block);
  struct Case {
    int mode;
    bool (*keep)(int x, int y);
  } cases[] = {
      {1, [](int x, int y) { return x % 2 == y % 2; }},
      {2, [](int x, int y) { return y % 2 == 0 && x % 2 == 0; }},
      {3, [](int x, int y) { return y % 3 == 0 && x % 3 == 0; }},
      {4, [](int x, int y) { return y % 4 == 0 && x % 4 == 0; }},
      {5, [](int, int) { return false; }},
      {6, [](int, int) { return false; }},
      {7, [](int, int) { return false; }},
      {-3, [](int, int) { return true; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    funcSetTextFillMode(c.mode);
    const Buffer got = Drawn(224, 48, 0, 0, 48, "IIII");
    funcSetTextFillMode(0);
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 224; ++x) ASSERT_EQ(got.at(x, y), solid.at(x, y) && c.keep(x, y)) << x << "," << y;
  }
}

// Outlines of thickness 1 and 2 around a solid bar are rings of that
// width; with a pattern the ring is added to it.
TEST_F(TextRenderer, OutlinesAreRingsAroundTheText) {
  const Buffer solid = Drawn(64, 48, 0, 0, 48, "I");
  // The bar's box.
  int x0 = 64, x1 = -1, y0 = 48, y1 = -1;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x)
      if (solid.at(x, y)) x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
  ASSERT_GE(x1 - x0, 4);
  ASSERT_EQ(solid.count(), (x1 - x0 + 1) * (y1 - y0 + 1)) << "the bar is a solid rectangle";
  ASSERT_LT(x1, 63);
  ASSERT_LT(y1, 47);
  for (int mode : {8, 16, 9}) {
    SCOPED_TRACE(mode);
    const int t = mode / 8;
    funcSetTextFillMode(mode);
    const Buffer got = Drawn(64, 48, 0, 0, 48, "I");
    funcSetTextFillMode(0);
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x) {
        const bool inside = x >= x0 && x <= x1 && y >= y0 && y <= y1;
        const bool ring = inside && (x - x0 < t || x1 - x < t || y - y0 < t || y1 - y < t);
        const bool pattern = mode % 8 == 1 && inside && x % 2 == y % 2;
        ASSERT_EQ(got.at(x, y), ring || pattern) << x << "," << y;
      }
  }
}

// A run that reaches the work bitmap's last column (a bar cut by the
// buffer's right edge, the drawn width 16) adds only its first pixels.
TEST_F(TextRenderer, AnOutlineAtTheLastColumnHasNoTrailingEdge) {
  int height = 0, row = 0;
  for (int h = 24; h <= 64 && !height; ++h) {
    const Buffer solid = Drawn(16, 64, 0, 0, h, "IIIIIIII");
    int first = -1, last = -1;   // the rows where the bar covers columns 12 to 15
    for (int y = 0; y < 64; ++y)
      if (solid.at(12, y) && solid.at(13, y) && solid.at(14, y) && solid.at(15, y)) {
        if (first < 0) first = y;
        last = y;
      }
    if (last - first >= 4) height = h, row = (first + last) / 2;
  }
  ASSERT_GT(height, 0) << "no bar crosses the last column";
  funcSetTextFillMode(8);
  const Buffer got = Drawn(16, 64, 0, 0, height, "IIIIIIII");
  EXPECT_FALSE(got.at(15, row));
  EXPECT_FALSE(got.at(14, row));
}

TEST_F(TextRenderer, MeasurementWidensWithBoldAndFollowsTheFace) {
  const int plain = funcMeasureText(-20, "Tarnwell", 0, 0, "Arial");
  EXPECT_GT(plain, 40);
  EXPECT_GT(funcMeasureText(-20, "Tarnwell", 1, 0, "Arial"), plain);
  EXPECT_EQ(funcMeasureText(-20, "iiii", 0, 0, "Courier New"), funcMeasureText(-20, "WWWW", 0, 0, "Courier New"));
  EXPECT_EQ(funcMeasureText(-20, "iiii", 0, 0, "courier"), funcMeasureText(-20, "WWWW", 0, 0, "courier"))
      << "a Courier face asks for fixed pitch";
  EXPECT_GT(funcMeasureText(-20, "Tarnwell", 0, 0, ""), 0) << "an empty face takes the default";
  EXPECT_GT(funcMeasureText(-20, "Tarnwell", 0, 0, nullptr), 0);
  EXPECT_EQ(funcMeasureText(-20, nullptr, 0, 0, "Arial"), 0);
  const std::string longFace(100, 'q');
  EXPECT_GT(funcMeasureText(-20, "Tarnwell", 0, 0, longFace.c_str()), 0) << "a long face name is cut";
}

}  // namespace
