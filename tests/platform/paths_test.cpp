#include "platform/paths.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/files.h"
#include "platform/testing/sandbox.h"

namespace {

namespace fs = std::filesystem;
using plat::testing::Sandbox;

TEST(PathTranslation, ResolvesExistingComponentsWithoutRegardToCase) {
  Sandbox sb;
  const std::string cwd = sb.root() + "/cwd";
  sb.writeFile(".\\RK4CFG.TMP", "x");
  fs::create_directories(cwd + "/images");
  fs::create_directories(sb.root() + "/WINDOWS");

  struct Case {
    const char* win;
    std::string host;
  } cases[] = {
      {".\\RK4CFG.TMP", cwd + "/RK4CFG.TMP"},
      {".\\rk4cfg.tmp", cwd + "/RK4CFG.TMP"},
      {"rk4cfg.TMP", cwd + "/RK4CFG.TMP"},
      {"Images\\", cwd + "/images/"},
      {".\\images\\f0000001.tif", cwd + "/images/f0000001.tif"},
      {"IMAGES\\New\\B0000001.TIF", cwd + "/images/New/B0000001.TIF"},
      {"sub\\..\\.\\Rk4Cfg.tmp", cwd + "/RK4CFG.TMP"},
      {"..\\cwd\\rk4cfg.tmp", cwd + "/RK4CFG.TMP"},
      {"a\\..\\..\\windows\\", sb.root() + "/WINDOWS/"},
      {"c:\\windows\\rivuzada.ini", sb.root() + "/WINDOWS/rivuzada.ini"},
      {"C:\\..\\..\\quorapi.log", sb.root() + "/quorapi.log"},
      {"C:cwd\\rk4cfg.tmp", cwd + "/RK4CFG.TMP"},
      {"Z:\\", "/"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(plat::TranslatePath(c.win), c.host) << c.win;
}

TEST(PathTranslation, CreatesWithTheGivenCaseAndFindsItUnderAnother) {
  Sandbox sb;
  int fd = win::_open(".\\RK4CFG.TMP", win::oWrOnly | win::oCreat | win::oTrunc | win::oBinary);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(win::_write(fd, "abc", 3), 3);
  win::_close(fd);

  fd = win::_open(".\\rk4cfg.tmp", win::oRdOnly | win::oBinary);
  ASSERT_GE(fd, 0);
  char buf[8] = {};
  EXPECT_EQ(win::_read(fd, buf, sizeof buf), 3);
  win::_close(fd);

  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(sb.cwd())) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"RK4CFG.TMP"});
}

TEST(PathTranslation, PrefersTheExactSpellingWhenBothExist) {
  Sandbox sb;
  sb.writeFile("abc.txt", "lower");
  fs::path upper = fs::path(sb.cwd()) / "ABC.TXT";
  { std::FILE* f = std::fopen(upper.c_str(), "w"); std::fputs("upper", f); std::fclose(f); }
  EXPECT_EQ(sb.readFile("ABC.TXT"), "upper");
  EXPECT_EQ(sb.readFile("abc.txt"), "lower");
}

// Plain POSIX changes, as another program makes them, relative to the
// current folder.
void Touch(const std::string& name) {
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0) << name;
  ::close(fd);
}

// Runs change in a child process and waits for it: the child's exit status
// (change may end the child with one of its own), -1 when it did not end.
int InAnotherProcess(const std::function<void()>& change) {
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    change();
    ::_exit(0);
  }
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// More files than the kernel queues reports of (its queue overflows), made
// at once in the folder "Many" (at most 70,000).
void MakeMoreThanAreReported() {
  long queued = 16384;
  if (std::FILE* f = std::fopen("/proc/sys/fs/inotify/max_queued_events", "r")) {
    if (std::fscanf(f, "%ld", &queued) != 1) queued = 16384;
    std::fclose(f);
  }
  for (long i = 0; i < std::min(queued + 16, 70000L); ++i) Touch("Many/f" + std::to_string(i));
  Touch("Many/LAST.TIF");
}

// One look-up after a change to the folders; `host` is relative to the
// current folder. Each look-up of a name missing under its own case has its
// folder's names kept (unless the cache is off), so each change is made
// behind the back of what was kept.
struct LookUp {
  const char* what;
  std::function<void()> change;
  const char* win;
  const char* host;
};

TEST(PathTranslation, MatchesTheNamesAFolderHoldsWhateverChangedThemSince) {
  const LookUp steps[] = {
      {"exact case", [] { Touch("RK4CFG.TMP"); }, ".\\RK4CFG.TMP", "RK4CFG.TMP"},
      {"other case", nullptr, "rk4cfg.tmp", "RK4CFG.TMP"},
      {"a new name keeps its case", nullptr, "f0000001.tif", "f0000001.tif"},
      {"made by another process at once", [] { ASSERT_EQ(InAnotherProcess([] { Touch("F0000001.TIF"); }), 0); },
       "f0000001.tif", "F0000001.TIF"},
      {"removed by another process", [] { ASSERT_EQ(InAnotherProcess([] { ::unlink("F0000001.TIF"); }), 0); },
       "f0000001.tif", "f0000001.tif"},
      {"names differing only in case: the first in byte order",
       [] {
         Touch("abc.TXT");
         Touch("Abc.txt");
         Touch("ABC.txt");
       },
       "abc.txt", "ABC.txt"},
      {"one of them under its own case", nullptr, "abc.TXT", "abc.TXT"},
      {"the first removed: the next", [] { ASSERT_EQ(::unlink("ABC.txt"), 0); }, "abc.txt", "Abc.txt"},
      {"one made before it in order", [] { Touch("ABC.TXT"); }, "abc.txt", "ABC.TXT"},
      {"renamed under another case", [] { ASSERT_EQ(::rename("RK4CFG.TMP", "Rk4Cfg.Tmp"), 0); }, "rk4cfg.tmp", "Rk4Cfg.Tmp"},
      {"two names to exchange",
       [] {
         Touch("XCHG.A");
         Touch("Xchg.B");
       },
       "xchg.a", "XCHG.A"},
      {"two names exchanged",
       [] { ASSERT_EQ(::renameat2(AT_FDCWD, "XCHG.A", AT_FDCWD, "Xchg.B", RENAME_EXCHANGE), 0); }, "xchg.b",
       "Xchg.B"},
      {"the other of them", nullptr, "xchg.a", "XCHG.A"},
      {"renamed over another name", [] { ASSERT_EQ(::rename("Rk4Cfg.Tmp", "Abc.txt"), 0); }, "rk4cfg.tmp", "rk4cfg.tmp"},
      {"a new folder",
       [] {
         ASSERT_EQ(::mkdir("Images", 0755), 0);
         Touch("Images/F1.TIF");
       },
       "images\\f1.tif", "Images/F1.TIF"},
      {"a new name in it", nullptr, "images\\f2.tif", "Images/f2.tif"},
      {"the folder renamed, another in its place",
       [] {
         ASSERT_EQ(::rename("Images", "Old"), 0);
         ASSERT_EQ(::mkdir("IMAGES", 0755), 0);
         Touch("IMAGES/F2.TIF");
       },
       "images\\f1.tif", "IMAGES/f1.tif"},
      {"the renamed folder keeps its names", nullptr, "old\\f1.tif", "Old/F1.TIF"},
      {"the folder in its place", nullptr, "Images\\f2.tif", "IMAGES/F2.TIF"},
      {"a folder removed and made anew",
       [] {
         fs::remove_all("IMAGES");
         ASSERT_EQ(::mkdir("images", 0755), 0);
         Touch("images/f3.TIF");
       },
       "IMAGES\\F3.tif", "images/f3.TIF"},
      {"its old names are gone", nullptr, "IMAGES\\F2.tif", "images/F2.tif"},
      {"a folder kept", [] { ASSERT_EQ(::mkdir("Many", 0755), 0); }, "many\\last.tif", "Many/last.tif"},
      {"more made there than are reported", MakeMoreThanAreReported, "many\\last.tif", "Many/LAST.TIF"},
  };
  for (const bool kept : {true, false}) {
    SCOPED_TRACE(kept ? "names kept" : "folders read each time");
    plat::testing::UseFolderNameCache(kept);
    Sandbox sb;
    for (const LookUp& s : steps) {
      if (s.change) s.change();
      EXPECT_EQ(plat::TranslatePath(s.win), sb.cwd() + "/" + s.host) << s.what;
    }
  }
  plat::testing::UseFolderNameCache(true);
}

TEST(PathTranslation, FolderReadsDoNotGrowWithTheFilesInTheFolder) {
  Sandbox sb;
  if (!plat::testing::KeepsFolderNames(sb.cwd()))
    GTEST_SKIP() << "no change reports for the sandbox's file system: its folders are read each time";
  ASSERT_TRUE(win::CreateDirectoryA("Images", nullptr));
  // Files made as a scan run makes them: an image opened anew, an output
  // staged and put in place, and a staging name for a writer that takes
  // names, under a spelling of the folder other than its own; while another
  // program makes and removes files there, which must be found.
  auto fill = [&sb](int from, int to) {
    for (int i = from; i < to; ++i) {
      char name[64];
      std::snprintf(name, sizeof name, ".\\images\\f%07d.tif", i);
      const int fd = win::_open(name, win::oWrOnly | win::oCreat | win::oTrunc | win::oBinary);
      ASSERT_GE(fd, 0) << name;
      win::_close(fd);
      std::snprintf(name, sizeof name, ".\\images\\b%07d.tif", i);
      ASSERT_EQ(plat::WriteOutputFile(name, win::sIRead | win::sIWrite, false, -1, -2,
                                      [](int out) { return win::_write(out, "x", 1) == 1 ? 0 : -3; }),
                0);
      plat::StagedName staged(name);
      ASSERT_TRUE(staged.ok());
      const int sfd = win::_open(staged.name(), win::oWrOnly | win::oCreat | win::oTrunc | win::oBinary);
      ASSERT_GE(sfd, 0);
      ASSERT_EQ(win::_write(sfd, "yz", 2), 2);
      win::_close(sfd);
      ASSERT_TRUE(staged.Commit());
      if (i % 10 == 0) {
        std::snprintf(name, sizeof name, "Images/Other%04d.DAT", i);
        Touch(name);
        const std::string made = sb.cwd() + "/" + name;
        std::snprintf(name, sizeof name, ".\\images\\other%04d.dat", i);
        ASSERT_EQ(plat::TranslatePath(name), made);
      }
    }
  };
  const unsigned long start = plat::testing::FolderReads();
  fill(0, 20);
  const unsigned long first = plat::testing::FolderReads() - start;
  fill(20, 1020);
  const unsigned long more = plat::testing::FolderReads() - start - first;
  EXPECT_LE(first, 2u);   // the current folder and Images, once each
  EXPECT_EQ(more, 0u);
  EXPECT_EQ(sb.readFile(".\\IMAGES\\B0001019.TIF"), "yz");
}

TEST(PathTranslation, AChildProcessLeavesItsParentsReportsAlone) {
  Sandbox sb;
  if (!plat::testing::KeepsFolderNames(sb.cwd()))
    GTEST_SKIP() << "no change reports for the sandbox's file system: its folders are read each time";
  Touch("Kept.TXT");
  ASSERT_EQ(plat::TranslatePath("kept.txt"), sb.cwd() + "/Kept.TXT");
  const unsigned long reads = plat::testing::FolderReads();
  // The child looks names up through the platform after its change; the
  // report of that change is still the parent's to read.
  EXPECT_EQ(InAnotherProcess([] {
              Touch("Made.TXT");
              ::_exit(plat::TranslatePath("made.txt").ends_with("/Made.TXT") ? 0 : 1);
            }),
            0);
  EXPECT_EQ(plat::TranslatePath("made.txt"), sb.cwd() + "/Made.TXT");
  EXPECT_EQ(plat::testing::FolderReads(), reads);
}

std::string Call(unsigned (*fn)(char*, unsigned)) {
  char buf[512];
  unsigned n = fn(buf, sizeof buf);
  return std::string(buf, n);
}

TEST(Directories, AnswerDriveLetterFormsThatMapBack) {
  Sandbox sb;
  char buf[512];
  EXPECT_EQ(Call(win::GetWindowsDirectoryA), "C:\\WINDOWS");
  EXPECT_EQ(Call(win::GetSystemDirectoryA), "C:\\WINDOWS\\SYSTEM");
  win::DWORD n = win::GetTempPathA(sizeof buf, buf);
  EXPECT_EQ(std::string(buf, n), "C:\\TEMP\\");
  EXPECT_EQ(plat::TranslatePath(buf), sb.root() + "/TEMP/");
  n = win::GetCurrentDirectoryA(sizeof buf, buf);
  EXPECT_EQ(std::string(buf, n), "C:\\cwd");
  EXPECT_EQ(plat::TranslatePath(buf), sb.cwd());

  ASSERT_TRUE(win::CreateDirectoryA("Images", nullptr));
  ASSERT_TRUE(win::SetCurrentDirectoryA("images"));
  n = win::GetCurrentDirectoryA(sizeof buf, buf);
  EXPECT_EQ(std::string(buf, n), "C:\\cwd\\Images");
  EXPECT_FALSE(win::SetCurrentDirectoryA("missing"));

  // A folder outside every drive maps to Z: and back.
  EXPECT_EQ(plat::HostToWinPath("/usr/share"), "Z:\\usr\\share");
  EXPECT_EQ(plat::TranslatePath(plat::HostToWinPath("/usr/share")), "/usr/share");
}

TEST(Directories, ShortBufferAnswersTheSizeNeededAndLeavesItAlone) {
  Sandbox sb;
  char buf[8];
  std::memset(buf, '#', sizeof buf);
  EXPECT_EQ(win::GetWindowsDirectoryA(buf, sizeof buf), sizeof "C:\\WINDOWS");
  EXPECT_EQ(win::GetTempPathA(sizeof buf, buf), sizeof "C:\\TEMP\\");
  EXPECT_EQ(win::GetCurrentDirectoryA(6, buf), sizeof "C:\\cwd");
  EXPECT_EQ(buf[0], '#');
  EXPECT_EQ(win::GetTempPathA(0, nullptr), sizeof "C:\\TEMP\\");
}

TEST(Directories, TemporaryDirectoryIsNeverShared) {
  Sandbox sb;
  std::string shared = sb.root() + "/shared";
  fs::create_directories(shared);
  ::chmod(shared.c_str(), 01777);
  plat::SetTempDir(shared);
  std::string t = plat::TempDir();
  EXPECT_EQ(t, shared + "/quor-" + std::to_string(geteuid()));
  struct stat st;
  ASSERT_EQ(::lstat(t.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // A private folder that is really a link elsewhere is refused as well.
  std::string own = shared + "/quor-" + std::to_string(geteuid());
  fs::remove(own);
  fs::create_directories(sb.root() + "/elsewhere");
  fs::create_directory_symlink(sb.root() + "/elsewhere", own);
  EXPECT_EQ(plat::TempDir(), "");
  char buf[256];
  EXPECT_EQ(win::GetTempPathA(sizeof buf, buf), 0u);

  plat::SetTempDir("");
  EXPECT_EQ(win::GetTempPathA(sizeof buf, buf), 0u);
}

TEST(Directories, SettingsAreRestoredBySandbox) {
  plat::SetSystemDir("/somewhere/system");
  const std::string before = fs::current_path().string();
  {
    Sandbox sb;
    EXPECT_EQ(plat::SystemDir(), sb.root() + "/WINDOWS/SYSTEM");
    EXPECT_NE(fs::current_path().string(), before);
  }
  plat::DirectorySettings now = plat::SaveDirectorySettings();
  EXPECT_EQ(now.system, std::optional<std::string>("/somewhere/system"));
  EXPECT_FALSE(now.windows);
  EXPECT_FALSE(now.temp);
  EXPECT_FALSE(now.drives['C' - 'A']);
  EXPECT_EQ(fs::current_path().string(), before);
  plat::RestoreDirectorySettings({});
}

TEST(FileOperations, CopyMoveDeleteAndAttributes) {
  Sandbox sb;
  sb.writeFile("a.txt", "one");
  sb.writeFile("b.txt", "two");
  EXPECT_FALSE(win::CopyFileA("A.TXT", "B.TXT", win::TRUE));
  EXPECT_EQ(sb.readFile("b.txt"), "two");
  EXPECT_TRUE(win::CopyFileA("A.TXT", "B.TXT", win::FALSE));
  EXPECT_EQ(sb.readFile("b.txt"), "one");
  EXPECT_FALSE(win::CopyFileA("missing", "c.txt", win::FALSE));

  EXPECT_FALSE(win::MoveFileA("a.txt", "b.txt"));   // never replaces
  EXPECT_TRUE(win::MoveFileA("a.txt", "C.txt"));
  EXPECT_FALSE(sb.exists("a.txt"));
  EXPECT_EQ(sb.readFile("c.txt"), "one");

  EXPECT_EQ(win::GetFileAttributesA("C.TXT"), win::FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(win::GetFileAttributesA("c:\\cwd"), win::FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(win::GetFileAttributesA("nothing"), win::INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(win::DeleteFileA("c.TXT"));
  EXPECT_FALSE(win::DeleteFileA("c.txt"));
  EXPECT_FALSE(win::DeleteFileA("c:\\cwd"));
}

}  // namespace
