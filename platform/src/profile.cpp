// Profile (ini) files with Windows semantics. Outside a ProfileSession the
// file is read afresh for every call, so a reader always sees the last
// write.
#include "platform/profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/src/internal.h"

namespace win {
namespace {

constexpr const char* kWinIni = "win.ini";

int LowerAscii(int c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

bool SameNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (LowerAscii(static_cast<unsigned char>(a[i])) != LowerAscii(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

enum class Kind { kOther, kSection, kKey };

struct Entry {
  Kind kind = Kind::kOther;
  std::string name, value;
};

// The file as lines (each with its own line end, if it had one) and what
// each line means.
struct Doc {
  std::vector<std::string> raw;
  std::vector<Entry> ent;
  std::string eol = "\r\n";
  bool existed = false;
};

Entry ParseLine(std::string_view line) {
  Entry e;
  std::string_view t = Trim(line);
  if (t.empty() || t.front() == ';') return e;
  if (t.front() == '[') {
    std::size_t close = t.find(']');
    e.kind = Kind::kSection;
    e.name = Trim(t.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
    return e;
  }
  e.kind = Kind::kKey;
  std::size_t eq = t.find('=');
  if (eq == std::string_view::npos) {
    e.name = t;
    return e;
  }
  e.name = Trim(t.substr(0, eq));
  std::string_view v = Trim(t.substr(eq + 1));
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    v = v.substr(1, v.size() - 2);
  e.value = v;
  return e;
}

void ParseText(Doc& d, std::string_view text) {
  bool eolSeen = false;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t j = text.find('\n', i);
    std::size_t end = (j == std::string_view::npos) ? text.size() : j + 1;
    std::string_view line = text.substr(i, end - i);
    if (!eolSeen && j != std::string_view::npos) {
      d.eol = (j > i && text[j - 1] == '\r') ? "\r\n" : "\n";
      eolSeen = true;
    }
    d.raw.emplace_back(line);
    d.ent.push_back(ParseLine(line));
    i = end;
  }
}

bool HasDirPart(const char* name) {
  return std::strchr(name, '\\') || std::strchr(name, '/') ||
         (name[0] && name[1] == ':');
}

std::string ProfilePath(const char* file) {
  if (!file || !*file) file = kWinIni;
  if (HasDirPart(file)) return plat::TranslatePath(file);
  std::string dir = plat::WindowsDir();
  std::string m = plat::detail::MatchInDir(dir, file);
  return dir + "/" + (m.empty() ? std::string(file) : m);
}

Doc Load(const std::string& path) {
  Doc d;
  int flags = O_RDONLY | O_CLOEXEC | (plat::detail::InTempDir(path) ? O_NOFOLLOW : 0);
  int fd = ::open(path.c_str(), flags);
  if (fd < 0) return d;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return d;
  }
  d.existed = true;
  std::string text;
  char buf[16384];
  while (true) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  ParseText(d, text);
  return d;
}

// Written whole beside the file and put in place only once complete (the
// staging road of the output files): a link is followed to the file it
// names, except in the temporary directory, where the link itself is
// replaced; an existing file keeps its permissions, a new one is read and
// write for everybody (0600 in the temporary directory).
bool Save(const std::string& path, const Doc& d) {
  plat::StagedFile out(path.c_str(), plat::StagedFile::kRewrite, win::sIRead | win::sIWrite);
  if (out.fd() < 0) return false;
  for (const std::string& line : d.raw) {
    const char* p = line.data();
    std::size_t n = line.size();
    while (n) {
      const ssize_t w = ::write(out.fd(), p, n);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return false;
      p += w;
      n -= static_cast<std::size_t>(w);
    }
  }
  return out.Commit();
}

// The sessions alive, innermost last: the file as it was named, where it
// resolved, and its reading.
struct SessionDoc {
  std::string name, path;
  Doc doc;
  bool batch = false;
  bool dirty = false;
};
std::vector<SessionDoc*> gSessions;

SessionDoc* Held(const std::string& path) {
  for (auto it = gSessions.rbegin(); it != gSessions.rend(); ++it)
    if ((*it)->path == path) return *it;
  return nullptr;
}

// Where a profile call's file resolves; a name spelt as a session's own is
// known without resolving it again.
std::string PathOf(const char* file) {
  if (file != nullptr)
    for (auto it = gSessions.rbegin(); it != gSessions.rend(); ++it)
      if ((*it)->name == file) return (*it)->path;
  return ProfilePath(file);
}

// The document of path: the session's reading, or a fresh one in local.
const Doc& Reading(const std::string& path, Doc& local) {
  if (SessionDoc* h = Held(path)) return h->doc;
  local = Load(path);
  return local;
}

// Stores a changed document (the session's own reading, changed in place,
// or another): into its session (a batch only marks it for the commit; a
// read session writes through), else into the file.
bool Store(const std::string& path, Doc& d) {
  SessionDoc* h = Held(path);
  if (h == nullptr) return Save(path, d);
  if (&h->doc != &d) h->doc = std::move(d);
  if (h->batch) {
    h->doc.existed = true;
    h->dirty = true;
    return true;
  }
  if (Save(path, h->doc)) return true;
  h->doc = Load(path);
  return false;
}

// Index of the first entry for the key in a section of that name, or -1.
long FindKey(const Doc& d, std::string_view section, std::string_view key) {
  bool in = false;
  for (std::size_t i = 0; i < d.ent.size(); ++i) {
    const Entry& e = d.ent[i];
    if (e.kind == Kind::kSection) in = SameNoCase(e.name, section);
    else if (in && e.kind == Kind::kKey && SameNoCase(e.name, key)) return static_cast<long>(i);
  }
  return -1;
}

DWORD CopyString(std::string_view s, char* out, DWORD size) {
  std::size_t n = s.size() < size - 1 ? s.size() : size - 1;
  if (n) std::memcpy(out, s.data(), n);
  out[n] = '\0';
  return static_cast<DWORD>(n);
}

// Names, each NUL-terminated, and a final NUL; a list cut short ends in
// two NULs and answers size-2.
DWORD CopyList(const std::vector<std::string>& names, char* out, DWORD size) {
  std::string full;
  for (const std::string& n : names) {
    full += n;
    full += '\0';
  }
  full += '\0';
  if (full.size() == 1) {
    out[0] = '\0';
    if (size > 1) out[1] = '\0';
    return 0;
  }
  if (full.size() <= size) {
    std::memcpy(out, full.data(), full.size());
    return static_cast<DWORD>(full.size() - 1);
  }
  if (size < 2) {
    out[0] = '\0';
    return 0;
  }
  std::memcpy(out, full.data(), size - 2);
  out[size - 2] = '\0';
  out[size - 1] = '\0';
  return size - 2;
}

void AddUnique(std::vector<std::string>& names, const std::string& n) {
  for (const std::string& have : names)
    if (SameNoCase(have, n)) return;
  names.push_back(n);
}

// A value or key is one line: what follows a line break is not written.
std::string OneLine(const char* s) {
  std::string_view v = s;
  std::size_t cut = v.find_first_of("\r\n");
  return std::string(v.substr(0, cut));
}

}  // namespace

DWORD GetPrivateProfileStringA(const char* section, const char* key, const char* def,
                               char* out, DWORD size, const char* file) {
  if (!out || size == 0) return 0;
  Doc local;
  const Doc& d = Reading(PathOf(file), local);
  if (!section) {
    std::vector<std::string> names;
    for (const Entry& e : d.ent)
      if (e.kind == Kind::kSection) AddUnique(names, e.name);
    return CopyList(names, out, size);
  }
  std::string_view sec = Trim(section);
  if (!key) {
    std::vector<std::string> names;
    bool in = false;
    for (const Entry& e : d.ent) {
      if (e.kind == Kind::kSection) in = SameNoCase(e.name, sec);
      else if (in && e.kind == Kind::kKey) AddUnique(names, e.name);
    }
    return CopyList(names, out, size);
  }
  long i = FindKey(d, sec, Trim(key));
  if (i >= 0) return CopyString(d.ent[static_cast<std::size_t>(i)].value, out, size);
  std::string_view dv = def ? std::string_view(def) : std::string_view();
  while (!dv.empty() && (dv.back() == ' ' || dv.back() == '\t')) dv.remove_suffix(1);
  return CopyString(dv, out, size);
}

UINT GetPrivateProfileIntA(const char* section, const char* key, int def, const char* file) {
  if (!section || !key) return static_cast<UINT>(def);
  Doc local;
  const Doc& d = Reading(PathOf(file), local);
  long i = FindKey(d, Trim(section), Trim(key));
  if (i < 0) return static_cast<UINT>(def);
  std::string_view v = d.ent[static_cast<std::size_t>(i)].value;
  if (v.empty()) return static_cast<UINT>(def);
  std::size_t p = 0;
  while (p < v.size() && (v[p] == ' ' || v[p] == '\t')) ++p;
  bool neg = false;
  if (p < v.size() && (v[p] == '-' || v[p] == '+')) neg = v[p++] == '-';
  // Decimal only: "0x10" reads as 0. Wraps modulo 2^32 as a 32-bit value.
  UINT n = 0;
  while (p < v.size() && v[p] >= '0' && v[p] <= '9') n = n * 10u + static_cast<UINT>(v[p++] - '0');
  return neg ? 0u - n : n;
}

BOOL WritePrivateProfileStringA(const char* section, const char* key, const char* value,
                                const char* file) {
  if (!section) return (!key && !value) ? TRUE : FALSE;
  std::string path = PathOf(file);
  // A session's reading is changed in place; otherwise the file's.
  SessionDoc* held = Held(path);
  Doc local;
  if (held == nullptr) local = Load(path);
  Doc& d = held != nullptr ? held->doc : local;
  const std::string secLine = OneLine(section);
  std::string_view sec = Trim(secLine);

  if (!key || !value) {
    // Deletes the whole section (no key) or the key (no value), every copy.
    bool in = false, changed = false;
    Doc out;
    out.eol = d.eol;
    for (std::size_t i = 0; i < d.ent.size(); ++i) {
      const Entry& e = d.ent[i];
      if (e.kind == Kind::kSection) in = SameNoCase(e.name, sec);
      bool drop = in && (!key || (e.kind == Kind::kKey && SameNoCase(e.name, Trim(key))));
      if (drop) {
        changed = true;
        continue;
      }
      out.raw.push_back(d.raw[i]);
      out.ent.push_back(e);
    }
    if (!changed) return TRUE;
    return Store(path, out) ? TRUE : FALSE;
  }

  std::string k(Trim(OneLine(key)));
  std::string v = OneLine(value);
  std::string line = k + "=" + v;
  long at = FindKey(d, sec, k);
  if (at >= 0) {
    std::string& raw = d.raw[static_cast<std::size_t>(at)];
    std::size_t content = raw.size();
    while (content && (raw[content - 1] == '\n' || raw[content - 1] == '\r')) --content;
    std::string ending = raw.substr(content);
    std::string original = d.ent[static_cast<std::size_t>(at)].name;
    raw = original + "=" + v + ending;
    d.ent[static_cast<std::size_t>(at)] = ParseLine(raw);
    return Store(path, d) ? TRUE : FALSE;
  }

  // After the last non-blank line of the first section of that name; a new
  // section goes at the end of the file.
  long insertAfter = -1;
  bool in = false, found = false;
  for (std::size_t i = 0; i < d.ent.size(); ++i) {
    const Entry& e = d.ent[i];
    if (e.kind == Kind::kSection) {
      if (found && in) break;
      in = SameNoCase(e.name, sec);
      if (in) {
        found = true;
        insertAfter = static_cast<long>(i);
      }
    } else if (in && !Trim(d.raw[i]).empty()) {
      insertAfter = static_cast<long>(i);
    }
  }
  std::vector<std::string> add;
  std::size_t pos;
  if (found) {
    pos = static_cast<std::size_t>(insertAfter) + 1;
    add.push_back(line + d.eol);
  } else {
    pos = d.raw.size();
    add.push_back("[" + std::string(sec) + "]" + d.eol);
    add.push_back(line + d.eol);
  }
  if (pos > 0) {
    std::string& prev = d.raw[pos - 1];
    if (prev.empty() || prev.back() != '\n') prev += d.eol;
  }
  d.raw.insert(d.raw.begin() + static_cast<long>(pos), add.begin(), add.end());
  d.ent.insert(d.ent.begin() + static_cast<long>(pos), add.size(), Entry{});
  for (std::size_t i = 0; i < add.size(); ++i) d.ent[pos + i] = ParseLine(add[i]);
  return Store(path, d) ? TRUE : FALSE;
}

UINT GetProfileIntA(const char* section, const char* key, int def) {
  return GetPrivateProfileIntA(section, key, def, kWinIni);
}

DWORD GetProfileStringA(const char* section, const char* key, const char* def, char* out,
                        DWORD size) {
  return GetPrivateProfileStringA(section, key, def, out, size, kWinIni);
}

BOOL WriteProfileStringA(const char* section, const char* key, const char* value) {
  return WritePrivateProfileStringA(section, key, value, kWinIni);
}

}  // namespace win

namespace plat {

bool ProfileFileExists(const char* file) {
  struct stat st;
  return ::stat(win::ProfilePath(file).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

struct ProfileSession::Held : win::SessionDoc {};

ProfileSession::ProfileSession(const char* file, Mode mode) : held_(new Held) {
  held_->name = file != nullptr ? file : "";
  held_->path = win::ProfilePath(file);
  held_->doc = win::Load(held_->path);
  held_->batch = mode == kBatch;
  win::gSessions.push_back(held_);
}

ProfileSession::~ProfileSession() {
  for (auto it = win::gSessions.begin(); it != win::gSessions.end(); ++it) {
    if (*it == held_) {
      win::gSessions.erase(it);
      break;
    }
  }
  delete held_;
}

bool ProfileSession::Commit() {
  if (!held_->dirty) return true;
  if (!win::Save(held_->path, held_->doc)) return false;
  held_->dirty = false;
  return true;
}

}  // namespace plat
