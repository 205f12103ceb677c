// Tarnwell's shell against the library: its own status texts are the
// library's but for the rows it words differently, and its file choosers
// ask for what each needs.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "api/include/quorapi.h"
#include "app/tarnwell.h"
#include "platform/testing/sandbox.h"

namespace {

// Every code the library answers (the status header's list) shows the
// library's own text, but for the rows the program words its own way: the
// SCSI manager's three texts (the "ASPI" manager) and -644, which it gives
// to the franker.
TEST(TarnwellStatusTexts, AreTheLibrarysButForTheRowsWordedDifferently) {
  const std::vector<std::pair<int, const char*>> own = {
      {-3, "Old SCSI ASPI Manager"}, {-4, "SCSI ASPI Illegal Mode"}, {-5, "No SCSI ASPI Manager"},
      {-644, "Error Franker Not Available"}};
  std::ifstream header(std::string(QUOR_SOURCE_DIR) + "/core/include/quor_status.h");
  ASSERT_TRUE(header) << "the status header";
  const std::regex code(R"(^#define QUOR_STATUS_\w+ \((-\d+)\))");
  int codes = 0;
  for (std::string line; std::getline(header, line);) {
    std::smatch m;
    if (!std::regex_search(line, m, code)) continue;
    const int status = std::stoi(m[1]);
    ++codes;
    SCOPED_TRACE(status);
    const char* mine = AppStatusTextOf(status);
    ASSERT_NE(mine, nullptr) << "a code the library answers without a text in the program";
    const char* want = QUORGetStatusText(status);
    for (const auto& [c, text] : own)
      if (c == status) want = text;
    EXPECT_STREQ(mine, want);
  }
  EXPECT_GT(codes, 90) << "the header's codes were read";
  // The two the program once missed or worded otherwise: the RK200
  // capture's previous-job document, and the code line's parsing error.
  EXPECT_STREQ(AppStatusTextOf(-235), "Error Document Scanned With The Previous Job");
  EXPECT_STREQ(AppStatusTextOf(-227), "Error MICR Parsing Error");
  EXPECT_EQ(AppStatusTextOf(-999), nullptr) << "a code the library never answers";
}

// Opening wants an existing file in an existing folder, saving an
// existing folder and a question before a file is written over; each
// shows its first filter and adds its default extension.
TEST(TarnwellChoosers, EachAsksForWhatItNeeds) {
  plat::testing::Sandbox box;
  plat::testing::ScriptedUser user;
  user.openFileAnswers = {"C:\\cwd\\Images\\f0000001.tif", "", "", ""};
  EXPECT_TRUE(ChooseImageFile(nullptr));
  EXPECT_STREQ(App().fileName, "C:\\cwd\\Images\\f0000001.tif");
  EXPECT_FALSE(ChooseImageSaveFile(nullptr));
  EXPECT_STREQ(App().fileName, "") << "nothing chosen";
  EXPECT_FALSE(ChooseIniFile(nullptr));
  EXPECT_FALSE(ChooseIniSaveFile(nullptr));
  const win::DWORD open = win::OFN_FILEMUSTEXIST | win::OFN_PATHMUSTEXIST;
  const win::DWORD save = win::OFN_PATHMUSTEXIST | win::OFN_OVERWRITEPROMPT;
  struct Want {
    const char* title;
    const char* filter;
    const char* extension;
    win::DWORD flags;
    bool save;
  };
  const Want want[] = {
      {"ImageFile Open", "TIF|*.tif|JPEG|*.jpg|BMP|*.bmp|All Files(*.*)|*.*", "tif", open, false},
      {"ImageFile Save", "TIF|*.tif|JPEG|*.jpg|BMP|*.bmp|All Files(*.*)|*.*", "tif", save, true},
      {"INIFile Open", "INI|*.ini|All Files(*.*)|*.*", "ini", open, false},
      {"INIFile Save", "INI|*.ini|All Files(*.*)|*.*", "ini", save, true},
  };
  ASSERT_EQ(user.fileDialogs.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(want[i].title);
    const auto& d = user.fileDialogs[i];
    EXPECT_EQ(d.title, want[i].title);
    EXPECT_EQ(d.filter, want[i].filter);
    EXPECT_EQ(d.defaultExtension, want[i].extension);
    EXPECT_EQ(d.flags, want[i].flags);
    EXPECT_EQ(d.filterIndex, 1u) << "the first filter shown";
    EXPECT_EQ(d.save, want[i].save);
  }
}

}  // namespace
