// The scanner's identification texts, shared by both families'
// identification: the loose match, a bounded copy, and the information box.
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

// Copies at most size-1 characters of text into out and terminates it;
// nothing for a NULL out or a size of 0.
void funcCopyScannerText(char* out, std::size_t size, const char* text);

// The "SCSI Information" box with the address and the three texts.
void funcShowScannerInfoBox(int adapter, int target, const char* vendor, const char* product, const char* release);
