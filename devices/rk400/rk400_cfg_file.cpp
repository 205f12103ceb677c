// The RK400 configuration file's names, and a changed setting's key.
#include "devices/rk400/rk400_cfg_file.h"

#include <cstdio>
#include <cstring>

#include "platform/profile.h"

namespace {

constexpr const char* kFileAtLoad = ".\\RK4CFG.TMP";
constexpr const char* kCompanionAtLoad = ".\\RK4CFG.CFG";
// The best-image scan's settings, read from the store at each of its calls.
constexpr const char* kLibrarySection = "ZRNSCAN";

char g_szRK400CfgFile[256] = ".\\RK4CFG.TMP";
char g_szRK400CfgCompanion[256] = ".\\RK4CFG.CFG";

}  // namespace

const char* funcRK400CfgFile() { return g_szRK400CfgFile; }
const char* funcRK400CfgCompanion() { return g_szRK400CfgCompanion; }

bool funcSetRK400CfgNames(const char* cfgDir) {
  if (cfgDir == nullptr || cfgDir[0] == '\0') return false;
  const std::size_t n = std::strlen(cfgDir);
  if (n + 11 >= sizeof g_szRK400CfgFile) return false;
  const char last = cfgDir[n - 1];
  const char* sep = (last == '\\' || last == '/') ? "" : "\\";
  std::snprintf(g_szRK400CfgFile, sizeof g_szRK400CfgFile, "%s%srk4cfg.tmp", cfgDir, sep);
  std::snprintf(g_szRK400CfgCompanion, sizeof g_szRK400CfgCompanion, "%s%srk4cfg.cfg", cfgDir, sep);
  return true;
}

void funcResetRK400CfgNames() {
  std::snprintf(g_szRK400CfgFile, sizeof g_szRK400CfgFile, "%s", kFileAtLoad);
  std::snprintf(g_szRK400CfgCompanion, sizeof g_szRK400CfgCompanion, "%s", kCompanionAtLoad);
}

bool funcRK400WriteKey(const char* section, const char* key, const char* text) {
  if (section != nullptr && std::strcmp(section, kLibrarySection) == 0) return false;
  // A missing key would delete the whole section.
  if (section != nullptr && section[0] != '\0' && key != nullptr && key[0] != '\0')
    win::WritePrivateProfileStringA(section, key, text, g_szRK400CfgFile);
  return true;
}
