// Until the optical E13B reader exists, every read fails: the code line is
// kept as the scanner delivered it.
#include "recognition/ocr_verify.h"

namespace {
constexpr int kReadFailed = 1;
}

int funcOCRMICRVerifyFile(const char*, char*) { return kReadFailed; }
int funcOCRMICRVerifyBW(const RawImage*, char*) { return kReadFailed; }
int funcOCRMICRVerifyGray(const RawImage*, char*) { return kReadFailed; }
int funcOCRMICRVerifyDIBBits(const std::uint8_t*, int, int, int, int, int, char*) { return kReadFailed; }
