// What the best-image scan keeps between calls: the optical code line it
// hands out, and its work buffers.
#include <gtest/gtest.h>

#include <string>

#include "core/backend.h"
#include "api/zrnscan/zrnscan_buffers.h"
#include "api/zrnscan/zrnscan_kept.h"

namespace {

class KeptLine : public ::testing::Test {
 protected:
  void SetUp() override { funcZRNScanClearOCR(); }
  void TearDown() override { funcZRNScanClearOCR(); }
};

TEST_F(KeptLine, CopiedOutWhole) {
  char text[256] = "stale", confidences[256] = "stale";
  EXPECT_EQ(ZRNScanGetOCRMICR(text, confidences), 0);
  EXPECT_STREQ(text, "");
  EXPECT_STREQ(confidences, "");

  funcZRNScanKeepOCR(":021000089:", "44444444444");
  EXPECT_EQ(ZRNScanGetOCRMICR(text, confidences), 11);
  EXPECT_STREQ(text, ":021000089:");
  EXPECT_STREQ(confidences, "44444444444");
  EXPECT_EQ(ZRNScanGetOCRMICR(nullptr, confidences), 11);
  EXPECT_EQ(ZRNScanGetOCRMICR(text, nullptr), 11);
}

// The line is 255 characters at most: a buffer of 256 always holds it.
TEST_F(KeptLine, BoundedTo255Characters) {
  const std::string longText(400, '1'), longConfidences(300, '4');
  funcZRNScanKeepOCR(longText.c_str(), longConfidences.c_str());
  char text[256], confidences[256];
  EXPECT_EQ(ZRNScanGetOCRMICR(text, confidences), 255);
  EXPECT_EQ(std::string(text), longText.substr(0, 255));
  EXPECT_EQ(std::string(confidences), longConfidences.substr(0, 255));
  funcZRNScanKeepOCR("1", nullptr);
  EXPECT_EQ(ZRNScanGetOCRMICR(text, confidences), 1);
  EXPECT_STREQ(confidences, "");
}

class WorkBuffers : public ::testing::Test {
 protected:
  void SetUp() override { ZRNScanReleaseMemory(); }
  void TearDown() override { ZRNScanReleaseMemory(); }
};

// The gray buffers start at the model's size, the larger where the
// connected family says the model has the larger images (which models do
// is the family's: tests/devices); the others are sized when a document
// needs them.
TEST_F(WorkBuffers, GrayBuffersStartAtTheModelsSize) {
  ScannerBackEnd family{};
  family.modelHas = [](int model, ScannerTrait trait) { return trait == kTraitLargeImages && model == 30; };
  funcSelectBackEnd(&family);
  struct Case { int model; std::size_t gray; } cases[] = {{220, 4'500'000}, {30, 11'500'000}};
  for (const auto& c : cases) {
    ASSERT_EQ(funcZRNScanAllocateBuffers(c.model), 0);
    const ZRNScanWorkBuffers& b = funcZRNScanBuffers();
    ASSERT_NE(b.frontGray, nullptr);
    ASSERT_NE(b.rearGray, nullptr);
    EXPECT_EQ(b.frontGraySize, c.gray) << c.model;
    EXPECT_EQ(b.rearGraySize, c.gray) << c.model;
    EXPECT_EQ(b.bwWork, nullptr);
    EXPECT_EQ(b.resample, nullptr);
    // Kept, whatever the model of a later call.
    unsigned char* front = b.frontGray;
    ASSERT_EQ(funcZRNScanAllocateBuffers(c.model == 30 ? 220 : 30), 0);
    EXPECT_EQ(b.frontGray, front);
    EXPECT_EQ(b.frontGraySize, c.gray);
    ZRNScanReleaseMemory();
    EXPECT_EQ(b.frontGray, nullptr);
    EXPECT_EQ(b.rearGray, nullptr);
    EXPECT_EQ(b.frontGraySize + b.rearGraySize + b.bwWorkSize + b.bwKeptSize + b.resampleSize, 0u);
    EXPECT_EQ(b.frontPlan.prepared, nullptr);
  }
  ZRNScanReleaseMemory();  // twice is harmless
  funcSelectBackEnd(nullptr);
}

// A buffer grows to what a document needs, keeping what it holds, and
// never shrinks.
TEST_F(WorkBuffers, GrowKeepingWhatTheyHold) {
  ZRNScanWorkBuffers& b = funcZRNScanBuffers();
  ASSERT_TRUE(funcZRNScanReserve(b.bwWork, b.bwWorkSize, 100));
  ASSERT_NE(b.bwWork, nullptr);
  EXPECT_EQ(b.bwWorkSize, 100u);
  for (int i = 0; i < 100; ++i) b.bwWork[i] = static_cast<unsigned char>(i);
  ASSERT_TRUE(funcZRNScanReserve(b.bwWork, b.bwWorkSize, 1'000'000));
  EXPECT_EQ(b.bwWorkSize, 1'000'000u);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(b.bwWork[i], i);
  ASSERT_TRUE(funcZRNScanReserve(b.bwWork, b.bwWorkSize, 10));
  EXPECT_EQ(b.bwWorkSize, 1'000'000u);
}

}  // namespace
