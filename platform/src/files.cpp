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

int ModeBits(int mode, const std::string& host) {
  if ((mode & sIWrite) && (mode & sIOwnerOnly)) return 0600;
  if (plat::detail::InTempDir(host)) return 0600;
  if (!(mode & sIWrite)) return (mode & sIOwnerOnly) ? 0400 : 0444;
  return (mode & sIOwnerOnly) ? 0600 : 0666;
}

}  // namespace

int _open(const char* path, int flags, int mode) {
  if (!path || !*path) {
    errno = ENOENT;
    return -1;
  }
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
  // The staging name of an output: its file, as spelt or as translated.
  int fd = plat::detail::OpenStaged(path, nullptr, f, mode);
  std::string host;
  if (fd == plat::detail::kNotStaged) {
    host = plat::TranslatePath(path);
    fd = plat::detail::OpenStaged(nullptr, &host, f, mode);
  }
  if (fd == plat::detail::kNotStaged) {
    const bool inTemp = plat::detail::InTempDir(host);
    if ((flags & oNoFollow) || inTemp) f |= O_NOFOLLOW;
    if (flags & oCreat) plat::detail::MakeOwnParent(host);
    fd = ::open(host.c_str(), f, static_cast<mode_t>(inTemp ? 0600 : ModeBits(mode, host)));
  }
  if (fd < 0) return -1;
  plat::detail::RegisterFd(fd, !(flags & oBinary));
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

namespace detail {

void RegisterFd(int fd, bool text) {
  if (text)
    win::gFds[fd] = win::Describe(fd, true);
  else
    win::gFds.erase(fd);
}

void ForgetFd(int fd) { win::gFds.erase(fd); }

// The permissions a newly created file gets from mode: ModeBits less the
// umask where the umask applies.
unsigned NewFileBits(int mode, const std::string& host) {
  mode_t bits = static_cast<mode_t>(win::ModeBits(mode, host));
  if (bits & 0022) {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    bits &= ~mask;
  }
  return bits;
}

}  // namespace detail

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

}  // namespace plat
