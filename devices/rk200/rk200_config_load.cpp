// The RK200 configuration written into its file and loaded into the
// device: after a change of its settings, and as the ini read's last step;
// and the RK200-configuration-loaded flag, under which a change of its
// settings regenerates it.
#include "core/apilog.h"
#include "core/state.h"
#include "core/status_codes.h"
#include "devices/rk200/rk200_config.h"
#include "devices/rk400/rk400_cfg_file.h"

namespace {

// Set once the ini read has written and loaded the configuration; cleared
// while the ini read runs and while the scan set-up changes parameters.
bool g_bRK200ConfigLoaded = false;

}  // namespace
#include "devices/rk200/rk200_scanning.h"

// The device takes the configuration at once, unless a document is on its
// way (or a scan runs): then scanning goes off, so that no further document
// is taken with the settings it has, and the configuration is loaded
// before the next document, as a change of job is. A reload that fails is
// tried again before the next document too.
int funcMRVWriteIniFileRK200(const char* path) {
  funcTrace("funcMRVWriteIniFileRK200#0:");
  funcSetRK200ConfigFile(path);
  int result;
  if (funcRK200DeferReload()) {
    result = funcWriteRK200ConfigFile(nullptr) ? 1 : kStatusDiskWrite;
    funcTrace("funcMRVWriteIniFileRK200#1:");
  } else {
    funcTrace("funcMRVWriteIniFileRK200#1:");
    result = funcRK200Update(0x102);
    if (result < 0) g_bConfigReloadPending = true;
  }
  funcTraceDetail("funcMRVWriteIniFileRK200#2:");
  return result;
}

int funcRK200LoadIniConfig(const char* iniPath) {
  funcReadRK200IniSettings(iniPath);
  const int r = funcMRVWriteIniFileRK200(funcRK400CfgFile());
  if (r < 0) {
    funcTrace("Disk Write Error 1 in funcRK400GetIniFile %s", funcRK400CfgFile());
    // A device configuration file that was not written whole cannot be
    // opened for the device: the read fails as for a missing one.
    return r == kStatusDiskWrite ? kStatusNoConfigFile : r;
  }
  g_bRK200ConfigLoaded = true;
  return 0;
}

bool funcRK200RegeneratesOnChange() { return g_bRK200ConfigLoaded; }

void funcRK200HoldRegeneration(bool held) { g_bRK200ConfigLoaded = !held; }
