// The formats of RIVUZadaGray, family by family. The RK200 family's
// captured bitmaps go to its writers by the format: 0 and 1 make a Group 4
// TIFF by the threshold, whatever the name's extension. The RK400 family
// delivers the gray image the call asks for: format 0 has the device write
// its own files, 3 and 4 are BMP and JPEG, and 1 (a Group 4 TIFF, which is
// made only from black-and-white images) is refused before the feed.
#include <tiffio.h>

#include <filesystem>
#include <string>

#include "api/include/quorapi.h"
#include "platform/devices/rk4dll/rk4dll_sim.h"
#include "platform/testing/sandbox.h"
#include "tests/api/scan/capture_fixture.h"

namespace {

namespace fs = std::filesystem;

bool IsGroup4Tiff(const std::string& path) {
  TIFFSetWarningHandler(nullptr);
  TIFF* tif = TIFFOpen(path.c_str(), "r");
  if (tif == nullptr) return false;
  uint16_t compression = 0, bits = 0;
  TIFFGetField(tif, TIFFTAG_COMPRESSION, &compression);
  TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFClose(tif);
  return compression == COMPRESSION_CCITTFAX4 && bits == 1;
}

using capturetest::CaptureTest;

TEST_F(CaptureTest, GrayCallOfTheRK200FamilyWritesGroup4ForFormatsZeroAndOne) {
  zo2viv::LoadDeck({Doc(":021000089: 1;", 51), Doc(":021000089: 2;", 52)});
  char frontSize[16], rearSize[16], line[128], length[16];
  for (int format : {QUOR_FORMAT_DEVICE, QUOR_FORMAT_G4_TIFF}) {
    ASSERT_EQ(RIVUZadaGray(QUOR_JOB_ALL, ".\\images\\f.jpg", frontSize, ".\\images\\b.jpg", rearSize, line, length,
                           format),
              QUOR_STATUS_OK);
    EXPECT_TRUE(IsGroup4Tiff(Host(".\\images\\f.jpg"))) << format;
    EXPECT_TRUE(IsGroup4Tiff(Host(".\\images\\b.jpg"))) << format;
  }
}

class GrayFormatsRK400 : public ::testing::Test {
 protected:
  void SetUp() override {
    capturetest::SetUpScsiScanner(sandbox_, rk4dll::Model::Rk400Mrv, 400);
    ASSERT_EQ(QUORInit(), QUOR_STATUS_DONE);
    rk4dll::LoadDeck({rk4dll::PlainDocument(0), rk4dll::PlainDocument(1)});
  }
  void TearDown() override { capturetest::TearDownScsiScanner(); }
  plat::testing::Sandbox sandbox_;
};

TEST_F(GrayFormatsRK400, Group4FromAGrayCallIsRefusedBeforeTheFeed) {
  char frontSize[16], rearSize[16], line[128], length[16];
  EXPECT_EQ(RIVUZadaGray(QUOR_JOB_ALL, ".\\images\\f.tif", frontSize, ".\\images\\b.tif", rearSize, line, length,
                         QUOR_FORMAT_G4_TIFF),
            QUOR_STATUS_UNSUPPORTED_IMAGE);
  EXPECT_EQ(rk4dll::FeederCount(), 2u) << "the document stays in the feeder";
  EXPECT_TRUE(fs::is_empty(sandbox_.hostPath(".\\images")));
  // The black-and-white call writes Group 4; the gray call's own formats
  // are written.
  ASSERT_EQ(RIVUZada(QUOR_JOB_ALL, ".\\images\\f.tif", frontSize, ".\\images\\b.tif", rearSize, line, length),
            QUOR_STATUS_OK);
  EXPECT_TRUE(IsGroup4Tiff(sandbox_.hostPath(".\\images\\f.tif")));
  ASSERT_EQ(RIVUZadaGray(QUOR_JOB_ALL, ".\\images\\f.jpg", frontSize, ".\\images\\b.jpg", rearSize, line, length,
                         QUOR_FORMAT_JPEG),
            QUOR_STATUS_OK);
  EXPECT_GT(fs::file_size(sandbox_.hostPath(".\\images\\f.jpg")), 0u);
}

}  // namespace
