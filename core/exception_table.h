// The exception-document table: code-line patterns of documents whose
// front image the best-image scan treats in its own way.
#pragma once
#include <cstdint>

struct ZRNScanException {
  char routing[16];      // text that must occur in the code line
  char account[16];      // second text; empty: no condition
  std::int32_t method;   // 1 edge detection, 2 percentile or fixed level, 3 adaptive
  std::int32_t min;
  std::int32_t contrast;
  std::int32_t options;  // bit set
};

struct ZRNScanExceptionTable {
  int count = 0;                    // 0 to 100
  ZRNScanException* rows = nullptr; // heap array of count rows
};

// The fields funcClampExceptionRow replaced.
enum ExceptionRowReplaced : int {
  kExceptionMethodReplaced = 0x1,
  kExceptionMinReplaced = 0x2,
  kExceptionContrastReplaced = 0x4,
};
// Brings a row's method (1 to 3, else 1), min (0 to 255, else 0) and
// contrast into their ranges: for method 1 200 to 1024 (else 600), for the
// others 2 to 13 (else 10). Answers the bits of the fields it replaced.
int funcClampExceptionRow(ZRNScanException* row);

// The library's one table (rebuilt by every ini read, never freed at exit).
ZRNScanExceptionTable& funcExceptionTable();
// Rebuilds the table from section "ZRNSCAN EXCEPTION" of an ini file.
void funcReadExceptionTable(const char* iniPath);
// Empties the table and frees its rows.
void funcClearExceptionTable();
