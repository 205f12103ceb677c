// The optical code line the last best-image scan kept.
#include "api/zrnscan/zrnscan_kept.h"

#include <cstring>

#include "core/text_copy.h"

namespace {

// Holds one optical code line and its confidences in two fixed process-wide buffers: keeping
// overwrites both, reading copies both out, so the getter answers the latest kept pair until it is
// replaced or cleared.
char g_text[kZRNScanLineBytes];
char g_confidences[kZRNScanLineBytes];

}  // namespace

void funcZRNScanKeepOCR(const char* text, const char* confidences) {
  funcCopyText(g_text, text);
  funcCopyText(g_confidences, confidences);
}

void funcZRNScanClearOCR() { funcZRNScanKeepOCR(nullptr, nullptr); }

extern "C" int ZRNScanGetOCRMICR(char* text, char* confidences) {
  funcCopyText(text, kZRNScanLineBytes, g_text);
  funcCopyText(confidences, kZRNScanLineBytes, g_confidences);
  return static_cast<int>(std::strlen(g_text));
}
