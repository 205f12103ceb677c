// The settings of the optical code-line check as the image calls follow
// them: "MICR Gray Threshold" and "MICR HongKong Rules", each its saved
// default until the library is initialised. Read once by the back ends
// and the entry points that check a code line, and passed down.
#pragma once
#include "core/param_ids.h"
#include "core/param_store.h"
#include "imaging/dib_output.h"

inline CodeLineCheckSettings funcReadCodeLineCheckSettings() {
  return {funcGetParamOrSaved(kParamMicrGrayThreshold), funcGetParamOrSaved(kParamMicrHongKongRules)};
}
