// RK200 connection: the firmware names for the driver, the connection
// opened with its events registered and the ready wait, and its close.
#pragma once
#include <cstdint>

#include "core/export.h"

// Connects (firmware names, open, event registration, ready wait): 0, a
// converted device error, or -125 when no ready device answers.
int funcRK200Init(const char* iniPath, const char* cfgDir);
// Leaves scanning, removes the events, closes the connection: 0 or a
// converted device error. Does nothing while no connection is open.
int funcRK200Exit();
// Stops the back end and starts it again with the ini path and the
// configuration directory of the parameters (135 and 136), so that the
// connection registers the code-line event of the current "MICR Method":
// funcRK200Init's result.
int funcRK200Restart();
// Closes a connection that funcRK200Init left open after failing.
void funcRK200Disconnect();

// The ready and not-ready events (0 and 1; two values each, ignored).
extern "C" {
QUORAPI void cbDeviceReady(std::uintptr_t value1, std::uintptr_t value2);
QUORAPI void cbDeviceNotReady(std::uintptr_t value1, std::uintptr_t value2);
}
