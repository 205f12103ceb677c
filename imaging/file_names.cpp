// The file-name rule, with one static buffer for the image calls.
#include "imaging/file_names.h"

#include "core/file_names.h"

const char* funcCleanFileName(const char* name) {
  static char clean[256];
  if (!funcCleanFileName(name, clean)) clean[0] = 0;
  return clean;
}
