// The expected-document table: the look-up's two passes over rows and
// lines, and the setter's sizes, defaults and refusals.
#include "core/zrnscan_expect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "api/include/quorapi.h"
#include "core/apilog.h"
#include "core/exception_table.h"
#include "platform/testing/sandbox.h"

namespace {

// Drives the expected-document table through its look-up, ZRNScanExpectFind, and its setter,
// ZRNScanExpectSet, and reads the outcome from the one table funcExceptionTable hands out. The
// look-up tests write rows straight into that table, so they don't depend on the setter's checks.
// The table and the log level outlive a test, so the fixture resets both around each one. Rows
// count from 1 in the setter's argument, but from 0 in the array and in the look-up's answer.
struct Row {
  const char* routing;
  const char* account;
};

class ExpectTable : public ::testing::Test {
 protected:
  void SetUp() override {
    Empty();
    funcSetLogLevel(0);
  }
  void TearDown() override {
    Empty();
    funcSetLogLevel(2);
  }
  // Pointer and count are reset together, so no stale count is left beside freed rows. An already
  // empty table is fine, since delete[] accepts null.
  static void Empty() {
    ZRNScanExceptionTable& t = funcExceptionTable();
    delete[] t.rows;
    t = ZRNScanExceptionTable{};
  }
  static void Fill(const std::vector<Row>& rows) {
    Empty();
    ZRNScanExceptionTable& t = funcExceptionTable();
    // The trailing () zeroes the rows: shorter texts get their NUL from it, and the fields not
    // filled here read 0.
    t.rows = new ZRNScanException[rows.size()]();
    t.count = static_cast<int>(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      // A text of 16 characters fills its field without a NUL.
      std::memcpy(t.rows[i].routing, rows[i].routing, std::min<std::size_t>(16, std::strlen(rows[i].routing)));
      std::memcpy(t.rows[i].account, rows[i].account, std::min<std::size_t>(16, std::strlen(rows[i].account)));
    }
  }
  // The reference points into the current array and dies with it at the next Empty or Fill.
  static const ZRNScanException& At(int i) { return funcExceptionTable().rows[i]; }
};

// The first pass looks for routing and account anywhere in the line, in either order; an empty
// text counts as found. The search doesn't back up: in ":1123:" the second 1 breaks the match of
// "123" begun by the first and isn't tried as a new start, so the row is missed.
TEST_F(ExpectTable, FindWalksBothPasses) {
  struct Case {
    const char* what;
    std::vector<Row> rows;
    const char* line;
    int index;
  } cases[] = {
      {"routing found", {{"021000089", ""}}, ":021000089: 1;", 0},
      {"a mismatch is not tried again as the first character", {{"123", ""}}, ":1123:", -1},
      {"the same text found later", {{"123", ""}}, ":1123: 123", 0},
      {"both texts, account first", {{"555", "021"}}, ":021: 555;", 0},
      {"account missing", {{"555", "021"}}, ":022: 555;", -1},
      {"both empty match any line", {{"", ""}}, "x", 0},
      {"but not an empty line", {{"", ""}}, "", -1},
      {"empty routing, account found", {{"", "77"}}, "a77", 0},
      {"default routing: nine '=' in a row", {{"=========", ""}}, "A==========B", 0},
      {"eight are not enough", {{"=========", ""}}, "====-=====", -1},
      {"first match wins", {{"0210", ""}, {"021000089", ""}}, ":021000089:", 0},
      {"later rows are tried", {{"999", ""}, {"021000089", ""}}, ":021000089:", 1},
      {"one digit changed, after blanks", {{":021000089:", ""}}, "  :021000080: 1234<", 0},
      {"two digits changed", {{":021000089:", ""}}, "  :021000000: 1234<", -1},
      {"only at the start", {{":021000089:", ""}}, "1 :021000080: 1234<", -1},
      {"the line too short", {{":021000089:", ""}}, " :02100008", -1},
      {"the line ends at the changed digit", {{":021000089:", ""}}, ":02100008X", -1},
      {"changed in the last character", {{":021000089:", ""}}, ":021000089;", 0},
      {"no second pass with an account", {{":021000089:", "1234"}}, ":021000080: 1234<", -1},
      {"no second pass for 10 characters", {{":02100008:", ""}}, ":02100009:", -1},
      {"the first pass over every row comes first",
       {{":021000089:", ""}, {"1234", ""}}, "  :021000080: 1234<", 1},
      {"a row using all 16 bytes", {{"0123456789ABCDEF", ""}}, "x0123456789ABCDEFx", 0},
  };
  // The second pass forgives one wrong character, for a row with no account whose 11-character
  // routing stands at the line's start after blanks. ":021000080:" differs from ":021000089:" in
  // one place and matches; ":021000000:" differs in two and doesn't. It runs only once the first
  // pass has failed on the whole table, so an exact "1234" in row 1 beats a near match in row 0.
  for (const auto& c : cases) {
    Fill(c.rows);
    EXPECT_EQ(ZRNScanExpectFind(c.line), c.index) << c.what << ": " << c.line;
  }
  EXPECT_EQ(ZRNScanExpectFind(nullptr), -1);
  Empty();
  EXPECT_EQ(ZRNScanExpectFind("anything"), -1);
}

TEST_F(ExpectTable, SetResizesTheTable) {
  Fill({{"a", ""}, {"b", ""}, {"c", ""}, {"d", ""}, {"e", ""}});
  // Going from five rows to three drops the old contents, even of the two rows this call doesn't
  // name: they come back as fillers with method 0.
  EXPECT_EQ(ZRNScanExpectSet(3, 2, "021000089", "12", 2, 60, 5, 0x20), 0);
  ASSERT_EQ(funcExceptionTable().count, 3);
  EXPECT_STREQ(At(0).routing, "==========");
  EXPECT_STREQ(At(2).routing, "==========");
  EXPECT_STREQ(At(0).account, "");
  EXPECT_EQ(At(0).method, 0);
  const ZRNScanException& r = At(1);
  EXPECT_STREQ(r.routing, "021000089");
  EXPECT_STREQ(r.account, "12");
  EXPECT_EQ(r.method, 2);
  EXPECT_EQ(r.min, 60);
  EXPECT_EQ(r.contrast, 5);
  EXPECT_EQ(r.options, 0x20);

  // The same count keeps the other rows.
  EXPECT_EQ(ZRNScanExpectSet(3, 3, "777", "", 1, 0, 700, -1), 0);
  EXPECT_STREQ(At(1).routing, "021000089");
  EXPECT_STREQ(At(2).routing, "777");
  EXPECT_EQ(At(2).options, -1);
  EXPECT_EQ(ZRNScanExpectFind(":021000089: 12;"), 1);

  // Count 0 empties the table.
  EXPECT_EQ(ZRNScanExpectSet(0, 0, nullptr, nullptr, 0, 0, 0, 0), 0);
  EXPECT_EQ(funcExceptionTable().count, 0);
  // With count 0, row 0 and null texts are accepted, though both are refused when there is a row
  // to fill.
  EXPECT_EQ(funcExceptionTable().rows, nullptr);
  EXPECT_EQ(ZRNScanExpectFind(":021000089: 12;"), -1);
  EXPECT_EQ(ZRNScanExpectSet(1, 1, "5", "", 1, 0, 600, 0), 0);
  EXPECT_EQ(funcExceptionTable().count, 1);
}

TEST_F(ExpectTable, SetRefusesCountsAndRowsOutOfRange) {
  Fill({{"a", ""}, {"b", ""}});
  // The pair 5, 6 has a good count but a bad row, so the row must be checked before the table is
  // resized, or the two old rows would be lost.
  for (auto [count, row] : {std::pair{-1, 1}, std::pair{101, 1}, std::pair{2, 0}, std::pair{2, 3},
                            std::pair{5, 6}, std::pair{5, -1}}) {
    EXPECT_EQ(ZRNScanExpectSet(count, row, "021", "", 1, 0, 600, 0), -102) << count << "," << row;
    ASSERT_EQ(funcExceptionTable().count, 2);
    EXPECT_STREQ(At(0).routing, "a");
    EXPECT_STREQ(At(1).routing, "b");
  }
  EXPECT_EQ(ZRNScanExpectSet(100, 100, "021", "", 1, 0, 600, 0), 0);
  EXPECT_EQ(funcExceptionTable().count, 100);
}

// Unlike a bad count or row, a bad field doesn't stop the write: the answer is -102, yet the row
// is stored with a default in that field. A text too long is dropped whole, not cut: 15 characters
// are kept, 16 give the default.
TEST_F(ExpectTable, SetReplacesFieldsOutOfRange) {
  const std::string r15(15, 'R'), r16(16, 'R'), a15(15, 'A'), a16(16, 'A');
  struct Case {
    const char* routing;
    const char* account;
    int method, min, contrast;
    int result;
    std::string routingSet, accountSet;
    int methodSet, minSet, contrastSet;
  } cases[] = {
      {"021", "", 1, 0, 600, 0, "021", "", 1, 0, 600},
      {r15.c_str(), a15.c_str(), 3, 255, 9, 0, r15, a15, 3, 255, 9},
      {"", "", 1, 0, 600, -102, "=========", "", 1, 0, 600},
      {nullptr, "", 1, 0, 600, -102, "=========", "", 1, 0, 600},
      {r16.c_str(), "", 1, 0, 600, -102, "=========", "", 1, 0, 600},
      {"021", nullptr, 1, 0, 600, -102, "021", "", 1, 0, 600},
      {"021", a16.c_str(), 1, 0, 600, -102, "021", "", 1, 0, 600},
      {"021", "", 0, 0, 600, -102, "021", "", 1, 0, 600},
      {"021", "", 4, 0, 5, -102, "021", "", 1, 0, 600},  // method 1 then checks the contrast
      {"021", "", 1, -1, 600, -102, "021", "", 1, 0, 600},
      {"021", "", 1, 256, 600, -102, "021", "", 1, 0, 600},
      {"021", "", 1, 0, 150, -102, "021", "", 1, 0, 600},
      {"021", "", 1, 0, 1025, -102, "021", "", 1, 0, 600},
      {"021", "", 1, 0, 200, 0, "021", "", 1, 0, 200},
      {"021", "", 2, 70, 20, 0, "021", "", 2, 70, 10},   // replaced without a word
      {"021", "", 3, 0, 1, 0, "021", "", 3, 0, 10},
      {"021", "", 2, 0, 13, 0, "021", "", 2, 0, 13},
  };
  // Method is settled before contrast, whose range depends on it. Method 4 with contrast 5 becomes
  // method 1, for which 5 is out of range and turns into 600. Methods 2 and 3 replace a bad
  // contrast with 10 and still answer 0: 20 becomes 10, while 13 stays.
  for (const auto& c : cases) {
    EXPECT_EQ(ZRNScanExpectSet(2, 2, c.routing, c.account, c.method, c.min, c.contrast, 0x81), c.result)
        << (c.routing ? c.routing : "(null)") << " " << c.method << " " << c.min << " " << c.contrast;
    const ZRNScanException& r = At(1);
    EXPECT_EQ(r.routing, c.routingSet);
    EXPECT_EQ(r.account, c.accountSet);
    EXPECT_EQ(r.method, c.methodSet);
    EXPECT_EQ(r.min, c.minSet);
    EXPECT_EQ(r.contrast, c.contrastSet);
    EXPECT_EQ(r.options, 0x81);
  }
}

// The look-up's entry line and the line of the pass that matched.
TEST_F(ExpectTable, FindLogsItsLineAndMatch) {
  plat::testing::DebugCapture debug;
  Fill({{"999", ""}, {":021000089:", ""}, {"1234", ""}});
  const auto texts = [&] {
    std::vector<std::string> out;
    // The first eight characters of a captured line are left out of the comparison; substr throws
    // if a line is shorter than that.
    for (const auto& line : debug.lines()) out.push_back(line.substr(8));
    // Clearing here lets the next check see only the lines of its own call.
    debug.clear();
    return out;
  };
  ZRNScanExpectFind("x1234");
  EXPECT_TRUE(texts().empty()) << "level 0 logs nothing";
  funcSetLogLevel(1);
  ZRNScanExpectFind("x1234");
  EXPECT_EQ(texts(), (std::vector<std::string>{" -- ZRNScanExpectFind [x1234]", " -- Index 2 [x1234]"}));
  // The last digit differs from row 1's routing, so the second pass finds it and logs
  // FindErrorIndex instead of Index. The line is logged with its leading blank.
  ZRNScanExpectFind(" :021000088:");
  EXPECT_EQ(texts(), (std::vector<std::string>{" -- ZRNScanExpectFind [ :021000088:]",
                                               " -- FindErrorIndex 1 [ :021000088:]"}));
  ZRNScanExpectFind("none");
  EXPECT_EQ(texts(), (std::vector<std::string>{" -- ZRNScanExpectFind [none]"}));
}

}  // namespace
