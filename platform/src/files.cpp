// The runtime's low-level file calls over the path translator, with text mode.
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "platform/src/internal.h"

namespace win {
namespace {

struct FdInfo {
  bool text = false;
  int pushback = -1;   // a byte read ahead on an unseekable text file
  dev_t dev = 0;       // the file it was opened on, so that a number closed
  ino_t ino = 0;       // elsewhere and reused is not taken for it
};

std::map<int, FdInfo> gFds;

FdInfo Describe(int fd, bool text) {
  FdInfo info;
  info.text = text;
  struct stat st;
  if (fstat(fd, &st) == 0) {
    info.dev = st.st_dev;
    info.ino = st.st_ino;
  }
  return info;
}

// The text-mode record of a descriptor opened here and still open on the
// same file; nullptr for a binary one.
FdInfo* TextInfo(int fd) {
  auto it = gFds.find(fd);
  if (it == gFds.end()) return nullptr;
  struct stat st;
  if (fstat(fd, &st) != 0 || st.st_dev != it->second.dev || st.st_ino != it->second.ino) {
    gFds.erase(it);
    return nullptr;
  }
  return it->second.text ? &it->second : nullptr;
}

bool IsText(int fd) { return TextInfo(fd) != nullptr; }

ssize_t RawRead(int fd, void* buf, std::size_t n) {
  ssize_t r;
  do r = ::read(fd, buf, n);
  while (r < 0 && errno == EINTR);
  return r;
}

bool RawWriteAll(int fd, const char* p, std::size_t n) {
  while (n) {
    ssize_t w = ::write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

int TextRead(int fd, FdInfo& info, char* out, unsigned count) {
  if (count == 0) return 0;
  std::vector<char> raw(count);
  std::size_t have = 0;
  if (info.pushback >= 0) {
    raw[have++] = static_cast<char>(info.pushback);
    info.pushback = -1;
  }
  if (have < count) {
    ssize_t r = RawRead(fd, raw.data() + have, count - have);
    if (r < 0) return have ? static_cast<int>(have) : -1;
    have += static_cast<std::size_t>(r);
  }
  std::size_t o = 0;
  for (std::size_t i = 0; i < have; ++i) {
    char c = raw[i];
    if (c != '\r') {
      out[o++] = c;
    } else if (i + 1 < have) {
      if (raw[i + 1] != '\n') out[o++] = '\r';
    } else {
      // A CR at the end of what was read: look at the next byte.
      char next;
      ssize_t r = RawRead(fd, &next, 1);
      if (r == 1 && next == '\n') {
        out[o++] = '\n';
      } else {
        out[o++] = '\r';
        if (r == 1 && ::lseek(fd, -1, SEEK_CUR) < 0) info.pushback = static_cast<unsigned char>(next);
      }
    }
  }
  return static_cast<int>(o);
}

// The staging names of StagedName still waiting for their Commit: a
// writer that creates one of them sets its permissions as for a new file.
// A name of the unnamed road stands for an unnamed file the StagedName
// holds open (its descriptor here): every open of the name reaches that
// file, and no folder holds an entry for it until the Commit.
struct Staged {
  int waiting = 0;
  int unnamedFd = -1;
};
std::map<std::string, Staged> gStagedNames;

std::string ProcName(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

int ModeBits(int mode, const std::string& host) {
  if (plat::detail::InTempDir(host)) return 0600;
  if (!(mode & sIWrite)) return (mode & sIOwnerOnly) ? 0400 : 0444;
  return (mode & sIOwnerOnly) ? 0600 : 0666;
}

}  // namespace

int ModeBitsFor(int mode, const std::string& host) { return ModeBits(mode, host); }
void RegisterFd(int fd, bool text) { gFds[fd] = Describe(fd, text); }
bool IsStagedName(const std::string& host) { return gStagedNames.count(host) != 0; }
void NoteStagedName(const std::string& host, bool waiting) {
  if (waiting) ++gStagedNames[host].waiting;
  else if (auto it = gStagedNames.find(host); it != gStagedNames.end() && --it->second.waiting == 0) gStagedNames.erase(it);
}
void NoteUnnamedStagedName(const std::string& host, int fd) {
  if (fd >= 0) {
    gStagedNames[host] = Staged{1, fd};
  } else if (auto it = gStagedNames.find(host); it != gStagedNames.end()) {
    if (it->second.unnamedFd >= 0) ::close(it->second.unnamedFd);
    gStagedNames.erase(it);
  }
}
int StagedUnnamedFd(const std::string& host) {
  auto it = gStagedNames.find(host);
  return it == gStagedNames.end() ? -1 : it->second.unnamedFd;
}
bool AdoptStagedFile(const std::string& host, int fd) {
  auto it = gStagedNames.find(host);
  if (it == gStagedNames.end() || it->second.unnamedFd < 0) return false;
  ::close(it->second.unnamedFd);
  it->second.unnamedFd = fd;
  gFds.erase(fd);
  return true;
}

// The permissions a newly created file gets from mode: ModeBits less the
// umask where the umask applies.
mode_t NewFileBits(int mode, const std::string& host) {
  mode_t bits = static_cast<mode_t>(ModeBits(mode, host));
  if (bits & 0022) {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    bits &= ~mask;
  }
  return bits;
}

int _open(const char* path, int flags, int mode) {
  if (!path || !*path) {
    errno = ENOENT;
    return -1;
  }
  std::string host = plat::TranslatePath(path);
  int f = O_CLOEXEC;
  switch (flags & 3) {
    case oWrOnly: f |= O_WRONLY; break;
    case oRdWr: f |= O_RDWR; break;
    default: f |= O_RDONLY; break;
  }
  if (flags & oAppend) f |= O_APPEND;
  if (flags & oCreat) f |= O_CREAT;
  if (flags & oTrunc) f |= O_TRUNC;
  if (flags & oExcl) f |= O_EXCL;
  if ((flags & oNoFollow) || plat::detail::InTempDir(host)) f |= O_NOFOLLOW;
  if (flags & oCreat) plat::detail::MakeOwnParent(host);
  int fd;
  if (const int unnamed = StagedUnnamedFd(host); unnamed >= 0) {
    // The staging name of an unnamed file: that file, opened anew. It
    // exists from the moment the name was made, as a named one would.
    if (flags & oExcl) {
      errno = EEXIST;
      return -1;
    }
    fd = ::open(ProcName(unnamed).c_str(), f & ~(O_CREAT | O_EXCL | O_NOFOLLOW));
  } else {
    fd = ::open(host.c_str(), f, static_cast<mode_t>(ModeBits(mode, host)));
  }
  if (fd < 0) return -1;
  // A staging name stands for a file not yet made: creating it gives it
  // the permissions of a new file.
  if ((flags & oCreat) && IsStagedName(host) && ::fchmod(fd, NewFileBits(mode, host)) != 0) {
    ::close(fd);
    return -1;
  }
  gFds[fd] = Describe(fd, !(flags & oBinary));
  return fd;
}

int _read(int fd, void* buf, unsigned count) {
  if (!buf && count) {
    errno = EINVAL;
    return -1;
  }
  if (count > INT_MAX) count = INT_MAX;
  if (FdInfo* info = TextInfo(fd)) return TextRead(fd, *info, static_cast<char*>(buf), count);
  ssize_t r = RawRead(fd, buf, count);
  return static_cast<int>(r);
}

int _write(int fd, const void* buf, unsigned count) {
  if (!buf && count) {
    errno = EINVAL;
    return -1;
  }
  if (count > INT_MAX) count = INT_MAX;
  const char* p = static_cast<const char*>(buf);
  if (!IsText(fd)) {
    if (count == 0) return 0;
    std::size_t done = 0;
    while (done < count) {
      ssize_t w = ::write(fd, p + done, count - done);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return done ? static_cast<int>(done) : -1;
      done += static_cast<std::size_t>(w);
    }
    return static_cast<int>(done);
  }
  std::string out;
  out.reserve(count + count / 8 + 1);
  for (unsigned i = 0; i < count; ++i) {
    if (p[i] == '\n') out += '\r';
    out += p[i];
  }
  if (!RawWriteAll(fd, out.data(), out.size())) return -1;
  return static_cast<int>(count);
}

long _lseek(int fd, long offset, int origin) {
  if (origin != SEEK_SET && origin != SEEK_CUR && origin != SEEK_END) {
    errno = EINVAL;
    return -1;
  }
  FdInfo* info = TextInfo(fd);
  if (info && info->pushback >= 0) {
    errno = ESPIPE;
    return -1;
  }
  off_t r = ::lseek(fd, offset, origin);
  if (r < 0) return -1;
  if (r > LONG_MAX) {
    errno = EOVERFLOW;
    return -1;
  }
  return static_cast<long>(r);
}

long _filelength(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0) return -1;
  return static_cast<long>(st.st_size);
}

int _chsize(int fd, long size) {
  if (size < 0) {
    errno = EINVAL;
    return -1;
  }
  int r;
  do r = ::ftruncate(fd, static_cast<off_t>(size));
  while (r < 0 && errno == EINTR);
  return r == 0 ? 0 : -1;
}

int _close(int fd) {
  gFds.erase(fd);
  return ::close(fd) == 0 ? 0 : -1;
}

int _dup(int fd) {
  int d = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (d < 0) return -1;
  gFds[d] = Describe(d, IsText(fd));
  return d;
}

int _access(const char* path, int mode) {
  if (!path || !*path) {
    errno = ENOENT;
    return -1;
  }
  int m = F_OK;
  if (mode & 2) m |= W_OK;
  if (mode & 4) m |= R_OK;
  return ::access(plat::TranslatePath(path).c_str(), m) == 0 ? 0 : -1;
}

namespace {

ssize_t CookieRead(void* c, char* buf, size_t n) {
  int r = _read(static_cast<int>(reinterpret_cast<intptr_t>(c)), buf,
                static_cast<unsigned>(n > INT_MAX ? INT_MAX : n));
  return r;
}
ssize_t CookieWrite(void* c, const char* buf, size_t n) {
  int r = _write(static_cast<int>(reinterpret_cast<intptr_t>(c)), buf,
                 static_cast<unsigned>(n > INT_MAX ? INT_MAX : n));
  return r < 0 ? 0 : r;
}
int CookieSeek(void* c, off64_t* pos, int whence) {
  long r = _lseek(static_cast<int>(reinterpret_cast<intptr_t>(c)), static_cast<long>(*pos), whence);
  if (r < 0) return -1;
  *pos = r;
  return 0;
}
int CookieClose(void* c) { return _close(static_cast<int>(reinterpret_cast<intptr_t>(c))); }

}  // namespace

std::FILE* fopen(const char* path, const char* mode) {
  if (!path || !mode) {
    errno = EINVAL;
    return nullptr;
  }
  bool plus = std::strchr(mode, '+') != nullptr;
  bool binary = std::strchr(mode, 'b') != nullptr;
  int flags;
  const char* m;
  switch (mode[0]) {
    case 'r': flags = plus ? oRdWr : oRdOnly; m = plus ? "r+" : "r"; break;
    case 'w': flags = (plus ? oRdWr : oWrOnly) | oCreat | oTrunc; m = plus ? "w+" : "w"; break;
    case 'a': flags = (plus ? oRdWr : oWrOnly) | oCreat | oAppend; m = plus ? "a+" : "a"; break;
    default: errno = EINVAL; return nullptr;
  }
  if (std::strchr(mode, 'x')) flags |= oExcl;
  int fd = _open(path, flags | (binary ? oBinary : oText), sIRead | sIWrite);
  if (fd < 0) return nullptr;
  std::FILE* f;
  if (binary) {
    gFds.erase(fd);
    f = ::fdopen(fd, m);
  } else {
    cookie_io_functions_t io{CookieRead, CookieWrite, CookieSeek, CookieClose};
    f = ::fopencookie(reinterpret_cast<void*>(static_cast<intptr_t>(fd)), m, io);
  }
  if (!f) _close(fd);
  return f;
}

int remove(const char* path) {
  if (!path || !*path) {
    errno = ENOENT;
    return -1;
  }
  return ::remove(plat::TranslatePath(path).c_str());
}

int rename(const char* from, const char* to) {
  if (!from || !to || !*from || !*to) {
    errno = ENOENT;
    return -1;
  }
  return ::rename(plat::TranslatePath(from).c_str(), plat::TranslatePath(to).c_str());
}

}  // namespace win

namespace plat {

bool SameFile(const char* a, const char* b) {
  if (!a || !b) return false;
  struct stat sa, sb;
  if (::stat(TranslatePath(a).c_str(), &sa) != 0 || ::stat(TranslatePath(b).c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool StampOf(int fd, FileStamp* out) {
  struct stat st;
  if (!out || fstat(fd, &st) != 0) return false;
  out->device = st.st_dev;
  out->inode = st.st_ino;
  out->length = st.st_size;
  out->modifiedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return true;
}

int CopyToEnd(int from, long offset, int to) {
  constexpr unsigned kChunk = 64 * 1024;
  std::unique_ptr<char[]> buf(new (std::nothrow) char[kChunk]);
  if (!buf) return 3;
  if (win::_lseek(from, offset, SEEK_SET) != offset) return 1;
  for (;;) {
    const int got = win::_read(from, buf.get(), kChunk);
    if (got < 0) return 1;
    if (got == 0) return 0;
    if (win::_write(to, buf.get(), static_cast<unsigned>(got)) != got) return 2;
  }
}

namespace {

// The unnamed road: an output is an unnamed file (O_TMPFILE) in the folder
// of its final name, given that name (linkat through /proc/self/fd) only
// once it is complete, so a process killed while it writes leaves nothing
// in the folder. Where the file system has no unnamed files (or /proc is
// not there), the named road: a hidden file beside the final name,
// renamed over it.
bool gNamedRoadOnly = false;

bool UnnamedFilesAvailable() {
  static const bool proc = ::access("/proc/self/fd", X_OK) == 0;
  return proc && !gNamedRoadOnly;
}

// An unnamed file in the host folder dir with the permissions bits, or -1.
// *none is set when the folder's file system has no unnamed files (the
// named road is then taken), clear when the folder cannot take a file at
// all.
int OpenUnnamed(const std::string& dir, mode_t bits, bool* none) {
  *none = !UnnamedFilesAvailable();
  if (*none) return -1;
  const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, bits);
  if (fd < 0) {
    *none = errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL;
    return -1;
  }
  if (::fchmod(fd, bits) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Six characters for a hidden name beside a final one.
std::string HiddenTail() {
  static std::mt19937_64 random(std::random_device{}() ^ static_cast<std::uint64_t>(::getpid()));
  static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string tail(6, ' ');
  for (char& c : tail) c = kChars[random() % (sizeof kChars - 1)];
  return tail;
}

std::string HostFolder(const std::string& host) {
  const std::string::size_type slash = host.rfind('/');
  return slash == std::string::npos ? std::string() : host.substr(0, slash + 1);
}

// Gives the unnamed file on fd the name target: at once when nothing
// stands there; otherwise under a hidden name beside it that is renamed
// over it (so a link at target is replaced, never written through).
bool LinkInto(int fd, const std::string& target) {
  const std::string proc = win::ProcName(fd);
  if (::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
  if (errno != EEXIST) return false;
  const std::string folder = HostFolder(target);
  for (int attempt = 0; attempt < 16; ++attempt) {
    const std::string hidden = folder + ".~" + HiddenTail();
    if (::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, hidden.c_str(), AT_SYMLINK_FOLLOW) != 0) {
      if (errno == EEXIST) continue;
      return false;
    }
    if (::rename(hidden.c_str(), target.c_str()) == 0) return true;
    ::unlink(hidden.c_str());
    return false;
  }
  return false;
}

}  // namespace

namespace testing {
void UseNamedStaging(bool named) { gNamedRoadOnly = named; }
bool UnnamedStagingAvailable(const std::string& hostDir) {
  bool none = false;
  const int fd = OpenUnnamed(hostDir, 0600, &none);
  if (fd >= 0) ::close(fd);
  return fd >= 0;
}
}  // namespace testing

StagedFile::StagedFile(const char* finalName, Kind kind, int mode, bool text) {
  if (!finalName || !*finalName) return;
  final_ = TranslatePath(finalName);
  if (kind == kRewrite && !detail::InTempDir(final_)) {
    if (char* real = ::realpath(final_.c_str(), nullptr)) {
      final_ = real;
      std::free(real);
    }
  }
  const std::string dir = HostFolder(final_);
  if (final_.size() == dir.size()) return;   // no file name
  detail::MakeOwnParent(final_);
  // An existing file keeps its permissions; a new one (or a staging name
  // still waiting) gets the mode asked.
  mode_t bits;
  struct stat st;
  if (::lstat(final_.c_str(), &st) == 0 && S_ISREG(st.st_mode) && !win::IsStagedName(final_))
    bits = st.st_mode & 07777;
  else
    bits = win::NewFileBits(mode, final_);
  bool none = false;
  fd_ = OpenUnnamed(dir, bits, &none);
  if (fd_ >= 0) {
    unnamed_ = true;
  } else {
    if (!none) return;
    temp_ = dir + "." + final_.substr(dir.size()) + ".XXXXXX";
    fd_ = ::mkstemp(temp_.data());
    if (fd_ < 0) {
      temp_.clear();
      return;
    }
    if (::fchmod(fd_, bits) != 0) {
      ::close(fd_);
      ::unlink(temp_.c_str());
      fd_ = -1;
      temp_.clear();
      return;
    }
  }
  win::RegisterFd(fd_, text);
}

StagedFile::~StagedFile() {
  if (fd_ >= 0) win::_close(fd_);
  if (!temp_.empty()) ::unlink(temp_.c_str());
}

bool StagedFile::Commit() {
  if (fd_ < 0) return false;
  if (unnamed_) {
    // Into the unnamed file of a staging name, which takes this one's
    // place; or under the final name.
    if (win::AdoptStagedFile(final_, fd_)) {
      fd_ = -1;
      return true;
    }
    const bool linked = LinkInto(fd_, final_);
    const bool closed = win::_close(fd_) == 0;
    fd_ = -1;
    return linked && closed;
  }
  bool ok = win::_close(fd_) == 0;
  fd_ = -1;
  if (ok && ::rename(temp_.c_str(), final_.c_str()) == 0) {
    temp_.clear();
    return true;
  }
  ::unlink(temp_.c_str());
  temp_.clear();
  return false;
}

}  // namespace plat

namespace plat {

int WriteOutputFile(const char* name, int mode, bool text, int notMade, int notPlaced,
                    const std::function<int(int fd)>& write) {
  StagedFile out(name, StagedFile::kOutput, mode, text);
  if (out.fd() < 0) return notMade;
  const int status = write(out.fd());
  if (status < 0) return status;
  return out.Commit() ? status : notPlaced;
}

StagedName::StagedName(const char* finalName) {
  if (!finalName || !*finalName) return;
  const std::string given = finalName;
  // The folder as the caller spells it: up to the last separator, or the
  // drive of a name like "c:name".
  std::string::size_type cut = given.find_last_of("\\/");
  if (cut == std::string::npos && given.size() >= 2 && given[1] == ':') cut = 1;
  const std::string folder = cut == std::string::npos ? std::string() : given.substr(0, cut + 1);
  if (folder.size() + kSuffixLength > 255 || cut + 1 == given.size()) return;
  final_ = TranslatePath(finalName);
  const std::string hostFolder = HostFolder(final_);
  detail::MakeOwnParent(final_);
  bool none = false;
  if (const int fd = OpenUnnamed(hostFolder, 0600, &none); fd >= 0) {
    // The unnamed road: a name that leads to no entry of the folder, for
    // the unnamed file that stands behind it until the Commit.
    for (int attempt = 0; attempt < 16; ++attempt) {
      const std::string name = folder + ".~" + HiddenTail();
      const std::string host = TranslatePath(name);
      struct stat st;
      if (HostFolder(host) != hostFolder || ::lstat(host.c_str(), &st) == 0 || errno != ENOENT ||
          win::IsStagedName(host))
        continue;
      host_ = host;
      name_ = name;
      unnamed_ = true;
      win::NoteUnnamedStagedName(host_, fd);
      return;
    }
    ::close(fd);
    return;
  }
  if (!none) return;
  for (int attempt = 0; attempt < 8; ++attempt) {
    std::string host = TranslatePath(folder + ".~XXXXXX");
    if (host.size() < 6) return;
    const int fd = ::mkstemp(host.data());
    if (fd < 0) return;
    ::fchmod(fd, 0600);
    ::close(fd);
    const std::string name = folder + ".~" + host.substr(host.size() - 6);
    // The spelling must lead back to this file and no other (the
    // translator matches names without regard to case).
    if (TranslatePath(name) == host) {
      host_ = host;
      name_ = name;
      win::NoteStagedName(host_, true);
      return;
    }
    ::unlink(host.c_str());
  }
}

StagedName::~StagedName() { Discard(); }

void StagedName::Discard() {
  if (host_.empty()) return;
  if (unnamed_) {
    win::NoteUnnamedStagedName(host_, -1);
  } else {
    ::unlink(host_.c_str());
    win::NoteStagedName(host_, false);
  }
  host_.clear();
}

bool StagedName::Commit() {
  if (host_.empty()) return false;
  const int unnamed = unnamed_ ? win::StagedUnnamedFd(host_) : -1;
  struct stat st;
  const bool written = unnamed >= 0 ? ::fstat(unnamed, &st) == 0 && st.st_size > 0
                                    : ::lstat(host_.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
  if (!written) {
    Discard();
    return true;
  }
  // An existing file keeps its permissions.
  struct stat old;
  if (::lstat(final_.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
    if (unnamed >= 0)
      ::fchmod(unnamed, old.st_mode & 07777);
    else
      ::chmod(host_.c_str(), old.st_mode & 07777);
  }
  const bool placed = unnamed >= 0 ? LinkInto(unnamed, final_) : ::rename(host_.c_str(), final_.c_str()) == 0;
  if (!placed || unnamed >= 0) {
    Discard();
    return placed;
  }
  win::NoteStagedName(host_, false);
  host_.clear();
  return true;
}

}  // namespace plat
