// RK200 status: the full status check every operation runs first, the
// document-ready status, and the reading of the device's condition words.
#pragma once

#include "platform/wintypes.h"

// The full status check every RK200 operation runs first: 0 or a negative
// ApiStatus.
int funcGetStatus(win::DWORD device);
// Reads both status words with the reconnection wait of funcGetStatus (a
// silent or failing device is read again every 10 ms for up to "Reconnect
// Delay"); a failed read leaves them zero.
win::BOOL funcRK200ReadStatusWait(win::DWORD* status, win::DWORD* errors);
// The condition words' reading, shared by the status check and the
// status event: the error word's status (first match; 0 when none), a
// double feed that detection "2" keeps as a warning, and the pause of
// "Additional Blink Time" (1 to 2000 ms) before errors are cleared.
int funcRK200MapErrors(win::DWORD errors);
bool funcRK200DoubleFeedKept(win::DWORD errors);
void funcRK200SleepBlinkTime(bool withSleep);
// Document ready (1), none (0) or a negative ApiStatus: for QuorStatus and
// for parameter 169.
int funcRK200Status();
int funcRK200StatusCheck();
