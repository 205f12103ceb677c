#include "platform/files.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/testing/sandbox.h"
#include "tests/platform/staging_roads.h"
#include "tests/support/folder_names.h"

namespace {

namespace fs = std::filesystem;
using plat::testing::Sandbox;

unsigned ModeOf(const std::string& host) {
  struct stat st;
  return ::stat(host.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0xFFFF;
}

std::string ReadAll(int fd, unsigned chunk) {
  std::string out;
  char buf[64];
  int n;
  while ((n = win::_read(fd, buf, chunk)) > 0) out.append(buf, static_cast<std::size_t>(n));
  return out;
}

TEST(TextMode, WritesCrLfAndReadsItBackAsLf) {
  Sandbox sb;
  int fd = win::_open("log.txt", win::oWrOnly | win::oCreat | win::oTrunc | win::oText);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(win::_write(fd, "a\nbb\n", 5), 5);   // the caller's count
  win::_close(fd);
  EXPECT_EQ(sb.readFile("log.txt"), "a\r\nbb\r\n");

  // Without oBinary a file is in text mode, as with the runtime.
  sb.writeFile("in.txt", "x\r\ny\rz\r\n\r\nend\r");
  for (unsigned chunk : {1u, 2u, 3u, 64u}) {
    fd = win::_open("in.txt", win::oRdOnly);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(ReadAll(fd, chunk), "x\ny\rz\n\nend\r") << "chunk " << chunk;
    win::_close(fd);
  }
  fd = win::_open("in.txt", win::oRdOnly | win::oBinary);
  EXPECT_EQ(ReadAll(fd, 64), "x\r\ny\rz\r\n\r\nend\r");
  win::_close(fd);
}

TEST(TextMode, ADescriptorNumberReusedElsewhereIsNotTakenForTheOldFile) {
  Sandbox sb;
  sb.writeFile("a.txt", "a\r\n");
  sb.writeFile("b.bin", "b\r\n");
  int fd = win::_open("a.txt", win::oRdOnly | win::oText);
  ASSERT_GE(fd, 0);
  ::close(fd);   // closed behind the runtime's back, as a library may do
  int other = ::open(sb.hostPath("b.bin").c_str(), O_RDONLY);
  ASSERT_EQ(other, fd);
  EXPECT_EQ(ReadAll(other, 64), "b\r\n");
  ::close(other);
}

TEST(TextMode, StdioFollowsTheModeLetters) {
  Sandbox sb;
  std::FILE* f = win::fopen("Out.txt", "w");
  ASSERT_NE(f, nullptr);
  std::fprintf(f, "%s => %s\n", "E123", "OK");
  std::fclose(f);
  EXPECT_EQ(sb.readFile("out.txt"), "E123 => OK\r\n");

  f = win::fopen("OUT.TXT", "a");
  std::fputs("more\n", f);
  std::fclose(f);
  f = win::fopen("out.txt", "r");
  char line[64];
  ASSERT_NE(std::fgets(line, sizeof line, f), nullptr);
  EXPECT_STREQ(line, "E123 => OK\n");
  std::fclose(f);

  f = win::fopen("bin.dat", "wb");
  std::fputs("a\nb", f);
  std::fclose(f);
  EXPECT_EQ(sb.readFile("bin.dat"), "a\nb");
  EXPECT_EQ(win::fopen("missing.txt", "r"), nullptr);
}

TEST(LowLevelFiles, SeekDupLengthAndAccess) {
  Sandbox sb;
  sb.writeFile("data.bin", "0123456789");
  int fd = win::_open("DATA.BIN", win::oRdWr | win::oBinary);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(win::_filelength(fd), 10);
  EXPECT_EQ(win::_lseek(fd, -3, SEEK_END), 7);
  EXPECT_EQ(win::_lseek(fd, -100, SEEK_CUR), -1);   // failure is reported
  EXPECT_EQ(errno, EINVAL);
  EXPECT_EQ(win::_lseek(fd, 0, SEEK_CUR), 7);       // and nothing moved
  EXPECT_EQ(win::_lseek(fd, 0, 9), -1);
  EXPECT_EQ(win::_lseek(-5, 0, SEEK_SET), -1);

  int d = win::_dup(fd);
  ASSERT_GE(d, 0);
  char c;
  EXPECT_EQ(win::_read(d, &c, 1), 1);   // shares the position
  EXPECT_EQ(c, '7');
  win::_close(fd);
  EXPECT_EQ(win::_read(d, &c, 1), 1);
  EXPECT_EQ(c, '8');
  win::_close(d);

  EXPECT_EQ(win::_access("data.bin", 0), 0);
  EXPECT_EQ(win::_access("data.bin", 6), 0);
  EXPECT_EQ(win::_access("nothing", 0), -1);
  EXPECT_EQ(win::_open("data.bin", win::oWrOnly | win::oCreat | win::oExcl), -1);
  EXPECT_EQ(win::_open("nothing", win::oRdOnly), -1);
  EXPECT_EQ(win::_open("", win::oRdOnly), -1);
}

TEST(LowLevelFiles, PermissionsOfNewFiles) {
  Sandbox sb;
  mode_t mask = ::umask(022);
  struct Case {
    const char* name;
    int mode;
    unsigned want;
  } cases[] = {
      {"everybody.dat", win::sIRead | win::sIWrite, 0644},
      {"owner.dat", win::sIRead | win::sIWrite | win::sIOwnerOnly, 0600},
      {"readonly.dat", win::sIRead, 0444},
      {"C:\\TEMP\\quorapi.txt", win::sIRead | win::sIWrite, 0600},
  };
  for (const Case& c : cases) {
    int fd = win::_open(c.name, win::oWrOnly | win::oCreat | win::oBinary, c.mode);
    ASSERT_GE(fd, 0) << c.name;
    win::_close(fd);
    EXPECT_EQ(ModeOf(sb.hostPath(c.name)), c.want) << c.name;
  }
  ::umask(mask);
}

TEST(LowLevelFiles, NoLinkIsFollowedInTheTemporaryDirectory) {
  Sandbox sb;
  sb.writeFile("C:\\victim.txt", "keep");
  fs::create_symlink(sb.root() + "/victim.txt", sb.root() + "/TEMP/quorapi.log");
  int fd = win::_open("C:\\TEMP\\quorapi.log", win::oWrOnly | win::oCreat | win::oTrunc | win::oText);
  EXPECT_EQ(fd, -1);
  EXPECT_EQ(sb.readFile("C:\\victim.txt"), "keep");

  // Elsewhere a link is an ordinary name.
  fs::create_symlink(sb.root() + "/victim.txt", sb.cwd() + "/link.txt");
  fd = win::_open("link.txt", win::oRdOnly | win::oBinary);
  EXPECT_GE(fd, 0);
  win::_close(fd);
  // Unless the caller asks for the name itself.
  EXPECT_EQ(win::_open("link.txt", win::oRdWr | win::oBinary | win::oNoFollow), -1);
  EXPECT_EQ(errno, ELOOP);
  fd = win::_open("C:\\victim.txt", win::oRdWr | win::oBinary | win::oNoFollow);
  EXPECT_GE(fd, 0);
  win::_close(fd);
}

}  // namespace

// Output written anew: nothing is in place before Commit, a file that is
// not committed leaves no trace, links are replaced or followed by kind.
TEST(StagedFiles, CommitPutsTheWholeFileInPlaceAndNothingElseRemains) {
  Sandbox sb;
  sb.writeFile("Out.bin", "old");
  ::chmod(sb.hostPath("Out.bin").c_str(), 0640);
  {
    plat::StagedFile f("out.BIN", plat::StagedFile::kOutput);
    ASSERT_GE(f.fd(), 0);
    EXPECT_EQ(win::_write(f.fd(), "new content", 11), 11);
    EXPECT_EQ(sb.readFile("Out.bin"), "old");   // not yet in place
    EXPECT_TRUE(f.Commit());
  }
  EXPECT_EQ(sb.readFile("Out.bin"), "new content");
  EXPECT_EQ(ModeOf(sb.hostPath("Out.bin")), 0640u);   // an existing file keeps its permissions
  {
    plat::StagedFile f("fresh.bin", plat::StagedFile::kOutput);
    EXPECT_EQ(win::_write(f.fd(), "x", 1), 1);
  }   // never committed
  EXPECT_FALSE(sb.exists("fresh.bin"));
  {
    plat::StagedFile f("new.bin", plat::StagedFile::kOutput);
    EXPECT_TRUE(f.Commit());
  }
  EXPECT_EQ(ModeOf(sb.hostPath("new.bin")), 0600u);
  std::size_t entries = 0;
  for (const auto& e : fs::directory_iterator(sb.cwd())) entries += e.path().filename().string()[0] == '.';
  EXPECT_EQ(entries, 0u);   // no temporary file left behind
  plat::StagedFile none("missing\\folder\\x.bin", plat::StagedFile::kOutput);
  EXPECT_LT(none.fd(), 0);
  EXPECT_FALSE(none.Commit());
}

TEST(StagedFiles, OutputReplacesALinkAndARewriteFollowsIt) {
  Sandbox sb;
  sb.writeFile("target.bin", "target");
  ASSERT_EQ(::symlink(sb.hostPath("target.bin").c_str(), (sb.cwd() + "/link.bin").c_str()), 0);
  {
    plat::StagedFile f("link.bin", plat::StagedFile::kRewrite);
    EXPECT_EQ(win::_write(f.fd(), "rewritten", 9), 9);
    EXPECT_TRUE(f.Commit());
  }
  EXPECT_EQ(sb.readFile("target.bin"), "rewritten");
  EXPECT_TRUE(fs::is_symlink(sb.cwd() + "/link.bin"));
  {
    plat::StagedFile f("link.bin", plat::StagedFile::kOutput);
    EXPECT_EQ(win::_write(f.fd(), "output", 6), 6);
    EXPECT_TRUE(f.Commit());
  }
  EXPECT_EQ(sb.readFile("target.bin"), "rewritten");   // never written through the link
  EXPECT_FALSE(fs::is_symlink(sb.cwd() + "/link.bin"));
  EXPECT_EQ(sb.readFile("link.bin"), "output");
}

TEST(LowLevelFiles, ChsizeAndStamps) {
  Sandbox sb;
  sb.writeFile("a.bin", "0123456789");
  int fd = win::_open("a.bin", win::oRdWr | win::oBinary);
  ASSERT_GE(fd, 0);
  plat::FileStamp before, after;
  ASSERT_TRUE(plat::StampOf(fd, &before));
  EXPECT_EQ(before.length, 10);
  EXPECT_EQ(win::_chsize(fd, 4), 0);
  EXPECT_EQ(win::_chsize(fd, -1), -1);
  ASSERT_TRUE(plat::StampOf(fd, &after));
  EXPECT_EQ(after.length, 4);
  EXPECT_EQ(after.inode, before.inode);
  EXPECT_FALSE(after == before);
  win::_close(fd);
  EXPECT_EQ(sb.readFile("a.bin"), "0123");
}

namespace {

using Staging = stagingtest::StagingRoads;

TEST_P(Staging, AnOutputHasNoEntryInItsFolderUntilItIsComplete) {
  sb_.writeFile("old.bin", "old");
  {
    plat::StagedFile f("old.bin", plat::StagedFile::kOutput);
    ASSERT_GE(f.fd(), 0);
    EXPECT_EQ(win::_write(f.fd(), "new", 3), 3);
    // The unnamed road shows nothing while the file is written; the named
    // one a hidden file beside it.
    EXPECT_EQ(testsupport::FolderNames(sb_.cwd()).size(), Named() ? 2u : 1u);
    EXPECT_TRUE(f.Commit());
  }
  EXPECT_EQ(testsupport::FolderNames(sb_.cwd()), std::vector<std::string>{"old.bin"});
  EXPECT_EQ(sb_.readFile("old.bin"), "new");
  {
    plat::StagedFile f("gone.bin", plat::StagedFile::kOutput);
    EXPECT_EQ(win::_write(f.fd(), "x", 1), 1);
  }
  EXPECT_EQ(testsupport::FolderNames(sb_.cwd()), std::vector<std::string>{"old.bin"});
}

// A reserved name stands for one file whatever writes it: the writers'
// own opens, and a whole-file writer that replaces it; nothing reaches the
// final name or the folder before Commit.
TEST_P(Staging, AReservedNameIsOneFileUntilItIsPutInPlace) {
  win::CreateDirectoryA("images", nullptr);
  sb_.writeFile("images\\keep.tif", "kept");
  ::chmod(sb_.hostPath("images\\keep.tif").c_str(), 0640);
  const std::string folder = sb_.hostPath("images");
  {
    plat::StagedName front("images\\keep.tif"), rear("images\\new.tif");
    ASSERT_TRUE(front.ok() && rear.ok());
    EXPECT_EQ(std::string(front.name()).rfind("images\\.~", 0), 0u) << front.name();
    EXPECT_STRNE(front.name(), rear.name());
    const int fd = win::_open(front.name(), win::oWrOnly | win::oCreat | win::oTrunc | win::oBinary,
                              win::sIRead | win::sIWrite | win::sIOwnerOnly);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(win::_write(fd, "device", 6), 6);
    win::_close(fd);
    const int back = win::_open(front.name(), win::oRdOnly | win::oBinary);
    ASSERT_GE(back, 0);
    EXPECT_EQ(ReadAll(back, 64), "device");
    win::_close(back);
    EXPECT_EQ(plat::WriteOutputFile(rear.name(), win::sIRead | win::sIWrite, false, -1, -2,
                                    [](int out) { return win::_write(out, "writer", 6) == 6 ? 1 : -3; }),
              1);
    const int rearBack = win::_open(rear.name(), win::oRdOnly | win::oBinary);
    EXPECT_EQ(ReadAll(rearBack, 64), "writer");
    win::_close(rearBack);
    EXPECT_EQ(testsupport::FolderNames(folder).size(), Named() ? 3u : 1u);
    EXPECT_EQ(sb_.readFile("images\\keep.tif"), "kept");
    EXPECT_TRUE(front.Commit());
    EXPECT_TRUE(rear.Commit());
  }
  EXPECT_EQ(testsupport::FolderNames(folder), (std::vector<std::string>{"keep.tif", "new.tif"}));
  EXPECT_EQ(sb_.readFile("images\\keep.tif"), "device");
  EXPECT_EQ(ModeOf(sb_.hostPath("images\\keep.tif")), 0640u);   // an existing file keeps its permissions
  EXPECT_EQ(sb_.readFile("images\\new.tif"), "writer");
  {
    // Nothing written: the final name stays as it was. Not committed: the
    // written file is gone.
    plat::StagedName empty("images\\keep.tif"), dropped("images\\dropped.tif");
    const int fd = win::_open(dropped.name(), win::oWrOnly | win::oCreat | win::oBinary);
    EXPECT_EQ(win::_write(fd, "x", 1), 1);
    win::_close(fd);
    EXPECT_TRUE(empty.Commit());
  }
  EXPECT_EQ(testsupport::FolderNames(folder), (std::vector<std::string>{"keep.tif", "new.tif"}));
  EXPECT_EQ(sb_.readFile("images\\keep.tif"), "device");
  // A folder that is missing has no staging name.
  EXPECT_FALSE(plat::StagedName("missing\\x.tif").ok());
}

INSTANTIATE_TEST_SUITE_P(Roads, Staging, ::testing::Values(false, true), stagingtest::RoadName);

}  // namespace
