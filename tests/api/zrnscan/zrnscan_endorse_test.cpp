// The best-image scan's endorsement records: which side a call sets, what
// parameter 170 becomes, the bounds of the texts, and the stamps of one
// document after another.
#include "api/zrnscan/zrnscan_endorse.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/include/quorapi.h"
#include "core/param_store.h"
#include "platform/testing/sandbox.h"
#include "tests/imaging/imaging_support.h"

namespace {

using imaging_test::AsRaw;

constexpr int kParam = 170;

int Set(const char* text, int side, int counter = 1, int x = 0, const char* face = "Arial") {
  return ZRNScanSetEndorsement(text, 0, side, counter, 2, 20, x, 3, 1, 0, 0, 0, 10, 20, 30, face);
}

const VirtualEndorsementSettings& Front() { return funcZRNScanEndorsement(kEndorseFront); }
const VirtualEndorsementSettings& Rear() { return funcZRNScanEndorsement(kEndorseRear); }

class ScanEndorsement : public ::testing::Test {
 protected:
  void SetUp() override {
    funcResetParamStore();
    Set(nullptr, 0);
  }
  void TearDown() override {
    Set(nullptr, 0);
    funcResetParamStore();
  }
  // A parameter change may reach the device configuration file in the
  // current directory: the sandbox's.
  plat::testing::Sandbox sandbox_;
};

TEST_F(ScanEndorsement, SidesAndParameter) {
  EXPECT_EQ(Set("F %d", 3, 5, 11), 1);
  EXPECT_EQ(funcGetParam(kParam), 1);
  EXPECT_STREQ(Front().textFormat, "F %d");
  EXPECT_STREQ(Front().fontFace, "Arial");
  EXPECT_EQ(Front().enabled, 1);
  EXPECT_EQ(Front().counter, 5);
  EXPECT_EQ(Front().increment, 2);
  EXPECT_EQ(Front().fontHeight, 20);
  EXPECT_EQ(Front().x, 11);
  EXPECT_EQ(Front().y, 3);
  EXPECT_EQ(Front().bold, 1);
  EXPECT_EQ(Front().red, 10);
  EXPECT_EQ(Front().green, 20);
  EXPECT_EQ(Front().blue, 30);
  EXPECT_STREQ(Rear().textFormat, "") << "side 3 sets the front only";

  EXPECT_EQ(Set("R %d", 2, 9), 1);
  EXPECT_EQ(funcGetParam(kParam), 3);
  EXPECT_STREQ(Rear().textFormat, "R %d");
  EXPECT_EQ(Rear().enabled, 3);
  EXPECT_EQ(Rear().counter, 9);
  EXPECT_STREQ(Front().textFormat, "F %d");

  // No text switches the side off and keeps its record.
  EXPECT_EQ(Set("", 1), 1);
  EXPECT_EQ(funcGetParam(kParam), 2);
  EXPECT_STREQ(Front().textFormat, "F %d");
  EXPECT_EQ(Set(nullptr, 2), 1);
  EXPECT_EQ(funcGetParam(kParam), 0);
  EXPECT_STREQ(Rear().textFormat, "R %d");

  // Side bits 0 clear everything.
  Set("F", 1);
  Set("R", 2);
  EXPECT_EQ(Set("ignored", 4), 1);
  EXPECT_EQ(funcGetParam(kParam), 0);
  EXPECT_STREQ(Front().textFormat, "");
  EXPECT_STREQ(Rear().textFormat, "");
  EXPECT_EQ(Front().counter, 0);
}

TEST_F(ScanEndorsement, TextsAreBounded) {
  const std::string text(300, 't'), face(200, 'f');
  Set(text.c_str(), 1, 0, 0, face.c_str());
  EXPECT_EQ(std::string(Front().textFormat), text.substr(0, 255));
  EXPECT_EQ(std::string(Front().fontFace), face.substr(0, 127));
  Set("x", 2, 0, 0, nullptr);
  EXPECT_STREQ(Rear().fontFace, "");
}

// Each document stamps the sides switched on, each with its own counter.
TEST_F(ScanEndorsement, EachDocumentStampsAndSteps) {
  const auto white = imaging_test::MakeRaw(400, 60, 8, 200, [](int, int) { return 255u; });
  const auto expected = [&](const char* text, int x) {
    auto image = white;
    EXPECT_EQ(ZRNVirtualEndorsement(AsRaw(image), text, 20, x, 3, 1, 0, 0, 0, 10, 20, 30, "Arial"), 0);
    return image;
  };
  Set("No %d%s", 1, 7, 5);
  Set("%n%d", 2, 40, -1);
  for (const char* want : {"No 7%s", "No 9%s"}) {
    auto front = white, rear = white;
    funcZRNScanEndorse(AsRaw(front), AsRaw(rear));
    EXPECT_EQ(front, expected(want, 5));
  }
  EXPECT_EQ(Front().counter, 11);
  EXPECT_EQ(Rear().counter, 44);

  // A side switched off is neither stamped nor stepped.
  funcSetParam(kParam, 2);
  auto front = white, rear = white;
  funcZRNScanEndorse(AsRaw(front), AsRaw(rear));
  EXPECT_EQ(front, white);
  EXPECT_EQ(rear, expected("%n44", -1));
  EXPECT_EQ(Front().counter, 11);
  EXPECT_EQ(Rear().counter, 46);
}

}  // namespace
