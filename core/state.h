// The library's global state, shared by its modules: the connected family
// and model, the initialised mark and the store's globals. The owner of each value is noted beside it; the
// others only read it.
#pragma once

// ScannerType: the connected family, set by initialisation. -1 at load,
// 0 or negative when no scanner was found (-125 while none is found); 200 the RK200
// family, 30 the ZE30, 400, 300 or 314 the RK400 family, 2 and 3 the
// Q1000 and Q1500 (core/scanner_models.h). (initialisation)
extern int g_iScannerType;
// IdentifiedScannerType: the family found by the last identification,
// -1 at load. (identification)
extern int g_iIdentifiedScannerType;
// Set once QUORInit has succeeded, cleared by QUORExit. (initialisation)
extern bool g_bInitialised;
// Set while QUORInit runs. (initialisation)
extern bool g_bInitialising;
// Whether the library holds its device configuration file: while QUORInit
// runs and while the library is initialised. Outside, a parameter call
// only stores its value; the file is written, whole, by the next QUORInit
// (another program may hold it meanwhile).
bool funcHoldsConfigFile();

// ScannerModel: the exact model (200 at load), mirrored into parameter
// 167. (identification)
extern int g_iScannerModel;
// The device configuration must be reloaded before the next scan.
// (parameter store, scan set-up, back ends)
extern bool g_bConfigReloadPending;
// Speed setting (parameter 163, 100 at load) and the full-speed flag beside
// it (0 at load). (parameter store, identification)
extern int g_iSpeedSetting;
extern int g_iFullSpeed;
// Current ink-jet logo and font file names, copies of string parameters
// 35/112 and 83/113. (parameter store, RK400 printing)
extern char g_szInkJetLogoFile[256];
extern char g_szInkJetFontFile[256];

// The current rivuzada.ini path, as the last read set it ("" at load).
// (ini reader)
const char* funcGetIniPath();
// Takes path as the current ini path, cut to 255 characters; the text may
// be the current path itself.
void funcSetIniPath(const char* path);

// IdentifiedScannerType, with the line "ScannerType = %d" at log level 3
// and up.
int funcIdentifiedScannerType();

// The family, the initialised marks and the ini path back to their values
// at load (the store's globals are reset
// with the store: funcResetParamStore).
void funcResetStateValues();

// Puts everything the core holds back to its state at load: the values
// above, the parameter store, the API log's settings, the exception-
// document table and the selected back end (core/reset.cpp).
void funcResetCoreState();
