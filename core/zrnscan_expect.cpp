// The expected-document look-up and the setter of the table's rows.
#include "core/zrnscan_expect.h"

#include <cstring>
#include <new>

#include "core/apilog.h"
#include "core/exception_table.h"
#include "core/status_codes.h"
#include "core/text_copy.h"

namespace {

constexpr int kMaxRows = 100;
constexpr std::size_t kNearRoutingLength = 11;  // transit symbol, nine digits, transit symbol

// Row texts are NUL-terminated within their 16 bytes, but a row filled by
// hand may use all of them.
std::size_t Length(const char (&text)[16]) { return ::strnlen(text, sizeof text); }

bool BothFound(const ZRNScanException& row, const char* line) {
  const std::size_t routingLength = Length(row.routing), accountLength = Length(row.account);
  std::size_t routing = 0, account = 0;
  for (const char* p = line; *p != '\0'; ++p) {
    if (routing < routingLength) routing = row.routing[routing] == *p ? routing + 1 : 0;
    if (account < accountLength) account = row.account[account] == *p ? account + 1 : 0;
    if (routing == routingLength && account == accountLength) return true;
  }
  return false;
}

// The row's 11-character routing text at the line's start (after blanks)
// with exactly one character different.
bool NearlyBegins(const ZRNScanException& row, const char* line) {
  if (Length(row.account) != 0 || Length(row.routing) != kNearRoutingLength) return false;
  const char* p = line;
  while (*p == ' ') ++p;
  std::size_t compared = 0;
  int differences = 0;
  for (; compared < kNearRoutingLength && differences < 2 && *p != '\0'; ++compared, ++p)
    if (*p != row.routing[compared]) ++differences;
  return compared == kNearRoutingLength && differences == 1;
}

// Copies a text of first to last characters into a row field; false (and
// the fallback copied) for a missing text or one of another length.
bool SetText(char (&field)[16], const char* text, std::size_t first, const char* fallback) {
  const std::size_t n = text ? ::strnlen(text, sizeof field) : sizeof field;
  const bool ok = n >= first && n < sizeof field;
  funcCopyText(field, ok ? text : fallback);
  return ok;
}

}  // namespace

int ZRNScanExpectFind(const char* codeLine) {
  const char* line = codeLine ? codeLine : "";
  funcTrace("ZRNScanExpectFind [%s]", line);
  const ZRNScanExceptionTable& table = funcExceptionTable();
  if (table.rows == nullptr || *line == '\0') return -1;
  for (int i = 0; i < table.count; ++i) {
    if (!BothFound(table.rows[i], line)) continue;
    funcTrace("Index %d [%s]", i, line);
    return i;
  }
  for (int i = 0; i < table.count; ++i) {
    if (!NearlyBegins(table.rows[i], line)) continue;
    funcTrace("FindErrorIndex %d [%s]", i, line);
    return i;
  }
  return -1;
}

int funcZRNScanExpectSet(int count, int row, const char* routing, const char* account, int method, int min,
                         int contrast, int options) {
  if (count < 0 || count > kMaxRows) return kStatusBadParameter;
  ZRNScanExceptionTable& table = funcExceptionTable();
  if (count == 0) {
    funcClearExceptionTable();
    return 0;
  }
  if (row < 1 || row > count) return kStatusBadParameter;
  if (count != table.count || table.rows == nullptr) {
    funcClearExceptionTable();
    table.rows = new (std::nothrow) ZRNScanException[static_cast<std::size_t>(count)]();
    if (table.rows == nullptr) return kStatusNoMemory;
    table.count = count;
    for (int i = 0; i < count; ++i) funcCopyText(table.rows[i].routing, "==========");
  }

  ZRNScanException& r = table.rows[row - 1];
  int result = 0;
  if (!SetText(r.routing, routing, 1, "=========")) result = kStatusBadParameter;
  if (!SetText(r.account, account, 0, "")) result = kStatusBadParameter;
  r.options = options;
  r.method = method;
  r.min = min;
  r.contrast = contrast;
  const int replaced = funcClampExceptionRow(&r);
  if (replaced & (kExceptionMethodReplaced | kExceptionMinReplaced)) result = kStatusBadParameter;
  if ((replaced & kExceptionContrastReplaced) && r.method == 1) result = kStatusBadParameter;
  return result;
}
