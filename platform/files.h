// The runtime's low-level file calls, over the path translator.
//
// Flags and modes carry the Windows runtime's values. As with the runtime,
// a file opened without oBinary is in text mode: writes turn "\n" into
// "\r\n" and reads turn "\r\n" into "\n". The "everybody" mode
// (sIRead|sIWrite) is 0666 less the umask; sIOwnerOnly added to it makes
// a new file 0600 ("owner read and write"); without sIWrite a new file is
// read-only. Files in the temporary directory are always 0600 and never
// opened through a symbolic link.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "platform/wintypes.h"

namespace win {

constexpr int oRdOnly = 0x0000;
constexpr int oWrOnly = 0x0001;
constexpr int oRdWr = 0x0002;
constexpr int oAppend = 0x0008;
constexpr int oCreat = 0x0100;
constexpr int oTrunc = 0x0200;
constexpr int oExcl = 0x0400;
constexpr int oText = 0x4000;
constexpr int oBinary = 0x8000;
constexpr int oNoFollow = 0x100000;   // ours: a symbolic link at the name is not opened (ELOOP)

constexpr int sIRead = 0x0100;
constexpr int sIWrite = 0x0080;
constexpr int sIOwnerOnly = 0x10000;   // ours: a new file is for its owner only

// Each answers -1 on failure (errno set), as the runtime does.
int _open(const char* path, int flags, int mode = sIRead | sIWrite);
int _read(int fd, void* buf, unsigned count);
int _write(int fd, const void* buf, unsigned count);
long _lseek(int fd, long offset, int origin);   // SEEK_SET/CUR/END
long _filelength(int fd);
int _chsize(int fd, long size);                 // cuts or extends to size; 0 or -1
int _close(int fd);
int _dup(int fd);
int _access(const char* path, int mode);        // 0 exists, 2 write, 4 read

// stdio over the translator: "t" or no "b" in mode is text mode.
std::FILE* fopen(const char* path, const char* mode);
int remove(const char* path);
int rename(const char* from, const char* to);

}  // namespace win

namespace plat {

// True when both names reach one existing file (the same device and inode,
// whatever the spelling of the names or the links between them).
bool SameFile(const char* a, const char* b);

// A descriptor closed when it goes out of scope.
class ScopedFd {
 public:
  explicit ScopedFd(int fd = -1) : fd_(fd) {}
  ~ScopedFd() {
    if (fd_ >= 0) win::_close(fd_);
  }
  ScopedFd(const ScopedFd&) = delete;
  ScopedFd& operator=(const ScopedFd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// What tells one state of an open file from another: which file it is, its
// length and the time it last changed.
struct FileStamp {
  std::uint64_t device = 0, inode = 0;
  std::int64_t length = 0, modifiedNs = 0;
  bool operator==(const FileStamp&) const = default;
};
bool StampOf(int fd, FileStamp* out);

// Copies what follows `offset` in the file on `from` to the current
// position of `to`: 0, 1 a read failed, 2 a write came back short, 3 no
// memory.
int CopyToEnd(int from, long offset, int to);

// A staging name's file and its folder, held while the name waits for its
// Commit (platform/src/staged_files.cpp).
struct StagedNameFile;

// The staging names of the library's outputs: a hidden name in the final
// name's folder, ".~quor" and six letters or digits, the same length
// whatever the final name. While a live process holds one it is locked
// (flock); the first time a process writes into a folder it removes the
// staging names of writers killed there before (its own user's regular
// files of that form that no process holds), and nothing else.
constexpr char kStagingPrefix[] = ".~quor";
constexpr std::size_t kStagingNameLength = 12;

// A file written anew beside its final name and put in place by Commit
// only once it is complete: a call that fails leaves the old file (or no
// file) as it was. Where the file system has unnamed files (O_TMPFILE) it
// is one, in the folder of its final name, and Commit gives it that name
// (linkat; over an existing file through a staging name renamed over it),
// so a process killed before then leaves nothing in the folder; elsewhere
// it is a file under a staging name there, renamed over the final name.
// Without Commit it is gone.
//   - kOutput: the final name is replaced as it stands; a link of that name
//     is replaced by the file, never written through.
//   - kRewrite: a file rewritten in place; a link is followed to the file it
//     names (except in the temporary directory, where the link itself is
//     replaced).
// A file that already exists keeps its permissions; a new one gets those of
// `mode` (the _open modes). A final name that is a StagedName's staging
// name (below) is that name's file: while it holds nothing, fd() writes
// straight into it, and Commit leaves it there.
class StagedFile {
 public:
  enum Kind { kOutput, kRewrite };
  // text: the descriptor writes in text mode (CR LF), as _open without
  // oBinary does.
  StagedFile(const char* finalName, Kind kind, int mode = win::sIRead | win::sIWrite | win::sIOwnerOnly,
             bool text = false);
  ~StagedFile();
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;

  int fd() const { return fd_; }   // read and write; -1 when not created
  // Closes the file and puts it in place under the final name (a staging
  // name's file takes it as its own); false (and the file gone) when
  // anything failed.
  bool Commit();

 private:
  void Drop();
  std::string final_, temp_;
  int fd_ = -1;
  bool unnamed_ = false;
  bool existed_ = false;                 // a file stood under the final name
  StagedNameFile* into_ = nullptr;      // the staging name written (its file, or adopting this one)
  bool direct_ = false;                  // fd_ is into_'s own file
};

// The one road of the library's output files: `write` gets the descriptor
// of a StagedFile (kOutput, the mode for a new file, text mode or binary)
// beside `name` and answers a status; it must not close it. A status of 0
// or more puts the file in place and is answered; a negative one removes
// the file and is answered. notMade is answered when the staging file
// cannot be made (no such folder, a folder that cannot be written),
// notPlaced when the finished file cannot be put in place. So a failed
// call leaves no part of a file behind, and nothing is written through a
// link at the name.
int WriteOutputFile(const char* name, int mode, bool text, int notMade, int notPlaced,
                    const std::function<int(int fd)>& write);

// A name reserved beside a final name, for writers that take names (a
// device library, a chain of writers): what is written under name() is
// put in place by Commit, or removed when the StagedName goes without
// Commit. The final name's folder is opened when the name is made and
// held: the file is made, written and put in place in that folder even
// when it is renamed meanwhile (a folder removed meanwhile makes the
// Commit fail). name() is spelled in the final name's own form (its folder
// as given, then a staging name) and stands for a fresh, empty file; until
// it is committed a writer that creates it sets its permissions as for a
// new file. Where the file system has unnamed files, that file is an
// unnamed one held open here and every open of name() through this layer
// reaches it, so the folder has no entry for it until Commit (a killed
// process leaves nothing); elsewhere it is a file under that staging name
// in the held folder (never made through a link).
//   - Commit puts it under the final name (a link of that name is
//     replaced, never written through; an existing file keeps its
//     permissions) when something was written; a name left empty is
//     removed and the final name stays as it was.
class StagedName {
 public:
  explicit StagedName(const char* finalName);
  ~StagedName();
  StagedName(const StagedName&) = delete;
  StagedName& operator=(const StagedName&) = delete;

  // The name to write, "" when none could be made (no such folder, a
  // folder that cannot be written, a folder or a final name too long to
  // stage, a final name that is a folder).
  const char* name() const;
  bool ok() const { return file_ != nullptr; }
  // True when the final name is a folder (the name is then not ok).
  bool folder() const { return folder_; }
  // True once a writer has opened (or tried to open) name() for writing.
  bool touched() const;
  // True when both final names are one place: the same once translated,
  // or one existing file reached by both.
  bool SameFinal(const StagedName& other) const;
  // True when the written file is now under the final name, or nothing was
  // written (the final name left as it was); false when a written file
  // could not be put in place (it is removed).
  bool Commit();

  // The longest staging name beyond the final name's folder.
  static constexpr std::size_t kSuffixLength = kStagingNameLength;

 private:
  friend bool CommitStagedNames(StagedName* const* names, std::size_t count);
  StagedNameFile* file_ = nullptr;
  bool folder_ = false;
};

// Puts the written files of the names in place together: every one, or
// none (each final name then as it stood before, every file removed). The
// files are first given staging names beside their final names, then
// renamed over them one after the other; when one cannot be, those
// already in place are put back. True when every written file is in place
// (names left empty leave their final names as they were). The names are
// done with afterwards, placed or not.
bool CommitStagedNames(StagedName* const* names, std::size_t count);

namespace testing {
// Tests: true takes the named road even where unnamed files can be had,
// as on a file system without them.
void UseNamedStaging(bool named);
// Whether the host folder takes unnamed files (the unnamed road).
bool UnnamedStagingAvailable(const std::string& hostDir);

// The system calls of the staging names and of putting files in place,
// for tests that make them fail or stop the process at each of them:
// before each one the fault is asked (when set), and an errno value other
// than 0 makes the call fail with it without being made.
enum class FileCall {
  kCreate,   // the staged file made (unnamed, or under its staging name)
  kLock,     // a staged file, or a file about to get a second name, locked
  kChmod,    // the staged file given the permissions of the file it replaces
  kStat,     // what stands under a final name looked at
  kLink,     // a file given a name (a staging name, or its final name)
  kRename,   // a staging name renamed over a final name
  kUnlink,   // a staging name removed
  kOpen,     // a file under a final or staging name opened to lock it
};
const char* FileCallName(FileCall call);
void SetFileCallFault(std::function<int(FileCall)> fault);
// Forgets the folders whose killed writers' staging names were removed, so
// that the next write into each removes them again.
void ForgetCleanedFolders();
}  // namespace testing

}  // namespace plat
