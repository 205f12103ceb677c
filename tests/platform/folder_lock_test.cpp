// Folder locks: one holder at a time, whatever the spelling of the file
// names; a replaced file does not let another holder in; a folder that is
// not there holds nothing; a process started from the holder (fork) does
// not take the lock from it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/files.h"
#include "platform/folder_lock.h"
#include "platform/testing/sandbox.h"

namespace {

using plat::FolderLock;

TEST(FolderLock, OneHolderAtATime) {
  plat::testing::Sandbox sandbox;
  sandbox.writeFile(".\\rk4cfg.tmp", "[A]\r\nB=1\r\n");
  FolderLock first, second;
  ASSERT_EQ(first.Take(".\\rk4cfg.tmp"), FolderLock::kTaken);
  EXPECT_EQ(second.Take(".\\RK4CFG.TMP"), FolderLock::kHeldElsewhere);
  EXPECT_FALSE(second.held());
  // The file replaced whole, as its writes replace it: still held.
  ASSERT_EQ(win::rename(".\\rk4cfg.tmp", ".\\old.tmp"), 0);
  sandbox.writeFile(".\\rk4cfg.tmp", "[A]\r\nB=2\r\n");
  EXPECT_EQ(second.Take(".\\rk4cfg.tmp"), FolderLock::kHeldElsewhere);
  // Another folder is another lock.
  sandbox.writeFile("C:\\cfg\\rk4cfg.tmp", "");
  EXPECT_EQ(second.Take("C:\\cfg\\rk4cfg.tmp"), FolderLock::kTaken);
  EXPECT_EQ(FolderLock().Take("C:\\missing\\rk4cfg.tmp"), FolderLock::kNoFolder);

  // A process started from the holder lets go of its copy; the holder keeps
  // the lock.
  const pid_t pid = ::fork();
  if (pid == 0) {
    first.Release();
    FolderLock mine;
    ::_exit(mine.Take(".\\rk4cfg.tmp") == FolderLock::kHeldElsewhere ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(FolderLock().Take(".\\rk4cfg.tmp"), FolderLock::kHeldElsewhere);

  first.Release();
  EXPECT_EQ(FolderLock().Take(".\\rk4cfg.tmp"), FolderLock::kTaken);
}

}  // namespace
