// Gray captures through the RK200 back end: BMP and JPEG files of the
// device's gray pages, and gray raw images into memory with their white
// padding rows.
#include <cstdlib>
#include <string>
#include <vector>

#include "core/param_store.h"
#include "imaging/gray_writers.h"
#include "api/include/quorapi.h"
#include "tests/api/scan/capture_fixture.h"

namespace capturetest {
namespace {

// The pixels netpbm or djpeg reads from a file, as P5 (gray) samples.
std::string Gray(const std::string& command) { return imaging_test::RunTool(command + " | ppmtopgm 2>/dev/null"); }

TEST_F(CaptureTest, GrayFilesAreTheDevicesGrayPages) {
  zo2viv::Document doc = Doc(":021000089: 12;", 31, 512, 140);
  zo2viv::LoadDeck({doc, doc});
  char frontSize[16], rearSize[16], line[128], length[16];
  ASSERT_EQ(RIVUZadaGray(7, ".\\images\\f.bmp", frontSize, ".\\images\\b.bmp", rearSize, line, length, 3), 0);
  EXPECT_STREQ(line, "E:021000089:12;");
  std::string bmp = imaging_test::ReadHostFile(Host(".\\images\\f.bmp"));
  ASSERT_GT(bmp.size(), 54u);
  EXPECT_EQ(std::to_string(bmp.size()), frontSize) << "the size text is the file's length";
  // The front page's levels as they were scanned, row for row; colour 0
  // carries the library's mark (green 53), which reads as gray 31.
  std::string pgm = Gray("bmptopnm '" + Host(".\\images\\f.bmp") + "' 2>/dev/null");
  std::string header = "P5\n512 140\n255\n";
  ASSERT_EQ(pgm.substr(0, header.size()), header);
  const std::uint8_t* rows = doc.front.data() + 40 + 1024;
  for (int y = 0; y < 140; ++y)
    for (int x = 0; x < 512; ++x)
      ASSERT_EQ(static_cast<std::uint8_t>(pgm[header.size() + y * 512 + x]),
                rows[(139 - y) * 512 + x] == 0 ? 31 : rows[(139 - y) * 512 + x])
          << x << "," << y;

  ASSERT_EQ(RIVUZadaGray(3, ".\\images\\f.jpg", frontSize, ".\\images\\b.jpg", rearSize, line, length, 4), 0);
  int status = 0;
  std::string size = imaging_test::RunTool("djpeg -pnm '" + Host(".\\images\\b.jpg") + "' | pnmfile", &status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(size.find("512 by 140"), std::string::npos) << size;
}

// The JPEG files of a capture take "JPEG Quality", as ImageMagick reads it
// from their tables, and "Pelvo JPEG": on, the restart form (no JFIF
// header).
TEST_F(CaptureTest, GrayJpegFilesTakeTheJpegSettings) {
  zo2viv::Document doc = Doc(":021000089: 12;", 33, 512, 140);
  zo2viv::LoadDeck({doc, doc});
  char frontSize[16], rearSize[16], line[128], length[16];
  struct Case {
    int quality, pelvo;
  } cases[] = {{35, 1}, {90, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.quality) + " " + std::to_string(c.pelvo));
    ASSERT_EQ(QUORSetParam(QUOR_PARAM_JPEG_QUALITY, c.quality), 0);
    funcSetPelvoJPEG(c.pelvo);
    ASSERT_EQ(RIVUZadaGray(3, ".\\images\\q.jpg", frontSize, ".\\images\\r.jpg", rearSize, line, length, 4), 0);
    for (const char* side : {".\\images\\q.jpg", ".\\images\\r.jpg"}) {
      int status = 0;
      const std::string q = imaging_test::RunTool("identify -format %Q '" + Host(side) + "'", &status);
      ASSERT_EQ(status, 0);
      EXPECT_EQ(std::atoi(q.c_str()), c.quality) << side;
      const std::string bytes = imaging_test::ReadHostFile(Host(side));
      ASSERT_EQ(bytes.substr(0, 2), "\xFF\xD8") << side;
      EXPECT_EQ(bytes.find("JFIF") == std::string::npos, c.pelvo == 1) << side;
    }
  }
  funcSetPelvoJPEG(0);
}

// QUORCompressImageGray's gray and colour JPEG files take "JPEG Quality"
// too, as ImageMagick reads it from their tables.
TEST_F(CaptureTest, CompressImageGrayTakesTheJpegQuality) {
  std::vector<std::uint8_t> gray(8 + 64 * 16, 0x40), colour(8 + 64 * 16 * 3, 0x60);
  *reinterpret_cast<RawImage*>(gray.data()) = RawImage{64, 16, 8, 200};
  *reinterpret_cast<RawImage*>(colour.data()) = RawImage{64, 16, 24, 200};
  for (int quality : {40, 85}) {
    SCOPED_TRACE(quality);
    ASSERT_EQ(QUORSetParam(QUOR_PARAM_JPEG_QUALITY, quality), 0);
    for (const std::vector<std::uint8_t>* image : {&gray, &colour}) {
      ASSERT_EQ(QUORCompressImageGray(".\\images\\c.jpg", reinterpret_cast<const RawImage*>(image->data()), 4), 1);
      int status = 0;
      const std::string q = imaging_test::RunTool("identify -format %Q '" + Host(".\\images\\c.jpg") + "'", &status);
      ASSERT_EQ(status, 0);
      EXPECT_EQ(std::atoi(q.c_str()), quality);
    }
  }
}

// QUORCompressImage's Group 4 files carry the private code-line tag while
// "TIFF Micr Tag" is on: 19 directory entries, 18 without.
TEST_F(CaptureTest, CompressImageTakesTheMicrTagSetting) {
  std::vector<std::uint8_t> bw(8 + 8 * 16, 0x5A);
  *reinterpret_cast<RawImage*>(bw.data()) = RawImage{64, 16, 1, 200};
  for (int tag : {0, 1}) {
    SCOPED_TRACE(tag);
    ASSERT_EQ(QUORSetParam(QUOR_PARAM_TIFF_MICR_TAG, tag), 0);
    ASSERT_EQ(QUORCompressImage(".\\images\\c.tif", reinterpret_cast<const RawImage*>(bw.data())), 1);
    const std::string file = imaging_test::ReadHostFile(Host(".\\images\\c.tif"));
    ASSERT_GT(file.size(), 512u);
    EXPECT_EQ(static_cast<unsigned char>(file[8]), tag ? 19u : 18u);
    EXPECT_TRUE(imaging_test::ReadTiff(Host(".\\images\\c.tif")).ok);
  }
}

TEST_F(CaptureTest, GrayMemoryImagesGetTheirPaddingRows) {
  zo2viv::LoadDeck({Doc(":021000089: 12;", 32, 512, 140)});
  funcSetParam(190, 3);   // "Pad Top"
  funcSetParam(189, 2);   // "Pad Bottom"
  std::vector<std::uint8_t> front(8 + 512 * 150), rear(8 + 512 * 150);
  auto* f = reinterpret_cast<RawImage*>(front.data());
  auto* r = reinterpret_cast<RawImage*>(rear.data());
  int frontSize = 0, rearSize = 0, length = 0;
  char line[128];
  ASSERT_EQ(RIVUZadaMemoryGray(3, f, &frontSize, r, &rearSize, line, &length, 3), 0);
  EXPECT_EQ(f->height, 145);
  EXPECT_EQ(frontSize, 8 + 512 * 145);
  EXPECT_EQ(rearSize, 8 + 512 * 145);
  for (int x = 0; x < 512; ++x) {
    EXPECT_EQ(front[8 + x], 0xFF) << "white on top";
    EXPECT_EQ(front[8 + 144 * 512 + x], 0xFF) << "white below";
  }
  funcSetParam(190, 0);
  funcSetParam(189, 0);
}

// Padding rows that cannot be given: the call fails with -552 and
// delivers no image (sizes 0); the cheque was fed, so its code line is
// handed out.
TEST_F(CaptureTest, GrayMemoryImagesThatCannotBePaddedFailTheCall) {
  struct {
    const char* what;
    int width, top;
  } cases[] = {{"rows past the room", 512, 9000}, {"narrower than 500 pixels", 400, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    zo2viv::LoadDeck({Doc(":021000089: 13;", 34, c.width, 140)});
    funcSetParam(190, c.top);   // "Pad Top"
    std::vector<std::uint8_t> front(QUOR_MEMORY_IMAGE_BYTES_RK200), rear(QUOR_MEMORY_IMAGE_BYTES_RK200);
    int frontSize = -1, rearSize = -1, length = -1;
    char line[128] = "E:previous:";
    EXPECT_EQ(RIVUZadaMemoryGray(7, reinterpret_cast<RawImage*>(front.data()), &frontSize,
                                 reinterpret_cast<RawImage*>(rear.data()), &rearSize, line, &length, 3),
              QUOR_STATUS_INVALID);
    EXPECT_EQ(frontSize, 0);
    EXPECT_EQ(rearSize, 0);
    EXPECT_STREQ(line, "E:021000089:13;");
    EXPECT_EQ(length, 15);
    EXPECT_TRUE(zo2viv::FeederCount() == 0);
  }
  funcSetParam(190, 0);
}

// A memory scan writes no more into a buffer than the room the public
// header gives for the family: a gray page past it is not delivered
// (-106) and the buffer is left as it was; with the side's colour
// parameter on, the colour room applies and the same page is delivered.
TEST_F(CaptureTest, MemoryImagesStayWithinTheRoomTheHeaderGives) {
  const int width = 3000, height = 1600;   // 8 + 4,800,000 bytes at 8 bits
  static_assert(8 + width * height > QUOR_MEMORY_IMAGE_BYTES_RK200);
  static_assert(8 + width * height <= QUOR_MEMORY_IMAGE_BYTES_RK200_COLOUR);
  zo2viv::Document doc = Doc(":021000089: 12;", 33, width, height);
  zo2viv::LoadDeck({doc, doc});
  std::vector<std::uint8_t> buffer(QUOR_MEMORY_IMAGE_BYTES_RK200 + 4096, 0xA5);
  auto* image = reinterpret_cast<RawImage*>(buffer.data());
  int size = -1, length = 0;
  char line[128];
  EXPECT_EQ(RIVUZadaMemoryGray(QUOR_JOB_FRONT | QUOR_JOB_CODE_LINE, image, &size, nullptr, nullptr, line, &length,
                               QUOR_FORMAT_BMP),
            QUOR_STATUS_NO_MEMORY);
  EXPECT_EQ(size, 0);
  std::size_t touched = 0;
  for (std::size_t i = 8; i < buffer.size(); ++i) touched += buffer[i] != 0xA5;
  EXPECT_EQ(touched, 0u) << "nothing of the image is written";

  QUORSetParam(QUOR_PARAM_FRONT_COLOUR, QUOR_COLOUR_ON);
  std::vector<std::uint8_t> colour(QUOR_MEMORY_IMAGE_BYTES_RK200_COLOUR);
  EXPECT_EQ(RIVUZadaMemoryGray(QUOR_JOB_FRONT | QUOR_JOB_CODE_LINE, reinterpret_cast<RawImage*>(colour.data()),
                               &size, nullptr, nullptr, line, &length, QUOR_FORMAT_BMP),
            QUOR_STATUS_OK);
  EXPECT_EQ(size, 8 + width * height);
  QUORSetParam(QUOR_PARAM_FRONT_COLOUR, QUOR_COLOUR_OFF);
}

// The device's own pages at 16 gray levels and in colour: a 4-bit BMP and a
// colour JPEG of the document's size.
TEST_F(CaptureTest, SixteenLevelsAndColour) {
  zo2viv::LoadDeck({zo2viv::PlainDocument(0), zo2viv::PlainDocument(1)});
  char frontSize[16], rearSize[16], line[128], length[16];
  QUORSetParam(45, 0);    // 16 gray levels
  ASSERT_EQ(RIVUZadaGray(3, ".\\images\\g4.bmp", frontSize, ".\\images\\g4b.bmp", rearSize, line, length, 3), 0);
  std::string bmp = imaging_test::ReadHostFile(Host(".\\images\\g4.bmp"));
  ASSERT_GT(bmp.size(), 54u);
  EXPECT_EQ(bmp[28], 4) << "a 4-bit file";
  int status = 0;
  std::string info = imaging_test::RunTool("bmptopnm '" + Host(".\\images\\g4.bmp") + "' 2>/dev/null | pnmfile", &status);
  EXPECT_EQ(status, 0);
  QUORSetParam(45, 1);
  QUORSetParam(119, 1);   // front in colour
  QUORSetParam(126, 1);
  // Parameters 119 and 126 reach the device with the next regeneration: the
  // change of job (3 to 7) makes one.
  ASSERT_EQ(RIVUZadaGray(7, ".\\images\\c.jpg", frontSize, ".\\images\\cb.jpg", rearSize, line, length, 4), 0);
  info = imaging_test::RunTool("djpeg -pnm '" + Host(".\\images\\c.jpg") + "' | pnmfile", &status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(info.find("PPM raw"), std::string::npos) << info;
  QUORSetParam(119, 0);
  QUORSetParam(126, 0);
}

}  // namespace
}  // namespace capturetest
