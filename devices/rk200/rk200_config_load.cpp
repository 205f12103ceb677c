// The RK200 configuration written into its file and loaded into the
// device: after a change of its settings, and as the ini read's last step.
#include "core/apilog.h"
#include "core/state.h"
#include "devices/rk200/rk200_backend.h"
#include "devices/rk200/rk200_config.h"

int funcMRVWriteIniFileRK200(const char* path) {
  funcTrace("funcMRVWriteIniFileRK200#0:");
  funcWriteRK200ConfigFile(path);
  funcTrace("funcMRVWriteIniFileRK200#1:");
  const int result = funcRK200Update(0x102);
  funcTraceDetail("funcMRVWriteIniFileRK200#2:");
  return result;
}

int funcRK200LoadIniConfig(const char* iniPath) {
  funcReadRK200IniSettings(iniPath);
  const int r = funcMRVWriteIniFileRK200(g_szRK400CfgFile);
  if (r < 0) {
    funcTrace("Disk Write Error 1 in funcRK400GetIniFile %s", g_szRK400CfgFile);
    return r;
  }
  g_bRK200ConfigLoaded = true;
  return 0;
}
