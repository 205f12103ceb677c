// stImageCallBack: up to ten application callbacks, each fired on a mask
// of device status bits.
#pragma once
#include <cstdint>

#include "core/export.h"
#include "platform/wintypes.h"

// The function an application registers; it receives the status flags.
using QUORCallBack = int (*)(win::DWORD statusFlags);

// The masks of the code-line callbacks; the public interface
// (api/include/quor_types.h) defines them token for token under the same
// guard, so either may come first.
#ifndef QUOR_CALLBACK_MASKS
#define QUOR_CALLBACK_MASKS
enum { STAT_MICRRDY = 0x100000, VBMICR = 0x40000000 };
#endif
constexpr int kCallBackSlots = 10;

// The work of funcSetUpCallBack: 1; -608 when all ten slots are taken; a
// converted device error when scanning cannot be enabled.
int funcRK200SetUpCallBack(win::DWORD mask, QUORCallBack function);

// From the status-change event: fires each slot whose mask bits all hold
// once, re-arming it when they no longer do (STAT_MICRRDY slots are
// re-armed only).
void funcCallBackOnStatus(win::DWORD statusFlags);
// Every STAT_MICRRDY slot, in table order, with 0x100000 (code-line events).
void funcCallBackMICRReady();
// Every VBMICR slot, in table order, with 0x100000 (once per scan, from
// the scan loop).
void funcCallBackVBMICR();
// Re-arms the 0x100000, 0x200000 and 0x400000 slots (start of a scan).
void funcCallBackRearm();
// Empties the table (tests).
void funcResetCallBacks();

// A slot as it stands (tests and the scan loop): nullptr past the end.
struct CallBackSlot {
  win::DWORD mask;
  win::DWORD firedTick;   // 0 = armed
  QUORCallBack function;
};
const CallBackSlot* funcCallBackSlot(int index);
