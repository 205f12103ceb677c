// The API log, the debug log, the dump files and the version calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/apilog.h"
#include "core/param_calls.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/testing/sandbox.h"

namespace {

namespace fs = std::filesystem;

// Drives the log calls inside a sandboxed file system and compares two outputs: the lines the
// debug capture collects and the text of the files they write. The level, the file switch and an
// open log file outlive a single test, so the fixture resets them before and after each one.
// Writing the line EXIT is what closes a log; turning the switch off leaves it open. Tests that
// compare whole stamps set the virtual clock first, so that the tick count is known.
constexpr char kLogFile[] = "C:\\TEMP\\quorapi.log";
constexpr char kFallbackLog[] = "c:\\quorapi.log";

class ApiLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CloseLog();
    // EXIT goes to the debug output as well, so the capture is emptied after closing and a test
    // counts only its own lines.
    debug_.clear();
    funcSetLogLevel(2);
  }
  void TearDown() override {
    CloseLog();
    funcSetLogLevel(2);
  }
  // Whatever a test left open is closed by the closing line.
  static void CloseLog() {
    // The switch goes off first, so that EXIT closes the temporary-directory log without adding a
    // line to it.
    funcSetLogToFile(0);
    funcWriteApiLog("EXIT");
    funcWriteApiLogFixed("EXIT");
  }
  std::string LogText() const { return sandbox_.readFile(kLogFile); }
  void RemoveLog() const { fs::remove(sandbox_.hostPath(kLogFile)); }

  // Members are destroyed after TearDown, so the log is closed while its sandbox still exists.
  plat::testing::Sandbox sandbox_;
  plat::testing::DebugCapture debug_;
};

TEST_F(ApiLogTest, LevelAndSwitchDecideWhereEntryLinesGo) {
  // An entry point logs when the level is not 0; the file takes the line
  // when the switch is 1 or more.
  struct {
    int level, toFile;
    bool debug, file;
  } cases[] = {{0, 0, false, false}, {0, 1, false, false}, {1, 0, true, false},
               {1, 1, true, true},   {2, 2, true, true},   {3, -1, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << c.level << " switch " << c.toFile);
    // Close before removing: a log still open would keep taking lines in the removed file.
    CloseLog();
    RemoveLog();
    debug_.clear();
    funcSetLogLevel(c.level);
    funcSetLogToFile(c.toFile);
    funcQUORGetParamString(135);
    std::vector<std::string> lines = debug_.lines();
    if (c.debug) {
      // From level 3 on, the string read also logs the type it asks twice.
      ASSERT_EQ(lines.size(), c.level >= 3 ? 3u : 1u);
      // Skipping 8 characters drops the stamp only while the tick count fits in 8 columns.
      EXPECT_EQ(lines[0].substr(8), " -- QUORGetParamString(135)");
    } else {
      EXPECT_TRUE(lines.empty());
    }
    EXPECT_EQ(sandbox_.exists(kLogFile), c.file);
    if (c.file) {
      // The cases that write the file run at levels 1 and 2, where the read logs one line, so that
      // line is the whole file.
      EXPECT_EQ(LogText(), lines[0] + "\n");
    }
  }
}

TEST_F(ApiLogTest, ExitIsWrittenAtAnyLevelAndClosesTheFile) {
  // Level 0 silences the entry points, not lines passed directly to funcWriteApiLog.
  funcSetLogLevel(0);
  funcSetLogToFile(1);
  funcWriteApiLog("first");
  funcWriteApiLog("EXIT");
  EXPECT_EQ(LogText(), "first\nEXIT\n");
  // A later line opens the file again and appends.
  funcWriteApiLog("again");
  EXPECT_EQ(LogText(), "first\nEXIT\nagain\n");
  // Removed after the closing line: the next line makes a new file, so
  // nothing was left open on the old one.
  funcWriteApiLog("EXIT");
  RemoveLog();
  funcWriteApiLog("new run");
  EXPECT_EQ(LogText(), "new run\n");
  EXPECT_EQ(debug_.lines(), (std::vector<std::string>{"first", "EXIT", "again", "EXIT", "new run"}));
}

TEST_F(ApiLogTest, ExitClosesTheFileAfterTheSwitchWasTurnedOff) {
  funcSetLogToFile(1);
  funcWriteApiLog("on");
  funcSetLogToFile(0);
  funcWriteApiLog("off");
  // With the switch off, EXIT is not written but still closes the file. The removal below shows
  // it: on a handle left open, the next line would not create a new file.
  funcWriteApiLog("EXIT");
  EXPECT_EQ(LogText(), "on\n");
  RemoveLog();
  funcSetLogToFile(1);
  funcWriteApiLog("next run");
  EXPECT_EQ(LogText(), "next run\n");
}

TEST_F(ApiLogTest, AnExistingLogIsAppendedToAndCommittedAtOnce) {
  sandbox_.writeFile(kLogFile, "earlier run\n");
  funcSetLogToFile(1);
  funcWriteApiLog("one");
  EXPECT_EQ(LogText(), "earlier run\none\n");   // readable before the file is closed
  funcWriteApiLog("two");
  EXPECT_EQ(LogText(), "earlier run\none\ntwo\n");
}

TEST_F(ApiLogTest, LongLinesAreCutForTheFileOnly) {
  funcSetLogToFile(1);
  std::string line(600, 'a');
  // The markers sit on both sides of the cut: 'b' is the last character kept and 'c' the first one
  // dropped.
  line[509] = 'b';
  line[510] = 'c';
  funcWriteApiLog(line.c_str());
  EXPECT_EQ(LogText(), line.substr(0, 510) + "\n");
  ASSERT_EQ(debug_.lines().size(), 1u);
  EXPECT_EQ(debug_.lines()[0], line);

  // The stamped line holds 399 characters.
  debug_.clear();
  funcApiLog(line.c_str());
  ASSERT_EQ(debug_.lines().size(), 1u);
  // The stamp takes 8 characters and the separator 4, which leaves 387 of the 600.
  EXPECT_EQ(debug_.lines()[0].size(), 399u);
  EXPECT_EQ(debug_.lines()[0].substr(8, 4), " -- ");
  funcApiLogf("%s|%s", line.c_str(), line.c_str());
  EXPECT_EQ(debug_.lines().back().size(), 399u);
}

TEST_F(ApiLogTest, StampIsTheTickCountAsASignedLong) {
  // Eight columns are a minimum, not a limit: 123 is padded, while 2147483647 takes ten. From
  // 0x80000000 on the count turns negative.
  struct {
    win::DWORD tick;
    const char* line;
  } cases[] = {{0, "       0 -- x"},
               {99999999, "99999999 -- x"},
               {123, "     123 -- x"},
               {0x7FFFFFFFu, "2147483647 -- x"},
               {0x80000000u, "-2147483648 -- x"},
               {0xFFFFFFFFu, "      -1 -- x"}};
  for (const auto& c : cases) {
    plat::UseVirtualClock(c.tick);
    debug_.clear();
    funcApiLog("x");
    ASSERT_EQ(debug_.lines().size(), 1u);
    EXPECT_EQ(debug_.lines()[0], c.line);
  }
}

TEST_F(ApiLogTest, LogFileNameFromTheTemporaryDirectory) {
  // A backslash is added only when the last counted character is neither kind of slash. Length 3
  // of "C:\TEMP\" leaves "C:\", which needs none.
  struct {
    const char* dir;
    unsigned len;
    const char* path;
  } cases[] = {{"C:\\TEMP\\", 8, "C:\\TEMP\\quorapi.log"},
               {"C:\\TEMP", 7, "C:\\TEMP\\quorapi.log"},
               {"C:\\TEMP/", 8, "C:\\TEMP/quorapi.log"},
               {"", 0, "c:\\quorapi.log"},
               {nullptr, 5, "c:\\quorapi.log"},
               {"C:\\TEMP\\", 3, "C:\\quorapi.log"},    // only the length answered counts
               {"C:\\", 12, "c:\\quorapi.log"}};          // a length past the text
  for (const auto& c : cases) {
    char out[300];
    ASSERT_TRUE(funcLogFilePath(c.dir, c.len, "quorapi.log", out, sizeof out)) << c.path;
    EXPECT_STREQ(out, c.path);
  }
  // 255 is the longest directory accepted; at 256 the drive root is used instead.
  std::string longDir(256, 'd');
  char out[300];
  ASSERT_TRUE(funcLogFilePath(longDir.c_str(), 256, "quorapi.log", out, sizeof out));
  EXPECT_STREQ(out, kFallbackLog);
  std::string maxDir(255, 'd');
  ASSERT_TRUE(funcLogFilePath(maxDir.c_str(), 255, "quorapi.log", out, sizeof out));
  EXPECT_EQ(std::string(out), maxDir + "\\quorapi.log");
  // The path needs 8 + 11 characters and a terminator, 20 bytes. On failure the buffer holds an
  // empty string, not a cut path.
  char small[8];
  EXPECT_FALSE(funcLogFilePath("C:\\TEMP\\", 8, "quorapi.log", small, sizeof small));
  EXPECT_STREQ(small, "");
}

TEST_F(ApiLogTest, WithoutATemporaryDirectoryTheLogGoesToTheDriveRoot) {
  plat::SetTempDir("");
  funcSetLogToFile(1);
  funcWriteApiLog("fallback");
  funcDebugLog("debug");
  std::string text = sandbox_.readFile(kFallbackLog);
  EXPECT_EQ(text.substr(0, 9), "fallback\n");
  // The clock is not set here, so the stamp is unknown and only the end of the line is searched
  // for.
  EXPECT_NE(text.find(" debug\n"), std::string::npos);
  // Outside the temporary directory too, the file is for its owner only.
  auto perms = fs::status(sandbox_.hostPath(kFallbackLog)).permissions();
  EXPECT_EQ(perms & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(ApiLogTest, LogFilesAreForTheirOwnerAndNeverFollowALink) {
  funcSetLogToFile(1);
  funcWriteApiLog("account 123456789");
  funcDebugLog("account 123456789");
  auto perms = fs::status(sandbox_.hostPath(kLogFile)).permissions();
  EXPECT_EQ(perms & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

  CloseLog();
  RemoveLog();
  // The target does not exist beforehand, so following the link would create it.
  fs::path target = fs::path(sandbox_.root()) / "elsewhere.log";
  fs::create_symlink(target, sandbox_.hostPath(kLogFile));
  funcSetLogToFile(1);
  funcWriteApiLog("through a link");
  funcDebugLog("through a link");
  EXPECT_FALSE(fs::exists(target));
}

TEST_F(ApiLogTest, DebugLogOpensAndClosesTheFileForEveryLine) {
  plat::UseVirtualClock(42);
  EXPECT_EQ(funcDebugLog("one"), 1);
  EXPECT_EQ(LogText(), "      42 one\n");
  // No EXIT is needed before this removal, because funcDebugLog has already closed the file.
  RemoveLog();
  EXPECT_EQ(funcDebugLogf("%s %d", "two", 2), 1);
  EXPECT_EQ(LogText(), "      42 two 2\n");

  // 511 characters at most, the line feed kept.
  RemoveLog();
  std::string text(600, 'z');
  funcDebugLog(text.c_str());
  std::string line = LogText();
  // 8 for the stamp, 1 space, 501 of the 600 letters and the line feed make 511.
  ASSERT_EQ(line.size(), 511u);
  EXPECT_EQ(line.back(), '\n');
  EXPECT_EQ(line.substr(0, 10), "      42 z");
}

TEST_F(ApiLogTest, TheFixedLogKeepsItsOwnFile) {
  funcSetLogToFile(1);
  funcWriteApiLog("temp");
  funcWriteApiLogFixed("fixed");
  // This EXIT closes and marks the fixed log alone; the other log goes on without it.
  funcWriteApiLogFixed("EXIT");
  funcWriteApiLog("temp again");
  EXPECT_EQ(sandbox_.readFile(kFallbackLog), "fixed\nEXIT\n");
  EXPECT_EQ(LogText(), "temp\ntemp again\n");
}

TEST_F(ApiLogTest, DumpFilesAppend) {
  EXPECT_EQ(funcDumpDebugData("ab\n", 3), 1);
  EXPECT_EQ(funcDumpDebugData("cd", 2), 1);
  // Null data adds nothing and still returns 1.
  EXPECT_EQ(funcDumpDebugData(nullptr, 2), 1);
  EXPECT_EQ(sandbox_.readFile("C:\\TEMP\\debug.dat"), "ab\ncd");

  plat::UseVirtualClock(7);
  char buffer[128] = "head ";
  // 5 is the length of "head ": the status text is placed after it in the caller's buffer, which
  // must have room for it.
  EXPECT_EQ(funcDumpDebugStatus(buffer, 5, -212), 1);
  EXPECT_STREQ(buffer, "head B iStatus = -212  dwTime0 = 7\n");
  std::string text = sandbox_.readFile("C:\\TEMP\\brsdebug.dat");
  EXPECT_NE(text.find("head B iStatus = -212  dwTime0 = 7"), std::string::npos);
}

}  // namespace
