// A symbolic link at the name a TIFF tool writes, naming a TIFF file
// outside the folder: the tools that change a file in place refuse the
// name, those that write a new file replace the link; the file outside
// stays as it was, byte for byte.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "imaging/tiff/tiff_border.h"
#include "imaging/tiff/tiff_byte_order.h"
#include "imaging/tiff/tiff_combine.h"
#include "imaging/tiff/tiff_micr_tag.h"
#include "tests/imaging/tiff/tiff_tools_fixture.h"

using namespace imaging_test;

namespace {

class Links : public TiffToolsTest {};

TEST_F(Links, NoToolWritesThroughALinkAtItsName) {
  auto page = RandomBW(256, 64, 200, 9);
  ASSERT_EQ(WriteG4("C:\\victim.tif", AsRaw(page)), 1);
  ASSERT_EQ(WriteG4("page.tif", AsRaw(page)), 1);
  const std::string victim = sb.readFile("C:\\victim.tif");
  const std::string link = sb.cwd() + "/link.tif";
  struct Case {
    const char* tool;
    std::function<int()> call;
    int status;
    bool replaced;   // the link gives way to the new file
  } cases[] = {
      {"QUORCombineTIFFS", [] { return int{funcQUORCombineTIFFS("link.tif", "page.tif")}; }, -103, false},
      {"QUORPatchMicrTag", [] { return int{funcQUORPatchMicrTag("link.tif", "E:12345", 7)}; }, -103, false},
      {"funcSwapTIFFByteOrder", [] { return funcSwapTIFFByteOrder("link.tif"); }, 1, false},
      {"QUORSetMicrTag", [] { return int{funcQUORSetMicrTag("page.tif", 1, "E:12345", 7, "link.tif")}; }, 1, true},
      {"QUORAddTIFFBorder", [] { return int{funcQUORAddTIFFBorder("page.tif", "link.tif", 5)}; }, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tool);
    sb.writeFile("C:\\victim.tif", victim);
    ::unlink(link.c_str());
    ASSERT_EQ(::symlink(sb.hostPath("C:\\victim.tif").c_str(), link.c_str()), 0);
    EXPECT_EQ(c.call(), c.status);
    EXPECT_TRUE(sb.readFile("C:\\victim.tif") == victim);
    struct stat st {};
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_EQ(S_ISLNK(st.st_mode), !c.replaced);
    if (c.replaced) {
      EXPECT_EQ(Tool("tiffinfo -D " + link), 0);
    }
  }
  EXPECT_EQ(HiddenFiles(), 0u);
}

}  // namespace
