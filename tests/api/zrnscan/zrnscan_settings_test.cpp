// The best-image scan's settings as it reads them from the store: the
// contrasts kept in their ranges (a start outside 200..1000 becomes 450,
// an end outside it 1000, an increment below 50 becomes 150), the end
// never below the start, the quality settings as they are, those the
// quality runs and the optical reads follow, and those of the code-line
// combination and of the conversions and files as they are.
#include <gtest/gtest.h>

#include "core/param_ids.h"
#include "core/param_store.h"
#include "core/state.h"
#include "api/zrnscan/zrnscan_call.h"

namespace {

class ZRNScanSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override { funcResetParamStore(); }
  void TearDown() override { funcResetParamStore(); }
  static void Store(int id, int value) { funcFindParamRow(id)->value = value; }
};

TEST_F(ZRNScanSettingsTest, ContrastsAreKeptInTheirRanges) {
  struct Case {
    int start, end, increment;
    int wantStart, wantEnd, wantIncrement;
  } cases[] = {
      {450, 750, 150, 450, 750, 150},    {200, 1000, 50, 200, 1000, 50},
      {199, 1001, 49, 450, 1000, 150},   {1001, 199, 0, 450, 1000, 150},
      {0, 0, -5, 450, 1000, 150},        {700, 500, 100000, 700, 700, 100000},
      {-2147483647 - 1, 2147483647, 51, 450, 1000, 51},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << " " << c.end << " " << c.increment);
    Store(147, c.start);
    Store(148, c.end);
    Store(149, c.increment);
    const ZRNScanSettings s = funcZRNScanReadSettings();
    EXPECT_EQ(s.startContrast, c.wantStart);
    EXPECT_EQ(s.endContrast, c.wantEnd);
    EXPECT_EQ(s.incrementContrast, c.wantIncrement);
  }
}

TEST_F(ZRNScanSettingsTest, QualitySettingsAsStored) {
  const int ids[] = {146, 151, 152, 153, 154, 155, 156};
  for (int i = 0; i < 7; ++i) Store(ids[i], 100 * i - 50);
  const ZRNScanSettings s = funcZRNScanReadSettings();
  EXPECT_EQ(s.iqaMask, static_cast<std::uint32_t>(-50));
  EXPECT_EQ(s.maxSpeckles, 50);
  EXPECT_EQ(s.minQuality, 150);
  EXPECT_EQ(s.maxBentCorner, 250);
  EXPECT_EQ(s.maxRawDensity, 350);
  EXPECT_EQ(s.maxTiffImageSize, 450);
  EXPECT_EQ(s.options, 550);
}

// The verify log as stored; the gray threshold and the Hong Kong rules as
// the image calls follow them (a scan runs initialised).
TEST_F(ZRNScanSettingsTest, QualityRunAndReadSettingsAsTheImageCallsFollowThem) {
  Store(117, 2);
  Store(118, 120);
  Store(142, 1);
  g_bInitialised = true;
  ZRNScanSettings s = funcZRNScanReadSettings();
  EXPECT_EQ(s.iqa.verifyLog, 2);
  EXPECT_EQ(s.iqa.grayThreshold, 120);
  EXPECT_EQ(s.hongKongRules, 1);
  g_bInitialised = false;
  s = funcZRNScanReadSettings();
  EXPECT_EQ(s.iqa.verifyLog, 2);
  EXPECT_EQ(s.iqa.grayThreshold, 96);
  EXPECT_EQ(s.hongKongRules, 0);
}

// The code-line combinations of the scan follow the combination settings
// as stored when the call starts.
TEST_F(ZRNScanSettingsTest, CombinationSettingsAsStored) {
  Store(107, 3);
  Store(142, 4);
  Store(157, 5);
  Store(187, 6);
  Store(117, 7);
  funcSetParamString(159, "MRV");
  const MICRVerifySettings s = funcZRNScanReadSettings().micr;
  EXPECT_EQ(s.format.format, 3);
  EXPECT_STREQ(s.format.method, "MRV");
  EXPECT_EQ(s.hongKong, 4);
  EXPECT_EQ(s.lowConfidence, 5);
  EXPECT_EQ(s.skipDropOut, 6);
  EXPECT_EQ(s.verifyLog, 7);
}

// The settings of the conversions and files the call makes, as stored.
TEST_F(ZRNScanSettingsTest, ConversionAndFileSettingsAsStored) {
  Store(kParamResolution, 4);
  Store(kParamCropThreshold, 91);
  Store(kParamThresholdRedFilter, 2);
  Store(kParamJpegQuality, 33);
  Store(kParamTiffMicrTag, 0);
  const ZRNScanSettings s = funcZRNScanReadSettings();
  EXPECT_EQ(s.grayBW.resolution, 4);
  EXPECT_EQ(s.grayBW.cropThreshold, 91);
  EXPECT_EQ(s.redFilter, 2);
  EXPECT_EQ(s.files.jpegQuality, 33);
  EXPECT_FALSE(s.files.micrTag);
  EXPECT_FALSE(s.grayBW.micrTag);
}

}  // namespace
