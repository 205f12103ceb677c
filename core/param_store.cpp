// The numbered-parameter store: the tables, the aliases and range rules,
// and the carrying of a change to the device's configuration through the
// selected back end (its configuration regenerated and a device setting
// sent at once, or the row's key written into its keyed configuration
// file).
#include "core/param_store.h"

#include <cstdio>
#include <cstring>

#include "core/apilog.h"
#include "core/backend.h"
#include "core/param_ids.h"
#include "core/param_list.h"
#include "core/scanner_models.h"
#include "core/state.h"
#include "core/status_codes.h"
#include "core/text_copy.h"

namespace {

constexpr std::size_t kIntRows = param::Count(false) + 1;
constexpr std::size_t kStringRows = param::Count(true) + 1;

struct IntTable {
  ParamIntRow rows[kIntRows];
};
struct StringTable {
  ParamStringRow rows[kStringRows];
};

constexpr void CopyAtLoad(char (&out)[256], const char* text) {
  std::size_t n = 0;
  for (; text[n] != '\0' && n < sizeof out - 1; ++n) out[n] = text[n];
  for (; n < sizeof out; ++n) out[n] = '\0';
}

// ParamTable at load: the rows of the parameter list in its order, each
// table ended by a row with id -1.
constexpr IntTable IntRowsAtLoad() {
  IntTable t{};
  std::size_t n = 0;
  for (const param::Spec& s : param::kList)
    if (!s.text) t.rows[n++] = {s.id, s.section, s.key, s.saved, s.atLoad, s.rk200Flag};
  t.rows[n] = {-1, nullptr, nullptr, 0, 0, 0};
  return t;
}
constexpr StringTable StringRowsAtLoad() {
  StringTable t{};
  std::size_t n = 0;
  for (const param::Spec& s : param::kList) {
    if (!s.text) continue;
    ParamStringRow& row = t.rows[n++];
    row.id = s.id;
    row.section = s.section;
    row.key = s.key;
    CopyAtLoad(row.saved, s.savedText);
    CopyAtLoad(row.value, s.textAtLoad);
  }
  t.rows[n] = {-1, "", "", {}, {}};
  return t;
}
constexpr IntTable kIntAtLoad = IntRowsAtLoad();
constexpr StringTable kStringAtLoad = StringRowsAtLoad();

// The other ids the store takes for a row's own.
struct Alias {
  int alias;
  int id;
};
constexpr std::size_t CountAliases() {
  std::size_t n = 0;
  for (const param::Spec& s : param::kList) n += s.alias != 0 ? 1 : 0;
  return n;
}
struct AliasTable {
  Alias rows[CountAliases()];
};
constexpr AliasTable Aliases() {
  AliasTable t{};
  std::size_t n = 0;
  for (const param::Spec& s : param::kList)
    if (s.alias != 0) t.rows[n++] = {s.alias, s.id};
  return t;
}
constexpr AliasTable kAliases = Aliases();

// The live table, holding its values at load from the start.
IntTable g_int = kIntAtLoad;
StringTable g_string = kStringAtLoad;
ParamIntRow* const g_intRows = g_int.rows;
ParamStringRow* const g_stringRows = g_string.rows;

int ReadAlias(int id) {
  for (const Alias& a : kAliases.rows)
    if (a.alias == id) return a.id;
  return id;
}

// The settings the device may take at once, beside its configuration.
bool TakenAtOnce(int id) { return id == kParamScanMode || id == kParamMicrGain || id == kParamMicrAgc; }

// A row's key into the family's keyed configuration file: whether the
// device reads it.
bool WriteKey(const ScannerBackEnd& backEnd, const char* section, const char* key, const char* text) {
  return backEnd.writeConfigurationKey != nullptr && backEnd.writeConfigurationKey(section, key, text);
}

// The keyed file changed: the device loads it before the next scan, and
// takes no document by itself with the settings it has until then.
void ConfigurationPending(const ScannerBackEnd& backEnd) {
  g_bConfigReloadPending = true;
  if (backEnd.configurationPending != nullptr) backEnd.configurationPending();
}

}  // namespace

ParamIntRow* funcParamIntRows() { return g_intRows; }
ParamStringRow* funcParamStringRows() { return g_stringRows; }

ParamIntRow* funcFindParamRow(int id) {
  for (ParamIntRow* r = g_intRows; r->id != -1; ++r)
    if (r->id == id) return r;
  return nullptr;
}

bool funcIsParam(int id) { return funcFindParamRow(ReadAlias(id)) != nullptr; }

ParamStringRow* funcFindParamStringRow(int id) {
  for (ParamStringRow* r = g_stringRows; r->id != -1; ++r)
    if (r->id == id) return r;
  return nullptr;
}

void funcResetParamStore() {
  g_int = kIntAtLoad;
  g_string = kStringAtLoad;
  funcResetApiLogSettings();
  g_iScannerModel = kModelRK200;
  g_bConfigReloadPending = false;
  g_iSpeedSetting = 100;
  g_iFullSpeed = 0;
  g_szInkJetLogoFile[0] = '\0';
  g_szInkJetFontFile[0] = '\0';
}

bool funcMICRMethodIsYD() {
  const ParamStringRow* row = funcFindParamStringRow(kParamMicrMethod);
  return row != nullptr && std::strncmp(row->value, kMicrMethodYD, 2) == 0;
}

int funcSetParam(int id, int value) {
  id = ReadAlias(id);
  if (id == kParamScanBatch && value == 1) {
    // A scanner without double-feed detection scans no batches either.
    if (funcScannerHas(kTraitNoDoubleFeedDetection) || g_iSpeedSetting == 35) value = 0;
  }
  // The MICR read window keeps its start below its end.
  if (id == kParamMicrStart && value >= funcGetParam(kParamMicrEnd)) value = 1;
  if (id == kParamMicrEnd) {
    int start = funcGetParam(kParamMicrStart);
    if (value <= start) value = start + 1000;
  }
  if (id == kParamLogLevel) funcSetLogLevel(value);
  if (id == kParamLogMessages) {
    funcSetLogToFile(value);
    return 0;
  }
  if (id == kParamSpeed) {
    // The speed can be lowered once from 100, and then stays.
    if (g_iSpeedSetting != 100 || value > 100) return g_iSpeedSetting;
    g_iSpeedSetting = value;
    g_iFullSpeed = (value == 65 || value == 35) ? 0 : 1;
  }

  ParamIntRow* row = funcFindParamRow(id);
  if (!row) return kStatusBadParameter;
  row->value = value;
  if (!funcHoldsConfigFile()) return 0;

  // The change reaches the device's configuration the way the connected
  // family keeps it: regenerated as a whole (the RK200 section), or as
  // the row's key of the keyed configuration file, loaded before the next
  // scan. A few settings the device may also take at once.
  const ScannerBackEnd& backEnd = funcBackEnd();
  int result = 0;
  if (backEnd.regenerateConfiguration == nullptr) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    if (WriteKey(backEnd, row->section, row->key, text)) ConfigurationPending(backEnd);
  } else if (row->rk200Flag == 1) {
    result = backEnd.regenerateConfiguration();
  }
  if (TakenAtOnce(id) && backEnd.applySettingNow != nullptr) result = backEnd.applySettingNow(id, value);
  return result;
}

int funcGetParam(int id) {
  const ParamIntRow* row = funcFindParamRow(ReadAlias(id));
  return row ? row->value : kStatusBadParameter;
}

int funcGetParamInRange(int id) {
  const ParamIntRow* row = funcFindParamRow(ReadAlias(id));
  if (row == nullptr) return kStatusBadParameter;
  for (const param::Spec& s : param::kList)
    if (s.id == row->id) return s.useRange.Keep(row->value);
  return row->value;
}

int funcGetParamOrSaved(int id) {
  if (g_bInitialised) return funcGetParam(id);
  const ParamIntRow* row = funcFindParamRow(id);
  return row != nullptr ? row->saved : funcGetParam(id);
}

int funcSetParamString(int id, const char* text) {
  ParamStringRow* row = funcFindParamStringRow(id);
  if (!row) return kStatusBadParameter;
  funcCopyText(row->value, text);   // the text may be the row's own

  int result = 0;
  const ScannerBackEnd& backEnd = funcBackEnd();
  if (backEnd.regenerateConfiguration != nullptr && g_bInitialised) {
    result = backEnd.regenerateConfiguration();
  } else if (row->section[0] && id != kParamScannerTypeText && id != kParamMicrMethod && id != kParamKivelPath &&
             funcHoldsConfigFile() && WriteKey(backEnd, row->section, row->key, row->value) &&
             id != kParamLogoFile && id != kParamLogo12File) {
    ConfigurationPending(backEnd);
  }

  if (id == kParamLogoFile || id == kParamLogo12File) funcCopyText(g_szInkJetLogoFile, row->value);
  if (id == kParamFontFile || id == kParamFont12File) funcCopyText(g_szInkJetFontFile, row->value);
  return result;
}

const char* funcGetParamString(int id) {
  // The 12-dot printer head has a logo and a font of its own.
  if (funcHas12DotPrinterHead(funcIdentifiedScannerType()) && id == kParamLogoFile) id = kParamLogo12File;
  if (funcHas12DotPrinterHead(funcIdentifiedScannerType()) && id == kParamFontFile) id = kParamFont12File;
  const ParamStringRow* row = funcFindParamStringRow(id);
  return row ? row->value : nullptr;
}
