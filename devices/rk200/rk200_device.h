// Small steps the RK200 back end's modules share: the session, the device
// library's BOOL convention, the model test, a status read that leaves
// both words zero when it fails, and the double error clear.
#pragma once

#include "core/param_store.h"
#include "core/state.h"
#include "devices/rk200/rk200_models.h"
#include "devices/rk200/rk200_session.h"
#include "platform/devices/zo2viv/zo2viv.h"

namespace rk200 {

inline RK200Session& S() { return funcRK200Session(); }

// A device call succeeded when the low byte of its BOOL is not zero.
inline bool Ok(win::BOOL b) { return (b & 0xFF) != 0; }

inline bool On(int id) { return funcGetParam(id) != 0; }

// Whether the connected model is one of the set.
inline bool ModelIn(RK200ModelSet set) { return funcRK200ModelIn(g_iScannerModel, set); }

// Reads both status words; a failed read leaves them zero.
inline win::BOOL Read(win::DWORD* status, win::DWORD* errors) {
  *status = *errors = 0;
  const win::BOOL ok = RK2GetStatus(S().dwDeviceID, status, errors);
  if (!Ok(ok)) *status = *errors = 0;
  return ok;
}

inline void ClearErrorsTwice() {
  RK2ClearErrors(S().dwDeviceID, 0);
  RK2ClearErrors(S().dwDeviceID, 0);
}

}  // namespace rk200
