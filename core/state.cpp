// The library's global state at its values at load.
#include "core/state.h"

#include <cstring>

#include "core/apilog.h"

int g_iScannerType = -1;
int g_iIdentifiedScannerType = -1;
bool g_bInitialised = false;
bool g_bInitialising = false;

// This and the five values below are put back by funcResetParamStore, not by funcResetStateValues,
// so a changed start value has to be changed there too.
int g_iScannerModel = 200;
bool g_bConfigReloadPending = false;
int g_iSpeedSetting = 100;
int g_iFullSpeed = 0;
char g_szInkJetLogoFile[256] = "";
char g_szInkJetFontFile[256] = "";

namespace {

constexpr std::size_t kPathMax = 255;

char g_szIniPath[kPathMax + 1] = "";

}  // namespace

void funcResetStateValues() {
  g_iScannerType = -1;
  g_iIdentifiedScannerType = -1;
  g_bInitialised = false;
  g_bInitialising = false;
  g_szIniPath[0] = '\0';
}

bool funcHoldsConfigFile() { return g_bInitialised || g_bInitialising; }

const char* funcGetIniPath() { return g_szIniPath; }

void funcSetIniPath(const char* path) {
  std::size_t n = path != nullptr ? std::strlen(path) : 0;
  if (n > kPathMax) n = kPathMax;
  // memmove, because path may point into g_szIniPath itself. A path of 300 characters keeps its
  // first 255, with the NUL at index 255; NULL leaves an empty path.
  std::memmove(g_szIniPath, path != nullptr ? path : "", n);
  g_szIniPath[n] = '\0';
}

int funcIdentifiedScannerType() {
  // At level 3 each call writes a line, so one funcGetParamString look-up, which asks twice, logs
  // two.
  if (funcLogLevel() >= 3) funcApiLogf("ScannerType = %d", g_iIdentifiedScannerType);
  return g_iIdentifiedScannerType;
}
