// The small calls of the C interface that answer without a scanner: the
// version, and which status codes a report leaves out.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "api/include/quorapi.h"

namespace {

TEST(VersionCalls, AnswerTheirConstants) {
  EXPECT_EQ(QUORGetAPIVersion(), 915);
  EXPECT_EQ(QUORGetScannerSupportedMask(), 0x7FC);
  char date[16];
  std::fill(std::begin(date), std::end(date), 'x');
  EXPECT_EQ(QUORGetAPIDate(date), 10);
  EXPECT_STREQ(date, "2009:07:11");
  EXPECT_EQ(date[11], 'x');
  EXPECT_EQ(QUORGetAPIDate(nullptr), -102);
}

TEST(StatusCalls, TextsSeveritiesAndTheOneCodeNeverReported) {
  EXPECT_STREQ(QUORGetStatusText(-217), "Error Double Feed Detected");
  EXPECT_EQ(QUORGetStatusSeverity(-217), 5);
  EXPECT_EQ(QUORIsKnownStatus(-217), 1);
  EXPECT_STREQ(QUORGetStatusText(-608), "Error All Ten Application Callbacks In Use");
  EXPECT_STREQ(QUORGetStatusText(-557), "Error Rivuzada.ini Not Found");
  EXPECT_STREQ(QUORGetStatusText(-999), "Unknown Error");
  EXPECT_STREQ(QUORGetStatusText(QUOR_STATUS_OK), "Success");
  EXPECT_STREQ(QUORGetStatusText(QUOR_STATUS_DONE), "Success");
  EXPECT_EQ(QUORGetStatusSeverity(-608), 10);
  EXPECT_EQ(QUORIsKnownStatus(-608), 0);
  EXPECT_EQ(QUORIsReportedStatus(-212), 0);
  for (int code : {-217, -220, -125, -608, 0, 1}) EXPECT_EQ(QUORIsReportedStatus(code), 1) << code;
}

// The weights and the count of known codes the header gives: 5 for the
// document's own failures, -235 among them; 91 codes in the table.
TEST(StatusCalls, SeveritiesAndTheKnownCodesAsDocumented) {
  const struct {
    int code, severity;
  } weights[] = {{-212, 1}, {-216, 3}, {-217, 5}, {-220, 5}, {-227, 5}, {-235, 5}, {-233, 10}, {-557, 10}, {0, 10}};
  for (const auto& w : weights) EXPECT_EQ(QUORGetStatusSeverity(w.code), w.severity) << w.code;
  int known = 0;
  for (int code = -1000; code <= 1; ++code) known += QUORIsKnownStatus(code);
  EXPECT_EQ(known, 91);
  EXPECT_EQ(QUORIsKnownStatus(QUOR_STATUS_PREVIOUS_JOB), 1);
}

}  // namespace
