// The RK400 device configuration file: one key per parameter row, written
// from the parameter table, read back into it, and loaded into the device.
#include "devices/rk400/rk400_config.h"

#include <cstdio>
#include <cstring>

#include "core/apilog.h"
#include "core/param_calls.h"
#include "core/param_ids.h"
#include "core/param_store.h"
#include "core/state.h"
#include "core/status.h"
#include "core/status_codes.h"
#include "core/text_copy.h"
#include "devices/rk400/rk400_cfg_file.h"
#include "devices/rk400/rk400_identify.h"
#include "devices/rk400/rk4dll.h"
#include "platform/profile.h"

namespace {

bool Keyed(const char* section, const char* key) {
  return section != nullptr && section[0] != '\0' && key != nullptr && key[0] != '\0';
}

// Rows left out of the file: 166 ("Log Messages") is held in the API log's
// switch alone, and its key would match 162's "LOG Messages" in the same
// section, putting a value that never changes over the device setting.
bool LeftOut(int id) { return id == kParamLogMessages; }

void WriteInt(const char* section, const char* key, int value, const char* file) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  win::WritePrivateProfileStringA(section, key, text, file);
}

}  // namespace

int funcWriteRK400Config(const char* path) {
  if (path == nullptr) return kStatusNoConfigFile;
  char file[256];
  funcCopyText(file, path);

  // Every key into one reading of the file, put in place once: a file
  // that could not be written is reported, not handed to the device.
  plat::ProfileSession session(file, plat::ProfileSession::kBatch);
  for (const ParamIntRow* row = funcParamIntRows(); row->id != -1; ++row)
    if (Keyed(row->section, row->key) && !LeftOut(row->id))
      WriteInt(row->section, row->key, row->value, file);
  for (const ParamStringRow* row = funcParamStringRows(); row->id != -1; ++row)
    if (Keyed(row->section, row->key))
      win::WritePrivateProfileStringA(row->section, row->key, row->value, file);
  WriteInt("MISCELLANEOUS", "Double feed lenght", funcQUORGetParam(kParamDoubleFeedLength), file);
  return session.Commit() ? 1 : kStatusDiskWrite;
}

int funcMRVGetIniFile(const char* path, int* adapter, int* target) {
  char file[256];
  if (path == nullptr) path = funcGetParamString(kParamIniPath);
  funcCopyText(file, path);

  if (ParamIntRow* clean = funcFindParamRow(kParamPrinterClean18))
    clean->saved = static_cast<int>(win::GetPrivateProfileIntA("IJ PRINTER", "Clean 18", 25, file));

  for (ParamIntRow* row = funcParamIntRows(); row->id != -1; ++row) {
    if (!Keyed(row->section, row->key)) continue;
    row->value = static_cast<int>(
        win::GetPrivateProfileIntA(row->section, row->key, row->saved, file));
    if (row->value != row->saved) row->saved = row->value;
  }
  for (ParamStringRow* row = funcParamStringRows(); row->id != -1; ++row) {
    if (!Keyed(row->section, row->key)) continue;
    win::GetPrivateProfileStringA(row->section, row->key, row->saved, row->value,
                                  sizeof row->value, file);
    std::memcpy(row->saved, row->value, sizeof row->saved);
  }

  if (adapter != nullptr) *adapter = funcGetParam(kParamAdapterId) & 0xFF;
  if (target != nullptr) *target = funcGetParam(kParamTargetId) & 0xFF;

  if (funcWriteRK400Config(funcRK400CfgFile()) != 1) {
    funcTrace("Disk Write Error 1 in funcMRVGetIniFile");
    return kStatusDiskWrite;
  }
  const int r = RKSetConfig(1);
  return r != 0 ? funcConvertStatus(r) : 0;
}

// A file that could not be written whole is not handed to the device:
// the read fails as for a device configuration file that cannot be opened.
int funcRK400LoadIniConfig() {
  if (funcWriteRK400Config(funcRK400CfgFile()) != 1) {
    funcTrace("Disk Write Error 2 in funcRK400GetIniFile");
    return kStatusNoConfigFile;
  }
  g_bConfigReloadPending = false;
  const int target = funcGetParam(kParamTargetId);
  const int adapter = funcGetParam(kParamAdapterId);
  int r = RKInit(funcRK400CfgFile(), funcRK400CfgCompanion(), static_cast<std::int16_t>(target),
                 static_cast<std::int16_t>(adapter));
  if (r == 0) r = RKClearErrors();
  if (r == 0) r = RKSetConfig(1);
  if (r != 0) return funcConvertStatus(r);
  funcGetSCSIInfo(adapter & 0xFF, target & 0xFF);
  return 0;
}

int funcRK400LoadConfig(const char* tmpFile, const char* deviceFile) {
  const char* tmp = funcRK400CfgFile()[0] != '\0' ? funcRK400CfgFile() : ".\\RK4CFG.TMP";
  const char* dev = funcRK400CfgCompanion()[0] != '\0' ? funcRK400CfgCompanion() : ".\\RK4CFG.CFG";
  if (tmpFile != nullptr && tmpFile[0] != '\0') {
    tmp = tmpFile;
    if (deviceFile != nullptr && deviceFile[0] != '\0') dev = deviceFile;
  }
  const int r = RKInit(tmp, dev, static_cast<std::int16_t>(funcGetParam(kParamTargetId)), static_cast<std::int16_t>(funcGetParam(kParamAdapterId)));
  return r != 0 ? funcConvertStatus(r) : 0;
}

int funcRK400LoadConfig() { return funcRK400LoadConfig(nullptr, nullptr); }
