// The exception-document table, read from "ZRNSCAN EXCEPTION".
#include "core/exception_table.h"

#include <cstdio>
#include <new>

#include "platform/profile.h"

namespace {

constexpr const char* kSection = "ZRNSCAN EXCEPTION";
constexpr int kMaxRows = 100;

ZRNScanExceptionTable g_table;

int ReadInt(const char* key, int def, const char* file) {
  return static_cast<int>(win::GetPrivateProfileIntA(kSection, key, def, file));
}

// Keys carry the row number in front, so n = 3 reads "3Routing", "3Min" and so on; a missing key
// leaves its default to the clamp below.
void ReadRow(int n, ZRNScanException& row, const char* file) {
  char key[32];
  std::snprintf(key, sizeof key, "%dRouting", n);
  win::GetPrivateProfileStringA(kSection, key, "=========", row.routing, sizeof row.routing, file);
  std::snprintf(key, sizeof key, "%dAccout", n);
  win::GetPrivateProfileStringA(kSection, key, "", row.account, sizeof row.account, file);

  std::snprintf(key, sizeof key, "%dThreshold", n);
  row.method = ReadInt(key, 1, file);
  std::snprintf(key, sizeof key, "%dMin", n);
  row.min = ReadInt(key, 0, file);
  std::snprintf(key, sizeof key, "%dOptions", n);
  row.options = ReadInt(key, 0, file);
  std::snprintf(key, sizeof key, "%dContrast", n);
  // The default of 600 suits method 1 only; with method 2 or 3 the clamp turns it into 10.
  row.contrast = ReadInt(key, 600, file);
  funcClampExceptionRow(&row);
}

}  // namespace

// Replaces an out-of-range value with a default, not the nearest limit, and returns the replaced
// fields as flags, 0 when none was.
int funcClampExceptionRow(ZRNScanException* row) {
  int replaced = 0;
  if (row->method < 1 || row->method > 3) {
    row->method = 1;
    replaced |= kExceptionMethodReplaced;
  }
  if (row->min < 0 || row->min > 255) {
    row->min = 0;
    replaced |= kExceptionMinReplaced;
  }
  // Tested after the method's repair, since the contrast range depends on it: method 7 with
  // contrast 5 becomes method 1, then contrast 600.
  const bool edge = row->method == 1;
  if (edge ? row->contrast < 200 || row->contrast > 1024 : row->contrast < 2 || row->contrast > 13) {
    row->contrast = edge ? 600 : 10;
    replaced |= kExceptionContrastReplaced;
  }
  return replaced;
}

ZRNScanExceptionTable& funcExceptionTable() { return g_table; }

void funcClearExceptionTable() {
  delete[] g_table.rows;
  g_table.rows = nullptr;
  g_table.count = 0;
}

void funcReadExceptionTable(const char* iniPath) {
  int count = ReadInt("Count", 0, iniPath);
  // A count above 100 empties the table rather than reading the first 100 rows.
  if (count < 0 || count > kMaxRows) count = 0;

  funcClearExceptionTable();
  if (count <= 0) return;

  g_table.rows = new (std::nothrow) ZRNScanException[count]();
  if (g_table.rows == nullptr) return;
  // Set only once the rows exist, so a failed allocation leaves an empty table.
  g_table.count = count;
  for (int n = 1; n <= count; ++n) ReadRow(n, g_table.rows[n - 1], iniPath);
}
