// The API log, the debug log and the dump files.
//
// Every log and debug file lives in the per-user temporary directory: the
// lines carry code lines, and with them account numbers. The platform
// opens files there without following links and with owner-only access.
#include "core/apilog.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/system.h"

namespace {

constexpr char kLogName[] = "quorapi.log";
constexpr char kFixedLogPath[] = "c:\\quorapi.log";
constexpr char kExitLine[] = "EXIT";

// Room of the formatted lines, terminating NUL included.
constexpr std::size_t kStampedLine = 400;    // "%8ld -- %s"
constexpr std::size_t kFileLine = 512;       // 510 characters, line feed, NUL
constexpr std::size_t kDebugLine = 512;      // "%8ld %s\n"
constexpr std::size_t kPathRoom = 280;       // 255 + "\" + a file name

constexpr int kOwnerReadWrite = win::sIRead | win::sIWrite | win::sIOwnerOnly;

int g_logLevel = 2;
int g_logToFile = 0;

struct LogFile {
  int fd = -1;
  char path[kPathRoom] = "";
};
LogFile g_apiLog;
LogFile g_fixedLog;

int g_pollsPerMs = 0;

// The tick count as the original printed it: a signed 32-bit value.
long Stamp() { return static_cast<long>(static_cast<std::int32_t>(win::GetTickCount())); }

// Full name of a diagnostic file in the temporary directory.
void TempFilePath(const char* name, char* out, std::size_t outSize) {
  char dir[256];
  win::DWORD n = win::GetTempPathA(sizeof dir, dir);
  if (n >= sizeof dir) n = 0;   // the answer did not fit
  if (!funcLogFilePath(dir, n, name, out, outSize)) out[0] = '\0';
}

// Opens for appending; creates the file when it is missing.
int OpenAppend(const char* path, int extraFlags) {
  int fd = win::_open(path, win::oWrOnly | win::oAppend | extraFlags);
  if (fd < 0)
    fd = win::_open(path, win::oWrOnly | win::oCreat | win::oTrunc | extraFlags, kOwnerReadWrite);
  return fd;
}

void Commit(int fd) {
  int dup = win::_dup(fd);
  if (dup >= 0) win::_close(dup);
}

void Close(LogFile& f) {
  if (f.fd >= 0) win::_close(f.fd);
  f.fd = -1;
}

int WriteLine(LogFile& f, const char* line, bool fixedPath) {
  if (!line) line = "";
  win::OutputDebugStringA(line);
  bool isExit = std::strcmp(line, kExitLine) == 0;

  if (g_logToFile < 1) {
    // Switched off after the file was opened: the closing line still
    // closes it, though it is not written.
    if (isExit) Close(f);
    return 0;
  }

  if (f.fd < 0) {
    if (fixedPath)
      std::snprintf(f.path, sizeof f.path, "%s", kFixedLogPath);
    else
      TempFilePath(kLogName, f.path, sizeof f.path);
    if (f.path[0]) f.fd = OpenAppend(f.path, win::oBinary);
  }
  if (f.fd < 0) return 0;

  char out[kFileLine];
  std::size_t len = strnlen(line, kFileLine - 2);
  std::memcpy(out, line, len);
  out[len++] = '\n';
  win::_write(f.fd, out, static_cast<unsigned>(len));
  Commit(f.fd);

  if (isExit) Close(f);
  return 1;
}

// Cuts a formatted text that did not fit, keeping the buffer terminated.
void FormatInto(char* buf, std::size_t size, const char* format, std::va_list args) {
  int n = std::vsnprintf(buf, size, format, args);
  if (n < 0) buf[0] = '\0';
}

// A formatted API log line.
int ApiLogV(const char* format, std::va_list args) {
  char text[kStampedLine];
  FormatInto(text, sizeof text, format, args);
  return funcApiLog(text);
}

}  // namespace

int funcLogLevel() { return g_logLevel; }
void funcResetApiLogSettings() {
  g_logLevel = 2;
  g_logToFile = 0;
}
void funcSetLogLevel(int level) { g_logLevel = level; }

int funcLogToFile() { return g_logToFile; }
void funcSetLogToFile(int on) { g_logToFile = on; }

bool funcLogFilePath(const char* tempDir, unsigned tempLen, const char* name, char* out,
                     std::size_t outSize) {
  if (!out || outSize == 0 || !name) return false;
  int n;
  if (!tempDir || tempLen == 0 || tempLen > 255 || strnlen(tempDir, tempLen) < tempLen) {
    n = std::snprintf(out, outSize, "c:\\%s", name);
  } else {
    char last = tempDir[tempLen - 1];
    const char* sep = (last == '\\' || last == '/') ? "" : "\\";
    n = std::snprintf(out, outSize, "%.*s%s%s", static_cast<int>(tempLen), tempDir, sep, name);
  }
  if (n < 0 || static_cast<std::size_t>(n) >= outSize) {
    out[0] = '\0';
    return false;
  }
  return true;
}

int funcApiLog(const char* text) {
  char line[kStampedLine];
  std::snprintf(line, sizeof line, "%8ld -- %s", Stamp(), text ? text : "");
  return funcWriteApiLog(line);
}

int funcApiLogf(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  const int r = ApiLogV(format, args);
  va_end(args);
  return r;
}

int funcWriteApiLog(const char* line) { return WriteLine(g_apiLog, line, false); }

int funcWriteApiLogFixed(const char* line) { return WriteLine(g_fixedLog, line, true); }

int funcTrace(const char* format, ...) {
  if (g_logLevel == 0) return 0;
  std::va_list args;
  va_start(args, format);
  const int r = ApiLogV(format, args);
  va_end(args);
  return r;
}

int funcTraceDetail(const char* format, ...) {
  if (g_logLevel < 2) return 0;
  std::va_list args;
  va_start(args, format);
  const int r = ApiLogV(format, args);
  va_end(args);
  return r;
}

int funcDebugLog(const char* text) {
  char path[kPathRoom];
  TempFilePath(kLogName, path, sizeof path);
  if (!path[0]) return 0;
  int fd = OpenAppend(path, win::oBinary);
  if (fd < 0) return 0;

  char line[kDebugLine];
  int n = std::snprintf(line, sizeof line, "%8ld %s\n", Stamp(), text ? text : "");
  std::size_t len = n < 0 ? 0 : static_cast<std::size_t>(n);
  if (len >= sizeof line) {   // cut: keep the line feed
    len = sizeof line - 1;
    line[len - 1] = '\n';
  }
  win::_write(fd, line, static_cast<unsigned>(len));
  win::_close(fd);
  return 1;
}

int funcDebugLogf(const char* format, ...) {
  char text[kDebugLine];
  std::va_list args;
  va_start(args, format);
  FormatInto(text, sizeof text, format, args);
  va_end(args);
  return funcDebugLog(text);
}

unsigned funcGetTickCount() { return win::GetTickCount(); }

long funcBusyDelay(int calibrate, int milliseconds) {
  if (calibrate == 0 && g_pollsPerMs > 0) {
    long long polls = static_cast<long long>(milliseconds) * g_pollsPerMs;
    win::DWORD t = 0;
    for (long long i = 0; i < polls; ++i) t = win::GetTickCount();
    return static_cast<long>(static_cast<std::int32_t>(t));
  }
  g_pollsPerMs = 0;
  win::DWORD t0 = win::GetTickCount();
  while (win::GetTickCount() == t0) {
  }
  long long polls = 0;
  while (win::GetTickCount() - t0 < 500u) ++polls;   // elapsed, wrap-safe
  long quotient = static_cast<long>(polls / 500);
  g_pollsPerMs = quotient > 0 ? static_cast<int>(quotient) : 1;
  return quotient;
}

int funcDumpDebugData(const void* data, int length) {
  if (!data || length <= 0) return 1;
  char path[kPathRoom];
  TempFilePath("debug.dat", path, sizeof path);
  int fd = path[0] ? win::_open(path, win::oRdWr | win::oAppend | win::oCreat | win::oBinary,
                                kOwnerReadWrite)
                   : -1;
  if (fd < 0) return 1;
  win::_write(fd, data, static_cast<unsigned>(length));
  win::_close(fd);
  return 1;
}

int funcDumpDebugStatus(char* buffer, int length, int status) {
  if (!buffer || length < 0) return 1;
  long tick = Stamp();
  std::sprintf(buffer + length, "B iStatus = %d  dwTime0 = %ld\n", status, tick);
  char path[kPathRoom];
  TempFilePath("brsdebug.dat", path, sizeof path);
  int fd = path[0] ? win::_open(path, win::oRdWr | win::oAppend | win::oCreat | win::oText,
                                kOwnerReadWrite)
                   : -1;
  if (fd < 0) return 1;
  win::_write(fd, buffer, static_cast<unsigned>(std::strlen(buffer)));
  win::_close(fd);
  return 1;
}
