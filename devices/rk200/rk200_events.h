// RK200 device events: the status change, the decoded code line and the
// two images, written into the session that the waits poll.
#pragma once
#include <cstdint>

#include "core/export.h"
#include "platform/wintypes.h"

// The error word as the status event takes it: on the models that post
// their double feeds and jams for the scan, the jam or double-feed mark
// (errors cleared where they are not kept), then the mapped status posted
// with a reload pending. True when a bit was mapped. The scan takes the
// word once more after its wait, as a status event that comes late would.
bool funcRK200TakeErrors(win::DWORD status, win::DWORD errors);

// Device events (two values each, as the device library calls them),
// exported under their own names as the callbacks of the library. The raw
// code-line event (6) is the magnetic decoders' (rk200_micr_raw.cpp).
extern "C" {
QUORAPI void cbStatusChange(std::uintptr_t value1, std::uintptr_t value2);
QUORAPI void cbMICR(std::uintptr_t value1, std::uintptr_t value2);
QUORAPI void cbMICRRaw(std::uintptr_t value1, std::uintptr_t value2);
QUORAPI void cbFrontImage(std::uintptr_t value1, std::uintptr_t value2);
QUORAPI void cbRearImage(std::uintptr_t value1, std::uintptr_t value2);
}
