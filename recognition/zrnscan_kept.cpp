// The optical code line the last best-image scan kept.
#include "recognition/zrnscan_kept.h"

#include <cstring>

namespace {

char g_text[kZRNScanLineBytes];
char g_confidences[kZRNScanLineBytes];

void Keep(char (&kept)[kZRNScanLineBytes], const char* text) {
  const std::size_t n = text ? ::strnlen(text, kZRNScanLineBytes - 1) : 0;
  if (n) std::memcpy(kept, text, n);
  kept[n] = '\0';
}

void CopyOut(char* out, const char (&kept)[kZRNScanLineBytes]) {
  if (out) std::memcpy(out, kept, std::strlen(kept) + 1);
}

}  // namespace

void funcZRNScanKeepOCR(const char* text, const char* confidences) {
  Keep(g_text, text);
  Keep(g_confidences, confidences);
}

void funcZRNScanClearOCR() { funcZRNScanKeepOCR(nullptr, nullptr); }

extern "C" int ZRNScanGetOCRMICR(char* text, char* confidences) {
  CopyOut(text, g_text);
  CopyOut(confidences, g_confidences);
  return static_cast<int>(std::strlen(g_text));
}
