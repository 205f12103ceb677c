// rivuzada.ini reader: the SCSI settings, every setting into the parameter
// store, and the device configuration of the connected family.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "api/ini.h"
#include "api/ini_settings.h"
#include "api/include/quorapi.h"
#include "core/apilog.h"
#include "core/backend.h"
#include "core/exception_table.h"
#include "core/file_names.h"
#include "core/param_calls.h"
#include "core/param_ids.h"
#include "core/param_store.h"
#include "core/state.h"
#include "core/status_codes.h"
#include "core/text_copy.h"
#include "devices/rk400/rk400_cfg_file.h"
#include "imaging/gray_writers.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/profile.h"

bool g_bInkJetLogoPending = false;
bool g_bInkJetFontPending = false;

namespace {

// The configuration directory last given by initialisation, for later reads.
char g_szCfgDir[256] = "";
bool g_bHaveCfgDir = false;

// The argument becomes the current ini path; NULL stands for string
// parameter 135; an empty name keeps the path.
void SetIniPath(const char* path) {
  if (path == nullptr) path = funcGetParamString(kParamIniPath);
  if (path == nullptr || path[0] == '\0') return;
  funcSetIniPath(path);
}

void RecordCfgDir(const char* cfgDir) {
  if (cfgDir == nullptr) return;
  funcCopyText(g_szCfgDir, cfgDir);
  g_bHaveCfgDir = true;
}

bool CfgDirGiven(const char* cfgDir) { return cfgDir != nullptr && cfgDir[0] != '\0'; }

int IniInt(const char* section, const char* key, int def) {
  return static_cast<int>(win::GetPrivateProfileIntA(section, key, def, funcGetIniPath()));
}

// The current text of a string row itself (no look-up through 112 or 113).
const char* RowText(int id) {
  const ParamStringRow* row = funcFindParamStringRow(id);
  return row != nullptr ? row->value : "";
}

void StoreText(int id, const char* text) { funcQUORSetParamString(id, text); }

// The MICR read window: both ends are read before either is stored, and they
// are stored in the order that keeps the start below the end throughout, so
// a valid window from the file is never bent by the store's window rule.
void StoreWindow(int start, int end) {
  if (start < end && end <= funcGetParam(kParamMicrStart)) {
    funcQUORSetParam(kParamMicrStart, start);
    funcQUORSetParam(kParamMicrEnd, end);
  } else if (start < end) {
    funcQUORSetParam(kParamMicrEnd, end);
    funcQUORSetParam(kParamMicrStart, start);
  } else {
    funcQUORSetParam(kParamMicrStart, start);
    funcQUORSetParam(kParamMicrEnd, end);
  }
}

struct ReadState {
  bool presence = false;
  int windowStart = 0;
  int status = 0;   // a negative result that ends the read
};

void ReadSetting(const ini::Setting& s, ReadState& st) {
  bool found = false;
  switch (s.kind) {
    case ini::Kind::kInt: {
      const bool presence = s.note == ini::Note::kPresence;
      const int v = ini::LookUpInt(s.keys, s.def, s.sentinel, presence, funcGetIniPath(), &found);
      if (presence && found) st.presence = true;
      funcQUORSetParam(s.id, s.range.Keep(v));
      if (s.note == ini::Note::kMarkLogo) g_bInkJetLogoPending = true;
      return;
    }
    case ini::Kind::kWindowStart:
      st.windowStart = ini::LookUpInt(s.keys, s.def, s.sentinel, false, funcGetIniPath(), &found);
      return;
    case ini::Kind::kWindowEnd:
      StoreWindow(st.windowStart,
                  ini::LookUpInt(s.keys, s.def, s.sentinel, false, funcGetIniPath(), &found));
      return;
    case ini::Kind::kText: {
      char text[260];
      ini::LookUpText(s.keys, text, s.textRead, funcGetIniPath());
      StoreText(s.id, text);
      return;
    }
    case ini::Kind::kLogoText: {
      char text[256];
      ini::LookUpText(s.keys, text, sizeof text, funcGetIniPath());
      StoreText(35, text);
      StoreText(112, text);
      return;
    }
    case ini::Kind::kFontText: {
      char text[256];
      if (RowText(83)[0] == '\0' && RowText(113)[0] == '\0')
        ini::LookUpText(s.keys, text, sizeof text, funcGetIniPath());
      else
        funcCopyText(text, RowText(83)[0] != '\0' ? RowText(83) : RowText(113));
      StoreText(83, text);
      StoreText(113, text);
      if (text[0] != '\0') g_bInkJetFontPending = true;
      return;
    }
    case ini::Kind::kKivelPath: {
      char text[256];
      ini::LookUpText(s.keys, text, sizeof text, funcGetIniPath());
      if (text[0] != '\0') StoreText(177, text);
      return;
    }
    case ini::Kind::kExceptions:
      funcReadExceptionTable(funcGetIniPath());
      return;
    case ini::Kind::kLogLevel: {
      const int v = IniInt(s.keys[0].section, s.keys[0].key, funcLogLevel());
      funcSetLogLevel(v);
      funcQUORSetParam(kParamLogLevel, v);
      return;
    }
    case ini::Kind::kLogSwitch:
      funcQUORSetParam(kParamLogMessages, IniInt(s.keys[0].section, s.keys[0].key, funcQUORGetParam(kParamLogMessages)));
      return;
    case ini::Kind::kSpeed:
      funcQUORSetParam(kParamSpeed, IniInt(s.keys[0].section, s.keys[0].key, g_iSpeedSetting));
      return;
    case ini::Kind::kPelvo:
      funcSetPelvoJPEG(IniInt(s.keys[0].section, s.keys[0].key, 0));
      return;
    case ini::Kind::kFormat92:
      if (funcQUORGetParam(kParamImageFormat) != 4) {
        const int r = funcQUORSetParam(kParamImageFormat, 4);
        if (r < 0) st.status = r;
      }
      return;
  }
}

void PutByte(int* out, int value) {
  if (out != nullptr) *out = value & 0xFF;
}

}  // namespace

int funcGetSCSISettings(const char* iniPath, const char* cfgDir, int* scannerType, int* adapter,
                        int* target) {
  SetIniPath(iniPath);
  RecordCfgDir(cfgDir);
  funcSetRK400CfgNames(cfgDir);

  const int adapterId = ini::ReadDefault(kParamAdapterId, funcGetIniPath());
  const int targetId = ini::ReadDefault(kParamTargetId, funcGetIniPath());
  int adapters = ini::ReadDefault(kParamAdapters, funcGetIniPath());
  // Adapter ids are 8-bit: there is nothing to probe beyond 256 of them.
  if (adapters < 0) adapters = 0;
  if (adapters > 256) adapters = 256;

  int type = 0;
  const char* typeText = funcGetParamString(kParamScannerTypeText);
  if (typeText != nullptr) type = static_cast<int>(std::strtol(typeText, nullptr, 10));
  if (type != 200 && type != 400) type = IniInt("SCANNER", "Type", 400);
  if (scannerType != nullptr) *scannerType = type;

  funcQUORSetParam(kParamAdapters, adapters);
  funcQUORSetParam(kParamAdapterId, adapterId);
  funcQUORSetParam(kParamTargetId, targetId);
  PutByte(adapter, adapterId);
  PutByte(target, targetId);
  return adapters;
}

void funcRereadSCSISettings() {
  int type = 0, adapter = 0, target = 0;
  funcGetSCSISettings(funcGetIniPath(), nullptr, &type, &adapter, &target);
}

int funcIniReserved() { return 0; }

void funcResetIniState() {
  g_szCfgDir[0] = '\0';
  g_bHaveCfgDir = false;
  g_bInkJetLogoPending = false;
  g_bInkJetFontPending = false;
}

int funcRK400GetIniFile(const char* iniPath, const char* cfgDir, int* adapter, int* target) {
  // The read's own settings do not regenerate the family's configuration
  // key by key: the family loads it whole as the read's last step.
  if (const ScannerBackEnd& backEnd = funcBackEnd(); backEnd.holdRegeneration != nullptr)
    backEnd.holdRegeneration(true);
  SetIniPath(iniPath);
  RecordCfgDir(cfgDir);

  if (CfgDirGiven(cfgDir)) {
    funcSetRK400CfgNames(cfgDir);
    const int fd = win::_open(funcRK400CfgFile(), win::oRdWr | win::oBinary);
    if (fd < 0) return kStatusNoConfigFile;
    win::_close(fd);
  }

  // One reading of the file serves every key of the read.
  const plat::ProfileSession session(funcGetIniPath(), plat::ProfileSession::kRead);
  ReadState st;
  std::size_t count = 0;
  const ini::Setting* settings = ini::Settings(&count);
  for (std::size_t i = 0; i < count; ++i) {
    ReadSetting(settings[i], st);
    if (st.status < 0) return st.status;
  }

  PutByte(adapter, funcGetParam(kParamAdapterId));
  PutByte(target, funcGetParam(kParamTargetId));

  if (const ScannerBackEnd& backEnd = funcBackEnd(); backEnd.loadConfiguration != nullptr) {
    const int r = backEnd.loadConfiguration(funcGetIniPath());
    if (r != 0) return r;
  }

  // The print string goes to the printer only when there is one: an empty
  // text would switch a configured logo off.
  char print[256];
  ini::LookUpText(param::Find(QUOR_PARAM_PRINT_STRING).ini, print, sizeof print, funcGetIniPath());
  if (print[0] != '\0') funcRK400SetPrint(kPrintText, 0, print);

  return st.presence ? 1 : 2;
}

namespace {

bool EndsInSeparator(const char* name) {
  const std::size_t n = std::strlen(name);
  return n > 0 && (name[n - 1] == '\\' || name[n - 1] == '/');
}

// The file a name given to QUORReadConfig or QUORWriteConfig stands for:
// the name as the file-name rule takes it, a bare name in the current
// folder as every file name of the interface (the profile calls alone
// would take it from the Windows folder, and an empty one as win.ini).
// nullptr for a name that names no file: empty, a folder, or too long.
const char* ConfigFileName(const char* file, char (&out)[256]) {
  if (funcCleanFileName(file, out) == nullptr || out[0] == '\0' || EndsInSeparator(out) ||
      funcInCurrentFolder(out, out) == nullptr)
    return nullptr;
  const win::DWORD attributes = win::GetFileAttributesA(out);
  if (attributes != win::INVALID_FILE_ATTRIBUTES && (attributes & win::FILE_ATTRIBUTE_DIRECTORY) != 0) return nullptr;
  return out;
}

}  // namespace

extern "C" int QUORReadConfig(const char* file) {
  funcTrace("QUORReadConfig(%s)", file != nullptr ? file : "(null)");
  if (file == nullptr && !g_bInitialised) return kStatusBadFileName;
  char name[256];
  const char* path = nullptr;
  if (file != nullptr && (path = ConfigFileName(file, name)) == nullptr) return kStatusBadFileName;
  if (g_iScannerType <= 0) return kStatusScannerMissing;
  // A file that is not there is refused: reading it would put every
  // setting back to its default.
  if (path != nullptr && !plat::ProfileFileExists(path)) return kStatusFileOpen;
  int adapter = 0, target = 0;
  return funcRK400GetIniFile(path, g_bHaveCfgDir ? g_szCfgDir : nullptr, &adapter, &target);
}

extern "C" int QUORWriteConfig(const char* file) {
  funcTrace("QUORWriteConfig(%s)", file != nullptr ? file : "(null)");
  if (file == nullptr) return kStatusBadFileName;
  char name[256];
  if (ConfigFileName(file, name) == nullptr) return kStatusBadFileName;
  if (g_iScannerType <= 0) return kStatusScannerMissing;
  return funcWriteIniFile(name);
}
