// Run-time loaded modules over dlopen.
#include "platform/modules.h"

#include <dlfcn.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>

#include "platform/paths.h"
#include "platform/src/internal.h"

namespace win {

struct ModuleRec {
  void* dl;
  std::string path;
  int refs;
};

}  // namespace win

namespace plat {
namespace {

std::optional<std::string> gModuleDir;
std::map<std::string, win::ModuleRec*> gModules;   // by real path

win::ModuleRec* Live(win::HMODULE h) {
  for (const auto& [path, m] : gModules)
    if (m == h) return m;
  return nullptr;
}

std::string DirOf(const std::string& p) {
  std::size_t slash = p.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : p.substr(0, slash);
}

// The folder of this platform library itself: the device stand-ins are
// built and installed beside it. The running program's folder when the
// platform is linked into the program.
std::string OwnDir() {
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void*>(&OwnDir), &info) != 0 && info.dli_fname && info.dli_fname[0] == '/') {
    char* real = ::realpath(info.dli_fname, nullptr);
    if (real) {
      std::string dir = DirOf(real);
      std::free(real);
      return dir;
    }
  }
  char buf[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  return DirOf(std::string(buf, static_cast<std::size_t>(n)));
}

// The final component gets ".dll" when it has no extension; a trailing
// '.' means "no extension" and is dropped.
std::string WithExtension(std::string name) {
  std::size_t slash = name.find_last_of("\\/");
  std::size_t start = slash == std::string::npos ? 0 : slash + 1;
  if (!name.empty() && name.back() == '.') {
    name.pop_back();
  } else if (name.find('.', start) == std::string::npos) {
    name += ".dll";
  }
  return name;
}

}  // namespace

std::string ModuleDir() {
  if (gModuleDir && !gModuleDir->empty()) return *gModuleDir;
  if (const char* v = std::getenv("QUOR_MODULE_DIR"); v && *v) return v;
  return OwnDir();
}

void SetModuleDir(std::string hostDir) { gModuleDir = std::move(hostDir); }

}  // namespace plat

namespace win {

HMODULE LoadLibraryA(const char* name) {
  if (!name || !*name) return nullptr;
  std::string n = plat::WithExtension(name);
  bool hasDir = n.find_first_of("\\/") != std::string::npos || (n.size() > 1 && n[1] == ':');
  std::string host;
  if (hasDir) {
    host = plat::TranslatePath(n);
  } else {
    std::string dir = plat::ModuleDir();
    std::string match = plat::detail::MatchInDir(dir, n);
    if (match.empty()) return nullptr;
    host = dir + "/" + match;
  }
  struct stat st;
  if (::stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
  char* real = ::realpath(host.c_str(), nullptr);
  if (!real) return nullptr;
  std::string key = real;
  std::free(real);
  auto it = plat::gModules.find(key);
  if (it != plat::gModules.end()) {
    ++it->second->refs;
    return it->second;
  }
  // The path holds a '/', so the loader takes exactly this file.
  void* dl = ::dlopen(key.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!dl) return nullptr;
  auto* m = new ModuleRec{dl, key, 1};
  plat::gModules[key] = m;
  return m;
}

FARPROC GetProcAddress(HMODULE module, const char* procName) {
  ModuleRec* m = plat::Live(module);
  // Small values are ordinals, which these modules do not export.
  if (!m || reinterpret_cast<std::uintptr_t>(procName) < 0x10000) return nullptr;
  void* sym = ::dlsym(m->dl, procName);
  return reinterpret_cast<FARPROC>(sym);
}

BOOL FreeLibrary(HMODULE module) {
  ModuleRec* m = plat::Live(module);
  if (!m) return FALSE;
  if (--m->refs == 0) {
    plat::gModules.erase(m->path);
    ::dlclose(m->dl);
    delete m;
  }
  return TRUE;
}

}  // namespace win
