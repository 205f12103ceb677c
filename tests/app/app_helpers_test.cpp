// Tarnwell's helpers: the endorsement text, the product family, the image
// folder, the code-line file and the status texts. (What the program's
// sources include is held by the layers check, tests/api/check_layers.cmake.)
#include <gtest/gtest.h>

#include <string>

#include "app/tarnwell.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/testing/sandbox.h"
#include "tests/support/pinned_text.h"

namespace {

TEST(Endorsement, OneIntegerConversionAndPercentOnly) {
  struct Case {
    const char* format;
    long number;
    const char* want;
  };
  const Case cases[] = {
      {"Paid %ld", 42, "Paid 42"},
      {"No. %06d", 7, "No. 000007"},
      {"%-5u|", 3, "3    |"},
      {"%+i", 5, "+5"},
      {"100%% sure %d", 9, "100% sure 9"},
      {"%d and %d", 1, "1 and %d"},          // a second conversion stays text
      {"%s %n %x", 1, "%s %n %x"},           // nothing but integers is taken
      {"%999999999999d", 1, "%999999999999d"},   // an absurd width stays text
      {"trailing %", 1, "trailing %"},
      {"", 1, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatEndorsement(c.format, c.number), c.want) << c.format;
}

TEST(Family, ProductTextsAndType314) {
  struct Case {
    const char* product;
    int type;
    int family;
  };
  const Case cases[] = {
      {"LQ 30", 30, kFamilyZE30},    {"Lq 30", 30, kFamilyZE30},   {"Rk230", 230, kFamilyRK230},
      {"RK230", 230, kFamilyRK230},  {"  RK440 ", 440, kFamilyRK440}, {"RK400", 400, kFamilyRK400},
      {"Rk400", 400, kFamilyNone},   {"Q1500", 3, kFamilyQ1500},   {"RK240", 240, kFamilyRK240},
      {"RK205", 200, kFamilyRK200},  {"RK300/350/400ES", 314, kFamily314}, {"anything", 314, kFamily314},
      {"RK2", 200, kFamilyNone},     {"", 0, kFamilyNone},
  };
  for (const Case& c : cases) EXPECT_EQ(FamilyOfProduct(c.product, c.type), c.family) << c.product;
}

TEST(ImageFolder, MadeComponentByComponentAndProbedWithoutTrace) {
  plat::testing::Sandbox box;
  plat::testing::ScriptedUser user;
  char cwd[260];
  win::GetCurrentDirectoryA(sizeof cwd, cwd);
  std::string deep = std::string(cwd) + "\\a\\b\\c\\Images\\";
  EXPECT_EQ(CheckImageDirectory(nullptr, deep.c_str()), 0);
  EXPECT_TRUE(box.exists(".\\a\\b\\c\\images"));
  // A user's own probe-named file is left alone.
  box.writeFile(".\\a\\b\\c\\Images\\QSCAN.TST", "mine");
  EXPECT_EQ(CheckImageDirectory(nullptr, deep.c_str()), 0);
  EXPECT_EQ(box.readFile(".\\a\\b\\c\\Images\\QSCAN.TST"), "mine");
  EXPECT_TRUE(user.boxes.empty());
  EXPECT_EQ(CheckImageDirectory(nullptr, "Images\\"), 1);
  ASSERT_EQ(user.boxes.size(), 1u);
  EXPECT_EQ(user.boxes[0].text, "Error: Must Specify Drive Letter [c:]");
}

TEST(CodeLineFile, LinesAreAppended) {
  plat::testing::Sandbox box;
  AppendCodeLine(".\\images\\f0000000.tif", "E:123456789:");
  AppendCodeLine(".\\images\\f0000001.tif", "E;42;");
  EXPECT_EQ(box.readFile("tarnwell.mcr"),
            ".\\images\\f0000000.tif => E:123456789:\r\n.\\images\\f0000001.tif => E;42;\r\n");
}

// The item number of win.ini or the panel: a negative number is 0, and
// one beyond the batch printer's int counter is that counter's largest.
TEST(ItemNumber, KeptWithinTheBatchCountersRange) {
  struct Case {
    const char* text;
    long want;
  };
  const Case cases[] = {
      {"12", 12},
      {"0", 0},
      {"-5", 0},
      {"", 0},
      {nullptr, 0},
      {"abc", 0},
      {"2147483647", 2147483647},
      {"2147483648", 2147483647},   // one past the counter
      {"99999999999999999999", 2147483647},
  };
  for (const Case& c : cases) EXPECT_EQ(ItemNumberOf(c.text), c.want) << (c.text ? c.text : "(null)");
}

TEST(StatusTexts, TheApplicationsOwnTable) {
  EXPECT_STREQ(AppStatusTextOf(-5), "No SCSI ASPI Manager");
  EXPECT_STREQ(AppStatusTextOf(-212), "Please Load More Documents -- Input Feeder is Empty");
  EXPECT_STREQ(AppStatusTextOf(-644), "Error Franker Not Available");
  EXPECT_STREQ(AppStatusTextOf(-227), "Error MICR Parsing Error");
  EXPECT_EQ(AppStatusTextOf(-999), nullptr);
}

// Every code of the program's table with its text, pinned in
// tests/app/status_texts_pinned.txt; no other code has a text there.
TEST(StatusTexts, EveryCodeReadsAsPinned) {
  std::string got;
  for (int code = -100000; code <= 100000; ++code)
    if (const char* text = AppStatusTextOf(code)) got += std::to_string(code) + "\t" + text + "\n";
  EXPECT_TRUE(testsupport::MatchesPinned(got, std::string(QUOR_SOURCE_DIR) + "/tests/app/status_texts_pinned.txt"));
}

}  // namespace
