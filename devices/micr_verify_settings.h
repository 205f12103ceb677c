// The settings of the code-line combination as the parameters hold them:
// read once by the back ends and the entry points that combine a code
// line, and passed down to the rules.
#pragma once
#include "core/param_ids.h"
#include "core/param_store.h"
#include "micr/verify.h"

inline MICRVerifySettings funcReadMICRVerifySettings() {
  MICRVerifySettings s;
  s.format = {funcGetParam(kParamMicrFormat), funcGetParamString(kParamMicrMethod)};
  s.hongKong = funcGetParam(kParamMicrHongKongRules);
  s.lowConfidence = funcGetParam(kParamMicrLowConfidence);
  s.skipDropOut = funcGetParam(kParamSkipMicrDropOut);
  s.verifyLog = funcGetParam(kParamOcrMicrVerifyLog);
  return s;
}
