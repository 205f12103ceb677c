// Output files written beside their final names and put in place only once
// complete; the staging names that stand for them meanwhile; and the
// removal of the staging names of writers killed before their Commit.
//
// Two roads. The unnamed one, where the folder's file system has unnamed
// files (O_TMPFILE) and /proc is there: the file has no name in its folder
// until it is complete, and is then linked into place (linkat through
// /proc/self/fd), under a staging name renamed over the final name when a
// file stood there, so a process killed while it writes leaves nothing.
// The named one elsewhere (NFS): the file is made under a staging name
// beside its final name and renamed over it.
//
// Every staged file is locked (flock) by the process that holds it, from
// the moment it is made (an unnamed one before it has any name), and an
// old file is locked while it has a second, staging name during a Commit
// of several files. The first time a process stages a file in a folder it
// removes the staging names there that nobody holds: its own user's
// regular files of the staging form that it can lock, whose names still
// lead to the file it locked. A live process's staging names are locked,
// a user's file has another name, so those stay.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/src/internal.h"

namespace plat {

// What stands under a final name.
struct Standing {
  bool stands = false;   // anything
  bool regular = false;  // a regular file, whose permissions the new one takes
  mode_t mode = 0;
};

// A staging name waiting for its Commit.
struct StagedNameFile {
  std::string given;        // the staging name as handed out
  std::string host;         // its host path: the folder's and the staging leaf
  std::string hostFinal;    // the final name's host path
  std::string leaf;         // the final name's last component, in `dir`
  Standing standing;        // what stood under it at the check
  bool finalFound = false;  // and the file that reached, a link followed
  dev_t finalDev = 0;
  ino_t finalIno = 0;
  // The staging leaf while the folder holds it: the named road's file, or
  // the unnamed file's second name during a Commit; "" otherwise.
  std::string staging;
  int dir = -1;             // the final name's folder, held open
  int fd = -1;              // the file, locked
  mode_t bits = 0;          // its permissions
  bool unnamed = false;
  bool touched = false;     // a writer has opened it, or tried to, for writing
  enum State { kEmpty, kWritten, kUnknown } state = kEmpty;
};

namespace {

// --- The system calls of staging and Commit, each asked of the tests' fault first.

std::function<int(testing::FileCall)> gFault;

bool Faulted(testing::FileCall call) {
  if (!gFault) return false;
  const int e = gFault(call);
  if (e == 0) return false;
  errno = e;
  return true;
}

int Create(int dir, const char* path, int flags, mode_t bits) {
  return Faulted(testing::FileCall::kCreate) ? -1 : ::openat(dir, path, flags, bits);
}
int Lock(int fd) { return Faulted(testing::FileCall::kLock) ? -1 : ::flock(fd, LOCK_EX | LOCK_NB); }
int Chmod(int fd, mode_t bits) { return Faulted(testing::FileCall::kChmod) ? -1 : ::fchmod(fd, bits); }
int StatAt(int dir, const char* path, struct stat* st, int flags) {
  return Faulted(testing::FileCall::kStat) ? -1 : ::fstatat(dir, path, st, flags);
}
int LinkAt(int fromDir, const char* from, int toDir, const char* to, int flags) {
  return Faulted(testing::FileCall::kLink) ? -1 : ::linkat(fromDir, from, toDir, to, flags);
}
int RenameAt(int fromDir, const char* from, int toDir, const char* to) {
  return Faulted(testing::FileCall::kRename) ? -1 : ::renameat(fromDir, from, toDir, to);
}
int UnlinkAt(int dir, const char* path) { return Faulted(testing::FileCall::kUnlink) ? -1 : ::unlinkat(dir, path, 0); }
int OpenAt(int dir, const char* path, int flags) {
  return Faulted(testing::FileCall::kOpen) ? -1 : ::openat(dir, path, flags);
}

// --- Names.

bool gNamedRoadOnly = false;

bool UnnamedFilesAvailable() {
  static const bool proc = ::access("/proc/self/fd", X_OK) == 0;
  return proc && !gNamedRoadOnly;
}

std::string ProcName(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

constexpr std::size_t kPrefixLength = sizeof kStagingPrefix - 1;
constexpr char kTailChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

// A fresh staging leaf: the prefix and six random letters or digits.
std::string NewStagingLeaf() {
  static std::mt19937_64 random(std::random_device{}() ^ static_cast<std::uint64_t>(::getpid()));
  std::string leaf(kStagingPrefix);
  for (std::size_t i = kPrefixLength; i < kStagingNameLength; ++i) leaf += kTailChars[random() % (sizeof kTailChars - 1)];
  return leaf;
}

bool IsStagingLeaf(const char* name) {
  if (std::strncmp(name, kStagingPrefix, kPrefixLength) != 0 || std::strlen(name) != kStagingNameLength) return false;
  for (const char* p = name + kPrefixLength; *p; ++p)
    if (std::strchr(kTailChars, *p) == nullptr) return false;
  return true;
}

std::string HostFolder(const std::string& host) {
  const std::string::size_type slash = host.rfind('/');
  return slash == std::string::npos ? std::string() : host.substr(0, slash + 1);
}

// --- The staging names handed out, by their spelling and by their host path.

std::map<std::string, StagedNameFile*> gByGiven, gByHost;

// The files this process holds under staging names on the named road (on
// NFS a lock is the process's own, so the removal of killed writers' names
// cannot tell these by their locks).
std::set<std::pair<dev_t, ino_t>> gHeldNamed;

StagedNameFile* Find(const char* given, const std::string* host) {
  if (given != nullptr) {
    const auto it = gByGiven.find(given);
    return it == gByGiven.end() ? nullptr : it->second;
  }
  const auto it = gByHost.find(*host);
  return it == gByHost.end() ? nullptr : it->second;
}

// --- Killed writers.

std::set<std::string> gCleaned;   // host folders

// Removes the staging name leaf in dir when nobody holds it.
void RemoveIfAbandoned(int dir, const char* leaf) {
  const int fd = ::openat(dir, leaf, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return;
  struct stat held, now;
  if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == ::geteuid() &&
      gHeldNamed.count({held.st_dev, held.st_ino}) == 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
      ::fstatat(dir, leaf, &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == held.st_dev && now.st_ino == held.st_ino)
    ::unlinkat(dir, leaf, 0);
  ::close(fd);
}

// The first time this process writes into the folder (held open as dir,
// or -1 and found by its host path): the staging names of earlier writers
// that were killed there go.
void CleanKilledWriters(const std::string& hostFolder, int dir) {
  if (gCleaned.count(hostFolder)) return;
  const int listing = dir >= 0 ? ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                               : ::open(hostFolder.empty() ? "." : hostFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return;
  gCleaned.insert(hostFolder);
  DIR* d = ::fdopendir(listing);
  if (d == nullptr) {
    ::close(listing);
    return;
  }
  while (const dirent* e = ::readdir(d))
    if ((e->d_type == DT_REG || e->d_type == DT_UNKNOWN) && IsStagingLeaf(e->d_name)) RemoveIfAbandoned(listing, e->d_name);
  ::closedir(d);
}

// --- Making staged files.

// An unnamed file in the folder at path (relative to dir) with the
// permissions bits, locked; -1 when none. *none is set when the folder's
// file system has no unnamed files (the named road is then taken), clear
// when the folder cannot take a file at all.
int OpenUnnamed(int dir, const std::string& path, mode_t bits, bool* none) {
  *none = !UnnamedFilesAvailable();
  if (*none) return -1;
  const int fd = Create(dir, path.empty() ? "." : path.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, bits);
  if (fd < 0) {
    *none = errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL;
    return -1;
  }
  if (Chmod(fd, bits) != 0) {
    ::close(fd);
    return -1;
  }
  Lock(fd);   // a file system without locks: it is unlocked, and still nobody else's
  return fd;
}

// A file under a fresh staging name in the folder (folder: its path
// relative to dir, ending in '/', or ""), made there and never through a
// link, locked: its descriptor with *leaf, or -1.
int OpenNamed(int dir, const std::string& folder, mode_t bits, std::string* leaf) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    *leaf = NewStagingLeaf();
    const std::string path = folder + *leaf;
    const int fd = Create(dir, path.c_str(), O_CREAT | O_EXCL | O_RDWR | O_NOFOLLOW | O_CLOEXEC, bits);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return -1;
    }
    // Locked, and still under its name: a removal of killed writers'
    // names in another process may have taken it before the lock.
    struct stat mine, named;
    const bool locked = Lock(fd) == 0 || (errno != EWOULDBLOCK && errno != EAGAIN);
    if (locked && Chmod(fd, bits) == 0 && ::fstat(fd, &mine) == 0 &&
        ::fstatat(dir, path.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && mine.st_dev == named.st_dev &&
        mine.st_ino == named.st_ino) {
      gHeldNamed.insert({mine.st_dev, mine.st_ino});
      return fd;
    }
    const int e = errno;
    if (locked) ::unlinkat(dir, path.c_str(), 0);
    ::close(fd);
    if (locked && e != 0 && e != EWOULDBLOCK && e != ENOENT) {
      errno = e;
      return -1;
    }
  }
  errno = EEXIST;
  return -1;
}

void ForgetHeld(int fd) {
  struct stat st;
  if (!gHeldNamed.empty() && ::fstat(fd, &st) == 0) gHeldNamed.erase({st.st_dev, st.st_ino});
}

// Gives the unnamed file on fd a fresh staging name in the folder (folder
// as for OpenNamed): that name relative to dir, or "".
std::string LinkUnderStagingName(int fd, int dir, const std::string& folder) {
  const std::string proc = ProcName(fd);
  for (int attempt = 0; attempt < 16; ++attempt) {
    const std::string path = folder + NewStagingLeaf();
    if (LinkAt(AT_FDCWD, proc.c_str(), dir, path.c_str(), AT_SYMLINK_FOLLOW) == 0) return path;
    if (errno != EEXIST) return "";
  }
  return "";
}

// What stands under a final name path (relative to dir), looked at
// without following a link: true, or false when it is a folder or cannot
// be looked at.
bool LookAt(int dir, const char* path, Standing* s) {
  struct stat st;
  *s = Standing{};
  if (StatAt(dir, path, &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
  if (S_ISDIR(st.st_mode)) {
    errno = EISDIR;
    return false;
  }
  s->stands = true;
  s->regular = S_ISREG(st.st_mode);
  s->mode = st.st_mode & 07777;
  return true;
}

// The permissions of the regular file that stands under the final name
// given to the staged file on fd (*bits its own). Anything else (a link)
// is replaced as it stands and gives none.
bool TakeOver(const Standing& s, int fd, mode_t* bits) {
  if (!s.regular || s.mode == *bits) return true;
  if (Chmod(fd, s.mode) != 0) return false;
  *bits = s.mode;
  return true;
}

// The staged file of a staging name is written: it holds something.
bool Written(StagedNameFile* f) {
  if (f->state != StagedNameFile::kUnknown) return f->state == StagedNameFile::kWritten;
  struct stat st;
  return ::fstat(f->fd, &st) == 0 && st.st_size > 0;
}

void Release(StagedNameFile* f) {
  if (!f->staging.empty()) ::unlinkat(f->dir, f->staging.c_str(), 0);
  if (!f->unnamed) ForgetHeld(f->fd);
  detail::ForgetFd(f->fd);
  ::close(f->fd);
  ::close(f->dir);
  gByGiven.erase(f->given);
  gByHost.erase(f->host);
  delete f;
}

// --- Commit of several staged names.

struct Placing {
  StagedNameFile* f = nullptr;
  bool stood = false;    // something stood under the final name
  std::string kept;      // the old file's staging name while the later ones are placed
  int keptFd = -1;       // the old file, locked while it has that name
};

// The file under a staging name beside its final name (an unnamed one
// where something stands there; where nothing does it is linked straight
// into place), with the permissions of the file it replaces. What stands
// there is as the check saw it, or, again, as it is now.
bool Stage(Placing& p, bool again) {
  StagedNameFile* f = p.f;
  if (again && !LookAt(f->dir, f->leaf.c_str(), &f->standing)) return false;
  p.stood = f->standing.stands;
  if (!TakeOver(f->standing, f->fd, &f->bits)) return false;
  if (f->unnamed && p.stood && f->staging.empty()) {
    f->staging = LinkUnderStagingName(f->fd, f->dir, "");
    if (f->staging.empty()) return false;
  }
  return true;
}

// The old file keeps a second name until every file is in place, so that
// it can be put back; locked meanwhile, so that no other process takes it
// for a killed writer's.
bool KeepOld(Placing& p) {
  StagedNameFile* f = p.f;
  p.keptFd = OpenAt(f->dir, f->leaf.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (p.keptFd >= 0) Lock(p.keptFd);   // a link, or a file that cannot be read: never taken for one
  for (int attempt = 0; attempt < 16; ++attempt) {
    const std::string leaf = NewStagingLeaf();
    if (LinkAt(f->dir, f->leaf.c_str(), f->dir, leaf.c_str(), 0) == 0) {
      p.kept = leaf;
      return true;
    }
    if (errno == ENOENT) {   // gone meanwhile: nothing to put back
      p.stood = false;
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

bool PlaceOne(Placing& p, bool keep) {
  StagedNameFile* f = p.f;
  if (f->unnamed && !p.stood) {
    if (LinkAt(AT_FDCWD, ProcName(f->fd).c_str(), f->dir, f->leaf.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
    // Something was made under the name meanwhile: replaced like any file
    // that stood there.
    if (errno != EEXIST || !Stage(p, true)) return false;
  }
  if (keep && p.stood && !KeepOld(p)) return false;
  if (RenameAt(f->dir, f->staging.c_str(), f->dir, f->leaf.c_str()) != 0) return false;
  f->staging.clear();
  return true;
}

// Puts back the final names of the files placed before the one at i.
void PutBack(std::vector<Placing>& sides, std::size_t i) {
  if (!sides[i].kept.empty()) UnlinkAt(sides[i].f->dir, sides[i].kept.c_str());
  sides[i].kept.clear();
  while (i-- > 0) {
    Placing& p = sides[i];
    if (!p.kept.empty()) {
      if (RenameAt(p.f->dir, p.kept.c_str(), p.f->dir, p.f->leaf.c_str()) == 0) p.kept.clear();
    } else if (!p.stood) {
      UnlinkAt(p.f->dir, p.f->leaf.c_str());
    }
  }
}

bool Place(std::vector<Placing>& sides) {
  for (Placing& p : sides)
    if (!Stage(p, false)) return false;
  for (std::size_t i = 0; i < sides.size(); ++i) {
    if (!PlaceOne(sides[i], i + 1 < sides.size())) {
      PutBack(sides, i);
      return false;
    }
  }
  return true;
}

}  // namespace

namespace detail {

int OpenStaged(const char* given, const std::string* host, int flags, int mode) {
  StagedNameFile* f = Find(given, host);
  if (f == nullptr) return kNotStaged;
  // It exists from the moment the name was made, as a named one would.
  if (flags & O_EXCL) {
    errno = EEXIST;
    return -1;
  }
  if ((flags & O_ACCMODE) != O_RDONLY) f->touched = true;
  const int reopen = flags & ~(O_CREAT | O_EXCL | O_NOFOLLOW);
  const int fd = f->unnamed ? ::open(ProcName(f->fd).c_str(), reopen)
                            : ::openat(f->dir, f->staging.c_str(), reopen | O_NOFOLLOW);
  if (fd < 0) return -1;
  if ((flags & O_ACCMODE) != O_RDONLY) f->state = StagedNameFile::kUnknown;
  // A staging name stands for a file not yet made: creating it gives it
  // the permissions of a new file.
  if (flags & O_CREAT) {
    const mode_t bits = NewFileBits(mode, f->host);
    if (bits != f->bits && ::fchmod(fd, bits) != 0) {
      ::close(fd);
      return -1;
    }
    f->bits = bits;
  }
  return fd;
}

}  // namespace detail

namespace testing {

void UseNamedStaging(bool named) { gNamedRoadOnly = named; }

bool UnnamedStagingAvailable(const std::string& hostDir) {
  bool none = false;
  const int fd = OpenUnnamed(AT_FDCWD, hostDir, 0600, &none);
  if (fd >= 0) ::close(fd);
  return fd >= 0;
}

const char* FileCallName(FileCall call) {
  switch (call) {
    case FileCall::kCreate: return "create";
    case FileCall::kLock: return "lock";
    case FileCall::kChmod: return "chmod";
    case FileCall::kStat: return "stat";
    case FileCall::kLink: return "link";
    case FileCall::kRename: return "rename";
    case FileCall::kUnlink: return "unlink";
    case FileCall::kOpen: return "open";
  }
  return "?";
}

void SetFileCallFault(std::function<int(FileCall)> fault) { gFault = std::move(fault); }
void ForgetCleanedFolders() { gCleaned.clear(); }

}  // namespace testing

// --- StagedFile

StagedFile::StagedFile(const char* finalName, Kind kind, int mode, bool text) {
  if (!finalName || !*finalName) return;
  StagedNameFile* into = Find(finalName, nullptr);
  if (into == nullptr) {
    final_ = TranslatePath(finalName);
    into = Find(nullptr, &final_);
  }
  if (into != nullptr) {
    // A staging name's file: written straight into while it holds
    // nothing, else replaced by this one at the Commit.
    into_ = into;
    into->touched = true;
    if (!Written(into)) {
      // An empty staging file stands at its start: a writer that failed
      // in it left it so (Drop).
      const mode_t bits = detail::NewFileBits(mode, into->host);
      if (bits != into->bits) {
        if (::fchmod(into->fd, bits) != 0) return;
        into->bits = bits;
      }
      fd_ = into->fd;
      direct_ = true;
      into->state = StagedNameFile::kUnknown;
    } else {
      bool none = false;
      fd_ = OpenUnnamed(into->dir, "", into->bits, &none);
      if (fd_ >= 0) {
        unnamed_ = true;
      } else if (none) {
        fd_ = OpenNamed(into->dir, "", into->bits, &temp_);
      }
      if (fd_ < 0) return;
    }
    if (text) detail::RegisterFd(fd_, true);
    else detail::ForgetFd(fd_);
    return;
  }
  if (kind == kRewrite && !detail::InTempDir(final_)) {
    if (char* real = ::realpath(final_.c_str(), nullptr)) {
      final_ = real;
      std::free(real);
    }
  }
  const std::string dir = HostFolder(final_);
  if (final_.size() == dir.size()) return;   // no file name
  // An existing file keeps its permissions; a new one gets the mode asked.
  mode_t bits;
  struct stat st;
  existed_ = ::lstat(final_.c_str(), &st) == 0;
  if (existed_ && S_ISREG(st.st_mode))
    bits = st.st_mode & 07777;
  else
    bits = detail::NewFileBits(mode, final_);
  CleanKilledWriters(dir, -1);
  bool none = false;
  fd_ = OpenUnnamed(AT_FDCWD, dir, bits, &none);
  // The folders of the platform's own are made when a file is first made
  // in them.
  if (fd_ < 0 && !none && errno == ENOENT && detail::MakeOwnParent(final_))
    fd_ = OpenUnnamed(AT_FDCWD, dir, bits, &none);
  if (fd_ >= 0) {
    unnamed_ = true;
  } else {
    if (!none) return;
    fd_ = OpenNamed(AT_FDCWD, dir, bits, &temp_);
    if (fd_ < 0 && errno == ENOENT && detail::MakeOwnParent(final_)) fd_ = OpenNamed(AT_FDCWD, dir, bits, &temp_);
    if (fd_ < 0) {
      temp_.clear();
      return;
    }
    temp_ = dir + temp_;
  }
  if (text) detail::RegisterFd(fd_, true);
  else detail::ForgetFd(fd_);
}

StagedFile::~StagedFile() { Drop(); }

void StagedFile::Drop() {
  if (fd_ < 0) return;
  detail::ForgetFd(fd_);
  if (direct_) {
    // The staging name's file holds nothing again.
    if (::ftruncate(fd_, 0) == 0) ::lseek(fd_, 0, SEEK_SET);
    into_->state = StagedNameFile::kEmpty;
  } else {
    if (!unnamed_) {
      ForgetHeld(fd_);
      ::unlinkat(into_ ? into_->dir : AT_FDCWD, temp_.c_str(), 0);
    }
    ::close(fd_);
  }
  fd_ = -1;
  temp_.clear();
}

bool StagedFile::Commit() {
  if (fd_ < 0) return false;
  if (direct_) {
    detail::ForgetFd(fd_);
    into_->state = StagedNameFile::kWritten;
    fd_ = -1;
    return true;
  }
  if (into_ != nullptr) {
    // This file takes the place of what the staging name held.
    detail::ForgetFd(fd_);
    if (!unnamed_) {
      if (RenameAt(into_->dir, temp_.c_str(), into_->dir, into_->staging.c_str()) != 0) {
        Drop();
        return false;
      }
      ForgetHeld(into_->fd);
      temp_.clear();
    }
    ::close(into_->fd);
    into_->fd = fd_;
    into_->state = StagedNameFile::kWritten;
    fd_ = -1;
    return true;
  }
  if (!unnamed_) {
    detail::ForgetFd(fd_);
    ForgetHeld(fd_);
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    if (closed && RenameAt(AT_FDCWD, temp_.c_str(), AT_FDCWD, final_.c_str()) == 0) {
      temp_.clear();
      return true;
    }
    ::unlink(temp_.c_str());
    temp_.clear();
    return false;
  }
  // Linked into place: at once where nothing stands under the name, else
  // under a staging name renamed over it (a link there is replaced, never
  // written through).
  bool placed = false;
  if (!existed_) {
    placed = LinkAt(AT_FDCWD, ProcName(fd_).c_str(), AT_FDCWD, final_.c_str(), AT_SYMLINK_FOLLOW) == 0;
    existed_ = !placed && errno == EEXIST;
  }
  if (existed_) {
    const std::string staging = LinkUnderStagingName(fd_, AT_FDCWD, HostFolder(final_));
    if (!staging.empty()) {
      placed = RenameAt(AT_FDCWD, staging.c_str(), AT_FDCWD, final_.c_str()) == 0;
      if (!placed) UnlinkAt(AT_FDCWD, staging.c_str());
    }
  }
  detail::ForgetFd(fd_);
  const bool closed = ::close(fd_) == 0;
  fd_ = -1;
  return placed && closed;
}

int WriteOutputFile(const char* name, int mode, bool text, int notMade, int notPlaced,
                    const std::function<int(int fd)>& write) {
  StagedFile out(name, StagedFile::kOutput, mode, text);
  if (out.fd() < 0) return notMade;
  const int status = write(out.fd());
  if (status < 0) return status;
  return out.Commit() ? status : notPlaced;
}

// --- StagedName

StagedName::StagedName(const char* finalName) {
  if (!finalName || !*finalName) return;
  const std::string given = finalName;
  // The folder as the caller spells it: up to the last separator, or the
  // drive of a name like "c:name".
  std::string::size_type cut = given.find_last_of("\\/");
  if (cut == std::string::npos && given.size() >= 2 && given[1] == ':') cut = 1;
  const std::string folder = cut == std::string::npos ? std::string() : given.substr(0, cut + 1);
  if (folder.size() + kSuffixLength > 255 || cut + 1 == given.size()) return;
  const std::string hostFinal = TranslatePath(finalName);
  const std::string hostFolder = HostFolder(hostFinal);
  if (hostFinal.size() == hostFolder.size()) return;
  const char* folderPath = hostFolder.empty() ? "." : hostFolder.c_str();
  int dir = ::open(folderPath, O_PATH | O_DIRECTORY | O_CLOEXEC);
  // The folders of the platform's own are made when a file is first made
  // in them.
  if (dir < 0 && errno == ENOENT && detail::MakeOwnParent(hostFinal))
    dir = ::open(folderPath, O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  auto* f = new StagedNameFile;
  f->dir = dir;
  f->hostFinal = hostFinal;
  f->leaf = hostFinal.substr(hostFolder.size());
  // What stands under the final name (a link followed for the file it
  // reaches): a folder refuses the name.
  struct stat st;
  f->finalFound = ::fstatat(dir, f->leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
  if (f->finalFound) {
    f->standing = Standing{true, S_ISREG(st.st_mode) != 0, static_cast<mode_t>(st.st_mode & 07777)};
    if (S_ISLNK(st.st_mode)) f->finalFound = ::fstatat(dir, f->leaf.c_str(), &st, 0) == 0;
  }
  if (f->finalFound) {
    f->finalDev = st.st_dev;
    f->finalIno = st.st_ino;
  }
  if (f->finalFound && S_ISDIR(st.st_mode)) {
    folder_ = true;
  } else {
    CleanKilledWriters(hostFolder, dir);
    f->bits = 0600;
    bool none = false;
    f->fd = OpenUnnamed(dir, "", f->bits, &none);
    if (f->fd >= 0) {
      // A name that leads to no entry of the folder, for the unnamed file
      // that stands behind it until the Commit.
      f->unnamed = true;
      do {
        const std::string leaf = NewStagingLeaf();
        f->given = folder + leaf;
        f->host = hostFolder + leaf;
      } while (gByGiven.count(f->given) || gByHost.count(f->host));
    } else if (none) {
      f->fd = OpenNamed(dir, "", f->bits, &f->staging);
      f->given = folder + f->staging;
      f->host = hostFolder + f->staging;
    }
  }
  if (f->fd < 0 || gByGiven.count(f->given) || gByHost.count(f->host)) {
    if (f->fd >= 0) {
      if (!f->staging.empty()) ::unlinkat(dir, f->staging.c_str(), 0);
      ::close(f->fd);
    }
    ::close(dir);
    delete f;
    return;
  }
  gByGiven[f->given] = f;
  gByHost[f->host] = f;
  file_ = f;
}

StagedName::~StagedName() {
  if (file_ != nullptr) Release(file_);
}

const char* StagedName::name() const { return file_ != nullptr ? file_->given.c_str() : ""; }

bool StagedName::touched() const { return file_ != nullptr && file_->touched; }

bool StagedName::SameFinal(const StagedName& other) const {
  if (file_ == nullptr || other.file_ == nullptr) return false;
  if (file_->hostFinal == other.file_->hostFinal) return true;
  // One file under both at the check, or one name in one folder reached by
  // two paths.
  if (file_->finalFound && other.file_->finalFound)
    return file_->finalDev == other.file_->finalDev && file_->finalIno == other.file_->finalIno;
  struct stat a, b;
  return file_->leaf == other.file_->leaf && ::fstat(file_->dir, &a) == 0 && ::fstat(other.file_->dir, &b) == 0 &&
         a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool StagedName::Commit() {
  StagedName* self = this;
  return CommitStagedNames(&self, 1);
}

bool CommitStagedNames(StagedName* const* names, std::size_t count) {
  std::vector<Placing> sides;
  std::vector<StagedNameFile*> files;
  for (std::size_t i = 0; i < count; ++i) {
    StagedNameFile* f = names[i]->file_;
    if (f == nullptr) continue;
    names[i]->file_ = nullptr;
    files.push_back(f);
    if (Written(f)) {
      Placing p;
      p.f = f;
      sides.push_back(p);
    }
  }
  const bool placed = Place(sides);
  for (Placing& p : sides) {
    if (!p.kept.empty()) UnlinkAt(p.f->dir, p.kept.c_str());
    if (p.keptFd >= 0) ::close(p.keptFd);
  }
  for (StagedNameFile* f : files) Release(f);
  return placed;
}

}  // namespace plat
