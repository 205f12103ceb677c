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
    if (n == sizeof out - 1) return nullptr;
    ++n;
  }
  std::memmove(out, name, n);
  out[n] = '\0';
  return out;
}
