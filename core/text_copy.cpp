// The bounded text copy.
#include "core/text_copy.h"

#include <cstring>

void funcCopyText(char* out, std::size_t size, const char* text) {
  if (out == nullptr || size == 0) return;
  const std::size_t n = text != nullptr ? ::strnlen(text, size - 1) : 0;
  if (n > 0) std::memmove(out, text, n);
  out[n] = '\0';
}
