// The RK200-family back end: its tables of operations (core/backend.h),
// which initialisation selects once the RK200 device library connected.
#pragma once
#include <cstddef>

#include "core/backend.h"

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
