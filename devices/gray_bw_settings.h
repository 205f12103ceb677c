// The settings of the gray to black-and-white converters as the parameters
// hold them: read once by the back ends and the entry points that convert,
// and passed down.
#pragma once
#include "core/param_ids.h"
#include "core/param_store.h"
#include "imaging/gray_bw_shared.h"

inline GrayBWSettings funcReadGrayBWSettings() {
  GrayBWSettings s;
  s.resolution = funcGetParam(kParamResolution);
  s.cropThreshold = funcGetParam(kParamCropThreshold);
  s.micrTag = funcGetParam(kParamTiffMicrTag) != 0;
  return s;
}
