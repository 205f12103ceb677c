// The fixture of the TIFF tool tests: a sandbox, the parameters as the ini
// reader leaves them, no tag table and no combining cache, and the oracles.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/param_ids.h"
#include "core/param_store.h"
#include "imaging/tiff_combine.h"
#include "imaging/tiff_tags.h"
#include "platform/testing/sandbox.h"
#include "tests/imaging/imaging_support.h"

namespace imaging_test {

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
