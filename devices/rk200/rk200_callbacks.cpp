// stImageCallBack: the application callbacks and their registration.
#include "devices/rk200/rk200_callbacks.h"

#include "core/apilog.h"
#include "core/scanner_models.h"
#include "core/state.h"
#include "core/status_codes.h"
#include "devices/rk200/rk200_bits.h"
#include "devices/rk200/rk200_scanning.h"
#include "devices/rk200/rk200_session.h"
#include "platform/clock.h"
#include "platform/devices/zo2viv/zo2viv.h"

namespace {

// Ten slots and an end slot that stays empty, so that the first slot
// with no function always ends the table.
CallBackSlot g_slots[kCallBackSlots + 1] = {};

constexpr win::DWORD kRearmedMasks[] = {kRK200MicrReady, kRK200ImagesReady, kRK200InPocket};

// A fired tick that is never 0 (0 marks an armed slot).
win::DWORD FiredTick() {
  const win::DWORD now = win::GetTickCount();
  // The tick counter wraps to 0 about every 49.7 days; storing that 0 would make a slot that just
  // fired look armed.
  return now != 0 ? now : 1;
}

// The fired tick is neither tested nor set here, so matching slots are called at every invocation,
// even twice for one document.
void CallMask(win::DWORD mask, const char* name) {
  for (int i = 0; i < kCallBackSlots && g_slots[i].function != nullptr; ++i) {
    if (g_slots[i].mask != mask) continue;
    funcTraceDetail("Calling %s stImageCallBack[%d]", name, i);
    g_slots[i].function(STAT_MICRRDY);
    funcTraceDetail("Back From %s stImageCallBack[%d]", name, i);
  }
}

}  // namespace

// The pointer leads into the live table: after a removal the same address can hold the next slot's
// mask and function.
const CallBackSlot* funcCallBackSlot(int index) {
  if (index < 0 || index >= kCallBackSlots || g_slots[index].function == nullptr) return nullptr;
  return &g_slots[index];
}

void funcResetCallBacks() {
  for (CallBackSlot& slot : g_slots) slot = CallBackSlot{};
}

void funcCallBackOnStatus(win::DWORD statusFlags) {
  for (int i = 0; i < kCallBackSlots && g_slots[i].function != nullptr; ++i) {
    CallBackSlot& slot = g_slots[i];
    if (slot.mask == STAT_MICRRDY) {
      slot.firedTick = 0;
    } else if ((statusFlags & slot.mask) == slot.mask) {
      // The slot has already fired for this stretch of status; it waits until one of its bits
      // drops. With mask 0x300000, flags 0x700000 fire it and flags 0x100000 re-arm it.
      if (slot.firedTick != 0) continue;
      funcTraceDetail("Calling stImageCallBack[%d], dwEvent %x", i, statusFlags);
      // Marked before the call, so that a status event arriving while the callback runs does not
      // call it again.
      slot.firedTick = FiredTick();
      slot.function(statusFlags);
      funcTraceDetail("Back From stImageCallBack[%d]", i);
    } else {
      slot.firedTick = 0;
    }
  }
}

void funcCallBackMICRReady() { CallMask(STAT_MICRRDY, "STAT_MICRRDY"); }
void funcCallBackVBMICR() { CallMask(VBMICR, "VBMICR"); }

// Masks are compared whole: a slot registered for 0x300000 is not re-armed here, only by a status
// that lacks one of its bits.
void funcCallBackRearm() {
  for (int i = 0; i < kCallBackSlots && g_slots[i].function != nullptr; ++i)
    for (win::DWORD mask : kRearmedMasks)
      if (g_slots[i].mask == mask) g_slots[i].firedTick = 0;
}

int funcRK200SetUpCallBack(win::DWORD mask, QUORCallBack function) {
  funcTrace("funcSetUpCallBack(%d,%d)", static_cast<int>(mask), function != nullptr ? 1 : 0);
  int i = 0;
  for (; i < kCallBackSlots && g_slots[i].function != nullptr; ++i) {
    if (g_slots[i].mask != mask) continue;
    if (function != nullptr) {
      g_slots[i].function = function;
      return 1;
    }
    // Later slots move up; the fired ticks stay with their positions.
    for (int j = i; j < kCallBackSlots; ++j) {
      // For the last slot, j + 1 is the empty end slot, so removing from a full table leaves slot
      // 9 empty and the table still ends properly.
      g_slots[j].mask = g_slots[j + 1].mask;
      g_slots[j].function = g_slots[j + 1].function;
    }
    return 1;
  }
  // Removing a mask that is not in the table changes nothing.
  if (function == nullptr) return 1;
  // Tested after the search, so a full table still accepts a replacement or a removal.
  if (i == kCallBackSlots) return kStatusTooManyCallBacks;
  g_slots[i].mask = mask;
  g_slots[i].function = function;

  // Only a connected RK200-family scanner has scanning to switch on.
  if (!funcRK200Connected()) return 1;
  RK200Session& s = funcRK200Session();
  funcTrace("funcRK200SetCallBack - RK2GetStatus");
  win::DWORD status = 0, errors = 0;
  const win::BOOL ok = RK2GetStatus(s.dwDeviceID, &status, &errors);
  // Only the low byte of the result counts. After a failed read the zero status lacks the armed
  // bit, so scanning is enabled again below.
  if ((ok & 0xFF) == 0) status = errors = 0;
  funcTrace("9: RK2GetStatus bReturn %d, dwStatusFlag %x, dwErrorFlag %x", ok, status, errors);
  if (g_bConfigReloadPending) {
    funcTrace("RK2DisableScan");
    s.iEnableOK = 0;
    RK2DisableScan(s.dwDeviceID);
    // Clearing this also makes the test below go on to enable scanning after the reload, except on
    // model 440.
    s.iEnableScan = 0;
    g_bConfigReloadPending = false;
    funcRK200Update(0x102);
  }
  if ((s.iEnableScan != 0 && (status & kRK200Armed)) || g_iScannerModel == kModelRK440) return 1;
  funcTrace("RK2EnableScan");
  if ((RK2EnableScan(s.dwDeviceID) & 0xFF) == 0) {
    s.iEnableScan = 0;
    // The callback stays registered although an error is returned.
    return funcRK200LastError();
  }
  s.iEnableScan = 1;
  s.iEnableOK = 1;
  return 1;
}
