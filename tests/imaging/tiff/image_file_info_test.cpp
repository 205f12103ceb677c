// The layout of image files that are not TIFF, read through the codecs:
// BMP files as ImageMagick writes them, with every info header it uses.
#include <gtest/gtest.h>

#include <string>

#include "codecs/bilevel/bw_view.h"
#include "imaging/tiff/tiff_page.h"
#include "platform/files.h"
#include "platform/testing/sandbox.h"
#include "tests/imaging/imaging_support.h"

using imaging_test::Get;
using imaging_test::RunTool;

namespace {

TEST(ImageFileInfo, BmpOfEveryInfoHeaderImageMagickWrites) {
  plat::testing::Sandbox box;
  struct Case {
    const char* convert;   // ImageMagick's arguments before the output
    const char* format;    // ImageMagick's output format, its default BMP when empty
    const char* name;
    std::uint32_t infoBytes;
    std::uint32_t bits;
  } cases[] = {
      {"gradient: -type Palette -compress None", "BMP3:", "v3.bmp", 40, 8},   // the plain 40-byte header
      {"xc:gray", "", "v4.bmp", 108, 24},                                     // V4
      {"gradient: -type TrueColor", "", "v5.bmp", 124, 24},                   // V5
      {"gradient: -type Palette -compress None", "", "v5pal.bmp", 124, 8},    // V5 and a colour table
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int status = -1;
    RunTool(std::string("convert -size 37x21 ") + c.convert + " " + c.format + "'" + box.hostPath(c.name) + "'",
            &status);
    ASSERT_EQ(status, 0);
    const std::string file = box.readFile(c.name);
    ASSERT_GE(file.size(), 54u);
    ASSERT_EQ(Get(file, 14, 4), c.infoBytes) << "the oracle's header is the one this case stands for";
    ASSERT_EQ(Get(file, 28, 2), c.bits);

    const int fd = win::_open(c.name, win::oRdOnly | win::oBinary);
    ASSERT_GE(fd, 0);
    BWView view{};
    EXPECT_EQ(funcReadImageFileInfo(fd, &view), 0);
    win::_close(fd);
    EXPECT_EQ(view.imageWidth, 37u);
    EXPECT_EQ(view.imageHeight, 21u);
    EXPECT_EQ(view.compression, static_cast<std::uint32_t>(BWCompFileBMP));
    EXPECT_EQ(view.stripBytes, file.size());
  }
}

}  // namespace
