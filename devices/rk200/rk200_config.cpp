// The RK200 device configuration: settings table, unit conversions,
// firmware names and the regeneration of "RK200 CONFIG".
#include "devices/rk200/rk200_config.h"

#include <cstdio>
#include <cstring>

#include "core/apilog.h"
#include "core/param_calls.h"
#include "core/param_ids.h"
#include "core/param_list.h"
#include "core/state.h"
#include "core/text_copy.h"
#include "devices/rk200/rk200_session.h"
#include "platform/profile.h"

namespace {

// Turns the parameters into the device's own settings and writes them to its configuration file.
// SetConfigData fills the value columns of two tables, converting units on the way, and
// funcWriteRK200ConfigFile writes those rows in one batch. A successful write is kept as the
// snapshot g_written, which funcRK200ConfigLoaded copies to g_loaded once the device has accepted
// the file. The funcRK200Loaded... functions answer from g_loaded, so they describe what the
// device works with, not what the parameters say now. The order is therefore write, load, then
// mark as loaded.
constexpr const char* kCfg = "RK200 CONFIG";
constexpr const char* kDriver = "RK220 DRIVER";

// RK200ConfigTable: the integer rows (the device's settings in its units),
// then the string rows (the firmware names of "RK220 DRIVER").
RK200ConfigIntRow g_intRows[] = {
    {42, kCfg, "FRONT_IMG Enable", 0, 0},
    {119, kCfg, "FRONT_IMG Color", 0, 0},
    {120, kCfg, "FRONT_IMG RED Intensity", 100, 0},
    {121, kCfg, "FRONT_IMG GREEN Intensity", 100, 0},
    {122, kCfg, "FRONT_IMG BLU Intensity", 100, 0},
    {45, kCfg, "FRONT_IMG GrayLevels", 1, 0},
    {11, kCfg, "FRONT_IMG BW Threshold", 8, 0},
    {6, kCfg, "FRONT_IMG Resolution", 1, 0},
    {123, kCfg, "FRONT_IMG Bottom", 0, 0},
    {124, kCfg, "FRONT_IMG Top", 1100, 0},
    {125, kCfg, "FRONT_IMG Contrast", 100, 0},
    {43, kCfg, "REAR_IMG Enable", 1, 0},
    {126, kCfg, "REAR_IMG Color", 0, 0},
    {127, kCfg, "REAR_IMG RED Intensity", 100, 0},
    {128, kCfg, "REAR_IMG GREEN Intensity", 100, 0},
    {129, kCfg, "REAR_IMG BLU Intensity", 100, 0},
    {45, kCfg, "REAR_IMG GrayLevels", 1, 0},
    {12, kCfg, "REAR_IMG BW Threshold", 8, 0},
    {6, kCfg, "REAR_IMG Resolution", 1, 0},
    {130, kCfg, "REAR_IMG Bottom", 0, 0},
    {131, kCfg, "REAR_IMG Top", 1100, 0},
    {132, kCfg, "REAR_IMG Contrast", 100, 0},
    {1, kCfg, "MICR Enable", 0, 0},
    {2, kCfg, "MICR Font", 1, 0},
    {107, kCfg, "MICR Spaces", 2, 0},
    {31, kCfg, "PRINTER Enable", 0, 0},
    {86, kCfg, "PRINTER Intensity", 90, 0},
    {87, kCfg, "PRINTER Density", 4, 0},
    {7, kCfg, "DOUBLE FEED Enable", 1, 0},
    {98, kCfg, "DOUBLE FEED Length", 20, 0},
    {133, kCfg, "DOUBLE FEED Delay", 5, 0},
    {36, kCfg, "CROP_IMAGE Enable", 0, 0},
    {143, kCfg, "PHOTO OUT White Threshold", 40, 0},
    {144, kCfg, "PHOTO OUT White Tolerance", 15, 0},
    {145, kCfg, "PHOTO OUT Enable", 1, 0},
    {200, kCfg, "FRONT_IMG Scan IniPos", 0, 0},
    {200, kCfg, "FRONT_IMG Scan IniPos", 0, 0},
    {203, kCfg, "REAR_IMG Scan EndPos", 0, 0},
    {203, kCfg, "REAR_IMG Scan EndPos", 0, 0},
    {204, kCfg, "RS232 BaudeRate", 38400, 0},
    {205, kCfg, "RS232 Parity", 0, 0},
    {206, kCfg, "RS232 CharLen", 8, 0},
    {207, kCfg, "RS232 StopBits", 1, 0},
    {32, kCfg, "SORTER Enable", 0, 0},
    {161, kCfg, "Feed Solenoid Mode", 0, 0},
    {162, kCfg, "LOG Messages", 0, 0},
    {191, kCfg, "SCAN Mode", 0, 0},
    {193, kCfg, "MICR Gain (x0.01)", 100, 0},
    {194, kCfg, "MICR AGC", 0, 0},
    {196, kCfg, "FrankerMode", 0, 0},
    {197, kCfg, "FrankerSmartModeBadQtyAllowed", 0, 0},
    {198, kCfg, "FrankerRightMargin", 50, 0},
    {199, kCfg, "FrankerLength", 280, 0},
    {-1, nullptr, nullptr, 0, 0},
};

// Six rows share id 138, so one text parameter feeds six keys, and funcFirmwareName gives each key
// its own model's file. The values start empty, and an empty value is not written.
RK200ConfigStringRow g_stringRows[] = {
    {138, kDriver, "RK220_Firmw", "RK220firmware.bin", ""},
    {138, kDriver, "RK230_Firmw", "RK230firmware.bin", ""},
    {138, kDriver, "RK440_Firmw", "RK440firmware.bin", ""},
    {138, kDriver, "ZE30_Firmw", "ZE30firmware.bin", ""},
    {138, kDriver, "ZE30KF_Firmw", "ZE30KFfirmware.bin", ""},
    {138, kDriver, "RK240_Firmw", "RK240firmware.bin", ""},
    {113, kCfg, "PRINTER Font 12dot", ".\\Rk200_IJASCIIFont.fnt", ""},
    {-1, nullptr, nullptr, nullptr, ""},
};

// Leaves out the closing -1 row. Snapshot values use the same index as g_intRows, so the row order
// must not change at run time.
constexpr std::size_t kIntRows = sizeof g_intRows / sizeof g_intRows[0] - 1;

// funcSetRK200ConfigFile refuses names of 256 characters or more, which leaves room here for the
// NUL.
char g_szRK200CfgFile[256] = ".\\rk2cfg.tmp";
bool g_bCfgFileNamed = false;   // a caller gave the file its name

// A configuration as the file holds it: the integer rows' values, in row
// order. The one last written, and the one the device took at its last
// load.
struct Snapshot {
  // Tells a snapshot that was never taken from one whose values happen to be zero.
  bool known = false;
  int values[kIntRows] = {};
};
Snapshot g_written, g_loaded;

// The rows that shape the pixels the device hands over (its resolution,
// colour, gray levels, intensities, frame and contrast): a document taken
// with other values than these rows hold now was scanned with settings
// the caller has changed since.
constexpr int kImageRows[] = {6, 45, 119, 120, 121, 122, 123, 124, 125, 126, 127, 128, 129, 130, 131, 132, 200};

// Matches by id, so a shared id such as 6 or 45 covers the front row and the rear row together.
bool ImageRow(int id) {
  for (int r : kImageRows)
    if (r == id) return true;
  return false;
}

// Firmware models: the model text, where it begins counted from the end of
// the name, and the length of its whole file name ("RK230FIRMWARE.BIN").
struct Model {
  const char* tag;
  std::size_t fromEnd;
  std::size_t fileLength;
};
// For "RK230FIRMWARE.BIN", 17 characters long, counting 15 back from the end lands on index 2,
// where "230" begins. The ZE30 names begin with their tag, so there both numbers are equal.
constexpr Model k220{"220", 15, 17}, k230{"230", 15, 17}, k240{"240", 15, 17},
    k440{"440", 15, 17}, kZE30{"ZE30", 16, 16}, kZE30KF{"ZE30KF", 18, 18};

struct FirmwareRow {
  const char* key;
  const char* ownFile;
  Model others[5];
};
// Each row lists the models other than its own. A name that already belongs to the row's model
// matches none of them and is kept as it is.
constexpr FirmwareRow kFirmwareRows[] = {
    {"RK220_Firmw", "RK220Firmware.bin", {k230, k240, k440, kZE30, kZE30KF}},
    {"RK230_Firmw", "RK230Firmware.bin", {k220, k240, k440, kZE30, kZE30KF}},
    {"RK440_Firmw", "RK440Firmware.bin", {k220, k230, k240, kZE30, kZE30KF}},
    {"ZE30_Firmw", "ZE30Firmware.bin", {k220, k240, k230, kZE30KF, k440}},
    {"ZE30KF_Firmw", "ZE30KFFirmware.bin", {k220, k240, k230, kZE30, k440}},
    {"RK240_Firmw", "RK240Firmware.bin", {k220, k230, k440, kZE30, kZE30KF}},
};

// Gives one row's value in the device's units from the parameter as it stands now.
// funcRK200LoadedImageSettingsCurrent uses it too, so a change here also changes what counts as a
// changed setting.
int Convert(const RK200ConfigIntRow& row) {
  int v = funcQUORGetParam(row.id);
  switch (row.id) {
    case kParamFrontOnly:
      // The front side is also switched on when front and rear are asked for together, so either
      // parameter enables it.
      if (v == 0) v = funcQUORGetParam(kParamFrontRear);
      break;
    case kParamGray256:
      v = v != 0 ? 256 : 16;
      break;
    case kParamResolution:
      v = v == 0 ? 100 : v == 4 ? 300 : 200;
      break;
    case kParamPrinterIntensity:
      // Integer division: 90 becomes 4 and 40 becomes 2. Anything below 20 would give 0 or less
      // and becomes 4 instead.
      v /= 20;
      if (v < 1) v = 4;
      break;
    case kParamPrinterXpixeld:
      // Multiplied as long long so that doubling a large value cannot overflow. 6 becomes 4; 1
      // becomes 0 and is then replaced by 4.
      v = static_cast<int>(2LL * v / 3);
      if (v < 1) v = 4;
      break;
    default:
      break;
  }
  // A negative value that got through the switch falls back to the row's default: -1 for
  // "FRONT_IMG BW Threshold" is written as 8.
  return v < 0 ? row.def : v;
}

void WriteInt(const char* section, const char* key, int value, const char* file) {
  // Enough for the longest int, "-2147483648", with its NUL.
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  win::WritePrivateProfileStringA(section, key, text, file);
}

}  // namespace

RK200ConfigIntRow* funcRK200ConfigIntRows() { return g_intRows; }
RK200ConfigStringRow* funcRK200ConfigStringRows() { return g_stringRows; }
const char* funcGetRK200ConfigFile() { return g_szRK200CfgFile; }

void funcResetRK200Config() {
  // The values go to 0, not to the def column, since the defaults are applied by Convert when the
  // table is next filled.
  for (RK200ConfigIntRow* row = g_intRows; row->id != -1; ++row) row->value = 0;
  for (RK200ConfigStringRow* row = g_stringRows; row->id != -1; ++row) row->value[0] = '\0';
  std::snprintf(g_szRK200CfgFile, sizeof g_szRK200CfgFile, "%s", ".\\rk2cfg.tmp");
  g_bCfgFileNamed = false;
  g_written = Snapshot{};
  g_loaded = Snapshot{};
}

// Copies the last successful write, so call it after the device has accepted that file and before
// another write replaces g_written.
void funcRK200ConfigLoaded() { g_loaded = g_written; }
void funcRK200ForgetLoaded() { g_loaded = Snapshot{}; }

int funcRK200LoadedFormat() {
  if (!g_loaded.known) return -1;
  int format = 0;
  // Front and rear bits come from separate rows. With front-only 0 and front-and-rear 1, Convert
  // has set both enable rows, so the answer holds kDocFront and kDocRear.
  for (std::size_t i = 0; i < kIntRows; ++i) {
    if (g_loaded.values[i] == 0) continue;
    if (g_intRows[i].id == kParamFrontOnly) format |= kDocFront;     // "FRONT_IMG Enable"
    if (g_intRows[i].id == kParamFrontRear) format |= kDocRear;      // "REAR_IMG Enable"
    if (g_intRows[i].id == kParamMicrEnable) format |= kDocCodeline; // "MICR Enable"
  }
  return format;
}

int funcRK200LoadedDpi(bool rear) {
  if (!g_loaded.known) return 0;
  // Looked up by key because both resolution rows have the same id.
  const char* key = rear ? "REAR_IMG Resolution" : "FRONT_IMG Resolution";
  for (std::size_t i = 0; i < kIntRows; ++i)
    if (std::strcmp(g_intRows[i].key, key) == 0) return g_loaded.values[i];
  return 0;
}

bool funcRK200LoadedImageSettingsCurrent() {
  if (!g_loaded.known) return true;
  // Compares with a fresh conversion rather than the value column, so a parameter changed but not
  // yet written is noticed. If the device loaded 200 dpi and the parameter is now 4, Convert gives
  // 300 and the answer is false.
  for (std::size_t i = 0; i < kIntRows; ++i)
    if (ImageRow(g_intRows[i].id) && g_loaded.values[i] != Convert(g_intRows[i])) return false;
  return true;
}

bool funcRK200ConfigFileNamed() { return g_bCfgFileNamed; }

void funcSetRK200ConfigFile(const char* path) {
  // A refused name also leaves g_bCfgFileNamed alone. funcWriteRK200ConfigFile relies on this when
  // it is given NULL to write to the current file.
  if (path == nullptr || std::strlen(path) >= 256) return;
  funcCopyText(g_szRK200CfgFile, path);
  g_bCfgFileNamed = true;
}

void funcFirmwareName(const char* rowKey, const char* name, char* out, std::size_t size) {
  const std::size_t len = std::strlen(name);
  // The unchanged name is the answer unless a model below matches.
  funcCopyText(out, size, name);
  if (len <= 14) return;
  for (const FirmwareRow& row : kFirmwareRows) {
    if (std::strcmp(row.key, rowKey) != 0) continue;
    for (const Model& m : row.others) {
      // The whole file name of the model must fit in the text.
      if (len < m.fileLength) continue;
      // Tags are compared with their case, so callers capitalise the name first.
      if (std::strncmp(name + len - m.fromEnd, m.tag, std::strlen(m.tag)) != 0) continue;
      char joined[512];
      // Keeps the directory and swaps the file name. For row "RK230_Firmw",
      // "C:\DRIVERS\RK220FIRMWARE.BIN" has 28 characters; 28 - 17 keeps the first 11, giving
      // "C:\DRIVERS\RK230Firmware.bin".
      std::snprintf(joined, sizeof joined, "%.*s%s", static_cast<int>(len - m.fileLength), name,
                    row.ownFile);
      funcCopyText(out, size, joined);
      return;
    }
  }
}

int SetConfigData() {
  for (RK200ConfigIntRow* row = g_intRows; row->id != -1; ++row) row->value = Convert(*row);

  for (RK200ConfigStringRow* row = g_stringRows; row->id != -1; ++row) {
    const char* text = funcQUORGetParamString(row->id);
    if (text == nullptr || text[0] == '\0') continue;  // keeps the last value
    char upper[256];
    funcCopyText(upper, text);
    // Only the letters a to z are raised, whatever the locale, and other bytes stay as they are.
    for (char* c = upper; *c != '\0'; ++c)
      if (*c >= 'a' && *c <= 'z') *c = static_cast<char>(*c - 'a' + 'A');
    if (row->id == kParamFirmwareFile)
      funcFirmwareName(row->key, upper, row->value, sizeof row->value);
    else
      funcCopyText(row->value, upper);
  }
  funcTrace("SetConfigData");
  return 0;
}

bool funcWriteRK200ConfigFile(const char* path) {
  funcSetRK200ConfigFile(path);
  // The tables must be filled before the loops below, which write the value columns and never look
  // at the parameters.
  SetConfigData();
  // Every key into one reading of the file, put in place once, whole or
  // not at all.
  plat::ProfileSession session(g_szRK200CfgFile, plat::ProfileSession::kBatch);
  // Two keys appear twice in the table. Both rows have the same id and default, so the second
  // write repeats the same value.
  for (const RK200ConfigIntRow* row = g_intRows; row->id != -1; ++row)
    WriteInt(kCfg, row->key, row->value, g_szRK200CfgFile);
  for (const RK200ConfigStringRow* row = g_stringRows; row->id != -1; ++row)
    if (row->value[0] != '\0')
      win::WritePrivateProfileStringA(row->section, row->key, row->value, g_szRK200CfgFile);
  // On failure g_written keeps the earlier configuration, so a later funcRK200ConfigLoaded cannot
  // record values that did not reach the file.
  if (!session.Commit()) return false;
  g_written.known = true;
  for (std::size_t i = 0; i < kIntRows; ++i) g_written.values[i] = g_intRows[i].value;
  return true;
}

void funcReadRK200IniSettings(const char* iniPath) {
  // The family's own settings: the parameters rivuzada.ini holds in
  // "RK200 CONFIG", read without fallback, in the list's order.
  for (const param::Spec& s : param::kList) {
    // Only a parameter's first ini key is looked at. One that belongs to another section, or to
    // none, is skipped and keeps its value.
    const param::Key& k = s.ini[0];
    if (k.section == nullptr || std::strcmp(k.section, param::kRK200Section) != 0) continue;
    // A key missing from the section sets its parameter to iniDefault, so the earlier value does
    // not survive the read.
    funcQUORSetParam(s.id, static_cast<int>(win::GetPrivateProfileIntA(k.section, k.key, s.iniDefault, iniPath)));
  }
}
