// The RK200-family back end: its table of operations (core/backend.h),
// which initialisation selects once the RK200 device library connected,
// and the operations its modules share.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/backend.h"
#include "core/export.h"
#include "platform/wintypes.h"

// The tables of the family: type 200, and the ZE30 (type 30) over USB.
extern const ScannerBackEnd kRK200BackEnd;
extern const ScannerBackEnd kZE30BackEnd;
// The table for a ScannerType of the family, or nullptr for a type the
// family does not answer to.
const ScannerBackEnd* funcRK200BackEndFor(int scannerType);

// The largest RawImage the family delivers into a caller's record: at 300
// dpi a document of 4.25 x 11.7 inches at 8 bits, and of 4.25 x 10 inches
// in 24-bit colour (a side whose colour parameter is on).
constexpr std::size_t kRK200MemoryImageBytes = 4500000;
constexpr std::size_t kRK200ColourMemoryImageBytes = 11500000;

// The back end's own state back to its state at load: the session, the
// configuration table, the application callbacks and batch printing (a
// connection is not closed: funcRK200Disconnect first).
void funcResetRK200BackEnd();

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
// Switches scanning off: 1. A document already on its way goes on to its
// pocket; the device takes no further one.
int funcRK200Disable();
// Flags 0x2 reload the configuration file into the device (written from
// the parameters first once a caller named it; -233 when it cannot be
// written whole), 0x1 enable scanning afterwards, 0x100 enable it when it
// had to be disabled. Answers 1 or a negative ApiStatus: -622 while a
// document is in the transport.
int funcRK200Update(int flags);
// A changed configuration to be loaded before the next document:
// ConfigReloadPending is set and, outside a scan, scanning is switched
// off, so that the device takes no further document with the settings it
// has.
void funcRK200HoldForReload();
// The same for a changed configuration the device cannot take now, while a
// scan runs, a document is on its way, or one it took by itself waits to
// be handed over. True then; false when the device can take it now.
bool funcRK200DeferReload();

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
// The error word as the status event takes it: on models 230, 220, 440
// and 240 the jam or double-feed mark (errors cleared where they are not
// kept), then the mapped status posted with a reload pending. True when a
// bit was mapped. The scan takes the word once more after its wait, as a
// status event that comes late would.
bool funcRK200TakeErrors(win::DWORD status, win::DWORD errors);
// Document ready (1), none (0) or a negative ApiStatus: for QuorStatus and
// for parameter 169.
int funcRK200Status();
int funcRK200StatusCheck();

int funcRK200SetMICRParam(const char* file, int id, int value);

// Device events (two values each, as the device library calls them),
// exported under their own names as the callbacks of the library.
extern "C" {
QUORAPI void cbDeviceReady(std::uintptr_t value1, std::uintptr_t value2);
QUORAPI void cbDeviceNotReady(std::uintptr_t value1, std::uintptr_t value2);
QUORAPI void cbStatusChange(std::uintptr_t value1, std::uintptr_t value2);
QUORAPI void cbMICR(std::uintptr_t value1, std::uintptr_t value2);
QUORAPI void cbMICRRaw(std::uintptr_t value1, std::uintptr_t value2);
QUORAPI void cbFrontImage(std::uintptr_t value1, std::uintptr_t value2);
QUORAPI void cbRearImage(std::uintptr_t value1, std::uintptr_t value2);
}
