#include "recognition/settings.h"

#include "api/params.h"
#include "api/state.h"

int funcRecognitionSetting(int id) {
  if (g_bInitialised) return funcGetParam(id);
  const ParamIntRow* row = funcFindParamRow(id);
  return row != nullptr ? row->saved : funcGetParam(id);
}
