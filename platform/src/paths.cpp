// Path translation and the Windows, system, temporary and current directories.
#include "platform/paths.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/src/internal.h"

namespace plat {
namespace {

// Turns Windows-style paths into host paths and back, decides which host folders play the drives,
// Windows, system and temporary directories, and builds the win directory and file calls on top.
// The calls here that take a path pass it through TranslatePath before touching the file system;
// those that answer a directory go through HostToWinPath and a common buffer rule. Directory
// choices are looked up afresh at each call, from the settings held here, then the environment,
// then a default, so a changed setting takes effect at once.
DirectorySettings gSet;

int LowerAscii(int c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

// A variable set to the empty string counts as unset and gives the fallback.
std::string EnvOr(const char* name, std::string fallback) {
  const char* v = std::getenv(name);
  return (v && *v) ? std::string(v) : fallback;
}

std::string HomeDir() {
  const char* h = std::getenv("HOME");
  if (h && *h) return h;
  if (const passwd* pw = getpwuid(geteuid())) return pw->pw_dir;
  return "/";
}

std::string DataDir() {
  const char* x = std::getenv("XDG_DATA_HOME");
  std::string base = (x && *x) ? std::string(x) : HomeDir() + "/.local/share";
  return base + "/quor";
}

// Doubles the buffer while getcwd reports ERANGE; on any other failure, such as a removed
// directory, the root stands in.
std::string HostCwd() {
  std::vector<char> buf(4096);
  while (!getcwd(buf.data(), buf.size())) {
    if (errno != ERANGE) return "/";
    buf.resize(buf.size() * 2);
  }
  return buf.data();
}

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Answers how many ".." went above the start (the caller decides whether
// they climb out of its base folder or stop at a root).
std::size_t SplitComponents(std::string_view s, std::vector<std::string>& out, std::size_t floor) {
  // A ".." with nothing left to pop is counted, not stored: "a/../../b" leaves {"b"} and answers
  // 1.
  std::size_t ups = 0;
  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t j = s.find('/', i);
    if (j == std::string_view::npos) j = s.size();
    std::string_view c = s.substr(i, j - i);
    if (c.empty() || c == ".") {
    } else if (c == "..") {
      if (out.size() > floor) out.pop_back();
      else ++ups;
    } else {
      out.emplace_back(c);
    }
    i = j + 1;
  }
  return ups;
}

// The directory as it must be used: created (0700) when missing; for the
// temporary directory also private to this user.
std::string Ensure(const std::string& dir) {
  if (dir.empty()) return dir;
  detail::MakeDirs(dir, 0700);
  return dir;
}

// lstat, not stat, so a symbolic link is never private even if its target would be. The folder
// must belong to the effective user, and the mask 022 refuses one that group or others can write
// to.
bool PrivateDir(const std::string& dir) {
  struct stat st;
  if (lstat(dir.c_str(), &st) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 022) == 0;
}

// Declared early because InTempDir needs it before its definition further down.
std::string TempDirFor(bool create);

}  // namespace

namespace detail {

std::string JoinHost(const std::string& base, std::string_view name) {
  std::string path = base;
  if (!path.empty() && path.back() != '/') path += '/';
  return path.append(name);
}

// Creates each missing level from the top: "/a/b" tries "/a", then "/a/b". The search starts at
// pos + 1, so a leading slash never yields an empty part. EEXIST is passed over, and the closing
// stat then tells whether the result really is a directory.
bool MakeDirs(const std::string& hostDir, unsigned mode) {
  if (hostDir.empty()) return false;
  struct stat st;
  if (stat(hostDir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  std::size_t pos = 0;
  while (true) {
    pos = hostDir.find('/', pos + 1);
    std::string part = hostDir.substr(0, pos);
    if (!part.empty() && mkdir(part.c_str(), mode) != 0 && errno != EEXIST) return false;
    if (pos == std::string::npos) break;
  }
  return stat(hostDir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Creates the missing parent folder only when it is exactly the Windows directory, the system
// directory or the root of a drive from A to Y. Any other missing parent is left missing and
// answers false, so a mistyped path does not grow folders.
bool MakeOwnParent(const std::string& hostPath) {
  std::string parent = hostPath;
  while (parent.size() > 1 && parent.back() == '/') parent.pop_back();
  const std::string::size_type slash = parent.rfind('/');
  if (slash == std::string::npos || slash == 0) return true;
  parent.erase(slash);
  struct stat st;
  if (stat(parent.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  auto same = [&parent](std::string dir) {
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir == parent;
  };
  bool own = same(WindowsDir()) || same(SystemDir());
  for (char d = 'A'; d < 'Z' && !own; ++d) own = same(DriveRoot(d));
  return own && MakeDirs(parent, 0700);
}

bool InTempDir(const std::string& hostPath) {
  std::string t = TempDirFor(false);
  if (t.empty()) return false;
  // The added slash keeps the match on a whole component: "/tmp/quor-1" must not claim
  // "/tmp/quor-10/x".
  if (t.back() != '/') t += '/';
  return hostPath.compare(0, t.size(), t) == 0;
}

}  // namespace detail

std::string DriveRoot(char drive) {
  if (!IsDriveLetter(drive)) return "";
  // Clearing bit 0x20 turns an ASCII lower-case letter into upper case ('c' 0x63 becomes 'C'
  // 0x43), which is why the letter check has to come first.
  char up = static_cast<char>(drive & ~0x20);
  int i = up - 'A';
  if (gSet.drives[i]) return *gSet.drives[i];
  char env[] = "QUOR_DRIVE_X";
  // sizeof counts the final NUL, so minus 2 is the index of the placeholder X.
  env[sizeof env - 2] = up;
  if (const char* v = std::getenv(env); v && *v) return v;
  if (up == 'Z') return "/";
  return DataDir() + "/" + static_cast<char>(LowerAscii(up));
}

void SetDriveRoot(char drive, std::string hostDir) {
  if (!IsDriveLetter(drive)) return;
  gSet.drives[(drive & ~0x20) - 'A'] = std::move(hostDir);
}

// Separators are unified first, then a base is chosen, then the components are matched one by one
// against what exists on disk. An empty path stays empty. A drive path without a slash, "C:foo",
// starts at the drive's root just like "C:\foo".
std::string TranslatePath(std::string_view winPath) {
  if (winPath.empty()) return "";
  std::string s(winPath);
  for (char& c : s)
    if (c == '\\') c = '/';

  std::string base;
  std::string_view rest = s;
  bool relative = false;
  if (s.size() >= 2 && s[1] == ':' && IsDriveLetter(s[0])) {
    base = DriveRoot(s[0]);   // ".." stops at the drive's root
    rest = std::string_view(s).substr(2);
  } else if (s[0] == '/') {
    base = "/";
  } else {
    base = HostCwd();
    relative = true;
  }
  if (base.size() > 1 && base.back() == '/') base.pop_back();

  std::vector<std::string> comps;
  std::size_t ups = SplitComponents(rest, comps, 0);
  // Only a relative path climbs out of its base: "..\x" in "/a/b" becomes "/a/x". Erasing from
  // index 1 when the slash is the first character keeps "/" itself.
  for (; relative && ups > 0 && base.size() > 1; --ups) {
    std::size_t slash = base.rfind('/');
    base.erase(slash == 0 ? 1 : slash);
  }

  std::string out = base;
  bool existing = true;
  for (const std::string& c : comps) {
    // Once one component has no match, the ones below it cannot exist either, so the rest is
    // appended as spelt without further directory lookups.
    if (existing) {
      std::string m = detail::MatchInDir(out, c);
      if (!m.empty()) {
        out = detail::JoinHost(out, m);
        continue;
      }
      existing = false;
    }
    out = detail::JoinHost(out, c);
  }
  if (s.back() == '/' && out.back() != '/') out += '/';
  return out;
}

// The path is made absolute and normalized textually, then given to the drive whose root is its
// longest prefix; Z, standing for the host root, takes what no other drive covers. With C at
// "/d/c", "/d/c/WINDOWS" becomes "C:\WINDOWS" and "/etc" becomes "Z:\etc".
std::string HostToWinPath(std::string_view hostPath) {
  std::string h(hostPath);
  if (h.empty() || h[0] != '/') h = detail::JoinHost(HostCwd(), h);
  std::vector<std::string> comps;
  SplitComponents(h, comps, 0);
  std::string norm = "/";
  for (std::size_t i = 0; i < comps.size(); ++i) {
    if (i) norm += '/';
    norm += comps[i];
  }

  char bestDrive = 'Z';
  std::size_t bestLen = 0;
  for (char d = 'A'; d < 'Z'; ++d) {
    int i = d - 'A';
    char env[] = "QUOR_DRIVE_X";
    env[sizeof env - 2] = d;
    // Apart from C, a drive that has only its default root is not considered.
    bool configured = gSet.drives[i] || std::getenv(env) || d == 'C';
    if (!configured) continue;
    std::string root = DriveRoot(d);
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    if (root.empty() || root == "/") continue;
    // The root must end at a component boundary, so "/d/c" does not take "/d/cd". With equal roots
    // the earlier letter wins, since only a longer one replaces it.
    if (norm.compare(0, root.size(), root) == 0 &&
        (norm.size() == root.size() || norm[root.size()] == '/') && root.size() > bestLen) {
      bestDrive = d;
      bestLen = root.size();
    }
  }
  std::string out(1, bestDrive);
  out += ':';
  // A path equal to the drive's root has nothing left to copy, yet must read "C:\" and not "C:".
  if (bestLen >= norm.size()) out += '\\';
  for (std::size_t i = bestLen; i < norm.size(); ++i) out += (norm[i] == '/') ? '\\' : norm[i];
  return out;
}

std::string WindowsDir() {
  if (gSet.windows) return *gSet.windows;
  return EnvOr("QUOR_WINDIR", DriveRoot('C') + "/WINDOWS");
}

// The default hangs below WindowsDir, so moving the Windows directory moves this one too unless it
// is set itself.
std::string SystemDir() {
  if (gSet.system) return *gSet.system;
  return EnvOr("QUOR_SYSDIR", WindowsDir() + "/SYSTEM");
}

namespace {

// The temporary directory; with create false nothing is made, and the
// answer is where it would be (for telling whether a path lies in it).
std::string TempDirFor(bool create) {
  std::string t = gSet.temp ? *gSet.temp : EnvOr("QUOR_TEMP", DriveRoot('C') + "/TEMP");
  if (t.empty()) return "";
  while (t.size() > 1 && t.back() == '/') t.pop_back();
  if (create) Ensure(t);
  struct stat st;
  // A folder still missing after the attempt to create it is a failure; when only asking, its name
  // is the answer.
  if (lstat(t.c_str(), &st) != 0) return create ? "" : t;
  if (PrivateDir(t)) return t;
  // A shared folder (such as /tmp): a private one of our own inside it.
  std::string own = t + "/quor-" + std::to_string(geteuid());
  if (!create) return own;
  if (mkdir(own.c_str(), 0700) != 0 && errno != EEXIST) return "";
  // The folder may have existed already, so its owner and mode are checked before it is used.
  return PrivateDir(own) ? own : "";
}

}  // namespace

std::string TempDir() { return TempDirFor(true); }

void SetWindowsDir(std::string hostDir) { gSet.windows = std::move(hostDir); }
void SetSystemDir(std::string hostDir) { gSet.system = std::move(hostDir); }
void SetTempDir(std::string hostDir) { gSet.temp = std::move(hostDir); }

DirectorySettings SaveDirectorySettings() { return gSet; }
void RestoreDirectorySettings(const DirectorySettings& saved) { gSet = saved; }

}  // namespace plat

namespace win {
namespace {

// On success answers the length without the NUL; when the buffer is missing or too small, leaves
// it untouched and answers the size needed with the NUL. "C:\WINDOWS" (10 characters) answers 11
// for a size of 10, and 10 for a size of 11. 0 means there is no directory.
DWORD Answer(const std::string& text, char* buf, DWORD size) {
  if (text.empty()) return 0;
  if (!buf || size <= text.size()) return static_cast<DWORD>(text.size() + 1);
  std::memcpy(buf, text.c_str(), text.size() + 1);
  return static_cast<DWORD>(text.size());
}

std::string WinDirForm(const std::string& host, bool trailing) {
  if (host.empty()) return "";
  std::string w = plat::HostToWinPath(host);
  if (trailing && w.back() != '\\') w += '\\';
  // The length test keeps the backslash of a bare root such as "C:\".
  if (!trailing && w.size() > 3 && w.back() == '\\') w.pop_back();
  return w;
}

bool CopyBytes(const std::string& from, const std::string& to, bool failIfExists) {
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  struct stat st;
  if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(in);
    return false;
  }
  int flags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | (failIfExists ? O_EXCL : 0);
  // In the temporary directory a link at the target's name makes the open fail instead of being
  // written through.
  if (plat::detail::InTempDir(to)) flags |= O_NOFOLLOW;
  plat::detail::MakeOwnParent(to);
  int out = ::open(to.c_str(), flags, plat::detail::InTempDir(to) ? 0600 : (st.st_mode & 0777));
  if (out < 0) {
    ::close(in);
    return false;
  }
  bool ok = true;
  char buf[65536];
  while (ok) {
    ssize_t n = ::read(in, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    for (ssize_t done = 0; done < n;) {
      ssize_t w = ::write(out, buf + done, static_cast<std::size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        ok = false;
        break;
      }
      done += w;
    }
  }
  ::close(in);
  // Some file systems report a failed write only at close, so its result counts.
  if (::close(out) != 0) ok = false;
  return ok;
}

}  // namespace

UINT GetWindowsDirectoryA(char* buf, UINT size) {
  return Answer(WinDirForm(plat::WindowsDir(), false), buf, size);
}

UINT GetSystemDirectoryA(char* buf, UINT size) {
  return Answer(WinDirForm(plat::SystemDir(), false), buf, size);
}

// Asking for the path may create the folder, since TempDir makes it when missing.
DWORD GetTempPathA(DWORD size, char* buf) {
  return Answer(WinDirForm(plat::TempDir(), true), buf, size);
}

DWORD GetCurrentDirectoryA(DWORD size, char* buf) {
  return Answer(WinDirForm(plat::HostCwd(), false), buf, size);
}

BOOL SetCurrentDirectoryA(const char* path) {
  if (!path || !*path) return FALSE;
  return ::chdir(plat::TranslatePath(path).c_str()) == 0 ? TRUE : FALSE;
}

BOOL CreateDirectoryA(const char* path, void*) {
  if (!path || !*path) return FALSE;
  plat::detail::MakeOwnParent(plat::TranslatePath(path));
  return ::mkdir(plat::TranslatePath(path).c_str(), 0777) == 0 ? TRUE : FALSE;
}

BOOL DeleteFileA(const char* path) {
  if (!path || !*path) return FALSE;
  std::string h = plat::TranslatePath(path);
  struct stat st;
  // lstat looks at the link itself, so a link to a directory can be deleted while a real directory
  // is refused.
  if (lstat(h.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return FALSE;
  return ::unlink(h.c_str()) == 0 ? TRUE : FALSE;
}

BOOL CopyFileA(const char* from, const char* to, BOOL failIfExists) {
  if (!from || !to || !*from || !*to) return FALSE;
  std::string f = plat::TranslatePath(from), t = plat::TranslatePath(to);
  // Opening the target truncates it, which would empty the source if both were the same path.
  if (f == t) return FALSE;
  return CopyBytes(f, t, failIfExists != FALSE) ? TRUE : FALSE;
}

BOOL MoveFileA(const char* from, const char* to) {
  if (!from || !to || !*from || !*to) return FALSE;
  std::string f = plat::TranslatePath(from), t = plat::TranslatePath(to);
  struct stat st;
  if (lstat(f.c_str(), &st) != 0) return FALSE;
  if (f != t && lstat(t.c_str(), &st) == 0) return FALSE;   // never replaces
  if (::rename(f.c_str(), t.c_str()) == 0) return TRUE;
  // rename cannot cross file systems; then the file is copied, still refusing an existing target,
  // and the source is removed only after a complete copy.
  if (errno != EXDEV || !CopyBytes(f, t, true)) return FALSE;
  return ::unlink(f.c_str()) == 0 ? TRUE : FALSE;
}

DWORD GetFileAttributesA(const char* path) {
  if (!path || !*path) return INVALID_FILE_ATTRIBUTES;
  struct stat st;
  if (stat(plat::TranslatePath(path).c_str(), &st) != 0) return INVALID_FILE_ATTRIBUTES;
  return S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
}

}  // namespace win
