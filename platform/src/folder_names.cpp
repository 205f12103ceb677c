// Names in a folder matched without regard to case, and the names of the
// folders looked into kept, so that a look-up need not read the folder.
//
// A name that does not exist under the case given (every file about to be
// made, every staging name) must be looked for among all the names of its
// folder. Read anew each time, that made the filling of a folder cost time
// growing with the square of its size. So the names of a folder, once
// read, are kept here (folded to lower case) for as long as they are known
// to be right:
//   - Every change to the folder's names, by this process or by any other
//     (a name made, removed, or renamed in or out), is reported by the
//     kernel on a watch of the folder (inotify) and applied to the kept
//     names at the next look-up. The report is queued inside the call that
//     makes the change, before that call returns, so a file another
//     process has made before a look-up starts is always found. The
//     folder's time stamps alone could not promise that: they change once
//     per clock tick (once per second on some file systems), so a second
//     change within the tick of the last one seen would go unnoticed.
//   - The watch is set before the folder is read, so what changes while
//     it is read is reported afterwards, and the reports applied in order
//     over the listing give the folder as it is: a name made or renamed
//     into the folder is there, a name removed is not, and each report
//     holds until the next about the same name. A name renamed away alone
//     may still be there (two names exchanged, RENAME_EXCHANGE, report two
//     renames away and two in), so it is looked up with an lstat before
//     the folder's next answer.
//   - The names belong to the folder (its device and inode number), not to
//     its path: every look-up finds its folder through a stat of the path,
//     so a renamed folder keeps its names and a folder made anew in the
//     place of another is read anew. The watch holds the folder's inode
//     until the end of the watch is reported, so the inode number of a
//     removed folder is not used again before its names are dropped.
//   - Besides, the folder's modification and change times (to the
//     nanosecond) must be those of the last look-up unless changes were
//     reported since: a change no report accounts for has the folder read
//     again.
//   - Only folders on local file systems are kept: on network and
//     user-space file systems other machines change names unreported.
//     There, where the kernel gives no watch, when the queue of reports
//     overflows, and when the cache is switched off, the folder is read as
//     it always was.
#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <pthread.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/paths.h"
#include "platform/src/internal.h"

namespace plat {
namespace {

constexpr std::size_t kMaxFolders = 16;
constexpr std::uint32_t kWatched = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ONLYDIR;
constexpr unsigned long kZfsMagic = 0x2FC12FC1;

struct Folder {
  dev_t dev = 0;
  ino_t ino = 0;
  int watch = -1;
  timespec modified{}, changed{};   // the folder's times at the last look-up
  bool reported = false;            // changes applied since the last look-up
  bool stale = false;               // reports were lost: read it again
  unsigned long lastUse = 0;
  // Folded name -> the names that fold to it, in byte order.
  std::unordered_map<std::string, std::vector<std::string>> names;
  std::vector<std::string> doubtful;   // renamed away: looked up before the next answer
};

std::mutex gLock;
int gWatcher = -1;              // the inotify instance
std::atomic<bool> gForked{false};   // set in a child process: the watches are its parent's
std::atomic<bool> gOn{true};
unsigned long gUses = 0;
std::vector<Folder> gFolders;
std::atomic<unsigned long> gReads{0};

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }

std::string Folded(std::string_view s) {
  std::string f(s);
  std::transform(f.begin(), f.end(), f.begin(), Lower);
  return f;
}

bool FoldsTo(std::string_view name, std::string_view folded) {
  return name.size() == folded.size() && std::equal(name.begin(), name.end(), folded.begin(),
                                                    [](char a, char b) { return Lower(a) == b; });
}

// Reads every name of the folder d (closed after) into each.
template <typename Each>
void ReadNames(DIR* d, Each each) {
  ++gReads;
  while (const dirent* e = ::readdir(d)) {
    const std::string_view n = e->d_name;
    if (n != "." && n != "..") each(n);
  }
  ::closedir(d);
}

void Insert(Folder& f, std::string_view name) {
  std::vector<std::string>& v = f.names[Folded(name)];
  const auto at = std::lower_bound(v.begin(), v.end(), name);
  if (at == v.end() || *at != name) v.emplace(at, name);
}

void Erase(Folder& f, std::string_view name) {
  const auto m = f.names.find(Folded(name));
  if (m == f.names.end()) return;
  std::vector<std::string>& v = m->second;
  const auto at = std::lower_bound(v.begin(), v.end(), name);
  if (at != v.end() && *at == name) v.erase(at);
  if (v.empty()) f.names.erase(m);
}

Folder* ByIdentity(dev_t dev, ino_t ino) {
  for (Folder& f : gFolders)
    if (f.dev == dev && f.ino == ino) return &f;
  return nullptr;
}

Folder* ByWatch(int watch) {
  for (Folder& f : gFolders)
    if (f.watch == watch) return &f;
  return nullptr;
}

void DropFolder(Folder* f) { gFolders.erase(gFolders.begin() + (f - gFolders.data())); }

void DropAll() {
  if (gWatcher >= 0) ::close(gWatcher);
  gWatcher = -1;
  gFolders.clear();
}

bool Ready() {
  if (gForked) {
    // Our copy of the parent's instance: its reports are the parent's.
    gForked = false;
    DropAll();
  }
  if (gWatcher >= 0) return true;
  static const bool once = [] { return ::pthread_atfork(nullptr, nullptr, [] { gForked = true; }) == 0; }();
  if (!once) return false;
  gWatcher = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  return gWatcher >= 0;
}

void Apply(const inotify_event& e, const char* name) {
  if (e.mask & IN_Q_OVERFLOW) {
    for (Folder& f : gFolders) f.stale = true;
    return;
  }
  Folder* f = ByWatch(e.wd);
  if (!f) return;
  if (e.mask & IN_IGNORED) {   // the folder is gone (or its file system)
    DropFolder(f);
    return;
  }
  if (e.len == 0) return;
  const std::string_view n(name, ::strnlen(name, e.len));
  if (e.mask & (IN_CREATE | IN_MOVED_TO)) {
    Insert(*f, n);
  } else if (e.mask & (IN_DELETE | IN_MOVED_FROM)) {
    Erase(*f, n);
    if (e.mask & IN_MOVED_FROM) f->doubtful.emplace_back(n);
  }
  f->reported = true;
}

// Applies every report queued so far. False when the reports cannot be
// read (everything is then dropped).
bool Drain() {
  alignas(inotify_event) char buf[16 * 1024];
  for (;;) {
    const ssize_t got = ::read(gWatcher, buf, sizeof buf);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && errno == EAGAIN) return true;
    if (got <= 0) {
      DropAll();
      return false;
    }
    for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= got;) {
      inotify_event e;
      std::memcpy(&e, buf + at, sizeof e);
      Apply(e, buf + at + sizeof e);
      at += static_cast<ssize_t>(sizeof e + e.len);
    }
  }
}

bool ReportsEveryChange(int fd) {
  struct statfs s;
  if (::fstatfs(fd, &s) != 0) return false;
  switch (static_cast<unsigned long>(s.f_type) & 0xFFFFFFFFu) {
    case EXT4_SUPER_MAGIC:
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case F2FS_SUPER_MAGIC:
    case OVERLAYFS_SUPER_MAGIC:
    case kZfsMagic:
      return true;
    default:
      return false;
  }
}

bool SameTimes(const Folder& f, const struct stat& st) {
  return f.modified.tv_sec == st.st_mtim.tv_sec && f.modified.tv_nsec == st.st_mtim.tv_nsec &&
         f.changed.tv_sec == st.st_ctim.tv_sec && f.changed.tv_nsec == st.st_ctim.tv_nsec;
}

// Reads the folder open on fd (closed after) into f, which must be that
// folder; false (f untouched) when it is another.
bool Fill(Folder& f, int fd) {
  struct stat st;
  DIR* d = nullptr;
  if (::fstat(fd, &st) != 0 || st.st_dev != f.dev || st.st_ino != f.ino || !(d = ::fdopendir(fd))) {
    ::close(fd);
    return false;
  }
  f.modified = st.st_mtim;
  f.changed = st.st_ctim;
  f.names.clear();
  f.doubtful.clear();
  ReadNames(d, [&f](std::string_view n) { Insert(f, n); });
  f.stale = false;
  return true;
}

// A folder not kept yet, watched and read; nullptr when it cannot be kept.
Folder* Keep(const std::string& dir, const struct stat& seen) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  if (!ReportsEveryChange(fd)) {
    ::close(fd);
    return nullptr;
  }
  if (gFolders.size() >= kMaxFolders) {
    auto oldest = std::min_element(gFolders.begin(), gFolders.end(),
                                   [](const Folder& a, const Folder& b) { return a.lastUse < b.lastUse; });
    ::inotify_rm_watch(gWatcher, oldest->watch);
    gFolders.erase(oldest);
  }
  // The watch through the open folder, so that it is on the very folder
  // that is read.
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  Folder f;
  f.dev = seen.st_dev;
  f.ino = seen.st_ino;
  f.watch = ::inotify_add_watch(gWatcher, self.c_str(), kWatched);
  if (f.watch < 0 || ByWatch(f.watch)) {
    ::close(fd);
    return nullptr;
  }
  if (!Fill(f, fd)) {
    ::inotify_rm_watch(gWatcher, f.watch);
    return nullptr;
  }
  gFolders.push_back(std::move(f));
  return &gFolders.back();
}

// Looks up the names of f renamed away, through dir (the folder f); false
// when one cannot be looked up (the folder is then read again).
bool Settle(Folder& f, const std::string& dir) {
  for (const std::string& n : f.doubtful) {
    struct stat st;
    if (::lstat(detail::JoinHost(dir, n).c_str(), &st) == 0) {
      Insert(f, n);
    } else if (errno != ENOENT) {
      f.stale = true;
      return false;
    }
  }
  f.doubtful.clear();
  return true;
}

// The kept names of dir, brought up to date; nullptr when they cannot be
// kept.
Folder* Current(const std::string& dir) {
  if (!Ready()) return nullptr;
  struct stat seen;
  if (::stat(dir.c_str(), &seen) != 0 || !S_ISDIR(seen.st_mode)) return nullptr;
  // After the stat: a folder whose inode number the stat found again has
  // had the end of its watch reported by now.
  if (!Drain()) return nullptr;
  Folder* f = ByIdentity(seen.st_dev, seen.st_ino);
  bool read = false;
  if (!f) {
    f = Keep(dir, seen);
    read = f != nullptr;
  } else if (f->stale || (!f->reported && !SameTimes(*f, seen))) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || !Fill(*f, fd)) {
      ::inotify_rm_watch(gWatcher, f->watch);
      DropFolder(f);
      return nullptr;
    }
    read = true;
  } else {
    f->modified = seen.st_mtim;
    f->changed = seen.st_ctim;
  }
  if (!f) return nullptr;
  f->reported = false;
  f->lastUse = ++gUses;
  if (read) {
    // What changed while it was read.
    if (!Drain()) return nullptr;
    f = ByIdentity(seen.st_dev, seen.st_ino);
  }
  return f && Settle(*f, dir) ? f : nullptr;
}

}  // namespace

namespace detail {

std::string MatchInDir(const std::string& dir, std::string_view name) {
  struct stat st;
  if (::lstat(detail::JoinHost(dir, name).c_str(), &st) == 0) return std::string(name);
  const std::string folder = dir.empty() ? "/" : dir;
  const std::string folded = Folded(name);
  if (gOn) {
    std::lock_guard<std::mutex> hold(gLock);
    if (const Folder* f = Current(folder)) {
      const auto m = f->names.find(folded);
      return m == f->names.end() ? std::string() : m->second.front();
    }
  }
  DIR* d = ::opendir(folder.c_str());
  if (!d) return "";
  std::string best;
  ReadNames(d, [&](std::string_view n) {
    if (FoldsTo(n, folded) && (best.empty() || n < best)) best = n;
  });
  return best;
}

}  // namespace detail

namespace testing {

void UseFolderNameCache(bool on) {
  std::lock_guard<std::mutex> hold(gLock);
  gOn = on;
  DropAll();
}

unsigned long FolderReads() { return gReads; }

bool KeepsFolderNames(const std::string& hostDir) {
  std::lock_guard<std::mutex> hold(gLock);
  const int fd = ::open(hostDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const bool kept = fd >= 0 && gOn && Ready() && ReportsEveryChange(fd);
  if (fd >= 0) ::close(fd);
  return kept;
}

}  // namespace testing
}  // namespace plat
