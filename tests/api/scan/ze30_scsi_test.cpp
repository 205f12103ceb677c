// A ZE30 answering on SCSI, driven end to end through the RK400 device
// library's stand-in: initialisation finds it there, and the status,
// scan and eject calls go to the RK400 back end that initialisation
// selected (the RK200 back end is not connected).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "api/include/quorapi.h"
#include "core/backend.h"
#include "core/state.h"
#include "devices/rk400/rk400_backend.h"
#include "devices/rk400/rk400_cfg_file.h"
#include "devices/rk400/rk4dll.h"
#include "platform/devices/rk4dll/rk4dll_sim.h"
#include "platform/devices/zo2viv/zo2viv_sim.h"
#include "platform/profile.h"
#include "platform/testing/sandbox.h"
#include "tests/api/scan/capture_fixture.h"

namespace {

class Ze30OnScsiTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override { capturetest::SetUpScsiScanner(sandbox_, rk4dll::Model::Ze30, GetParam()); }
  void TearDown() override { capturetest::TearDownScsiScanner(); }
  static bool Called(rk4dll::Call call) { return rk4dll::CountCalls(call) > 0; }

  plat::testing::Sandbox sandbox_;
};

// The ini names the RK400 family (400) or the ZE30 itself (30); either
// way the scanner is found on SCSI.
INSTANTIATE_TEST_SUITE_P(ConfiguredTypes, Ze30OnScsiTest, ::testing::Values(400, 30));

TEST_P(Ze30OnScsiTest, StatusScanAndEjectGoThroughTheRK400Library) {
  ASSERT_EQ(QUORInit(), 1);
  EXPECT_EQ(g_iScannerType, 30);
  EXPECT_EQ(&funcBackEnd(), &kSCSIScannerBackEnd);
  EXPECT_EQ(QUORGetScannerType(), 30);

  rk4dll::LoadDeck({rk4dll::PlainDocument(0), rk4dll::PlainDocument(1)});
  rk4dll::ClearCallLog();
  EXPECT_EQ(QuorStatus(), 1);
  EXPECT_TRUE(Called(rk4dll::Call::GetStatus));

  char frontSize[16], rearSize[16], line[128], length[16];
  ASSERT_EQ(RIVUZada(7, ".\\images\\f.tif", frontSize, ".\\images\\b.tif", rearSize, line, length), 0);
  EXPECT_TRUE(Called(rk4dll::Call::ScanDocToMem) || Called(rk4dll::Call::ScanDoc));
  EXPECT_GT(std::stoi(frontSize), 0);
  EXPECT_GT(std::stoi(rearSize), 0);
  EXPECT_TRUE(sandbox_.exists(".\\images\\f.tif"));
  EXPECT_TRUE(sandbox_.exists(".\\images\\b.tif"));
  EXPECT_EQ(rk4dll::FedDocuments().size(), 1u);
  EXPECT_GT(std::stoi(length), 0);

  rk4dll::ClearCallLog();
  EXPECT_EQ(QUOREjectDocument(), 0);
  EXPECT_TRUE(Called(rk4dll::Call::Eject));
  // Nothing went to the RK200 device library.
  EXPECT_EQ(zo2viv::CountCalls(zo2viv::Call::EnableScan), 0);
  EXPECT_EQ(QUORExit(), 1);
}

// The file calls' names are checked before the feed on this family too,
// and a scan that fails after the device wrote its files (route D, the
// device's own files) or after the library wrote them (route F, here as
// BMP) leaves nothing under the names.
TEST_P(Ze30OnScsiTest, RefusedNamesFeedNothingAndFailedScansLeaveNoFiles) {
  ASSERT_EQ(QUORInit(), 1);
  rk4dll::Document late = rk4dll::PlainDocument(0);
  late.faults.pocketTimeout = true;   // everything delivered, then 62119
  rk4dll::LoadDeck({late, late, rk4dll::PlainDocument(2)});
  char frontSize[16], rearSize[16], line[128], length[16];
  EXPECT_EQ(RIVUZada(7, ".\\images\\f.tif", frontSize, ".\\images\\f.tif", rearSize, line, length), -103);
  EXPECT_EQ(RIVUZada(7, ".\\nowhere\\f.tif", frontSize, ".\\images\\b.tif", rearSize, line, length), -105);
  EXPECT_EQ(RIVUZadaGray(7, ".\\images\\f.gif", frontSize, ".\\images\\b.gif", rearSize, line, length, 5), -104);
  EXPECT_TRUE(rk4dll::FedDocuments().empty());
  EXPECT_EQ(rk4dll::FeederCount(), 3u);
  std::size_t fed = 0;
  for (int format : {0, 3}) {
    EXPECT_EQ(RIVUZadaGray(7, ".\\images\\f.tif", frontSize, ".\\images\\b.tif", rearSize, line, length, format),
              -602)
        << format;
    EXPECT_EQ(rk4dll::FedDocuments().size(), ++fed);
    EXPECT_STREQ(frontSize, "0");
    EXPECT_TRUE(std::filesystem::is_empty(sandbox_.hostPath(".\\images"))) << format;
    EXPECT_EQ(QuorStatus(), -602) << "the device's error, cleared by the status check";
  }
  ASSERT_EQ(RIVUZadaGray(7, ".\\images\\f.tif", frontSize, ".\\images\\b.tif", rearSize, line, length, 0), 0);
  EXPECT_GT(std::stoi(frontSize), 0);
  EXPECT_TRUE(sandbox_.exists(".\\images\\f.tif"));
  EXPECT_TRUE(sandbox_.exists(".\\images\\b.tif"));
}

// A setting changed on a scanner of the RK200 family found on SCSI (an
// RK230, ScannerType 200) reaches the device's configuration file, which
// the device loads before the next document, as on the RK400 family.
class Rk200FamilyOnScsiTest : public ::testing::Test {
 protected:
  void SetUp() override { capturetest::SetUpScsiScanner(sandbox_, rk4dll::Model::Rk230, 400); }
  void TearDown() override { capturetest::TearDownScsiScanner(); }
  plat::testing::Sandbox sandbox_;
};

TEST_F(Rk200FamilyOnScsiTest, ChangedSettingsReachTheConfigurationFile) {
  ASSERT_EQ(QUORInit(), 1);
  ASSERT_EQ(g_iScannerType, 200);
  auto key = [](const char* section, const char* name) {
    char text[64];
    win::GetPrivateProfileStringA(section, name, "(missing)", text, sizeof text, funcRK400CfgFile());
    return std::string(text);
  };
  ASSERT_NE(key("IJ PRINTER", "Intensity"), "57");
  EXPECT_EQ(QUORSetParam(86, 57), 0);
  EXPECT_EQ(key("IJ PRINTER", "Intensity"), "57");

  EXPECT_TRUE(g_bConfigReloadPending) << "loaded into the device before the next document";
}

}  // namespace
