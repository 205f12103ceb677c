// RK400-family device controls besides scanning and printing.
#pragma once

// RKClearErrors: 0, or -549 when the device refuses.
int funcRK400ClearErrors();
// RKEject on pocket 0, with mode 1 or 0 for any other mode: 0, or -542
// when the device answers a negative result. The pocket is not used.
int funcRK400Eject(int pocket, int mode);
// RKSetDestinationPocket on the RK400 family (400, 300, 314): 1 or the
// converted error; 1 for any other scanner.
int funcRK400SetPocket(int pocket);
// The sorter's algorithm 0 to 9 (parameter 39) and its two strings (40
// and 41, when given): the last store's result, or -102.
int funcRK400SetSorterParams(int algorithm, const char* string1, const char* string2);
// RKUpdateFirmw on the RK400 family: 1 done, -211 when it failed; 0 for
// any other scanner.
int funcRK400DownloadFirmware(const char* file);
// RKReadCounters: 0 or the converted error.
int funcRK400ReadRunInfo(int* runTime, int* documents);
// The unsupported entries: -605.
int funcUnsupported();
int funcUnsupported(int, int);
