// The file-name rule of the entry points.
#include "core/file_names.h"

#include <cstddef>
#include <cstring>

#include "core/param_calls.h"
#include "core/param_ids.h"

const char* funcCleanFileName(const char* name, char (&out)[256]) {
  if (name == nullptr) return nullptr;
  const bool whole = funcQUORGetParam(kParamFileNamesTerminated) != 0;
  std::size_t n = 0;
  while (name[n] != '\0' && (whole || name[n] != ' ')) {
    // Reached only with a 256th character to take, so 255 still fit with their terminator.
    if (n == sizeof out - 1) return nullptr;
    ++n;
  }
  std::memmove(out, name, n);
  out[n] = '\0';
  return out;
}

const char* funcInCurrentFolder(const char* name, char (&out)[256]) {
  const std::size_t n = std::strlen(name);
  const std::size_t prefix = std::strpbrk(name, "\\/:") == nullptr ? 2 : 0;
  if (n + prefix > sizeof out - 1) return nullptr;
  // The name moves, terminator included, before the prefix is written: when name is out itself,
  // ".\" would overwrite its first two characters. "a.ini" takes 5 + 2 characters.
  std::memmove(out + prefix, name, n + 1);
  if (prefix != 0) {
    out[0] = '.';
    out[1] = '\\';
  }
  return out;
}
