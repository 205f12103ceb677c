// What the best-image scan keeps for its caller after a call: the optical
// code line and its confidences, one digit a character.
#pragma once
#include <cstddef>

#include "core/export.h"

// The kept texts' room: 255 characters and the NUL.
constexpr std::size_t kZRNScanLineBytes = 256;

// Keeps copies of both texts, each cut to 255 characters (a missing one
// is kept empty).
void funcZRNScanKeepOCR(const char* text, const char* confidences);
// Empties both.
void funcZRNScanClearOCR();

extern "C" {
// Copies the kept optical line and its confidences, each with its NUL,
// into buffers of at least 256 bytes (a null buffer is skipped). Answers
// the line's length.
QUORAPI int ZRNScanGetOCRMICR(char* text, char* confidences);
}
