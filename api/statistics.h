// The statistics file of the connected scanner: opened at initialisation,
// counted in memory during the run, stored at exit.
#pragma once

// 0; -126 no serial number, -707 the file cannot be opened or created,
// -708 short read, -709 short write, -223 no memory, or the scanner
// information's error.
int funcStatisticsInit(int scannerType);
// 0; -126, -707, -708, -709.
int funcStatisticsExit(int scannerType);

// Counting into the session: each answers 0.
int funcStatisticsError(int status);
int funcStatisticsImage(int bitsPerPixel);
int funcStatisticsMICR(int status);
int funcStatisticsEndorse();
// 0, or -102 for an index outside 0..255 (nothing counted).
int funcStatisticsDensity(int index);

// The statistics file of a serial number in a directory (a Windows-style
// name; "" for the system directory): the serial cut to 67 characters,
// with '\', '/', ':' and runs of dots replaced by '_', and ".ZRN".
// Answers false when the name does not fit or the serial is empty.
bool funcStatisticsFileName(const char* directory, const char* serial, char* out, unsigned outSize);

// The file the session was opened on ("" when none is open).
const char* funcStatisticsPath();

// Appends the line and a newline (CR LF on disk) to the file; a file that
// cannot be opened or created is skipped.
void funcWriteStatLine(const char* line, const char* file);
// The same into "Stat.log" in the current directory.
void funcWriteStatLog(const char* line);
