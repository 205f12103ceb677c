// Every status the library answers with a text of its own, pinned: the
// text QUORGetStatusText gives, the severity, whether the failure report's
// table has it and whether it is reported, and the text the report uses.
// The pinned lines are in tests/api/pinned/status.txt; every code between
// them reads as a code the library never answers.
#include <gtest/gtest.h>

#include <climits>
#include <sstream>
#include <string>

#include "api/include/quorapi.h"
#include "core/status.h"
#include "tests/support/pinned_text.h"

namespace {

std::string Line(int code) {
  std::ostringstream s;
  s << code << '\t' << QUORGetStatusSeverity(code) << '\t' << QUORIsKnownStatus(code) << '\t'
    << QUORIsReportedStatus(code) << '\t' << QUORGetStatusText(code) << '\t' << funcStatusText(code) << '\n';
  return s.str();
}

TEST(StatusPinned, EveryCodeReadsAsPinned) {
  const std::string never = Line(-999);
  ASSERT_EQ(never, "-999\t10\t0\t1\tUnknown Error\tUnknown Error\n");
  std::string got;
  for (int code = -1000; code <= 1; ++code) {
    const std::string line = Line(code);
    if (line.substr(line.find('\t')) != never.substr(never.find('\t'))) got += line;
  }
  EXPECT_TRUE(testsupport::MatchesPinned(got, std::string(QUOR_SOURCE_DIR) + "/tests/api/pinned/status.txt"));
  for (int code : {INT_MIN, -1001, -100000}) {
    const std::string line = Line(code);
    EXPECT_EQ(line.substr(line.find('\t')), never.substr(never.find('\t'))) << code;
  }
  for (int code : {2, 903070, INT_MAX})
    EXPECT_EQ(Line(code), std::to_string(code) + "\t10\t0\t1\tSuccess\tUnknown Error\n") << code;
}

}  // namespace
