// What the fuzz targets share: the check that turns a broken promise of
// the code under test into a finding, a settings row written directly, and
// a private folder for the files a target writes.
#pragma once
#include <stdlib.h>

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

// A fresh folder of the run under /tmp, named by its full path (the
// fuzzer's own corpus and artifact paths stay relative to where it
// started), removed at exit.
struct PrivateFolder {
  std::string dir;
  explicit PrivateFolder(const char* stem) {
    std::string tmpl = std::string("/tmp/") + stem + "_XXXXXX";
    dir = mkdtemp(tmpl.data()) != nullptr ? tmpl : "/tmp";
  }
  ~PrivateFolder() {
    std::error_code ignored;
    if (dir != "/tmp") std::filesystem::remove_all(dir, ignored);
  }
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;
  std::string Path(const char* name) const { return dir + "/" + name; }
};

}  // namespace fuzzsupport
