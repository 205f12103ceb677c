/*
 * Chooses between live and saved parameter values.
 */
#include "recognition/settings.h"

#include "core/param_store.h"
#include "core/state.h"

int funcRecognitionSetting(int id) {
  if (g_bInitialised) return funcGetParam(id);
  const ParamIntRow* row = funcFindParamRow(id);
  // Without a row, funcGetParam supplies the result.
  return row != nullptr ? row->saved : funcGetParam(id);
}
