// Code-line formatting: the four "MICR: Format" values, the re-spacing by
// character offsets with its shortening, and bounded buffers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/param_store.h"
#include "micr/micr_format.h"

namespace {

class FormatTest : public ::testing::Test {
 protected:
  // The format follows the settings it is handed; the store stays empty.
  void SetUp() override { funcResetParamStore(); }

  static std::string Format(int format, const std::string& line, const char* method = "YD") {
    char buf[256];
    std::snprintf(buf, sizeof buf, "%s", line.c_str());
    funcFormatMICR(buf, sizeof buf, {format, method});
    return buf;
  }

  // Re-spaces line against a peak read equal to the line's non-blank
  // characters (or peak when given), at the offsets.
  static std::string Respace(const std::string& line, const std::vector<int>& offsets, std::string peak = "") {
    if (peak.empty())
      for (char c : line)
        if (c != ' ') peak += c;
    int o[100] = {};
    for (std::size_t i = 0; i < offsets.size() && i < 100; ++i) o[i] = offsets[i];
    char buf[256];
    std::snprintf(buf, sizeof buf, "%s", line.c_str());
    funcRespaceMICR(buf, sizeof buf, peak.c_str(), o);
    return buf;
  }

  // Offsets one pitch (200) apart from 1000, with extra pitches of gap
  // before the characters given.
  static std::vector<int> Evenly(int count, std::vector<std::pair<int, int>> gaps = {}) {
    std::vector<int> o;
    int at = 1000;
    for (int i = 0; i < count; ++i) {
      for (auto [before, pitches] : gaps)
        if (before == i) at += 200 * pitches;
      o.push_back(at);
      at += 200;
    }
    return o;
  }
};

TEST_F(FormatTest, EachFormatValue) {
  const std::string line = "  :123456789:  1234;";
  struct {
    int format;
    const char* method;
    const char* expected;
  } cases[] = {
      {0, "YD", "E:123456789:1234;"},
      {1, "YD", ":123456789:1234;"},
      {2, "YD", "  :123456789:  1234;"},
      {4, "YD", "  :123456789:  1234;"},
      {3, "MRV", "  :123456789:  1234;"},   // no offsets from the device's decoder
  };
  for (const auto& c : cases) EXPECT_EQ(Format(c.format, line, c.method), c.expected) << c.format;
  for (int format : {0, 1, 2, 3}) EXPECT_EQ(Format(format, ""), "") << format;
}

TEST_F(FormatTest, RespacingPlacesBlanksByTheMeasuredGaps) {
  // Pitch 200 from the first two gaps; the gap of 400 is two pitches.
  EXPECT_EQ(Respace("1234", {1000, 1200, 1400, 1800}), "123  4");
  // Three pitches of gap, the line's own blank in its place.
  EXPECT_EQ(Respace("12 34", {1000, 1200, 1800, 2000}), "12   34");
  // No gap between 121 and 249 samples: the pitch is 200 all the same.
  EXPECT_EQ(Respace("123", {1000, 1400, 1600}), "1  23");
  // Falling offsets (the other reading direction).
  EXPECT_EQ(Respace("1234", {1800, 1600, 1400, 1000}), "123  4");
  // A single substitution still lines up.
  EXPECT_EQ(Respace("1234", {1000, 1200, 1400, 1800}, "1X34"), "123  4");
  // Two differing places in a row: the line as handed in.
  EXPECT_EQ(Respace(" 12 345", {1000, 1200, 1600, 1800, 2000}, "1XY45"), " 12 345");
}

TEST_F(FormatTest, LongRespacedLinesAreShortenedTo65) {
  std::string chars63, chars66;
  for (int i = 0; i < 66; ++i) (i < 63 ? chars63 : chars66) += static_cast<char>('0' + i % 10);
  chars66 = chars63 + chars66;
  // 63 characters and a run of four blanks: the run loses its first two.
  const std::string run = Respace(chars63, Evenly(63, {{30, 4}}));
  EXPECT_EQ(run, chars63.substr(0, 30) + "  " + chars63.substr(30));
  // 66 characters and two gaps of two blanks: 70, cut to the first 65.
  const std::string cut = Respace(chars66, Evenly(66, {{10, 2}, {20, 2}}));
  EXPECT_EQ(cut, (chars66.substr(0, 10) + "  " + chars66.substr(10, 10) + "  " + chars66.substr(20)).substr(0, 65));
}

TEST_F(FormatTest, BuffersAreNeverOverrun) {
  // A full 255-character line: format 0 keeps it inside its buffer.
  std::string full(255, '1');
  char buf[256];
  std::memcpy(buf, full.c_str(), 256);
  const MICRFormatSettings format0{0, "YD"};
  funcFormatMICR(buf, sizeof buf, format0);
  std::string expected(1, 'E');
  expected.append(full, 0, 254);
  EXPECT_EQ(std::string(buf), expected);
  // A small buffer takes what fits.
  char small[6] = "12 34";
  funcFormatMICR(small, sizeof small, format0);
  EXPECT_STREQ(small, "E1234");
  // A line far past the work copy and offsets that make no sense.
  std::string longLine(200, '7');
  std::vector<int> wild(100, 5);
  wild[0] = 900000;
  const std::string out = Respace(longLine, wild, std::string(99, '7'));
  EXPECT_LE(out.size(), 80u);
}

}  // namespace
