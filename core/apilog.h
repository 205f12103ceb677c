// The API log, the debug log and the dump files.
#pragma once
#include <cstddef>

// Log level (parameter 165, 2 at load): 0 no line at all, 1 the entry
// points, 2 and above detail lines, above 2 a few extra lines. Callers
// test it before building a line; the writers never do.
int funcLogLevel();
void funcSetLogLevel(int level);

// "Log Messages" switch (parameter 166, 0 at load): 1 and above send API
// log lines to the file as well.
int funcLogToFile();
void funcSetLogToFile(int on);
// Level 2 and the switch off, as at load.
void funcResetApiLogSettings();

// "%8ld -- %s" with the tick count, to the debugger output and, while
// "Log Messages" is on, to quorapi.log in the temporary directory.
int funcApiLog(const char* text);
// printf-style convenience over funcApiLog (the line is cut safely).
int funcApiLogf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same lines with the level test built in: funcTrace writes at log
// level 1 and up (any level but 0), funcTraceDetail at 2 and up. Each
// answers what funcApiLog answered, or 0 when the level holds the line back.
int funcTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
int funcTraceDetail(const char* format, ...) __attribute__((format(printf, 1, 2)));
// One line as it stands: the debugger output gets it whole, the file its
// first 510 characters and a line feed. The line "EXIT" closes the file;
// a later line opens it again and appends. Answers 1 when the line
// reached the file, else 0.
int funcWriteApiLog(const char* line);
// The same writer on "c:\quorapi.log" with a descriptor of its own.
int funcWriteApiLogFixed(const char* line);

// "%8ld %s\n" appended to quorapi.log; the file is opened and closed for
// every line. Answers 1 when the line was written, else 0.
int funcDebugLog(const char* text);
// printf-style convenience over funcDebugLog.
int funcDebugLogf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The log and debug files' full name: the temporary directory as
// GetTempPathA answered it (length tempLen, 0 when it failed), a "\" when
// it does not end with a separator, then name; "c:\" + name when the
// directory is missing or too long. Answers false when out is too small.
bool funcLogFilePath(const char* tempDir, unsigned tempLen, const char* name, char* out,
                     std::size_t outSize);

unsigned funcGetTickCount();

// Busy-wait measured in polls of the tick count. With calibrate 0 and a
// calibration in place: waits and answers the tick count after the wait.
// Otherwise calibrates over 500 ms and answers the polls per millisecond.
long funcBusyDelay(int calibrate, int milliseconds);

// Appends length bytes to "debug.dat" (binary). Answers 1.
int funcDumpDebugData(const void* data, int length);
// Appends "B iStatus = %d  dwTime0 = %ld\n" to the text in buffer at
// position length (the caller leaves room for 48 more characters) and
// appends the buffer's whole text to "brsdebug.dat". Answers 1.
int funcDumpDebugStatus(char* buffer, int length, int status);
