// Staged outputs put in place together: a fault at every system call of
// the commit leaves both final names as they stood or puts both new files
// there; a kill at each leaves every final name whole, and the next write
// into the folder removes the staging names the killed writer left (and
// nothing else: a live process's, a user's file, a folder, a link); the
// longest names work on both roads; and a staged name's folder renamed or
// removed meanwhile. The file system is the oracle: what each name holds
// afterwards, read back, and what the folder lists.
#include "platform/files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/testing/sandbox.h"
#include "tests/platform/staging_roads.h"
#include "tests/support/folder_names.h"

namespace {

namespace fs = std::filesystem;
using plat::testing::FileCall;
using plat::testing::Sandbox;

unsigned ModeOf(const std::string& host) {
  struct stat st;
  return ::lstat(host.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

// The staging names among a folder's entries.
std::vector<std::string> StagingNames(const std::string& folder) {
  std::vector<std::string> out;
  for (const std::string& n : testsupport::FolderNames(folder))
    if (n.rfind(plat::kStagingPrefix, 0) == 0) out.push_back(n);
  return out;
}

int WriteText(const char* name, const std::string& text) {
  return plat::WriteOutputFile(name, win::sIRead | win::sIWrite | win::sIOwnerOnly, false, -1, -2, [&](int fd) {
    return win::_write(fd, text.data(), static_cast<unsigned>(text.size())) == static_cast<int>(text.size()) ? 1 : -3;
  });
}

// Counts the system calls of staging and commit while armed and makes the
// one at `at` fail with its error (or runs `act` there instead).
struct Fault {
  int at = -1;
  int count = 0;
  std::vector<FileCall> seen;
  std::function<int(FileCall)> act;   // what the call at `at` does; default: fails
  void Arm() {
    plat::testing::SetFileCallFault([this](FileCall c) {
      seen.push_back(c);
      if (count++ != at) return 0;
      if (act) return act(c);
      return c == FileCall::kLink || c == FileCall::kCreate ? ENOSPC : EIO;
    });
  }
  static void Disarm() { plat::testing::SetFileCallFault(nullptr); }
};

// What stands under the two final names before a commit: old files, or
// nothing.
struct Shape {
  const char* name;
  bool frontOld, rearOld;
};
constexpr Shape kShapes[] = {
    {"both replace", true, true}, {"both new", false, false}, {"front replaces", true, false}, {"rear replaces", false, true}};

class Commit : public stagingtest::StagingRoads {
 protected:
  void SetUp() override {
    StagingRoads::SetUp();
    win::CreateDirectoryA("out", nullptr);
    folder_ = sb_.hostPath("out");
  }
  void TearDown() override {
    Fault::Disarm();
    StagingRoads::TearDown();
  }

  // The old files of the shape (the front's for its owner and group), two
  // staged names with the new contents written through them.
  void Prepare(const Shape& shape) {
    for (const char* n : {"out\\f.tif", "out\\b.tif"}) std::remove(sb_.hostPath(n).c_str());
    for (const std::string& n : StagingNames(folder_)) fs::remove(folder_ + "/" + n);
    if (shape.frontOld) {
      sb_.writeFile("out\\f.tif", "old front");
      ::chmod(sb_.hostPath("out\\f.tif").c_str(), 0640);
    }
    if (shape.rearOld) {
      sb_.writeFile("out\\b.tif", "old rear");
      ::chmod(sb_.hostPath("out\\b.tif").c_str(), 0600);
    }
    front_ = std::make_unique<plat::StagedName>("out\\f.tif");
    rear_ = std::make_unique<plat::StagedName>("out\\b.tif");
    ASSERT_TRUE(front_->ok() && rear_->ok());
    ASSERT_EQ(WriteText(front_->name(), "new front"), 1);
    ASSERT_EQ(WriteText(rear_->name(), "new rear"), 1);
  }
  bool CommitBoth() {
    plat::StagedName* both[] = {front_.get(), rear_.get()};
    return plat::CommitStagedNames(both, 2);
  }
  // The system calls of a commit of the shape without fault.
  std::vector<FileCall> CleanCommit(const Shape& shape) {
    Fault clean;
    Prepare(shape);
    clean.Arm();
    EXPECT_TRUE(CommitBoth());
    Fault::Disarm();
    EXPECT_EQ(Outcome(shape), "front new, rear new");
    EXPECT_EQ(StagingNames(folder_), std::vector<std::string>{});
    return clean.seen;
  }

  // "old", "new", "none" (nothing under the name) or what it holds.
  std::string State(const char* name, const char* old, bool hadOld, unsigned oldMode) const {
    if (!sb_.exists(name)) return "none";
    const std::string text = sb_.readFile(name);
    if (text == old && hadOld) return ModeOf(sb_.hostPath(name)) == oldMode ? "old" : "old, mode changed";
    if (text.rfind("new ", 0) == 0) {
      // A file replaced keeps its permissions; a new one is for its owner.
      const unsigned want = hadOld ? oldMode : 0600;
      return ModeOf(sb_.hostPath(name)) == want ? "new" : "new, mode wrong";
    }
    return "torn: " + text;
  }
  std::string Outcome(const Shape& shape) const {
    return "front " + State("out\\f.tif", "old front", shape.frontOld, 0640) + ", rear " +
           State("out\\b.tif", "old rear", shape.rearOld, 0600);
  }
  static std::string AsBefore(const Shape& shape) {
    return std::string("front ") + (shape.frontOld ? "old" : "none") + ", rear " + (shape.rearOld ? "old" : "none");
  }

  std::string folder_;
  std::unique_ptr<plat::StagedName> front_, rear_;
};

// Both or neither: a single fault at any system call of the commit leaves
// both final names as they stood (and no staging name), or puts both new
// files in place; the only name it can leave is a staging name it could
// not remove once both were placed. Each row of the fault table is
// recorded as a property of the test.
TEST_P(Commit, AFaultAtAnySystemCallPlacesBothOrNeither) {
  for (const Shape& shape : kShapes) {
    SCOPED_TRACE(shape.name);
    const std::vector<FileCall> calls = CleanCommit(shape);
    for (int k = 0; k < static_cast<int>(calls.size()); ++k) {
      SCOPED_TRACE(k);
      Prepare(shape);
      Fault f;
      f.at = k;
      f.Arm();
      const bool placed = CommitBoth();
      Fault::Disarm();
      const FileCall call = calls[static_cast<std::size_t>(k)];
      const std::string outcome = Outcome(shape);
      const std::vector<std::string> left = StagingNames(folder_);
      RecordProperty(std::string(GetParam() ? "named" : "unnamed") + ", " + shape.name + ", call " +
                         std::to_string(k + 1) + " " + plat::testing::FileCallName(call),
                     std::string(placed ? "placed" : "refused") + ": " + outcome + (left.empty() ? "" : ", staging name left"));
      if (placed) {
        EXPECT_EQ(outcome, "front new, rear new");
        // The old file's lock is taken where it can be: without it the
        // commit goes on.
        if (!left.empty()) {
          EXPECT_EQ(call, FileCall::kUnlink);
        }
      } else {
        EXPECT_EQ(outcome, AsBefore(shape));
        EXPECT_EQ(left, std::vector<std::string>{});
      }
    }
  }
}

// Two faults: the rear cannot be renamed into place and the front cannot be
// put back. The call fails with the new front beside the old rear: the one
// outcome that mixes the two, reached only when the put-back fails too.
TEST_P(Commit, APutBackThatFailsTooIsTheOnlyMix) {
  const Shape& shape = kShapes[0];
  Prepare(shape);
  int renames = 0;
  plat::testing::SetFileCallFault([&](FileCall c) { return c == FileCall::kRename && ++renames >= 2 ? EIO : 0; });
  EXPECT_FALSE(CommitBoth());
  Fault::Disarm();
  EXPECT_EQ(Outcome(shape), "front new, rear old");
  RecordProperty(std::string(GetParam() ? "named" : "unnamed") + ", both replace, rear rename and put-back fail",
                 "refused: " + Outcome(shape));
}

// A kill at each system call of the commit: every final name holds a whole
// file, old or new (the new front beside the old rear only when the kill
// falls between the two renames). The next write into the folder, by a
// process that has not written there yet, removes the staging names the
// killed writer left, and changes nothing else.
TEST_P(Commit, AKillAtAnySystemCallLeavesWholeFilesAndTheNextWriteCleans) {
  for (const Shape& shape : {kShapes[0], kShapes[1]}) {
    SCOPED_TRACE(shape.name);
    const std::vector<FileCall> calls = CleanCommit(shape);
    for (int k = 0; k <= static_cast<int>(calls.size()); ++k) {
      SCOPED_TRACE(k);
      const pid_t child = ::fork();
      if (child == 0) {
        Prepare(shape);
        Fault f;
        f.at = k;
        f.act = [](FileCall) { return ::raise(SIGKILL); };
        f.Arm();
        CommitBoth();
        ::_exit(0);
      }
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
      EXPECT_TRUE(killed || k == static_cast<int>(calls.size())) << status;
      const std::string outcome = Outcome(shape);
      const std::size_t left = StagingNames(folder_).size();
      EXPECT_EQ(outcome.find("torn"), std::string::npos) << outcome;
      EXPECT_EQ(outcome.find("wrong"), std::string::npos) << outcome;
      // The next write there, by a process new to the folder.
      plat::testing::ForgetCleanedFolders();
      ASSERT_EQ(WriteText("out\\other.bin", "other"), 1);
      EXPECT_EQ(StagingNames(folder_), std::vector<std::string>{});
      EXPECT_EQ(Outcome(shape), outcome);
      std::remove(sb_.hostPath("out\\other.bin").c_str());
      RecordProperty(std::string(GetParam() ? "named" : "unnamed") + ", " + shape.name + ", kill at call " +
                         std::to_string(k + 1) +
                         (k < static_cast<int>(calls.size())
                              ? std::string(" ") + plat::testing::FileCallName(calls[static_cast<std::size_t>(k)])
                              : std::string(" (after the commit)")),
                     outcome + ", " + std::to_string(left) + " staging name(s) left, none after the next write");
    }
  }
}

// The removal of killed writers' staging names takes only those: a live
// process's staging name (locked), a user's files of other names, a folder
// or a link of the staging form, and another user's file stay.
TEST_P(Commit, TheNextWriteRemovesOnlyWhatKilledWritersLeft) {
  // A live process's staging name: a child holds one and waits.
  int ready[2], done[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(done), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    plat::StagedName held("out\\held.tif");
    const bool written = held.ok() && WriteText(held.name(), "held") == 1;
    char byte = written ? 'y' : 'n';
    if (::write(ready[1], &byte, 1) != 1 || ::read(done[0], &byte, 1) != 1) ::_exit(3);
    ::_exit(held.Commit() ? 0 : 4);
  }
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ASSERT_EQ(byte, 'y');
  // What a killed writer left, and what is not the library's to remove.
  const std::string abandoned = std::string(plat::kStagingPrefix) + "Abc123";
  sb_.writeFile("out\\" + abandoned, "left by a killed writer");
  for (const char* user : {".~quorAbc12", ".~quorAbc1234", ".~lock.f.tif#", ".~quor_bc123", "f.tif"})
    sb_.writeFile(std::string("out\\") + user, "the user's");
  fs::create_directory(folder_ + "/.~quorDirect");
  fs::create_symlink(folder_ + "/f.tif", folder_ + "/.~quorLinked");
  const bool root = ::geteuid() == 0;
  if (root) {
    sb_.writeFile("out\\.~quorOthers", "another user's");
    ASSERT_EQ(::chown((folder_ + "/.~quorOthers").c_str(), 65534, 65534), 0);
  }
  const std::vector<std::string> before = StagingNames(folder_);

  plat::testing::ForgetCleanedFolders();
  ASSERT_EQ(WriteText("out\\other.bin", "other"), 1);
  std::vector<std::string> after = StagingNames(folder_);
  std::vector<std::string> expected;
  for (const std::string& n : before)
    if (n != abandoned) expected.push_back(n);
  EXPECT_EQ(after, expected);
  // The live one: named (the named road) or unnamed and so not listed.
  EXPECT_EQ(before.size() - expected.size(), 1u);
  for (const char* user : {".~quorAbc12", ".~quorAbc1234", ".~lock.f.tif#", ".~quor_bc123", "f.tif"})
    EXPECT_EQ(sb_.readFile(std::string("out\\") + user), "the user's") << user;
  EXPECT_TRUE(fs::is_directory(folder_ + "/.~quorDirect"));
  EXPECT_TRUE(fs::is_symlink(folder_ + "/.~quorLinked"));
  if (root) {
    EXPECT_EQ(sb_.readFile("out\\.~quorOthers"), "another user's");
  }

  // The live process puts its file in place afterwards.
  ASSERT_EQ(::write(done[1], "x", 1), 1);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(sb_.readFile("out\\held.tif"), "held");
  for (int fd : {ready[0], ready[1], done[0], done[1]}) ::close(fd);
}

// Names up to 255 characters, the longest the library takes, work on both
// roads: a staging name is as long whatever the final name.
TEST_P(Commit, TheLongestNamesWork) {
  const std::string bare(255, 'n');
  const std::string inFolder = "out\\" + std::string(251, 'm');
  const std::string longFolder = std::string(240, 'd');
  win::CreateDirectoryA(longFolder.c_str(), nullptr);
  const std::string deep = longFolder + "\\" + std::string(14, 'k');
  for (const std::string& name : {bare, inFolder, deep}) {
    SCOPED_TRACE(name.size());
    ASSERT_EQ(name.size() <= 255, true);
    EXPECT_EQ(WriteText(name.c_str(), "written"), 1);
    EXPECT_EQ(sb_.readFile(name), "written");
    EXPECT_EQ(WriteText(name.c_str(), "replaced"), 1);   // over an existing file
    EXPECT_EQ(sb_.readFile(name), "replaced");
    plat::StagedName staged(name.c_str());
    ASSERT_TRUE(staged.ok());
    EXPECT_LE(std::string(staged.name()).size(), 255u);
    ASSERT_EQ(WriteText(staged.name(), "staged"), 1);
    EXPECT_TRUE(staged.Commit());
    EXPECT_EQ(sb_.readFile(name), "staged");
  }
  EXPECT_EQ(StagingNames(sb_.cwd()), std::vector<std::string>{});
  EXPECT_EQ(StagingNames(folder_), std::vector<std::string>{});
}

// The folder of a staged name is held from the moment the name is made: a
// rename of it meanwhile does not matter, and a folder removed meanwhile
// fails the commit and leaves nothing anywhere.
TEST_P(Commit, AStagedNamesFolderRenamedOrRemovedMeanwhile) {
  {
    plat::StagedName staged("out\\f.tif");
    ASSERT_TRUE(staged.ok());
    fs::rename(folder_, sb_.hostPath("moved"));
    ASSERT_EQ(WriteText(staged.name(), "written"), 1);
    EXPECT_TRUE(staged.Commit());
  }
  EXPECT_EQ(sb_.readFile("moved\\f.tif"), "written");
  EXPECT_EQ(testsupport::FolderNames(sb_.hostPath("moved")), std::vector<std::string>{"f.tif"});
  EXPECT_FALSE(fs::exists(folder_));
  {
    plat::StagedName staged("moved\\g.tif");
    ASSERT_TRUE(staged.ok());
    ASSERT_EQ(WriteText(staged.name(), "written"), 1);
    fs::remove_all(sb_.hostPath("moved"));
    EXPECT_FALSE(staged.Commit());
  }
  EXPECT_FALSE(fs::exists(sb_.hostPath("moved")));
}

INSTANTIATE_TEST_SUITE_P(Roads, Commit, ::testing::Values(false, true), stagingtest::RoadName);

}  // namespace
