#include "core/text_copy.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// A buffer the copy must fill to its bound and no further, and the calls
// with nowhere to copy to.
TEST(TextCopy, StopsAtTheBufferAndTakesNothingForNoBuffer) {
  struct {
    const char* text;
    std::size_t size;
    const char* want;
  } cases[] = {
      {"abcdef", 8, "abcdef"}, {"abcdefg", 8, "abcdefg"}, {"abcdefgh", 8, "abcdefg"},
      {"abc", 1, ""},          {nullptr, 8, ""},          {"", 8, ""},
  };
  for (const auto& c : cases) {
    char buf[10];
    std::memset(buf, '#', sizeof buf);
    funcCopyText(buf, c.size, c.text);
    EXPECT_STREQ(buf, c.want) << (c.text ? c.text : "(null)") << " " << c.size;
    EXPECT_EQ(std::string(buf + c.size, sizeof buf - c.size), std::string(sizeof buf - c.size, '#'))
        << "nothing past the bound";
  }
  char untouched[4] = {'#', '#', '#', '#'};
  funcCopyText(untouched, 0, "abc");
  EXPECT_EQ(std::string(untouched, 4), "####");
  funcCopyText(nullptr, 8, "abc");   // no crash
  // Into a buffer whose size the compiler knows, from within itself.
  char own[6] = "";
  funcCopyText(own, "hello world");
  EXPECT_STREQ(own, "hello");
  funcCopyText(own, own + 1);
  EXPECT_STREQ(own, "ello");
}

}  // namespace
