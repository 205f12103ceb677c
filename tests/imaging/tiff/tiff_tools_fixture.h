// The fixture of the TIFF tool tests: a sandbox, the parameters as the ini
// reader leaves them, no tag table and no combining cache, and the oracles.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "core/param_ids.h"
#include "core/param_store.h"
#include "imaging/tiff/tiff_combine.h"
#include "imaging/tiff/tiff_tags.h"
#include "platform/testing/sandbox.h"
#include "tests/imaging/imaging_support.h"

namespace imaging_test {

// Sets the value of `tag` in the first directory of a little-endian TIFF
// file's bytes: a SHORT stays one while the value fits, else the entry
// becomes a LONG. False when the tag is not there.
inline bool SetFirstPageValue(std::string& file, unsigned tag, std::uint32_t value) {
  const std::uint32_t ifd = Get(file, 4, 4);
  for (std::uint32_t i = 0, n = Get(file, ifd, 2); i < n; ++i) {
    const std::size_t at = ifd + 2 + 12 * i;
    if (Get(file, at, 2) != tag) continue;
    if (value > 0xFFFF) Put(file, at + 2, 2, 4);
    Put(file, at + 8, 4, 0);
    Put(file, at + 8, Get(file, at + 2, 2) == 3 ? 2 : 4, value);
    return true;
  }
  return false;
}

class TiffToolsTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }

  std::string Host(const char* name) const { return sb.hostPath(name); }
  // Runs a command-line oracle quietly: its exit status.
  int Tool(const std::string& command) const {
    int status = 0;
    RunTool(command + " >/dev/null 2>&1", &status);
    return status;
  }
  // PIL's repr of a tag of the file's first page ("None" when absent).
  std::string PilTag(const char* file, int tag) const {
    return RunPython("import sys\nfrom PIL import Image\nprint(repr(Image.open(sys.argv[1]).tag_v2.get(" +
                         std::to_string(tag) + ")), end='')",
                     Host(file));
  }
  // A page as ImageMagick writes it: Group 4, little-endian, 200 dpi.
  void WriteMagickG4(const char* name, const RawImage* image) {
    sb.writeFile("magick.pbm", ToPbm(image));
    ASSERT_EQ(Tool("convert " + Host("magick.pbm") + " -units PixelsPerInch -density 200 -compress Group4 " +
                   Host(name)),
              0);
    ASSERT_EQ(sb.readFile(name).substr(0, 2), "II");
  }
  // One value of a page's first directory, and what it is.
  struct PageValue {
    const char* what;
    unsigned tag;
    std::uint32_t value;
  };
  // Values of a bilevel page that libtiff refuses.
  static constexpr PageValue kValuesReadersRefuse[] = {
      {"ImageWidth 0", 256, 0},
      {"ImageLength 0", 257, 0},
      {"ImageLength 0xFFFFFFFF", 257, 0xFFFFFFFFu},
      {"RowsPerStrip 0", 278, 0},
      {"RowsPerStrip below ImageLength in one strip", 278, 10},
      {"SamplesPerPixel 0", 277, 0},
      {"PlanarConfiguration 0", 284, 0},
      {"PlanarConfiguration 3", 284, 3},
      {"Orientation 0", 274, 0},
      {"Orientation 9", 274, 9},
      {"FillOrder 3", 266, 3},
  };
  // Writes `name` as the file `good` with the value set in its first page;
  // libtiff must refuse that page, as the tests' oracle.
  void WriteWithValue(const std::string& good, const PageValue& v, const char* name) {
    std::string bytes = good;
    ASSERT_TRUE(SetFirstPageValue(bytes, v.tag, v.value));
    sb.writeFile(name, bytes);
    ASSERT_NE(Tool("tiffinfo -D " + Host(name)), 0) << "libtiff takes the page";
  }
  // Temporary files a call left in the current directory.
  std::size_t HiddenFiles() const {
    std::size_t n = 0;
    for (const auto& e : std::filesystem::directory_iterator(sb.cwd())) n += e.path().filename().string()[0] == '.';
    return n;
  }

  plat::testing::Sandbox sb;

 private:
  static void Reset() {
    funcResetParamStore();
    funcSetParam(kParamTiffMicrTag, 1);           // as the ini reader
    funcSetParam(kParamFileNamesTerminated, 1);   // leaves them
    funcEmptyTIFFTagTable();
    funcResetCombineCache();
  }
};

}  // namespace imaging_test
