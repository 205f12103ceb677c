// RK400-family device controls besides scanning and printing (the
// sorter's settings are parameter stores: funcSetSorterParams).
#pragma once

// RKClearErrors: 0, or -549 when the device refuses.
int funcRK400ClearErrors();
// RKEject on pocket 0, with mode 1 or 0 for any other mode: 0, or -542
// when the device answers a negative result. The pocket is not used.
int funcRK400Eject(int pocket, int mode);
// RKSetDestinationPocket (the RK400 family's table): 1 or the converted
// error.
int funcRK400SetPocket(int pocket);
// RKUpdateFirmw (the RK400 family's table): 1 done, -211 when it failed.
int funcRK400DownloadFirmware(const char* file);
// RKReadCounters: 0 or the converted error.
int funcRK400ReadRunInfo(int* runTime, int* documents);
// The unsupported entries: -605.
int funcUnsupported();
int funcUnsupported(int, int);
