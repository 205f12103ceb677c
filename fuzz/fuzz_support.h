// What the fuzz targets share: the check that turns a broken promise of
// the code under test into a finding, a settings row written directly, and
// a private folder for the files a target writes.
#pragma once
#include <stdlib.h>
#include <sys/stat.h>

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/param_store.h"

namespace fuzzsupport {

// A broken promise stops the fuzzer as a crash does; the input is kept.
inline void Check(bool ok) {
  if (!ok) __builtin_trap();
}

// Whether a text is terminated within its buffer of size bytes.
inline bool Terminated(const char* text, std::size_t size) { return std::memchr(text, '\0', size) != nullptr; }

// A setting straight into its row of the parameter store: no device
// configuration file is written per input.
inline void SetParam(int id, int value) {
  if (ParamIntRow* row = funcFindParamRow(id)) row->value = value;
}

// A fresh folder of this process in the current directory (the run's own
// scratch folder), the first free one of stem_0, stem_1, ...: a run that
// starts in a fresh folder gets the same name every time, so the paths the
// library compares with what it reads are the same and so is the work,
// while processes fuzzing side by side (-fork) each take one of their own.
// Named by its full path (the fuzzer's own corpus and artifact paths stay
// relative to where it started); removed at exit.
struct PrivateFolder {
  std::string dir;
  explicit PrivateFolder(const char* stem) {
    std::error_code ec;
    const std::string base = std::filesystem::current_path(ec).string();
    for (int n = 0; !ec && n < 1000 && dir.empty(); ++n) {
      std::string candidate = base + "/" + stem + "_" + std::to_string(n);
      if (::mkdir(candidate.c_str(), 0700) == 0) dir = candidate;
    }
    if (dir.empty()) __builtin_trap();
  }
  ~PrivateFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;
  std::string Path(const char* name) const { return dir + "/" + name; }
};

}  // namespace fuzzsupport
