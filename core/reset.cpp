// The core's state at load, module by module.
#include "core/backend.h"
#include "core/exception_table.h"
#include "core/param_store.h"
#include "core/state.h"

void funcResetCoreState() {
  funcResetParamStore();
  funcResetStateValues();
  funcClearExceptionTable();
  funcSelectBackEnd(nullptr);
}
