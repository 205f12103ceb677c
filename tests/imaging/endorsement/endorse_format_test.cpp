// The formatter of typed endorsement and print texts: the counter goes
// into one integer conversion, everything else is text.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "imaging/endorsement/endorse_format.h"

namespace {

TEST(PrintTextFormat, OnlyOneIntegerConversionIsTaken) {
  struct Case { const char* format; const char* want; } cases[] = {
      {"%d", "9"},           {"No %05d", "No 00009"}, {"%-4i|", "9   |"},
      {"%ld", "9"},          {"%u", "9"},             {"100%% %d", "100% 9"},
      {"%s", "%s"},          {"%n%d", "%n9"},         {"%d %d", "9 %d"},
      {"%x", "%x"},          {"%999999d", "%999999d"}, {"%", "%"},
      {"%s%s%s%s%n", "%s%s%s%s%n"}, {"%.9999d", "%.9999d"}, {"%*d", "%*d"},
  };
  for (const auto& c : cases) {
    char out[128];
    funcFormatPrintText(c.format, 9, out, sizeof out);
    EXPECT_STREQ(out, c.want) << c.format;
  }
}

TEST(PrintTextFormat, ResultIsCutToTheBuffer) {
  char tiny[4];
  EXPECT_EQ(funcFormatPrintText("abcdef%d", 1, tiny, sizeof tiny), 3u);
  EXPECT_STREQ(tiny, "abc");
  // A counter of the widest width at the very end of the room.
  char out[256];
  const std::string longText(300, 'x');
  EXPECT_EQ(funcFormatPrintText((longText + "%064d").c_str(), INT_MIN, out, sizeof out), 255u);
  EXPECT_EQ(std::string(out), std::string(255, 'x'));
  EXPECT_EQ(funcFormatPrintText(nullptr, 1, out, sizeof out), 0u);
  EXPECT_STREQ(out, "");
}

}  // namespace
