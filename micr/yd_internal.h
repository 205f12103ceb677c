// What the own decoder's files share among themselves.
#pragma once
#include <cstdint>

#include "core/param_ids.h"

namespace yd {

// Parameter 117 "OCR MICR Verify Log": bit 2 debug log lines, bit 4 the
// test and result logs, bit 8 the temp log and the raw dump.

// Counters and flags of the driver.
unsigned DocumentNumber();
bool Doubtful();
void SetDoubtful();

// printf-style lines to the three debug logs.
void TestLogf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void TempLogf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void ResultLogf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The log setting of the document decoded between these two; outside a
// document nothing is logged.
void BeginDocumentLogs(int verifyLog);
void EndDocumentLogs();
// Whether the logs write at all (checked before building long dumps).
bool TestLogOn();
bool TempLogOn();

}  // namespace yd
