// The file-name rule, with one static buffer for the image calls.
#include "imaging/file_names.h"

#include <cstring>

#include "core/file_names.h"

const char* funcCleanFileName(const char* name) {
  static char clean[256];
  if (!name) {
    clean[0] = 0;
    return clean;
  }
  // The name may be the buffer itself, handed back in.
  char copy[256];
  std::strncpy(copy, name, sizeof copy - 1);
  copy[sizeof copy - 1] = 0;
  funcCleanFileName(copy, clean);
  return clean;
}
