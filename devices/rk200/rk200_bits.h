// RK200StatusBits and RK200ErrorBits: the two words of RK2GetStatus as
// this library reads them. The device library's own header names the
// bits it sets; these are the values this back end acts on.
#pragma once

#include "platform/wintypes.h"

// dwStatusFlag.
constexpr win::DWORD kRK200PowerOn = 0x2;             // cleared with RK2ClearPowerOnFlag, then a reload
constexpr win::DWORD kRK200InTransport = 0x4;         // document in the transport
constexpr win::DWORD kRK200Halted = 0x8;              // clears iEnableOK
constexpr win::DWORD kRK200DocAvailable = 0x10;       // document at the input ("Photo")
constexpr win::DWORD kRK200InTrack = 0x20;            // document in the track
constexpr win::DWORD kRK200Cartridge = 0x40;          // ink-jet cartridge present
constexpr win::DWORD kRK200Armed = 0x80;              // scanning armed on the device
constexpr win::DWORD kRK200EarlyBlocked = 0x400;      // blocks the status event's early scan
constexpr win::DWORD kRK200PhotoJam = 0x800;          // ZE30, model 440
constexpr win::DWORD kRK200Interlock = 0x1000;        // with 0x10 on model 440
constexpr win::DWORD kRK200ScanModeCapable = 0x2000;  // ZE30
constexpr win::DWORD kRK200MicrReady = 0x100000;      // STAT_MICRRDY
constexpr win::DWORD kRK200ImagesReady = 0x200000;
constexpr win::DWORD kRK200InPocket = 0x400000;       // also starts the pocket tick
constexpr win::DWORD kRK200ReadyForNext = 0x1000000;  // "RDY"
constexpr win::DWORD kRK200DeviceReady = 0x80000000u;

// dwErrorFlag, in the order they are mapped.
constexpr win::DWORD kRK200ErrCommand = 0x1;          // -614
constexpr win::DWORD kRK200ErrMisfeed = 0x2;          // -216
constexpr win::DWORD kRK200ErrTooLong = 0x4;          // -607
constexpr win::DWORD kRK200ErrDoubleFeed = 0x40;      // -217 unless "Double feed det." is 2
constexpr win::DWORD kRK200ErrJam = 0x80;             // -220
constexpr win::DWORD kRK200ErrCondition = 0x100;      // -644, posted

// The option word of RK2GetOptions.
constexpr win::DWORD kRK200OptionRK215 = 0x1;         // an RK230 fitted as the RK215

// A document on its way through the device: in the transport, or in the
// track or at the pocket before the device is ready for the next one.
inline bool RK200DocumentOnItsWay(win::DWORD status) {
  return (status & kRK200InTransport) != 0 ||
         ((status & (kRK200InTrack | kRK200InPocket)) != 0 && (status & kRK200ReadyForNext) == 0);
}
