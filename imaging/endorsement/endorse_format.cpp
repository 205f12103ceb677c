// The formatter of batch print texts and endorsement texts: only "%%" and
// one integer conversion for the counter are taken.
#include "imaging/endorsement/endorse_format.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

// Copies the text character by character and lets snprintf see nothing but a small format rebuilt
// from a checked conversion. The first accepted conversion uses up the counter; later ones are
// copied as text. The output stays terminated after each append.
constexpr long kMaxWidth = 64;

void Append(char* out, std::size_t size, std::size_t* n, const char* text, std::size_t length) {
  while (length-- > 0 && *n + 1 < size) out[(*n)++] = *text++;
  out[*n] = '\0';
}

}  // namespace

std::size_t funcFormatPrintText(const char* format, long counter, char* out, std::size_t size) {
  if (out == nullptr || size == 0) return 0;
  std::size_t n = 0;
  out[0] = '\0';
  if (format == nullptr) return 0;
  bool used = false;
  for (const char* p = format; *p != '\0';) {
    if (*p != '%') {
      Append(out, size, &n, p++, 1);
      continue;
    }
    if (p[1] == '%') {
      Append(out, size, &n, "%", 1);
      p += 2;
      continue;
    }
    const char* q = p + 1;
    while (*q != '\0' && std::strchr("-+ 0#", *q) != nullptr) ++q;
    // Reading stops once the width passes 64, so a long run of digits cannot overflow; such a
    // conversion is then printed as text.
    long width = 0;
    while (std::isdigit(static_cast<unsigned char>(*q)) && width <= kMaxWidth) width = width * 10 + (*q++ - '0');
    const bool isLong = *q == 'l';
    if (isLong) ++q;
    if (!used && width <= kMaxWidth && (*q == 'd' || *q == 'i' || *q == 'u')) {
      // The counter is a long, so a missing l is added: "%05d" becomes "%05ld" and prints 42 as
      // 00042. A run of flags too long for the buffer leaves the '%' as text.
      char spec[32];
      const auto specLength = static_cast<std::size_t>(q - p);
      if (specLength + 3 < sizeof spec) {
        std::memcpy(spec, p, specLength);
        std::size_t k = specLength;
        if (!isLong) spec[k++] = 'l';
        spec[k++] = *q;
        spec[k] = '\0';
        char value[kMaxWidth + 32];
        const int length = *q == 'u' ? std::snprintf(value, sizeof value, spec, static_cast<unsigned long>(counter))
                                     : std::snprintf(value, sizeof value, spec, counter);
        if (length > 0) Append(out, size, &n, value, std::strlen(value));
        used = true;
        p = q + 1;
        continue;
      }
    }
    Append(out, size, &n, p++, 1);  // any other '%' is text
  }
  return n;
}
