// The scanner's identification texts.
#include "core/scanner_texts.h"

#include <cstdio>
#include <cstring>

#include "platform/system.h"

// Folding to the low 5 bits ignores case and more: 'R' (0x52), 'r' (0x72) and '2' (0x32) all
// become 0x12 and match each other. An empty pattern matches any text that is not NULL, even an
// empty one.
int funcTextContains(const char* text, const char* pattern) {
  if (text == nullptr || pattern == nullptr) return 0;
  const std::size_t n = std::strlen(text);
  const std::size_t m = std::strlen(pattern);
  if (m > n) return 0;
  for (std::size_t start = 0; start + m <= n; ++start) {
    std::size_t i = 0;
    while (i < m && ((text[start + i] ^ pattern[i]) & 0x1F) == 0) ++i;
    if (i == m) return 1;
  }
  return 0;
}

void funcShowScannerInfoBox(int adapter, int target, const char* vendor, const char* product, const char* release) {
  // Three texts of 31 characters fit with the labels; snprintf cuts anything longer at 399
  // characters and still ends it.
  char text[400];
  std::snprintf(text, sizeof text,
                "Host Adapter:  %d\nSCSI ID           :  %d\nVendor            :  %s\n"
                "Product           :  %s\nRelease         :  %s",
                adapter, target, vendor, product, release);
  win::MessageBoxA(nullptr, text, "SCSI Information", win::MB_OK);
}
