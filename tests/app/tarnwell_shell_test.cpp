// Tarnwell's shell against the library: its own status texts are the
// library's but for the rows it words differently, and its file choosers
// ask for what each needs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/include/quorapi.h"
#include "app/tarnwell.h"
#include "platform/testing/sandbox.h"

namespace {

// The table is the library's, codes and texts, but for the SCSI manager's
// three texts (the "ASPI" manager in the program's words) and the code
// line's parsing error, whose row the program gives to the franker.
TEST(TarnwellStatusTexts, AreTheLibrarysButForTheRowsWordedDifferently) {
  const std::vector<std::pair<int, const char*>> own = {
      {-3, "Old SCSI ASPI Manager"}, {-4, "SCSI ASPI Illegal Mode"}, {-5, "No SCSI ASPI Manager"},
      {-644, "Error Franker Not Available"}};
  int same = 0;
  for (int code = -1; code >= -999; --code) {
    const char* mine = AppStatusTextOf(code);
    if (!mine) continue;
    SCOPED_TRACE(code);
    bool differs = false;
    for (const auto& [c, text] : own)
      if (c == code) {
        EXPECT_STREQ(mine, text);
        differs = true;
      }
    if (differs) continue;
    EXPECT_STREQ(mine, QUORGetStatusText(code));
    ++same;
  }
  EXPECT_EQ(same, 90 - 4);
  EXPECT_EQ(AppStatusTextOf(-227), nullptr);
  EXPECT_STREQ(QUORGetStatusText(-227), "Error MICR Parsing Error") << "the row the program replaced";
  EXPECT_STRNE(QUORGetStatusText(-3), AppStatusTextOf(-3));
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
