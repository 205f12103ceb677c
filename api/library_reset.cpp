// The library's state at load, layer by layer.
#include "api/library_reset.h"

#include "api/ini.h"
#include "api/init.h"
#include "core/state.h"
#include "devices/rk200/rk200_backend.h"
#include "devices/rk400/rk400_backend.h"
#include "imaging/gray_writers.h"
#include "imaging/windows/image_window.h"
#include "micr/verify.h"
#include "micr/yd_decoder.h"

void funcResetLibraryState() {
  funcResetCoreState();
  funcResetMICRVerify();
  funcYDResetDriver();
  funcResetRK200BackEnd();
  funcResetRK400BackEnd();
  funcResetIniState();
  funcResetInitState();
  funcResetImageWindows();
  funcSetPelvoJPEG(0);
}
