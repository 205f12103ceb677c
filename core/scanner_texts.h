// The scanner's identification texts, shared by both families'
// identification: their buffers, the loose match and the information box.
#pragma once
#include <cstddef>

// Buffers of the text results: serial numbers take up to 255 characters,
// vendor, product and release texts up to 31, each with its NUL.
constexpr std::size_t kSerialBuffer = 256;
constexpr std::size_t kScannerTextBuffer = 32;

// 1 when pattern occurs in text with every character compared by its low
// 5 bits, else 0. A pattern longer than the text never matches; NULL
// matches nothing.
int funcTextContains(const char* text, const char* pattern);

// The "SCSI Information" box with the address and the three texts.
void funcShowScannerInfoBox(int adapter, int target, const char* vendor, const char* product, const char* release);
