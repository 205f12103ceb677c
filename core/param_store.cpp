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
#include "core/scanner_models.h"
#include "core/state.h"
#include "core/status_codes.h"
#include "core/text_copy.h"

namespace {

constexpr std::size_t kIntRows = 157 + 1;
constexpr std::size_t kStringRows = 14 + 1;

struct IntTable {
  ParamIntRow rows[kIntRows];
};
struct StringTable {
  ParamStringRow rows[kStringRows];
};

// ParamTable, its integer rows in table order (id, section, key, saved,
// value at load, RK200 flag).
constexpr IntTable kIntAtLoad = {{
    {61, "TWO COLOR LIGHT", "Front: RIDO en.", 0, 0, 1},
    {62, "TWO COLOR LIGHT", "Front: out format", 0, 0, 1},
    {63, "TWO COLOR LIGHT", "Front: intensity share", 50, 0, 1},
    {64, "TWO COLOR LIGHT", "Front: clip threshold", 60, 0, 1},
    {65, "TWO COLOR LIGHT", "Front: B/W threshold", 8, 0, 1},
    {66, "TWO COLOR LIGHT", "Rear: RIDO en.", 0, 0, 1},
    {67, "TWO COLOR LIGHT", "Rear: out format", 0, 0, 1},
    {68, "TWO COLOR LIGHT", "Rear: intensity share", 50, 0, 1},
    {69, "TWO COLOR LIGHT", "Rear: clip threshold", 60, 0, 1},
    {70, "TWO COLOR LIGHT", "Rear: B/W threshold", 8, 0, 1},
    {55, "DEVICES", "Dsp", 1, 0, 1},
    {47, "DEVICES", "External reader", 0, 0, 1},
    {3, "DEVICES", "Badge reader", 0, 0, 1},
    {4, "DEVICES", "Endorser", 0, 0, 1},
    {31, "DEVICES", "Ink-Jet printer", 0, 0, 1},
    {32, "DEVICES", "Sorter", 0, 0, 1},
    {7, "DEVICES", "Double feed det.", 0, 0, 1},
    {1, "MICR", "Enable", 0, 0, 1},
    {2, "MICR", "Font", 1, 1, 1},
    {14, "MICR", "Initial pos.", 0, 0, 1},
    {71, "MICR", "End pos.", 1000, 0, 1},
    {72, "AUX. READER", "Type", 1, 0, 1},
    {73, "AUX. READER", "Font", 1, 0, 1},
    {74, "AUX. READER", "Initial pos.", 0, 0, 1},
    {75, "AUX. READER", "End pos.", 1000, 0, 1},
    {76, "AUX. READER", "Baud-rate", 3, 0, 1},
    {77, "AUX. READER", "Parity", 0, 0, 1},
    {78, "AUX. READER", "Char lenght", 1, 0, 1},
    {79, "AUX. READER", "Stop-bit", 0, 0, 1},
    {49, "SORTER", "Input", 0, 0, 1},
    {39, "SORTER", "Algorithm", 1, 0, 1},
    {80, "SORTER", "Init.string pos.", 0, 0, 1},
    {81, "SORTER", "End string pos.", 99, 0, 1},
    {82, "SORTER", "Eject Pocket", 1, 0, 1},
    {33, "IJ PRINTER", "Print BMP file", 1, 0, 1},
    {84, "IJ PRINTER", "Initial pos.", 50, 0, 1},
    {85, "IJ PRINTER", "Selection", 1, 0, 1},
    {86, "IJ PRINTER", "Intensity", 90, 0, 1},
    {87, "IJ PRINTER", "Xpixeld", 6, 0, 1},
    {140, "IJ PRINTER", "Intensity12", 90, 0, 1},
    {141, "IJ PRINTER", "Xpixeld12", 6, 0, 1},
    {88, "IJ PRINTER", "Clean 44", 1500, 0, 1},
    {89, "IJ PRINTER", "Clean 18", 480, 0, 1},
    {90, "IJ PRINTER", "Clean 6", 60, 0, 1},
    {91, "IJ PRINTER", "Clean 2", 5, 0, 1},
    {114, "IJ PRINTER", "PrintPos", 0, 0, 1},
    {92, "IMAGE", "Format", 2, 0, 1},
    {42, "IMAGE", "Front only", 0, 0, 1},
    {43, "IMAGE", "Front + Rear", 1, 0, 1},
    {23, "IMAGE", "B/W", 0, 0, 1},
    {45, "IMAGE", "Gray 256 lev.", 1, 0, 1},
    {6, "IMAGE", "Resolution", 1, 0, 1},
    {11, "IMAGE", "Front B/W threshold", 8, 0, 1},
    {12, "IMAGE", "Rear B/W threshold", 8, 0, 1},
    {19, "CLIP AREA", "Img Right", 0, 0, 1},
    {21, "CLIP AREA", "Img Left", 1000, 0, 1},
    {20, "CLIP AREA", "Img Bottom", 11, 0, 1},
    {22, "CLIP AREA", "Img Top", 863, 0, 1},
    {93, "RS232", "Mode", 0, 0, 1},
    {94, "RS232", "Baud-rate", 3, 0, 1},
    {96, "RS232", "Char lenght", 1, 0, 1},
    {95, "RS232", "Parity", 0, 0, 1},
    {97, "RS232", "Stop bit", 0, 0, 1},
    {98, "MISCELLANEOUS", "Double feed length", 40, 0, 1},
    {133, "MISCELLANEOUS", "Double feed delay", 0, 0, 1},
    {51, "MISCELLANEOUS", "Manual Feed", 1, 0, 1},
    {109, "MISCELLANEOUS", "Image Wait", 1, 0, 0},
    {110, "MISCELLANEOUS", "JPEG Quality", 75, 0, 0},
    {111, "MISCELLANEOUS", "Enable Scan", 1, 0, 0},
    {116, "MISCELLANEOUS", "OCR MICR Verify", 3, 0, 0},
    {117, "MISCELLANEOUS", "OCR MICR Verify Log", 0, 0, 0},
    {142, "MISCELLANEOUS", "MICR HongKong Rules", 0, 0, 0},
    {118, "MISCELLANEOUS", "MICR Gray Threshold", 96, 0, 0},
    {99, "DLL CONFIG", "DLL Verbose", 0, 0, 0},
    {100, "DLL CONFIG", "Image memory dimension", 0, 0, 0},
    {36, "IMAGE CROPPING", "Enable", 0, 0, 0},
    {108, "IMAGE CROPPING", "RK200 Crop Threshold", 0, 0, 0},
    {101, "SCSI", "Adapters", 2, 0, 0},
    {102, "SCSI", "Target ID", 2, 0, 0},
    {103, "SCSI", "Adapter ID", 0, 0, 0},
    {54, "ACQ. SETUP", "IMG_Format", 1, 0, 0},
    {37, "ACQ. SETUP", "Rotate", 0, 0, 0},
    {104, "ACQ. SETUP", "FileNamesTerminated", 0, 0, 0},
    {105, "ACQ. SETUP", "TIFF Micr Tag", 1, 0, 0},
    {106, "ACQ. SETUP", "Printer BMP Load Once", 0, 0, 0},
    {107, "ACQ. SETUP", "MICR: Format", 0, 0, 0},
    {115, "ACQ. SETUP", "EdgeMicrSetting", -1, -1, 0},
    {119, "RK200 CONFIG", "FRONT_IMG Color", 0, 0, 1},
    {120, "RK200 CONFIG", "FRONT_IMG RED Intensity", 100, 0, 0},
    {121, "RK200 CONFIG", "FRONT_IMG GREEN Intensity", 100, 0, 0},
    {122, "RK200 CONFIG", "FRONT_IMG BLU Intensity", 100, 0, 0},
    {123, "RK200 CONFIG", "FRONT_IMG Bottom", 0, 0, 0},
    {124, "RK200 CONFIG", "FRONT_IMG Top", 1100, 0, 0},
    {125, "RK200 CONFIG", "FRONT_IMG Contrast", 100, 0, 0},
    {126, "RK200 CONFIG", "REAR_IMG Color", 0, 0, 1},
    {127, "RK200 CONFIG", "REAR_IMG RED Intensity", 100, 0, 0},
    {128, "RK200 CONFIG", "REAR_IMG GREEN Intensity", 100, 0, 0},
    {129, "RK200 CONFIG", "REAR_IMG BLU Intensity", 100, 0, 0},
    {130, "RK200 CONFIG", "REAR_IMG Bottom", 0, 0, 0},
    {131, "RK200 CONFIG", "REAR_IMG Top", 1100, 0, 0},
    {132, "RK200 CONFIG", "REAR_IMG Contrast", 100, 0, 0},
    {134, "RK200 CONFIG", "Statistics", 0, 0, 0},
    {139, "RK200 CONFIG", "Reconnect Delay", 8000, 0, 0},
    {143, "RK200 CONFIG", "PHOTO OUT White Threshold", 40, 0, 0},
    {144, "RK200 CONFIG", "PHOTO OUT White Tolerance", 15, 0, 0},
    {145, "RK200 CONFIG", "PHOTO OUT Enable", 1, 0, 0},
    {146, "ZRNSCAN", "IQATests", 0, 0, 0},
    {147, "ZRNSCAN", "StartContrast", 0, 0, 0},
    {148, "ZRNSCAN", "EndContrast", 0, 0, 0},
    {149, "ZRNSCAN", "IncrementContrast", 0, 0, 0},
    {150, "ZRNSCAN", "JPEGEndResolution", 0, 0, 0},
    {151, "ZRNSCAN", "MaxSpeckles", 0, 0, 0},
    {152, "ZRNSCAN", "MinMICRQuality", 0, 0, 0},
    {153, "ZRNSCAN", "MaxBentCorner", 0, 0, 0},
    {154, "ZRNSCAN", "MaxRawDensity", 0, 0, 0},
    {155, "ZRNSCAN", "MaxTiffImageSize", 0, 0, 0},
    {156, "ZRNSCAN", "Options", 0, 0, 0},
    {157, "ACQ. SETUP", "MICR Low Confidence", 0, 0, 0},
    {160, "ACQ. SETUP", "SCANBATCH Enable", 0, 0, 0},
    {161, "ACQ. SETUP", "Feed Solenoid Mode", 0, 0, 0},
    {162, "ACQ. SETUP", "LOG Messages", 0, 0, 0},
    {163, "ACQ. SETUP", "RK230_65", 0, 0, 0},
    {164, "ACQ. SETUP", "Check Print Cartridge", 1, 1, 0},
    {165, "ACQ. SETUP", "Delay RK200", 0, 0, 0},
    {166, "ACQ. SETUP", "Log Messages", 0, 0, 0},
    {167, "ACQ. SETUP", nullptr, 0, 0, 0},
    {168, "ACQ. SETUP", "USB1", 0, 0, 0},
    {170, "ACQ. SETUP", "Virtual Endorsement", 0, 0, 0},
    {171, "ACQ. SETUP", "Threshold Red Filter", 0, 0, 0},
    {172, nullptr, nullptr, 0, 0, 0},
    {173, nullptr, nullptr, 0, 0, 0},
    {174, nullptr, nullptr, 0, 0, 0},
    {175, nullptr, nullptr, 0, 0, 0},
    {176, nullptr, nullptr, 0, 0, 0},
    {178, nullptr, nullptr, 0, 0, 0},
    {179, "ACQ. SETUP", "American MICR Rules", 0, 0, 0},
    {180, "ACQ. SETUP", "MICR Parse Error Test", 0, 0, 0},
    {181, "ACQ. SETUP", "Additional Blink Time", 0, 0, 0},
    {182, "ZRNSCAN", "Kivel Enable", 0, 0, 0},
    {183, "ACQ. SETUP", "Input Feeder Beep", 0, 0, 0},
    {184, "ACQ. SETUP", "Force Eject", 0, 0, 0},
    {185, "ACQ. SETUP", "Late Jam Test", 0, 0, 0},
    {195, "ACQ. SETUP", "Disable Late ZE30 Jam Test", 0, 0, 0},
    {186, "ACQ. SETUP", "Remote Monitor Log", 0, 0, 0},
    {187, "ACQ. SETUP", "Skip MICR Drop Out Test", 0, 0, 0},
    {188, "ACQ. SETUP", "Remote Monitor Log Size", 0, 0, 0},
    {189, "ACQ. SETUP", "Pad Bottom", 0, 0, 0},
    {190, "ACQ. SETUP", "Pad Top", 0, 0, 0},
    {191, "ACQ. SETUP", "SCAN Mode", 0, 0, 0},
    {192, "ZRNSCAN", "Min Length", 0, 0, 0},
    {193, "ACQ. SETUP", "MICR Gain (x0.01)", 100, 0, 0},
    {194, "ACQ. SETUP", "MICR AGC", 0, 0, 0},
    {196, "ACQ. SETUP", "FrankerMode", 0, 0, 1},
    {197, "ACQ. SETUP", "FrankerSmartModeBadQtyAllowed", 0, 0, 1},
    {198, "ACQ. SETUP", "Frank Right Margin", 50, 0, 1},
    {199, "ACQ. SETUP", "Frank Length", 280, 0, 1},
    {200, "ZRNSCAN", "Rear Threshold", 0, 0, 0},
    {-1, nullptr, nullptr, 0, 0, 0},
}};

// ParamTable, its string rows (id, section, key, saved text, text at
// load).
constexpr StringTable kStringAtLoad = {{
    {135, "", "Ini Path", "", "rivuzada.ini"},
    {136, "", "Cfg Path", "", ".\\"},
    {137, "", "DLL Path", "", ""},
    {138, "", "Firmware File", "", ""},
    {158, "SCANNER", "Type", "", ""},
    {40, "SORTER", "String1", "", ""},
    {41, "SORTER", "String2", "", ""},
    {35, "IJ PRINTER", "BMP filename", "Logo.bmp", ""},
    {83, "IJ PRINTER", "Font filename", "Rk4ij_k.fnt", ""},
    {112, "IJ PRINTER", "BMP12 filename", "Logo.bmp", ""},
    {113, "IJ PRINTER", "Font12 filename", "rk4_ij12_k.fnt", ""},
    {34, "IJ PRINTER", "PrintString", "", ""},
    {159, "MICR", "MICR Method", "YD", "YD"},
    {177, "ZRNSCAN", "Kivel Path", "", ""},
    {-1, "", "", "", ""},
}};

// Every row is given: the last one before the end row is not left empty.
static_assert(kIntAtLoad.rows[kIntRows - 1].id == -1 && kIntAtLoad.rows[kIntRows - 2].id != 0);
static_assert(kStringAtLoad.rows[kStringRows - 1].id == -1 &&
              kStringAtLoad.rows[kStringRows - 2].id != 0);

// The live table, holding its values at load from the start.
IntTable g_int = kIntAtLoad;
StringTable g_string = kStringAtLoad;
ParamIntRow* const g_intRows = g_int.rows;
ParamStringRow* const g_stringRows = g_string.rows;

int ReadAlias(int id) {
  switch (id) {
    case kParamMicrFontAlias: return kParamMicrFont;
    case kParamMicrEnableAlias: return kParamMicrEnable;
    case kParamDoubleFeedLengthAlias: return kParamDoubleFeedLength;
    case kParamDoubleFeedAlias: return kParamDoubleFeed;
    case kParamMicrFormatAlias: return kParamMicrFormat;
    default: return id;
  }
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
  switch (id) {
    case kParamMicrFontAlias: id = kParamMicrFont; break;
    case kParamMicrEnableAlias: id = kParamMicrEnable; break;
    case kParamDoubleFeedLengthAlias: id = kParamDoubleFeedLength; break;
    case kParamDoubleFeedAlias: id = kParamDoubleFeed; break;
    default: break;
  }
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
  if (id == kParamMicrFormatAlias) id = kParamMicrFormat;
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
